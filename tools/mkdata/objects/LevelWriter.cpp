/*
 * Serialises a level held as plain lists into one byte buffer: header, level block, object
 * records, helper records, then the string pool. Names are pooled before anything is written,
 * because the header holds the pool's size and the records hold offsets into it. The pool's own
 * position is known only after the last record, so it is patched into the block at the end.
 */
#include "tools/mkdata/objects/LevelWriter.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "platform/PlatFile.h"
#include "scene/YByteIO.h"
#include "scene/YLevelFormat.h"
#include "scene/YObjectFormat.h"
#include "tools/mkdata/banks/DemoFiles.h"

namespace {

class Pool {
public:
    // Returns the offset of the zero-terminated string and stores a repeated name once. With
    // "loop_ground" at 0, which takes 12 bytes, a following "barrier 1" lands at 12 and the next
    // new name at 22.
    uint32_t Add(const std::string& s)
    {
        const auto it = m_at.find(s);
        if (it != m_at.end())
            return it->second;
        const auto at = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        m_at[s] = at;
        return at;
    }
    std::vector<uint8_t> bytes;

private:
    std::map<std::string, uint32_t> m_at;
};

}  // namespace

void LevelPlacement(float out[12], float yaw, float x, float y, float z)
{
    const float c = std::cos(yaw), s = std::sin(yaw);
    // The rows are the object's axes in the level, then the translation. A yaw of a quarter turn
    // sends local x to +y and local y to -x.
    const float m[12] = {c, s, 0, -s, c, 0, 0, 0, 1, x, y, z};
    for (int i = 0; i < 12; ++i)
        out[i] = m[i];
}

std::vector<uint8_t> ClassChunk(uint32_t classId, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.U32(classId);
    // The size counts the chunk's header as well as the data.
    w.U32(static_cast<uint32_t>(objfile::kChunkHeaderBytes + data.size()));
    w.Bytes(data.data(), data.size());
    return out;
}

std::vector<uint8_t> LevelFileWriter::Build() const
{
    using namespace levelfile;
    Pool pool;
    // Has to be the first string added, so that the terrain's name gets offset 0.
    pool.Add(terrain);
    std::vector<uint32_t> objectNames, helperNames;
    for (const LevelObject& o : objects)
        objectNames.push_back(pool.Add(o.name));
    for (const LevelHelper& h : helpers)
        helperNames.push_back(pool.Add(h.name));

    std::vector<uint8_t> out;
    YByteWriter w(out);
    Header h;
    h.version = version;
    h.poolSize = static_cast<uint32_t>(pool.bytes.size());
    h.Write(w);
    if (version == kVersionEmpty)
        return out;
    const size_t blockAt = w.Pos();
    LevelBlock b;
    b.objectCount = static_cast<uint32_t>(objects.size());
    b.helperCount = static_cast<uint32_t>(helpers.size());
    for (int k = 0; k < 3; ++k) {
        b.ambient[k] = ambient[k];
        b.lightDirection[k] = lightDirection[k];
    }
    b.lightAmount = lightAmount;
    b.Write(w);
    const bool triggers = version >= kVersionTriggers;
    for (size_t i = 0; i < objects.size(); ++i) {
        const LevelObject& o = objects[i];
        ObjectRecord r;
        for (int k = 0; k < 12; ++k)
            r.placement[k] = o.placement[k];
        r.nameOffset = objectNames[i];
        r.meshSetup = o.meshSetup;
        r.triggerCount = o.triggerCount;
        r.triggerBytes = static_cast<uint32_t>(o.triggers.size());
        r.Write(w, version);
        // The block follows its record only if the version has triggers and the count is not zero,
        // so triggerCount must be set along with the bytes.
        if (triggers && o.triggerCount)
            w.Bytes(o.triggers.data(), o.triggers.size());
    }
    for (size_t i = 0; i < helpers.size(); ++i) {
        const LevelHelper& hp = helpers[i];
        HelperRecord r;
        for (int k = 0; k < 12; ++k)
            r.placement[k] = hp.placement[k];
        r.nameOffset = helperNames[i];
        r.parent = hp.parent;
        r.triggerCount = hp.triggerCount;
        r.triggerBytes = static_cast<uint32_t>(hp.triggers.size());
        r.Write(w, version);
        // Copied as it is, ahead of the triggers, so it must already be a complete visual record
        // such as ClassChunk returns.
        w.Bytes(hp.visual.data(), hp.visual.size());
        if (triggers && hp.triggerCount)
            w.Bytes(hp.triggers.data(), hp.triggers.size());
    }
    b.poolOffset = static_cast<uint32_t>(w.Pos());
    w.Bytes(pool.bytes.data(), pool.bytes.size());
    // The 8 is the pool offset's position within the level block and must follow any change to the
    // block's layout.
    w.PatchU32(blockAt + 8, b.poolOffset);
    return out;
}

bool LevelFileWriter::Write(const std::string& path) const { return WriteFileBytes(path, Build()); }
