#pragma once
// The car snapshot of a network race: what a server sends of each car's
// visible state and what a client keeps and blends. A snapshot record is
// 111 bytes in machine (little-endian) order, laid out by the schema
// "OPF2F4F4F12BF":
//
//   offset size  field
//        0    6  pitch, yaw, roll (uint16 each, 65536 = one turn)
//        6   12  position x, y, z
//       18    8  front and back axle steering angles
//       26   16  visible suspension displacement of the four wheels
//       42   16  spin angle of the four wheels
//       58   48  the three part values of each wheel (smoke, stones, sparks)
//      106    1  flags: 4 out of play, else 0
//      107    4  damage fraction 0..1
//
// The schema codec packs, unpacks and interpolates any record by a schema
// text: a letter with an optional decimal count (none or 0 means 1); B/b a
// byte, F a float, f its high 16 bits, I an int32, i its low 16 bits, O three
// angles, o their high bytes, P a vector of three floats, p their high 16
// bits. Other letters are skipped with their count. Upper case packs at full
// precision, so the car record packs to itself.
//
// A client keeps up to 15 snapshots per car, ordered by the server's step
// counter. No allocation. Main thread only.

#include <cstddef>
#include <cstdint>

class YConfig;

namespace snapshot {

constexpr const char* kSchema = "OPF2F4F4F12BF";
constexpr size_t kBytes = 111;
constexpr int kHistory = 15;

// Field offsets in the record.
constexpr size_t kAngles = 0;
constexpr size_t kPosition = 6;
constexpr size_t kSteering = 18;
constexpr size_t kSuspension = 26;
constexpr size_t kSpin = 42;
constexpr size_t kParts = 58;
constexpr size_t kFlags = 106;
constexpr size_t kDamage = 107;
constexpr uint8_t kOutOfPlay = 4;

float GetF(const uint8_t* record, size_t offset);
void SetF(uint8_t* record, size_t offset, float v);
uint16_t GetAngle(const uint8_t* record, int i);
void SetAngle(uint8_t* record, int i, uint16_t v);

/// Bytes a record of the schema takes, and bytes its packed form takes.
size_t RecordSize(const char* schema);
size_t PackedSize(const char* schema);

/// A received record made safe to apply: false (refused) when a float is not
/// finite; otherwise the damage is clamped to 0..1 and the flags keep only
/// the out-of-play bit.
bool Sanitize(uint8_t record[kBytes]);

}  // namespace snapshot

/// Packs the record by the schema into dest; answers the bytes written.
size_t PackBySchema(const char* schema, uint8_t* dest, const uint8_t* record);
/// Unpacks source by the schema into the record; answers the bytes read.
/// Reduced floats get 0 as their low 16 bits.
size_t UnpackBySchema(const char* schema, uint8_t* record, const uint8_t* source);
/// out = a + (b - a) * t per element (bytes: b when t > 0.5, else a; angles
/// the short way round). t above 1 extrapolates. out may be a or b.
void InterpolateBySchema(const char* schema, uint8_t* out, const uint8_t* a, const uint8_t* b, float t);

/// Pitch asin(-r5), yaw atan2(r2, r8), roll atan2(r3, r4) of a row-major
/// rotation, in 16-bit units (truncated toward zero, modulo 65536).
void MatrixToAngles16(const float r[9], uint16_t angles[3]);
/// The rotation of pitch, yaw, roll (yaw about the vertical, then pitch, then
/// roll); the inverse of MatrixToAngles16.
void AnglesToMatrix16(const uint16_t angles[3], float r[9]);

/// One entry of a car's snapshot history.
struct YSnapshotEntry {
    uint8_t record[snapshot::kBytes] = {};
    int32_t time = 0;  ///< the server's step counter of the snapshot
};

/// The first entry's time stamp minus the second's.
int32_t CompareSnapshotTime(const YSnapshotEntry& a, const YSnapshotEntry& b);
/// Copies a record.
void CopyNetSnapshot(uint8_t* dest, const uint8_t* source);
/// Advances state * 214013 + 2531011 (mod 2^32); ((state >> 18) & 1023) / 1023.
float LcgRandomUnit(uint32_t* state);

/// A car's snapshot fields: the outgoing record, a scratch record and the
/// history in ascending time order.
struct YCarSnapshots {
    uint8_t outgoing[snapshot::kBytes] = {};
    uint8_t scratch[snapshot::kBytes] = {};
    YSnapshotEntry entries[snapshot::kHistory];
    int32_t count = 0;
};

/// The client's smoothing values (section "net"; the keys are the names).
struct YNetSmoothing {
    enum : int32_t { kDelay, kPosInterp, kMaxDelay, kMaxDelayStop, kCount };
    /// DELAY (lag behind the server; not read by the blending), POS_INTERP
    /// (1 copies the server's state at once, 0.01 smooths most), MAX_DELAY
    /// (steps of plain extrapolation), MAX_DELAY_STOP.
    float values[kCount] = {20.0f, 0.1f, 100.0f, 50.0f};

    float PosInterp() const { return values[kPosInterp]; }
    float MaxDelay() const { return values[kMaxDelay]; }
    float MaxDelayStop() const { return values[kMaxDelayStop]; }
    /// Each value from section "net", clamped to its range (missing: default).
    void Load(YConfig& cfg);
};
