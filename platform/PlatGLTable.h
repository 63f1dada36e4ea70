/*
 * Declares the data and the loading steps by which the renderer reaches OpenGL: numeric constants,
 * a struct of function pointers and free functions that fill, test and search it. Control runs in
 * a fixed order. LoadGlEntryPoints comes first, because even the functions that create a context
 * are slots of the table; once a context is current, ReadGlExtensionStrings can read its strings,
 * and LoadGlExtension uses them to decide which further slots to fetch. The functions share no
 * state declared here: the caller owns the table and the strings and passes them to each step. A
 * slot must be tested for null before it is called, unless a load has already vouched for it.
 */
#pragma once
// The OpenGL entry-point table: one function pointer per OpenGL or WGL-role
// function the OpenGL back end may call, each named after its function.
//
// The back end never links against a GL library. It fills a GlEntryPoints
// from the driver (LoadGlEntryPoints with plat::GetGLProcAddress) and calls
// everything through it, so a test can fill the same table with functions of
// its own and run the back end without a driver.
//
// Three groups of slots:
//   - every OpenGL 1.1 function, fetched by LoadGlEntryPoints;
//   - the WGL-role functions (pixel format, context, swap, extension string,
//     swap interval), answered by this platform layer under the WGL names and
//     also fetched by LoadGlEntryPoints; their types are ours (PlatGL.h);
//   - the extension functions the back end may use, fetched only through
//     LoadGlExtension, and only when the extension's name is advertised.
//     A driver's lookup answers an address for almost any name, so an
//     address alone proves nothing.
//
// The GL scalar types and the enumerants below are declared here so that code
// outside platform/ never includes a system GL header; never include one in a
// file that includes this header.

#include <cstddef>
#include <string_view>

#include "platform/PlatGL.h"

namespace plat {

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLvoid = void;
using GLbyte = signed char;
using GLshort = short;
using GLint = int;
using GLubyte = unsigned char;
using GLushort = unsigned short;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;

/// Looks up a function by name (GlProc, PlatGL.h); null when unknown.
using GlProcLookup = GlProc (*)(const char* name);

// Enumerants the back end and this layer use.
constexpr GLboolean GL_FALSE = 0;
// Typed as GLboolean, which is one byte, to match the parameters of glDepthMask and glColorMask.
// Functions that write GLboolean results write single bytes, so an array of GLint or GLenum must
// not be passed in their place.
constexpr GLboolean GL_TRUE = 1;
// Zero means that no error flag is set. An error stays recorded until glGetError reads it, so a
// check made late may report a call made much earlier. Clear old flags before the call under test
// if the error is to be pinned on that call.
constexpr GLenum GL_NO_ERROR = 0;
constexpr GLenum GL_INVALID_ENUM = 0x0500;
constexpr GLenum GL_INVALID_VALUE = 0x0501;
constexpr GLenum GL_INVALID_OPERATION = 0x0502;
constexpr GLenum GL_STACK_OVERFLOW = 0x0503;
constexpr GLenum GL_STACK_UNDERFLOW = 0x0504;
constexpr GLenum GL_OUT_OF_MEMORY = 0x0505;

// These are bits, not numbered choices, and glClear takes them joined with OR. Colour and depth
// together give 0x4000 | 0x0100 = 0x4100; adding stencil gives 0x4500. Clearing the buffers in one
// call is the usual way, since drivers may handle combined depth and stencil storage faster like
// that.
constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
constexpr GLbitfield GL_STENCIL_BUFFER_BIT = 0x00000400;
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;

// Primitive modes for glBegin and the draw calls. GL_POINTS is 0, so a mode variable left at zero
// is still a valid mode and draws points without raising an error. The number alone does not
// identify an enumerant: GL_ZERO and GL_NO_ERROR are 0 as well, and the parameter it is passed to
// decides its meaning.
constexpr GLenum GL_POINTS = 0x0000;
constexpr GLenum GL_LINES = 0x0001;
constexpr GLenum GL_LINE_LOOP = 0x0002;
constexpr GLenum GL_LINE_STRIP = 0x0003;
constexpr GLenum GL_TRIANGLES = 0x0004;
constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
constexpr GLenum GL_TRIANGLE_FAN = 0x0006;
constexpr GLenum GL_QUADS = 0x0007;

// Comparison functions shared by the depth, alpha and stencil tests. The low three bits form a
// mask: 1 for less, 2 for equal, 4 for greater. GL_LEQUAL is therefore 0x0200 + (1 | 2) = 0x0203,
// and flipping the three bits gives the opposite test: GL_LESS (1) becomes GL_GEQUAL (6). The
// values must stay in this order for such arithmetic to hold.
constexpr GLenum GL_NEVER = 0x0200;
constexpr GLenum GL_LESS = 0x0201;
constexpr GLenum GL_EQUAL = 0x0202;
constexpr GLenum GL_LEQUAL = 0x0203;
constexpr GLenum GL_GREATER = 0x0204;
constexpr GLenum GL_NOTEQUAL = 0x0205;
constexpr GLenum GL_GEQUAL = 0x0206;
constexpr GLenum GL_ALWAYS = 0x0207;

// Blend factors for glBlendFunc. GL_ZERO and GL_ONE have the same numbers as GL_POINTS and
// GL_LINES, so a log that prints bare values cannot tell them apart. The pair GL_ONE, GL_ZERO
// writes the source unchanged, which is the same picture as blending switched off.
constexpr GLenum GL_ZERO = 0;
constexpr GLenum GL_ONE = 1;
// In OpenGL 1.1 the source-colour factors are accepted only as the destination factor, and the
// destination-colour factors only as the source factor. Swapping the two arguments of glBlendFunc
// can therefore raise GL_INVALID_ENUM and leave the old blend state in force.
constexpr GLenum GL_SRC_COLOR = 0x0300;
constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 0x0301;
constexpr GLenum GL_SRC_ALPHA = 0x0302;
constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr GLenum GL_DST_ALPHA = 0x0304;
constexpr GLenum GL_ONE_MINUS_DST_ALPHA = 0x0305;
constexpr GLenum GL_DST_COLOR = 0x0306;
constexpr GLenum GL_ONE_MINUS_DST_COLOR = 0x0307;
// Accepted only as the source factor in OpenGL 1.1. It scales colour by the smaller of source
// alpha and one minus destination alpha, so it needs a framebuffer that really stores alpha;
// GL_ALPHA_BITS tells whether it does.
constexpr GLenum GL_SRC_ALPHA_SATURATE = 0x0308;

constexpr GLenum GL_FRONT = 0x0404;
constexpr GLenum GL_BACK = 0x0405;
constexpr GLenum GL_FRONT_AND_BACK = 0x0408;
// Winding for glFrontFace, judged in window space after projection. A transform that mirrors the
// scene turns counter-clockwise triangles clockwise, so the front face or the culled face has to
// be switched with it, or the wrong side disappears.
constexpr GLenum GL_CW = 0x0900;
constexpr GLenum GL_CCW = 0x0901;
// Polygon modes for glPolygonMode, easily confused with the primitive modes: GL_POINT is 0x1B00
// but GL_POINTS is 0, and GL_LINE is 0x1B01 but GL_LINES is 1. Passing the plural form compiles,
// since both are GLenum, and fails only at run time.
constexpr GLenum GL_POINT = 0x1B00;
constexpr GLenum GL_LINE = 0x1B01;
constexpr GLenum GL_FILL = 0x1B02;
constexpr GLenum GL_FLAT = 0x1D00;
constexpr GLenum GL_SMOOTH = 0x1D01;

// Capabilities.
constexpr GLenum GL_CULL_FACE = 0x0B44;
constexpr GLenum GL_LIGHTING = 0x0B50;
constexpr GLenum GL_FOG = 0x0B60;
constexpr GLenum GL_DEPTH_TEST = 0x0B71;
constexpr GLenum GL_ALPHA_TEST = 0x0BC0;
constexpr GLenum GL_DITHER = 0x0BD0;
constexpr GLenum GL_BLEND = 0x0BE2;
constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
// Generation is switched on separately for S, T, R and Q. The four values are consecutive, as are
// GL_S to GL_Q, so one index serves both: for i = 2, GL_TEXTURE_GEN_S + 2 is 0x0C62 (R) and GL_S +
// 2 is 0x2002 (R).
constexpr GLenum GL_TEXTURE_GEN_S = 0x0C60;
constexpr GLenum GL_TEXTURE_GEN_T = 0x0C61;
constexpr GLenum GL_TEXTURE_GEN_R = 0x0C62;
constexpr GLenum GL_TEXTURE_GEN_Q = 0x0C63;
// Rescales normals to unit length after the modelview transform. Without it a scaled modelview
// matrix also changes the length of the normals, and lit surfaces come out too dark or too bright.
constexpr GLenum GL_NORMALIZE = 0x0BA1;
// Serves both as a capability for glEnable and as the target of glBindTexture and the image calls.
// With multitexture the enable and the binding belong to the active texture unit, so the unit has
// to be selected before either is changed.
constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
// The offset set by glPolygonOffset acts only where the capability for the current polygon mode is
// enabled: this one for GL_LINE, the next for GL_FILL. The two numbers are far apart, so one
// cannot be computed from the other.
constexpr GLenum GL_POLYGON_OFFSET_LINE = 0x2A02;
constexpr GLenum GL_POLYGON_OFFSET_FILL = 0x8037;
// Array names are switched with glEnableClientState and glDisableClientState, not with glEnable.
// The values are not all consecutive: 0x8077 is missing between GL_COLOR_ARRAY (0x8076) and
// GL_TEXTURE_COORD_ARRAY (0x8078), so a loop that counts upward would hit an array not declared
// here.
constexpr GLenum GL_VERTEX_ARRAY = 0x8074;
constexpr GLenum GL_NORMAL_ARRAY = 0x8075;
constexpr GLenum GL_COLOR_ARRAY = 0x8076;
constexpr GLenum GL_TEXTURE_COORD_ARRAY = 0x8078;

// Queries.
constexpr GLenum GL_VIEWPORT = 0x0BA2;
// Read with glGetIntegerv, and an upper bound on one side only. A texture with that side length
// may still be refused because of its format or memory needs; GL_PROXY_TEXTURE_2D asks about a
// particular combination.
constexpr GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;
constexpr GLenum GL_DOUBLEBUFFER = 0x0C32;
constexpr GLenum GL_RED_BITS = 0x0D52;
constexpr GLenum GL_GREEN_BITS = 0x0D53;
constexpr GLenum GL_BLUE_BITS = 0x0D54;
constexpr GLenum GL_ALPHA_BITS = 0x0D55;
constexpr GLenum GL_DEPTH_BITS = 0x0D56;
constexpr GLenum GL_STENCIL_BITS = 0x0D57;
// This and the three names after it go to glGetString, not to the numeric queries. They need a
// current context, so they are useful only after wglMakeCurrent has succeeded.
constexpr GLenum GL_VENDOR = 0x1F00;
constexpr GLenum GL_RENDERER = 0x1F01;
constexpr GLenum GL_VERSION = 0x1F02;
constexpr GLenum GL_EXTENSIONS = 0x1F03;

// Hints.
constexpr GLenum GL_PERSPECTIVE_CORRECTION_HINT = 0x0C50;
// Hint modes are requests. An implementation may ignore them, so correct drawing must not depend
// on which mode was set.
constexpr GLenum GL_DONT_CARE = 0x1100;
constexpr GLenum GL_FASTEST = 0x1101;
constexpr GLenum GL_NICEST = 0x1102;

// Matrices.
constexpr GLenum GL_MODELVIEW = 0x1700;
// Selects the stack that later matrix calls change. The mode stays in force until it is set again,
// so code that switches to projection must switch back before others load a modelview matrix.
constexpr GLenum GL_PROJECTION = 0x1701;
// With multitexture, the texture matrix that this mode selects is the one of the active unit.
// Changing the unit while the mode is GL_TEXTURE redirects matrix calls to another stack.
constexpr GLenum GL_TEXTURE = 0x1702;

// Display lists.
constexpr GLenum GL_COMPILE = 0x1300;
// Runs each command while recording it. With GL_COMPILE nothing is drawn and no state changes
// until the list is called, so code that relies on state set inside the list must choose between
// the two with care.
constexpr GLenum GL_COMPILE_AND_EXECUTE = 0x1301;

// Data types.
constexpr GLenum GL_BYTE = 0x1400;
// Component types of client data. Indices for glDrawElements must be unsigned, which allows only
// 0x1401, 0x1403 and 0x1405 from this group; the signed neighbours raise GL_INVALID_ENUM.
// GL_UNSIGNED_BYTE indices reach vertices 0 to 255, and GL_UNSIGNED_SHORT reaches 65535.
constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_SHORT = 0x1402;
constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
constexpr GLenum GL_INT = 0x1404;
constexpr GLenum GL_UNSIGNED_INT = 0x1405;
constexpr GLenum GL_FLOAT = 0x1406;

// Pixel formats and internal formats.
constexpr GLenum GL_ALPHA = 0x1906;
// Unsized names can be used in two roles: as the layout of the client's pixels and as the internal
// format of a texture. In the second role the driver chooses the precision; the sized names below
// ask for a particular one and are not valid as a client layout.
constexpr GLenum GL_RGB = 0x1907;
constexpr GLenum GL_RGBA = 0x1908;
constexpr GLenum GL_LUMINANCE = 0x1909;
constexpr GLenum GL_LUMINANCE_ALPHA = 0x190A;
constexpr GLenum GL_ALPHA8 = 0x803C;
constexpr GLenum GL_LUMINANCE8 = 0x8040;
// An internal format only. The single value is used for colour and for alpha alike, unlike
// GL_LUMINANCE, whose alpha reads as 1. The client supplies the texels in another layout, such as
// GL_LUMINANCE.
constexpr GLenum GL_INTENSITY = 0x8049;
constexpr GLenum GL_INTENSITY8 = 0x804B;
constexpr GLenum GL_RGB5 = 0x8050;
constexpr GLenum GL_RGB8 = 0x8051;
constexpr GLenum GL_RGBA4 = 0x8056;
constexpr GLenum GL_RGB5_A1 = 0x8057;
constexpr GLenum GL_RGBA8 = 0x8058;
// Describes client pixels with blue first, and is not an internal format: a BGRA upload pairs it
// with an internal format such as GL_RGBA8. OpenGL 1.1 itself does not know it, so its support
// must be established before use.
constexpr GLenum GL_BGR_EXT = 0x80E0;
constexpr GLenum GL_BGRA_EXT = 0x80E1;
// Each row of uploaded pixels starts at a multiple of this many bytes, 4 by default. A GL_RGB
// image of bytes that is 5 pixels wide has 15 bytes of data per row but is read with a step of 16.
// Tightly packed rows need the value 1, or the picture shears and the read runs past the buffer.
constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
// The same rule for data that OpenGL writes, as in glReadPixels and glGetTexImage. The padding
// counts when the buffer is sized: 5 by 2 GL_RGB bytes at alignment 4 span 16 + 15 = 31 bytes, not
// 30.
constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;

// Textures.
constexpr GLenum GL_TEXTURE_WIDTH = 0x1000;
constexpr GLenum GL_TEXTURE_HEIGHT = 0x1001;
// Magnification accepts only GL_NEAREST and GL_LINEAR, since no smaller level can help when a
// texel covers several pixels. The mipmap names are for the minification filter alone.
constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
// A new texture starts with GL_NEAREST_MIPMAP_LINEAR here, which needs a full chain of levels. If
// only level 0 is uploaded and this is not changed to GL_NEAREST or GL_LINEAR, the texture is
// incomplete and the unit behaves as if texturing were off.
constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
constexpr GLenum GL_NEAREST = 0x2600;
constexpr GLenum GL_LINEAR = 0x2601;
// The first word is the filter inside a level, the second the blend between levels. The value is
// 0x2700 plus 1 for linear inside and plus 2 for linear between, so trilinear filtering is 0x2700
// + 1 + 2 = 0x2703.
constexpr GLenum GL_NEAREST_MIPMAP_NEAREST = 0x2700;
constexpr GLenum GL_LINEAR_MIPMAP_NEAREST = 0x2701;
constexpr GLenum GL_NEAREST_MIPMAP_LINEAR = 0x2702;
constexpr GLenum GL_LINEAR_MIPMAP_LINEAR = 0x2703;
constexpr GLenum GL_CLAMP = 0x2900;
constexpr GLenum GL_REPEAT = 0x2901;
// Keeps samples off the border, where GL_CLAMP with linear filtering can mix in the border colour
// and show seams at tile edges. It is newer than OpenGL 1.1, so a plain 1.1 implementation answers
// GL_INVALID_ENUM.
constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;
// Asks whether an image would be accepted without storing one. Call glTexImage2D on this target,
// then read GL_TEXTURE_WIDTH with glGetTexLevelParameteriv; a width of 0 means no. A refusal for
// size raises no error, so the query is the only sign.
constexpr GLenum GL_PROXY_TEXTURE_2D = 0x8064;
constexpr GLenum GL_TEXTURE_ENV = 0x2300;
constexpr GLenum GL_TEXTURE_ENV_MODE = 0x2200;
constexpr GLenum GL_TEXTURE_ENV_COLOR = 0x2201;
constexpr GLenum GL_MODULATE = 0x2100;
constexpr GLenum GL_DECAL = 0x2101;
// An accumulation operation in OpenGL 1.1. As a texture environment mode it needs an extension or
// a later version, so it must not be offered beside GL_MODULATE without a check.
constexpr GLenum GL_ADD = 0x0104;
constexpr GLenum GL_REPLACE = 0x1E01;

// Texture-coordinate generation.
constexpr GLenum GL_S = 0x2000;
constexpr GLenum GL_T = 0x2001;
constexpr GLenum GL_R = 0x2002;
constexpr GLenum GL_Q = 0x2003;
constexpr GLenum GL_EYE_LINEAR = 0x2400;
constexpr GLenum GL_OBJECT_LINEAR = 0x2401;
constexpr GLenum GL_SPHERE_MAP = 0x2402;
constexpr GLenum GL_TEXTURE_GEN_MODE = 0x2500;
constexpr GLenum GL_OBJECT_PLANE = 0x2501;
// Eye planes are multiplied by the inverse of the modelview matrix in force when they are set.
// Load the intended matrix before glTexGenfv; a later matrix change does not update the stored
// plane. GL_OBJECT_PLANE is stored as given.
constexpr GLenum GL_EYE_PLANE = 0x2502;

// Fog.
constexpr GLenum GL_EXP = 0x0800;
// The density is used by the exponential modes, the start and end distances by the linear one.
// Linear fog has no name of its own here: GL_FOG_MODE takes GL_LINEAR, the same value as the
// texture filter.
constexpr GLenum GL_EXP2 = 0x0801;
constexpr GLenum GL_FOG_DENSITY = 0x0B62;
constexpr GLenum GL_FOG_START = 0x0B63;
constexpr GLenum GL_FOG_END = 0x0B64;
constexpr GLenum GL_FOG_MODE = 0x0B65;
constexpr GLenum GL_FOG_COLOR = 0x0B66;

// Extension enumerants.
constexpr GLenum GL_TEXTURE0_ARB = 0x84C0;
// Units are numbered upward from GL_TEXTURE0_ARB, so unit i is 0x84C0 + i, for i below the
// GL_MAX_TEXTURE_UNITS_ARB result. The value passed to the driver is this enumerant, not the bare
// index.
constexpr GLenum GL_TEXTURE1_ARB = 0x84C1;
constexpr GLenum GL_MAX_TEXTURE_UNITS_ARB = 0x84E2;
constexpr GLenum GL_MAX_TEXTURES_SGIS = 0x835D;
// The SGIS extension counts from its own base: unit 1 is 0x835F here but 0x84C1 under ARB. Code
// that supports both must keep the base together with the function pointers it fetched, because
// mixing them gives an invalid enumerant.
constexpr GLenum GL_TEXTURE0_SGIS = 0x835E;
constexpr GLenum GL_TEXTURE1_SGIS = 0x835F;
constexpr GLenum GL_MULTISAMPLE_ARB = 0x809D;
constexpr GLenum GL_SAMPLE_BUFFERS_ARB = 0x80A8;
constexpr GLenum GL_SAMPLES_ARB = 0x80A9;
// Not the same number as GL_MULTISAMPLE_ARB (0x809D), so the enable must use the name that belongs
// to the advertised extension.
constexpr GLenum GL_MULTISAMPLE_3DFX = 0x86B2;
constexpr GLenum GL_MULTISAMPLE_FILTER_HINT_NV = 0x8534;
// A target for glHint. GL_FASTEST promises that the geometry needs no clipping against the view
// volume; if it does cross the edge, the result is undefined, so the hint has to be put back
// before such geometry is drawn.
constexpr GLenum GL_CLIP_VOLUME_CLIPPING_HINT_EXT = 0x80F0;
constexpr GLenum GL_TEXTURE_MAX_ANISOTROPY_EXT = 0x84FE;
constexpr GLenum GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT = 0x84FF;
// A target for glTexEnvf, with GL_TEXTURE_LOD_BIAS_EXT as its parameter name. The bias therefore
// belongs to the texture unit and stays when another texture is bound, whereas
// GL_TEXTURE_MAX_ANISOTROPY_EXT is set with glTexParameterf and belongs to the texture.
constexpr GLenum GL_TEXTURE_FILTER_CONTROL_EXT = 0x8500;
constexpr GLenum GL_TEXTURE_LOD_BIAS_EXT = 0x8501;
constexpr GLenum GL_MAX_TEXTURE_LOD_BIAS_EXT = 0x84FD;
// Compressed in blocks of 4 by 4 texels: 8 bytes a block for both DXT1 forms, 16 for DXT3 and
// DXT5. A side is rounded up to whole blocks, so 64 by 64 takes 16 * 16 * 8 = 2048 bytes in DXT1,
// and a 1 by 1 mip level still takes one full block.
constexpr GLenum GL_COMPRESSED_RGB_S3TC_DXT1_EXT = 0x83F0;
constexpr GLenum GL_COMPRESSED_RGBA_S3TC_DXT1_EXT = 0x83F1;
constexpr GLenum GL_COMPRESSED_RGBA_S3TC_DXT3_EXT = 0x83F2;
constexpr GLenum GL_COMPRESSED_RGBA_S3TC_DXT5_EXT = 0x83F3;

/// Every function the back end may call, one slot each; null when not filled.
/// A value-initialised table (GlEntryPoints{}) is empty.
struct GlEntryPoints {
    // ---- OpenGL 1.1 ----
    void (*glAccum)(GLenum op, GLfloat value) = nullptr;
    // The stored function must have exactly the signature of its slot, since calling through a
    // pointer of another type is undefined. The compiler checks this for a direct assignment, but
    // not for one made through the untyped GlProc.
    void (*glAlphaFunc)(GLenum func, GLclampf ref) = nullptr;
    // When every texture is resident the answer is GL_TRUE and residences is not written. Read the
    // array only after GL_FALSE, or fill it beforehand.
    GLboolean (*glAreTexturesResident)(GLsizei n, const GLuint* textures, GLboolean* residences) = nullptr;
    void (*glArrayElement)(GLint i) = nullptr;
    // Between this and glEnd only vertex data and a few related calls are legal. State changes,
    // binds and even glGetError are errors there, so an error check belongs after glEnd.
    void (*glBegin)(GLenum mode) = nullptr;
    // The first bind of an unused name creates the texture and fixes its target. Name 0 is the
    // default texture, not an absence of one.
    void (*glBindTexture)(GLenum target, GLuint texture) = nullptr;
    void (*glBitmap)(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
                     const GLubyte* bitmap) = nullptr;
    void (*glBlendFunc)(GLenum sfactor, GLenum dfactor) = nullptr;
    void (*glCallList)(GLuint list) = nullptr;
    void (*glCallLists)(GLsizei n, GLenum type, const GLvoid* lists) = nullptr;
    // Obeys the scissor rectangle and the write masks. If glDepthMask was left at GL_FALSE, the
    // depth buffer is not cleared even though its bit is set, and the next frame is tested against
    // old depths.
    void (*glClear)(GLbitfield mask) = nullptr;
    void (*glClearAccum)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) = nullptr;
    void (*glClearColor)(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) = nullptr;
    void (*glClearDepth)(GLclampd depth) = nullptr;
    void (*glClearIndex)(GLfloat c) = nullptr;
    void (*glClearStencil)(GLint s) = nullptr;
    void (*glClipPlane)(GLenum plane, const GLdouble* equation) = nullptr;
    // The letters after the digit give the argument type. Integer colours are scaled to the full
    // range, so 255 in the ub form is 1.0 and 128 is about 0.502, while floats are taken as they
    // are. Three-component forms set alpha to 1. A form ending in v reads as many consecutive
    // values as its digit says.
    void (*glColor3b)(GLbyte red, GLbyte green, GLbyte blue) = nullptr;
    void (*glColor3bv)(const GLbyte* v) = nullptr;
    void (*glColor3d)(GLdouble red, GLdouble green, GLdouble blue) = nullptr;
    void (*glColor3dv)(const GLdouble* v) = nullptr;
    void (*glColor3f)(GLfloat red, GLfloat green, GLfloat blue) = nullptr;
    void (*glColor3fv)(const GLfloat* v) = nullptr;
    void (*glColor3i)(GLint red, GLint green, GLint blue) = nullptr;
    void (*glColor3iv)(const GLint* v) = nullptr;
    void (*glColor3s)(GLshort red, GLshort green, GLshort blue) = nullptr;
    void (*glColor3sv)(const GLshort* v) = nullptr;
    void (*glColor3ub)(GLubyte red, GLubyte green, GLubyte blue) = nullptr;
    void (*glColor3ubv)(const GLubyte* v) = nullptr;
    void (*glColor3ui)(GLuint red, GLuint green, GLuint blue) = nullptr;
    void (*glColor3uiv)(const GLuint* v) = nullptr;
    void (*glColor3us)(GLushort red, GLushort green, GLushort blue) = nullptr;
    void (*glColor3usv)(const GLushort* v) = nullptr;
    void (*glColor4b)(GLbyte red, GLbyte green, GLbyte blue, GLbyte alpha) = nullptr;
    void (*glColor4bv)(const GLbyte* v) = nullptr;
    void (*glColor4d)(GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha) = nullptr;
    void (*glColor4dv)(const GLdouble* v) = nullptr;
    void (*glColor4f)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) = nullptr;
    void (*glColor4fv)(const GLfloat* v) = nullptr;
    void (*glColor4i)(GLint red, GLint green, GLint blue, GLint alpha) = nullptr;
    void (*glColor4iv)(const GLint* v) = nullptr;
    void (*glColor4s)(GLshort red, GLshort green, GLshort blue, GLshort alpha) = nullptr;
    void (*glColor4sv)(const GLshort* v) = nullptr;
    void (*glColor4ub)(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha) = nullptr;
    void (*glColor4ubv)(const GLubyte* v) = nullptr;
    void (*glColor4ui)(GLuint red, GLuint green, GLuint blue, GLuint alpha) = nullptr;
    void (*glColor4uiv)(const GLuint* v) = nullptr;
    void (*glColor4us)(GLushort red, GLushort green, GLushort blue, GLushort alpha) = nullptr;
    void (*glColor4usv)(const GLushort* v) = nullptr;
    void (*glColorMask)(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) = nullptr;
    void (*glColorMaterial)(GLenum face, GLenum mode) = nullptr;
    // Only the address is kept; the memory is read at draw time and must stay valid until then. A
    // stride of 0 means tightly packed: size 4 with GL_UNSIGNED_BYTE steps by 4 bytes. A stride
    // other than 0 is the distance between element starts, not the gap between them.
    void (*glColorPointer)(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) = nullptr;
    void (*glCopyPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum type) = nullptr;
    void (*glCopyTexImage1D)(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                             GLint border) = nullptr;
    void (*glCopyTexImage2D)(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                             GLsizei height, GLint border) = nullptr;
    void (*glCopyTexSubImage1D)(GLenum target, GLint level, GLint xoffset, GLint x, GLint y, GLsizei width) = nullptr;
    void (*glCopyTexSubImage2D)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                                GLsizei width, GLsizei height) = nullptr;
    void (*glCullFace)(GLenum mode) = nullptr;
    // Frees a run of consecutive names, which fits the way glGenLists hands them out. The range
    // must be the number reserved, or the rest of the block leaks.
    void (*glDeleteLists)(GLuint list, GLsizei range) = nullptr;
    void (*glDeleteTextures)(GLsizei n, const GLuint* textures) = nullptr;
    void (*glDepthFunc)(GLenum func) = nullptr;
    void (*glDepthMask)(GLboolean flag) = nullptr;
    void (*glDepthRange)(GLclampd zNear, GLclampd zFar) = nullptr;
    void (*glDisable)(GLenum cap) = nullptr;
    void (*glDisableClientState)(GLenum array) = nullptr;
    void (*glDrawArrays)(GLenum mode, GLint first, GLsizei count) = nullptr;
    void (*glDrawBuffer)(GLenum mode) = nullptr;
    // The count is in indices, not primitives: two separate triangles need 6. The indices are not
    // bounds-checked against the arrays, so a bad one reads outside client memory.
    void (*glDrawElements)(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) = nullptr;
    void (*glDrawPixels)(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels) = nullptr;
    void (*glEdgeFlag)(GLboolean flag) = nullptr;
    void (*glEdgeFlagPointer)(GLsizei stride, const GLvoid* pointer) = nullptr;
    void (*glEdgeFlagv)(const GLboolean* flag) = nullptr;
    void (*glEnable)(GLenum cap) = nullptr;
    void (*glEnableClientState)(GLenum array) = nullptr;
    void (*glEnd)() = nullptr;
    void (*glEndList)() = nullptr;
    void (*glEvalCoord1d)(GLdouble u) = nullptr;
    void (*glEvalCoord1dv)(const GLdouble* u) = nullptr;
    void (*glEvalCoord1f)(GLfloat u) = nullptr;
    void (*glEvalCoord1fv)(const GLfloat* u) = nullptr;
    void (*glEvalCoord2d)(GLdouble u, GLdouble v) = nullptr;
    void (*glEvalCoord2dv)(const GLdouble* u) = nullptr;
    void (*glEvalCoord2f)(GLfloat u, GLfloat v) = nullptr;
    void (*glEvalCoord2fv)(const GLfloat* u) = nullptr;
    void (*glEvalMesh1)(GLenum mode, GLint i1, GLint i2) = nullptr;
    void (*glEvalMesh2)(GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2) = nullptr;
    void (*glEvalPoint1)(GLint i) = nullptr;
    void (*glEvalPoint2)(GLint i, GLint j) = nullptr;
    void (*glFeedbackBuffer)(GLsizei size, GLenum type, GLfloat* buffer) = nullptr;
    void (*glFinish)() = nullptr;
    void (*glFlush)() = nullptr;
    void (*glFogf)(GLenum pname, GLfloat param) = nullptr;
    void (*glFogfv)(GLenum pname, const GLfloat* params) = nullptr;
    void (*glFogi)(GLenum pname, GLint param) = nullptr;
    void (*glFogiv)(GLenum pname, const GLint* params) = nullptr;
    void (*glFrontFace)(GLenum mode) = nullptr;
    // Multiplies the current matrix, so glLoadIdentity normally comes first. Both depth distances
    // must be positive, and near must not equal far. A near plane very close to 0 wastes most of
    // the depth precision.
    void (*glFrustum)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                      GLdouble zFar) = nullptr;
    // Returns the first of range consecutive names, or 0 when no such block could be reserved.
    // Test for 0 before adding offsets to the result.
    GLuint (*glGenLists)(GLsizei range) = nullptr;
    void (*glGenTextures)(GLsizei n, GLuint* textures) = nullptr;
    void (*glGetBooleanv)(GLenum pname, GLboolean* params) = nullptr;
    void (*glGetClipPlane)(GLenum plane, GLdouble* equation) = nullptr;
    void (*glGetDoublev)(GLenum pname, GLdouble* params) = nullptr;
    GLenum (*glGetError)() = nullptr;
    void (*glGetFloatv)(GLenum pname, GLfloat* params) = nullptr;
    // The name decides how many values are written: GL_VIEWPORT writes four, GL_MAX_TEXTURE_SIZE
    // one. A variable with room for a single GLint is overrun by the former.
    void (*glGetIntegerv)(GLenum pname, GLint* params) = nullptr;
    void (*glGetLightfv)(GLenum light, GLenum pname, GLfloat* params) = nullptr;
    void (*glGetLightiv)(GLenum light, GLenum pname, GLint* params) = nullptr;
    void (*glGetMapdv)(GLenum target, GLenum query, GLdouble* v) = nullptr;
    void (*glGetMapfv)(GLenum target, GLenum query, GLfloat* v) = nullptr;
    void (*glGetMapiv)(GLenum target, GLenum query, GLint* v) = nullptr;
    void (*glGetMaterialfv)(GLenum face, GLenum pname, GLfloat* params) = nullptr;
    void (*glGetMaterialiv)(GLenum face, GLenum pname, GLint* params) = nullptr;
    void (*glGetPixelMapfv)(GLenum map, GLfloat* values) = nullptr;
    void (*glGetPixelMapuiv)(GLenum map, GLuint* values) = nullptr;
    void (*glGetPixelMapusv)(GLenum map, GLushort* values) = nullptr;
    void (*glGetPointerv)(GLenum pname, GLvoid** params) = nullptr;
    void (*glGetPolygonStipple)(GLubyte* mask) = nullptr;
    // Returns unsigned characters, while GlExtensionStrings holds plain char, so the pointer needs
    // a cast on the way. The driver owns the text; it must not be freed or changed.
    const GLubyte* (*glGetString)(GLenum name) = nullptr;
    void (*glGetTexEnvfv)(GLenum target, GLenum pname, GLfloat* params) = nullptr;
    void (*glGetTexEnviv)(GLenum target, GLenum pname, GLint* params) = nullptr;
    void (*glGetTexGendv)(GLenum coord, GLenum pname, GLdouble* params) = nullptr;
    void (*glGetTexGenfv)(GLenum coord, GLenum pname, GLfloat* params) = nullptr;
    void (*glGetTexGeniv)(GLenum coord, GLenum pname, GLint* params) = nullptr;
    void (*glGetTexImage)(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels) = nullptr;
    void (*glGetTexLevelParameterfv)(GLenum target, GLint level, GLenum pname, GLfloat* params) = nullptr;
    void (*glGetTexLevelParameteriv)(GLenum target, GLint level, GLenum pname, GLint* params) = nullptr;
    void (*glGetTexParameterfv)(GLenum target, GLenum pname, GLfloat* params) = nullptr;
    void (*glGetTexParameteriv)(GLenum target, GLenum pname, GLint* params) = nullptr;
    void (*glHint)(GLenum target, GLenum mode) = nullptr;
    void (*glIndexMask)(GLuint mask) = nullptr;
    void (*glIndexPointer)(GLenum type, GLsizei stride, const GLvoid* pointer) = nullptr;
    void (*glIndexd)(GLdouble c) = nullptr;
    void (*glIndexdv)(const GLdouble* c) = nullptr;
    void (*glIndexf)(GLfloat c) = nullptr;
    void (*glIndexfv)(const GLfloat* c) = nullptr;
    void (*glIndexi)(GLint c) = nullptr;
    void (*glIndexiv)(const GLint* c) = nullptr;
    void (*glIndexs)(GLshort c) = nullptr;
    void (*glIndexsv)(const GLshort* c) = nullptr;
    void (*glIndexub)(GLubyte c) = nullptr;
    void (*glIndexubv)(const GLubyte* c) = nullptr;
    void (*glInitNames)() = nullptr;
    void (*glInterleavedArrays)(GLenum format, GLsizei stride, const GLvoid* pointer) = nullptr;
    GLboolean (*glIsEnabled)(GLenum cap) = nullptr;
    GLboolean (*glIsList)(GLuint list) = nullptr;
    GLboolean (*glIsTexture)(GLuint texture) = nullptr;
    void (*glLightModelf)(GLenum pname, GLfloat param) = nullptr;
    void (*glLightModelfv)(GLenum pname, const GLfloat* params) = nullptr;
    void (*glLightModeli)(GLenum pname, GLint param) = nullptr;
    void (*glLightModeliv)(GLenum pname, const GLint* params) = nullptr;
    void (*glLightf)(GLenum light, GLenum pname, GLfloat param) = nullptr;
    void (*glLightfv)(GLenum light, GLenum pname, const GLfloat* params) = nullptr;
    void (*glLighti)(GLenum light, GLenum pname, GLint param) = nullptr;
    void (*glLightiv)(GLenum light, GLenum pname, const GLint* params) = nullptr;
    void (*glLineStipple)(GLint factor, GLushort pattern) = nullptr;
    void (*glLineWidth)(GLfloat width) = nullptr;
    void (*glListBase)(GLuint base) = nullptr;
    void (*glLoadIdentity)() = nullptr;
    void (*glLoadMatrixd)(const GLdouble* m) = nullptr;
    // Sixteen values, column by column, so a translation sits in elements 12, 13 and 14. A
    // row-major matrix has it in 3, 7 and 11 and must be transposed first, or passed to
    // glLoadTransposeMatrixfARB.
    void (*glLoadMatrixf)(const GLfloat* m) = nullptr;
    void (*glLoadName)(GLuint name) = nullptr;
    void (*glLogicOp)(GLenum opcode) = nullptr;
    void (*glMap1d)(GLenum target, GLdouble u1, GLdouble u2, GLint stride, GLint order,
                    const GLdouble* points) = nullptr;
    void (*glMap1f)(GLenum target, GLfloat u1, GLfloat u2, GLint stride, GLint order, const GLfloat* points) = nullptr;
    void (*glMap2d)(GLenum target, GLdouble u1, GLdouble u2, GLint ustride, GLint uorder, GLdouble v1, GLdouble v2,
                    GLint vstride, GLint vorder, const GLdouble* points) = nullptr;
    void (*glMap2f)(GLenum target, GLfloat u1, GLfloat u2, GLint ustride, GLint uorder, GLfloat v1, GLfloat v2,
                    GLint vstride, GLint vorder, const GLfloat* points) = nullptr;
    void (*glMapGrid1d)(GLint un, GLdouble u1, GLdouble u2) = nullptr;
    void (*glMapGrid1f)(GLint un, GLfloat u1, GLfloat u2) = nullptr;
    void (*glMapGrid2d)(GLint un, GLdouble u1, GLdouble u2, GLint vn, GLdouble v1, GLdouble v2) = nullptr;
    void (*glMapGrid2f)(GLint un, GLfloat u1, GLfloat u2, GLint vn, GLfloat v1, GLfloat v2) = nullptr;
    void (*glMaterialf)(GLenum face, GLenum pname, GLfloat param) = nullptr;
    void (*glMaterialfv)(GLenum face, GLenum pname, const GLfloat* params) = nullptr;
    void (*glMateriali)(GLenum face, GLenum pname, GLint param) = nullptr;
    void (*glMaterialiv)(GLenum face, GLenum pname, const GLint* params) = nullptr;
    void (*glMatrixMode)(GLenum mode) = nullptr;
    void (*glMultMatrixd)(const GLdouble* m) = nullptr;
    void (*glMultMatrixf)(const GLfloat* m) = nullptr;
    void (*glNewList)(GLuint list, GLenum mode) = nullptr;
    void (*glNormal3b)(GLbyte nx, GLbyte ny, GLbyte nz) = nullptr;
    void (*glNormal3bv)(const GLbyte* v) = nullptr;
    void (*glNormal3d)(GLdouble nx, GLdouble ny, GLdouble nz) = nullptr;
    void (*glNormal3dv)(const GLdouble* v) = nullptr;
    void (*glNormal3f)(GLfloat nx, GLfloat ny, GLfloat nz) = nullptr;
    void (*glNormal3fv)(const GLfloat* v) = nullptr;
    void (*glNormal3i)(GLint nx, GLint ny, GLint nz) = nullptr;
    void (*glNormal3iv)(const GLint* v) = nullptr;
    void (*glNormal3s)(GLshort nx, GLshort ny, GLshort nz) = nullptr;
    void (*glNormal3sv)(const GLshort* v) = nullptr;
    void (*glNormalPointer)(GLenum type, GLsizei stride, const GLvoid* pointer) = nullptr;
    void (*glOrtho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                    GLdouble zFar) = nullptr;
    void (*glPassThrough)(GLfloat token) = nullptr;
    void (*glPixelMapfv)(GLenum map, GLsizei mapsize, const GLfloat* values) = nullptr;
    void (*glPixelMapuiv)(GLenum map, GLsizei mapsize, const GLuint* values) = nullptr;
    void (*glPixelMapusv)(GLenum map, GLsizei mapsize, const GLushort* values) = nullptr;
    void (*glPixelStoref)(GLenum pname, GLfloat param) = nullptr;
    void (*glPixelStorei)(GLenum pname, GLint param) = nullptr;
    void (*glPixelTransferf)(GLenum pname, GLfloat param) = nullptr;
    void (*glPixelTransferi)(GLenum pname, GLint param) = nullptr;
    void (*glPixelZoom)(GLfloat xfactor, GLfloat yfactor) = nullptr;
    void (*glPointSize)(GLfloat size) = nullptr;
    void (*glPolygonMode)(GLenum face, GLenum mode) = nullptr;
    void (*glPolygonOffset)(GLfloat factor, GLfloat units) = nullptr;
    void (*glPolygonStipple)(const GLubyte* mask) = nullptr;
    void (*glPopAttrib)() = nullptr;
    void (*glPopClientAttrib)() = nullptr;
    void (*glPopMatrix)() = nullptr;
    void (*glPopName)() = nullptr;
    void (*glPrioritizeTextures)(GLsizei n, const GLuint* textures, const GLclampf* priorities) = nullptr;
    // Saves the chosen groups of server state until glPopAttrib. Vertex array and pixel store
    // settings are client state and need glPushClientAttrib instead. Pushes and pops must balance,
    // since the stacks are of limited depth.
    void (*glPushAttrib)(GLbitfield mask) = nullptr;
    void (*glPushClientAttrib)(GLbitfield mask) = nullptr;
    void (*glPushMatrix)() = nullptr;
    void (*glPushName)(GLuint name) = nullptr;
    void (*glRasterPos2d)(GLdouble x, GLdouble y) = nullptr;
    void (*glRasterPos2dv)(const GLdouble* v) = nullptr;
    void (*glRasterPos2f)(GLfloat x, GLfloat y) = nullptr;
    void (*glRasterPos2fv)(const GLfloat* v) = nullptr;
    void (*glRasterPos2i)(GLint x, GLint y) = nullptr;
    void (*glRasterPos2iv)(const GLint* v) = nullptr;
    void (*glRasterPos2s)(GLshort x, GLshort y) = nullptr;
    void (*glRasterPos2sv)(const GLshort* v) = nullptr;
    void (*glRasterPos3d)(GLdouble x, GLdouble y, GLdouble z) = nullptr;
    void (*glRasterPos3dv)(const GLdouble* v) = nullptr;
    void (*glRasterPos3f)(GLfloat x, GLfloat y, GLfloat z) = nullptr;
    void (*glRasterPos3fv)(const GLfloat* v) = nullptr;
    void (*glRasterPos3i)(GLint x, GLint y, GLint z) = nullptr;
    void (*glRasterPos3iv)(const GLint* v) = nullptr;
    void (*glRasterPos3s)(GLshort x, GLshort y, GLshort z) = nullptr;
    void (*glRasterPos3sv)(const GLshort* v) = nullptr;
    void (*glRasterPos4d)(GLdouble x, GLdouble y, GLdouble z, GLdouble w) = nullptr;
    void (*glRasterPos4dv)(const GLdouble* v) = nullptr;
    void (*glRasterPos4f)(GLfloat x, GLfloat y, GLfloat z, GLfloat w) = nullptr;
    void (*glRasterPos4fv)(const GLfloat* v) = nullptr;
    void (*glRasterPos4i)(GLint x, GLint y, GLint z, GLint w) = nullptr;
    void (*glRasterPos4iv)(const GLint* v) = nullptr;
    void (*glRasterPos4s)(GLshort x, GLshort y, GLshort z, GLshort w) = nullptr;
    void (*glRasterPos4sv)(const GLshort* v) = nullptr;
    void (*glReadBuffer)(GLenum mode) = nullptr;
    // The origin is the lower left corner, so the first row written is the bottom one. An image
    // stored top row first has to be flipped.
    void (*glReadPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                         GLvoid* pixels) = nullptr;
    void (*glRectd)(GLdouble x1, GLdouble y1, GLdouble x2, GLdouble y2) = nullptr;
    void (*glRectdv)(const GLdouble* v1, const GLdouble* v2) = nullptr;
    void (*glRectf)(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2) = nullptr;
    void (*glRectfv)(const GLfloat* v1, const GLfloat* v2) = nullptr;
    void (*glRecti)(GLint x1, GLint y1, GLint x2, GLint y2) = nullptr;
    void (*glRectiv)(const GLint* v1, const GLint* v2) = nullptr;
    void (*glRects)(GLshort x1, GLshort y1, GLshort x2, GLshort y2) = nullptr;
    void (*glRectsv)(const GLshort* v1, const GLshort* v2) = nullptr;
    GLint (*glRenderMode)(GLenum mode) = nullptr;
    void (*glRotated)(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) = nullptr;
    void (*glRotatef)(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) = nullptr;
    void (*glScaled)(GLdouble x, GLdouble y, GLdouble z) = nullptr;
    void (*glScalef)(GLfloat x, GLfloat y, GLfloat z) = nullptr;
    // Measured from the lower left corner. For a rectangle whose top is at y = 10 with height 20
    // in a window 480 high, pass 480 - 10 - 20 = 450. The rectangle matters only while
    // GL_SCISSOR_TEST is enabled.
    void (*glScissor)(GLint x, GLint y, GLsizei width, GLsizei height) = nullptr;
    void (*glSelectBuffer)(GLsizei size, GLuint* buffer) = nullptr;
    void (*glShadeModel)(GLenum mode) = nullptr;
    void (*glStencilFunc)(GLenum func, GLint ref, GLuint mask) = nullptr;
    void (*glStencilMask)(GLuint mask) = nullptr;
    void (*glStencilOp)(GLenum fail, GLenum zfail, GLenum zpass) = nullptr;
    // Coordinates not given take fixed values: t and r become 0 and q becomes 1. The one-component
    // form therefore resets t as well, rather than keeping the value set before.
    void (*glTexCoord1d)(GLdouble s) = nullptr;
    void (*glTexCoord1dv)(const GLdouble* v) = nullptr;
    void (*glTexCoord1f)(GLfloat s) = nullptr;
    void (*glTexCoord1fv)(const GLfloat* v) = nullptr;
    void (*glTexCoord1i)(GLint s) = nullptr;
    void (*glTexCoord1iv)(const GLint* v) = nullptr;
    void (*glTexCoord1s)(GLshort s) = nullptr;
    void (*glTexCoord1sv)(const GLshort* v) = nullptr;
    void (*glTexCoord2d)(GLdouble s, GLdouble t) = nullptr;
    void (*glTexCoord2dv)(const GLdouble* v) = nullptr;
    void (*glTexCoord2f)(GLfloat s, GLfloat t) = nullptr;
    void (*glTexCoord2fv)(const GLfloat* v) = nullptr;
    void (*glTexCoord2i)(GLint s, GLint t) = nullptr;
    void (*glTexCoord2iv)(const GLint* v) = nullptr;
    void (*glTexCoord2s)(GLshort s, GLshort t) = nullptr;
    void (*glTexCoord2sv)(const GLshort* v) = nullptr;
    void (*glTexCoord3d)(GLdouble s, GLdouble t, GLdouble r) = nullptr;
    void (*glTexCoord3dv)(const GLdouble* v) = nullptr;
    void (*glTexCoord3f)(GLfloat s, GLfloat t, GLfloat r) = nullptr;
    void (*glTexCoord3fv)(const GLfloat* v) = nullptr;
    void (*glTexCoord3i)(GLint s, GLint t, GLint r) = nullptr;
    void (*glTexCoord3iv)(const GLint* v) = nullptr;
    void (*glTexCoord3s)(GLshort s, GLshort t, GLshort r) = nullptr;
    void (*glTexCoord3sv)(const GLshort* v) = nullptr;
    void (*glTexCoord4d)(GLdouble s, GLdouble t, GLdouble r, GLdouble q) = nullptr;
    void (*glTexCoord4dv)(const GLdouble* v) = nullptr;
    void (*glTexCoord4f)(GLfloat s, GLfloat t, GLfloat r, GLfloat q) = nullptr;
    void (*glTexCoord4fv)(const GLfloat* v) = nullptr;
    void (*glTexCoord4i)(GLint s, GLint t, GLint r, GLint q) = nullptr;
    void (*glTexCoord4iv)(const GLint* v) = nullptr;
    void (*glTexCoord4s)(GLshort s, GLshort t, GLshort r, GLshort q) = nullptr;
    void (*glTexCoord4sv)(const GLshort* v) = nullptr;
    void (*glTexCoordPointer)(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) = nullptr;
    void (*glTexEnvf)(GLenum target, GLenum pname, GLfloat param) = nullptr;
    void (*glTexEnvfv)(GLenum target, GLenum pname, const GLfloat* params) = nullptr;
    void (*glTexEnvi)(GLenum target, GLenum pname, GLint param) = nullptr;
    void (*glTexEnviv)(GLenum target, GLenum pname, const GLint* params) = nullptr;
    void (*glTexGend)(GLenum coord, GLenum pname, GLdouble param) = nullptr;
    void (*glTexGendv)(GLenum coord, GLenum pname, const GLdouble* params) = nullptr;
    void (*glTexGenf)(GLenum coord, GLenum pname, GLfloat param) = nullptr;
    void (*glTexGenfv)(GLenum coord, GLenum pname, const GLfloat* params) = nullptr;
    void (*glTexGeni)(GLenum coord, GLenum pname, GLint param) = nullptr;
    void (*glTexGeniv)(GLenum coord, GLenum pname, const GLint* params) = nullptr;
    void (*glTexImage1D)(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLint border, GLenum format,
                         GLenum type, const GLvoid* pixels) = nullptr;
    // In OpenGL 1.1 both sides must be powers of two, plus twice the border. Null pixels reserve
    // storage with undefined contents, to be filled by glTexSubImage2D. The internal format is a
    // GLint here but a GLenum in glCopyTexImage2D, so the two slots are not interchangeable in
    // type.
    void (*glTexImage2D)(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                         GLenum format, GLenum type, const GLvoid* pixels) = nullptr;
    void (*glTexParameterf)(GLenum target, GLenum pname, GLfloat param) = nullptr;
    void (*glTexParameterfv)(GLenum target, GLenum pname, const GLfloat* params) = nullptr;
    void (*glTexParameteri)(GLenum target, GLenum pname, GLint param) = nullptr;
    void (*glTexParameteriv)(GLenum target, GLenum pname, const GLint* params) = nullptr;
    void (*glTexSubImage1D)(GLenum target, GLint level, GLint xoffset, GLsizei width, GLenum format, GLenum type,
                            const GLvoid* pixels) = nullptr;
    // Replaces part of a level that already exists; the region must lie inside it. Offset 48 with
    // width 32 in a level 64 wide reaches 80 and raises GL_INVALID_VALUE, leaving the texture as
    // it was.
    void (*glTexSubImage2D)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                            GLenum format, GLenum type, const GLvoid* pixels) = nullptr;
    void (*glTranslated)(GLdouble x, GLdouble y, GLdouble z) = nullptr;
    void (*glTranslatef)(GLfloat x, GLfloat y, GLfloat z) = nullptr;
    // Issuing a vertex completes it with the current colour, normal and texture coordinates, so
    // those must be set before this call. Missing components become z = 0 and w = 1.
    void (*glVertex2d)(GLdouble x, GLdouble y) = nullptr;
    void (*glVertex2dv)(const GLdouble* v) = nullptr;
    void (*glVertex2f)(GLfloat x, GLfloat y) = nullptr;
    void (*glVertex2fv)(const GLfloat* v) = nullptr;
    void (*glVertex2i)(GLint x, GLint y) = nullptr;
    void (*glVertex2iv)(const GLint* v) = nullptr;
    void (*glVertex2s)(GLshort x, GLshort y) = nullptr;
    void (*glVertex2sv)(const GLshort* v) = nullptr;
    void (*glVertex3d)(GLdouble x, GLdouble y, GLdouble z) = nullptr;
    void (*glVertex3dv)(const GLdouble* v) = nullptr;
    void (*glVertex3f)(GLfloat x, GLfloat y, GLfloat z) = nullptr;
    void (*glVertex3fv)(const GLfloat* v) = nullptr;
    void (*glVertex3i)(GLint x, GLint y, GLint z) = nullptr;
    void (*glVertex3iv)(const GLint* v) = nullptr;
    void (*glVertex3s)(GLshort x, GLshort y, GLshort z) = nullptr;
    void (*glVertex3sv)(const GLshort* v) = nullptr;
    void (*glVertex4d)(GLdouble x, GLdouble y, GLdouble z, GLdouble w) = nullptr;
    void (*glVertex4dv)(const GLdouble* v) = nullptr;
    void (*glVertex4f)(GLfloat x, GLfloat y, GLfloat z, GLfloat w) = nullptr;
    void (*glVertex4fv)(const GLfloat* v) = nullptr;
    void (*glVertex4i)(GLint x, GLint y, GLint z, GLint w) = nullptr;
    void (*glVertex4iv)(const GLint* v) = nullptr;
    void (*glVertex4s)(GLshort x, GLshort y, GLshort z, GLshort w) = nullptr;
    void (*glVertex4sv)(const GLshort* v) = nullptr;
    void (*glVertexPointer)(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) = nullptr;
    void (*glViewport)(GLint x, GLint y, GLsizei width, GLsizei height) = nullptr;

    // ---- WGL-role functions (PlatGL.h) ----
    int (*wglChoosePixelFormat)(GLDC* dc, const GLPixelFormat* want) = nullptr;
    // The format number comes from a choosing call and is meaningful only together with the device
    // it was chosen for.
    int (*wglDescribePixelFormat)(GLDC* dc, int format, GLPixelFormat* out) = nullptr;
    int (*wglGetPixelFormat)(GLDC* dc) = nullptr;
    bool (*wglSetPixelFormat)(GLDC* dc, int format) = nullptr;
    bool (*wglSwapBuffers)(GLDC* dc) = nullptr;
    // In the WGL order a pixel format is set on the device before its context is created, and the
    // context is made current before OpenGL functions are called.
    GLRC* (*wglCreateContext)(GLDC* dc) = nullptr;
    bool (*wglDeleteContext)(GLRC* rc) = nullptr;
    bool (*wglMakeCurrent)(GLDC* dc, GLRC* rc) = nullptr;
    // Has the same type as GlProcLookup, so once filled this slot can itself be passed as the
    // lookup argument of LoadGlExtension.
    GlProc (*wglGetProcAddress)(const char* name) = nullptr;
    // WGL-role extensions: WGL_ARB_extensions_string, WGL_EXT_extensions_string.
    const char* (*wglGetExtensionsStringARB)(GLDC* dc) = nullptr;
    // Takes no device, unlike the ARB form, so the two cannot share one pointer type; callers
    // branch on which slot is filled.
    const char* (*wglGetExtensionsStringEXT)() = nullptr;
    // WGL_EXT_swap_control.
    bool (*wglSwapIntervalEXT)(int interval) = nullptr;
    int (*wglGetSwapIntervalEXT)() = nullptr;
    // WGL_ARB_pixel_format and WGL_EXT_pixel_format: choose answers the format
    // meeting every non-zero field of want as a minimum (samples included), or
    // 0; the two attribute queries describe a format.
    int (*wglChoosePixelFormatARB)(GLDC* dc, const GLPixelFormat* want) = nullptr;
    // Differs from the WGL function of this name, which takes lists of attribute numbers: here a
    // whole GLPixelFormat is filled. The integer and float queries have one signature between
    // them, and calls written for the attribute lists do not fit these slots.
    bool (*wglGetPixelFormatAttribivARB)(GLDC* dc, int format, GLPixelFormat* out) = nullptr;
    bool (*wglGetPixelFormatAttribfvARB)(GLDC* dc, int format, GLPixelFormat* out) = nullptr;
    int (*wglChoosePixelFormatEXT)(GLDC* dc, const GLPixelFormat* want) = nullptr;
    bool (*wglGetPixelFormatAttribivEXT)(GLDC* dc, int format, GLPixelFormat* out) = nullptr;
    bool (*wglGetPixelFormatAttribfvEXT)(GLDC* dc, int format, GLPixelFormat* out) = nullptr;
    // WGL_NV_allocate_memory and WGL_EXT_multisample: never offered here; the
    // slots exist so that the back end's presence tests read as written.
    void* (*wglAllocateMemoryNV)(GLsizei size, GLfloat readFrequency, GLfloat writeFrequency,
                                 GLfloat priority) = nullptr;
    void (*wglFreeMemoryNV)(void* pointer) = nullptr;
    // Declared as the untyped GlProc, so it can be compared with null but must be cast to a real
    // signature before a call.
    GlProc wglSampleMaskEXT = nullptr;
    GlProc wglSamplePatternEXT = nullptr;

    // ---- OpenGL extensions (LoadGlExtension) ----
    // GL_EXT_vertex_array
    void (*glArrayElementEXT)(GLint i) = nullptr;
    // The EXT array functions have an extra count before the pointer, which the 1.1 functions
    // lack. An address fetched for one cannot stand in for the other, although the names differ
    // only by the suffix.
    void (*glColorPointerEXT)(GLint size, GLenum type, GLsizei stride, GLsizei count, const GLvoid* pointer) = nullptr;
    void (*glDrawArraysEXT)(GLenum mode, GLint first, GLsizei count) = nullptr;
    void (*glTexCoordPointerEXT)(GLint size, GLenum type, GLsizei stride, GLsizei count,
                                 const GLvoid* pointer) = nullptr;
    void (*glVertexPointerEXT)(GLint size, GLenum type, GLsizei stride, GLsizei count, const GLvoid* pointer) = nullptr;
    // GL_EXT_compiled_vertex_array, GL_SGI_compiled_vertex_array
    void (*glLockArraysEXT)(GLint first, GLsizei count) = nullptr;
    // Ends the promise made by glLockArraysEXT that the locked vertices will not change. Data
    // edited while locked may be ignored, because the driver may already have transformed it.
    // Locks do not nest.
    void (*glUnlockArraysEXT)() = nullptr;
    // GL_ARB_multitexture
    void (*glClientActiveTextureARB)(GLenum texture) = nullptr;
    // Selects the unit for server state such as binds, enables and environment. The texture
    // coordinate array follows the separate client selector above, so setting up a second unit for
    // array drawing needs both calls.
    void (*glActiveTextureARB)(GLenum texture) = nullptr;
    void (*glMultiTexCoord2fARB)(GLenum target, GLfloat s, GLfloat t) = nullptr;
    void (*glMultiTexCoord2fvARB)(GLenum target, const GLfloat* v) = nullptr;
    // GL_SGIS_multitexture
    void (*glMultiTexCoordPointerSGIS)(GLenum target, GLint size, GLenum type, GLsizei stride,
                                       const GLvoid* pointer) = nullptr;
    // Takes the SGIS unit names, starting at GL_TEXTURE0_SGIS. As with ARB, the unit for texture
    // state and the one for coordinate arrays are selected by separate functions.
    void (*glSelectTextureSGIS)(GLenum target) = nullptr;
    void (*glSelectTextureCoordSetSGIS)(GLenum target) = nullptr;
    void (*glMultiTexCoord2fSGIS)(GLenum target, GLfloat s, GLfloat t) = nullptr;
    void (*glMultiTexCoord2fvSGIS)(GLenum target, const GLfloat* v) = nullptr;
    // GL_ARB_transpose_matrix
    void (*glLoadTransposeMatrixfARB)(const GLfloat* m) = nullptr;
    // Takes the matrix row by row, so a translation is read from elements 3, 7 and 11. The result
    // is the same as transposing and calling glLoadMatrixd.
    void (*glLoadTransposeMatrixdARB)(const GLdouble* m) = nullptr;
    void (*glMultTransposeMatrixfARB)(const GLfloat* m) = nullptr;
    void (*glMultTransposeMatrixdARB)(const GLdouble* m) = nullptr;
    // GL_EXT_draw_range_elements
    void (*glDrawRangeElementsEXT)(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                   const GLvoid* indices) = nullptr;
    // GL_EXT_vertex_weighting
    void (*glVertexWeightfEXT)(GLfloat weight) = nullptr;
    void (*glVertexWeightfvEXT)(const GLfloat* weight) = nullptr;
    void (*glVertexWeightPointerEXT)(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) = nullptr;
    // GL_NV_vertex_array_range
    void (*glFlushVertexArrayRangeNV)() = nullptr;
    // Lets the hardware read vertices straight from the given range, so memory must not be
    // rewritten while earlier draws may still use it. glFlushVertexArrayRangeNV makes writes
    // visible to the hardware but does not wait for draws to finish.
    void (*glVertexArrayRangeNV)(GLsizei length, const GLvoid* pointer) = nullptr;
    // GL_NV_register_combiners
    void (*glCombinerParameterfvNV)(GLenum pname, const GLfloat* params) = nullptr;
    void (*glCombinerParameterfNV)(GLenum pname, GLfloat param) = nullptr;
    void (*glCombinerParameterivNV)(GLenum pname, const GLint* params) = nullptr;
    void (*glCombinerParameteriNV)(GLenum pname, GLint param) = nullptr;
    void (*glCombinerInputNV)(GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping,
                              GLenum componentUsage) = nullptr;
    // The three outputs name destination registers for the products A*B and C*D and for their sum
    // or mux. A dot product cannot be summed: when either dot flag is GL_TRUE, sumOutput has to be
    // the discard register.
    void (*glCombinerOutputNV)(GLenum stage, GLenum portion, GLenum abOutput, GLenum cdOutput, GLenum sumOutput,
                               GLenum scale, GLenum bias, GLboolean abDotProduct, GLboolean cdDotProduct,
                               GLboolean muxSum) = nullptr;
    void (*glFinalCombinerInputNV)(GLenum variable, GLenum input, GLenum mapping, GLenum componentUsage) = nullptr;
    void (*glGetCombinerInputParameterfvNV)(GLenum stage, GLenum portion, GLenum variable, GLenum pname,
                                            GLfloat* params) = nullptr;
    void (*glGetCombinerInputParameterivNV)(GLenum stage, GLenum portion, GLenum variable, GLenum pname,
                                            GLint* params) = nullptr;
    void (*glGetCombinerOutputParameterfvNV)(GLenum stage, GLenum portion, GLenum pname, GLfloat* params) = nullptr;
    void (*glGetCombinerOutputParameterivNV)(GLenum stage, GLenum portion, GLenum pname, GLint* params) = nullptr;
    void (*glGetFinalCombinerInputParameterfvNV)(GLenum variable, GLenum pname, GLfloat* params) = nullptr;
    void (*glGetFinalCombinerInputParameterivNV)(GLenum variable, GLenum pname, GLint* params) = nullptr;
    // GL_ARB_texture_compression
    void (*glCompressedTexImage3DARB)(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                                      GLsizei depth, GLint border, GLsizei imageSize, const GLvoid* data) = nullptr;
    // There is no format or type, because the internal format describes the data fully. imageSize
    // must match the size computed from format and dimensions exactly: a 5 by 5 DXT5 level needs 2
    // * 2 * 16 = 64 bytes, and another number raises GL_INVALID_VALUE.
    void (*glCompressedTexImage2DARB)(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                                      GLint border, GLsizei imageSize, const GLvoid* data) = nullptr;
    void (*glCompressedTexImage1DARB)(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLint border,
                                      GLsizei imageSize, const GLvoid* data) = nullptr;
    void (*glCompressedTexSubImage3DARB)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset,
                                         GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLsizei imageSize,
                                         const GLvoid* data) = nullptr;
    // The format must equal the internal format of the existing level, since nothing is converted.
    // With the S3TC formats the offsets must be multiples of 4, because a block cannot be partly
    // replaced.
    void (*glCompressedTexSubImage2DARB)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                         GLsizei height, GLenum format, GLsizei imageSize,
                                         const GLvoid* data) = nullptr;
    void (*glCompressedTexSubImage1DARB)(GLenum target, GLint level, GLint xoffset, GLsizei width, GLenum format,
                                         GLsizei imageSize, const GLvoid* data) = nullptr;
    // Writes the whole compressed level without being told the buffer size, so the caller must
    // work out the space beforehand.
    void (*glGetCompressedTexImageARB)(GLenum target, GLint level, GLvoid* image) = nullptr;
};

/// Empties every slot.
void ResetGlEntryPoints(GlEntryPoints& gl);

/// Fills the OpenGL 1.1 and WGL-role slots through lookup (plat::GetGLProcAddress
/// for the driver); extension slots are left alone. True when every function
/// the back end requires was found (see FirstMissingGlEntryPoint).
bool LoadGlEntryPoints(GlEntryPoints& gl, GlProcLookup lookup);

/// Name of the first required function whose slot is empty, or null when the
/// table holds them all. Required: the 63 OpenGL 1.1 functions the back end
/// cannot start without and the eight WGL-role functions of pixel format,
/// context, swap and lookup.
const char* FirstMissingGlEntryPoint(const GlEntryPoints& gl);

/// The extension strings of a context: the OpenGL one (glGetString
/// GL_EXTENSIONS; null when no context is current) and the WGL-role one.
struct GlExtensionStrings {
    // Null and empty are different answers to HasGlExtension: null stops the test at once, while
    // an empty string lets it go on to wgl. A default-made GlExtensionStrings therefore advertises
    // nothing, even if only wgl is filled in afterwards.
    const char* gl = nullptr;
    // May be null without spoiling the OpenGL names: a null list matches no word, so only the
    // WGL-role extensions are reported as absent.
    const char* wgl = nullptr;
};

/// Reads both strings through the table: GL_EXTENSIONS with glGetString, the
/// WGL-role string with wglGetExtensionsStringARB (dc), else
/// wglGetExtensionsStringEXT. Empty slots give null strings.
GlExtensionStrings ReadGlExtensionStrings(const GlEntryPoints& gl, GLDC* dc);

/// True when name is one whole word of the space-separated list: a name that
/// only begins a longer word ("GL_EXT_texture" in "GL_EXT_texture3D") does not
/// match. A null list or an empty name never matches.
bool HasExtensionWord(const char* list, std::string_view name);

/// The back end's extension test: the OpenGL string, then the WGL-role
/// string. No OpenGL string at all (no current context) answers false without
/// looking further; an empty one goes on to the WGL-role string.
bool HasGlExtension(const GlExtensionStrings& strings, std::string_view name);

/// Fetches the functions of one extension named in the table (e.g.
/// "GL_ARB_multitexture", "WGL_EXT_swap_control") through lookup, but only when
/// HasGlExtension says the name is advertised; an extension that is not
/// advertised leaves the slots as they are (so "GL_SGI_compiled_vertex_array"
/// after "GL_EXT_compiled_vertex_array" keeps what the first one found). True
/// when the name is advertised and every one of its functions was found (the
/// ones found are kept either way). A name with no functions in the table
/// answers whether it is advertised.
bool LoadGlExtension(GlEntryPoints& gl, const GlExtensionStrings& strings, std::string_view name, GlProcLookup lookup);

/// Number of slots of the table and the name of slot i (0 .. count - 1, in
/// the table's order; null outside).
size_t GlEntryPointCount();
// Together with the count this allows a walk over the table by name, for instance to list empty
// slots by passing each name to GetGlEntryPoint. The last valid index is the count minus 1; since
// null comes back beyond it, test the result before building a string_view from it.
const char* GlEntryPointName(size_t i);

/// The slot of the named function as an untyped pointer (null when empty or
/// unknown), and its replacement by name (false for an unknown name).
GlProc GetGlEntryPoint(const GlEntryPoints& gl, std::string_view name);
// The caller casts its function to GlProc, which removes the type check, so the signature must be
// compared with the slot by hand. Test the result: a misspelt name returns false, and the function
// the caller meant to replace is still the one in use.
bool SetGlEntryPoint(GlEntryPoints& gl, std::string_view name, GlProc proc);

}  // namespace plat
