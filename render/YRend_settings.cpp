// The renderer settings of sections "particles", "rend", "text" and
// "screenShot". Every value is read with the store's getters, which write
// the default back when a key is missing. The back ends read their own
// section after this base part.

#include "render/YRend.h"

#include "core/YConfig.h"
#include "render/YRendHost.h"
#include "render/YRendKeys.h"

void YRend::ReadSettings(int refreshOnly)
{
    YConfig& c = *m_host->Config();
    YRendSettings& s = m_settings;

    if (!refreshOnly) {
        s.particleAmount[0] = Read(c, rendkeys::kParticleAmount1);
        s.particleAmount[1] = Read(c, rendkeys::kParticleAmount2);
        s.particleAmount[2] = Read(c, rendkeys::kParticleAmount3);
        s.lens = Read(c, rendkeys::kLens);
        s.micro = Read(c, rendkeys::kMicro);
        s.damage = Read(c, rendkeys::kDamage);
        s.dither = Read(c, rendkeys::kDither);
        s.hl = Read(c, rendkeys::kHighlights);
        s.useCubeMaps = Read(c, rendkeys::kCubeMaps);
        // The LOD bias applies to race textures only; the menus never create the key.
        s.lodBias = m_host->IsRaceRunning() ? Read(c, rendkeys::kLodBias) : 0.0f;
        s.textures16 = Read(c, rendkeys::kTextures16);
        if (s.textures16 == -1) {
            // -1 follows the display: 16-bit textures on a 15- or 16-bit mode.
            const YDisplayMode* mode = GetCurrentMode();
            s.textures16 = mode && (mode->bitsPerPixel == 15 || mode->bitsPerPixel == 16) ? 1 : 0;
        }
        s.textures16Dither = Read(c, rendkeys::kTextures16Dither);
        s.objectsLighted = Read(c, rendkeys::kObjectsLighted);
        s.floatColor = Read(c, rendkeys::kFloatColor);
        // Capabilities the back ends set again from the device.
        s.colorBytesRGB = 0;
        s.meshVertexArrays = 0;
        s.preTransform = 0;
        s.preTransformSemi = 0;
        s.fullscreenGamma = 0;
        s.mipMode = Read(c, rendkeys::kMipMode);
        s.mipModeB = s.mipMode;
        s.mipMode2D = Read(c, rendkeys::kMipMode2D);
        s.minMode = Read(c, rendkeys::kMinMode);
        s.magMode = Read(c, rendkeys::kMagMode);
        s.anisotropic = Read(c, rendkeys::kAnisotropic);
        s.usePresets = Read(c, rendkeys::kUsePresets);
        s.singleTexture = 0;
        s.screenshotSamples = Read(c, rendkeys::kScreenshotSamples);
        s.autoMicro = Read(c, rendkeys::kAutoMicro);
        s.autoMicroScale = Read(c, rendkeys::kAutoMicroScale);
        s.multitexture = 0;
    }

    const int amount = Read(c, rendkeys::kParticleLevel);
    s.particleLevel = amount < 0 ? 0 : (amount > 3 ? 3 : amount);
    const int env = Read(c, rendkeys::kEnv);
    s.env = s.voodoo2 ? 0 : env;  // the stored value is kept
    s.specialEffects = Read(c, rendkeys::kSpecialEffects);
    s.gamma = Read(c, rendkeys::kGamma);
    s.brightness = Read(c, rendkeys::kBrightness);
    s.contrast = Read(c, rendkeys::kContrast);
}

void YRend::ApplyLodBias()
{
    // The LOD bias applies to race textures only; the menus never create the key.
    m_settings.lodBias = m_host->IsRaceRunning() ? Read(*m_host->Config(), rendkeys::kLodBias) : 0.0f;
    SetTexEnvFloat();
}
