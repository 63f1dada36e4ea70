// The renderer settings of sections "particles", "rend", "text" and
// "screenShot". Every value is read with the store's getters, which write
// the default back when a key is missing. The back ends read their own
// section after this base part.

#include "core/YConfig.h"
#include "render/YRend.h"
#include "render/YRendHost.h"

void YRend::ReadSettings(int refreshOnly)
{
    YConfig& c = *m_host->Config();
    YRendSettings& s = m_settings;

    if (!refreshOnly) {
        s.particleAmount[0] = c.GetFloat("particles", "amount1", 1.0f);
        s.particleAmount[1] = c.GetFloat("particles", "amount2", 2.5f);
        s.particleAmount[2] = c.GetFloat("particles", "amount3", 4.0f);
        s.lens = c.GetInt("rend", "lens", 1);
        s.micro = c.GetInt("text", "micro", 1);
        s.damage = c.GetInt("text", "damage", 1);
        s.dither = c.GetInt("rend", "dither", 1);
        s.hl = c.GetInt("rend", "HL", 1);
        s.useCubeMaps = c.GetInt("rend", "useCubeMaps", 1);
        // The LOD bias applies to race textures only; the menus never create the key.
        s.lodBias = m_host->IsRaceRunning() ? c.GetFloat("text", "LODBias", 0.0f) : 0.0f;
        s.textures16 = c.GetInt("text", "16bits", 0);
        if (s.textures16 == -1) {
            // -1 follows the display: 16-bit textures on a 15- or 16-bit mode.
            const YDisplayMode* mode = GetCurrentMode();
            s.textures16 = mode && (mode->bitsPerPixel == 15 || mode->bitsPerPixel == 16) ? 1 : 0;
        }
        s.textures16Dither = c.GetInt("text", "16bitsDither", 1);
        s.objectsLighted = c.GetInt("rend", "objectsLighted", 1);
        s.floatColor = c.GetInt("rend", "floatColor", 1);
        // Capabilities the back ends set again from the device.
        s.colorBytesRGB = 0;
        s.meshVertexArrays = 0;
        s.preTransform = 0;
        s.preTransformSemi = 0;
        s.fullscreenGamma = 0;
        s.mipMode = c.GetInt("text", "mipMode", 2);
        s.mipModeB = s.mipMode;
        s.mipMode2D = c.GetInt("text", "mipMode2D", 2);
        s.minMode = c.GetInt("text", "minMode", 1);
        s.magMode = c.GetInt("text", "magMode", 1);
        s.anisotropic = c.GetFloat("text", "anisotropic", 8.0f);
        s.usePresets = c.GetInt("rend", "usePresets", 1);
        s.singleTexture = 0;
        s.screenshotSamples = c.GetInt("screenShot", "samples", 1);
        s.autoMicro = c.GetInt("rend", "autoMicro", 1);
        s.autoMicroScale = c.GetFloat("rend", "autoMicroScale", 0.5f);
        s.multitexture = 0;
    }

    const int amount = c.GetInt("particles", "amount", 3);
    s.particleLevel = amount < 0 ? 0 : (amount > 3 ? 3 : amount);
    const int env = c.GetInt("text", "env", 1);
    s.env = s.voodoo2 ? 0 : env;  // the stored value is kept
    s.specialEffects = c.GetInt("rend", "specialEffects", 1);
    s.gamma = c.GetInt("rend", "gamma", 10);
    s.brightness = c.GetInt("rend", "brightness", 10);
    s.contrast = c.GetInt("rend", "contrast", 10);
}
