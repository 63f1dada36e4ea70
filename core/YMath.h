#pragma once
// Small geometry and record helpers shared by the engine: boxes, segments,
// rectangle overlap, byte cursors, the damage record and the waveform block
// of effect objects. Vectors are plain arrays of three floats. No state.

#include <cstddef>
#include <cstdint>
#include <cstring>

class YSceneNode;

/// An axis-aligned box: minimum x, y, z, then maximum x, y, z.
struct YBox {
    float min[3];
    float max[3];

    /// Minimum (v, v, v), maximum (-v, -v, -v): with a large v an empty box
    /// ready to be extended (the scene code uses 1e10).
    void Reset(float v);
    /// The name the scene code uses for Reset.
    void Init(float v) { Reset(v); }
    /// Grows the box to contain the point.
    void Extend(float x, float y, float z);
    void Extend(const float p[3]) { Extend(p[0], p[1], p[2]); }
};

/// A line segment prepared for ray queries.
struct YSegment {
    YSceneNode* skip = nullptr;  ///< node the query ignores; Set leaves it alone
    float dir[3] = {};           ///< unit direction (zero for a zero-length segment)
    float invDir[3] = {};        ///< 1 / each direction component (infinite for 0)
    float startProj = 0.0f;      ///< dir · start
    float endProj = 0.0f;        ///< dir · end
    float length = 0.0f;
    float start[3] = {};
    float end[3] = {};

    /// Derives direction, inverse direction, length and both projections
    /// from start and end. With start == end the direction stays zero and
    /// so does the inverse direction.
    void Set();
    /// Stores the two points, then Set().
    void Set(const float from[3], const float to[3]);
};

/// Rectangles of four i32 (left, top, right, bottom): true when
/// a.left < b.right, a.top < b.bottom, a.right > b.left, a.bottom > b.top.
bool RectsOverlap(const int32_t a[4], const int32_t b[4]);

/// The cells of the inclusive grid range lo..hi per axis: true when no axis
/// is empty and there are at most limit of them. Counted axis by axis and
/// stopped once past the limit, so ranges of 2^31 cells a side cannot
/// overflow the count.
bool CellRangeWithin(const int32_t lo[3], const int32_t hi[3], int64_t limit);

/// Copies n bytes to where the cursor points and advances it by n.
void ByteCursorWrite(uint8_t*& cursor, const void* source, size_t n);
/// Copies n bytes from where the cursor points and advances it by n.
void ByteCursorRead(const uint8_t*& cursor, void* target, size_t n);

/// The damage record of a game entity.
struct YScaledValue {
    float damage = 0.0f;         ///< 0..1, 1 destroyed
    float scale = 0.0f;          ///< damage scale, 1.0 after Init
    float lastSoundTime = 0.0f;  ///< application clock of the last collision sound
    uint16_t voiceSample = 0;    ///< voice of that sound: sample id, 0xFFFF none
    uint16_t voiceInstance = 0;  ///< its instance, 0xFFFF none
    YSceneNode* node = nullptr;  ///< scene node whose switches follow the value, or none
    float value = 0.0f;          ///< what the node's switches get, times 100 (ApplyToNode in scene/)

    /// Scale 1.0 and no voice; the other fields unchanged.
    void Init();
    /// Damage and last sound time 0; the other fields unchanged.
    void Reset();
};

/// The first float of a record: the damage of a damage record.
inline float GetFirstFloat(const YScaledValue& v) { return v.damage; }

/// The 25-word waveform block of an effect object. The effect objects give
/// the waveform its meaning: they read kind, frequency, phase and the
/// overtones; gain, offset and scale are only set here.
struct YEffectWave {
    struct Overtone {
        float factor;  ///< frequency factor
        float phase;
    };
    int32_t kind;     ///< waveform kind, 0 after Init
    float gain;       ///< 1.0 after Init
    float frequency;  ///< 1.0 after Init
    float phase;      ///< random 0..1 after Init
    float offset[2];  ///< 0 after Init
    float scale[3];   ///< 1.0 after Init
    Overtone overtones[8];

    /// Fills the block; the random values are the runtime generator's
    /// (plat::Rand() & 255) / 255, drawn for the phase first, then for each
    /// overtone's factor (1 + i·r/255) and phase (r/255) in turn.
    void Init();
};
static_assert(sizeof(YEffectWave) == 25 * 4, "the waveform block is 25 words");

/// v limited to 0..1 (a NaN comes back as it is).
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

/// A float's bit pattern, and the float of a bit pattern.
inline uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline float FloatFromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

/// Approximate 1/sqrt(x): a bit-pattern first guess refined once with the
/// factors 1.47 and 0.47. Exact when x is a power of 4; a huge finite value
/// for x = 0.
float FastInverseSqrt(float x);

/// The length of a vector whose squared length is s: s * FastInverseSqrt(s)
/// (0 for s = 0).
inline float FastVectorLength(float s) { return s * FastInverseSqrt(s); }
inline float FastVectorLength(const float v[3]) { return FastVectorLength(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

/// Approximate sqrt(x) of a non-negative x (at most 0.61% off): y from the
/// same first guess as FastInverseSqrt, then (1.47 - 0.47·y·y·x)·y·x. It
/// rounds in another order than FastVectorLength (x · FastInverseSqrt(x)),
/// so the two differ in the last bits; each caller keeps the one it has.
float FastSqrt(float x);
