// The light cache walk of the scene node: the cache's records handed to
// the mesh nodes.
#include "scene/YSceneNode.h"

#include "scene/YLightManager.h"
#include "scene/YNodeAttachment.h"
#include "scene/YObject.h"
#include "scene/YSwitchAttachment.h"
#include "scene/mesh/YMeshObject.h"

// Hands each mesh below this node what the cache holds under its name, world matrix and vertex
// count, so those three must be settled before the walk.
void YSceneNode::ApplyLightCache(YLightManager& lights)
{
    constexpr uint32_t kSkipped = kOverlay | kHasBody | kBackground | kCameraFacing;
    // A node that matches here cuts off its whole subtree, since the return comes before the
    // recursion.
    if (ownerEntity || (flags & kSkipped) || (visual && visual->ClassId() == kClassItemNode))
        return;
    if (visual)
        visual->ComputeStaticLighting(this);
    if (visual && visual->ClassId() == kClassMesh) {
        const uint32_t count = static_cast<YMeshObject*>(visual)->vertexCount;
        const uint8_t* colours = lights.FindVertexColours(name, world, count);
        // The old record goes even when the cache has no colours, so a second walk does not stack
        // a second record.
        RemoveAttachments(kAttachStaticLight, false);
        YStaticLightAttachment* record = nullptr;
        if (colours) {
            record = lights.MakeStaticLight(*this);
            record->baseColors.assign(colours, colours + static_cast<size_t>(count) * 3);
            record->vertexCount = count;
            AppendAttachment(record);
        }
        int32_t n = 0;
        // Counts first so that links can be reserved once; each call goes on from the index it is
        // given, -1 starts and a negative answer ends.
        for (int32_t i = lights.FindContribution(name, world, count, -1); i >= 0;
             i = lights.FindContribution(name, world, count, i))
            ++n;
        if (n > 0) {
            if (!record) {
                record = lights.MakeStaticLight(*this);
                AppendAttachment(record);
            }
            record->links.reserve(static_cast<size_t>(n));
            for (int32_t i = lights.FindContribution(name, world, count, -1); i >= 0;
                 i = lights.FindContribution(name, world, count, i))
                lights.LinkContribution(i, *this, *record);
        }
    }
    for (YSceneNode* c = firstChild; c; c = c->nextSibling)
        c->ApplyLightCache(lights);
    ForEachEntry([&](YSceneNode* e) { e->ApplyLightCache(lights); });
}
