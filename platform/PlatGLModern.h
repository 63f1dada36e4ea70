#pragma once
// The OpenGL entry points beyond OpenGL 1.1 that the Direct3D device layer
// draws with: shaders and programs, buffer objects and vertex-array objects,
// framebuffer and renderbuffer objects, samplers, clip control and
// base-vertex draws. A table of its own beside GlEntryPoints (PlatGLTable.h),
// filled the same way: by name through a lookup, so a test can fill it with
// functions of its own.
//
// The layer needs OpenGL 3.3 in a compatibility context (Mesa gives 4.5 in
// software). Every slot of the 3.3 core is required; glClipControl is taken
// only when the context is 4.5 or advertises GL_ARB_clip_control (the layer
// maps the 0..1 depth range in its shaders otherwise).

#include <cstddef>
#include <string_view>

#include "platform/PlatGLTable.h"

namespace plat {

using GLchar = char;
using GLintptr = ptrdiff_t;
using GLsizeiptr = ptrdiff_t;

// Enumerants beyond PlatGLTable.h.
constexpr GLenum GL_ARRAY_BUFFER = 0x8892;
constexpr GLenum GL_ELEMENT_ARRAY_BUFFER = 0x8893;
constexpr GLenum GL_STREAM_DRAW = 0x88E0;
constexpr GLenum GL_STATIC_DRAW = 0x88E4;
constexpr GLenum GL_DYNAMIC_DRAW = 0x88E8;
// glMapBufferRange access bits.
constexpr GLbitfield GL_MAP_WRITE_BIT = 0x0002;
constexpr GLbitfield GL_MAP_INVALIDATE_RANGE_BIT = 0x0004;
constexpr GLbitfield GL_MAP_UNSYNCHRONIZED_BIT = 0x0020;
constexpr GLenum GL_FRAGMENT_SHADER = 0x8B30;
constexpr GLenum GL_VERTEX_SHADER = 0x8B31;
constexpr GLenum GL_COMPILE_STATUS = 0x8B81;
constexpr GLenum GL_LINK_STATUS = 0x8B82;
constexpr GLenum GL_INFO_LOG_LENGTH = 0x8B84;
constexpr GLenum GL_FRAMEBUFFER = 0x8D40;
constexpr GLenum GL_READ_FRAMEBUFFER = 0x8CA8;
constexpr GLenum GL_DRAW_FRAMEBUFFER = 0x8CA9;
constexpr GLenum GL_RENDERBUFFER = 0x8D41;
constexpr GLenum GL_FRAMEBUFFER_COMPLETE = 0x8CD5;
constexpr GLenum GL_COLOR_ATTACHMENT0 = 0x8CE0;
constexpr GLenum GL_DEPTH_ATTACHMENT = 0x8D00;
constexpr GLenum GL_STENCIL_ATTACHMENT = 0x8D20;
constexpr GLenum GL_DEPTH_STENCIL_ATTACHMENT = 0x821A;
constexpr GLenum GL_DEPTH_COMPONENT16 = 0x81A5;
constexpr GLenum GL_DEPTH_COMPONENT24 = 0x81A6;
constexpr GLenum GL_DEPTH24_STENCIL8 = 0x88F0;
constexpr GLenum GL_RGB565 = 0x8D62;
constexpr GLenum GL_MAX_SAMPLES = 0x8D57;
constexpr GLenum GL_TEXTURE0 = 0x84C0;
constexpr GLenum GL_FUNC_ADD = 0x8006;
constexpr GLenum GL_FUNC_SUBTRACT = 0x800A;
constexpr GLenum GL_FUNC_REVERSE_SUBTRACT = 0x800B;
constexpr GLenum GL_MIN = 0x8007;
constexpr GLenum GL_MAX = 0x8008;
constexpr GLenum GL_TEXTURE_MIN_LOD = 0x813A;
constexpr GLenum GL_TEXTURE_MAX_LOD = 0x813B;
constexpr GLenum GL_TEXTURE_BASE_LEVEL = 0x813C;
constexpr GLenum GL_TEXTURE_MAX_LEVEL = 0x813D;
constexpr GLenum GL_TEXTURE_LOD_BIAS = 0x8501;
constexpr GLenum GL_TEXTURE_MAX_ANISOTROPY = 0x84FE;
constexpr GLenum GL_TEXTURE_SWIZZLE_RGBA = 0x8E46;
constexpr GLenum GL_MIRRORED_REPEAT = 0x8370;
constexpr GLenum GL_CLAMP_TO_BORDER = 0x812D;
constexpr GLenum GL_LOWER_LEFT = 0x8CA1;
constexpr GLenum GL_ZERO_TO_ONE = 0x935F;
constexpr GLenum GL_NEGATIVE_ONE_TO_ONE = 0x935E;
constexpr GLenum GL_MULTISAMPLE = 0x809D;
constexpr GLenum GL_MAJOR_VERSION = 0x821B;
constexpr GLenum GL_MINOR_VERSION = 0x821C;
constexpr GLenum GL_NUM_EXTENSIONS = 0x821D;
constexpr GLenum GL_UNSIGNED_INT_8_8_8_8_REV = 0x8367;

/// Every function beyond OpenGL 1.1 the device layer may call; null when not
/// filled. A value-initialised table is empty.
struct GlModernEntryPoints {
    // Texture units and blending (1.3, 1.4).
    void (*glActiveTexture)(GLenum texture) = nullptr;
    void (*glBlendEquation)(GLenum mode) = nullptr;
    // Buffer objects (1.5) and vertex-array objects (3.0).
    void (*glGenBuffers)(GLsizei n, GLuint* buffers) = nullptr;
    void (*glDeleteBuffers)(GLsizei n, const GLuint* buffers) = nullptr;
    void (*glBindBuffer)(GLenum target, GLuint buffer) = nullptr;
    void (*glBufferData)(GLenum target, GLsizeiptr size, const GLvoid* data, GLenum usage) = nullptr;
    void (*glBufferSubData)(GLenum target, GLintptr offset, GLsizeiptr size, const GLvoid* data) = nullptr;
    void* (*glMapBufferRange)(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) = nullptr;
    GLboolean (*glUnmapBuffer)(GLenum target) = nullptr;
    void (*glGenVertexArrays)(GLsizei n, GLuint* arrays) = nullptr;
    void (*glDeleteVertexArrays)(GLsizei n, const GLuint* arrays) = nullptr;
    void (*glBindVertexArray)(GLuint array) = nullptr;
    void (*glEnableVertexAttribArray)(GLuint index) = nullptr;
    void (*glDisableVertexAttribArray)(GLuint index) = nullptr;
    void (*glVertexAttribPointer)(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                  const GLvoid* pointer) = nullptr;
    void (*glVertexAttrib4f)(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w) = nullptr;
    // Shaders and programs (2.0).
    GLuint (*glCreateShader)(GLenum type) = nullptr;
    void (*glShaderSource)(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length) = nullptr;
    void (*glCompileShader)(GLuint shader) = nullptr;
    void (*glGetShaderiv)(GLuint shader, GLenum pname, GLint* params) = nullptr;
    void (*glGetShaderInfoLog)(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog) = nullptr;
    void (*glDeleteShader)(GLuint shader) = nullptr;
    GLuint (*glCreateProgram)() = nullptr;
    void (*glAttachShader)(GLuint program, GLuint shader) = nullptr;
    void (*glBindAttribLocation)(GLuint program, GLuint index, const GLchar* name) = nullptr;
    void (*glLinkProgram)(GLuint program) = nullptr;
    void (*glGetProgramiv)(GLuint program, GLenum pname, GLint* params) = nullptr;
    void (*glGetProgramInfoLog)(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog) = nullptr;
    void (*glUseProgram)(GLuint program) = nullptr;
    void (*glDeleteProgram)(GLuint program) = nullptr;
    GLint (*glGetUniformLocation)(GLuint program, const GLchar* name) = nullptr;
    void (*glUniform1i)(GLint location, GLint v0) = nullptr;
    void (*glUniform1f)(GLint location, GLfloat v0) = nullptr;
    void (*glUniform2f)(GLint location, GLfloat v0, GLfloat v1) = nullptr;
    void (*glUniform4fv)(GLint location, GLsizei count, const GLfloat* value) = nullptr;
    void (*glUniformMatrix4fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) = nullptr;
    // Framebuffer and renderbuffer objects (3.0).
    void (*glGenFramebuffers)(GLsizei n, GLuint* framebuffers) = nullptr;
    void (*glDeleteFramebuffers)(GLsizei n, const GLuint* framebuffers) = nullptr;
    void (*glBindFramebuffer)(GLenum target, GLuint framebuffer) = nullptr;
    GLenum (*glCheckFramebufferStatus)(GLenum target) = nullptr;
    void (*glFramebufferRenderbuffer)(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                      GLuint renderbuffer) = nullptr;
    void (*glGenRenderbuffers)(GLsizei n, GLuint* renderbuffers) = nullptr;
    void (*glDeleteRenderbuffers)(GLsizei n, const GLuint* renderbuffers) = nullptr;
    void (*glBindRenderbuffer)(GLenum target, GLuint renderbuffer) = nullptr;
    void (*glRenderbufferStorageMultisample)(GLenum target, GLsizei samples, GLenum internalformat, GLsizei width,
                                             GLsizei height) = nullptr;
    void (*glBlitFramebuffer)(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,
                              GLint dstY1, GLbitfield mask, GLenum filter) = nullptr;
    void (*glGenerateMipmap)(GLenum target) = nullptr;
    // Samplers (3.3).
    void (*glGenSamplers)(GLsizei count, GLuint* samplers) = nullptr;
    void (*glDeleteSamplers)(GLsizei count, const GLuint* samplers) = nullptr;
    void (*glBindSampler)(GLuint unit, GLuint sampler) = nullptr;
    void (*glSamplerParameteri)(GLuint sampler, GLenum pname, GLint param) = nullptr;
    void (*glSamplerParameterf)(GLuint sampler, GLenum pname, GLfloat param) = nullptr;
    // Base-vertex draws (3.2).
    void (*glDrawElementsBaseVertex)(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices,
                                     GLint basevertex) = nullptr;
    // Integer queries (3.0).
    void (*glGetIntegeri_v)(GLenum target, GLuint index, GLint* data) = nullptr;
    const GLubyte* (*glGetStringi)(GLenum name, GLuint index) = nullptr;
    // Clip control (4.5 or GL_ARB_clip_control); optional.
    void (*glClipControl)(GLenum origin, GLenum depth) = nullptr;
};

/// Fills every slot through lookup (plat::GetGLProcAddress for the driver).
/// glClipControl is fetched too; whether it may be used is for the caller to
/// decide (GlModernHasClipControl). True when every required slot is filled.
bool LoadGlModernEntryPoints(GlModernEntryPoints& gl, GlProcLookup lookup);

/// Name of the first required slot that is empty, or null when all are filled.
const char* FirstMissingGlModernEntryPoint(const GlModernEntryPoints& gl);

/// The context's version as major * 10 + minor, read with glGetString
/// (GL_VERSION) of the 1.1 table; 0 when unreadable.
int GlContextVersion(const GlEntryPoints& gl);

/// True when the context may use glClipControl: version 4.5 or later, or
/// GL_ARB_clip_control among the extensions, and the slot filled.
bool GlModernHasClipControl(const GlEntryPoints& gl, const GlModernEntryPoints& modern);

/// Number of slots, the name of slot i (null outside), and slot access by name.
size_t GlModernEntryPointCount();
const char* GlModernEntryPointName(size_t i);
GlProc GetGlModernEntryPoint(const GlModernEntryPoints& gl, std::string_view name);
bool SetGlModernEntryPoint(GlModernEntryPoints& gl, std::string_view name, GlProc proc);

}  // namespace plat
