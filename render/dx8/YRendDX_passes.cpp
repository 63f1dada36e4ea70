// The Direct3D back end's material passes and the queue walks: the kind
// table of SetupMaterialPass, the bucket pass over the materials' chains,
// the sorted pass with its sprites, the tyre-track strips and the shadow
// triangles. Mesh batches draw from the vertex arrays of YRendDX_arrays.cpp,
// other queued geometry through the immediate mode; one stage: the kinds
// that combine two textures take their blended passes (the one-unit column
// of the kind table), each pass with one coordinate set.

#include "render/dx8/YRendDX.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/YRendEnvironment.h"
#include "render/YRendHost.h"
#include "render/YRendTypes.h"

using namespace d3d8;

namespace {

// Item flags read here.
constexpr uint32_t kItemScissor = 0x1;
// Turns kinds 5 and 6 into the plain kind 3, as switching off the micro setting does.
constexpr uint32_t kItemNoDetail = 0x4;
// Replaces kinds 0 to 2 and 15 to 17 by kinds without a reflection pass, and keeps kinds 21 and 30
// to their base texture.
constexpr uint32_t kItemNoEnvMap = 0x8;
// Outside overlays, blends the passes that set keepsFade; in DrawItemImmediate it also keeps the
// alpha of the vertex colours.
constexpr uint32_t kItemFade = 0x80000;
constexpr uint32_t kItemUnlit = 0x400000;
constexpr uint32_t kItemNoFog = 0x2000000;

constexpr float kAlpha1_1 = 0.0043137f;  // 1.1 / 255
constexpr float kAlpha10 = 0.0392157f;   // 10 / 255

// Results of SetupMaterialPass besides 0, which means draw. The bucket pass goes on to the next
// batch or item after kSkip and leaves the material after kEnd; the sorted walks stop at either.
constexpr int kSkip = 1;
constexpr int kEnd = 2;

/// Kinds drawn by the sorted pass, not by the bucket pass.
bool Translucent(int kind)
{
    // Kind 31 is missing on purpose of the list's use: it is drawn by both walks, as a cut-out in
    // the bucket pass and blended in the sorted one.
    return kind == 4 || kind == 10 || (kind >= 15 && kind <= 20) || kind == 25 || kind == 26 || kind == 34;
}

/// Engine primitive types of the mesh groups 0-4 through the immediate mode.
constexpr int kGroupPrimitive[5] = {kPrimLineStrip, kPrimLineList, kPrimTriangleList, kPrimTriangleStrip,
                                    kPrimTriangleFan};

// Copies the four bytes instead of casting the pointer, so the colour array needs no particular
// alignment.
uint32_t ReadColor(const void* colors, int i)
{
    uint32_t c;
    std::memcpy(&c, static_cast<const uint8_t*>(colors) + static_cast<size_t>(i) * 4, 4);
    return c;
}

}  // namespace

// Sets the device state for one pass of a material; callers count pass up from 0 until the result
// says stop. *set receives the coordinate set to send, -1 for none, and *tfactorAlpha stays
// 0xFFFFFFFF except in the cross-fade of kind 22. second is 0 from the bucket pass and 1 from the
// sorted walks. The kind is first reduced by settings, flags and opacity, then looked up in the
// switch.
int YRendDX::SetupMaterialPass(const YRendMaterial& material, const PassGeometry& geometry, int pass, int overlay,
                               int fog, float opacity, int second, int* set, uint32_t* tfactorAlpha)
{
    const YRendSettings& s = m_settings;
    const YMaterialDesc& d = material.desc;
    const uint32_t flags = geometry.flags;
    const YRendEnvironment* env = m_host->Environment();
    const int E[3] = {env ? env->envMaps[0] : 0, env ? env->envMaps[1] : 0, env ? env->envMaps[2] : 0};
    const int L = (!s.objectsLighted || (flags & kItemUnlit)) ? 1 : 0;  // 1 texture only, 0 modulate
    const bool fading = overlay == 0 && (flags & kItemFade);
    // Picks the coordinate set of the second texture for kinds 23 and 24: set 1 if either bit of
    // 0x300 is set in the sort key, otherwise set 0.
    const int F = (d.sortKey & 0x300) ? 1 : 0;
    int depthFunc = 1;
    bool fogOn = fog != 0;
    // Set by the passes that may be blended for a fading item; the change is made after the
    // switch, over the state the pass chose.
    bool keepsFade = false;
    *tfactorAlpha = 0xFFFFFFFFu;
    *set = -1;

    // Binds a texture on stage 0 drawn with coordinate set c (-1 none).
    const auto bind = [&](int request, int mode, int c) {
        const int handle = m_host->GetFrameHandle(request, 0.0f, 0.0f);
        SetupTextureStage(0, c >= 0 ? geometry.coordIndex[c] : 0, mode, handle);
        *set = c;
        if (m_stagesInUse != 1)
            SetTextureStage(1);
    };
    const auto opaque = [&] {
        // State 0 goes with the blend mode and state 3 with the alpha test; an opaque pass needs
        // both off.
        DisableState(0);
        DisableState(3);
    };
    const auto alpha = [&](float ref) {
        EnableState(3);
        SetAlphaTestCached(ref);
    };
    const auto blend = [&](int mode) {
        EnableState(0);
        SetBlendCached(mode);
    };
    const auto base = [&] { bind(d.texture, L, 0); };
    const auto baseOpaque = [&] {
        base();
        opaque();
        keepsFade = true;
    };
    // The reflection pass reads coordinate set 2. It goes over a base pass that has had its own
    // fog, so fog is switched off rather than applied twice.
    const auto envAdd = [&](int envMap) {
        bind(envMap, 0, 2);
        blend(5);
        DisableState(3);
        fogOn = false;
    };

    // Untextured: the vertex colour alone.
    if (!m_host->TexturesActive() || !geometry.hasSet[0]) {
        // One pass is enough here, whatever the kind. keepsFade stays false, so untextured
        // geometry is not blended for a fade.
        if (pass > 0)
            return kEnd;
        bind(d.texture, -1, -1);
        // Entries 0 to 2 are the colour arguments and operation, 3 to 5 those of alpha. SELECTARG1
        // passes the vertex colour through and ignores the second argument. This must follow bind,
        // which sets up the same stage.
        SetTextureStageStateCached(0, 0, D3DTA_DIFFUSE);
        SetTextureStageStateCached(0, 1, D3DTA_CURRENT);
        SetTextureStageStateCached(0, 2, D3DTOP_SELECTARG1);
        SetTextureStageStateCached(0, 3, D3DTA_DIFFUSE);
        SetTextureStageStateCached(0, 4, D3DTA_CURRENT);
        SetTextureStageStateCached(0, 5, D3DTOP_SELECTARG1);
        DisableState(3);
        DisableState(0);
    } else {
        int kind = d.kind;
        // Without special effects the two-part kind 31 becomes the single blended kind 4. The
        // bucket pass has to leave it out, or it would be drawn twice.
        if (!s.specialEffects && kind == 31) {
            if (!second)
                return kEnd;
            kind = 4;
        }
        // Partly transparent geometry also loses its damage layer. A kind that is still 21 then
        // becomes 16, because 21 begins with an opaque pass.
        if (!s.damage || opacity != 1.0f) {
            kind = KindWithoutDamage(kind);
            if (opacity != 1.0f && kind == 21)
                kind = 16;
        }
        // One stage: kind 34's combined pass needs two.
        if (kind == 34)
            kind = 18;
        // Must follow the step above: a kind 21 at opacity 0.4 has become 16 there and ends here
        // as 25, a single blended pass. At 0.6, with reflections on, it stays 16 and takes three
        // passes.
        if (!s.env || (flags & kItemNoEnvMap) || opacity < 0.5f) {
            if (kind <= 2)
                kind = 3;
            else if (kind >= 15 && kind <= 17)
                kind = 25;
        }
        // Kind 35 shares the case of 5 and 6 below but is not reduced here, so it keeps its second
        // texture.
        if ((!s.micro || (flags & kItemNoDetail)) && (kind == 5 || kind == 6))
            kind = 3;
        if (kind > 35)
            return kEnd;

        switch (kind) {
        // The kind number selects the reflection map: kind 1 adds envMaps[1] in its second pass.
        case 0:
        case 1:
        case 2:
            if (pass == 0)
                baseOpaque();
            else if (pass == 1)
                envAdd(E[kind]);
            else
                return kEnd;
            break;
        case 3:
            if (pass != 0)
                return kEnd;
            baseOpaque();
            break;
        case 4:
            if (pass != 0)
                return kEnd;
            base();
            // The reference falls with the opacity, 0.3 at full and 0.15 at half, to keep pace
            // with the lower alpha of a faded item.
            alpha(0.3f * opacity);
            blend(3);
            EnableState(9);
            EnableState(1);
            keepsFade = true;
            break;
        case 5:
        case 6:
        case 35:
            if (pass == 0) {
                baseOpaque();
            } else if (pass == 1) {
                // The second texture has coordinates of its own, set 1. The three kinds differ in
                // stage mode and blend mode: kind 5 takes 1 and 4, kind 6 takes 0 and 3, kind 35
                // takes 1 and 8.
                bind(d.texture2, kind == 6 ? 0 : 1, 1);
                blend(kind == 5 ? 4 : (kind == 6 ? 3 : 8));
                DisableState(3);
            } else {
                return kEnd;
            }
            break;
        case 10:
            if (pass != 0)
                return kEnd;
            // Mode 0 is fixed here, so the vertex colour modulates the texture even where L asks
            // for the texture alone.
            bind(d.texture, 0, 0);
            alpha(0.01f);
            blend(2);
            DisableState(9);
            DisableState(1);
            fogOn = false;
            break;
        case 14:
            if (pass != 0)
                return kEnd;
            base();
            // Cut out by the alpha test without blending, which is why this kind can stay in the
            // bucket pass and needs no sorting.
            alpha(0.3f);
            DisableState(0);
            EnableState(9);
            EnableState(1);
            break;
        case 15:
        case 16:
        case 17:
            if (pass == 0) {
                // The base texture is drawn twice, around the reflection: first with the higher
                // alpha reference 10 / 255, then in pass 2 with 1.1 / 255, which also admits
                // fainter texels. Both later passes change the depth function to 3.
                base();
                alpha(kAlpha10);
                blend(0);
                EnableState(9);
                EnableState(1);
                keepsFade = true;
            } else if (pass == 1) {
                if (flags & kItemNoEnvMap)
                    return kSkip;
                // Kind 15 uses map 0, 16 map 1 and 17 map 2. The depth function is set after
                // envAdd, which leaves it alone.
                envAdd(E[kind - 15]);
                depthFunc = 3;
            } else if (pass == 2) {
                base();
                alpha(kAlpha1_1);
                blend(3);
                DisableState(9);
                EnableState(1);
                depthFunc = 3;
                fogOn = false;
            } else {
                return kEnd;
            }
            break;
        case 18:
        case 19:
        case 20:
            if (pass != 0)
                return kEnd;
            // Kinds 19 and 20 are treated just like 18, and kind 34 arrives here as 18 too.
            bind(d.texture, 0, 0);
            alpha(0.03f);
            blend(2);
            EnableState(9);
            DisableState(1);
            break;
        case 21:
        case 30:
            // The layers are reversed against kinds 0 to 2: the reflection goes down first as the
            // opaque layer and the base texture is blended over it. Kind 30 adds its second
            // texture as a third pass. Without reflections one opaque base pass remains.
            if (s.env && !(flags & kItemNoEnvMap)) {
                if (pass == 0) {
                    bind(E[2], 0, 2);
                    opaque();
                    keepsFade = true;
                } else if (pass == 1) {
                    base();
                    blend(7);
                    DisableState(3);
                } else if (pass == 2 && kind == 30) {
                    bind(d.texture2, L, 0);
                    blend(3);
                    DisableState(3);
                } else {
                    return kEnd;
                }
            } else {
                if (pass != 0)
                    return kEnd;
                baseOpaque();
            }
            break;
        case 22: {
            int h0 = 0;
            int h1 = 0;
            float f = 0.0f;
            // Yields two frame textures and the weight of the second. Pass 0 draws the first frame
            // opaque, pass 1 lays the other over it with that weight as alpha.
            m_host->GetFrameBlend(d.texture, &h0, &h1, &f);
            if (pass == 0) {
                SetupTextureStage(0, geometry.coordIndex[0], 1, h0);
                *set = 0;
                opaque();
                keepsFade = true;
            } else if (pass == 1) {
                // A weight of 0.25 gives 63.75, rounded to 64, and a texture factor of 0x40FFFFFF.
                // The result is at most 255, so it cannot be mistaken for the 0xFFFFFFFF that
                // means no cross-fade.
                const float a = std::round(f * 255.0f);
                *tfactorAlpha = static_cast<uint32_t>(!(a > 0.0f) ? 0.0f : (a > 255.0f ? 255.0f : a));  // NaN: 0
                SetDeviceRenderStateCached(12, (*tfactorAlpha << 24) | 0xFFFFFFu);
                SetupTextureStage(0, geometry.coordIndex[0], -1, h1);
                // Colour comes from the texture alone and alpha from the texture factor alone, so
                // the vertex colours have no say in this pass.
                SetTextureStageStateCached(0, 0, D3DTA_TEXTURE);
                SetTextureStageStateCached(0, 2, D3DTOP_SELECTARG1);
                SetTextureStageStateCached(0, 3, D3DTA_TFACTOR);
                SetTextureStageStateCached(0, 5, D3DTOP_SELECTARG1);
                *set = 0;
                blend(3);
                DisableState(3);
            } else {
                return kEnd;
            }
            // This case sets up its stage without bind, so it has to fill in *set and reduce the
            // stages to one itself.
            if (m_stagesInUse != 1)
                SetTextureStage(1);
            break;
        }
        case 23:
            if (pass == 0) {
                baseOpaque();
            } else if (pass == 1) {
                // Kinds 23 and 24 use the same two textures in opposite order: here the second
                // lies over the base, in 24 the base lies over the second.
                bind(d.texture2, 1, F);
                blend(3);
                DisableState(3);
            } else {
                return kEnd;
            }
            break;
        case 24:
            if (pass == 0) {
                bind(d.texture2, 1, F);
                opaque();
                keepsFade = true;
            } else if (pass == 1) {
                base();
                blend(3);
                DisableState(3);
            } else {
                return kEnd;
            }
            break;
        case 25:
        case 26:
            if (pass != 0)
                return kEnd;
            // Kind 26 shows the texture alone, keeps its fog and can fade; kind 25 follows L and
            // does neither. Kind 25 is also where kinds 15 to 17 end up without reflections.
            bind(d.texture, kind == 26 ? 1 : L, 0);
            alpha(kAlpha1_1);
            blend(3);
            DisableState(9);
            EnableState(1);
            if (kind == 25)
                fogOn = false;
            else
                keepsFade = true;
            break;
        case 27:
        case 28:
        case 29:
            if (pass == 0) {
                baseOpaque();
            } else if (pass == 1) {
                // Kinds 27, 28 and 29 take maps 0, 1 and 2. The second texture then covers the
                // reflection as well as the base, using the base's coordinates.
                envAdd(E[kind - 27]);
            } else if (pass == 2) {
                bind(d.texture2, L, 0);
                blend(3);
                DisableState(3);
            } else {
                return kEnd;
            }
            break;
        case 31:
            if (pass != 0)
                return kEnd;
            base();
            EnableState(1);
            keepsFade = true;
            // The two halves of one material. The bucket pass draws the solid part unblended with
            // a high reference; the sorted pass adds the soft rest with a low one and depth
            // function 2. At opacity 0.5 the references are 0.425 and 0.05.
            if (second) {
                alpha(0.1f * opacity);
                EnableState(0);
                DisableState(9);
                depthFunc = 2;
            } else {
                alpha(0.85f * opacity);
                DisableState(0);
                EnableState(9);
            }
            break;
        case 32:
            if (pass == 0) {
                baseOpaque();
            } else if (pass == 1) {
                // The same layers as kinds 27 to 29 without the reflection between them.
                bind(d.texture2, L, 0);
                blend(3);
                DisableState(3);
            } else {
                return kEnd;
            }
            break;
        default:
            return kEnd;  // 7, 8, 9, 11, 12, 13 and 33 have no pass
        }
    }
    // From here on textured and untextured passes share the path; returns of kSkip or kEnd have
    // left before it.
    SetRenderStateCached(4, (flags & kItemScissor) ? 1 : 0);
    SetRenderStateCached(6, fogOn ? 1 : 0);
    // Has to come after the switch, since it turns blending back on over what opaque() switched
    // off. Later passes leave keepsFade false and retain their own blend mode.
    if (fading && keepsFade) {
        EnableState(0);
        SetBlendCached(3);
    }
    if (m_depthFunc != depthFunc)
        SetDepthFunc(depthFunc);
    return 0;
}

// Sends an item's groups through the immediate mode, one vertex per index. uv may be null, and
// then no coordinates are sent. keepAlpha makes the vertex colours keep their alpha as kItemFade
// does.
void YRendDX::DrawItemImmediate(const YDrawItem& item, const float* uv, uint32_t tfactorAlpha, bool keepAlpha)
{
    if (!item.indices || !item.groups || !item.positions)
        return;
    const YRangeRecord& range = item.range;
    const uint16_t* indices = item.indices + range.firstIndex;
    const YPrimGroup* groups = item.groups + range.firstGroup;
    const bool fading = keepAlpha || (item.flags & kItemFade) != 0;
    // Alpha 0x80 at opacity 0.5 gives 64. The comparison with 0 comes first, so a NaN becomes 0
    // before the conversion to an integer.
    float a = static_cast<float>(item.color >> 24) * item.opacity;
    a = a > 0.0f ? (a < 255.0f ? a : 255.0f) : 0.0f;
    uint32_t constant = (item.color & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24;
    if (tfactorAlpha != 0xFFFFFFFFu)
        constant = 0xFFFFFFFFu;  // the cross-fade's colour is white
    // The indices count from the start of the item's arrays, not from firstVertex: with
    // firstVertex 100 and 20 vertices, 119 is the last index accepted.
    const int vertexLimit = range.firstVertex + range.vertexCount;
    for (int g = 0; g < range.groupCount; ++g) {
        const YPrimGroup& group = groups[g];
        const uint16_t* idx = indices;
        // Advanced before the tests below, so that a skipped group does not shift the indices of
        // those behind it.
        indices += group.indexCount;
        // kGroupPrimitive has five entries; a higher type would read past its end.
        if (group.type >= 5 || group.indexCount == 0)
            continue;
        bool inside = true;
        for (int k = 0; k < group.indexCount && inside; ++k)
            inside = idx[k] < vertexLimit;
        if (!inside)
            continue;  // a damaged group names vertices the item does not have
        BeginPrimitive(kGroupPrimitive[group.type], group.indexCount);
        for (int k = 0; k < group.indexCount; ++k) {
            const int i = idx[k];
            uint32_t c = constant;
            // Vertex colours replace the constant colour except in the cross-fade. Unless alpha is
            // to be kept, it is forced to 255, so that whatever the array holds there does not
            // make solid geometry transparent.
            if (item.colors && tfactorAlpha == 0xFFFFFFFFu) {
                c = ReadColor(item.colors, i);
                if (!fading)
                    c |= 0xFF000000u;
            }
            SetColorPacked(c);
            if (uv)
                SetUV(uv[2 * i], uv[2 * i + 1]);
            EmitVertex(item.positions[3 * i], item.positions[3 * i + 1], item.positions[3 * i + 2]);
        }
        // Closed per group, because BeginPrimitive would otherwise join the next strip or fan of
        // the same type to this one.
        EndPrimitive();
    }
}

const float* YRendDX::ItemCoords(const YDrawItem& item, int set)
{
    // A set of -1, as an untextured pass reports, gives null, and DrawItemImmediate then sends no
    // coordinates.
    return set == 0 ? item.uv0 : (set == 1 ? item.uv1 : (set == 2 ? item.uv2 : nullptr));
}

YRendDX::PassGeometry YRendDX::ItemGeometry(const YDrawItem& item)
{
    // coordIndex is not filled in here: the immediate vertex has a single coordinate set, and
    // ItemCoords chooses which of the item's arrays goes into it.
    PassGeometry g;
    g.flags = item.flags;
    g.hasSet[0] = item.uv0 != nullptr;
    g.hasSet[1] = item.uv1 != nullptr;
    g.hasSet[2] = item.uv2 != nullptr;
    return g;
}

// Draws the materials of one pass list, pass by pass: pass 0 of the whole list comes before pass 1
// of its first material, so the base layers are down when the blended ones follow. Within a
// material the mesh batches precede the queued items.
void YRendDX::RenderPassSetup(const YRendView*, int overlay, int list)
{
    if (!m_device)
        return;
    const int passList = list ? 1 : 0;
    EnableState(2);
    EnableState(9);
    EnableState(1);
    const YRendEnvironment* env = m_host->Environment();
    // Fog is for the world alone, not for overlays, and either the override or the environment can
    // switch it on. Single batches and items can still opt out with kItemNoFog.
    const int fog = overlay == 0 && (m_fogOverride != 0.0f || (env && env->fog != 0.0f)) ? 1 : 0;
    const bool active = m_host->TexturesActive();
    YRendPool<YDrawItem, 512>& items = DrawItems();
    YRendPool<YMeshBatch, 512>& batches = MeshBatches();
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < PassListCount(passList); ++i) {
            const YRendMaterial* material = PassListEntry(passList, i);
            if (!material)
                continue;
            const int kind = material->desc.kind;
            // Kind 33 has no textured pass; it is let through while textures are off, when the
            // vertex colour alone is drawn.
            if (Translucent(kind) || (kind == 33 && active))
                continue;
            // The material's mesh batches from their vertex arrays.
            bool nextMaterial = false;
            // Allows at most as many steps as there are batches, so a chain that links back to
            // itself still ends.
            int guard = batches.Count();
            for (int idx = material->firstBatch; idx >= 0 && idx < batches.Count() && guard-- > 0;
                 idx = batches[idx].next) {
                const YMeshBatch& batch = batches[idx];
                PassGeometry g;
                if (!BatchGeometry(batch, &g))
                    continue;
                // Vertices still waiting in the immediate mode belong to the old matrix and state,
                // so they are drawn before either changes.
                if (m_vertexCount > 0)
                    EndPrimitive();
                SelectMatrix(batch.matrix);
                int set = -1;
                uint32_t tf = 0xFFFFFFFFu;
                const int r =
                    SetupMaterialPass(*material, g, p, overlay, fog && !(batch.flags & kItemNoFog), 1.0f, 0, &set, &tf);
                // Ends the material for this pass, its queued items included. The outer loop still
                // asks again with the next pass number.
                if (r == kEnd) {
                    nextMaterial = true;
                    break;
                }
                if (r == kSkip)
                    continue;
                // A failure to bind or draw gives up the whole walk, not just this batch.
                if (!BindMeshBuffers(batch) || !DrawBatchRanges(batch))
                    return;
            }
            if (nextMaterial)
                continue;
            // Then its queued geometry through the immediate mode.
            guard = items.Count();
            for (int idx = material->firstItem; idx >= 0 && idx < items.Count() && guard-- > 0; idx = items[idx].next) {
                YDrawItem& item = items[idx];
                // Widgets are left to RenderSortedBatches, which draws them through the host.
                if (item.image)
                    continue;
                if (m_vertexCount > 0)
                    EndPrimitive();
                SelectMatrix(item.matrix);
                int set = -1;
                uint32_t tf = 0xFFFFFFFFu;
                const int r = SetupMaterialPass(*material, ItemGeometry(item), p, overlay,
                                                fog && !(item.flags & kItemNoFog), 1.0f, 0, &set, &tf);
                if (r == kEnd)
                    break;
                if (r == kSkip)
                    continue;
                // keepAlpha is false: vertex alpha counts here just for items marked kItemFade.
                DrawItemImmediate(item, ItemCoords(item, set), tf, false);
            }
        }
        // Passes 1 and 2 start with state 9 off. The kinds that need it turn it on themselves.
        DisableState(9);
    }
}

// Draws one sprite of the sorted queue as a quad around its point. The mode of its sort key
// decides the animation values, blend mode, fog and placement of the corners; an index without a
// sprite is ignored.
void YRendDX::DrawSortedSprite(int index, int fog)
{
    const YSpriteKey* k = nullptr;
    const YRendMaterial* m = nullptr;
    YSpriteRecord* s = SortedSprite(index, &k, &m);
    if (!s)
        return;
    YSpriteRecord& sprite = *s;
    const YSpriteKey& key = *k;
    const YRendMaterial& material = *m;
    // The corners are offsets in x and y of view space, so the quad faces the viewer; that needs
    // matrix entry 0.
    if (LoadedMatrix() != 0)
        SelectMatrix(0);
    EnableState(3);
    SetAlphaTestCached(0.03f);
    if (m_stagesInUse != 1)
        SetTextureStage(1);
    const float h = sprite.size;
    const float x = sprite.p[0];
    const float y = sprite.p[1];
    float z = sprite.p[2];
    float corners[4][2];
    bool lit = true;
    const auto bindFrame = [&](float phase, float speed) {
        SetupTextureStage(0, 0, 0, m_host->GetFrameHandle(material.desc.texture, phase, speed));
    };
    // Centred on the point, without fog. The first two values are the phase and speed of the
    // texture's animation.
    if (key.mode == 5) {
        bindFrame(sprite.values[0], sprite.values[1]);
        DisableState(9);
        EnableState(0);
        DisableState(6);
        SetBlendCached(2);
        const float c[4][2] = {{x + h, y + h}, {x - h, y + h}, {x - h, y - h}, {x + h, y - h}};
        std::memcpy(corners, c, sizeof c);
    } else if (key.mode == 8) {
        // Takes its phase from the third value and stands still at speed 0. The quad rests on the
        // point and rises by twice the size: with y 1 and size 0.5 it reaches from 1 to 2. It is
        // passed on as not lit.
        bindFrame(sprite.values[2], 0.0f);
        DisableState(9);
        SetRenderStateCached(6, fog);
        EnableState(0);
        SetBlendCached(7);
        z += 0.2f;
        const float c[4][2] = {{x + h, y + 2 * h}, {x - h, y + 2 * h}, {x - h, y}, {x + h, y}};
        std::memcpy(corners, c, sizeof c);
        lit = false;
    } else {
        // The remaining modes float above the point: with y 1 and size 0.5 the quad reaches from
        // 1.25 to 2.25.
        bindFrame(sprite.values[0], sprite.values[1]);
        DisableState(9);
        SetRenderStateCached(6, fog);
        EnableState(0);
        SetBlendCached(3);
        z += 0.1f;
        const float c[4][2] = {
            {x + h, y + 2.5f * h}, {x - h, y + 2.5f * h}, {x - h, y + 0.5f * h}, {x + h, y + 0.5f * h}};
        std::memcpy(corners, c, sizeof c);
    }
    EmitSpriteQuad(sprite, corners, z, lit);
}

// Draws the tyre tracks and shadows, then the sorted queue in its two parts, and DrawSprites last.
// A queue entry can be a sprite, a mesh batch, a widget or an item, and is drawn completely, with
// its passes in a row, before the next, since blending depends on the order.
void YRendDX::RenderSortedBatches(const YRendView*, int overlay, int pass)
{
    if (!m_device)
        return;
    const int r = pass ? 1 : 0;
    DrawArrayA(overlay);
    DrawArrayB(overlay);
    DisableState(9);
    EnableState(1);
    EnableState(2);
    ForgetLoadedMatrix();
    const YRendEnvironment* env = m_host->Environment();
    const int fog = overlay == 0 && (m_fogOverride != 0.0f || (env && env->fog != 0.0f)) ? 1 : 0;
    YRendPool<YDrawItem, 512>& items = DrawItems();
    for (int second = 0; second < 2; ++second) {
        m_host->PumpNetwork();
        const int n = SortBucket(r, second);
        for (int i = 0; i < n; ++i) {
            // One number names three sorts of entry: negative ones are sprites, with -1 for sprite
            // 0 and -5 for sprite 4; those from kSortMeshBase up are mesh batches; the ones
            // between are items.
            const int32_t ref = SortedEntry(i)->ref;
            if (ref < 0) {
                DrawSortedSprite(-ref - 1, fog);
                continue;
            }
            if (ref >= kSortMeshBase) {
                // False means that buffers could not be bound or drawn, and the walk ends. An
                // entry that is merely unusable returns true.
                if (!DrawSortedBatch(ref - kSortMeshBase, overlay, fog))
                    return;
                continue;
            }
            if (ref >= items.Count())
                continue;
            YDrawItem& item = items[ref];
            if (item.image) {
                // A widget in the world: drawn by the canvas at the item's matrix.
                if (m_vertexCount > 0)
                    EndPrimitive();
                if (m_stagesInUse != 1)
                    SetTextureStage(1);
                SetColor3(1.0f, 1.0f, 1.0f);
                EnableState(0);
                SetBlendCached(3);
                DisableState(3);
                m_texEnv[StageIndex(-1)] = 0;
                SelectMatrix(item.matrix);
                const float x0 = item.imageSource[0], y0 = item.imageSource[1];
                const float x1 = item.imageSource[2], y1 = item.imageSource[3];
                // An empty source rectangle would divide by zero below. For a source 200 wide and
                // an image size of 1 the offset is minus the centre and the scale 2 / 200 = 0.01,
                // so the widget extends 1 to either side of the item's origin.
                if (x1 != x0 && y1 != y0)
                    m_host->DrawWidgetItem(item.imageObject, -(x0 + x1) * 0.5f, -(y0 + y1) * 0.5f,
                                           2.0f * item.imageSize[0] / (x1 - x0), 2.0f * item.imageSize[1] / (y1 - y0),
                                           item.imageFactor);
                continue;
            }
            if (item.material < 0 || item.material >= MaterialCount())
                continue;
            const YRendMaterial& material = Material(item.material);
            if (m_vertexCount > 0)
                EndPrimitive();
            SelectMatrix(item.matrix);
            EnableState(3);
            const PassGeometry g = ItemGeometry(item);
            for (int p = 0; p < 3; ++p) {
                int set = -1;
                uint32_t tf = 0xFFFFFFFFu;
                // Any result but 0 ends the item here, kSkip included. The item's own opacity is
                // passed on, unlike the fixed 1 of the bucket pass.
                if (SetupMaterialPass(material, g, p, overlay, fog && !(item.flags & kItemNoFog), item.opacity, 1, &set,
                                      &tf) != 0)
                    break;
                // Blended geometry keeps its vertices' alpha (beams and
                // glows fade along their length).
                DrawItemImmediate(item, ItemCoords(item, set), tf, true);
            }
        }
    }
    DrawSprites();
    // Some kinds leave another depth function behind, such as 31 with 2; later drawing expects 1.
    if (m_depthFunc != 1)
        SetDepthFunc(1);
    m_host->PumpNetwork();
}

void YRendDX::DrawArrayA(int overlay)
{
    YRendPool<YArrayDraw, 512>& draws = ArrayDraws();
    if (overlay || draws.Count() == 0 || !m_device)
        return;
    m_host->PumpNetwork();
    if (m_stagesInUse != 1)
        SetTextureStage(1);
    // The strips lie in the world: the camera's matrix (pool entry 1, as
    // the shadows), not the view-space entry 0 of the sprites.
    if (MatrixCount() > 1)
        SelectMatrix(1);
    DisableState(3);
    EnableState(0);
    EnableState(2);
    DisableState(9);
    SetBlendCached(3);
    // Entries of type 0 are drawn before those of type 1; other types are not drawn.
    for (int group = 0; group < 2; ++group) {
        if (m_host->HasTextureRequests())
            SetupTextureStage(0, 0, 0, m_host->GetFrameHandle(m_host->TyreTrackTexture(), 0.0f, 0.0f));
        for (int i = 0; i < draws.Count(); ++i) {
            const YArrayDraw& d = draws[i];
            if (d.type != group || d.vertexCount < 4 || !d.positions || !d.uvs || !d.colors)
                continue;
            // Strips of at most 10 vertices; a longer one goes on in a new
            // strip that repeats the last two.
            for (int start = 0; start + 2 < d.vertexCount; start += 8) {
                // A strip of 20 vertices goes out as 0-9, 8-17 and 16-19. The step of 8 is even,
                // so the winding of the triangles carries on unchanged, and the loop stops when no
                // more than the two repeated vertices are left.
                const int n = std::min(10, d.vertexCount - start);
                BeginPrimitive(kPrimTriangleStrip, n);
                for (int k = start; k < start + n; ++k) {
                    SetColorPacked(ReadColor(d.colors, k));
                    SetUV(d.uvs[2 * k], d.uvs[2 * k + 1]);
                    EmitVertex(d.positions[3 * k], d.positions[3 * k + 1], d.positions[3 * k + 2]);
                }
                // One strip per draw: strips of different entries are never merged.
                EndPrimitive();
            }
        }
    }
}

void YRendDX::DrawArrayB(int overlay)
{
    const YRendShadows* sh = m_host->Shadows();
    // Bit 0 of the mode switches these triangles on. The arrays are checked together here, so the
    // loops below can read them without further tests.
    if (overlay || !sh || sh->vertexCount <= 0 || !(sh->mode & 1) || !sh->positions || !sh->uvs || !sh->colors ||
        !sh->runs || !m_device)
        return;
    m_host->PumpNetwork();
    if (m_stagesInUse != 1)
        SetTextureStage(1);
    if (MatrixCount() > 1)
        SelectMatrix(1);
    DisableState(3);
    EnableState(0);
    EnableState(2);
    DisableState(9);
    SetBlendCached(6);
    DisableState(1);
    int first = 0;
    // Differs from -1 as well, so a first run with texture -1 is still bound.
    int bound = -2;
    // The runs are pairs of words, texture and vertex count. The test on w + 1 leaves out a last
    // word without a partner.
    for (int w = 0; w + 1 < sh->runWords; w += 2) {
        const int texture = sh->runs[w];
        const int count = sh->runs[w + 1];
        if (count == 0)
            continue;
        // first is the sum of the counts so far. With 30 vertices, runs of 12 and 12 are drawn and
        // a third of 12 ends the loop, as the start of later runs could not be relied on either.
        if (first + count > sh->vertexCount)
            break;  // a run beyond the shadow's vertices
        if (texture != bound) {
            SetupTextureStage(0, 0, 0, texture);
            bound = texture;
        }
        BeginPrimitive(kPrimTriangleList, count);
        for (int k = first; k < first + count; ++k) {
            // The colour is black and just the fourth component counts: 0.5 gives 127.5, rounded
            // to 128, and a packed colour of 0x80000000.
            const float a = std::round(sh->colors[4 * k + 3] * 255.0f);
            const uint32_t alpha = static_cast<uint32_t>(!(a > 0.0f) ? 0.0f : (a > 255.0f ? 255.0f : a));  // NaN: 0
            SetColorPacked(alpha << 24);
            SetUV(sh->uvs[2 * k], sh->uvs[2 * k + 1]);
            EmitVertex(sh->positions[3 * k], sh->positions[3 * k + 1], sh->positions[3 * k + 2]);
        }
        EndPrimitive();
        first += count;
    }
}

// The counterpart of the item branch in RenderSortedBatches for geometry held in vertex arrays. It
// returns false for a failed bind or draw, and true for a batch that was drawn or passed over.
bool YRendDX::DrawSortedBatch(int index, int overlay, int fog)
{
    YRendPool<YMeshBatch, 512>& batches = MeshBatches();
    if (index < 0 || index >= batches.Count())
        return true;
    const YMeshBatch& batch = batches[index];
    PassGeometry g;
    if (batch.material < 0 || batch.material >= MaterialCount() || !BatchGeometry(batch, &g))
        return true;
    const YRendMaterial& material = Material(batch.material);
    // The immediate mode's open vertices are drawn first, under the matrix and state they were
    // sent with.
    if (m_vertexCount > 0)
        EndPrimitive();
    SelectMatrix(batch.matrix);
    for (int p = 0; p < 3; ++p) {
        int set = -1;
        uint32_t tf = 0xFFFFFFFFu;
        if (SetupMaterialPass(material, g, p, overlay, fog && !(batch.flags & kItemNoFog), batch.opacity, 1, &set,
                              &tf) != 0)
            break;
        // The passes of a batch share its arrays, so they are bound once, in pass 0, after the
        // state is set. This relies on nothing else binding buffers between the passes.
        if ((p == 0 && !BindMeshBuffers(batch)) || !DrawBatchRanges(batch))
            return false;
    }
    return true;
}
