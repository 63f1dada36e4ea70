// The level reader: any bytes read as a level hierarchy file against the
// demo objects "arena_ground" and "crate" with every class this build
// registers. A refused file must leave no node, record or registry index
// behind; a loaded one is cleared again and must leave none either.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fx/YFxClasses.h"
#include "fx/YMarkerObjects.h"
#include "platform/PlatFile.h"
#include "scene/YLevel.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "tools/mkdata/ObjectWriter.h"

namespace {

// The object directory, written once per process.
const std::string& ObjectDir()
{
    static const std::string dir = [] {
        const std::string& scratch = fuzz::TempPath("fuzz_level");
        std::remove(scratch.c_str());
        plat::MakeDir(scratch);
        for (const char* name : {"arena_ground", "crate"}) {
            const std::vector<uint8_t> bytes = BuildDemoObject(name);
            fuzz::WriteInput(scratch + "/" + name + ".y", bytes.data(), bytes.size());
        }
        return scratch;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YPlainSceneHost host;
    YVolumeList volumes;
    RegisterFxClasses(host.classes, &volumes);
    YNodeRegistry registry;
    YNodePool pool(&host, &registry);
    YLevel level(&host);
    host.pool = &pool;
    host.lists[0] = &level.VisibleList();
    host.lists[1] = &level.HiddenList();
    host.grid = &level.Grids().NodeGrid();
    level.ScanDirectory(ObjectDir().c_str());
    level.ResetGrids();
    if (!level.LoadLevelBytes(data, size)) {
        int32_t registered = 0;
        for (int32_t i = 0; i < registry.EntryCount(); ++i)
            registered += registry.At(i) != nullptr;
        if (pool.LiveCount() != 0 || level.LiveRecordCount() != 0 || registered != 0)
            __builtin_trap();
    }
    level.Clear();
    if (pool.LiveCount() != 0 || level.LiveRecordCount() != 0)
        __builtin_trap();
    level.Close();
    return 0;
}
