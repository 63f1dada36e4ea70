/*
 * Converts node origins and points to view space, and gets textures, materials and attachments
 * through the host. A null host, or one without the needed manager, gives 0 as handle or index.
 */
#include "fx/YFxGeometry.h"

#include <cstring>

#include "render/YRend.h"
#include "render/YRendQueueTypes.h"
#include "render/YTextureManager.h"
#include "scene/YNodeAttachment.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

namespace fxgeo {

void NodeViewMatrix(const YView& view, const YSceneNode& node, YMatrix34& out)
{
    YMatrix34::Multiply(out, view.viewMatrix, node.world);
}

void NodeViewPosition(const YView& view, const YSceneNode& node, float out[3])
{
    view.viewMatrix.TransformPoint(node.WorldPosition(), out);
}

void ToViewSpace(const YView& view, const float* world, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        view.viewMatrix.TransformPoint(world + 3 * i, out + 3 * i);
}

int32_t RequestTexture(YSceneHost* host, const char* name, uint32_t flags)
{
    YTextureManager* textures = host ? host->Textures() : nullptr;
    if (!textures)
        return 0;
    textures->BeginBatch();
    const int32_t id = textures->Request(name, 0, flags);
    textures->EndBatch(1);
    return id;
}

int32_t MaterialIndex(YSceneHost* host, const YMaterialDesc& desc)
{
    YRend* rend = host ? host->Renderer() : nullptr;
    return rend ? rend->FindOrAddMaterial(desc) : 0;
}

YTextureAttachment* TextureAttachment(YSceneHost* host, YSceneNode* node)
{
    // The first call appends the attachment and later calls find it, so the node keeps one
    // identifier. The cast relies on kAttachTexture marking only YTextureAttachment objects.
    if (YNodeAttachment* a = node->FindAttachment(kAttachTexture))
        return static_cast<YTextureAttachment*>(a);
    auto* a = new YTextureAttachment();
    a->texture = host ? static_cast<int32_t>(host->NextUniqueId()) : 0;
    node->AppendAttachment(a);
    return a;
}

void CopyName(char* dest, size_t size, const char* src)
{
    // strncpy writes no terminator when the name fills the space, hence the explicit zero: a
    // 32-byte field keeps 31 characters. size must be at least 1.
    std::strncpy(dest, src ? src : "", size - 1);
    dest[size - 1] = '\0';
}

}  // namespace fxgeo
