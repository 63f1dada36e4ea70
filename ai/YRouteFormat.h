#pragma once
// Route graph file ("route_<level>_<variant>[l].ro1"): the records shared by
// the reader (ai/YRoute) and the writer (tools/mkdata/routes/RouteWriter).
//
// Little-endian, packed, in this order:
//   header (20 bytes): version, segmentCount, linkCount, blobSize, a fifth
//                      word kept and not used
//   key blob (blobSize bytes): the u16 keys of every key track
//   segmentCount segment records (80 bytes)
//   linkCount link records (24 bytes)
//   segmentCount segment extras, then linkCount link extras (24 bytes each,
//   kept and not used)
// Coordinates are route space: level coordinates with the height times 5.
// Indices are -1 for none; blob offsets are byte offsets, -1 for none.

#include <cstdint>
#include <cstring>

namespace routefile {

constexpr uint32_t kVersion = 1;
constexpr uint32_t kHeaderSize = 20;
constexpr uint32_t kSegmentSize = 80;
constexpr uint32_t kLinkSize = 24;
constexpr uint32_t kExtraSize = 24;
/// Bytes of one key: planar tracks (time, x, y), height and speed (time, v).
constexpr uint32_t kPlanarKeySize = 6;
constexpr uint32_t kScalarKeySize = 4;

/// Segment flags.
constexpr uint32_t kFlagNoSpeedScan = 2;  ///< left out of the maximum-speed scan
constexpr uint32_t kFlagVisited = 4;      ///< grid query mark, cleared at load
constexpr uint32_t kFlagOneWay = 8;       ///< not travelled from end to start

struct Header {
    uint32_t version = kVersion;
    uint32_t segmentCount = 0;
    uint32_t linkCount = 0;
    uint32_t blobSize = 0;
    uint32_t fifth = 0;
};

/// One key track as stored: where its keys are and how values scale.
struct TrackRecord {
    int32_t offset = -1;            ///< byte offset in the blob, -1 none
    int32_t count = 0;              ///< keys
    float valueOffset[2] = {0, 0};  ///< stored v means v * scale + offset
    float valueScale[2] = {1, 1};
};

struct SegmentRecord {
    int32_t next[2] = {-1, -1};  ///< next segment in link chain 0 (starts) and 1 (ends)
    uint32_t flags = 0;
    int32_t startLink = -1;
    int32_t endLink = -1;
    float cost = 0;      ///< of travelling the whole segment
    TrackRecord planar;  ///< two values: x, y
    TrackRecord height;  ///< one value: z (route space)
    TrackRecord speed;   ///< one value: target speed
};

struct LinkRecord {
    int32_t head[2] = {-1, -1};  ///< first segment starting (0) / ending (1) here
    uint32_t unused = 0;
    float x = 0, y = 0, z = 0;  ///< route space
};

inline uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
inline float GetF32(const uint8_t* p)
{
    uint32_t u = GetU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void PutF32(uint8_t* p, float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    PutU32(p, u);
}
inline void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline Header ReadHeader(const uint8_t* p)
{
    return Header{GetU32(p), GetU32(p + 4), GetU32(p + 8), GetU32(p + 12), GetU32(p + 16)};
}
inline void WriteHeader(uint8_t* p, const Header& h)
{
    PutU32(p, h.version);
    PutU32(p + 4, h.segmentCount);
    PutU32(p + 8, h.linkCount);
    PutU32(p + 12, h.blobSize);
    PutU32(p + 16, h.fifth);
}

/// Segment words: 0, 1 next; 2 flags; 3, 4 links; 5 cost; 6..11 planar
/// (offset, count, x offset, y offset, x scale, y scale); 12..15 height
/// (offset, count, offset, scale); 16..19 speed, as height.
inline SegmentRecord ReadSegment(const uint8_t* p)
{
    SegmentRecord s;
    s.next[0] = GetI32(p);
    s.next[1] = GetI32(p + 4);
    s.flags = GetU32(p + 8);
    s.startLink = GetI32(p + 12);
    s.endLink = GetI32(p + 16);
    s.cost = GetF32(p + 20);
    s.planar.offset = GetI32(p + 24);
    s.planar.count = GetI32(p + 28);
    s.planar.valueOffset[0] = GetF32(p + 32);
    s.planar.valueOffset[1] = GetF32(p + 36);
    s.planar.valueScale[0] = GetF32(p + 40);
    s.planar.valueScale[1] = GetF32(p + 44);
    TrackRecord* one[2] = {&s.height, &s.speed};
    for (int i = 0; i < 2; ++i) {
        const uint8_t* q = p + 48 + 16 * i;
        one[i]->offset = GetI32(q);
        one[i]->count = GetI32(q + 4);
        one[i]->valueOffset[0] = GetF32(q + 8);
        one[i]->valueScale[0] = GetF32(q + 12);
    }
    return s;
}
inline void WriteSegment(uint8_t* p, const SegmentRecord& s)
{
    PutU32(p, uint32_t(s.next[0]));
    PutU32(p + 4, uint32_t(s.next[1]));
    PutU32(p + 8, s.flags);
    PutU32(p + 12, uint32_t(s.startLink));
    PutU32(p + 16, uint32_t(s.endLink));
    PutF32(p + 20, s.cost);
    PutU32(p + 24, uint32_t(s.planar.offset));
    PutU32(p + 28, uint32_t(s.planar.count));
    PutF32(p + 32, s.planar.valueOffset[0]);
    PutF32(p + 36, s.planar.valueOffset[1]);
    PutF32(p + 40, s.planar.valueScale[0]);
    PutF32(p + 44, s.planar.valueScale[1]);
    const TrackRecord* one[2] = {&s.height, &s.speed};
    for (int i = 0; i < 2; ++i) {
        uint8_t* q = p + 48 + 16 * i;
        PutU32(q, uint32_t(one[i]->offset));
        PutU32(q + 4, uint32_t(one[i]->count));
        PutF32(q + 8, one[i]->valueOffset[0]);
        PutF32(q + 12, one[i]->valueScale[0]);
    }
}

inline LinkRecord ReadLink(const uint8_t* p)
{
    LinkRecord l;
    l.head[0] = GetI32(p);
    l.head[1] = GetI32(p + 4);
    l.unused = GetU32(p + 8);
    l.x = GetF32(p + 12);
    l.y = GetF32(p + 16);
    l.z = GetF32(p + 20);
    return l;
}
inline void WriteLink(uint8_t* p, const LinkRecord& l)
{
    PutU32(p, uint32_t(l.head[0]));
    PutU32(p + 4, uint32_t(l.head[1]));
    PutU32(p + 8, l.unused);
    PutF32(p + 12, l.x);
    PutF32(p + 16, l.y);
    PutF32(p + 20, l.z);
}

}  // namespace routefile
