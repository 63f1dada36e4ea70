#pragma once
// The mesh record of an object file (the data of a class-4 chunk): its
// header, groups, material descriptions, collision block and face-tree
// records, shared by YMeshObject::Load and the data writer. Little-endian.
//
// Order in the record: header (22 bytes); header extension (12, flag
// 0x1000); groups (12 each); index stream (u16 words: per primitive type,
// count, then count indices relative to the group's base vertex);
// positions (12 per vertex); bounding box (24, ignored); normals (0x0001);
// colours blue, green, red (0x0004); first coordinates (0x0008); second
// coordinates (0x0020); materials (152 each, set after set); collision
// block (0x0100); group parts and the part-name table (partCount != 0).

#include <cstdint>

#include "render/YRendQueueTypes.h"
#include "scene/YByteIO.h"

namespace meshfile {

constexpr uint16_t kNormals = 0x0001;
constexpr uint16_t kColors = 0x0004;
constexpr uint16_t kUV = 0x0008;
constexpr uint16_t kUV2InUse = 0x0010;
constexpr uint16_t kUV2 = 0x0020;
constexpr uint16_t kGroupCulling = 0x0040;
constexpr uint16_t kOldSubtree = 0x0080;
constexpr uint16_t kCollision = 0x0100;
constexpr uint16_t kDamageLayers = 0x0400;
constexpr uint16_t kEnvMapped = 0x0800;
constexpr uint16_t kExtension = 0x1000;

constexpr uint32_t kMaxSets = 100;
constexpr uint32_t kMaxVertices = 65536;
constexpr size_t kHeaderBytes = 22;
constexpr size_t kExtensionBytes = 12;
constexpr size_t kGroupBytes = 12;
constexpr size_t kMaterialBytes = 152;
constexpr size_t kBoxBytes = 24;
constexpr size_t kCollisionHeaderBytes = 2080;
constexpr size_t kTreeRecordBytes = 28;
/// Deepest face tree accepted: walks keep their boxes on a 200-entry stack.
constexpr int kMaxTreeDepth = 64;

// Primitive types.
constexpr uint16_t kPoints = 0;
constexpr uint16_t kLineLoop = 1;
constexpr uint16_t kTriangleList = 2;
constexpr uint16_t kTriangleStrip = 3;
constexpr uint16_t kTriangleFan = 4;

// Face flags.
constexpr uint8_t kFaceNoCollision = 0x80;
constexpr uint8_t kFaceNoRay = 0x40;
constexpr uint8_t kFaceMaterialMask = 0x1F;

struct Header {
    uint32_t groupCount = 0;
    uint32_t indexCount = 0;  ///< words of the index stream
    uint32_t vertexCount = 0;
    uint32_t materialCount = 0;
    uint16_t flags = 0;
    uint32_t setCount = 0;

    void Read(YByteReader& r)
    {
        groupCount = r.U32();
        indexCount = r.U32();
        vertexCount = r.U32();
        materialCount = r.U32();
        flags = r.U16();
        setCount = r.U32();
    }
    void Write(YByteWriter& w) const
    {
        w.U32(groupCount);
        w.U32(indexCount);
        w.U32(vertexCount);
        w.U32(materialCount);
        w.U16(flags);
        w.U32(setCount);
    }
};

struct Extension {
    uint32_t reserved = 0;
    uint32_t partCount = 0;
    uint32_t partBytes = 0;

    void Read(YByteReader& r)
    {
        reserved = r.U32();
        partCount = r.U32();
        partBytes = r.U32();
    }
    void Write(YByteWriter& w) const
    {
        w.U32(reserved);
        w.U32(partCount);
        w.U32(partBytes);
    }
};

/// A group as stored: a run of primitives with one material.
struct GroupRecord {
    uint16_t wordOffset = 0;  ///< of the first primitive in the index stream
    uint16_t primCount = 0;
    uint16_t vertexCount = 0;  ///< vertices used, counted from the base vertex
    uint16_t baseVertex = 0;
    uint16_t ignored = 0;
    uint16_t material = 0;  ///< index within a set

    void Read(YByteReader& r)
    {
        wordOffset = r.U16();
        primCount = r.U16();
        vertexCount = r.U16();
        baseVertex = r.U16();
        ignored = r.U16();
        material = r.U16();
    }
    void Write(YByteWriter& w) const
    {
        w.U16(wordOffset);
        w.U16(primCount);
        w.U16(vertexCount);
        w.U16(baseVertex);
        w.U16(ignored);
        w.U16(material);
    }
};

/// The renderer's material description, field by field.
inline void ReadMaterial(YByteReader& r, YMaterialDesc& d)
{
    for (auto& v : d.vectors)
        for (float& f : v)
            f = r.F32();
    r.Bytes(d.textureName, sizeof d.textureName);
    r.Bytes(d.textureName2, sizeof d.textureName2);
    d.textureName[sizeof d.textureName - 1] = '\0';
    d.textureName2[sizeof d.textureName2 - 1] = '\0';
    d.texture = r.I32();
    d.texture2 = r.I32();
    d.param30 = r.F32();
    d.param31 = r.I32();
    d.param32 = r.I32();
    d.param33 = r.I32();
    d.secondScale = r.F32();
    d.sortKey = r.I32();
    d.param36 = r.I32();
    d.kind = r.I32();
}

inline void WriteMaterial(YByteWriter& w, const YMaterialDesc& d)
{
    for (const auto& v : d.vectors)
        for (float f : v)
            w.F32(f);
    w.Bytes(d.textureName, sizeof d.textureName);
    w.Bytes(d.textureName2, sizeof d.textureName2);
    w.I32(d.texture);
    w.I32(d.texture2);
    w.F32(d.param30);
    w.I32(d.param31);
    w.I32(d.param32);
    w.I32(d.param33);
    w.F32(d.secondScale);
    w.I32(d.sortKey);
    w.I32(d.param36);
    w.I32(d.kind);
}

/// Material flags word (bytes 140-143): second-coordinate mode.
constexpr int32_t kMaterialUnlit = 0x40;
constexpr int32_t kSecondUVModeMask = 0x300;
constexpr int32_t kSecondUVScaled = 0x100;

/// The collision header: two words, then unused bytes up to 2080.
struct CollisionHeader {
    uint32_t treeBytes = 0;
    uint32_t faceCount = 0;
};

/// One face-tree record: link >= 0 an internal node (first child right
/// behind it, second child link bytes after the first), link < 0 a leaf
/// holding face link & 0x7FFFFFFF.
struct TreeRecord {
    int32_t link = 0;
    float centre[3] = {};
    float half[3] = {};

    void Read(YByteReader& r)
    {
        link = r.I32();
        for (float& f : centre)
            f = r.F32();
        for (float& f : half)
            f = r.F32();
    }
    void Write(YByteWriter& w) const
    {
        w.I32(link);
        for (float f : centre)
            w.F32(f);
        for (float f : half)
            w.F32(f);
    }
};

}  // namespace meshfile
