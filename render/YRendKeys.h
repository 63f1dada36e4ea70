/*
 * Ties names in the configuration store to typed compile-time constants, so that a section, a key
 * name and a default are spelled in one place. A number's row gives the section, the name, the
 * default, the lowest and highest value and a description; a string's row has no bounds. Nothing
 * here reads the store or keeps state: YRend's ReadSettings fills YRendSettings from it, some
 * fields on every call and others only on a full read. Constexpr objects at namespace scope have
 * internal linkage, so several source files can include the header without clashing at link time.
 */
#pragma once
// The configuration keys the renderer, its back ends and the texture
// manager read: sections "rend", "rendGL", "text", "particles" and
// "screenShot".

#include "core/YConfigKey.h"

namespace rendkeys {

// Particles.
constexpr YFloatKey kParticleAmount1{"particles", "amount1", 1.0f, 0.0f, 100.0f, "particle scale at level 1"};
constexpr YFloatKey kParticleAmount2{"particles", "amount2", 2.5f, 0.0f, 100.0f, "particle scale at level 2"};
constexpr YFloatKey kParticleAmount3{"particles", "amount3", 4.0f, 0.0f, 100.0f, "particle scale at level 3"};
// Level n takes its density factor from particleAmount[n - 1]: level 2 uses index 1, by default
// 2.5. Level 0 has no factor and turns particles off.
constexpr YIntKey kParticleLevel{"particles", "amount", 3, 0, 3, "particle level, 0 none to 3 all"};

// Renderer ("rend").
constexpr YIntKey kLens{"rend", "lens", 1, 0, 1, "lens flares"};
// Ends up as render state 5, which BeginFrame sets from the settings record.
constexpr YIntKey kDither{"rend", "dither", 1, 0, 1, "dithering on 16-bit displays"};
constexpr YIntKey kHighlights{"rend", "HL", 1, 0, 1, "specular highlights"};
constexpr YIntKey kCubeMaps{"rend", "useCubeMaps", 1, 0, 1, "cube-map reflections where the device has them"};
constexpr YIntKey kObjectsLighted{"rend", "objectsLighted", 1, 0, 1, "vertex lighting of objects"};
// Fixes the layout of vertex colour arrays: 1 means four floats (stride 16), 0 four bytes. Code
// that fills the arrays must follow the same setting as the code that draws them.
constexpr YIntKey kFloatColor{"rend", "floatColor", 1, 0, 1, "colours passed as floats"};
constexpr YIntKey kUsePresets{"rend", "usePresets", 1, 0, 1, "the card quirk presets"};
constexpr YIntKey kAutoMicro{"rend", "autoMicro", 1, 0, 1, "detail textures scaled with the distance"};
constexpr YFloatKey kAutoMicroScale{"rend", "autoMicroScale", 0.5f, 0.0f, 10.0f, "scale of the automatic detail"};
constexpr YIntKey kSpecialEffects{"rend", "specialEffects", 1, 0, 1, "glows, beams and other effects"};
// Neutral is the middle of the range, leaving ten steps either way; brightness and contrast work
// alike.
constexpr YIntKey kGamma{"rend", "gamma", 10, 0, 20, "gamma, 10 neutral"};
constexpr YIntKey kBrightness{"rend", "brightness", 10, 0, 20, "brightness, 10 neutral"};
constexpr YIntKey kContrast{"rend", "contrast", 10, 0, 20, "contrast, 10 neutral"};
// Counts samples, whereas YRendSettings::antialias holds a level: 1 for two samples, 2 for four.
constexpr YIntKey kAntialias{"rend", "antialias", 1, 0, 16, "multisampling samples wanted, 0 off"};
constexpr YIntKey kAntialiasQuincunx{"rend", "antialiasQuincunx", 1, 0, 1, "quincunx multisampling"};
constexpr YIntKey kUseWinForCapturing{
    "rend", "useWinForCapturing", 1, 0, 1, "screenshots read from the window, not the whole screen"};

// OpenGL back end ("rendGL").
constexpr YIntKey kGLVoodoo{"rendGL", "voodoo", 0, 0, 1, "the 3Dfx driver's limits"};
constexpr YIntKey kGLSwapControl{"rendGL", "swapControl1", 0, 0, 1, "wait for the vertical retrace"};
constexpr YIntKey kGLUseVertexArray{"rendGL", "useVertexArray", 1, 0, 1, "client vertex arrays"};
constexpr YIntKey kGLType{"rendGL", "gltype", 0, 0, 1, "OpenGL driver: 0 the system's, 1 the 3Dfx one"};
// A plain switch here, but the settings field of the same name holds a vertex-count limit, so the
// two are not interchangeable.
constexpr YIntKey kGLPreTransform{"rendGL", "preTransform", 0, 0, 1, "vertices transformed by the processor"};
constexpr YIntKey kGLPreTransformSemi{
    "rendGL", "preTransformSemi", 0, 0, 1, "translucent vertices transformed by the processor"};

// Textures ("text", "path").
constexpr YIntKey kMicro{"text", "micro", 1, 0, 1, "detail textures"};
constexpr YIntKey kDamage{"text", "damage", 1, 0, 1, "damage textures"};
// Goes into the settings record only while a race runs.
constexpr YFloatKey kLodBias{"text", "LODBias", 0.0f, -10.0f, 10.0f, "mip level bias in a race"};
constexpr YIntKey kTextures16{"text", "16bits", 0, -1, 1, "16-bit textures; -1 follows the display"};
constexpr YIntKey kTextures16Dither{"text", "16bitsDither", 1, 0, 1, "dither when textures go to 16 bits"};
constexpr YIntKey kMipMode{"text", "mipMode", 2, 0, 2, "mip filter: 0 none, 1 nearest, 2 linear"};
// At 0, canvas textures get no mipmaps.
constexpr YIntKey kMipMode2D{"text", "mipMode2D", 2, 0, 2, "mip filter of 2D textures"};
constexpr YIntKey kMinMode{"text", "minMode", 1, 0, 1, "minification: 0 nearest, 1 linear"};
constexpr YIntKey kMagMode{"text", "magMode", 1, 0, 1, "magnification: 0 nearest, 1 linear"};
constexpr YFloatKey kAnisotropic{"text", "anisotropic", 8.0f, 1.0f, 16.0f, "anisotropic filtering, 1 off"};
constexpr YIntKey kEnv{"text", "env", 1, 0, 1, "environment maps"};
// The lower bound is -1 to admit the "as mipMode" value; 0 to 2 are real filter modes.
constexpr YIntKey kTextMipFilter{"text", "textMipFilter", -1, -1, 2, "mip filter of text textures, -1 as mipMode"};
constexpr YFloatKey kCarEnv{"text", "carEnv", 0.5f, 0.0f, 1.0f, "strength of the cars' environment map"};
constexpr YIntKey kMaxSize{"text", "maxSize", 512, 1, 8192, "largest texture edge, pixels"};
constexpr YIntKey kYtxMaxSize{"text", "ytxMaxSize", -1, -1, 8192, "largest database texture edge, -1 as maxSize"};
constexpr YIntKey kUseYtx{"text", "useYTX", 1, 0, 1, "read textures from the texture database"};
constexpr YIntKey kUseDxt{"text", "useDXT", 0, 0, 1, "compressed textures on the device"};
constexpr YIntKey kCompressYtx{"text", "compressYTX", 1, 0, 1, "compress new database entries"};
// With 64, an edge of 32 is below the limit and stays uncompressed.
constexpr YIntKey kCompressYtxSize{"text", "compressYTXSize", 64, 1, 8192, "smallest edge compressed"};
constexpr YIntKey kTexturesActive{"text", "active", 1, 0, 1, "textures at all"};
constexpr YIntKey kAlphaTexturesActive{"text", "aactive", 1, 0, 1, "textures with alpha"};
constexpr YFloatKey kBar{"text", "|", 1.0f, 0.0f, 1000.0f, "read and kept; nothing uses it"};
constexpr YStringKey kDatabase{"text", "ytx", "db.ytx", "the texture database, in the texture folder"};
// The value ends in a backslash, so a file name can follow directly; the screenshot folder's
// default has none.
constexpr YStringKey kTextureFolder{"path", "Textures", "$(dir)\\text\\", "the texture folder"};

// Screenshots ("screenShot").
constexpr YStringKey kScreenshotPath{"screenShot", "path", "$(dir)\\screens", "screenshot folder"};
constexpr YIntKey kScreenshotNumber{"screenShot", "num", 0, 0, 9999, "number of the next screenshot"};
// The minimum of 1 keeps the average from dividing by zero frames.
constexpr YIntKey kScreenshotSamples{"screenShot", "samples", 1, 1, 64, "frames averaged per screenshot"};
constexpr YIntKey kScreenshotJpeg{"screenShot", "asJPEG", 0, 0, 1, "1 JPEG, 0 BMP"};

}  // namespace rendkeys
