#pragma once
// The object file (extension "y"): a node hierarchy with typed visuals.
// Shared by the readers (scene/YObjectReader.h) and the data writer.
// Little-endian throughout.
//
//   container header (26 bytes at 0) -> entry table (12 bytes per entry;
//   only entry 0 is used: its word at 4 is the object's base offset)
//   object header (20 bytes at the base offset) -> visual records and the
//   hierarchy block, both at offsets from the base.
//
// A visual record is a run of chunks {u32 type, u32 size, data}: any number
// of prefix chunks (39 animation block, 1 shadow caster, 2 physical
// parameters) and then one class chunk whose type is the class id. The
// size counts the 8 header bytes. The hierarchy block holds the node
// records; record 0 is the root, parents come before their children, and
// every other record without parent is the entry of exactly one switch.

#include <cstdint>
#include <cstring>

#include "scene/YByteIO.h"

namespace objfile {

/// "svobject" and a zero byte.
constexpr char kSignature[9] = {'s', 'v', 'o', 'b', 'j', 'e', 'c', 't', '\0'};
constexpr size_t kContainerBytes = 26;
constexpr size_t kEntryBytes = 12;
constexpr size_t kObjectHeaderBytes = 20;
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kNodeFixedBytes = 69;
constexpr int32_t kMaxEntries = 10000;
/// Largest object file the reader takes: the demo car is 19 KB and the
/// largest ground mesh 280 KB.
constexpr uint64_t kMaxFileBytes = 64u << 20;

// Prefix chunk types and their data sizes.
constexpr uint32_t kChunkAnimation = 39;
constexpr uint32_t kChunkCaster = 1;
constexpr uint32_t kChunkParams = 2;
constexpr uint32_t kAnimationBytes = 100;
constexpr uint32_t kCasterHeaderBytes = 48;
constexpr uint32_t kCasterRectBytes = 16;
constexpr uint32_t kParamsBytes = 48;

// Node record flags.
constexpr uint32_t kDistanceSwitch = 0x1;
constexpr uint32_t kUnusedTail = 0x2;
constexpr uint32_t kCameraFacing = 0x10;
constexpr uint32_t kKeepScale = 0x20;
constexpr uint32_t kThreshold = 0x40;
constexpr uint32_t kTrigger = 0x80;
constexpr uint32_t kRangeSwitch = 0x100;

constexpr size_t kDistanceItemBytes = 12;
constexpr size_t kRangeItemBytes = 20;

struct ContainerHeader {
    char signature[9] = {};
    uint8_t unused9 = 0;
    uint32_t format = 0;  ///< kept by the stream, read by nobody
    uint32_t unused14 = 0;
    uint32_t entryTable = 0;
    int32_t entryCount = 0;

    bool Valid() const { return std::memcmp(signature, kSignature, sizeof kSignature) == 0; }
    void Read(YByteReader& r)
    {
        r.Bytes(signature, sizeof signature);
        unused9 = r.U8();
        format = r.U32();
        unused14 = r.U32();
        entryTable = r.U32();
        entryCount = r.I32();
    }
    void Write(YByteWriter& w) const
    {
        w.Bytes(kSignature, sizeof kSignature);
        w.U8(unused9);
        w.U32(format);
        w.U32(unused14);
        w.U32(entryTable);
        w.I32(entryCount);
    }
};

struct Entry {
    uint32_t word0 = 0;
    uint32_t objectOffset = 0;
    uint32_t word8 = 0;

    void Read(YByteReader& r)
    {
        word0 = r.U32();
        objectOffset = r.U32();
        word8 = r.U32();
    }
    void Write(YByteWriter& w) const
    {
        w.U32(word0);
        w.U32(objectOffset);
        w.U32(word8);
    }
};

struct ObjectHeader {
    uint32_t firstVisual = 0;  ///< from the base offset
    uint32_t visualCount = 0;
    uint32_t hierarchyBytes = 0;
    uint32_t hierarchyOffset = 0;  ///< from the base offset
    uint32_t nodeCount = 0;

    void Read(YByteReader& r)
    {
        firstVisual = r.U32();
        visualCount = r.U32();
        hierarchyBytes = r.U32();
        hierarchyOffset = r.U32();
        nodeCount = r.U32();
    }
    void Write(YByteWriter& w) const
    {
        w.U32(firstVisual);
        w.U32(visualCount);
        w.U32(hierarchyBytes);
        w.U32(hierarchyOffset);
        w.U32(nodeCount);
    }
};

struct ChunkHeader {
    uint32_t type = 0;
    uint32_t size = 0;  ///< 8 header bytes plus the data

    void Read(YByteReader& r)
    {
        type = r.U32();
        size = r.U32();
    }
    void Write(YByteWriter& w) const
    {
        w.U32(type);
        w.U32(size);
    }
};

/// A switch item: entry record and four range values (distance items
/// carry near and far only).
struct SwitchItem {
    uint32_t record = 0;
    float values[4] = {};
};

/// A node record with its tails.
struct NodeRecord {
    uint32_t flags = 0;
    uint32_t visual = 0;
    int32_t parent = -1;
    float matrix[12] = {};
    float radius = 0.0f;
    uint32_t unused64 = 0;
    uint8_t nameLength = 0;
    char name[256] = {};
    uint32_t distanceCount = 0;
    uint32_t rangeCount = 0;
    // Items of the switch tails, read separately (their counts come first).

    bool ReadFixed(YByteReader& r)
    {
        flags = r.U32();
        visual = r.U32();
        parent = r.I32();
        for (float& f : matrix)
            f = r.F32();
        radius = r.F32();
        unused64 = r.U32();
        nameLength = r.U8();
        r.Bytes(name, nameLength);
        name[nameLength] = '\0';
        return r.Ok();
    }
    void WriteFixed(YByteWriter& w) const
    {
        w.U32(flags);
        w.U32(visual);
        w.I32(parent);
        for (float f : matrix)
            w.F32(f);
        w.F32(radius);
        w.U32(unused64);
        w.U8(nameLength);
        w.Bytes(name, nameLength);
    }
};

inline void ReadDistanceItem(YByteReader& r, SwitchItem& item)
{
    item.record = r.U32();
    item.values[0] = r.F32();
    item.values[1] = r.F32();
}

inline void WriteDistanceItem(YByteWriter& w, const SwitchItem& item)
{
    w.U32(item.record);
    w.F32(item.values[0]);
    w.F32(item.values[1]);
}

inline void ReadRangeItem(YByteReader& r, SwitchItem& item)
{
    item.record = r.U32();
    for (float& f : item.values)
        f = r.F32();
}

inline void WriteRangeItem(YByteWriter& w, const SwitchItem& item)
{
    w.U32(item.record);
    for (float f : item.values)
        w.F32(f);
}

}  // namespace objfile
