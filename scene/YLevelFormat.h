#pragma once
// The level hierarchy file (extension "hi"): the terrain's object name, the
// placed object instances and the helper nodes with inline visuals.
// Shared by the level reader (scene/YLevel.h) and the data writer.
// Little-endian throughout.
//
//   header (26 bytes at 0): "yt-h" and a zero byte, version 200/300/400,
//   string-pool size
//   level block (40 bytes at 26; not in version 200): object and helper
//   counts, pool offset, ambient colour, light direction, light amount
//   object records from 66 (60 bytes, 68 in version 400), each followed in
//   version 400 by its trigger block when its trigger count is not 0
//   helper records (68 bytes, 76 in version 400), each followed by its
//   visual record (object-file chunks) and then its trigger block
//   string pool: NUL-terminated names at byte offsets; offset 0 names the
//   terrain object.

#include <cstdint>
#include <cstring>

#include "scene/YByteIO.h"

namespace levelfile {

/// "yt-h" and a zero byte.
constexpr char kSignature[5] = {'y', 't', '-', 'h', '\0'};
constexpr size_t kHeaderBytes = 26;
constexpr size_t kLevelBlockBytes = 40;
constexpr size_t kFirstRecord = kHeaderBytes + kLevelBlockBytes;
constexpr uint32_t kVersionEmpty = 200;
constexpr uint32_t kVersionPlain = 300;
constexpr uint32_t kVersionTriggers = 400;
constexpr size_t kPlacementFloats = 12;
/// Largest level file the reader takes (the demo levels are a few KB).
constexpr uint64_t kMaxFileBytes = 64u << 20;

constexpr size_t ObjectRecordBytes(uint32_t version) { return version >= kVersionTriggers ? 68 : 60; }
constexpr size_t HelperRecordBytes(uint32_t version) { return version >= kVersionTriggers ? 76 : 68; }
constexpr bool KnownVersion(uint32_t v) { return v == kVersionEmpty || v == kVersionPlain || v == kVersionTriggers; }

struct Header {
    char signature[5] = {};
    uint8_t unused5[5] = {};
    uint32_t version = 0;
    uint32_t unused14 = 0;
    uint32_t poolSize = 0;
    uint32_t unused22 = 0;

    bool Valid() const { return std::memcmp(signature, kSignature, sizeof kSignature) == 0 && KnownVersion(version); }
    void Read(YByteReader& r)
    {
        r.Bytes(signature, sizeof signature);
        r.Bytes(unused5, sizeof unused5);
        version = r.U32();
        unused14 = r.U32();
        poolSize = r.U32();
        unused22 = r.U32();
    }
    void Write(YByteWriter& w) const
    {
        w.Bytes(kSignature, sizeof kSignature);
        w.Bytes(unused5, sizeof unused5);
        w.U32(version);
        w.U32(unused14);
        w.U32(poolSize);
        w.U32(unused22);
    }
};

struct LevelBlock {
    uint32_t objectCount = 0;
    uint32_t helperCount = 0;
    uint32_t poolOffset = 0;
    float ambient[3] = {};
    float lightDirection[3] = {};
    float lightAmount = 0.0f;

    void Read(YByteReader& r)
    {
        objectCount = r.U32();
        helperCount = r.U32();
        poolOffset = r.U32();
        for (float& f : ambient)
            f = r.F32();
        for (float& f : lightDirection)
            f = r.F32();
        lightAmount = r.F32();
    }
    void Write(YByteWriter& w) const
    {
        w.U32(objectCount);
        w.U32(helperCount);
        w.U32(poolOffset);
        for (float f : ambient)
            w.F32(f);
        for (float f : lightDirection)
            w.F32(f);
        w.F32(lightAmount);
    }
};

inline void ReadPlacement(YByteReader& r, float m[kPlacementFloats])
{
    for (size_t i = 0; i < kPlacementFloats; ++i)
        m[i] = r.F32();
}
inline void WritePlacement(YByteWriter& w, const float m[kPlacementFloats])
{
    for (size_t i = 0; i < kPlacementFloats; ++i)
        w.F32(m[i]);
}

struct ObjectRecord {
    float placement[kPlacementFloats] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    uint32_t unused48 = 0;
    uint32_t nameOffset = 0;
    int32_t meshSetup = 0;
    uint32_t triggerCount = 0;  ///< version 400
    uint32_t triggerBytes = 0;  ///< version 400

    void Read(YByteReader& r, uint32_t version)
    {
        ReadPlacement(r, placement);
        unused48 = r.U32();
        nameOffset = r.U32();
        meshSetup = r.I32();
        if (version >= kVersionTriggers) {
            triggerCount = r.U32();
            triggerBytes = r.U32();
        }
    }
    void Write(YByteWriter& w, uint32_t version) const
    {
        WritePlacement(w, placement);
        w.U32(unused48);
        w.U32(nameOffset);
        w.I32(meshSetup);
        if (version >= kVersionTriggers) {
            w.U32(triggerCount);
            w.U32(triggerBytes);
        }
    }
};

struct HelperRecord {
    float placement[kPlacementFloats] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    uint32_t unused48 = 0;
    uint32_t nameOffset = 0;
    uint32_t unused56 = 0;
    int32_t parent = -1;
    uint32_t unused64 = 0;
    uint32_t triggerCount = 0;  ///< version 400
    uint32_t triggerBytes = 0;  ///< version 400

    void Read(YByteReader& r, uint32_t version)
    {
        ReadPlacement(r, placement);
        unused48 = r.U32();
        nameOffset = r.U32();
        unused56 = r.U32();
        parent = r.I32();
        unused64 = r.U32();
        if (version >= kVersionTriggers) {
            triggerCount = r.U32();
            triggerBytes = r.U32();
        }
    }
    void Write(YByteWriter& w, uint32_t version) const
    {
        WritePlacement(w, placement);
        w.U32(unused48);
        w.U32(nameOffset);
        w.U32(unused56);
        w.I32(parent);
        w.U32(unused64);
        if (version >= kVersionTriggers) {
            w.U32(triggerCount);
            w.U32(triggerBytes);
        }
    }
};

/// The name at offset inside the pool, or null when the offset lies
/// outside it or the name has no terminator inside it.
inline const char* PoolName(const char* pool, uint64_t poolSize, uint64_t offset)
{
    if (offset >= poolSize)
        return nullptr;
    if (!std::memchr(pool + offset, '\0', static_cast<size_t>(poolSize - offset)))
        return nullptr;
    return pool + offset;
}

}  // namespace levelfile
