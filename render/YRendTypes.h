#pragma once
// Records and codes shared by the renderer interface and both back ends:
// the immediate-mode vertex, the engine's render-state ids, blend modes,
// depth functions and texture environments, the settings-and-capabilities
// record, and what the renderer reads of a camera view.

#include <cstdint>

#include "core/YMatrix34.h"

/// The immediate-mode vertex, 24 bytes, consumed unchanged by the back ends.
struct YRendVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;  ///< current transform; pixels in 2D
    uint32_t color = 0;                  ///< 0xAARRGGBB (bytes blue, green, red, alpha)
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(YRendVertex) == 24, "the back ends consume 24-byte vertices");

/// Primitive types of BeginPrimitive.
enum YRendPrimitive : int32_t {
    kPrimLineStrip = 0,
    kPrimLineList = 1,
    kPrimLineLoop = 2,  ///< EndPrimitive repeats the first vertex's index
    kPrimTriangleList = 3,
    kPrimTriangleStrip = 4,
    kPrimTriangleFan = 5,
    kPrimQuads = 6,  ///< four vertices each, drawn as triangles 0-1-2 and 0-2-3
};

/// Engine render-state ids (SetRenderState); values are 0 off, 1 on.
enum YRendStateId : int32_t {
    kStateBlend = 0,
    kStateCull = 1,
    kStateDepthTest = 2,
    kStateAlphaTest = 3,
    kStateScissor = 4,  ///< OpenGL only
    kStateDither = 5,
    kStateFog = 6,  ///< switching on loads the level's fog parameters
    kStateUnused7 = 7,
    kStateMultisample = 8,
    kStateDepthWrite = 9,
    kRenderStateCount = 10,
};

/// Blend modes (SetBlend): source and destination factors.
enum YRendBlend : int32_t {
    kBlendZeroOne = 0,
    kBlendOneZero = 1,
    kBlendSrcAlphaOne = 2,
    kBlendSrcAlphaInvSrcAlpha = 3,
    kBlendInvSrcAlphaSrcAlpha = 4,
    kBlendOneOne = 5,
    kBlendZeroInvSrcAlpha = 6,
    kBlendOneInvSrcAlpha = 7,
    kBlendDestColorSrcColor = 8,
};

/// Depth functions (SetDepthFunc).
enum YRendDepthFunc : int32_t {
    kDepthAlways = 0,
    kDepthLessEqual = 1,
    kDepthLess = 2,
    kDepthEqual = 3,
    kDepthGreater = 4,
    kDepthGreaterEqual = 5,
};

/// Texture environments (SetTexEnv; OpenGL only).
enum YRendTexEnv : int32_t {
    kTexEnvModulate = 0,
    kTexEnvDecal = 1,
    kTexEnvBlend = 2,
    kTexEnvReplace = 3,
    kTexEnvAdd = 4,
};

/// The capabilities-and-settings record. ReadSettings fills the settings
/// from the configuration store; the back ends fill the capabilities when
/// an adapter is selected or the device starts. The scene, effect and menu
/// code read it through YRend::Settings().
struct YRendSettings {
    // Capabilities (back ends).
    int32_t maxTextureSize = 0;      ///< edge the device reports
    int32_t maxTextureSizeReal = 0;  ///< largest edge the device really accepts
    int32_t lodBiasSupported = 0;
    float lodBiasMax = 0.0f;         ///< 8.0 where supported
    float lodBiasMin = 0.0f;         ///< -8.0 where supported
    int32_t compressedTextures = 0;  ///< block-compressed textures
    int32_t gammaCalibration = 0;
    int32_t fullscreenGamma = 0;
    int32_t textureUnits = 0;
    int32_t multitexture = 0;
    int32_t stencil = 0;
    int32_t antialiasAvailable = 0;  ///< any multisampling
    int32_t antialias2 = 0;          ///< 2 samples
    int32_t antialias4 = 0;          ///< 4 samples
    int32_t quincunx = 0;            ///< a quincunx multisample filter (OpenGL)
    int32_t antialias = 0;           ///< chosen level: 0 off, 1 two samples, 2 four ("rend"/"antialias")
    int32_t antialiasQuincunx = 0;   ///< "rend"/"antialiasQuincunx"
    int32_t depth16 = 0;             ///< depth buffer of 16 bits or fewer
    int32_t preTransform = 0;        ///< vertex-count limit of processor transform, opaque kinds
    int32_t preTransformSemi = 0;    ///< the same for blended kinds
    int32_t voodoo2 = 0;             ///< OpenGL card quirk: environment mapping off

    // Settings read on every ReadSettings.
    int32_t particleLevel = 0;  ///< "particles"/"amount", 0..3; 0 turns particles off
    int32_t env = 0;            ///< environment mapping ("text"/"env"; 0 on a Voodoo2)
    int32_t specialEffects = 0;
    int32_t gamma = 0;
    int32_t brightness = 0;
    int32_t contrast = 0;

    // Settings of the full read only.
    float particleAmount[3] = {};  ///< density factors of particle levels 1..3
    int32_t lens = 0;
    float tint = 0.0f;   ///< tint amount of the view being drawn (its player's screen flash)
    int32_t micro = 0;   ///< detail textures
    int32_t damage = 0;  ///< damage textures
    int32_t dither = 0;  ///< BeginFrame sets render state 5 from it
    int32_t hl = 0;
    int32_t useCubeMaps = 0;
    float lodBias = 0.0f;  ///< read only while a race runs
    int32_t textures16 = 0;
    int32_t textures16Dither = 0;
    int32_t objectsLighted = 0;
    int32_t floatColor = 0;        ///< vertex colours as 4 floats (stride 16) instead of 4 bytes
    int32_t colorBytesRGB = 0;     ///< capability word the back ends set after floatColor (OpenGL: 1)
    int32_t meshVertexArrays = 0;  ///< capability word the back ends set after that (OpenGL: 0)
    int32_t mipMode = 0;           ///< mipmap mode of 3D textures, first texture class
    int32_t mipModeB = 0;          ///< the same value for the second texture class
    int32_t mipMode2D = 0;         ///< 0: canvas textures get no mipmaps
    int32_t minMode = 0;
    int32_t magMode = 0;
    float anisotropic = 0.0f;
    int32_t usePresets = 0;
    int32_t singleTexture = 0;  ///< OpenGL card quirk; the full read clears it
    int32_t screenshotSamples = 0;
    int32_t autoMicro = 0;
    float autoMicroScale = 0.0f;
};

/// What the renderer reads of a camera view. The scene's view derives from
/// it.
struct YRendView {
    YMatrix34 camera{};      ///< the camera's transform; the renderer uses its rotation
    float position[3] = {};  ///< camera position in the world
    /// The clip planes, seven floats each: the normal, the absolute values
    /// of its components, the distance d; a point p is inside when
    /// normal · p >= d. Order: 0 near, 1 left, 2 right, 3 far, 4 top,
    /// 5 bottom. The sky box test uses the normals of planes 0, 1, 2 and 4.
    float planes[6][7] = {};
};

/// A glow record of a view: half size, a view-space point, a colour and one
/// value the glow quads do not read.
struct YGlowRecord {
    float half = 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
    float extra = 0.0f;
};
