/*
 * Fills and queries the table of OpenGL functions beyond 1.1, with ForEachSlot as the one list
 * that the loader, the completeness check, the counters and the by-name accessors walk, so that
 * names, order and optional flags agree between them. A load stores the lookup's answer in every
 * slot, then reports whether a required one stayed null. GlModernHasClipControl joins this table
 * with the 1.1 table, since a filled glClipControl slot does not prove that the context supports
 * the call; it asks the current context.
 */
#include "platform/PlatGLModern.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace plat {

namespace {

// Calls visit(name, slot, optional) once per slot, in a fixed order. Each slot has its own
// function-pointer type, so the visitor has to be a generic lambda; Table deduces as const or not,
// which lets readers and writers share the list. A slot without a line here is not loaded, checked
// or found by name.
template <class Table, class Visit>
void ForEachSlot(Table& gl, Visit&& visit)
{
    // The last argument says whether the layer can run without the slot.
    visit("glActiveTexture", gl.glActiveTexture, false);
    visit("glBlendEquation", gl.glBlendEquation, false);
    visit("glGenBuffers", gl.glGenBuffers, false);
    visit("glDeleteBuffers", gl.glDeleteBuffers, false);
    visit("glBindBuffer", gl.glBindBuffer, false);
    visit("glBufferData", gl.glBufferData, false);
    visit("glBufferSubData", gl.glBufferSubData, false);
    visit("glMapBufferRange", gl.glMapBufferRange, false);
    visit("glUnmapBuffer", gl.glUnmapBuffer, false);
    visit("glGenVertexArrays", gl.glGenVertexArrays, false);
    visit("glDeleteVertexArrays", gl.glDeleteVertexArrays, false);
    visit("glBindVertexArray", gl.glBindVertexArray, false);
    visit("glEnableVertexAttribArray", gl.glEnableVertexAttribArray, false);
    visit("glDisableVertexAttribArray", gl.glDisableVertexAttribArray, false);
    visit("glVertexAttribPointer", gl.glVertexAttribPointer, false);
    visit("glVertexAttrib4f", gl.glVertexAttrib4f, false);
    visit("glCreateShader", gl.glCreateShader, false);
    visit("glShaderSource", gl.glShaderSource, false);
    visit("glCompileShader", gl.glCompileShader, false);
    visit("glGetShaderiv", gl.glGetShaderiv, false);
    visit("glGetShaderInfoLog", gl.glGetShaderInfoLog, false);
    visit("glDeleteShader", gl.glDeleteShader, false);
    visit("glCreateProgram", gl.glCreateProgram, false);
    visit("glAttachShader", gl.glAttachShader, false);
    visit("glBindAttribLocation", gl.glBindAttribLocation, false);
    visit("glLinkProgram", gl.glLinkProgram, false);
    visit("glGetProgramiv", gl.glGetProgramiv, false);
    visit("glGetProgramInfoLog", gl.glGetProgramInfoLog, false);
    visit("glUseProgram", gl.glUseProgram, false);
    visit("glDeleteProgram", gl.glDeleteProgram, false);
    visit("glGetUniformLocation", gl.glGetUniformLocation, false);
    visit("glUniform1i", gl.glUniform1i, false);
    visit("glUniform1f", gl.glUniform1f, false);
    visit("glUniform2f", gl.glUniform2f, false);
    visit("glUniform4fv", gl.glUniform4fv, false);
    visit("glUniformMatrix4fv", gl.glUniformMatrix4fv, false);
    visit("glGenFramebuffers", gl.glGenFramebuffers, false);
    visit("glDeleteFramebuffers", gl.glDeleteFramebuffers, false);
    visit("glBindFramebuffer", gl.glBindFramebuffer, false);
    visit("glCheckFramebufferStatus", gl.glCheckFramebufferStatus, false);
    visit("glFramebufferRenderbuffer", gl.glFramebufferRenderbuffer, false);
    visit("glGenRenderbuffers", gl.glGenRenderbuffers, false);
    visit("glDeleteRenderbuffers", gl.glDeleteRenderbuffers, false);
    visit("glBindRenderbuffer", gl.glBindRenderbuffer, false);
    visit("glRenderbufferStorageMultisample", gl.glRenderbufferStorageMultisample, false);
    visit("glBlitFramebuffer", gl.glBlitFramebuffer, false);
    visit("glGenerateMipmap", gl.glGenerateMipmap, false);
    visit("glGenSamplers", gl.glGenSamplers, false);
    visit("glDeleteSamplers", gl.glDeleteSamplers, false);
    visit("glBindSampler", gl.glBindSampler, false);
    visit("glSamplerParameteri", gl.glSamplerParameteri, false);
    visit("glSamplerParameterf", gl.glSamplerParameterf, false);
    visit("glDrawElementsBaseVertex", gl.glDrawElementsBaseVertex, false);
    visit("glGetIntegeri_v", gl.glGetIntegeri_v, false);
    visit("glGetStringi", gl.glGetStringi, false);
    // The one optional slot: null here does not fail the load, and a filled slot still needs
    // GlModernHasClipControl before a call.
    visit("glClipControl", gl.glClipControl, true);
}

template <class Slot>
GlProc ToProc(Slot slot)
{
    return reinterpret_cast<GlProc>(slot);
}

// Slot deduces to the slot's own pointer type, so the cast restores the signature. Nothing checks
// that proc really has it; a call through a wrong type is undefined.
template <class Slot>
void Assign(Slot& slot, GlProc proc)
{
    slot = reinterpret_cast<std::remove_reference_t<Slot>>(proc);
}

}  // namespace

bool LoadGlModernEntryPoints(GlModernEntryPoints& gl, GlProcLookup lookup)
{
    if (!lookup)
        return false;
    // Null answers are stored too, replacing older pointers, so after a false return the table may
    // be partly filled.
    ForEachSlot(gl, [&](const char* name, auto& slot, bool) { Assign(slot, lookup(name)); });
    return FirstMissingGlModernEntryPoint(gl) == nullptr;
}

const char* FirstMissingGlModernEntryPoint(const GlModernEntryPoints& gl)
{
    const char* missing = nullptr;
    ForEachSlot(gl, [&](const char* name, auto& slot, bool optional) {
        // The walk cannot stop early; testing missing first keeps the first name found.
        if (!missing && !optional && !slot)
            missing = name;
    });
    return missing;
}

int GlContextVersion(const GlEntryPoints& gl)
{
    if (!gl.glGetString)
        return 0;
    const char* v = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    // "4.5 (Compatibility Profile) Mesa ..." or "OpenGL ES 3.2 ..."; only the
    // leading "major.minor" counts.
    if (!v || std::sscanf(v, "%d.%d", &major, &minor) != 2 || major < 0 || minor < 0 || minor > 9)
        return 0;
    // Version 4.5 gives 45 and 3.3 gives 33. A minor above 9 is refused because 3.12 would give 42
    // and pass for 4.2.
    return major * 10 + minor;
}

bool GlModernHasClipControl(const GlEntryPoints& gl, const GlModernEntryPoints& modern)
{
    if (!modern.glClipControl)
        return false;
    if (GlContextVersion(gl) >= 45)
        return true;
    GLint count = 0;
    // Core contexts no longer offer the single extension string, so the indexed query is
    // preferred. count stays 0 when the query writes nothing, which ends in false.
    if (gl.glGetIntegerv && modern.glGetStringi) {
        gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const char* e = reinterpret_cast<const char*>(modern.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            if (e && std::strcmp(e, "GL_ARB_clip_control") == 0)
                return true;
        }
        return false;
    }
    return gl.glGetString &&
           HasExtensionWord(reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS)), "GL_ARB_clip_control");
}

size_t GlModernEntryPointCount()
{
    size_t n = 0;
    GlModernEntryPoints gl;
    ForEachSlot(gl, [&](const char*, auto&, bool) { ++n; });
    return n;
}

const char* GlModernEntryPointName(size_t i)
{
    const char* found = nullptr;
    size_t k = 0;
    GlModernEntryPoints gl;
    ForEachSlot(gl, [&](const char* name, auto&, bool) {
        // k goes up on every visit, so index 56, one past the last slot, matches nothing and
        // leaves null.
        if (k++ == i)
            found = name;
    });
    return found;
}

GlProc GetGlModernEntryPoint(const GlModernEntryPoints& gl, std::string_view name)
{
    GlProc found = nullptr;
    ForEachSlot(gl, [&](const char* n, auto& slot, bool) {
        if (name == n)
            found = ToProc(slot);
    });
    // Null for an unknown name and for an empty slot alike.
    return found;
}

bool SetGlModernEntryPoint(GlModernEntryPoints& gl, std::string_view name, GlProc proc)
{
    bool known = false;
    ForEachSlot(gl, [&](const char* n, auto& slot, bool) {
        if (name == n) {
            Assign(slot, proc);
            // Set even when proc is null: the answer tells whether the name exists, not whether
            // the slot is filled.
            known = true;
        }
    });
    return known;
}

}  // namespace plat
