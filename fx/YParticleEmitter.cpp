#include "fx/YParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YFileStream.h"
#include "core/YParamDesc.h"
#include "fx/YEffectsManager.h"
#include "render/YRend.h"
#include "render/YTextureManager.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"

namespace {

// Texture request kind of an emitter's material kind word: every particle
// texture is a plain colour texture.
int EmitterTextureKind(int32_t /*materialKind*/) { return 0; }

}  // namespace

YParticleEmitter::YParticleEmitter(YSceneHost* ownerHost, YEffectsManager* effects)
    : YParticleSystem(ownerHost, effects)
{
    ownSet.material.param31 = 0;
    ownSet.material.Init();
    // By each row's id: the table lists SIZE_MAX before the times.
    YParamDesc::SetDefaults(ownSet.params.values, kParticleParamCount, YTerrainMaterials::kParticleRows,
                            kParticleParamCount);
    set = &ownSet;
}

YObject* YParticleEmitter::Clone() const
{
    auto* c = new YParticleEmitter(owner, m_effects);
    c->CopyFrom(*this);
    c->ownSet = ownSet;
    c->set = &c->ownSet;
    return c;
}

int YParticleEmitter::Load(YFileStream& s)
{
    if (!YParticleSystem::Load(s))
        return 0;
    uint8_t b[kSetBytes];
    if (!s.Read(b, kSetBytes))
        return 0;
    auto word = [&](int i) {
        return uint32_t(b[4 * i]) | uint32_t(b[4 * i + 1]) << 8 | uint32_t(b[4 * i + 2]) << 16 |
               uint32_t(b[4 * i + 3]) << 24;
    };
    auto real = [&](int i) {
        const uint32_t w = word(i);
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    };
    // An undefined value takes its row's default; the values that end a
    // particle's life keep their rows' ranges (opacity change above 0,
    // finite times), so that every particle dies.
    for (const YParamDesc& row : YTerrainMaterials::kParticleRows) {
        const float v = real(row.id);
        const bool life = row.id == kPartOpac || row.id == kPartOpacChange || row.id == kPartTime ||
                          row.id == kPartTime2 || row.id == kPartTimeVar;
        ownSet.params[row.id] = !std::isfinite(v) ? row.def : life ? std::clamp(v, row.min, row.max) : v;
    }
    // The description: 38 words from word 19 on.
    const int d = kParticleParamCount;
    YMaterialDesc& m = ownSet.material;
    for (int v = 0; v < 4; ++v)
        for (int a = 0; a < 3; ++a)
            m.vectors[v][a] = real(d + 3 * v + a);
    std::memcpy(m.textureName, b + 4 * (d + 12), sizeof m.textureName);
    m.textureName[sizeof m.textureName - 1] = '\0';
    std::memcpy(m.textureName2, b + 4 * (d + 20), sizeof m.textureName2);
    m.textureName2[sizeof m.textureName2 - 1] = '\0';
    m.texture = static_cast<int32_t>(word(d + 28));
    m.texture2 = static_cast<int32_t>(word(d + 29));
    m.param30 = real(d + 30);
    m.param31 = static_cast<int32_t>(word(d + 31));
    m.param32 = static_cast<int32_t>(word(d + 32));
    m.param33 = static_cast<int32_t>(word(d + 33));
    m.secondScale = real(d + 34);
    m.sortKey = static_cast<int32_t>(word(d + 35));
    m.param36 = static_cast<int32_t>(word(d + 36));
    m.kind = static_cast<int32_t>(word(d + 37));
    // The material index word (d + 38) is recomputed by Init.
    set = &ownSet;
    return 1;
}

const char* YParticleEmitter::DefaultTexture(int kind)
{
    switch (kind) {
    case kEmitStones:
        return "stone#30";
    case kEmitSparks:
        return "spark";
    case kEmitFire:
        return "ww_fire";
    case kEmitBubbles:
        return "booble";
    default:
        return "smoke";
    }
}

int YParticleEmitter::Init(YSceneNode* n)
{
    node = n;
    YMaterialDesc& m = ownSet.material;
    if (m.textureName[0] == '\0')
        std::strncpy(m.textureName, DefaultTexture(shape.kind), sizeof m.textureName - 1);
    YTextureManager* textures = owner ? owner->Textures() : nullptr;
    // The request flags are the description's word 35, without bits 0x2001.
    const uint32_t flags = static_cast<uint32_t>(m.sortKey) & ~0x2001u;
    if (textures) {
        textures->BeginBatch();
        m.texture = textures->Request(m.textureName, EmitterTextureKind(m.kind), flags);
        textures->EndBatch(1);
    } else {
        m.texture = 0;
    }
    m.texture2 = 0;
    if (YRend* rend = owner ? owner->Renderer() : nullptr)
        ownSet.materialIndex = rend->FindOrAddMaterial(m);
    if (n)
        SetTransform(n->world);
    set = &ownSet;
    return 1;
}

int YParticleEmitter::Update(YViewerList& viewers)
{
    set = &ownSet;
    return YParticleSystem::Update(viewers);
}
