// YMeshObject: queueing a node's groups for the renderer, and the per-view
// update of the node's vertex data (alpha, lit colours, environment-map
// coordinates) before it is drawn.

#include "scene/mesh/YMeshObject.h"

#include <algorithm>
#include <cmath>

#include "core/YMath.h"
#include "render/YRend.h"
#include "scene/YNodeAttachment.h"
#include "scene/YNodeOwner.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "scene/mesh/YMeshFormat.h"
#include "scene/mesh/YMeshVertexData.h"

namespace {

// Refreshes the alpha, lit colours and environment coordinates a node keeps for its mesh, then
// hands the mesh's groups to the renderer. UpdateVertices works out what is stale, opens the
// node's data with OpenVertexData, writes alpha first, damage layers second and lighting last, and
// closes it again. Draw only reads the outcome: the instance attachment's arrays or handle and the
// opacity left on the node, so the update has to come first. ComputeFade supplies the distance
// fade plane both here and to the group walk, which takes over the fading of nodes culled group by
// group.
constexpr uint32_t kInstDirty = 2;
constexpr uint32_t kInstAlpha = 4;
/// Entity flag: the body's pose is not pushed to its node.
constexpr uint32_t kEntityNoVisualSync = 0x40;

// Clamps before narrowing, since a plain cast would wrap: 300 gives 255 here instead of 44, and -5
// gives 0 instead of 251.
uint8_t ClampByte(long v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

/// The node's world rotation rows, each scaled to unit length.
void UnitRotation(const YSceneNode& node, float r[9])
{
    // Works on a copy, so node.world keeps its scale. With unit rows the light term depends on
    // direction alone; a node scaled by 2 would otherwise be lit twice as strongly.
    YMatrix34 m = node.world;
    m.NormalizeRows();
    std::copy(m.m, m.m + 9, r);
}

}  // namespace

// Answers 1 once the groups are queued, 0 when the node, its instance attachment or the renderer
// is absent. The attachment is looked up, not made.
int YMeshObject::Draw(YView*, YSceneNode* node)
{
    if (!node)
        return 0;
    auto* inst = static_cast<YMeshInstanceAttachment*>(node->FindAttachment(kAttachMeshInstance));
    if (!inst)
        return 0;
    YRend* rend = owner ? owner->Renderer() : nullptr;
    if (!rend)
        return 0;

    YMeshCullData culling;
    const YMeshCullData* cull = nullptr;
    if (const YGroupCullAttachment* c = CullingFor(node)) {
        culling.visible = c->visibleBits.data();
        // Passed only if these bits cover at least as many groups as the visible bits, so that one
        // groupCount bounds both arrays.
        culling.preTransform =
            c->preTransformBits.size() >= c->visibleBits.size() ? c->preTransformBits.data() : nullptr;
        culling.fades = c->fades.data();
        // The smallest of the three sizes keeps a reader inside each array: 40 groups with 8 bytes
        // of bits (room for 64) and 40 fades give 40.
        culling.groupCount =
            static_cast<uint32_t>(std::min<size_t>({groups.size(), c->visibleBits.size() * 8, c->fades.size()}));
        cull = &culling;
    }
    const uint16_t* offsets = SetOffsets(node);

    YMeshNodeDraw n;
    n.matrix = static_cast<int16_t>(node->matrixSlot);
    n.flags = node->flags;
    n.opacity = node->opacity;
    // The average alpha worked out by UpdateVertices, which can be lower than opacity on a
    // distance-faded node.
    n.alpha = node->opacityTarget;
    n.alphaDistance = owner->AlphaDistanceParam();
    const int handles = static_cast<int>(materialHandles.size());
    const int count = static_cast<int>(groups.size());
    // Without a vertex array of its own the node is drawn from arrays in memory. Environment
    // coordinates are passed only if there are two floats for each vertex, otherwise as null.
    if (inst->arrayHandle == -1) {
        n.envCoords = inst->envCoords.size() >= size_t(vertexCount) * 2 && !inst->envCoords.empty()
                          ? inst->envCoords.data()
                          : nullptr;
        n.colors = inst->ColorData();
        rend->QueueMeshGroups(materialHandles.data(), handles, offsets, count, DrawGroups(), DrawPrimitives(),
                              indices.data(), positions.data(), uv.empty() ? nullptr : uv.data(),
                              uv2.empty() ? nullptr : uv2.data(), n, cull);
    } else {
        rend->QueueMeshGroupsArrays(inst->arrayHandle, arrayHandle, materialHandles.data(), handles, offsets, count,
                                    DrawGroups(), DrawPrimitives(), n, cull);
    }
    return 1;
}

// Derives a plane whose value n . p + d is the alpha at point p, from the third row of the node's
// pool matrix. With a draw distance of 100, an inverse fade distance of 0.1 and a row result of
// -95, the alpha is (100 - 95) * 0.1 = 0.5. Answers 1 when part of the node may be below full
// alpha, 0 when none is or the matrix slot is unusable; after a 0 the caller must ignore n and d.
int YMeshObject::ComputeFade(YSceneNode* node, float n[3], float& d)
{
    YRend* rend = owner ? owner->Renderer() : nullptr;
    const int slot = static_cast<int16_t>(node->matrixSlot);
    if (!rend || slot < 0 || slot >= rend->MatrixCount())
        return 0;
    const float* m = rend->PoolMatrix(slot);
    const float s = owner->InverseFadeDistance();
    d = (owner->DrawDistance() + m[11]) * s;
    const float nx = m[8] * s, ny = m[9] * s, nz = m[10] * s;
    if (node->flags & YSceneNode::kBoxValid) {
        n[0] = nx;
        n[1] = ny;
        n[2] = nz;
        const float* c = node->box;
        const float* p = node->WorldPosition();
        // The lowest value over the box: that of its centre less the half sizes projected on |n|.
        // Above 1 the whole box is opaque, so no fade is needed. A centre value of 1.5 with a
        // projection of 0.3 gives 1.2 and no fade; a projection of 0.7 gives 0.8 and a fade.
        const float value = nx * (c[0] - p[0]) + ny * (c[1] - p[1]) + nz * (c[2] - p[2]) + d -
                            (std::fabs(nx) * c[3] + std::fabs(ny) * c[4] + std::fabs(nz) * c[5]);
        return value > 1.0f ? 0 : 1;
    }
    if (d - s * node->radius > 1.0f)
        return 0;
    n[0] = nx;
    n[1] = ny;
    n[2] = nz;
    return 1;
}

void YMeshObject::UpdateVertices(YView* view, YSceneNode* node)
{
    if (!node || normals.size() < size_t(vertexCount) * 3 || vertexCount == 0)
        return;
    const uint16_t* offsets = SetOffsets(node);
    YMeshInstanceAttachment* inst = GetInstance(node);
    const YRendSettings& settings = owner->RendSettings();

    bool dirty = (inst->flags & kInstDirty) != 0;
    // The moved mark is consumed here and becomes a full update, since turning a node changes the
    // light direction in object space.
    if (node->flags & YSceneNode::kMoved) {
        node->flags &= ~YSceneNode::kMoved;
        dirty = true;
    }
    const float opacity = node->opacity;
    const bool env = settings.env != 0 && (flags & meshfile::kEnvMapped) && opacity > 0.5f;
    float fn[3] = {0.0f, 0.0f, 0.0f}, fd = 0.0f;
    const bool fade = owner->AlphaDistanceParam() != 1.0f && !(node->flags & YSceneNode::kNoDistanceFade) &&
                      ComputeFade(node, fn, fd) == 1;

    // The damage owner: the nearest rigid body up the tree that syncs its
    // node (the root's body whatever its flags).
    YNodeOwner* damageOwner = nullptr;
    // Damage layers carry their strength in the alpha channel, so they are handled only at full
    // opacity, when that channel does not have to hold the node's transparency.
    if ((flags & meshfile::kDamageLayers) && settings.damage != 0 && opacity == 1.0f) {
        for (YSceneNode* n = node; n; n = n->parent) {
            YNodeOwner* o = n->ownerEntity;
            if (o && o->IsKindOf(2) && (!n->parent || !(o->EntityFlags() & kEntityNoVisualSync))) {
                damageOwner = o;
                break;
            }
        }
    }
    // Meshes culled group by group have their fade applied per group by the
    // cull pass; until a node has its group culling it fades as a whole.
    const YGroupCullAttachment* cull = CullingFor(node);
    const bool groupFade = fade && cull;

    // kInstAlpha keeps a node in the update after its transparency ends: the old alpha still has
    // to be set back to opaque, which clears the flag.
    if (!(dirty || (fade && !groupFade) || opacity != 1.0f || (inst->flags & kInstAlpha) || damageOwner || env))
        return;

    // Open the vertex data.
    YMeshVertexData vd;
    OpenVertexData(vd, inst);

    // Alpha.
    if (vd.HasColours()) {
        // Three cases: fade the whole mesh by distance, fill it with the node's opacity, or
        // restore full alpha. Under groupFade none of them runs, so the alpha ClipToView wrote
        // group by group survives.
        if (fade && !groupFade) {
            double sum = 0.0;
            for (uint32_t v = 0; v < vertexCount; ++v) {
                const float* p = &positions[size_t(v) * 3];
                const float dot = fn[0] * p[0] + fn[1] * p[1] + fn[2] * p[2];
                if (vd.floats) {
                    const float a = Clamp01(dot + fd);
                    vd.Float(v)[3] = a;
                    sum += a;
                } else {
                    const uint8_t a = ClampByte(std::lround(255.0f * dot + 255.0f * fd));
                    vd.Byte(v)[3] = a;
                    sum += a;
                }
            }
            float avg = static_cast<float>(sum / vertexCount);
            if (!vd.floats)
                avg /= 255.0f;
            if (opacity != 1.0f) {
                // Fixed-point factor for byte colours: opacity 0.5 gives 128, and an alpha of 200
                // becomes (200 * 128) >> 8 = 100.
                const uint32_t scale = static_cast<uint32_t>(opacity * 256.0f);
                for (uint32_t v = 0; v < vertexCount; ++v) {
                    if (vd.floats)
                        vd.Float(v)[3] *= opacity;
                    else
                        vd.Byte(v)[3] = static_cast<uint8_t>((vd.Byte(v)[3] * scale) >> 8);
                }
            }
            inst->flags |= kInstAlpha;
            node->flags |= YSceneNode::kBlended;
            node->opacityTarget = avg * opacity;
        } else if (!fade && opacity != 1.0f) {
            const uint8_t b = ClampByte(static_cast<long>(opacity * 255.0f));
            for (uint32_t v = 0; v < vertexCount; ++v) {
                if (vd.floats)
                    vd.Float(v)[3] = opacity;
                else
                    vd.Byte(v)[3] = b;
            }
            inst->flags |= kInstAlpha;
            node->flags |= YSceneNode::kBlended;
            node->opacityTarget = opacity;
        } else if (!fade && (inst->flags & kInstAlpha)) {
            for (uint32_t v = 0; v < vertexCount; ++v) {
                if (vd.floats)
                    vd.Float(v)[3] = 1.0f;
                else
                    vd.Byte(v)[3] = 255;
            }
            inst->flags &= ~kInstAlpha;
            node->flags &= ~YSceneNode::kBlended;
            node->opacityTarget = 1.0f;
        }
    }

    // Damage and wheel-blur layers.
    if (damageOwner && vd.HasColours()) {
        float f = damageOwner->DamageAmount();
        float spin = 0.0f;
        if (damageOwner->IsKindOf(4) && damageOwner->WheelSpinRate(node->parent, &spin)) {
            const float ss = owner->WheelBlurSpinRate();
            // The spin replaces the damage amount, in either direction and up to 1: a spin of -30
            // against a blur rate of 60 gives 0.5. A rate of 0 or less gives 1 without dividing.
            f = ss > 0.0f ? std::min(std::fabs(spin) / ss, 1.0f) : 1.0f;
        }
        // Runs after the alpha passes, so f replaces what they wrote in these groups.
        for (uint32_t g = 0; g < groups.size(); ++g) {
            if (!KindIsDamageLayer(NodeMaterial(g, offsets).kind))
                continue;
            const uint32_t first = groups[g].baseVertex;
            const uint32_t end = std::min<uint32_t>(vertexCount, first + groups[g].vertexCount);
            const uint8_t b = ClampByte(std::lround(f * 255.0f));
            for (uint32_t v = first; v < end; ++v) {
                if (vd.floats)
                    vd.Float(v)[3] = f;
                else
                    vd.Byte(v)[3] = b;
            }
            node->opacityTarget = 1.0f;
        }
    }

    // Colours and environment coordinates.
    const bool envActive = env && vd.env;
    // Lighting does not depend on the camera, so it is redone only for a dirty node that is not
    // camera-facing. Environment coordinates do, so envActive redoes them on each call, even for a
    // node at rest.
    const bool full = dirty && !(node->flags & YSceneNode::kCameraFacing);
    if (full || envActive) {
        float cam[3] = {0.0f, 0.0f, 0.0f}, c[3];
        if (view)
            view->GetPosition(cam);
        // Taking the camera into object space once lets positions and normals be used as stored.
        // Without a view the world origin serves as the camera.
        node->invWorld.TransformPoint(cam, c);
        float r[9];
        UnitRotation(*node, r);

        const auto envCoords = [&](uint32_t first, uint32_t end) {
            for (uint32_t v = first; v < end; ++v) {
                const float* p = &positions[size_t(v) * 3];
                const float* nv = &normals[size_t(v) * 3];
                float e[3] = {c[0] - p[0], c[1] - p[1], c[2] - p[2]};
                const float len2 = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
                if (len2 > 0.0f) {
                    const float k = FastInverseSqrt(len2);
                    e[0] *= k;
                    e[1] *= k;
                    e[2] *= k;
                }
                // Mirrors the direction to the camera about the normal, 2(n . e)n - e; the unit
                // rows then turn the result into world space.
                const float ne = 2.0f * (nv[0] * e[0] + nv[1] * e[1] + nv[2] * e[2]);
                const float rv[3] = {ne * nv[0] - e[0], ne * nv[1] - e[1], ne * nv[2] - e[2]};
                const float x = rv[0] * r[0] + rv[1] * r[3] + rv[2] * r[6];
                const float y = rv[0] * r[1] + rv[1] * r[4] + rv[2] * r[7];
                const float z = rv[0] * r[2] + rv[1] * r[5] + rv[2] * r[8];
                float* out = vd.Env(v);
                const float rho2 = x * x + y * y;
                // On the z axis there is no sideways direction and rho would divide by zero: up
                // maps to the centre (0.5, 0.5), anything else to (0, 0).
                if (rho2 == 0.0f) {
                    out[0] = out[1] = z > 0.0f ? 0.5f : 0.0f;
                    continue;
                }
                const float rho = rho2 * FastInverseSqrt(rho2);
                const float theta = std::atan2(rho, z);
                // The offset from the centre grows with the angle from +z. A reflection along +y
                // has rho 1 and theta pi/2, so k is 15/32 = 0.46875 and the pair becomes (0.96875,
                // 0.5).
                const float k = theta * 15.0f / (16.0f * 3.14159265358979f) / rho;
                out[0] = 0.5f + y * k;
                out[1] = 0.5f - x * k;
            }
        };

        if (full) {
            static const float kHalf[3] = {0.5f, 0.5f, 0.5f};
            const float* a = owner->AmbientColorRef();
            const float* b = owner->LightColor();
            if (!a || (node->flags & YSceneNode::kOverlay))
                a = kHalf;
            if (!b || (node->flags & YSceneNode::kOverlay))
                b = kHalf;
            float l[3];
            owner->LightDirection(l);
            // The light direction in object space: by the inverse rotation.
            const float lo[3] = {l[0] * r[0] + l[1] * r[1] + l[2] * r[2], l[0] * r[3] + l[1] * r[4] + l[2] * r[5],
                                 l[0] * r[6] + l[1] * r[7] + l[2] * r[8]};
            YMeshCullData bits;
            if (cull) {
                bits.visible = cull->visibleBits.data();
                bits.groupCount = static_cast<uint32_t>(std::min(groups.size(), cull->visibleBits.size() * 8));
            }
            for (uint32_t g = 0; g < groups.size(); ++g) {
                if (cull && !bits.Visible(g))
                    continue;
                const YMaterialDesc& desc = NodeMaterial(g, offsets);
                const uint32_t first = groups[g].baseVertex;
                const uint32_t end = std::min<uint32_t>(vertexCount, first + groups[g].vertexCount);
                if (!(desc.sortKey & meshfile::kMaterialUnlit) && vd.HasColours()) {
                    for (uint32_t v = first; v < end; ++v) {
                        const float* nv = &normals[size_t(v) * 3];
                        const float t = nv[0] * lo[0] + nv[1] * lo[1] + nv[2] * lo[2];
                        float col[3] = {a[0], a[1], a[2]};
                        // A vertex turned away from the light keeps the ambient colour. Ambient
                        // 0.2, light 0.8 and t = 0.5 give 0.2 + 0.8 * 0.5 = 0.6.
                        if (t > 0.0f)
                            for (int k = 0; k < 3; ++k)
                                col[k] += b[k] * t;
                        vd.SetRGB(v, col);
                    }
                }
                if (envActive && KindIsEnvironmentMapped(desc.kind))
                    envCoords(first, end);
            }
        } else {
            for (uint32_t g = 0; g < groups.size(); ++g) {
                if (!KindIsEnvironmentMapped(NodeMaterial(g, offsets).kind))
                    continue;
                const uint32_t first = groups[g].baseVertex;
                envCoords(first, std::min<uint32_t>(vertexCount, first + groups[g].vertexCount));
            }
        }
    }

    CloseVertexData(vd, inst);
    inst->flags &= ~kInstDirty;
}

// Points vd at the data to write: the node's locked renderer arrays if they can be had, otherwise
// the copies in the attachment. Follow it with CloseVertexData on the same instance to release the
// locks. With neither source vd stays empty, which callers test through HasColours and vd.env.
void YMeshObject::OpenVertexData(YMeshVertexData& vd, YMeshInstanceAttachment* inst)
{
    YRend* rend = owner ? owner->Renderer() : nullptr;
    const YRendSettings& settings = owner->RendSettings();
    if (rend && settings.meshVertexArrays && ClassId() == kClassMesh && EnsureVertexArray(inst)) {
        const int n = static_cast<int>(vertexCount);
        rend->LockVertexArray(arrayHandle, inst->arrayHandle, 5, 0, n, &vd.lockedEnv, &vd.envStride);
        rend->LockVertexArray(arrayHandle, inst->arrayHandle, 2, 0, n, &vd.lockedColours, &vd.colourStride);
        vd.env = static_cast<uint8_t*>(vd.lockedEnv);
        vd.bytes = static_cast<uint8_t*>(vd.lockedColours);
        // A lock without a usable stride is hidden from the writers, while lockedColours keeps its
        // pointer so that CloseVertexData still unlocks it.
        if (!vd.bytes || vd.colourStride <= 0)
            vd.bytes = nullptr;
        if (!vd.env || vd.envStride <= 0)
            vd.env = nullptr;
    }
    // Used only if neither lock gave a pointer, so one update never mixes the two sources. Float
    // colours go before byte colours; the strides are four floats (16), four bytes (4) and two
    // floats (8).
    if (!vd.lockedColours && !vd.lockedEnv) {
        if (inst->floatColors.size() >= size_t(vertexCount) * 4) {
            vd.floats = inst->floatColors.data();
            vd.colourStride = 16;
        } else if (inst->colors.size() >= size_t(vertexCount) * 4) {
            vd.bytes = inst->colors.data();
            vd.colourStride = 4;
            vd.rgb = settings.colorBytesRGB != 0;
        }
        if (inst->envCoords.size() >= size_t(vertexCount) * 2) {
            vd.env = reinterpret_cast<uint8_t*>(inst->envCoords.data());
            vd.envStride = 8;
        }
    }
}

// Unlocks only what OpenVertexData locked; for data held in the attachment the call does nothing.
void YMeshObject::CloseVertexData(YMeshVertexData& vd, YMeshInstanceAttachment* inst)
{
    YRend* rend = owner ? owner->Renderer() : nullptr;
    if (!rend)
        return;
    if (vd.lockedEnv)
        rend->UnlockVertexArray(arrayHandle, inst->arrayHandle, 5, &vd.lockedEnv);
    if (vd.lockedColours)
        rend->UnlockVertexArray(arrayHandle, inst->arrayHandle, 2, &vd.lockedColours);
}
