#pragma once
// YParticle: one camera-facing sprite of smoke, dust, stones, sparks, fire,
// bubbles, fireballs or gib trails, and the rules that move it. Particles
// live in singly linked lists (one per particle system, one per blast slot
// of the effects manager); all come from one YParticlePool, so a particle
// is never allocated or freed on its own.
//
// YEmitShape: how a system (or a blast) emits: kind, disc spread, speed,
// size, rate and a base velocity, 12 words as object files store them.

#include <cstdint>
#include <memory>
#include <vector>

class YFxHost;
class YRend;
class YView;
struct YParticleParams;
struct YParticleSet;

/// Kinds of particle systems (YEmitShape::kind).
enum YEmitKind : int32_t {
    kEmitSmoke = 0,
    kEmitStones = 1,
    kEmitSparks = 2,
    kEmitFire = 3,
    kEmitBubbles = 4,
    kEmitDust = 5,
};

/// Kind nibble of the effects manager's particles.
enum YBlastPartKind : uint8_t {
    kPartSmoke = 0,
    kPartStone = 1,
    kPartSpark = 2,
    kPartFire = 3,
    kPartBubble = 4,
    kPartFireball = 5,
    kPartGibFlash = 7,
};

constexpr uint8_t kPartVisible = 0x40;  ///< visible in the current view
constexpr uint8_t kPartResting = 0x80;  ///< a stone at rest

struct YParticle {
    YParticle* next = nullptr;
    float pos[3] = {};
    float vel[3] = {};  ///< units per second
    float size = 0.0f;
    float opacity = 0.0f;
    /// RGB565; the manager's fireballs keep a rotation byte here.
    uint16_t color = 0;
    uint8_t variation = 0;  ///< random 0..255
    uint8_t flags = 0;      ///< low nibble kind, kPartVisible, kPartResting
    const YParticleSet* set = nullptr;
    float fade = 0.0f;   ///< fireballs: opacity lost per second; gib flashes: intensity
    float time = 0.0f;   ///< seconds lived (stones, sparks, gib flashes)
    float phase = 0.0f;  ///< stones, bubbles
    float spin = 0.0f;   ///< stones, bubbles

    int Kind() const { return flags & 0x0F; }
};

/// Paged particle storage (pages of 256) with a free list. Pages are
/// released only by Release.
class YParticlePool {
public:
    static constexpr int kPageSize = 256;

    /// A particle from the free list, else a new record; fields reset.
    YParticle* Take();
    void Give(YParticle* p);
    /// Gives every particle of the list, answers null.
    YParticle* GiveList(YParticle* first);
    /// Every page released, the free list empty.
    void Release();

    int FreeCount() const { return m_freeCount; }
    /// Records made so far (taken or free).
    int Allocated() const { return m_pages.empty() ? 0 : static_cast<int>(m_pages.size() - 1) * kPageSize + m_used; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    /// Raised by every Release: lists taken before it are no longer valid.
    uint32_t Generation() const { return m_generation; }

private:
    uint32_t m_generation = 0;
    std::vector<std::unique_ptr<YParticle[]>> m_pages;
    int m_used = kPageSize;  ///< records used in the last page
    YParticle* m_free = nullptr;
    int m_freeCount = 0;
};

struct YEmitShape {
    uint32_t flags = 1;  ///< bit 0 emitting; bit 1 (files) fade distances follow
    int32_t kind = 0;
    float spreadX = 1.0f;
    float spreadY = 1.0f;
    int32_t disc = 1;  ///< puffs: 1 inside the unit disc, 0 the unit square
    float speed = 0.0068539f;
    float size = 0.25f;
    float rate = 1.0f;
    float reserved = 0.0f;
    float baseVel[3] = {0.0f, 0.0f, 0.0f};
};

/// Runtime random byte (plat::Rand() >> 4) & 255 and signed unit.
int RandomByte();
float RandomUnit();
/// A system's own generator: seed × 214013 + 2531011; byte (seed >> 20) & 255.
int SeedByte(uint32_t& seed);
float SeedUnit(uint32_t& seed);
/// trunc(x), plus 1 when the fractional part × 256 exceeds the byte.
int RoundCount(float x, int byte);

/// Update rules; each answers false when the particle dies.
/// Smoke, fire, bubbles, dust.
bool DriftParticle(YParticle& p, float dt);
/// The manager's fireballs: as drift, opacity losing dt × fade.
bool FadeParticle(YParticle& p, float dt);
/// Sparks: live 0.025 s of accumulated time.
bool SparkParticle(YParticle& p, float dt, float gravity);
/// Stones: fall, meet the level geometry through the host's mover query,
/// bounce or come to rest, fade after TIME.
bool StoneParticle(YParticle& p, float dt, YFxHost& host);

/// A new particle's colour: f·A + (1 - f)·B of the parameters' two RGBA
/// colours, its RGB then times the light.
void BlendParticleColor(const YParticleParams& P, float f, const float light[3], float out[4]);
/// RGB (0..1) to RGB565 through PackColor3f, and back as the draws read it.
uint16_t PackColor565(const float rgb[3]);
void UnpackColor565(uint16_t value, float out[3]);
/// Camera-space depth of a world point (negative in front of the camera).
float CameraDepth(const YView& view, const float p[3]);
/// A point through the renderer's 4x4 (translation in 3, 7, 11).
void CameraSpace(const float* m4, const float p[3], float out[3]);
/// A vector through the 4x4's rotation with its columns scaled to unit length.
void CameraVelocity(const float* m4, const float v[3], float out[3]);

/// The sprite shapes of the particles that particle systems and blasts
/// share; each value is the renderer's sprite kind of its main sprite.
enum YParticleSprite : int32_t {
    kSpriteNone = 0,   ///< nothing is drawn
    kSpriteSmoke = 2,  ///< a puff, and one more between two puffs far apart
    kSpriteStone = 3,  ///< turned by the particle's phase and spin
    kSpriteSpark = 4,  ///< a streak back along the velocity, then a dot (kind 5)
    kSpriteFire = 5,
    kSpriteBubble = 6,  ///< turned by the particle's phase and spin
};

/// How puffs of smoke are drawn.
struct YSmokeDraw {
    int keepThreshold = 255;   ///< a puff whose variation is above it is skipped
    float alphaFactor = 1.0f;  ///< the puffs' alpha is multiplied by it
    /// The puff between two puffs farther apart than 0.45 of the size: false,
    /// half way; true, 0.25 + variation / 255 × 0.5 of the way back.
    bool spreadByVariation = false;
};

/// Queues the sprites of one visible particle in the given shape: pc is its
/// camera-space position, color its colour with alpha (the smoke's alpha
/// factor is applied to it), previous the camera-space position of the
/// particle before it in its list, or nullptr for the list's first.
void QueueParticleSprites(YRend& rend, const float* cam, const YParticle& p, YParticleSprite shape, int material,
                          const float pc[3], float color[4], const float* previous, const YSmokeDraw& smoke);
