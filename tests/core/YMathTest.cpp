/*
 * Checks the math helpers against hand-computed results: 3x4 transforms, boxes and segments, byte
 * cursors, lookup tables, mip chains and points spread over a sphere. Matrices hold three rotation
 * rows in elements 0 to 8 and a translation in 9 to 11, and act on row vectors. Exact comparisons
 * use a tolerance of 0 where values are merely copied or cleared; rounded results get a small one.
 * Many cases fill the output with other values first, so that an element left unwritten, or
 * wrongly overwritten, is noticed.
 */
#include "core/YMath.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/YGeodesicSphere.h"
#include "core/YMathTables.h"
#include "core/YMatrix34.h"
#include "core/YMipChain.h"
#include "platform/PlatRand.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Takes at most twelve values, three rotation rows followed by the translation; elements left out
// are zero.
YMatrix34 Make(std::initializer_list<float> v)
{
    YMatrix34 m{};
    int i = 0;
    for (float f : v)
        m.m[i++] = f;
    return m;
}

void ExpectMatrixNear(const YMatrix34& a, const YMatrix34& b, float eps = 1e-5f)
{
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

// Compares as many components as the list holds, so a must have at least that many.
void ExpectVecNear(const float* a, std::initializer_list<float> b, float eps = 1e-5f)
{
    int i = 0;
    for (float f : b) {
        EXPECT_NEAR(a[i], f, eps) << "component " << i;
        ++i;
    }
}

YMatrix34 Identity()
{
    YMatrix34 m;
    m.SetIdentity();
    return m;
}

// A transform with rotation, non-uniform scale, shear and translation.
const YMatrix34 kGeneral = Make({2, 0.5f, 0, -1, 3, 0.25f, 0.5f, 0, 1.5f, 4, -5, 6});

TEST(YMatrix34, InverseOfPureTranslation)
{
    YMatrix34 m = Identity();
    m.m[9] = 1, m.m[10] = 2, m.m[11] = 3;
    YMatrix34 inv;
    // Inverse returns the determinant, which is 1 for a pure translation.
    EXPECT_FLOAT_EQ(YMatrix34::Inverse(inv, m), 1.0f);
    ExpectMatrixNear(inv, Make({1, 0, 0, 0, 1, 0, 0, 0, 1, -1, -2, -3}), 0.0f);
}

TEST(YMatrix34, InverseUndoesTheTransformBothWays)
{
    YMatrix34 inv;
    const float det = YMatrix34::Inverse(inv, kGeneral);
    // det of the rotation rows by hand: 2·4.5 - 0.5·(-1.5 - 0.125) + 0 = 9.8125
    EXPECT_NEAR(det, 9.8125f, 1e-5f);
    YMatrix34 p;
    // Both orders are tried, since the translation is combined differently in each.
    YMatrix34::Multiply(p, kGeneral, inv);
    ExpectMatrixNear(p, Identity());
    YMatrix34::Multiply(p, inv, kGeneral);
    ExpectMatrixNear(p, Identity());

    // In place.
    YMatrix34 self = kGeneral;
    // With input and output the same object, the source must not be overwritten while it is still
    // being read. The result has to match the separate one bit for bit.
    EXPECT_NEAR(YMatrix34::Inverse(self, self), det, 1e-5f);
    ExpectMatrixNear(self, inv, 0.0f);

    // Inverse3x3 touches the rotation only.
    YMatrix34 r = Make({0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9});
    EXPECT_NEAR(YMatrix34::Inverse3x3(r, kGeneral), det, 1e-5f);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(r.m[i], inv.m[i]);
    ExpectVecNear(r.m + 9, {7, 8, 9}, 0.0f);
}

// A singular input gives a return value of exactly 0 and a cleared output, so callers can test the
// result without looking at the matrix. The matrix scaled by 0.01 does have a mathematical
// inverse, but its determinant of 0.01³ counts as zero. A NaN has to end up on the same path,
// although every ordered comparison with it is false.
TEST(YMatrix34, SingularMatricesGiveZero)
{
    struct Case {
        const char* what;
        YMatrix34 m;
    };
    YMatrix34 small = Identity();
    small.Scale3x3(0.01f);  // determinant 1e-6
    small.m[9] = 5;
    const Case cases[] = {
        {"scaled by 0.01", small},
        {"two equal rows", Make({1, 2, 3, 1, 2, 3, 0, 0, 1, 1, 1, 1})},
        {"not a number", Make({std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from a filled matrix shows which elements are cleared: all twelve by Inverse,
        // the nine rotation elements by Inverse3x3.
        YMatrix34 out = kGeneral;
        EXPECT_EQ(YMatrix34::Inverse(out, c.m), 0.0f);
        for (float f : out.m)
            EXPECT_EQ(f, 0.0f);
        out = kGeneral;
        EXPECT_EQ(YMatrix34::Inverse3x3(out, c.m), 0.0f);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(out.m[i], 0.0f);
        ExpectVecNear(out.m + 9, {4, -5, 6}, 0.0f);
    }
}

TEST(YMatrix34, MultiplyAppliesBThenA)
{
    YMatrix34 a;
    a.FromEuler(0, 0, kPi / 2);  // (1, 0, 0) -> (0, -1, 0) for row vectors
    a.m[9] = 10, a.m[10] = 20, a.m[11] = 30;
    YMatrix34 b = Identity();
    b.m[9] = 1;

    const float origin[3] = {0, 0, 0}, x[3] = {1, 0, 0};
    float viaA[3], got[3];
    a.TransformPoint(x, viaA);
    ExpectVecNear(viaA, {10, 19, 30});
    YMatrix34 ab;
    // b moves the origin to (1, 0, 0); a then turns that to (0, -1, 0) and adds (10, 20, 30),
    // giving (10, 19, 30). The opposite order would give (11, 20, 30).
    YMatrix34::Multiply(ab, a, b);
    ab.TransformPoint(origin, got);
    ExpectVecNear(got, {viaA[0], viaA[1], viaA[2]});

    // Any point: through the product equals through b, then a; the
    // product may be written over either operand.
    const float p[3] = {0.5f, -2, 3};
    float step[3], want[3];
    kGeneral.TransformPoint(p, step);
    a.TransformPoint(step, want);
    YMatrix34 outA = a, outB = kGeneral;
    // The output is the left operand here and the right operand on the next line, so each must be
    // read before it is overwritten.
    YMatrix34::Multiply(outA, outA, kGeneral);
    YMatrix34::Multiply(outB, a, outB);
    for (const YMatrix34* m : {&outA, &outB}) {
        m->TransformPoint(p, got);
        ExpectVecNear(got, {want[0], want[1], want[2]}, 1e-4f);
    }
}

TEST(YMatrix34, EulerRotations)
{
    YMatrix34 m = kGeneral;
    // FromEuler writes the whole matrix: the old translation of kGeneral is gone as well.
    m.FromEuler(0, 0, 0);
    ExpectMatrixNear(m, Identity(), 0.0f);

    // One angle at a time: the image of each axis (row vectors).
    struct Case {
        float a, b, c;
        int axis;
        std::initializer_list<float> image;
    };
    const Case cases[] = {
        // clang-format off
        {kPi / 2, 0, 0, 1, {0, 0, -1}},  // about x: y -> -z
        {kPi / 2, 0, 0, 2, {0, 1, 0}},
        {0, kPi / 2, 0, 0, {0, 0, 1}},   // about y: x -> z
        {0, kPi / 2, 0, 2, {-1, 0, 0}},
        {0, 0, kPi / 2, 0, {0, -1, 0}},  // about z: x -> -y
        {0, 0, kPi / 2, 1, {1, 0, 0}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        m.FromEuler(c.a, c.b, c.c);
        // With row vectors, the image of an axis is simply the matrix row of that number.
        ExpectVecNear(m.m + 3 * c.axis, c.image);
    }

    // Three angles: y first, then x, then z.
    const float angles[3] = {0.3f, 0.7f, -1.1f};
    YMatrix34 rx, ry, rz, t, want;
    rx.FromEuler(angles[0], 0, 0);
    ry.FromEuler(0, angles[1], 0);
    rz.FromEuler(0, 0, angles[2]);
    // Multiply applies its second operand first, so t turns about y and then x, and the next
    // product adds z last.
    YMatrix34::Multiply(t, rx, ry);
    YMatrix34::Multiply(want, rz, t);
    m = kGeneral;
    // Unlike FromEuler, this form writes only the rotation, which is why m is filled from kGeneral
    // beforehand.
    m.RotationFromEuler(angles);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m[i], want.m[i], 1e-6f) << i;
    ExpectVecNear(m.m + 9, {4, -5, 6}, 0.0f);  // translation kept
    m.FromEuler(angles);
    ExpectMatrixNear(m, want, 1e-6f);
    // A rotation: its inverse is its transpose.
    float tr[9], tt[3];
    m.GetTransposed(tr, tt);
    YMatrix34 inv;
    EXPECT_NEAR(YMatrix34::Inverse(inv, m), 1.0f, 1e-5f);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(inv.m[i], tr[i], 1e-5f);
}

TEST(YMatrix34, CopiesAndTransposes)
{
    YMatrix34 m = Make({0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8, 9});
    m.Copy3x3(kGeneral);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.m[i], kGeneral.m[i]);
    ExpectVecNear(m.m + 9, {7, 8, 9}, 0.0f);
    m.Assign(kGeneral);
    ExpectMatrixNear(m, kGeneral, 0.0f);
    m.SetIdentityRotation();
    ExpectMatrixNear(m, Make({1, 0, 0, 0, 1, 0, 0, 0, 1, 4, -5, 6}), 0.0f);

    float r[9], t[3];
    kGeneral.GetTransposed(r, t);
    // The rotation comes out column by column, while the translation below is copied unchanged and
    // not inverted.
    ExpectVecNear(r, {2, -1, 0.5f, 0.5f, 3, 0, 0, 0.25f, 1.5f}, 0.0f);
    ExpectVecNear(t, {4, -5, 6}, 0.0f);
    // Undoes GetTransposed, so the round trip must restore the matrix exactly.
    m.SetTransposed(r, t);
    ExpectMatrixNear(m, kGeneral, 0.0f);

    float a[3], b[3], c[3];
    GetMatrixRows(kGeneral.m, a, b, c);
    ExpectVecNear(a, {2, 0.5f, 0}, 0.0f);
    ExpectVecNear(b, {-1, 3, 0.25f}, 0.0f);
    ExpectVecNear(c, {0.5f, 0, 1.5f}, 0.0f);

    float v[4] = {};
    const float src[4] = {1, 2, 3, 4};
    CopyVec4(v, src);
    ExpectVecNear(v, {1, 2, 3, 4}, 0.0f);
}

TEST(YMatrix34, ScaleHelpers)
{
    // A rotation with its columns scaled by 2, 3 and 0.
    YMatrix34 m;
    m.FromEuler(0.4f, -0.2f, 1.0f);
    YMatrix34 rot = m;
    const float s[3] = {2, 3, 0};
    // i % 3 is the column, so the third column becomes zero and the matrix singular.
    for (int i = 0; i < 9; ++i)
        m.m[i] *= s[i % 3];
    float len[3];
    m.ColumnLengths(len);
    ExpectVecNear(len, {2, 3, 0});
    // ExtractScale returns the column lengths and also divides them out of the matrix. The zero
    // column must stay zero instead of becoming NaN through 0 / 0.
    m.ExtractScale(len);
    ExpectVecNear(len, {2, 3, 0});
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m.m[i], i % 3 == 2 ? 0.0f : rot.m[i], 1e-6f) << i;

    // Rows are scaled to unit length, not made orthogonal.
    YMatrix34 n = Make({3, 4, 0, 0, 0, 0, 1, 1, 0, 9, 9, 9});
    // (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). The zero row has no length to divide by
    // and stays zero, and the translation of 9s is not touched.
    n.NormalizeRows();
    const float h = std::sqrt(0.5f);
    ExpectMatrixNear(n, Make({0.6f, 0.8f, 0, 0, 0, 0, h, h, 0, 9, 9, 9}));
    n.Scale3x3(2);
    ExpectMatrixNear(n, Make({1.2f, 1.6f, 0, 0, 0, 0, 2 * h, 2 * h, 0, 9, 9, 9}));
    // For these rows the effect is the same as NormalizeRows: the factor 2 is removed, but the
    // first and third rows keep a dot product of about 0.99 and are not made perpendicular.
    n.Orthonormalize();
    ExpectMatrixNear(n, Make({0.6f, 0.8f, 0, 0, 0, 0, h, h, 0, 9, 9, 9}));
}

TEST(YMath, BoxAndSegment)
{
    YBox box;
    // Reset turns the box inside out, with min at +1e10 and max at -1e10, so the first point
    // extended sets both corners.
    box.Reset(1e10f);
    box.Extend(1, -2, 3);
    ExpectVecNear(box.min, {1, -2, 3}, 0.0f);
    ExpectVecNear(box.max, {1, -2, 3}, 0.0f);
    const float p[3] = {-4, 5, 3.5f};
    box.Extend(p);
    ExpectVecNear(box.min, {-4, -2, 3}, 0.0f);
    ExpectVecNear(box.max, {1, 5, 3.5f}, 0.0f);
    // The same inside-out form with a limit of 2, which shows the signs directly.
    box.Init(2);
    ExpectVecNear(box.min, {2, 2, 2}, 0.0f);
    ExpectVecNear(box.max, {-2, -2, -2}, 0.0f);

    // Only the pointer value matters; the test never follows it. It shows that Set leaves skip
    // alone.
    YSceneNode* const marker = reinterpret_cast<YSceneNode*>(&box);
    YSegment seg;
    seg.skip = marker;
    const float from[3] = {1, 2, 3}, to[3] = {4, 2, 7};
    // The difference is (3, 0, 4), so the length is 5 and the direction (0.6, 0, 0.8).
    seg.Set(from, to);
    EXPECT_EQ(seg.skip, marker);
    EXPECT_FLOAT_EQ(seg.length, 5);
    ExpectVecNear(seg.dir, {0.6f, 0, 0.8f});
    EXPECT_FLOAT_EQ(seg.invDir[0], 1 / 0.6f);
    // The segment does not move along y, so the reciprocal of that zero component is infinite.
    EXPECT_TRUE(std::isinf(seg.invDir[1]));
    EXPECT_FLOAT_EQ(seg.invDir[2], 1.25f);
    // The projections are dot products of the end points with the direction: 0.6 + 2.4 = 3 and 2.4
    // + 5.6 = 8. They differ by the length, 5.
    EXPECT_FLOAT_EQ(seg.startProj, 0.6f + 2.4f);
    EXPECT_FLOAT_EQ(seg.endProj, 2.4f + 5.6f);

    // A segment of zero length has no direction. Every derived value is zero, including the
    // reciprocals, which are not infinite here.
    seg.Set(from, from);
    EXPECT_EQ(seg.length, 0.0f);
    ExpectVecNear(seg.dir, {0, 0, 0}, 0.0f);
    ExpectVecNear(seg.invDir, {0, 0, 0}, 0.0f);
    EXPECT_EQ(seg.startProj, 0.0f);
    EXPECT_EQ(seg.endProj, 0.0f);
}

// A rectangle is given as its two corners, lower pair first. The upper edges are exclusive, so {0,
// 0, 10, 10} and {10, 0, 20, 10} share no area and do not overlap.
TEST(YMath, RectsOverlap)
{
    const int32_t a[4] = {0, 0, 10, 10};
    struct Case {
        int32_t b[4];
        bool overlap;
    };
    const Case cases[] = {
        {{5, 5, 15, 15}, true},   {{-5, -5, 1, 1}, true},   {{2, 2, 3, 3}, true},
        {{10, 0, 20, 10}, false}, {{0, 10, 10, 20}, false},  // touching edges
        {{-5, 0, 0, 10}, false},  {{0, -5, 10, 0}, false},  {{20, 20, 30, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b[0]);
        EXPECT_EQ(RectsOverlap(a, c.b), c.overlap);
        EXPECT_EQ(RectsOverlap(c.b, a), c.overlap);
    }
}

TEST(YMath, ByteCursors)
{
    uint8_t buf[8] = {};
    uint8_t* w = buf;
    const uint32_t word = 0x04030201u;
    const uint16_t half = 0xBBAA;
    // The cursor is passed by reference and moves past the bytes written: 4, then 2, then 0, which
    // leaves it at buf + 6.
    ByteCursorWrite(w, &word, 4);
    ByteCursorWrite(w, &half, 2);
    ByteCursorWrite(w, &half, 0);
    EXPECT_EQ(w, buf + 6);

    const uint8_t* r = buf;
    uint32_t gotWord = 0;
    uint16_t gotHalf = 0;
    ByteCursorRead(r, &gotWord, 4);
    ByteCursorRead(r, &gotHalf, 2);
    EXPECT_EQ(r, buf + 6);
    EXPECT_EQ(gotWord, word);
    EXPECT_EQ(gotHalf, half);
}

TEST(YMath, DamageRecord)
{
    YScaledValue v;
    v.damage = 0.5f;
    v.lastSoundTime = 12;
    // Init sets the scale and voice fields but leaves damage alone, as the 0.5 read back below
    // shows. Reset clears damage and the sound time as well.
    v.Init();
    EXPECT_EQ(v.scale, 1.0f);
    EXPECT_EQ(v.voiceSample, 0xFFFF);
    EXPECT_EQ(v.voiceInstance, 0xFFFF);
    EXPECT_EQ(GetFirstFloat(v), 0.5f);
    v.Reset();
    EXPECT_EQ(v.damage, 0.0f);
    EXPECT_EQ(v.lastSoundTime, 0.0f);
    EXPECT_EQ(v.scale, 1.0f);
    EXPECT_EQ(v.voiceSample, 0xFFFF);
}

TEST(YMath, EffectWaveDrawsFromTheRuntimeGenerator)
{
    plat::SRand(4242);
    YEffectWave w;
    // A non-zero fill makes any checked field that Init fails to set stand out.
    std::memset(&w, 0x55, sizeof w);
    w.Init();

    uint32_t state = 4242;
    // Repeats the generator from the same seed. Each draw keeps the low 8 bits and divides by 255,
    // giving a value from 0 to 1.
    auto next = [&state] { return static_cast<float>(plat::RandStep(state) & 0xFF) / 255.0f; };
    EXPECT_EQ(w.kind, 0);
    EXPECT_EQ(w.gain, 1.0f);
    EXPECT_EQ(w.frequency, 1.0f);
    // The order of draws is part of the contract: the wave's phase first, then factor and phase
    // for each overtone, 17 draws in all.
    EXPECT_EQ(w.phase, next());
    EXPECT_EQ(w.offset[0], 0.0f);
    EXPECT_EQ(w.offset[1], 0.0f);
    for (float s : w.scale)
        EXPECT_EQ(s, 1.0f);
    for (int i = 0; i < 8; ++i) {
        // For overtone 0 the draw is multiplied by zero, so the factor is 1, but the draw must
        // still happen or later values would shift by one.
        EXPECT_EQ(w.overtones[i].factor, 1.0f + static_cast<float>(i) * next()) << i;
        EXPECT_EQ(w.overtones[i].phase, next()) << i;
    }
}

TEST(YMathTables, ClampAndByteToFloat)
{
    struct Case {
        int v;
        uint8_t clamped;
    };
    const Case cases[] = {{-256, 0},  {-10, 0},   {-1, 0},    {0, 0},    {128, 128},
                          {255, 255}, {256, 255}, {300, 255}, {511, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(ClampByte(c.v), c.clamped);
        // The returned pointer lies 256 entries into a 768-entry table, so indices from -256 to
        // 511 are valid, negative ones included.
        EXPECT_EQ(ClampTable()[c.v], c.clamped);
    }
    static_assert(kByteTables.clamp[0] == 0 && kByteTables.clamp[767] == 255, "table ends");

    EXPECT_EQ(ByteToFloat(0), 0.0f);
    EXPECT_FLOAT_EQ(ByteToFloat(51), 0.2f);
    EXPECT_FLOAT_EQ(ByteToFloat(255), 1.0f);
    // The entries must equal this product exactly, not merely come close to b / 255.
    for (int b = 0; b < 256; ++b)
        ASSERT_EQ(ByteToFloatTable()[b], static_cast<float>(b) * 0.003921568859f) << b;
}

// Each level halves the size rounding up, so 5 gives 3, 2 and 1, and then stays at 1. Level 40 is
// more than the bits in an int, so a plain shift by the level would not do.
TEST(YMipChain, LevelSizes)
{
    EXPECT_EQ(MipLevelSize(5, 0), 5);
    EXPECT_EQ(MipLevelSize(5, 1), 3);
    EXPECT_EQ(MipLevelSize(5, 2), 2);
    EXPECT_EQ(MipLevelSize(5, 3), 1);
    EXPECT_EQ(MipLevelSize(5, 40), 1);
    // 5x3: 15 + 6 + 2 + 1 pixels.
    EXPECT_EQ(MipChainBytes(5, 3, 0, 3), 24u * 3);
    // Starting at level 1 leaves out the 15 full-size pixels: 6 + 2 + 1 = 9.
    EXPECT_EQ(MipChainBytes(5, 3, 1, 1), 9u);
    // The levels hold 4^8 + ... + 4 + 1 = (4^9 - 1) / 3 pixels, at 4 bytes each.
    EXPECT_EQ(MipChainBytes(256, 256, 0, 4), 4u * (256 * 256 * 4 - 1) / 3);
    EXPECT_EQ(MipChainBytes(1, 1, 0, 4), 4u);
    EXPECT_EQ(MipChainBytes(0, 4, 0, 4), 0u);
}

TEST(YMipChain, AveragesTheBlocksThatExist)
{
    // 3x1, 24 bits: level 1 is (mean of 0 and 1, pixel 2 alone), level 2
    // the mean of those.
    std::vector<uint8_t> img = {10, 20, 30, 13, 25, 40, 100, 200, 255};
    // The 0xEE filler marks the space for the levels still to be built, so bytes left unwritten
    // would show.
    img.resize(MipChainBytes(3, 1, 0, 3), 0xEE);
    // Averages are truncated and computed from the level before: 23 >> 1 = 11, then (11 + 100) >>
    // 1 = 55.
    BuildMipChain24(img.data(), 3, 1, 0);
    // clang-format off
    const std::vector<uint8_t> want24 = {10, 20, 30, 13, 25, 40, 100, 200, 255,
                                         11, 22, 35, 100, 200, 255,  // (10+13)>>1 ...
                                         55, 111, 145};
    // clang-format on
    EXPECT_EQ(img, want24);

    // 3x3, 8 bits: four, two, two and one pixels per block.
    // clang-format off
    std::vector<uint8_t> g = {1, 2, 9,
                              4, 8, 7,
                              5, 6, 250};
    // clang-format on
    g.resize(MipChainBytes(3, 3, 0, 1));
    BuildMipChain8(g.data(), 3, 3, 0);
    // clang-format off
    const std::vector<uint8_t> want8 = {1, 2, 9, 4, 8, 7, 5, 6, 250,
                                        3, 8,     // (1+2+4+8)>>2, (9+7)>>1
                                        5, 250,   // (5+6)>>1, 250
                                        66};      // (3+8+5+250)>>2
    // clang-format on
    EXPECT_EQ(g, want8);

    // Starting from level 1 of a 6x6 image (3x3 in the buffer) gives the
    // same chain.
    std::vector<uint8_t> g1(want8.begin(), want8.begin() + 9);
    // The buffer begins with level 1 itself, not with the 6x6 image, so it is sized from level 1
    // on.
    g1.resize(MipChainBytes(6, 6, 1, 1));
    BuildMipChain8(g1.data(), 6, 6, 1);
    EXPECT_EQ(g1, want8);

    // A 1x1 image has nothing to build.
    uint8_t one[4] = {1, 2, 3, 4};
    // The only level is already 1x1, so the four bytes stay as they are.
    BuildMipChain32(one, 1, 1, 0);
    EXPECT_EQ(one[3], 4);
}

TEST(YMipChain, Alpha32KeepsFlatAlpha)
{
    // Where all alphas are equal, steering has nothing to work with, so fully clear and fully
    // opaque images must keep their alpha at every level.
    for (uint8_t alpha : {uint8_t(0), uint8_t(255)}) {
        SCOPED_TRACE(int(alpha));
        const int w = 16, h = 5;
        std::vector<uint8_t> img(MipChainBytes(w, h, 0, 4));
        for (int i = 0; i < w * h; ++i) {
            img[4 * i + 0] = static_cast<uint8_t>(i * 7);
            img[4 * i + 1] = static_cast<uint8_t>(i * 13);
            img[4 * i + 2] = static_cast<uint8_t>(255 - i);
            img[4 * i + 3] = alpha;
        }
        BuildMipChain32(img.data(), w, h, 0);
        // Walks the whole buffer, so the original pixels are checked along with those of all
        // smaller levels.
        for (size_t p = 0; p < img.size() / 4; ++p)
            ASSERT_EQ(img[4 * p + 3], alpha) << "pixel " << p;
        // Colours average as for 24 bits.
        EXPECT_EQ(img[4 * w * h + 0], (0 + 7 + 16 * 7 + 17 * 7) >> 2);
    }
}

TEST(YMipChain, Alpha32SteersEachLevelTowardsItsTarget)
{
    // 2x2, alpha 255, 255, 255, 0: mean 191; one new level, k = 1 of 2
    // levels, so f = 50 and target = 156·191/256 + 50 = 166. The plain mean
    // would be 191; the weights settle at max 71, min 57, mean 128.
    std::vector<uint8_t> a = {0, 0, 0, 255, 4, 4, 4, 255, 8, 8, 8, 255, 12, 12, 12, 0};
    a.resize(MipChainBytes(2, 2, 0, 4));
    BuildMipChain32(a.data(), 2, 2, 0);
    // The weights add up to 256, and (71·255 + 57·0 + 128·191) / 256 gives 166. Colours take the
    // plain mean, (0 + 4 + 8 + 12) / 4 = 6, whatever the alpha.
    EXPECT_EQ(std::vector<uint8_t>(a.begin() + 16, a.end()), (std::vector<uint8_t>{6, 6, 6, 166}));

    // 4x4 checkerboard of alpha 0 and 255: mean 127, three levels. Level
    // 1 (f = 33, target 127) settles at 128 in every pixel; level 2 comes
    // from four equal alphas, which every weighting keeps.
    std::vector<uint8_t> c(MipChainBytes(4, 4, 0, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            c[4 * (4 * y + x) + 3] = ((x + y) & 1) ? 255 : 0;
    BuildMipChain32(c.data(), 4, 4, 0);
    // Pixels 0 to 15 are the original, 16 to 19 are level 1 and 20 is level 2.
    for (int p = 16; p < 21; ++p)
        EXPECT_EQ(c[4 * p + 3], 128) << "pixel " << p;
}

TEST(YGeodesicSphere, CountsUnitLengthAndDistinctPoints)
{
    YDirectionTable t;
    // Zero subdivisions give an empty table, not the twelve vertices.
    BuildGeodesicSphere(t, 0);
    EXPECT_TRUE(t.empty());

    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        BuildGeodesicSphere(t, k);
        // k = 1 gives 12 points, k = 2 gives 42 and k = 10 gives 1002. The table is reused, so
        // each call must replace the old contents.
        ASSERT_EQ(t.size(), static_cast<size_t>(10 * k * k + 2));
        double sum[3] = {0, 0, 0};
        for (const auto& p : t) {
            ASSERT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-5f);
            for (int i = 0; i < 3; ++i)
                sum[i] += p[i];
        }
        // The sphere is symmetric about its centre.
        for (double s : sum)
            EXPECT_NEAR(s, 0.0, 1e-4);
        // No point twice: the closest pair is not much closer than the
        // edge length divided by k.
        double closest = 4.0;
        for (size_t i = 0; i < t.size(); ++i)
            for (size_t j = i + 1; j < t.size(); ++j) {
                double d = 0;
                for (int c = 0; c < 3; ++c)
                    d += (t[i][c] - t[j][c]) * (t[i][c] - t[j][c]);
                closest = std::min(closest, d);
            }
        // The icosahedron's edge is about 1.05, and the spacing on the sphere is uneven, so the
        // limit of 0.7 / k leaves some slack while still catching duplicates.
        EXPECT_GT(std::sqrt(closest), 0.7 / k);
    }
}

TEST(YGeodesicSphere, IcosahedronVertices)
{
    YDirectionTable t;
    BuildGeodesicSphere(t, 1);
    ASSERT_EQ(t.size(), 12u);
    // s is the height of the two rings of five vertices and c their radius; s² + c² = 0.2 + 0.8 =
    // 1 puts them on the unit sphere.
    const float s = std::sqrt(0.2f), c = 2 * s;
    ExpectVecNear(t[0].data(), {0, 0, 1});
    // The order is the top pole, the upper ring, the lower ring and the bottom pole. The upper
    // ring starts at 72 degrees and reaches 360 at index 5. The lower one starts at 36, so index 8
    // lies at 36 + 2 · 72 = 180 degrees.
    ExpectVecNear(t[1].data(), {c * std::cos(2 * kPi / 5), c * std::sin(2 * kPi / 5), s});
    ExpectVecNear(t[5].data(), {c, 0, s});
    ExpectVecNear(t[6].data(), {c * std::cos(kPi / 5), c * std::sin(kPi / 5), -s});
    ExpectVecNear(t[8].data(), {-c, 0, -s});
    ExpectVecNear(t[11].data(), {0, 0, -1});

    // Every vertex has exactly five nearest neighbours (the edge length of
    // the unit icosahedron, about 1.0515).
    for (size_t i = 0; i < 12; ++i) {
        int near = 0;
        for (size_t j = 0; j < 12; ++j) {
            double d = 0;
            for (int k = 0; k < 3; ++k)
                d += (t[i][k] - t[j][k]) * (t[i][k] - t[j][k]);
            if (i != j && std::fabs(std::sqrt(d) - 1.0515) < 1e-3)
                ++near;
        }
        EXPECT_EQ(near, 5) << "vertex " << i;
    }

    // With k = 2 the twelve vertices come first, unchanged.
    YDirectionTable t2;
    BuildGeodesicSphere(t2, 2);
    // The comparison is exact, so the vertices may not be recomputed in a way that rounds
    // differently for another k.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(t2[i], t[i]);
}

}  // namespace
