/*
 * Tells the object class registry how to build item nodes and where to send trigger blocks. The
 * lambdas keep the raw items and triggers pointers, so both objects must outlive any use of the
 * registry.
 */
#include "race/YRaceClasses.h"

#include "race/YItemLists.h"
#include "race/YItemNode.h"
#include "race/YTriggerList.h"
#include "scene/YObjectClassRegistry.h"
#include "scene/YSceneNode.h"

void RegisterRaceClasses(YObjectClassRegistry& registry, YItemLists* items, YTriggerList* triggers)
{
    registry.Register(
        kClassItemNode, [items](YSceneHost* h) { return new YItemNode(h, items); },
        [](YObject& v, YSceneNode& node, const YMatrix34& placement) {
            // The cast relies on the object coming from the factory lambda registered just above.
            auto& item = static_cast<YItemNode&>(v);
            item.RegisterNodeByKind(placement);
            item.node = &node;
        });
    // Without a trigger list the item class is still registered, but no hooks are set.
    if (!triggers)
        return;
    registry.SetTriggerHooks(
        [triggers](YSceneNode* node, const uint8_t* block, size_t available) {
            return triggers->AddDefinitionsA(node, block, available);
        },
        [triggers](YSceneNode& node, int32_t count, int32_t size, const uint8_t* data, size_t available) {
            return triggers->AddDefinitionsB(&node, count, size, data, available);
        });
}
