/*
 * Handles car state kept as flat byte records: checks them, packs them smaller and restores them,
 * and blends two of them for a moment in between. Packing, unpacking and blending are all steered
 * by a schema string of letters with optional counts, which NextCode splits and one switch per
 * function acts on. Those switches and Sizes must agree on the bytes of each letter, or offsets
 * drift for the rest of the record. The remaining functions turn rotation matrices into 16-bit
 * angles and back, compare snapshot times, draw repeatable random numbers and load the smoothing
 * settings.
 */
#include "vehicles/YCarSnapshot.h"

#include <cmath>
#include <cstring>

#include "core/YMath.h"
#include "core/YParamDesc.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

/// One code of a schema: its letter and count; false at the end.
struct Code {
    char letter = 0;
    int count = 0;
};

// Moves the caller's pointer past the code it reads, so repeated calls walk the schema. Anything
// before the next letter is skipped, which lets separators stand between codes: "F3 o" gives F
// with 3, then o with 1.
bool NextCode(const char*& s, Code& c)
{
    while (*s && !((*s >= 'A' && *s <= 'Z') || (*s >= 'a' && *s <= 'z')))
        ++s;
    if (!*s)
        return false;
    c.letter = *s++;
    long n = 0;
    while (*s >= '0' && *s <= '9') {
        // Further digits are consumed but not added once n reaches 100000, so n stays at or below
        // 999999 and cannot overflow.
        if (n < 100000)
            n = n * 10 + (*s - '0');
        ++s;
    }
    // A missing count and a written 0 both mean one element.
    c.count = n == 0 ? 1 : static_cast<int>(n);
    return true;
}

/// Record bytes and packed bytes of one element; 0 for a skipped letter.
void Sizes(char letter, size_t& record, size_t& packed)
{
    switch (letter) {
    case 'B':
    case 'b':
        record = packed = 1;
        return;
    case 'F':
    case 'I':
        record = packed = 4;
        return;
    case 'f':
    case 'i':
        record = 4, packed = 2;
        return;
    case 'O':
        record = packed = 6;
        return;
    case 'o':
        record = 6, packed = 3;
        return;
    case 'P':
        record = packed = 12;
        return;
    case 'p':
        record = 12, packed = 6;
        return;
    // Unknown letters take no bytes here and move no pointer in the pack, unpack and blend
    // switches, so the sizes still match.
    default:
        record = packed = 0;
    }
}

/// The bytes of the schema's elements in a record, or packed.
size_t SchemaBytes(const char* schema, bool packed)
{
    // For "F2o" the record takes 8 + 6 = 14 bytes and the packed form 8 + 3 = 11.
    size_t total = 0;
    Code c;
    while (NextCode(schema, c)) {
        size_t r, p;
        Sizes(c.letter, r, p);
        total += (packed ? p : r) * c.count;
    }
    return total;
}

// Builds the value byte by byte, lowest first, so records read the same on any host byte order and
// need no alignment.
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

/// A double truncated toward zero into int64, bounded so that the cast is
/// defined for any value (non-finite gives 0).
int64_t Trunc64(double v)
{
    // Only NaN differs from itself; infinities pass on to the bounds below.
    if (!(v == v))
        return 0;
    if (v > 9.0e18)
        return INT64_C(9000000000000000000);
    if (v < -9.0e18)
        return -INT64_C(9000000000000000000);
    return static_cast<int64_t>(v);
}

int32_t ToInt32(double v)
{
    const int64_t i = Trunc64(v);
    return i > INT32_MAX ? INT32_MAX : i < INT32_MIN ? INT32_MIN : static_cast<int32_t>(i);
}

// A full turn is 65536 units, and the mask wraps negative angles: minus a quarter turn is -16384,
// stored as 49152.
uint16_t AngleUnits(double radians) { return static_cast<uint16_t>(Trunc64(radians * 65536.0 / kTwoPi) & 0xFFFF); }

uint16_t BlendAngle(uint16_t a, uint16_t b, float t)
{
    // The 16-bit wrap makes the difference signed, so the blend takes the shorter way round. From
    // 65000 to 500 it is +1036, and t = 0.5 gives 65518 rather than a sweep back through half the
    // circle.
    const int16_t d = static_cast<int16_t>(static_cast<uint16_t>(b - a));
    return static_cast<uint16_t>((a + Trunc64(double(d) * t)) & 0xFFFF);
}

float BlendF(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

namespace snapshot {

float GetF(const uint8_t* record, size_t offset) { return FloatFromBits(Get32(record + offset)); }
void SetF(uint8_t* record, size_t offset, float v) { Put32(record + offset, FloatBits(v)); }
uint16_t GetAngle(const uint8_t* record, int i) { return Get16(record + kAngles + 2 * i); }
void SetAngle(uint8_t* record, int i, uint16_t v) { Put16(record + kAngles + 2 * i, v); }

size_t RecordSize(const char* schema) { return SchemaBytes(schema, false); }

size_t PackedSize(const char* schema) { return SchemaBytes(schema, true); }

// Both finiteness checks come before the first write, so a rejected record is left unchanged.
bool Sanitize(uint8_t record[kBytes])
{
    // Reads the whole span from kPosition up to kFlags as consecutive floats; a field of another
    // type placed there would be judged by its bits as a float.
    for (size_t o = kPosition; o < kFlags; o += 4)
        if (!std::isfinite(GetF(record, o)))
            return false;
    const float d = GetF(record, kDamage);
    if (!std::isfinite(d))
        return false;
    SetF(record, kDamage, d < 0.0f ? 0.0f : d > 1.0f ? 1.0f : d);
    // Clears every flag bit outside kOutOfPlay, whatever the record carried.
    record[kFlags] &= kOutOfPlay;
    return true;
}

}  // namespace snapshot

// Returns the bytes written, equal to PackedSize(schema); dest must have that much room and record
// must hold RecordSize(schema) bytes.
size_t PackBySchema(const char* schema, uint8_t* dest, const uint8_t* record)
{
    uint8_t* const start = dest;
    Code c;
    while (NextCode(schema, c)) {
        for (int n = 0; n < c.count; ++n) {
            switch (c.letter) {
            case 'B':
            case 'b':
                *dest++ = *record++;
                break;
            case 'F':
            case 'I':
                std::memcpy(dest, record, 4), dest += 4, record += 4;
                break;
            // Keeps the upper half of the float: sign, exponent and 7 mantissa bits. Values are
            // cut toward zero, so 1.005 becomes 1.0.
            case 'f':
                Put16(dest, static_cast<uint16_t>(Get32(record) >> 16)), dest += 2, record += 4;
                break;
            // Keeps the low 16 bits, so only -32768 to 32767 survive the round trip; 40000 comes
            // back as -25536.
            case 'i':
                Put16(dest, static_cast<uint16_t>(Get32(record))), dest += 2, record += 4;
                break;
            case 'O':
                std::memcpy(dest, record, 6), dest += 6, record += 6;
                break;
            // Keeps the high byte of each angle, leaving 256 steps per turn, about 1.4 degrees
            // each.
            case 'o':
                for (int k = 0; k < 3; ++k)
                    *dest++ = static_cast<uint8_t>(Get16(record + 2 * k) >> 8);
                record += 6;
                break;
            case 'P':
                std::memcpy(dest, record, 12), dest += 12, record += 12;
                break;
            case 'p':
                for (int k = 0; k < 3; ++k)
                    Put16(dest + 2 * k, static_cast<uint16_t>(Get32(record + 4 * k) >> 16));
                dest += 6, record += 12;
                break;
            default:
                break;
            }
        }
    }
    return static_cast<size_t>(dest - start);
}

// Returns the packed bytes consumed, so a caller can step to whatever follows. Upper-case codes
// come back exactly, lower-case ones with their dropped bits as zero, except i, which is
// sign-extended.
size_t UnpackBySchema(const char* schema, uint8_t* record, const uint8_t* source)
{
    const uint8_t* const start = source;
    Code c;
    while (NextCode(schema, c)) {
        for (int n = 0; n < c.count; ++n) {
            switch (c.letter) {
            case 'B':
            case 'b':
                *record++ = *source++;
                break;
            case 'F':
            case 'I':
                std::memcpy(record, source, 4), record += 4, source += 4;
                break;
            case 'f':
                Put32(record, uint32_t(Get16(source)) << 16), record += 4, source += 2;
                break;
            // The cast through int16_t restores the sign: 0xFFFF becomes -1, not 65535.
            case 'i':
                Put32(record, static_cast<uint32_t>(int32_t(int16_t(Get16(source))))), record += 4, source += 2;
                break;
            case 'O':
                std::memcpy(record, source, 6), record += 6, source += 6;
                break;
            case 'o':
                for (int k = 0; k < 3; ++k)
                    Put16(record + 2 * k, static_cast<uint16_t>(source[k] << 8));
                record += 6, source += 3;
                break;
            case 'P':
                std::memcpy(record, source, 12), record += 12, source += 12;
                break;
            case 'p':
                for (int k = 0; k < 3; ++k)
                    Put32(record + 4 * k, uint32_t(Get16(source + 2 * k)) << 16);
                record += 12, source += 6;
                break;
            default:
                break;
            }
        }
    }
    return static_cast<size_t>(source - start);
}

// Works on unpacked records, so upper and lower case of a letter act alike. Each value is read
// before its place is written, so out may be a or b itself. t is not clamped; outside 0 to 1 the
// numbers and angles extrapolate.
void InterpolateBySchema(const char* schema, uint8_t* out, const uint8_t* a, const uint8_t* b, float t)
{
    Code c;
    size_t o = 0;
    while (NextCode(schema, c)) {
        for (int n = 0; n < c.count; ++n) {
            switch (c.letter) {
            case 'B':
            case 'b':
                // Bytes are not blended but switch over; at exactly 0.5 a still wins.
                out[o] = t > 0.5f ? b[o] : a[o];
                o += 1;
                break;
            case 'F':
            case 'f':
                Put32(out + o, FloatBits(BlendF(FloatFromBits(Get32(a + o)), FloatFromBits(Get32(b + o)), t)));
                o += 4;
                break;
            case 'P':
            case 'p':
                for (int k = 0; k < 3; ++k, o += 4)
                    Put32(out + o, FloatBits(BlendF(FloatFromBits(Get32(a + o)), FloatFromBits(Get32(b + o)), t)));
                break;
            case 'I':
            case 'i': {
                // A double holds any int32 difference exactly, so distant values do not overflow,
                // and ToInt32 saturates the result. Fractions are dropped: halfway from 0 to 5
                // gives 2.
                const double ia = static_cast<int32_t>(Get32(a + o));
                const double ib = static_cast<int32_t>(Get32(b + o));
                Put32(out + o, static_cast<uint32_t>(ToInt32(ia + (ib - ia) * t)));
                o += 4;
                break;
            }
            case 'O':
            case 'o':
                for (int k = 0; k < 3; ++k, o += 2)
                    Put16(out + o, BlendAngle(Get16(a + o), Get16(b + o), t));
                break;
            default:
                break;
            }
        }
    }
}

void MatrixToAngles16(const float r[9], uint16_t angles[3])
{
    // Inverts AnglesToMatrix16, where r[5] is -sp. Rounding can push it slightly past 1, for which
    // asin would return NaN, hence the clamp.
    const double s = -double(r[5]);
    angles[0] = AngleUnits(std::asin(s < -1.0 ? -1.0 : s > 1.0 ? 1.0 : s));
    // r[2] and r[8] share the factor cp, as do r[3] and r[4], and atan2 cancels it while cp is
    // above 0. At a quarter turn of angles[0] cp vanishes and these two angles can no longer be
    // separated.
    angles[1] = AngleUnits(std::atan2(double(r[2]), double(r[8])));
    angles[2] = AngleUnits(std::atan2(double(r[3]), double(r[4])));
}

// Three zero angles give the identity matrix. The element order must stay matched to the ones
// MatrixToAngles16 reads.
void AnglesToMatrix16(const uint16_t angles[3], float r[9])
{
    const double k = kTwoPi / 65536.0;
    const double sp = std::sin(angles[0] * k), cp = std::cos(angles[0] * k);
    const double sy = std::sin(angles[1] * k), cy = std::cos(angles[1] * k);
    const double sr = std::sin(angles[2] * k), cr = std::cos(angles[2] * k);
    r[0] = float(sy * sp * sr + cr * cy);
    r[1] = float(sy * sp * cr - sr * cy);
    r[2] = float(sy * cp);
    r[3] = float(sr * cp);
    r[4] = float(cr * cp);
    r[5] = float(-sp);
    r[6] = float(cy * sp * sr - cr * sy);
    r[7] = float(cy * sp * cr + sr * sy);
    r[8] = float(cy * cp);
}

// Negative when a has the smaller time, 0 when the times are equal.
int32_t CompareSnapshotTime(const YSnapshotEntry& a, const YSnapshotEntry& b)
{
    // Saturated, so that time stamps far apart never overflow.
    const int64_t d = int64_t(a.time) - int64_t(b.time);
    return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : static_cast<int32_t>(d);
}

// memmove allows the two buffers to overlap.
void CopyNetSnapshot(uint8_t* dest, const uint8_t* source) { std::memmove(dest, source, snapshot::kBytes); }

float LcgRandomUnit(uint32_t* state)
{
    *state = *state * 214013u + 2531011u;
    // Takes 10 bits of the advanced state, giving 1024 values from 0 to 1 with both ends possible.
    // A state of 0 becomes 2531011, whose bits give 9, so about 0.0088. Equal starting states
    // repeat the same sequence.
    return float((*state >> 18) & 1023u) / 1023.0f;
}

void YNetSmoothing::Load(YConfig& cfg)
{
    // kCount sizes the table and is also passed as both counts below, so a new id needs its own
    // row here.
    static const YParamDesc kTable[kCount] = {
        {kParamFloat, kDelay, "DELAY", "Delay for client - (lag behind server)", -100.0f, 100.0f, 20.0f, -1, -1,
         nullptr, 0},
        {kParamFloat, kPosInterp, "POS_INTERP", "1- instant coping data from server, 0 - max interpolating", 0.01f,
         1.0f, 0.1f, -1, -1, nullptr, 0},
        {kParamFloat, kMaxDelay, "MAX_DELAY", "Max delay for client", 50.0f, 1000.0f, 100.0f, -1, -1, nullptr, 0},
        {kParamFloat, kMaxDelayStop, "MAX_DELAY_STOP", "Max delay for client", 50.0f, 1000.0f, 50.0f, -1, -1, nullptr,
         0},
    };
    YParamDesc::Load(cfg, "net", values, kCount, kTable, kCount);
}
