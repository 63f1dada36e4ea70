/*
 * Runs one particle emitter: each update works out an emission rate from the viewers' distance,
 * moves the particles already alive, emits new ones along the path since the last update and
 * rebuilds their box. Particles come from the effects manager's pool and hang on a singly linked
 * list with the newest first. Aging and emission both measure from lastTime, so it moves on only
 * after both have run. For each view TestVisible has to run before DrawParticles, which relies on
 * its marks and count. A pool generation number tells whether the list still belongs to the
 * system, and is checked before the list is updated, tested or released.
 */
#include "fx/YParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YFileStream.h"
#include "fx/YEffectsManager.h"
#include "fx/YFxHost.h"
#include "fx/YTerrainMaterials.h"
#include "platform/PlatRand.h"
#include "render/YRend.h"
#include "render/YRendTypes.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "scene/YViewCull.h"

namespace {

/// The shape the particles of a system of this kind are drawn in.
YParticleSprite SpriteOfKind(int32_t kind)
{
    // Smoke and dust share one sprite shape. An unlisted kind gets kSpriteNone, for which
    // QueueParticleSprites queues nothing.
    switch (kind) {
    case kEmitSmoke:
    case kEmitDust:
        return kSpriteSmoke;
    case kEmitStones:
        return kSpriteStone;
    case kEmitSparks:
        return kSpriteSpark;
    case kEmitFire:
        return kSpriteFire;
    case kEmitBubbles:
        return kSpriteBubble;
    default:
        return kSpriteNone;
    }
}

// Builds the word from its bytes, lowest first, so the result doesn't depend on the machine's byte
// order. On a failed read v keeps its old value.
bool ReadU32(YFileStream& s, uint32_t& v)
{
    uint8_t b[4];
    if (!s.Read(b, 4))
        return false;
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool ReadF32(YFileStream& s, float& f)
{
    uint32_t v;
    if (!ReadU32(s, v))
        return false;
    std::memcpy(&f, &v, 4);
    return true;
}

void Apply(const YMatrix34& m, const float p[3], float out[3]) { m.TransformPoint(p, out); }

// Treats v as a row vector times the three axis rows and leaves out the translation in m[9] to
// m[11], as a velocity needs.
void Rotate(const YMatrix34& m, const float v[3], float out[3])
{
    for (int j = 0; j < 3; ++j)
        out[j] = v[0] * m.m[j] + v[1] * m.m[3 + j] + v[2] * m.m[6 + j];
}

}  // namespace

// The bytes come back with blue first, hence the reversed indices. Red keeps 5 bits, green 6 and
// blue 5, so white (255, 255, 255) becomes 31, 63, 31, which is 0xFFFF.
uint16_t PackColor565(const float rgb[3])
{
    uint8_t bgr[3];
    PackColor3f(rgb, bgr);
    return static_cast<uint16_t>((bgr[2] >> 3) << 11 | (bgr[1] >> 2) << 5 | (bgr[0] >> 3));
}

// Each field goes back to the top bits of its byte with the low bits zero, so the trip through 565
// darkens slightly: 0xFFFF gives 248/255, 252/255 and 248/255, not 1.
void UnpackColor565(uint16_t value, float out[3])
{
    out[0] = static_cast<float>((value >> 8) & 0xF8) / 255.0f;
    out[1] = static_cast<float>((value >> 3) & 0xFC) / 255.0f;
    out[2] = static_cast<float>((value << 3) & 0xFF) / 255.0f;
}

// Projects the offset from the camera on its third axis, which points backwards: a point in front
// of the camera has a negative depth.
float CameraDepth(const YView& view, const float p[3])
{
    const float* back = &view.camera.m[6];
    return (p[0] - view.position[0]) * back[0] + (p[1] - view.position[1]) * back[1] +
           (p[2] - view.position[2]) * back[2];
}

// m4 holds three rows of four with the translation in the fourth column, unlike YMatrix34, which
// keeps it in m[9] to m[11].
void CameraSpace(const float* m4, const float p[3], float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m4[4 * i] * p[0] + m4[4 * i + 1] * p[1] + m4[4 * i + 2] * p[2] + m4[4 * i + 3];
}

YParticleSystem::YParticleSystem(YSceneHost* ownerHost, YEffectsManager* effects)
    : YEffect(ownerHost), m_effects(effects)
{
    InitSystem();
}

// Leaves the update lists first, so that no list keeps a link to a dead object. Without an effects
// manager there is neither a host nor a pool to tell.
YParticleSystem::~YParticleSystem()
{
    if (m_effects) {
        m_effects->Host().SetUpdateCategory(this, -1);
        ReleaseParticles();
    }
}

void YParticleSystem::InitSystem()
{
    transform.SetIdentity();
    emissionFrame.SetIdentity();
    previousTransform.SetIdentity();
    shape = YEmitShape{};
    SetFadeDistances(50.0f, 100.0f);
    keepAlive = 0;
    m_first = m_last = nullptr;
    largestSize = 0.0f;
    meanColor[0] = meanColor[1] = meanColor[2] = 0.0f;
    meanColor[3] = 1.0f;
    particleBox.Reset(1e11f);
    lastTime = 0.0f;
    // Mixing in a random number gives systems made at the same time stamp different particle
    // sequences.
    seed = static_cast<uint32_t>(plat::Rand()) ^ (m_effects ? m_effects->Host().TimeStampSeed() : 0u);
    node = nullptr;
    set = nullptr;
    wheelContact = YWheelContactCopy{};
    emissionRate = 0.0f;
    stick = 0;
    visibleCount = 0;
    coverage = 0.0f;
    distanceFade = 1.0f;
}

// The slope is stored so that ComputeRate needs no division: 50 and 100 give 1/50 = 0.02. Equal or
// reversed distances take slope 1 instead of dividing by zero or turning negative.
void YParticleSystem::SetFadeDistances(float nearDist, float farDist)
{
    fadeNear = nearDist;
    fadeFar = farDist;
    fadeSlope = farDist > nearDist ? 1.0f / (farDist - nearDist) : 1.0f;
}

YObject* YParticleSystem::Clone() const
{
    auto* c = new YParticleSystem(owner, m_effects);
    c->CopyFrom(*this);
    return c;
}

// Answers 0 on a short read. All twelve words are read before shape is touched, but if only the
// fade distances are missing, the new shape has already been stored.
int YParticleSystem::Load(YFileStream& s)
{
    uint32_t w[12];
    for (uint32_t& v : w)
        if (!ReadU32(s, v))
            return 0;
    YEmitShape e;
    auto f = [&](int i) {
        float x;
        std::memcpy(&x, &w[i], 4);
        return x;
    };
    e.flags = w[0];
    e.kind = static_cast<int32_t>(w[1]);
    e.spreadX = f(2);
    e.spreadY = f(3);
    e.disc = static_cast<int32_t>(w[4]);
    e.speed = f(5);
    e.size = f(6);
    e.rate = f(7);
    e.reserved = f(8);
    for (int a = 0; a < 3; ++a)
        e.baseVel[a] = f(9 + a);
    shape = e;
    if (shape.flags & 2u) {
        float n, fa;
        if (!ReadF32(s, n) || !ReadF32(s, fa))
            return 0;
        SetFadeDistances(n, fa);
    }
    return 1;
}

// Leaves node, set and the fade distances as they are; a caller that needs them has to set them
// itself, as a clone with its own particle set does. The particle list is not shared, since each
// particle belongs to one list.
void YParticleSystem::CopyFrom(const YParticleSystem& source)
{
    CopyAnimation(source);
    transform = source.transform;
    emissionFrame = source.emissionFrame;
    previousTransform = source.previousTransform;
    box = source.box;
    particleBox = source.box;
    shape = source.shape;
    ReleaseParticles();
    lastTime = source.lastTime;
    seed = m_effects ? m_effects->Host().TimeStampSeed() : 1u;
}

// The old transform is kept because Emit spreads new particles between the two positions.
void YParticleSystem::SetTransform(const YMatrix34& m)
{
    previousTransform = transform;
    transform = m;
}

void YParticleSystem::SetTransform(const float m[12])
{
    YMatrix34 t;
    std::memcpy(t.m, m, sizeof t.m);
    SetTransform(t);
}

// When the generations differ, the pool has already taken the particles back. The pointers are
// then only cleared; giving the list back again would return particles that may now belong to
// another system.
void YParticleSystem::DropStale()
{
    if (m_first && m_effects && m_generation != m_effects->Pool().Generation())
        m_first = m_last = nullptr;
}

void YParticleSystem::ReleaseParticles()
{
    DropStale();
    if (m_effects)
        m_effects->Pool().GiveList(m_first);
    m_first = m_last = nullptr;
}

void YParticleSystem::MoveToUpdateList()
{
    if (m_effects)
        m_effects->Host().SetUpdateCategory(this, 1);
}

int YParticleSystem::ParticleCount() const
{
    int n = 0;
    for (const YParticle* p = m_first; p; p = p->next)
        ++n;
    return n;
}

// The nearest viewer by weighted squared distance decides. With fade distances 50 and 100, a
// distance of 75 gives 1 - 25 * 0.02 = 0.5. With no viewers d2 stays at 1e31, which is beyond any
// ordinary far distance, so emission stops and allFar is set. Sparks don't need a particle set for
// their rate; other kinds without one get rate 0.
void YParticleSystem::ComputeRate(YViewerList& viewers)
{
    float rate = shape.kind == kEmitSparks ? shape.rate * 500.0f
                 : set                     ? set->params[kPartIntensity] * shape.rate
                                           : 0.0f;
    float d2 = 1e31f;
    const float* t = &transform.m[9];
    for (int i = 0; i < viewers.count && i < YViewerList::kMax; ++i) {
        const YViewerList::Viewer& v = viewers.v[i];
        const float dx = v.pos[0] - t[0], dy = v.pos[1] - t[1], dz = v.pos[2] - t[2];
        const float d = (dx * dx + dy * dy + dz * dz) * v.weight;
        if (d < d2)
            d2 = d;
    }
    float fade;
    if (d2 > fadeFar * fadeFar) {
        fade = 0.0f;
        viewers.allFar = 1;
    } else {
        viewers.allFar = 0;
        if (rate < 0.01f)
            rate = 0.0f;
        fade = d2 <= fadeNear * fadeNear ? 1.0f : 1.0f - (std::sqrt(d2) - fadeNear) * fadeSlope;
    }
    emissionRate = rate * fade;
    distanceFade = fade;
}

// Answers whether the particle is still alive. An unknown kind answers false, so its particles are
// given back at the next step. Stones and sparks use m_effects unchecked, so the caller must have
// tested it.
bool YParticleSystem::AdvanceOne(YParticle& p, float dt)
{
    switch (shape.kind) {
    case kEmitSmoke:
    case kEmitFire:
    case kEmitBubbles:
    case kEmitDust:
        return DriftParticle(p, dt);
    case kEmitStones:
        return StoneParticle(p, dt, m_effects->Host());
    case kEmitSparks:
        return SparkParticle(p, dt, m_effects->Host().Gravity());
    default:
        return false;
    }
}

void YParticleSystem::UpdateParticles(float t)
{
    const float dt = t - lastTime;
    // Written as a negation so that a NaN step is refused as well as a zero or negative one.
    if (!(dt > 0.0f) || !m_effects)
        return;
    // link points at the pointer that leads to the current particle, so unlinking the head works
    // like unlinking any other.
    YParticle** link = &m_first;
    YParticle* survivor = nullptr;
    int live = 0;
    // The newest come first: the oldest go when the system would pass
    // kMaxLive with the next emission.
    const int keep = kMaxLive - std::max({kMaxPuffs, kMaxStones, kMaxSparks});
    // With the largest batch at 30, keep is 2000 - 30 = 1970. A particle past that count is
    // dropped even if it would live on. Its next pointer is read before Give, as the pool may
    // reuse the particle afterwards.
    while (YParticle* p = *link) {
        if (AdvanceOne(*p, dt) && live < keep) {
            ++live;
            survivor = p;
            link = &p->next;
        } else {
            *link = p->next;
            m_effects->Pool().Give(p);
        }
    }
    m_last = survivor;
}

int YParticleSystem::Update(YViewerList& viewers)
{
    if (!m_effects)
        return 0;
    YFxHost& host = m_effects->Host();
    DropStale();
    // At level 0 nothing moves or is emitted and lastTime stands still; the limit on the time step
    // below absorbs the gap once particles are switched on again.
    if (m_effects->ParticleLevel() == 0) {
        if (node)
            node->radius = 0.0f;
        return 1;
    }
    if (node) {
        previousTransform = transform;
        transform = node->world;
    }
    ComputeRate(viewers);
    const float t = host.FxClock();
    // Limits a step to a quarter of a second: with the clock at 10 and lastTime at 8, lastTime
    // becomes 9.75. A long pause therefore causes neither a huge jump nor a burst.
    if (t - lastTime > 0.25f)
        lastTime = t - 0.25f;
    // Old particles move before new ones are emitted, because Emit already advances each newcomer
    // by its own share of the step. In the other order newcomers would move twice.
    const bool had = m_first != nullptr;
    if (had)
        UpdateParticles(t);
    if (emissionRate > 0.0f && (shape.flags & 1u) && set) {
        // Velocities are turned by this copy with normalised rows, while start positions use the
        // transform itself, so scaling the node widens the source without speeding up its
        // particles.
        emissionFrame = transform;
        emissionFrame.NormalizeRows();
        Emit(t);
    }
    lastTime = t;
    // Idle needs an empty list before and after, no keepAlive and a shape rate of exactly 0; an
    // emitter that is merely too far away stays busy. If the last particles died just now, the
    // code goes on so that the box and the node's radius are reset.
    if (!had && !m_first)
        return keepAlive == 0 && shape.rate == 0.0f ? 0 : 1;
    particleBox.Reset(1e11f);
    largestSize = 0.0f;
    for (const YParticle* p = m_first; p; p = p->next) {
        for (int a = 0; a < 3; ++a) {
            if (p->pos[a] - p->size < particleBox.min[a])
                particleBox.min[a] = p->pos[a] - p->size;
            if (p->pos[a] + p->size > particleBox.max[a])
                particleBox.max[a] = p->pos[a] + p->size;
        }
        if (p->size > largestSize)
            largestSize = p->size;
    }
    // Takes the farther side of the box on each axis and sums the squares, giving the distance to
    // the farthest corner. Sides at -1 and 3 from the origin count as 3. An empty list gives
    // radius 0.
    if (node) {
        float r2 = 0.0f;
        if (m_first) {
            const float* o = &previousTransform.m[9];
            float far2 = 0.0f;
            for (int a = 0; a < 3; ++a) {
                const float lo = std::fabs(particleBox.min[a] - o[a]);
                const float hi = std::fabs(particleBox.max[a] - o[a]);
                const float e = lo > hi ? lo : hi;
                far2 += e * e;
            }
            r2 = far2;
        }
        node->radius = std::sqrt(r2);
    }
    return 1;
}

// Needs a particle set and an effects manager; Update checks both before the call.
void YParticleSystem::Emit(float t)
{
    YFxHost& host = m_effects->Host();
    YParticlePool& pool = m_effects->Pool();
    float dte = t - lastTime;
    if (dte < 0.0f)
        dte = 0.0f;
    const int kind = shape.kind;
    const bool stones = kind == kEmitStones, sparks = kind == kEmitSparks;
    const bool puffs = !stones && !sparks;
    int n = RoundCount(dte * emissionRate, SeedByte(seed));
    const int cap = stones ? kMaxStones : sparks ? kMaxSparks : kMaxPuffs;
    if (n > cap)
        n = cap;
    const YParticleParams& P = set->params;
    float light[3];
    host.SceneLightColor(light);
    // Each particle gets its own slice of the step, so births are spread evenly. With n = 4 the
    // step is 0.25 and the third particle has u between 0.5 and 0.75, where 0 means now and 1
    // means the previous update.
    const float step = n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
    float u0 = 0.0f;
    float group[3] = {};
    bool emitted = false;
    for (int i = 0; i < n; ++i) {
        YParticle* p = pool.Take();
        p->variation = static_cast<uint8_t>(RandomByte());
        p->set = set;
        float a, b;
        // Redraws the pair until it fits: for a disc, within the unit circle; for stones and
        // sparks, in a ring whose inner radius is about 0.45, so that none starts with almost no
        // sideways direction.
        if (puffs) {
            do {
                a = SeedUnit(seed);
                b = SeedUnit(seed);
            } while (shape.disc && a * a + b * b > 1.0f);
        } else {
            float r2;
            do {
                a = SeedUnit(seed);
                b = SeedUnit(seed);
                r2 = a * a + b * b;
            } while (!(r2 >= 0.2f && r2 <= 1.0f));
        }
        const float r = static_cast<float>(SeedByte(seed)) / 255.0f * shape.speed;
        const float lv[3] = {a * r + shape.baseVel[0], b * r + shape.baseVel[1], shape.baseVel[2]};
        float lo[3] = {a * shape.spreadX, b * shape.spreadY, 0.0f};
        if (sparks) {
            // Sparks come in clusters of eight: the first sets the centre and the next seven
            // scatter around it at a tenth of the spread. A full batch of 30 makes four clusters,
            // the last with six sparks.
            if (i % 8 == 0) {
                std::memcpy(group, lo, sizeof group);
            } else {
                for (int k = 0; k < 3; ++k)
                    lo[k] = 0.1f * lo[k] + group[k];
            }
        }
        const float u = static_cast<float>(SeedByte(seed)) * step / 255.0f + u0;
        float now[3], before[3];
        Apply(transform, lo, now);
        Apply(previousTransform, lo, before);
        for (int k = 0; k < 3; ++k)
            p->pos[k] = (1.0f - u) * now[k] + u * before[k];
        Rotate(emissionFrame, lv, p->vel);
        if (stones || sparks) {
            // Varies the speed by a tenth either way: stones are scaled by 2.7 to 3.3, sparks by
            // 36 to 44.
            const float m = (stones ? 3.0f : 40.0f) * (0.9f + 0.2f * static_cast<float>(SeedByte(seed)) / 255.0f);
            for (float& v : p->vel)
                v *= m;
            if (wheelContact.onGround) {
                const float g = static_cast<float>(SeedByte(seed)) * (stones ? 5.0f : 10.0f) / 255.0f;
                for (int k = 0; k < 3; ++k)
                    p->vel[k] += wheelContact.normal[k] * g;
            }
        }
        p->size = puffs ? shape.size : stones ? P[kPartSize] : 0.015f;
        if (sparks) {
            p->color = 0xFFFF;
            p->opacity = 1.0f;
            p->time = 0.0f;
        } else {
            const float f = static_cast<float>(SeedByte(seed)) / 255.0f;
            float c[4];
            BlendParticleColor(P, f, light, c);
            // The mean carries over between particles and calls, so neighbours differ only gently
            // in colour. It starts black: with a constant channel of 1 the first particle gets 0.4
            // and the second 0.64.
            for (int k = 0; k < 4; ++k)
                meanColor[k] = 0.6f * meanColor[k] + 0.4f * c[k];
            p->color = PackColor565(meanColor);
            if (puffs) {
                p->opacity = P[kPartOpac] * meanColor[3];
            } else {
                p->opacity = c[3];
                p->time = 0.0f;
                p->phase = static_cast<float>(SeedByte(seed)) / 255.0f;
                p->spin = static_cast<float>(SeedByte(seed)) * 2.0f / 255.0f - 1.0f;
            }
        }
        // Pool particles are reused, so an old visible mark must not survive.
        p->flags = 0;
        bool alive;
        // A particle born u of the way back has already lived u * dte, so it is moved by that much
        // at once. For puffs the variation stretches this time: 128 leaves it unchanged, and 0
        // with a kPartTimeVar of 1 gives about 0.5.
        if (puffs)
            alive = DriftParticle(*p, (1.0f + (static_cast<float>(p->variation) - 128.0f) * P[kPartTimeVar] / 255.0f) *
                                          u * dte);
        else if (stones)
            alive = StoneParticle(*p, u * dte, host);
        else
            alive = SparkParticle(*p, u * dte, host.Gravity());
        // A particle that dies in its first step is not linked yet, so it goes straight back, and
        // the rest of the batch is skipped.
        if (!alive) {
            pool.Give(p);
            break;
        }
        // Adding at the front keeps the newest first, which UpdateParticles relies on when it cuts
        // off the oldest. m_last changes only when the list was empty.
        p->next = m_first;
        m_first = p;
        if (!m_last)
            m_last = p;
        m_generation = pool.Generation();
        emitted = true;
        u0 += step;
    }
    // When nothing was emitted, the newest particle is held at the emitter's origin, so the trail
    // stays attached to it.
    if (stick && !emitted && m_first)
        std::memcpy(m_first->pos, &transform.m[9], sizeof m_first->pos);
}

// The test is on the whole box, so either every particle is marked or none is. Old marks are not
// cleared when the box is hidden; the zero visibleCount is what stops DrawParticles then. Only
// smoke and dust add to the coverage.
float YParticleSystem::TestVisible(const YView& view, const YClipVolume* const* occluders, int occluderCount)
{
    visibleCount = 0;
    coverage = 0.0f;
    DropStale();
    if (!m_first)
        return 0.0f;
    if (CullBoxInView(view, particleBox, occluders, occluderCount) == kBoxHidden)
        return 0.0f;
    const bool smoky = shape.kind == kEmitSmoke || shape.kind == kEmitDust;
    for (YParticle* p = m_first; p; p = p->next) {
        p->flags |= kPartVisible;
        ++visibleCount;
        if (smoky) {
            // Coverage sums the squared ratio of size to depth. Anything nearer than 4 units, or
            // behind the camera, counts as 4 units away, which avoids dividing by zero and limits
            // the sum: size 2 at depth -1 adds 0.25, at -10 it adds 0.04.
            float z = CameraDepth(view, p->pos);
            if (z > -4.0f)
                z = -4.0f;
            const float k = p->size / z;
            coverage += k * k;
        }
    }
    return coverage;
}

void YParticleSystem::DrawParticles(YRend& rend, int keepThreshold, float alphaFactor)
{
    if (visibleCount == 0 || !set)
        return;
    const float* cam = rend.CurrentTransform();
    const int material = set->materialIndex;
    const YParticleSprite sprite = SpriteOfKind(shape.kind);
    const YSmokeDraw smoke{keepThreshold, alphaFactor, true};
    // q: the previous visible particle in camera space (the origin before one).
    float q[3] = {0.0f, 0.0f, 0.0f};
    for (const YParticle* p = m_first; p; p = p->next) {
        if (!(p->flags & kPartVisible))
            continue;
        float pc[3];
        CameraSpace(cam, p->pos, pc);
        float color[4];
        UnpackColor565(p->color, color);
        // The distance fade lowers the opacity as well as the rate, so particles already in the
        // air fade out too.
        color[3] = distanceFade * p->opacity;
        QueueParticleSprites(rend, cam, *p, sprite, material, pc, color, p != m_first ? q : nullptr, smoke);
        std::memcpy(q, pc, sizeof q);
    }
}

void CameraVelocity(const float* m4, const float v[3], float out[3])
{
    // The rotation part with each of its three columns scaled to unit length.
    float inv[3];
    // Dividing by the column lengths removes any scale in the matrix, so spark streaks keep their
    // length. A zero column gives 0 instead of a division by zero.
    for (int c = 0; c < 3; ++c) {
        const float l2 = m4[c] * m4[c] + m4[4 + c] * m4[4 + c] + m4[8 + c] * m4[8 + c];
        inv[c] = l2 > 0.0f ? 1.0f / std::sqrt(l2) : 0.0f;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = m4[4 * i] * inv[0] * v[0] + m4[4 * i + 1] * inv[1] * v[1] + m4[4 * i + 2] * inv[2] * v[2];
}

void QueueParticleSprites(YRend& rend, const float* cam, const YParticle& p, YParticleSprite shape, int material,
                          const float pc[3], float color[4], const float* previous, const YSmokeDraw& smoke)
{
    switch (shape) {
    case kSpriteSmoke:
        // Thins out smoke by the random byte drawn at birth, so the choice doesn't flicker from
        // frame to frame. A threshold of 127 keeps about half the puffs, 255 keeps all. The
        // caller's color array is changed below.
        if (p.variation > smoke.keepThreshold)
            break;
        color[3] *= smoke.alphaFactor;
        if (previous) {
            const float* q = previous;
            float d2 = 0.0f;
            for (int a = 0; a < 3; ++a)
                d2 += (pc[a] - q[a]) * (pc[a] - q[a]);
            // Fills the gap to the previous puff with an extra sprite when they lie more than
            // about 0.45 sizes apart (the root of 0.2).
            if (d2 > 0.2f * p.size * p.size) {
                float mid[3];
                if (smoke.spreadByVariation) {
                    // Places the extra sprite a quarter to three quarters of the way to the
                    // previous puff, depending on the variation, so that the fillers don't line up
                    // at exact midpoints.
                    const float k = 0.25f + static_cast<float>(p.variation) / 255.0f * 0.5f;
                    for (int a = 0; a < 3; ++a)
                        mid[a] = pc[a] + (q[a] - pc[a]) * k;
                } else {
                    for (int a = 0; a < 3; ++a)
                        mid[a] = (pc[a] + q[a]) * 0.5f;
                }
                rend.QueueSprite(material, color, 2, p.size, mid, mid, 0.0f, 1.0f, 0.0f);
            }
        }
        rend.QueueSprite(material, color, 2, p.size, pc, pc, 0.0f, 1.0f, 0.0f);
        break;
    case kSpriteStone:
        rend.QueueSprite(material, color, 3, p.size, pc, pc, p.phase, p.spin, 0.0f);
        break;
    // Draws a streak over the last 0.02 seconds of travel and a sprite at its head. A spark at
    // speed 40 leaves a streak 0.8 long.
    case kSpriteSpark: {
        float v[3], from[3];
        CameraVelocity(cam, p.vel, v);
        for (int a = 0; a < 3; ++a)
            from[a] = pc[a] - 0.02f * v[a];
        rend.QueueSprite(material, color, 4, p.size, from, pc, 0.0f, 1.0f, 0.0f);
        rend.QueueSprite(material, color, 5, p.size, pc, pc, 0.0f, 1.0f, 0.0f);
        break;
    }
    case kSpriteFire:
        rend.QueueSprite(material, color, 5, p.size, pc, pc, 0.0f, 1.0f, 0.0f);
        break;
    case kSpriteBubble:
        rend.QueueSprite(material, color, 6, p.size, pc, pc, p.phase, p.spin, 0.0f);
        break;
    case kSpriteNone:
        break;
    }
}
