/*
 * Assembles level files in memory and fills in the two demo levels that are written with them. A
 * level is first collected as lists of objects and helpers, then Build lays it out as header,
 * level block, object records, helper records and name pool. Names are pooled before anything is
 * written, because the header needs the pool's size and the records need offsets into it. The demo
 * levels are built afresh on each request, so a caller can change one without affecting the next.
 */
#include "tools/mkdata/LevelWriter.h"

#include "platform/PlatFile.h"
#include "scene/YLevelFormat.h"
#include "tools/mkdata/DemoFiles.h"
#include "tools/mkdata/DemoLights.h"
#include "tools/mkdata/DemoItems.h"
#include "tools/mkdata/DemoTriggers.h"
#include "tools/mkdata/DemoSceneExtras.h"
#include "tools/mkdata/ObjectWriter.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr float kPi = 3.14159265f;

// Zero-terminated strings packed end to end, addressed by byte offset. A repeated string returns
// its first offset and adds no bytes. After "loop_ground" (11 characters and a zero) the next new
// name starts at 12.
class Pool {
public:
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
    // Three rows of rotation about z, then the position. The first row is where the local x axis
    // points: a yaw of 90 degrees turns it to (0, 1, 0).
    const float m[12] = {c, s, 0, -s, c, 0, 0, 0, 1, x, y, z};
    for (int i = 0; i < 12; ++i)
        out[i] = m[i];
}

std::vector<uint8_t> ClassChunk(uint32_t classId, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    YByteWriter w(out);
    w.U32(classId);
    // The stored size counts the chunk header as well as the data, so an empty chunk still has a
    // size of kChunkHeaderBytes.
    w.U32(static_cast<uint32_t>(objfile::kChunkHeaderBytes + data.size()));
    w.Bytes(data.data(), data.size());
    return out;
}

std::vector<uint8_t> LevelFileWriter::Build() const
{
    using namespace levelfile;
    Pool pool;
    // The terrain name goes in first and so sits at offset 0 of the pool. No record stores that
    // offset, so adding another string before it would change which name is found there.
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
    // A level of this version consists of the header alone, whatever the lists hold.
    if (version == kVersionEmpty)
        return out;
    // Remembered so that the pool offset inside this block can be filled in once the records are
    // written.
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
        // Trigger bytes follow their record directly, but only in versions that have triggers and
        // only when the count is not zero.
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
        // The visual is written in every version that gets this far, and it must stay between the
        // helper's record and its triggers.
        w.Bytes(hp.visual.data(), hp.visual.size());
        if (triggers && hp.triggerCount)
            w.Bytes(hp.triggers.data(), hp.triggers.size());
    }
    b.poolOffset = static_cast<uint32_t>(w.Pos());
    w.Bytes(pool.bytes.data(), pool.bytes.size());
    // The records vary in length, so the pool's position is known only after the last one. The
    // level block is already in the output by then, and its field at byte 8 is overwritten in
    // place.
    w.PatchU32(blockAt + 8, b.poolOffset);
    return out;
}

bool LevelFileWriter::Write(const std::string& path) const { return WriteFileBytes(path, Build()); }

// ---------------------------------------------------------------------------
// The demo levels

namespace {

void Add(LevelFileWriter& w, const std::string& name, float yaw, float x, float y, float z)
{
    LevelObject o;
    o.name = name;
    LevelPlacement(o.placement, yaw, x, y, z);
    w.objects.push_back(o);
}

// The loop: barriers outside the curves, tyre stacks at the inner apexes,
// the tower in the infield, trees around, a sign before the first curve.
LevelFileWriter Loop()
{
    LevelFileWriter w;
    w.terrain = "loop_ground";
    w.ambient[0] = 0.35f;
    w.ambient[1] = 0.35f;
    w.ambient[2] = 0.4f;
    w.lightDirection[0] = 0.0f;
    w.lightDirection[1] = 0.0f;
    w.lightDirection[2] = 1.0f;
    w.lightAmount = 0.8f;
    const float length = DemoLoopLength();
    int barrier = 0;
    for (int i = 0; i < 48; ++i) {
        float p[2], t[2];
        // A place that cannot be found is skipped without using up a number, so the barrier names
        // stay consecutive.
        if (!DemoLoopAt(length * static_cast<float>(i) / 48.0f, p, t))
            continue;
        // Outward is right of the counter-clockwise tangent.
        const float x = p[0] + 17.0f * t[1], y = p[1] - 17.0f * t[0];
        // The yaw lays the barrier's local x axis along the track. With a tangent of (1, 0) the
        // yaw is 0 and the barrier stands at (p[0], p[1] - 17).
        Add(w, "barrier " + std::to_string(++barrier), std::atan2(t[1], t[0]), x, y, DemoGroundHeight(x, y));
    }
    const float apexes[4][2] = {{100, 0}, {-100, 0}, {95, 15}, {-95, -15}};
    for (int i = 0; i < 4; ++i) {
        const float x = apexes[i][0], y = apexes[i][1];
        Add(w, "tyre_stack " + std::to_string(i + 1), 0, x, y, DemoGroundHeight(x, y));
    }
    Add(w, "tower 1", 0, 0, 0, DemoGroundHeight(0, 0));
    const float trees[8][2] = {{-110, -95}, {-40, -100}, {30, -98}, {115, -90},
                               {112, 95},   {40, 100},   {-35, 96}, {-118, 88}};
    for (int i = 0; i < 8; ++i) {
        const float x = trees[i][0], y = trees[i][1];
        Add(w, "tree " + std::to_string(i + 1), 0, x, y, DemoGroundHeight(x, y));
    }
    Add(w, "sign 1", kPi / 2, 40, -62, DemoGroundHeight(40, -62));
    float lamps[2][3];
    DemoLampPlaces(lamps);
    // The third value of a lamp place is its yaw, not a height; the height comes from the ground
    // below.
    for (int i = 0; i < 2; ++i)
        Add(w, "lamp " + std::to_string(i + 1), lamps[i][2], lamps[i][0], lamps[i][1],
            DemoGroundHeight(lamps[i][0], lamps[i][1]));
    Add(w, "chimney 1", 0, 12, 18, DemoGroundHeight(12, 18));
    Add(w, "fire_barrel 1", 0, -10, 16, DemoGroundHeight(-10, 16));
    Add(w, "sparker 1", 0, -14, 24, DemoGroundHeight(-14, 24));
    AddStartCrates(w);
    AddSceneExtras(w);
    AddLoopItems(w);
    AddLoopRaceSetup(w);
    return w;
}

// The arena: a ring of crates standing on the bowl's flat floor.
LevelFileWriter Arena()
{
    LevelFileWriter w;
    w.terrain = "arena_ground";
    w.ambient[0] = w.ambient[1] = w.ambient[2] = 0.4f;
    w.lightDirection[0] = 0.0f;
    w.lightDirection[1] = 0.0f;
    w.lightDirection[2] = 1.0f;
    w.lightAmount = 0.9f;
    for (int i = 0; i < 8; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 8.0f;
        // Crates stand 45 degrees apart at radius 30, each turned so that its local x axis points
        // away from the centre. For i = 2 the angle is 90 degrees, which puts "crate 3" at about
        // (0, 30).
        Add(w, "crate " + std::to_string(i + 1), a, 30.0f * std::cos(a), 30.0f * std::sin(a), 0.6f);
    }
    AddArenaItems(w);
    AddArenaRaceSetup(w);
    return w;
}

}  // namespace

const std::vector<std::string>& DemoLevelNames()
{
    static const std::vector<std::string> names = {"loop", "arena"};
    return names;
}

LevelFileWriter DemoLevel(const std::string& name)
{
    if (name == "loop")
        return Loop();
    if (name == "arena")
        return Arena();
    // An unknown name yields a default writer rather than an error, so a caller that needs a real
    // level has to pass one of DemoLevelNames.
    return LevelFileWriter();
}

bool WriteDemoLevels(const std::string& dir)
{
    const std::string obj = dir + "/obj";
    plat::MakeDir(obj);
    for (const std::string& name : DemoLevelNames()) {
        // Stops at the first level that fails; levels written before it stay on disk.
        if (!DemoLevel(name).Write(obj + "/" + name + ".hi"))
            return false;
    }
    return true;
}
