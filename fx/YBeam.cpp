/*
 * Draws a light beam as one flat, textured quad that turns about the node's Z axis to face the
 * camera, with an optional glow at the node. Load or Clone fills the parameters, and Build derives
 * the widths, texture coordinates, triangles and outline from them. Init then requests the
 * textures and gets the material index that Draw hands to the renderer. Build resets the material,
 * so Init has to follow it. Draw recomputes the vertices on every call, because they depend on the
 * camera.
 */
#include "fx/YBeam.h"

#include <cstring>

#include "core/YFileStream.h"
#include "core/YVec3.h"
#include "fx/YFxGeometry.h"
#include "fx/YGlowEffects.h"
#include "fx/YStripEffect.h"
#include "render/YRend.h"
#include "scene/YByteIO.h"
#include "scene/YNodeAttachment.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

YBeam::YBeam(YSceneHost* ownerHost) : YEffect(ownerHost) { material.Init(); }

// Only the animation and parameters are copied; the rest is rebuilt. The copy's material is
// freshly reset, so it needs its own Init.
YObject* YBeam::Clone() const
{
    auto* b = new YBeam(owner);
    b->CopyAnimation(*this);
    b->params = params;
    b->Build();
    b->BoxFromOutline();
    return b;
}

int YBeam::Load(YFileStream& s)
{
    uint8_t b[kBlockBytes];
    if (!LoadChunkBlock(*this, s, b))
        return 0;
    // The order of these reads is the layout of the block.
    YByteReader r(b, sizeof b);
    for (float& f : params.color)
        f = r.F32();
    params.glowSize = r.F32();
    params.glowIntensity = r.F32();
    params.beamOn = r.U32();
    for (auto& c : params.nearCorners)
        for (float& f : c)
            f = r.F32();
    for (auto& c : params.farCorners)
        for (float& f : c)
            f = r.F32();
    params.intensity = r.F32();
    params.flags = r.U32();
    if (s.IsReading())
        Build();
    BoxFromOutline();
    return 1;
}

void YBeam::Build()
{
    // 1.
    nearX = params.nearCorners[1][0];
    nearY = params.nearCorners[1][1];
    farX = params.farCorners[1][0];
    farY = params.farCorners[1][1];
    length = params.farCorners[1][2];
    const float sum = nearX + nearY + farX + farY;
    // The share of the length at which the quad's diagonals cross. Half widths of 1 near and 3 far
    // give 2 / 8 = 0.25, so a length of 10 puts the centre vertex at 2.5. All-zero widths give 0
    // instead of a division by zero.
    const float f = sum != 0.0f ? (nearX + nearY) / sum : 0.0f;
    centreDistance = f * length;
    // 2.
    const float uv[5][2] = {{0.5f, 1.0f - f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    std::memcpy(uvs, uv, sizeof uvs);
    // 3. A fan of four triangles around vertex 0.
    const uint16_t fan[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
    std::memcpy(indices, fan, sizeof indices);
    range = YRangeRecord{0, 1, 5, 0, 0, 0};
    primitive = YPrimGroup{};
    primitive.type = 2;
    primitive.indexCount = 12;
    // 4.
    material.Init();
    // 5.
    int k = 0;
    // Each end gives six points: the middles of two opposite edges and the quarter points of the
    // other two. An edge from x = -2 to 2 yields -1 and 1. The corners themselves are left out,
    // yet every edge has a point on it.
    for (const auto* R : {params.nearCorners, params.farCorners}) {
        for (int a = 0; a < 3; ++a) {
            outline[k + 0][a] = (R[0][a] + R[3][a]) * 0.5f;
            outline[k + 1][a] = (3.0f * R[0][a] + R[1][a]) * 0.25f;
            outline[k + 2][a] = (R[0][a] + 3.0f * R[1][a]) * 0.25f;
            outline[k + 3][a] = (R[1][a] + R[2][a]) * 0.5f;
            outline[k + 4][a] = (3.0f * R[2][a] + R[3][a]) * 0.25f;
            outline[k + 5][a] = (R[2][a] + 3.0f * R[3][a]) * 0.25f;
        }
        k += 6;
    }
}

void YBeam::BoxFromOutline() { SetBoundsFromPoints(&outline[0][0], 12); }

int YBeam::Init(YSceneNode*)
{
    fxgeo::CopyName(material.textureName, sizeof material.textureName, "beam");
    fxgeo::CopyName(material.textureName2, sizeof material.textureName2, "smoky");
    material.texture = fxgeo::RequestTexture(owner, "beam", 13);
    material.texture2 = fxgeo::RequestTexture(owner, "smoky", 0);
    // The index is taken last, from the completed material.
    material.kind = 10;
    materialIndex = fxgeo::MaterialIndex(owner, material);
    return 1;
}

YColorAttachment* YBeam::GetColorAttachment(YSceneNode* node) { return fxgeo::TextureAttachment(owner, node); }

int YBeam::Draw(YView* view, YSceneNode* node)
{
    // 1.
    if (!owner || !owner->LightBeamsEnabled())
        return 0;
    if (!view || !node)
        return 1;
    // 2.
    YColorAttachment* a = GetColorAttachment(node);
    float v[3];
    fxgeo::NodeViewPosition(*view, *node, v);
    const float fade = DistanceFade(owner, v, *node);
    // This return also skips the glow, although its brightness does not use the fade.
    if (fade <= 0.0f)
        return 1;
    // 3.
    const float alpha = params.intensity * a->color.level * fade;
    // Below one step of an 8-bit colour the quad is left out, but the glow below is still added.
    if (params.beamOn && alpha > 1.0f / 255.0f) {
        const float* X = &node->world.m[0];
        const float* Y = &node->world.m[3];
        const float* Z = &node->world.m[6];
        const float* O = node->WorldPosition();
        float toCamera[3], S[3];
        for (int i = 0; i < 3; ++i)
            toCamera[i] = O[i] - view->position[i];
        // S is perpendicular to both the beam and the line to the camera, so the quad shows its
        // broad side.
        yvec3::Cross(toCamera, Z, S);
        yvec3::FastNormalize(S);
        const float p = yvec3::Dot(X, S), q = yvec3::Dot(Y, S);
        // The squares of the cosines blend the two half widths: with nearX 2 and nearY 1, S along
        // X gives 2, and S halfway between the axes gives 1.5.
        const float nearWidth = p * p * nearX + q * q * nearY;
        const float farWidth = p * p * farX + q * q * farY;
        for (int i = 0; i < 3; ++i) {
            // The vertex order must match uvs and the fan: centre, near, far, far, near.
            positions[0][i] = O[i] + Z[i] * centreDistance;
            positions[1][i] = O[i] - S[i] * nearWidth;
            positions[2][i] = O[i] - S[i] * farWidth + Z[i] * length;
            positions[3][i] = O[i] + S[i] * farWidth + Z[i] * length;
            positions[4][i] = O[i] + S[i] * nearWidth;
        }
        float wind[3];
        owner->WindDrift(wind);
        for (int k = 0; k < 5; ++k) {
            // Taken from world x and z, so the smoke stays in place while the beam moves through
            // it and repeats every 5 units.
            smokeUvs[k][0] = positions[k][0] * 0.2f + wind[0];
            smokeUvs[k][1] = positions[k][2] * 0.2f + wind[2];
        }
        if (YRend* rend = owner->Renderer()) {
            const float colour[4] = {params.color[0], params.color[1], params.color[2], alpha};
            rend->SetMaterialColor(colour);
            fxgeo::ToViewSpace(*view, &positions[0][0], &drawn[0][0], 5);
            rend->QueueTriangles(1, &materialIndex, 1, &range, &primitive, indices, &drawn[0][0], &uvs[0][0],
                                 &smokeUvs[0][0], nullptr, 0, node->flags, node->opacity);
        }
    }
    // 4. The glow is not faded.
    if (params.flags & kFlagGlow)
        view->AddGlow(v, params.color[0], params.color[1], params.color[2], params.glowSize * 0.15f,
                      (params.flags & kFlagGlowKind) ? 1 : 0, params.glowIntensity * a->color.level);
    return 1;
}
