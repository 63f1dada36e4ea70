// YMeshObject: the per-node side of a shared mesh: material sets, texture
// requests, the node's mesh instance with its colours and environment
// coordinates, static colours and the renderer's arrays.

#include "scene/mesh/YMeshObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "render/YRend.h"
#include "render/YTextureManager.h"
#include "scene/YNodeAttachment.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/mesh/YMeshFormat.h"

namespace {

// Gives a node its own view of a mesh that several nodes share. The choice of a set is stored on
// the node as one offset per group, and the material lookups add that offset to the group's base
// index, so SelectMaterialSet has to run before Init for the chosen set to be loaded. GetInstance
// creates the node's colour storage, either in a renderer array or in plain vectors, and
// ApplyStaticColours later overwrites it. Materials, mesh flags and the array handle live in the
// shared mesh, so a call for one node changes what the others read there.
constexpr bool kEnvKinds[kMaterialKindCount] = {
    // 0, 1, 2, 11, 12, 13, 15-22, 27-30, 34
    true,  true,  true,  false, false, false, false, false, false, false, false, true,
    true,  true,  false, true,  true,  true,  true,  true,  true,  true,  true,  false,
    false, false, false, true,  true,  true,  true,  false, false, false, true,  false,
};

// Rounds to nearest and clamps, so 0.5 gives 127.5 and then 128, while 1.2 gives 306 and is held
// at 255. Without the clamp the cast would wrap 306 to 50.
uint8_t ColourByte(float v)
{
    const long b = std::lround(v * 255.0f);
    return static_cast<uint8_t>(b < 0 ? 0 : (b > 255 ? 255 : b));
}

}  // namespace

int32_t TextureKindForMaterial(int32_t kind)
{
    if (kind == 4 || kind == 14 || kind == 31)
        return 4;
    if (kind == 21 || kind == 30)
        return 7;
    return 0;
}

// The result goes to the request for the second texture name in Init; kinds other than 5, 6 and 23
// ask for kind 0.
int32_t SecondTextureKindForMaterial(int32_t kind) { return kind == 5 ? 1 : kind == 6 ? 2 : kind == 23 ? 5 : 0; }

// The range test comes before the table read, so a negative or too large kind counts as not
// mapped.
bool KindIsEnvironmentMapped(int32_t kind) { return kind >= 0 && kind < kMaterialKindCount && kEnvKinds[kind]; }

// Kinds 27 to 30 are also in the environment table, so one material can raise both layer flags; 32
// raises the damage flag alone.
bool KindIsDamageLayer(int32_t kind) { return (kind >= 27 && kind <= 30) || kind == 32; }

// Null means that no set was chosen, and callers then use offset 0. The pointer leads into the
// attachment's vector, so it must not be kept across SelectMaterialSet, which may resize it.
// Callers index it by group without a length check and rely on that resize having matched the
// group count.
const uint16_t* YMeshObject::SetOffsets(const YSceneNode* node)
{
    auto* a = node ? static_cast<YIndexListAttachment*>(node->FindAttachment(kAttachIndexList)) : nullptr;
    return a && !a->indices.empty() ? a->indices.data() : nullptr;
}

// Sets lie one after another in materials, materialCount entries apart. With 4 materials per set
// and set 2 chosen, the offset is 8, so a group with material 1 reads entry 9. A bad group, base
// index or sum gives the default description, so the reference can be used without a check.
const YMaterialDesc& YMeshObject::NodeMaterial(uint32_t g, const uint16_t* offsets) const
{
    if (g >= groups.size() || groups[g].material >= materialCount)
        return DefaultMaterial();
    const size_t d = size_t(groups[g].material) + (offsets ? offsets[g] : 0);
    return d < materials.size() ? materials[d] : DefaultMaterial();
}

// Takes the point halfway between the ambient colour and the ambient plus light colour, the sum
// capped at 1. With both at the fallback of 0.5 the sum is 1.0 and the result 0.75, which
// ColourByte turns into 191.
void YMeshObject::DefaultColour(float out[3]) const
{
    static const float kHalf[3] = {0.5f, 0.5f, 0.5f};
    const float* a = owner ? owner->AmbientColorRef() : nullptr;
    const float* b = owner ? owner->LightColor() : nullptr;
    if (!a)
        a = kHalf;
    if (!b)
        b = kHalf;
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] + (std::min(a[k] + b[k], 1.0f) - a[k]) * 0.5f;
}

int YMeshObject::Init(YSceneNode* node)
{
    // Only the node's own materials: the mesh is shared, and other nodes
    // may show it in other sets.
    YTextureManager* textures = owner ? owner->Textures() : nullptr;
    YRend* rend = owner ? owner->Renderer() : nullptr;
    const uint16_t* offsets = SetOffsets(node);
    for (uint32_t i = 0; i < groups.size(); ++i) {
        const uint32_t m = groups[i].material;
        if (m >= materialCount)
            continue;
        // The offset can lead past the loaded descriptions even when the base index is good, hence
        // a second range test on the sum.
        const size_t d = size_t(m) + (offsets ? offsets[i] : 0);
        if (d >= materials.size())
            continue;
        YMaterialDesc& desc = materials[d];
        // The mask drops bits 0 and 13 of the sort key before it is used as request flags.
        const uint32_t f = static_cast<uint32_t>(desc.sortKey) & 0xDFFEu;
        if (textures) {
            desc.texture = textures->Request(desc.textureName, TextureKindForMaterial(desc.kind), f);
            // The second texture takes bits 4 and 5 of the flags as its bits 2 and 3, and the
            // other bits stay. For example, 0x34 becomes 0x3C: 0x30 is kept and 0xC comes from the
            // shift.
            const uint32_t f2 = (f & ~0xCu) | ((f >> 2) & 0xCu);
            desc.texture2 = textures->Request(desc.textureName2, SecondTextureKindForMaterial(desc.kind), f2);
        }
        // Comes after the texture requests because the renderer gets the whole description,
        // including the two texture results just stored in it.
        if (rend && d < materialHandles.size())
            materialHandles[d] = rend->FindOrAddMaterial(desc);
    }
    // Out-of-range groups draw with the default description.
    if (rend && !drawGroups.empty()) {
        const int32_t fallback = rend->FindOrAddMaterial(DefaultMaterial());
        // The handles past the last real material are the ones filled here, so materialHandles
        // must be at least as long as materials.
        std::fill(materialHandles.begin() + static_cast<std::ptrdiff_t>(materials.size()), materialHandles.end(),
                  fallback);
    }
    return 1;
}

// Stores the offset of a set for the groups of one part, or for the whole mesh when it has no part
// table. Groups of other parts keep their earlier offset, so parts can show different sets after
// several calls. Returns the set after wrapping; loading its textures is left to Init.
int32_t YMeshObject::SelectMaterialSet(YSceneNode* node, int32_t set, const char* name)
{
    if (!node)
        return 0;
    auto* offsets = static_cast<YIndexListAttachment*>(node->FindAttachment(kAttachIndexList));
    if (!offsets) {
        offsets = new YIndexListAttachment();
        node->AppendAttachment(offsets);
    }
    // New entries start at 0, the first set, and existing ones keep their value. The length must
    // equal the group count because the lookups index by group.
    offsets->indices.resize(groups.size(), 0);

    // Part numbers in groupParts start at 1, and 0 stands for no named part. A null or unmatched
    // name therefore reaches just the groups marked 0.
    uint32_t part = 0;
    if (name) {
        for (uint32_t p = 0; p < partOffsets.size(); ++p) {
            const char* partName = PartName(p);
            if (partName && strcasecmp(partName, name) == 0) {
                part = p + 1;
                break;
            }
        }
    }

    int32_t chosen = 0;
    if (setCount > 0) {
        const int64_t count = setCount;
        // The 64-bit type keeps the remainder signed, so negative sets wrap from the end: with 3
        // sets, -1 gives remainder -1 and then set 2, while 4 gives set 1.
        int64_t s = set % count;
        if (s < 0)
            s += count;
        chosen = static_cast<int32_t>(s);
    }
    const uint16_t offset = static_cast<uint16_t>(uint64_t(materialCount) * uint64_t(chosen));
    const bool parts = !groupParts.empty();
    for (size_t g = 0; g < groups.size(); ++g) {
        if (!parts || (g < groupParts.size() && groupParts[g] == part))
            offsets->indices[g] = offset;
    }
    return chosen;
}

// Recomputes two flags of the shared mesh from the materials this node shows, so they describe the
// node evaluated last. Call it again for a node before relying on them. The return value is the
// environment result after the renderer setting has been applied.
bool YMeshObject::EvaluateLayerFlags(const YSceneNode* node)
{
    flags = static_cast<uint16_t>(flags & ~(meshfile::kDamageLayers | meshfile::kEnvMapped));
    const uint16_t* offsets = SetOffsets(node);
    bool env = false, damage = false;
    for (uint32_t g = 0; g < groups.size(); ++g) {
        const int32_t kind = NodeMaterial(g, offsets).kind;
        env = env || KindIsEnvironmentMapped(kind);
        damage = damage || KindIsDamageLayer(kind);
    }
    // The setting switches off environment mapping alone; the damage flag depends on the materials
    // only.
    if (!owner || owner->RendSettings().env == 0)
        env = false;
    if (env)
        flags |= meshfile::kEnvMapped;
    if (damage)
        flags |= meshfile::kDamageLayers;
    return env;
}

// Returns the node's existing instance unchanged, or builds one filled with the default colour.
// Later changes of material or settings do not resize it here, which is why ApplyStaticColours
// checks sizes and RefreshMaterials adds missing coordinates. The result is null only for a null
// node.
YMeshInstanceAttachment* YMeshObject::GetInstance(YSceneNode* node)
{
    if (!node)
        return nullptr;
    if (auto* found = static_cast<YMeshInstanceAttachment*>(node->FindAttachment(kAttachMeshInstance)))
        return found;

    const bool env = EvaluateLayerFlags(node);
    auto* inst = new YMeshInstanceAttachment();
    // Bit 1 of this value stays set until ApplyStaticColours has run; bit 0 is added below for
    // environment mapping.
    inst->flags = 6;
    // Must be set before EnsureVertexArray, which passes this handle to the renderer's validity
    // test.
    inst->arrayHandle = -1;
    if (env && materialCount != 0)
        inst->flags |= 1;

    const YRendSettings* settings = owner ? &owner->RendSettings() : nullptr;
    const bool floats = settings && settings->floatColor != 0;
    const bool rgb = settings && settings->colorBytesRGB != 0;
    YRend* rend = owner ? owner->Renderer() : nullptr;

    float colour[3];
    DefaultColour(colour);
    void* locked = nullptr;
    int stride = 0;
    // Objects of another class id, and meshes whose array or lock fails, fall through to the
    // vectors below.
    if (rend && settings && settings->meshVertexArrays && ClassId() == kClassMesh && EnsureVertexArray(inst))
        rend->LockVertexArray(arrayHandle, inst->arrayHandle, 2, 0, static_cast<int>(vertexCount), &locked, &stride);
    if (locked && stride > 0) {
        auto* base = static_cast<uint8_t*>(locked);
        for (uint32_t v = 0; v < vertexCount; ++v) {
            uint8_t* c = base + size_t(v) * size_t(stride);
            // The locked stream takes blue first, so the red, green, blue result is written
            // backwards. The fourth byte is left as it is.
            c[0] = ColourByte(colour[2]);
            c[1] = ColourByte(colour[1]);
            c[2] = ColourByte(colour[0]);
        }
    } else {
        locked = nullptr;
        if (env)
            inst->envCoords.assign(size_t(vertexCount) * 2, 0.0f);
        if (floats) {
            // Four floats per vertex, of which three are filled; the fourth stays 0, as does the
            // fourth byte in the branch below.
            inst->floatColors.assign(size_t(vertexCount) * 4, 0.0f);
            for (uint32_t v = 0; v < vertexCount; ++v)
                std::copy(colour, colour + 3, &inst->floatColors[size_t(v) * 4]);
        } else {
            inst->colors.assign(size_t(vertexCount) * 4, 0);
            const uint8_t r = ColourByte(colour[0]), g = ColourByte(colour[1]), b = ColourByte(colour[2]);
            for (uint32_t v = 0; v < vertexCount; ++v) {
                uint8_t* c = &inst->colors[size_t(v) * 4];
                c[0] = rgb ? r : b;
                c[1] = g;
                c[2] = rgb ? b : r;
            }
        }
    }
    inst->vertexCount = vertexCount;
    node->AppendAttachment(inst);
    if (locked)
        rend->UnlockVertexArray(arrayHandle, inst->arrayHandle, 2, &locked);
    return inst;
}

// Returns 1 if the instance has a usable array, creating it when the renderer rejects the current
// pair of handles. The mesh handle is shared, the instance handle belongs to the node. Optional
// streams go in as null when empty.
int YMeshObject::EnsureVertexArray(YMeshInstanceAttachment* inst)
{
    YRend* rend = owner ? owner->Renderer() : nullptr;
    if (!rend || !inst)
        return 0;
    if (rend->IsArrayValid(&inst->arrayHandle, &arrayHandle))
        return 1;
    // The descriptor: flags (bit 0: the extra coordinate set the
    // environment maps draw with), then the instance handle it gets.
    int32_t descriptor[2] = {1, -1};
    rend->CreateVertexArray(static_cast<int>(groupCount), static_cast<int>(indices.size()),
                            static_cast<int>(vertexCount), DrawPrimitives(), indices.data(), positions.data(),
                            normals.empty() ? nullptr : normals.data(), uv.empty() ? nullptr : uv.data(),
                            uv2.empty() ? nullptr : uv2.data(), refCount == 2 ? 1 : 0, descriptor, &arrayHandle);
    // The descriptor started with -1 here, so if the renderer leaves it alone the instance stays
    // without an array and the caller uses the vectors.
    inst->arrayHandle = descriptor[1];
    return inst->arrayHandle >= 0 ? 1 : 0;
}

// Rewrites the node's vertex colours group by group: from the stored static light where it exists
// and the material is lit, otherwise from DefaultColour. It chooses between locked stream, float
// and byte storage in the same way as GetInstance.
void YMeshObject::ApplyStaticColours(YSceneNode* node)
{
    if (vertexCount == 0 || !node)
        return;
    YMeshInstanceAttachment* inst = GetInstance(node);
    const YRendSettings* settings = owner ? &owner->RendSettings() : nullptr;
    const bool floats = settings && settings->floatColor != 0;
    const bool rgb = settings && settings->colorBytesRGB != 0;
    YRend* rend = owner ? owner->Renderer() : nullptr;

    void* locked = nullptr;
    int stride = 0;
    if (rend && settings && settings->meshVertexArrays && ClassId() == kClassMesh && EnsureVertexArray(inst))
        rend->LockVertexArray(arrayHandle, inst->arrayHandle, 2, 0, static_cast<int>(vertexCount), &locked, &stride);
    float* fc = nullptr;
    uint8_t* bc = nullptr;
    if (locked && stride > 0) {
        bc = static_cast<uint8_t*>(locked);
    } else {
        locked = nullptr;
        // An instance made under other settings, or one whose colours went to a renderer array,
        // has this vector empty. The size test then leaves both pointers null and no colours are
        // written.
        if (floats && inst->floatColors.size() >= size_t(vertexCount) * 4) {
            fc = inst->floatColors.data();
            stride = 16;
        } else if (!floats && inst->colors.size() >= size_t(vertexCount) * 4) {
            bc = inst->colors.data();
            stride = 4;
        }
    }
    // A locked stream holds bytes in the renderer's order (blue first).
    const bool swap = !locked && rgb;

    const auto* light = static_cast<const YStaticLightAttachment*>(node->FindAttachment(kAttachStaticLight));
    // Static colours are three bytes per vertex; a shorter array is ignored as a whole, so no
    // vertex reads past its end.
    const uint8_t* statics =
        light && light->baseColors.size() >= size_t(vertexCount) * 3 ? light->baseColors.data() : nullptr;

    float colour[3];
    DefaultColour(colour);
    // Stored blue first like the static colours, so the loop below can read either source in the
    // same way.
    const uint8_t db[3] = {ColourByte(colour[2]), ColourByte(colour[1]), ColourByte(colour[0])};
    const uint16_t* offsets = SetOffsets(node);
    if (fc || bc) {
        for (uint32_t g = 0; g < groups.size(); ++g) {
            const YMaterialDesc& desc = NodeMaterial(g, offsets);
            const bool unlit = (desc.sortKey & meshfile::kMaterialUnlit) != 0;
            const uint32_t first = groups[g].baseVertex;
            // Clamped to the mesh's vertex count so that a group's range cannot write past the
            // buffers.
            const uint32_t end = std::min<uint32_t>(vertexCount, first + groups[g].vertexCount);
            const bool useStatic = !unlit && statics;
            if (useStatic)
                node->flags &= ~YSceneNode::kMoved;
            for (uint32_t v = first; v < end; ++v) {
                // Blue, green, red of the vertex.
                const uint8_t* src = useStatic ? statics + size_t(v) * 3 : db;
                if (fc) {
                    float* c = fc + size_t(v) * 4;
                    if (useStatic) {
                        c[0] = src[2] / 255.0f;
                        c[1] = src[1] / 255.0f;
                        c[2] = src[0] / 255.0f;
                    } else {
                        std::copy(colour, colour + 3, c);
                    }
                } else {
                    uint8_t* c = bc + size_t(v) * size_t(stride);
                    // With source bytes 10, 20, 30 the swap stores 30, 20, 10, red first; without
                    // it the order is kept.
                    c[0] = swap ? src[2] : src[0];
                    c[1] = src[1];
                    c[2] = swap ? src[0] : src[2];
                }
            }
        }
    }
    if (locked)
        rend->UnlockVertexArray(arrayHandle, inst->arrayHandle, 2, &locked);
    // Clears the bit that GetInstance set, so 6 becomes 4 and 7 becomes 5.
    inst->flags &= ~2u;
}

// GetInstance sizes the environment coordinates just once, so a node that shows a mapped material
// later gets them here. Existing coordinates are kept, and the node is marked as moved. Nothing
// happens if its materials need no environment mapping.
void YMeshObject::RefreshMaterials(YSceneNode* node)
{
    if (materialCount == 0 || setCount == 0 || !node)
        return;
    if (!EvaluateLayerFlags(node))
        return;
    for (YNodeAttachment* a = node->attachments; a; a = a->next) {
        if (a->Kind() != kAttachMeshInstance)
            continue;
        auto* inst = static_cast<YMeshInstanceAttachment*>(a);
        if (inst->envCoords.empty())
            inst->envCoords.assign(size_t(vertexCount) * 2, 0.0f);
    }
    node->flags |= YSceneNode::kMoved;
}

// Frees the mesh's shared array first, then the node's instance handle. With a null node the
// second step is skipped.
void YMeshObject::ReleaseRendererData(YSceneNode* node)
{
    YRend* rend = owner ? owner->Renderer() : nullptr;
    if (!rend)
        return;
    rend->FreeVertexArray(&arrayHandle);
    if (node) {
        YMeshInstanceAttachment* inst = GetInstance(node);
        rend->FreeIndexArray(&inst->arrayHandle);
    }
}

const YPrimGroup* YMeshObject::DrawPrimitives()
{
    // The copy is rebuilt when the number of primitives changes, and the returned pointer holds
    // until the next rebuild.
    if (m_drawPrims.size() != primitives.size()) {
        m_drawPrims.assign(primitives.size(), YPrimGroup{});
        for (size_t i = 0; i < primitives.size(); ++i) {
            m_drawPrims[i].type = primitives[i].type;
            m_drawPrims[i].indexCount = primitives[i].count;
        }
    }
    return m_drawPrims.empty() ? nullptr : m_drawPrims.data();
}

const YGroupCullAttachment* YMeshObject::CullingFor(const YSceneNode* node) const
{
    // Both bits are required, so the mask is compared with the full value; a plain non-zero test
    // would accept either one alone.
    constexpr uint32_t kCrossingBox = YSceneNode::kBoxValid | YSceneNode::kCullCrossing;
    if (!node || (node->flags & kCrossingBox) != kCrossingBox || !(flags & meshfile::kGroupCulling) ||
        groups.size() < 2)
        return nullptr;
    return static_cast<const YGroupCullAttachment*>(node->FindAttachment(kAttachGroupCull));
}
