// The snapshot codec, the angle conversions and the smoothing values; the
// history and the blending on a race car are in tests/race.
#include "vehicles/YCarSnapshot.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YConfig.h"

namespace {

using namespace snapshot;

// The difference wraps to 16 bits and is then read as signed, which gives the short way round:
// 65535 and 1 are 2 apart, not 65534. The largest result is 32768, half a turn.
int AngleDistance(uint16_t a, uint16_t b) { return std::abs(static_cast<int16_t>(static_cast<uint16_t>(a - b))); }

/// A record with every field set to a distinct value.
std::vector<uint8_t> SampleRecord()
{
    std::vector<uint8_t> r(kBytes);
    SetAngle(r.data(), 0, 1234);
    SetAngle(r.data(), 1, 65000);
    SetAngle(r.data(), 2, 7);
    // The small square term gives the floats uneven low bits, so a codec that lost the lower half
    // of a float would show. The values fall steadily with i, so no two fields are equal and a
    // swap is noticed.
    for (size_t o = kPosition, i = 1; o < kFlags; o += 4, ++i)
        SetF(r.data(), o, static_cast<float>(i) * -1.25f + 0.001f * static_cast<float>(i * i));
    r[kFlags] = kOutOfPlay;
    SetF(r.data(), kDamage, 0.375f);
    return r;
}

// The car's own schema uses full-size codes only, so packing must reproduce the record byte for
// byte. The flags byte sits at offset 106 and the four bytes of damage after it complete the 111.
TEST(CarSnapshotCodec, TheCarRecordPacksToItselfIn111BytesAndBack)
{
    EXPECT_EQ(RecordSize(kSchema), kBytes);
    EXPECT_EQ(PackedSize(kSchema), kBytes);
    const std::vector<uint8_t> record = SampleRecord();
    uint8_t packed[200];
    std::memset(packed, 0xEE, sizeof packed);
    ASSERT_EQ(PackBySchema(kSchema, packed, record.data()), kBytes);
    EXPECT_EQ(packed[kBytes], 0xEE) << "nothing written past the record";
    EXPECT_EQ(std::memcmp(packed, record.data(), kBytes), 0);
    // Field by field at the documented offsets, little-endian.
    EXPECT_EQ(packed[2] | packed[3] << 8, 65000);
    EXPECT_EQ(packed[106], 4);
    std::vector<uint8_t> back(kBytes, 0);
    ASSERT_EQ(UnpackBySchema(kSchema, back.data(), packed), kBytes);
    EXPECT_EQ(back, record);
}

TEST(CarSnapshotCodec, CountsLettersAndReducedForms)
{
    // The odd rows fix the parser's rules. A count of 0 is taken as 1, a count may have several
    // digits (B12F is 12 + 4), and an unknown letter is skipped together with its count, so Fx9F
    // is just two floats. Reduced codes are written in lower case: b2i3 is 2 + 12 bytes in the
    // record and 2 + 6 packed.
    const struct {
        const char* schema;
        size_t record, packed;
    } rows[] = {
        {"B3", 3, 3}, {"F0", 4, 4},    {"Fx9F", 8, 8}, {"f2", 8, 4}, {"i", 4, 2},      {"o", 6, 3},
        {"p", 12, 6}, {"O2P", 24, 24}, {"", 0, 0},     {"Z7", 0, 0}, {"B12F", 16, 16}, {"b2i3", 14, 8},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.schema);
        EXPECT_EQ(RecordSize(r.schema), r.record);
        EXPECT_EQ(PackedSize(r.schema), r.packed);
        // The extra byte keeps data() pointing at a real element for the schemas whose size is 0.
        std::vector<uint8_t> rec(r.record + 1, 0x5A), out(r.packed + 1, 0);
        EXPECT_EQ(PackBySchema(r.schema, out.data(), rec.data()), r.packed);
        EXPECT_EQ(UnpackBySchema(r.schema, rec.data(), out.data()), r.packed);
    }
}

TEST(CarSnapshotCodec, ReducedCodesKeepTheHighHalvesAndSignExtend)
{
    // One field of each reduced kind in schema order: float at 0, integer at 4, three angles at 8
    // and three floats at 14. The last group is not aligned to 4 bytes, so values go in and out by
    // offset and not through a float pointer.
    uint8_t record[4 + 4 + 6 + 12];
    SetF(record, 0, -3.14159f);
    const int32_t i = -2;
    std::memcpy(record + 4, &i, 4);
    SetAngle(record + 8, 0, 0x12AB);
    SetAngle(record + 8, 1, 0xFF01);
    SetAngle(record + 8, 2, 0x0080);
    for (int k = 0; k < 3; ++k)
        SetF(record, 14 + 4 * k, 100.0f + static_cast<float>(k));
    uint8_t packed[32];
    ASSERT_EQ(PackBySchema("fiop", packed, record), 2u + 2 + 3 + 6);
    uint8_t back[sizeof record];
    ASSERT_EQ(UnpackBySchema("fiop", back, packed), 13u);
    uint32_t bits;
    std::memcpy(&bits, back, 4);
    EXPECT_EQ(bits & 0xFFFFu, 0u);
    // Only the upper 16 bits of a float survive, leaving 7 mantissa bits. Between 2 and 4 that is
    // a step of 1/64, about 0.016, hence the tolerance of 0.02; between 64 and 128 the step is
    // 0.5.
    EXPECT_NEAR(GetF(back, 0), -3.14159f, 0.02f);
    int32_t backI;
    std::memcpy(&backI, back + 4, 4);
    // An integer keeps its lower half instead, and the sign is extended on the way back: -2
    // travels as 0xFFFE.
    EXPECT_EQ(backI, -2);
    // Angles keep the high byte and are cut, not rounded: 0x0080 is half a step and still comes
    // back as 0.
    EXPECT_EQ(GetAngle(back + 8, 0), 0x1200);
    EXPECT_EQ(GetAngle(back + 8, 1), 0xFF00);
    EXPECT_EQ(GetAngle(back + 8, 2), 0x0000);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(GetF(back, 14 + 4 * k), 100.0f + static_cast<float>(k), 0.5f);
}

TEST(CarSnapshotCodec, InterpolationTakesTheShortWayRoundAndSwitchesBytesPastHalf)
{
    uint8_t a[kBytes] = {}, b[kBytes] = {}, out[kBytes];
    SetAngle(a, 0, 65000);
    SetAngle(b, 0, 500);
    SetAngle(a, 1, 100);
    SetAngle(b, 1, 300);
    SetF(a, kPosition, 10.0f);
    SetF(b, kPosition, 20.0f);
    a[kFlags] = 0;
    b[kFlags] = 4;
    InterpolateBySchema(kSchema, out, a, b, 0.5f);
    // From 65000 to 500 the short way is +1036 across zero, and half of that is 518.
    EXPECT_EQ(GetAngle(out, 0), 65518) << "halfway across 0, not 32750";
    EXPECT_EQ(GetAngle(out, 1), 200);
    EXPECT_FLOAT_EQ(GetF(out, kPosition), 15.0f);
    EXPECT_EQ(out[kFlags], 0) << "t = 0.5 keeps a";
    InterpolateBySchema(kSchema, out, a, b, 0.51f);
    EXPECT_EQ(out[kFlags], 4);
    // Beyond 1 the values run on past b.
    InterpolateBySchema(kSchema, out, a, b, 2.0f);
    EXPECT_FLOAT_EQ(GetF(out, kPosition), 30.0f);
    EXPECT_EQ(GetAngle(out, 1), 500);
    // 65000 + 2072 passes 65536, so the expected value wraps to 1536 in the cast.
    EXPECT_EQ(GetAngle(out, 0), static_cast<uint16_t>(65000 + 2 * 1036));
    // Integers truncate toward zero.
    int32_t ia = 0, ib = -3, io = 0;
    InterpolateBySchema("I", reinterpret_cast<uint8_t*>(&io), reinterpret_cast<const uint8_t*>(&ia),
                        reinterpret_cast<const uint8_t*>(&ib), 0.5f);
    EXPECT_EQ(io, -1);
}

TEST(CarSnapshotAngles, MatrixAndAnglesAreInverseAcrossZero)
{
    // The rows sit close to 0 from both sides, where a round trip may come back as 65535 or 1, so
    // they are compared by AngleDistance. 16000 and 49536, which is -16000, stop 384 units short
    // of a quarter turn. The tolerance of 2 units is about 0.011 degrees.
    const uint16_t rows[][3] = {
        {0, 0, 0},     {65535, 1, 65535}, {100, 65436, 32000}, {16000, 8000, 60000},
        {49536, 2, 1}, {1, 32768, 65500}, {300, 65000, 500},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]));
        float m[9];
        AnglesToMatrix16(r, m);
        // A rotation: rows of unit length.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m[3 * i] * m[3 * i] + m[3 * i + 1] * m[3 * i + 1] + m[3 * i + 2] * m[3 * i + 2], 1.0f, 1e-5f);
        uint16_t back[3];
        MatrixToAngles16(m, back);
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(AngleDistance(back[i], r[i]), 2) << "angle " << i << " came back as " << back[i];
    }
    // The identity is all zero; a quarter turn of yaw turns forward (column
    // y) into +x.
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint16_t z[3];
    MatrixToAngles16(identity, z);
    EXPECT_EQ(z[0] | z[1] | z[2], 0);
    const uint16_t quarter[3] = {0, 16384, 0};
    float q[9];
    AnglesToMatrix16(quarter, q);
    EXPECT_NEAR(q[2], 1.0f, 1e-6f);
    EXPECT_NEAR(q[6], -1.0f, 1e-6f);
}

// Two kinds of bad input are told apart. Finite values out of range are repaired in place and the
// record is accepted, while a single NaN or infinity makes Sanitize return false. Of the flags
// only bit 4 is kept, so 0xFF becomes 4.
TEST(CarSnapshotRecord, SanitizeRefusesNonFiniteFloatsAndClampsDamageAndFlags)
{
    std::vector<uint8_t> r = SampleRecord();
    r[kFlags] = 0xFF;
    SetF(r.data(), kDamage, 7.0f);
    ASSERT_TRUE(Sanitize(r.data()));
    EXPECT_EQ(r[kFlags], 4);
    EXPECT_EQ(GetF(r.data(), kDamage), 1.0f);
    SetF(r.data(), kDamage, -2.0f);
    ASSERT_TRUE(Sanitize(r.data()));
    EXPECT_EQ(GetF(r.data(), kDamage), 0.0f);
    for (size_t o : {kPosition, kPosition + 8, kSteering, kParts + 44, kDamage}) {
        SCOPED_TRACE(o);
        for (float bad : {NAN, INFINITY, -INFINITY}) {
            // Starts from a fresh record each time, so the one bad float is the only possible
            // reason for the refusal.
            std::vector<uint8_t> x = SampleRecord();
            SetF(x.data(), o, bad);
            EXPECT_FALSE(Sanitize(x.data()));
        }
    }
}

TEST(CarSnapshotRecord, TimeStampsCompareWithoutOverflow)
{
    YSnapshotEntry a, b;
    a.time = 110, b.time = 100;
    EXPECT_EQ(CompareSnapshotTime(a, b), 10);
    EXPECT_EQ(CompareSnapshotTime(b, a), -10);
    // The true differences, INT32_MAX + 5 and its negative, do not fit in 32 bits. The result must
    // stop at the limits; a wrapped one would have the wrong sign and put the later snapshot
    // first.
    a.time = INT32_MAX, b.time = -5;
    EXPECT_EQ(CompareSnapshotTime(a, b), INT32_MAX);
    EXPECT_EQ(CompareSnapshotTime(b, a), INT32_MIN);
}

TEST(CarSnapshotRecord, TheGeneratorStepsAsDocumented)
{
    // From a state of 0 the multiplier drops out and the new state is the increment alone. Bits 18
    // to 27 of it are 9, so the result is 9 / 1023, about 0.0088. Dividing by 1023 means that 1.0
    // itself can be returned.
    uint32_t s = 0;
    const float v = LcgRandomUnit(&s);
    EXPECT_EQ(s, 2531011u);
    EXPECT_FLOAT_EQ(v, static_cast<float>((2531011u >> 18) & 1023u) / 1023.0f);
    for (int i = 0; i < 1000; ++i) {
        const float u = LcgRandomUnit(&s);
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
}

TEST(NetSmoothing, DefaultsAndSectionNetClampedToTheirRanges)
{
    YNetSmoothing d;
    EXPECT_EQ(d.values[YNetSmoothing::kDelay], 20.0f);
    EXPECT_EQ(d.PosInterp(), 0.1f);
    EXPECT_EQ(d.MaxDelay(), 100.0f);
    EXPECT_EQ(d.MaxDelayStop(), 50.0f);

    // Loading from an empty configuration must leave the defaults standing, not turn them into 0.
    YConfig cfg;
    YNetSmoothing unset;
    unset.Load(cfg);
    EXPECT_EQ(unset.PosInterp(), 0.1f) << "a missing key keeps its default";
    EXPECT_EQ(unset.MaxDelay(), 100.0f);

    // Two values lie inside their ranges and must come through unchanged; the other two are cut,
    // MAX_DELAY from 5000 to 1000 and DELAY from -500 to -100. A negative delay is therefore
    // allowed.
    cfg.SetFloat("net", "POS_INTERP", 0.5f);
    cfg.SetFloat("net", "MAX_DELAY", 5000.0f);
    cfg.SetFloat("net", "MAX_DELAY_STOP", 70.0f);
    cfg.SetFloat("net", "DELAY", -500.0f);
    YNetSmoothing s;
    s.Load(cfg);
    EXPECT_EQ(s.PosInterp(), 0.5f);
    EXPECT_EQ(s.MaxDelay(), 1000.0f);
    EXPECT_EQ(s.MaxDelayStop(), 70.0f);
    EXPECT_EQ(s.values[YNetSmoothing::kDelay], -100.0f);
}

}  // namespace
