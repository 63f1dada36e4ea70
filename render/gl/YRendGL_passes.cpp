// Texture units, the material passes and the engine render states.
//
// A material pass decides, per queued item and pass (0, 1, 2), which
// textures and coordinate sets a material kind uses and with which blend,
// alpha-test, depth and fog states. Where two units exist, environment
// maps, detail and second textures combine in one pass (ADD, MODULATE or
// DECAL on unit 1); with one unit the same look takes two or three blended
// passes over the same geometry.

#include "render/gl/YRendGL.h"

#include <cmath>

#include "render/YRendEnvironment.h"
#include "render/YRendHost.h"

namespace {

using namespace plat;

constexpr float kAlpha1_1 = 0.0043f;  // 1.1 / 255
constexpr float kAlpha10 = 0.0392f;   // 10 / 255

// Item flags read by the passes.
constexpr uint32_t kItemMayClip = 0x1;
// Turns kinds 5 and 6 into the plain kind 3 and leaves out the second pass of kind 35.
constexpr uint32_t kItemNoDetail = 0x4;
constexpr uint32_t kItemNoEnvMap = 0x8;
// Makes a pass blend by alpha, unless the caller passes noFade or the pass clears its fade flag.
constexpr uint32_t kItemFade = 0x80000;
constexpr uint32_t kItemUnlit = 0x400000;

/// Material bits that give the second texture coordinate set 1.
constexpr int32_t kSecondCoordBits = 0x300;

}  // namespace

// ---- Texture units ----------------------------------------------------------------------------

void YRendGL::SelectTextureUnit(int unit)
{
    // Mode 1 uses the ARB call and higher modes the SGIS one. In mode 0 no GL call is made, but
    // m_stage still records the unit.
    if (m_caps.multitextureMode == 1)
        m_gl.glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
    else if (m_caps.multitextureMode >= 2)
        m_gl.glSelectTextureSGIS(GL_TEXTURE0_SGIS + static_cast<GLenum>(unit));
    m_stage = unit;
}

// Enables texturing on the first count units and disables it on the rest. Both loops run downwards
// so that unit 0 is selected at the end. With two units and a count of 1, unit 1 is disabled first
// and unit 0 enabled after it.
void YRendGL::SetTextureStage(int count)
{
    YRend::SetTextureStage(count);
    const int units = m_settings.textureUnits < 1 ? 1 : m_settings.textureUnits;
    for (int u = units - 1; u >= count && u >= 0; --u) {
        if (m_stage != u)
            SelectTextureUnit(u);
        m_gl.glDisable(GL_TEXTURE_2D);
    }
    // A count above the number of units is cut to that number, so no unit beyond the last is
    // selected.
    for (int u = (count < units ? count : units) - 1; u >= 0; --u) {
        if (m_stage != u)
            SelectTextureUnit(u);
        m_gl.glEnable(GL_TEXTURE_2D);
    }
    // Callers bind straight after this and count on unit 0 being the selected one.
    if (m_stage != 0)
        SelectTextureUnit(0);
}

void YRendGL::BindTexture(int texture)
{
    // An unknown or released handle binds no texture.
    const bool known = TextureValid(texture) && m_textures[static_cast<size_t>(texture)].inUse;
    m_gl.glBindTexture(GL_TEXTURE_2D, known ? m_textures[static_cast<size_t>(texture)].name : 0);
    // The base class gets the handle as it was passed, even where GL was given texture 0 in its
    // place.
    YRend::BindTexture(texture);
}

// Binds one texture on unit 0. Going through SetTextureStage matters after a pair, which can leave
// unit 1 selected and enabled.
void YRendGL::SetupTextureUnit(int texture, int envMode)
{
    if (m_stagesInUse != 1)
        SetTextureStage(1);
    BindTextureCached(texture);
    if (m_texEnv[StageIndex(-1)] != envMode)
        SetTexEnv(envMode);
}

// A handle of -1 means no texture. With h0 at -1 texturing is turned off whatever h1 holds; with
// only h1 at -1 the call becomes a single-unit setup.
void YRendGL::BindTexturePair(int h0, int m0, int h1, int m1)
{
    if (h0 == -1) {
        if (m_stagesInUse != 0)
            SetTextureStage(0);
        return;
    }
    if (h1 == -1) {
        SetupTextureUnit(h0, m0);
        return;
    }
    if (m_stagesInUse != 2)
        SetTextureStage(2);
    const auto unit = [&](int u, int h, int m) {
        // A unit whose texture and mode already match is not even selected. Unit 1 may therefore
        // stay selected afterwards, or not, and later code must go by m_stage.
        if (m_boundTexture[u] == h && m_texEnv[u] == m)
            return;
        if (m_stage != u)
            SelectTextureUnit(u);
        if (m_boundTexture[u] != h)
            BindTexture(h);
        if (m_texEnv[u] != m)
            SetTexEnv(m);
    };
    unit(0, h0, m0);
    unit(1, h1, m1);
}

// Turns a texture request into the handle of its current frame and binds that. With no texture
// requests on the host it returns early, so the previous binding stays in force.
void YRendGL::BindMaterialTexture(int request, int envMode, float phase, float speed)
{
    if (!m_host->HasTextureRequests())
        return;
    SetupTextureUnit(m_host->GetFrameHandle(request, phase, speed), envMode);
}

void YRendGL::BindMaterialPass(int request0, int mode0, int request1, int mode1, float phase, float speed)
{
    if (!m_host->HasTextureRequests())
        return;
    BindTexturePair(m_host->GetFrameHandle(request0, phase, speed), mode0,
                    m_host->GetFrameHandle(request1, phase, speed), mode1);
}

// ---- Material passes ------------------------------------------------------------------------------

int YRendGL::SetupMaterialPass(const YRendMaterial& material, const YDrawItem& item, int pass, int sorted, int fog,
                               int noFade, const float** uv0, const float** uv1, int* kindOut, float* fraction,
                               int* colorHasAlpha)
{
    // Returns 0 when the pass is ready to draw, kSkip to leave out this pass, or kEnd when no
    // passes are left. uv0 and uv1 are read as well as written: kinds 10, 18 to 20 and 26 test
    // *uv1 as passed in, and 18 to 20 copy *uv0 into it, so the caller must set both before the
    // call.
    const YRendSettings& s = m_settings;
    const YMaterialDesc& d = material.desc;
    const uint32_t flags = item.flags;
    const float alpha = item.opacity;
    const float* c0 = item.uv0;
    const float* c1 = item.uv1;
    const float* c2 = item.uv2;
    const int T0 = d.texture, T1 = d.texture2;
    const YRendEnvironment* env = m_host->Environment();
    const int E[3] = {env ? env->envMaps[0] : 0, env ? env->envMaps[1] : 0, env ? env->envMaps[2] : 0};
    // Modulate multiplies the texture by the vertex colour, which carries the lighting. Replace
    // ignores that colour.
    const int L = (s.objectsLighted && !(flags & kItemUnlit)) ? kTexEnvModulate : kTexEnvReplace;
    const bool twoUsable = m_caps.multitextureMode != 0 && m_voodoo == 0;
    // The "voodoo" setting keeps the passes on one unit.
    const bool oneUnit = s.textureUnits < 2 || m_voodoo != 0;
    const bool noEnv = (flags & kItemNoEnvMap) != 0;
    const bool envOn = s.env && !noEnv;
    const bool secondBits = (d.sortKey & kSecondCoordBits) != 0;

    int kind = d.kind;
    *colorHasAlpha = 0;
    *fraction = 0.0f;
    bool blend = false;
    int blendMode = kBlendSrcAlphaInvSrcAlpha;
    bool alphaTest = false;
    // Less-or-equal lets a later pass over the same geometry through at the depth the first pass
    // wrote.
    int depthFunc = kDepthLessEqual;
    bool fogOn = fog != 0;
    bool fade = !noFade && (flags & kItemFade);
    // -1 leaves the environment colour as it is; 0 cannot serve for that because it is kWhite.
    int envColor = -1;

    const auto bind = [&](int request, int mode) { BindMaterialTexture(request, mode, 0.0f, 1.0f); };
    const auto bindPair = [&](int r0, int m0, int r1, int m1) { BindMaterialPass(r0, m0, r1, m1, 0.0f, 1.0f); };
    const auto alphaRef = [&](float ref) {
        alphaTest = true;
        EnableState(kStateAlphaTest);
        SetAlphaTestCached(ref);
    };
    const auto blendWith = [&](int mode) {
        blend = true;
        blendMode = mode;
    };
    // Unlike blend, fog and depth function, depth writes and culling are set at once and not
    // settled at apply. A kind that sets neither draws with whatever was in force before.
    const auto depthWrite = [&](int on) { SetRenderStateCached(kStateDepthWrite, on); };
    const auto cull = [&](int on) { SetRenderStateCached(kStateCull, on); };
    const int kBlack = 1, kWhite = 0;
    // The base texture on unit 0, lit where lighting is on.
    const auto baseLayer = [&] {
        bind(T0, L);
        *uv0 = c0;
        envColor = kBlack;
    };
    // The base texture, modulated with the second one on unit 1 where `withSecond`.
    const auto bindModulated = [&](bool withSecond) {
        if (withSecond)
            bindPair(T0, kTexEnvModulate, T1, kTexEnvModulate);
        else
            bind(T0, kTexEnvModulate);
    };
    // An environment map added on top, unfogged and unfaded.
    const auto envAddPass = [&](int envMap) {
        bind(envMap, kTexEnvReplace);
        *uv0 = c2;
        envColor = kWhite;
        blendWith(kBlendOneOne);
        // Fog is mixed in before blending, so a fogged additive pass would add the fog colour a
        // second time over the base.
        fogOn = false;
        // Fade must be cleared here, or apply would replace the additive blend with the plain
        // alpha blend.
        fade = false;
    };
    // The damage texture blended over the base by its own alpha.
    const auto damagePass = [&] {
        bind(T1, L);
        *uv0 = c0;
        envColor = kBlack;
        blendWith(kBlendSrcAlphaInvSrcAlpha);
        fade = false;
        *colorHasAlpha = 1;
    };
    // Alpha-tested, blended by alpha, no depth writes, back faces culled.
    const auto translucent = [&] {
        alphaRef(kAlpha1_1);
        blendWith(kBlendSrcAlphaInvSrcAlpha);
        depthWrite(0);
        cull(1);
    };
    const int kEnd = 2, kSkip = 1;

    // Untextured.
    if (!m_host->TexturesActive() || !c0) {
        // Without textures a single pass is enough. The kind is reported unsubstituted, and fade
        // and fog still take effect at apply.
        if (pass > 0)
            return kEnd;
        blend = false;
        alphaTest = false;
        SetTextureStageCached(0);
        *uv0 = c0;
        *kindOut = kind;
        goto apply;
    }

    // Kind substitutions.
    {
        // The surrounding braces end this variable's scope before the apply label. C++ does not
        // allow the goto above to jump into the scope of an initialised local.
        bool skipUnitRule = false;
        // Damage is drawn only on fully opaque items with the setting on. For a translucent item,
        // a kind 21 left after KindWithoutDamage becomes 16; at opacity 0.4 the environment rule
        // below then turns that 16 into 25, so the order of these rules matters.
        if (!(s.damage && alpha == 1.0f)) {
            kind = KindWithoutDamage(kind);
            if (alpha != 1.0f) {
                if (kind == 21)
                    kind = 16;
                skipUnitRule = true;
            }
        }
        // Reached only by opaque items, since a translucent one has set skipUnitRule.
        if (!skipUnitRule && kind == 34 && s.textureUnits < 2)
            kind = 18;
        // Without special effects, kind 31 is drawn once, in the sorted call, as kind 4.
        if (kind == 31 && !s.specialEffects) {
            if (!sorted)
                return kEnd;
            kind = 4;
        }
        // Environment maps are dropped below half opacity too. Opaque kinds fall back to 3,
        // translucent ones to 25.
        if (!s.env || noEnv || alpha < 0.5f) {
            if (kind == 0 || kind == 1 || kind == 2)
                kind = 3;
            else if (kind == 15 || kind == 16 || kind == 17 || kind == 34)
                kind = 25;
        }
        if ((!s.micro || (flags & kItemNoDetail)) && (kind == 5 || kind == 6))
            kind = 3;
    }
    *kindOut = kind;

    switch (kind) {
    case 0:
    case 1:
    case 2: {
        // The kind itself is the index of the environment map here; kinds 15 to 17 and 27 to 29
        // subtract their first number, so 28 uses map 1.
        const int e = E[kind];
        if (oneUnit) {
            if (pass == 0) {
                baseLayer();
            } else if (pass == 1) {
                if (noEnv)
                    return kSkip;
                envAddPass(e);
            } else {
                return kEnd;
            }
        } else {
            if (pass != 0)
                return kEnd;
            if (noEnv) {
                bind(T0, L);
            } else {
                // Adding on unit 1 gives in one pass what the single-unit path builds from a base
                // pass and a one-plus-one blend.
                bindPair(T0, L, e, kTexEnvAdd);
                *uv1 = c2;
            }
            *uv0 = c0;
            envColor = kBlack;
        }
        break;
    }
    case 3:
        if (pass != 0)
            return kEnd;
        baseLayer();
        break;
    case 4:
    case 14:
        if (pass != 0)
            return kEnd;
        // The threshold shrinks with the item's opacity: 0.3 at full opacity, 0.15 at half. Texels
        // whose alpha is scaled by the opacity are then cut at the same place while the item
        // fades.
        alphaRef(alpha * 0.3f);
        depthWrite(1);
        baseLayer();
        if (kind == 4)
            blendWith(kBlendSrcAlphaInvSrcAlpha);
        break;
    case 5:
    case 6:
        if (!oneUnit) {
            if (pass != 0)
                return kEnd;
            if (flags & kItemNoDetail) {
                bind(T0, L);
            } else {
                bindPair(T0, L, T1, kTexEnvModulate);
                *uv1 = c1;
            }
            *uv0 = c0;
            envColor = kBlack;
        } else if (pass == 0) {
            bind(T0, L);
            *uv0 = c0;
            if (kind == 6)
                envColor = kBlack;
        } else if (pass == 1) {
            if (flags & kItemNoDetail)
                return kSkip;
            if (kind == 5) {
                bind(T1, kTexEnvReplace);
                *uv0 = c1;
                // The weights are reversed: the detail texture counts by one minus its alpha. At
                // alpha 0.25 the result is three quarters detail and one quarter base.
                blendWith(kBlendInvSrcAlphaSrcAlpha);
            } else {
                bind(T1, kTexEnvModulate);
                *uv0 = c1;
                envColor = kBlack;
                blendWith(kBlendSrcAlphaInvSrcAlpha);
            }
            fade = false;
        } else {
            return kEnd;
        }
        break;
    case 10:
        if (pass != 0)
            return kEnd;
        alphaRef(0.01f);
        blendWith(kBlendSrcAlphaOne);
        depthWrite(0);
        // The blend adds to the picture, so fog would brighten it with the fog colour.
        fogOn = false;
        cull(0);
        // The second texture needs coordinates, so it is used only if the caller supplied some in
        // *uv1.
        bindModulated(twoUsable && *uv1);
        break;
    case 11:
    case 12:
    case 13:
        return kEnd;
    case 15:
    case 16:
    case 17:
        if (pass == 0) {
            alphaRef(kAlpha10);
            depthWrite(1);
            // Pass 0 keeps the colour already on screen and only fills the depth buffer where
            // alpha passes the test. The later passes compare for equal depth, so just the nearest
            // surface is coloured and hidden layers of the same item do not show through.
            blendWith(kBlendZeroOne);
            cull(1);
            bind(T0, kTexEnvModulate);
            *uv0 = c0;
        } else if (pass == 1) {
            if (noEnv)
                return kSkip;
            envAddPass(E[kind - 15]);
            depthFunc = kDepthEqual;
        } else {
            // Taken for pass 2 and beyond; this kind never returns kEnd, so the caller has to stop
            // after pass 2.
            translucent();
            bind(T0, kTexEnvModulate);
            *uv0 = c0;
            depthFunc = kDepthEqual;
        }
        break;
    case 18:
    case 19:
    case 20:
        if (pass != 0)
            return kEnd;
        alphaRef(0.03f);
        blendWith(kBlendSrcAlphaOne);
        depthWrite(1);
        cull(0);
        if (*uv1 && m_caps.multitextureMode)
            bindPair(T0, kTexEnvModulate, E[0], kTexEnvModulate);
        else
            bind(T0, kTexEnvModulate);
        *uv1 = *uv0;
        break;
    case 21:
        // The environment map goes down first, opaque, and the base is laid over it at full
        // strength while the map keeps one minus the base's alpha. A base alpha of 0.75 lets a
        // quarter of the reflection through.
        if (envOn) {
            if (pass == 0) {
                bind(E[2], kTexEnvReplace);
                *uv0 = c2;
                envColor = kWhite;
            } else if (pass == 1) {
                baseLayer();
                blendWith(kBlendOneInvSrcAlpha);
                fade = false;
            } else {
                return kEnd;
            }
        } else {
            if (pass != 0)
                return kSkip;
            baseLayer();
        }
        break;
    case 22: {
        if (pass > 1)
            return kEnd;
        int h0 = -1, h1 = -1;
        float f = 0.0f;
        // Pass 0 binds the first handle and pass 1 the second. They are frame handles already, so
        // they go straight to SetupTextureUnit. The fraction between them is handed to the caller,
        // and no blend is chosen here.
        m_host->GetFrameBlend(T0, &h0, &h1, &f);
        *fraction = f;
        SetupTextureUnit(pass == 0 ? h0 : h1, L);
        *uv0 = c0;
        envColor = kBlack;
        break;
    }
    case 23:
        if (oneUnit || s.singleTexture) {
            if (pass == 0) {
                baseLayer();
            } else if (pass == 1) {
                bind(T1, kTexEnvReplace);
                envColor = kBlack;
                blendWith(kBlendSrcAlphaInvSrcAlpha);
                *uv0 = secondBits ? c1 : c0;
            } else {
                return kEnd;
            }
        } else {
            if (pass != 0)
                return kEnd;
            // Decal mixes the second texture over the base by the second texture's alpha, the same
            // result as the two blended passes above.
            bindPair(T0, L, T1, kTexEnvDecal);
            *uv0 = c0;
            *uv1 = secondBits ? c1 : c0;
            envColor = kWhite;
        }
        break;
    case 24:
        // The layers are swapped compared with kind 23: the second texture is the ground and the
        // base texture is blended over it.
        if (pass == 0) {
            bind(T1, kTexEnvReplace);
            envColor = kBlack;
            *uv0 = secondBits ? c1 : c0;
        } else if (pass == 1) {
            bind(T0, kTexEnvModulate);
            *uv0 = c0;
            envColor = kBlack;
            blendWith(kBlendSrcAlphaInvSrcAlpha);
            fade = false;
        } else {
            return kEnd;
        }
        break;
    case 25:
    case 26:
        if (pass != 0)
            return kEnd;
        translucent();
        bindModulated(kind == 26 && twoUsable && *uv1);
        break;
    case 27:
    case 28:
    case 29: {
        const int e = E[kind - 27];
        // One unit needs three passes: base, reflection, damage. Two units fold the first two into
        // one, so damage moves from pass 2 to pass 1.
        if (oneUnit) {
            if (pass == 0) {
                baseLayer();
                fade = false;
            } else if (pass == 1) {
                if (!envOn)
                    return kSkip;
                envAddPass(e);
            } else {
                damagePass();
            }
        } else if (pass == 0) {
            if (envOn) {
                bindPair(T0, L, e, kTexEnvAdd);
                *uv1 = c2;
            } else {
                bind(T0, L);
            }
            *uv0 = c0;
            envColor = kBlack;
            fade = false;
        } else if (pass == 1) {
            damagePass();
        } else {
            return kEnd;
        }
        break;
    }
    case 30:
        // Damage is pass 2 with or without reflections. When they are off, pass 0 is skipped
        // rather than ended, so that pass 1 can still draw the base.
        if (pass == 2) {
            damagePass();
        } else if (envOn) {
            if (pass == 0) {
                bind(E[2], kTexEnvModulate);
                *uv0 = c2;
                envColor = kWhite;
            } else {
                baseLayer();
                blendWith(kBlendOneInvSrcAlpha);
                fade = false;
            }
        } else {
            if (pass == 0)
                return kSkip;
            depthWrite(1);
            baseLayer();
        }
        break;
    case 31:
        if (pass != 0)
            return kEnd;
        // The kind is drawn in two calls. The unsorted one keeps nearly solid texels, above 0.85
        // of the opacity, and writes depth. The sorted one blends the soft edges down to 0.1; its
        // strict less test rejects texels the first call has already drawn at the same depth.
        if (sorted) {
            alphaRef(alpha * 0.1f);
            bind(T0, L);
            depthWrite(0);
            cull(1);
            *uv0 = c0;
            envColor = kBlack;
            blendWith(kBlendSrcAlphaInvSrcAlpha);
            depthFunc = kDepthLess;
        } else {
            alphaRef(alpha * 0.85f);
            bind(T0, L);
            depthWrite(1);
            cull(1);
            *uv0 = c0;
            envColor = kBlack;
        }
        break;
    case 32:
        if (pass == 0) {
            baseLayer();
        } else if (pass == 1) {
            bind(T1, L);
            *uv0 = c0;
            blendWith(kBlendSrcAlphaInvSrcAlpha);
            fade = false;
            *colorHasAlpha = 1;
        } else {
            return kEnd;
        }
        break;
    case 34:
        if (pass == 0) {
            if (noEnv)
                return kSkip;
            // The reflection is added to what lies behind the item, and pass 1 then blends the
            // translucent base over it.
            envAddPass(E[1]);
        } else if (pass == 1) {
            translucent();
            *uv0 = c0;
            bind(T0, kTexEnvModulate);
        } else {
            return kEnd;
        }
        break;
    case 35:
        if (pass == 0) {
            bind(T0, L);
            *uv0 = c0;
        } else if (pass == 1) {
            if (flags & kItemNoDetail)
                return kSkip;
            bind(T1, kTexEnvReplace);
            *uv0 = c1;
            // This blend yields twice the product of both colours, so a detail value of 0.5 leaves
            // the base unchanged. Detail 0.75 over base 0.4 gives 0.6.
            blendWith(kBlendDestColorSrcColor);
            fade = false;
        } else {
            return kEnd;
        }
        break;
    default:
        // 7, 8, 9, 33 and the kinds above 35: drawn with the working state.
        break;
    }

apply:
    if (m_caps.hasClipVolumeHint) {
        // Items that may cross the clip volume ask for exact clipping and the others for speed.
        // The hint is sent only when it changes.
        const int fastest = (flags & kItemMayClip) ? 0 : 1;
        if (fastest != m_clipHintFastest) {
            m_gl.glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, fastest ? GL_FASTEST : GL_NICEST);
            m_clipHintFastest = fastest;
        }
    }
    if (fade) {
        blend = true;
        // Overrides the mode chosen above, which is why the layered passes clear fade for
        // themselves.
        blendMode = kBlendSrcAlphaInvSrcAlpha;
        *colorHasAlpha = 1;
    }
    SetRenderStateCached(kStateBlend, blend ? 1 : 0);
    if (blend)
        SetBlendCached(blendMode);
    SetRenderStateCached(kStateAlphaTest, alphaTest ? 1 : 0);
    SetRenderStateCached(kStateFog, fogOn ? 1 : 0);
    if (envColor >= 0)
        SetTexEnvColor(envColor);
    if (m_depthFunc != depthFunc)
        SetDepthFunc(depthFunc);
    return 0;
}

// ---- Render states -----------------------------------------------------------------------------------

void YRendGL::SetRenderState(int id, int value)
{
    YRend::SetRenderState(id, value);
    // Depth writing has its own GL call and is no glEnable capability, so it must not reach
    // ApplyCapability.
    if (id == kStateDepthWrite) {
        m_gl.glDepthMask(value ? GL_TRUE : GL_FALSE);
        return;
    }
    if (id == kStateMultisample) {
        if (m_settings.antialias == 0)
            return;
        GLenum cap = 0;
        // The ARB and EXT extensions share one enum value, so a single name covers both.
        if (m_caps.hasArbMultisample || m_caps.hasExtMultisample)
            cap = GL_MULTISAMPLE_ARB;
        else if (m_caps.has3dfxMultisample)
            cap = GL_MULTISAMPLE_3DFX;
        if (!cap)
            return;
        if (value) {
            m_gl.glEnable(cap);
            if (m_caps.hasMultisampleFilterHint)
                m_gl.glHint(GL_MULTISAMPLE_FILTER_HINT_NV, m_settings.antialiasQuincunx ? GL_NICEST : GL_FASTEST);
        } else {
            m_gl.glDisable(cap);
        }
        return;
    }
    ApplyCapability(id, value);
    // Fog parameters are sent when fog is switched on. A change of environment while it stays on
    // needs another call to ApplyFog.
    if (id == kStateFog && value)
        ApplyFog();
}

void YRendGL::ApplyFog()
{
    const YRendEnvironment defaults;
    const YRendEnvironment* envp = m_host->Environment();
    const YRendEnvironment& env = envp ? *envp : defaults;
    const float f = m_fogOverride;
    GLfloat color[4];
    // A nonzero override ignores the environment's mode, density and colour and scales a fixed
    // tint. At 0.5 the colour is 0.5, 0.437, 0.3565.
    if (f != 0.0f) {
        m_gl.glFogi(GL_FOG_MODE, static_cast<GLint>(GL_EXP2));
        m_gl.glFogf(GL_FOG_DENSITY, 0.017f);
        color[0] = f;
        color[1] = 0.874f * f;
        color[2] = 0.713f * f;
    } else {
        static constexpr GLenum kModes[3] = {GL_LINEAR, GL_EXP, GL_EXP2};
        // The mode is stored as a float, so it is rounded and clamped to stay inside kModes: 1.6
        // picks GL_EXP2 and -3 picks GL_LINEAR.
        long mode = std::lround(env.fogMode);
        mode = mode < 0 ? 0 : (mode > 2 ? 2 : mode);
        m_gl.glFogi(GL_FOG_MODE, static_cast<GLint>(kModes[mode]));
        m_gl.glFogf(GL_FOG_DENSITY, env.fogDensity);
        color[0] = env.fogColor[0];
        color[1] = env.fogColor[1];
        color[2] = env.fogColor[2];
    }
    const float viewDistance = m_host->ViewDistance();
    // The range is a fraction of the view distance: 0.2 and 0.8 at distance 1000 give 200 and 800.
    // GL uses start and end in linear mode only, and density only in the exponential ones.
    m_gl.glFogf(GL_FOG_START, viewDistance * env.fogRange[0]);
    m_gl.glFogf(GL_FOG_END, viewDistance * env.fogRange[1]);
    // Fog changes red, green and blue but not a fragment's alpha, so this fourth value does not
    // affect blending.
    color[3] = 0.3f;
    m_gl.glFogfv(GL_FOG_COLOR, color);
}

void YRendGL::PolygonOffsetOn()
{
    if (m_gl.glPolygonMode)
        m_gl.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (m_gl.glPolygonOffset) {
        // Negative values pull the lines towards the viewer, so they win the depth test against
        // the same surface drawn filled. PolygonOffsetOff must follow, or later geometry is drawn
        // as shifted lines.
        m_gl.glPolygonOffset(-2.0f, -2.0f);
        m_gl.glEnable(GL_POLYGON_OFFSET_FILL);
        m_gl.glEnable(GL_POLYGON_OFFSET_LINE);
    }
}

void YRendGL::PolygonOffsetOff()
{
    if (m_gl.glPolygonMode)
        m_gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (m_gl.glPolygonOffset) {
        m_gl.glPolygonOffset(0.0f, 0.0f);
        m_gl.glDisable(GL_POLYGON_OFFSET_FILL);
        m_gl.glDisable(GL_POLYGON_OFFSET_LINE);
    }
}

void YRendGL::SetTexEnvFloat()
{
    if (!m_settings.lodBiasSupported)
        return;
    for (int h = 0; h < static_cast<int>(m_textures.size()); ++h) {
        const TextureRecord& t = m_textures[static_cast<size_t>(h)];
        // The index is the texture handle, so free slots are passed over, as are textures flagged
        // to keep out of the bias. The last texture visited stays bound on the selected unit.
        if (!t.inUse || (t.flags & kTexNoLodBias))
            continue;
        BindTexture(h);
        m_gl.glTexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, m_settings.lodBias);
    }
}
