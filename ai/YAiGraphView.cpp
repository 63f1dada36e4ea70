/*
 * Shows a recorded drive as a marker object and a ribbon strip. The constructor loads the marker
 * and fills the vertex data that stays the same, Place moves the marker, and Draw rebuilds the
 * ribbon's positions and queues it. Marker and ribbon are independent: a missing marker makes Show
 * and Place do nothing, while Draw still works. The level is held by reference and used in the
 * destructor, so it must outlive this object.
 */
#include "ai/YAiGraphView.h"

#include <cstring>

#include "ai/YDriveRecord.h"
#include "render/YRend.h"
#include "render/YTextureManager.h"
#include "scene/YLevel.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

YAiGraphView::YAiGraphView(YLevel& level, bool main) : m_level(level)
{
    YSceneHost* host = level.Host();
    YTextureManager* textures = host ? host->Textures() : nullptr;
    if (textures)
        textures->BeginBatch();
    node = level.LoadObjectInstance(main ? "sv_aigraph_main" : "sv_aigraph", 0, false);
    if (textures)
        textures->EndBatch(1);
    // Even and odd vertices form the ribbon's two edges, so one texture coordinate is fixed at 0
    // or 1 and Draw supplies the other. The vertices arrive in strip order, so the indices simply
    // count up.
    for (int32_t i = 0; i < kVertices; ++i) {
        m_uv[2 * i] = (i & 1) ? 1.0f : 0.0f;
        m_indices[i] = static_cast<uint16_t>(i);
    }
    const bool floats = host && host->RendSettings().floatColor != 0;
    if (floats) {
        // The buffer is sized in bytes, so white takes 16 bytes a vertex as floats and 4 as bytes:
        // 1920 or 480 for all 120 vertices.
        m_colors.resize(sizeof(float) * 4 * kVertices);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (int32_t i = 0; i < kVertices; ++i)
            std::memcpy(&m_colors[sizeof white * size_t(i)], white, sizeof white);
    } else {
        m_colors.assign(4 * kVertices, 255);
    }
    m_primitive.type = 3;
    m_primitive.indexCount = kVertices;
    m_strip.groupCount = 1;
    m_strip.vertexCount = kVertices;
}

YAiGraphView::~YAiGraphView()
{
    if (node)
        m_level.RemoveNode(node);
}

void YAiGraphView::Show(bool show)
{
    if (node)
        node->ShowSubtree(show);
}

void YAiGraphView::Place(const YDriveRecord& r, int32_t step)
{
    float p[3];
    // Without a recorded position for this step the marker stays where it was.
    if (!node || !GhostPosition(r, step, p))
        return;
    YMatrix34 m;
    m.SetIdentity();
    // Elements 9 to 11 hold the translation, and the identity before them leaves the marker
    // unturned.
    for (int k = 0; k < 3; ++k)
        m.m[9 + k] = p[k];
    node->SetTransform(m);
    node->UpdateWorldMatrix(nullptr);
}

bool YAiGraphView::Draw(const YDriveRecord& r, int32_t step, YView& view, int32_t material)
{
    YSceneHost* host = m_level.Host();
    YRend* rend = host ? host->Renderer() : nullptr;
    if (!rend || material < 0)
        return false;
    const float* camera = &view.camera.m[9];
    const std::vector<std::array<float, 4>> ribbon = GhostRibbon(r, step, camera);
    const int32_t n = static_cast<int32_t>(ribbon.size());
    // Fewer than two vertices make no strip, and more than kVertices would run past the fixed
    // arrays.
    if (n < 2 || n > kVertices)
        return false;
    // In view space on the identity slot, as the other strips are queued.
    for (int32_t i = 0; i < n; ++i) {
        // The first three values of a ribbon entry are its world position, and the fourth is the
        // texture coordinate along the line.
        view.viewMatrix.TransformPoint(ribbon[size_t(i)].data(), &m_positions[3 * i]);
        m_uv[2 * i + 1] = ribbon[size_t(i)][3];
    }
    m_strip.vertexCount = static_cast<uint16_t>(n);
    m_primitive.indexCount = static_cast<uint16_t>(n);
    YRendArrays arrays;
    arrays.colors = m_colors.data();
    const int32_t remap = material;
    rend->QueueTriangles(1, &remap, 1, &m_strip, &m_primitive, m_indices, m_positions, m_uv, nullptr, &arrays, 0,
                         YSceneNode::kBlended, 1.0f);
    return true;
}
