// Extensions, capabilities and card quirks: which optional features the
// back end may use on the current context, and the per-board workarounds
// with the default device state of a new context.

#include "render/gl/YRendGL.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/YLog.h"

namespace {

using namespace plat;

/// The version string's major.minor, 0.0 when it cannot be read.
void ParseVersion(const char* v, int* major, int* minor)
{
    *major = 0;
    *minor = 0;
    // A null string skips the parse and leaves both numbers at zero. The scan stops after the
    // second number, so "1.2.3 build" yields 1 and 2, and a string with only a major number keeps
    // minor at 0.
    if (v)
        std::sscanf(v, "%d.%d", major, minor);
}

bool VersionAtLeast(int major, int minor, int wantMajor, int wantMinor)
{
    // The minor number counts only when the majors are equal: 2.0 satisfies a wanted 1.2 although
    // 0 is less than 2.
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

bool StartsWithNoCase(const char* s, const char* prefix)
{
    if (!s)
        return false;
    // No length check is needed: if s is the shorter string, its terminator differs from the
    // prefix character and ends the loop. The casts matter because tolower is undefined for
    // negative char values.
    for (; *prefix; ++s, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*s)) != std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

bool EqualsNoCase(const char* s, const char* t)
{
    // With equal lengths, the prefix test becomes a full comparison. Only s may be null; t goes
    // straight to strlen.
    return s && std::strlen(s) == std::strlen(t) && StartsWithNoCase(s, t);
}

bool Contains(const char* s, const char* part) { return s && std::strstr(s, part) != nullptr; }

const char* GlString(const GlEntryPoints& gl, GLenum name)
{
    // The result is null when the entry point is not loaded, and the driver itself may return
    // null, so users of this string have to accept null.
    return gl.glGetString ? reinterpret_cast<const char*>(gl.glGetString(name)) : nullptr;
}

}  // namespace

bool YRendGL::HasGlExtension(const char* name) const
{
    // The GL string is fetched anew on each call, so the context must be current; the WGL list
    // comes from the stored member and is passed as null when there is none.
    GlExtensionStrings strings;
    strings.gl = GlString(m_gl, GL_EXTENSIONS);
    strings.wgl = m_hasWglExtensions ? m_wglExtensions.c_str() : nullptr;
    return name && plat::HasGlExtension(strings, name);
}

// Rebuilds m_caps from nothing and refreshes the related settings, so any flag changed by hand
// afterwards is lost on the next call. The context must be current, because the strings, limits
// and function addresses are all asked of it.
int YRendGL::LoadGlExtensions()
{
    GlExtensionStrings strings;
    strings.gl = GlString(m_gl, GL_EXTENSIONS);
    strings.wgl = m_hasWglExtensions ? m_wglExtensions.c_str() : nullptr;
    // Fetches an advertised extension's functions; true when it is advertised.
    const auto load = [&](const char* name) {
        if (!plat::HasGlExtension(strings, name))
            return false;
        // An advertised extension can still leave a pointer null, since the lookup may fail. That
        // is why the code below tests the pointers it needs after load succeeds, and why load must
        // stand first in each && chain.
        plat::LoadGlExtension(m_gl, strings, name, m_gl.wglGetProcAddress);
        return true;
    };
    const auto has = [&](const char* name) { return plat::HasGlExtension(strings, name); };

    YRendGLCaps& c = m_caps;
    YRendSettings& s = m_settings;
    c = YRendGLCaps{};
    // The settings are not covered by the reset of m_caps, so the fallbacks are written by hand.
    // The LOD bias limits are not reset and mean something only while lodBiasSupported is 1.
    s.textureUnits = 1;
    s.lodBiasSupported = 0;

    // Core versions: 1.1 brings texture objects and BGRA, 1.2 edge clamping.
    int major = 0, minor = 0;
    ParseVersion(GlString(m_gl, GL_VERSION), &major, &minor);
    const bool is11 = VersionAtLeast(major, minor, 1, 1);
    const bool is12 = VersionAtLeast(major, minor, 1, 2);
    c.hasTextureObject = is11 || has("GL_EXT_texture_object");
    c.hasBgra = is11 || has("GL_EXT_bgra");

    c.hasPackedPixels = has("GL_EXT_packed_pixels");
    c.hasAnisotropic = has("GL_EXT_texture_filter_anisotropic");
    if (c.hasAnisotropic) {
        // Starting at 1 means a failed query turns anisotropy off instead of reading garbage. A
        // configured 8 on a driver with a limit of 2 gives 2.
        GLfloat most = 1.0f;
        m_gl.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        s.anisotropic = std::min(m_configuredAnisotropy, most);
    } else {
        s.anisotropic = 1.0f;
    }
    c.hasEdgeClamp = is12 || has("GL_EXT_texture_edge_clamp") || has("GL_SGIS_texture_edge_clamp");

    if (m_useVertexArray) {
        // The four array functions are required together, while a missing draw function clears
        // just its own flag. The EXT branch leaves hasCoreVertexArrays at 0, which tells the two
        // sets of entry points apart.
        if (m_gl.glArrayElement && m_gl.glColorPointer && m_gl.glTexCoordPointer && m_gl.glVertexPointer) {
            c.hasVertexArrays = c.hasCoreVertexArrays = 1;
            c.hasDrawArrays = m_gl.glDrawArrays != nullptr;
            c.hasDrawElements = m_gl.glDrawElements != nullptr;
        } else if (load("GL_EXT_vertex_array")) {
            if (m_gl.glArrayElementEXT && m_gl.glColorPointerEXT && m_gl.glTexCoordPointerEXT &&
                m_gl.glVertexPointerEXT) {
                c.hasVertexArrays = 1;
                c.hasDrawArrays = m_gl.glDrawArraysEXT != nullptr;
            }
        }
    }

    if (has("GL_EXT_texture_lod_bias")) {
        s.lodBiasSupported = 1;
        s.lodBiasMin = -8.0f;
        // The preset 2 stands if the query writes nothing. A larger driver limit is capped, so 16
        // becomes 8.
        GLfloat most = 2.0f;
        m_gl.glGetFloatv(GL_MAX_TEXTURE_LOD_BIAS_EXT, &most);
        s.lodBiasMax = std::min(most, 8.0f);
    }

    // Both loads run as separate statements, because joining them with || would skip the second.
    // The cva result is also kept for hasExtCompiledVertexArray further down.
    const bool cva = load("GL_EXT_compiled_vertex_array");
    const bool sgiCva = load("GL_SGI_compiled_vertex_array");
    c.hasCompiledVertexArrays = (cva || sgiCva) && m_gl.glLockArraysEXT && m_gl.glUnlockArraysEXT;

    // Sets multitextureMode: 1 for ARB, 2 for SGIS with a coordinate pointer function, 3 for SGIS
    // without one, 0 for none. SGIS is considered only when ARB is not advertised.
    if (load("GL_ARB_multitexture")) {
        if (m_gl.glClientActiveTextureARB && m_gl.glActiveTextureARB && m_gl.glMultiTexCoord2fARB &&
            m_gl.glMultiTexCoord2fvARB) {
            c.multitextureMode = 1;
            GLint units = 1;
            if (m_gl.glGetIntegerv)
                m_gl.glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
            s.textureUnits = units;
        }
    } else if (load("GL_SGIS_multitexture")) {
        if (m_gl.glMultiTexCoordPointerSGIS && m_gl.glSelectTextureSGIS && m_gl.glSelectTextureCoordSetSGIS &&
            m_gl.glMultiTexCoord2fSGIS && m_gl.glMultiTexCoord2fvSGIS)
            c.multitextureMode = 2;
        else if (m_gl.glSelectTextureSGIS && m_gl.glMultiTexCoord2fSGIS && m_gl.glMultiTexCoord2fvSGIS)
            c.multitextureMode = 3;
        if (c.multitextureMode) {
            GLint units = 1;
            if (m_gl.glGetIntegerv)
                m_gl.glGetIntegerv(GL_MAX_TEXTURES_SGIS, &units);
            s.textureUnits = units;
        }
    }
    // The unit caches hold two units.
    s.textureUnits = std::max(1, std::min(s.textureUnits, static_cast<int32_t>(kUnits)));

    c.hasTransposeMatrix = load("GL_ARB_transpose_matrix") && m_gl.glLoadTransposeMatrixfARB &&
                           m_gl.glLoadTransposeMatrixdARB && m_gl.glMultTransposeMatrixfARB &&
                           m_gl.glMultTransposeMatrixdARB;

    c.hasCubeMap = has("GL_ARB_texture_cube_map") || has("GL_EXT_texture_cube_map");
    c.hasDrawRangeElements = load("GL_EXT_draw_range_elements") && m_gl.glDrawRangeElementsEXT;
    c.hasTexgenReflection = has("GL_NV_texgen_reflection");
    c.hasVertexWeighting = load("GL_EXT_vertex_weighting") && m_gl.glVertexWeightfEXT && m_gl.glVertexWeightfvEXT &&
                           m_gl.glVertexWeightPointerEXT;
    c.hasVertexArrayRange =
        load("GL_NV_vertex_array_range") && m_gl.glFlushVertexArrayRangeNV && m_gl.glVertexArrayRangeNV;
    c.hasRegisterCombiners =
        load("GL_NV_register_combiners") && m_gl.glCombinerParameterfvNV && m_gl.glGetFinalCombinerInputParameterivNV;
    c.hasFogDistance = has("GL_NV_fog_distance");

    c.hasTextureCompression = load("GL_ARB_texture_compression") && m_gl.glCompressedTexImage3DARB &&
                              m_gl.glCompressedTexImage2DARB && m_gl.glCompressedTexImage1DARB &&
                              m_gl.glCompressedTexSubImage3DARB && m_gl.glCompressedTexSubImage2DARB &&
                              m_gl.glCompressedTexSubImage1DARB && m_gl.glGetCompressedTexImageARB;
    c.hasS3tc = has("GL_EXT_texture_compression_s3tc");
    c.hasFxt1 = has("GL_3DFX_texture_compression_FXT1");
    c.hasS3S3tc = has("GL_S3_s3tc");
    // Needs both the generic upload functions and the S3TC format; the FXT1 and S3 flags have no
    // part in it.
    s.compressedTextures = c.hasTextureCompression && c.hasS3tc;

    c.hasSwapControl = load("WGL_EXT_swap_control") && m_gl.wglSwapIntervalEXT && m_gl.wglGetSwapIntervalEXT;
    c.hasWglExtensionsString = load("WGL_EXT_extensions_string") && m_gl.wglGetExtensionsStringEXT;

    c.hasWglPixelFormatExt = load("WGL_EXT_pixel_format") && m_gl.wglGetPixelFormatAttribivEXT &&
                             m_gl.wglGetPixelFormatAttribfvEXT && m_gl.wglChoosePixelFormatEXT;
    c.hasWglAllocateMemory = load("WGL_NV_allocate_memory") && m_gl.wglAllocateMemoryNV && m_gl.wglFreeMemoryNV;
    c.hasWglPixelFormatArb = load("WGL_ARB_pixel_format") && m_gl.wglGetPixelFormatAttribivARB &&
                             m_gl.wglGetPixelFormatAttribfvARB && m_gl.wglChoosePixelFormatARB;

    c.hasArbMultisample = has("WGL_ARB_multisample");
    c.has3dfxMultisample = has("WGL_3DFX_multisample");
    c.hasExtMultisample = load("WGL_EXT_multisample") && m_gl.wglSampleMaskEXT && m_gl.wglSamplePatternEXT;
    c.hasMultisampleFilterHint = has("GL_NV_multisample_filter_hint");
    // Multisampling needs two things at once: a WGL pixel format extension through which to choose
    // such a format, and one of the multisample extensions.
    const int aa = (c.hasWglPixelFormatArb || c.hasWglPixelFormatExt) &&
                   (c.hasArbMultisample || c.has3dfxMultisample || c.hasExtMultisample);
    s.antialiasAvailable = s.antialias2 = s.antialias4 = aa;
    s.quincunx = aa && c.hasMultisampleFilterHint ? 1 : 0;

    c.hasExtCompiledVertexArray = cva;
    c.hasIndexArrayFormats = has("GL_EXT_index_array_formats");
    c.hasPointParameters = has("GL_EXT_point_parameters");
    c.hasPolygonOffset = has("GL_EXT_polygon_offset");
    c.hasReferencePlane = has("GL_SGIX_reference_plane");
    c.hasSprite = has("GL_SGIX_sprite");
    c.hasSubtexture = has("GL_EXT_subtexture");
    c.hasExtTexture = has("GL_EXT_texture");
    c.hasClipVolumeHint = has("GL_EXT_clip_volume_hint");

    // Without coordinate sets the SGIS units cannot feed arrays.
    if (c.multitextureMode == 3)
        c.hasVertexArrays = 0;
    // Tested after the clamp, and textureUnits is still 1 when no multitexture mode was found, so
    // this also covers mode 0.
    s.multitexture = s.textureUnits > 1;
    return 1;
}

// Returns 0 for the software renderer before any capability or state is touched, otherwise 1. The
// order is fixed: detect capabilities, take away what the board cannot use, then set the default
// state.
int YRendGL::ApplyGlCardQuirks()
{
    const char* vendor = GlString(m_gl, GL_VENDOR);
    const char* renderer = GlString(m_gl, GL_RENDERER);
    // Null strings match neither test, so a driver that reports no names is let through.
    if (StartsWithNoCase(vendor, "GDI") || EqualsNoCase(renderer, "GDI Generic")) {
        YLog("rendGL", "refusing the system's software renderer");
        return 0;
    }
    // Has to come before the board checks, since it resets m_caps and would bring back the flags
    // they clear.
    LoadGlExtensions();

    YRendSettings& s = m_settings;
    s.voodoo2 = 0;
    // Boards are recognised by case-sensitive substrings of the renderer name, and only when
    // presets are on. Otherwise the detected capabilities stay as they are.
    if (s.usePresets) {
        if (Contains(renderer, "3Dfx Interactive Voodoo2(tm)"))
            s.voodoo2 = 1;
        if (Contains(renderer, "Radeon VE DDR") || Contains(renderer, "Radeon 7000 DDR"))
            m_caps.hasDrawElements = 0;
        if (Contains(renderer, "RAGE 128 Pro")) {
            m_caps.hasCompiledVertexArrays = 0;
            s.mipMode = s.mipModeB = 1;
            s.minMode = 0;
            s.magMode = 1;
        }
        if (Contains(renderer, "3Dfx/Voodoo4")) {
            m_caps.hasDrawElements = 0;
            m_deleteContextAtStop = 0;
        }
        if (Contains(renderer, "3Dfx/Voodoo3")) {
            m_caps.hasCompiledVertexArrays = 0;
            s.singleTexture = 1;
        }
    }

    // Default device state.
    if (m_depthFunc != kDepthLessEqual)
        SetDepthFunc(kDepthLessEqual);
    SetRenderStateCached(kStateCull, 1);
    SetRenderStateCached(kStateDepthTest, 1);
    m_gl.glCullFace(GL_BACK);
    m_gl.glDisable(GL_NORMALIZE);

    const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
    const GLenum gens[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
    for (int i = 0; i < 4; ++i) {
        // Builds identity planes: for i = 2 the plane is 0, 0, 1, 0, so R takes the z coordinate
        // unchanged. OpenGL transforms an eye plane by the inverse of the modelview matrix current
        // at this call, so that matrix affects the stored value.
        GLint plane[4] = {0, 0, 0, 0};
        plane[i] = 1;
        m_gl.glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        m_gl.glTexGeniv(coords[i], GL_OBJECT_PLANE, plane);
        m_gl.glTexGeniv(coords[i], GL_EYE_PLANE, plane);
    }
    // Generation is left off; the modes and planes above take effect only once a coordinate is
    // enabled.
    for (GLenum g : gens)
        m_gl.glDisable(g);

    SetColor3(1.0f, 1.0f, 1.0f);
    m_gl.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    // The reported size, then the largest square the driver really accepts.
    GLint reported = 256;
    if (m_gl.glGetIntegerv)
        m_gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &reported);
    GLint acceptedW = 0, acceptedH = 0;
    for (int size = 4096; size >= 1; size /= 2) {
        // A proxy upload checks the size without storing an image, and a refused size reads back
        // as width and height 0. Going down from 4096, the first accepted size is the largest
        // power of two tried.
        m_gl.glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGB5, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        GLint w = 0, h = 0;
        m_gl.glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        m_gl.glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        if (w > 0 && h > 0) {
            acceptedW = w;
            acceptedH = h;
            break;
        }
    }
    s.maxTextureSize = reported;
    // With 2048 reported and 1024 accepted, this is 1024 while maxTextureSize stays 2048. If every
    // proxy is refused, the reported size is used.
    s.maxTextureSizeReal = acceptedW > 0 ? std::min({reported, acceptedW, acceptedH}) : reported;

    SetRenderStateCached(kStateScissor, 1);
    SetRenderStateCached(kStateDither, s.dither);
    // Rows are read as tightly packed. With the default alignment of 4, a row of three RGB byte
    // texels would be taken as 12 bytes long instead of 9, skewing the image.
    if (m_gl.glPixelStorei)
        m_gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_gl.glDisable(GL_NORMALIZE);
    ResetStateCache();
    SetColor3(1.0f, 1.0f, 1.0f);
    SetTexEnvColor(0);
    SetTextureStageCached(1);
    DisableState(kStateFog);

    // The flag is set only when wglSwapIntervalEXT was found, so the pointer needs no test of its
    // own.
    if (m_caps.hasSwapControl)
        m_gl.wglSwapIntervalEXT(m_swapControl);
    return 1;
}
