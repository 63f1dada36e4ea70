// Trigger definition blocks: any bytes as an object file's trigger tail
// (u32 variant count, u32 size, the block), after one byte that sets the
// frame step. A block is either refused whole or moves its node for 100
// frames, a car in the linked volume on every third, without reading past
// the block; the saved state reads back what it wrote.
#include <cstdint>
#include <cstring>
#include <vector>

#include "race/YItemLists.h"
#include "race/YTriggerList.h"
#include "scene/YNodePool.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const float step = 0.004f + static_cast<float>(data[0]) * 0.01f;
    // An exact copy, so that a read past the block is caught.
    std::vector<uint8_t> chunk(data + 1, data + size);
    YPlainSceneHost host;
    YNodePool pool(&host, nullptr);
    uint32_t seed = 1;
    float clock = 0.0f;
    YItemLists items(nullptr, &clock, &clock);
    YTriggerList list(&seed, &items, &clock);
    YSceneNode* node = pool.Alloc(false);
    node->SetName("mover");
    const uint32_t taken = list.AddDefinitionsA(node, chunk.data(), chunk.size());
    if (taken > chunk.size())
        __builtin_trap();
    if (taken == 0 && (list.SlotCount() != 0 || list.DefinitionCount() != 0))
        __builtin_trap();
    YItemNode volume(nullptr, &items);
    volume.rec.kind = kItemTriggerVolume;
    std::strcpy(volume.rec.name, "MOVER");
    YMatrix34 m;
    m.SetIdentity();
    volume.RegisterNodeByKind(m);
    list.LinkToObjects();
    const float inside[3] = {0, 0, 0};
    for (int frame = 0; frame < 100; ++frame) {
        list.ClearTouched();
        if (frame % 3 == 0)
            list.TouchVolumesAt(inside);
        clock += step;
        list.Update();
    }
    const int32_t n = list.StateSize();
    if (n != 24 * list.SlotCount())
        __builtin_trap();
    std::vector<uint8_t> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    uint8_t* w = a.data();
    list.WriteState(w);
    const uint8_t* r = a.data();
    if (!list.ReadState(r, a.size()) || r != a.data() + n)
        __builtin_trap();
    w = b.data();
    list.WriteState(w);
    if (a != b)
        __builtin_trap();
    pool.Free(node);
    if (list.SlotCount() == 1 && list.Slot(0) != nullptr)
        __builtin_trap();
    return 0;
}
