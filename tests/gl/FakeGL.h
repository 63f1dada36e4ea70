/*
 * Stands in for an OpenGL driver by filling a GlEntryPoints table with functions that mostly just
 * log what they are given. Install resets the shared FakeGL, points the table at the fakegl
 * functions and registers the extension functions by name. Code under test then calls through the
 * table, and a test reads the log back with Calls or Trace. Queries take their answers from
 * FakeGL's fields, so a test changes those after Install, which would otherwise put the defaults
 * back. Queries and several extension stubs leave no entry in the log.
 */
#pragma once
// A driver of our own for the OpenGL back end's tests that need no display:
// the functions of the entry-point table record every call with its
// arguments, and the queries answer from the fields of one FakeGL. The
// table is the back end's seam; the functions are plain C-style, so the
// state is one process-wide object (tests run one at a time).

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/PlatGLTable.h"

// One logged call. Arguments of every type are widened to double, which holds 32-bit integers and
// floats exactly, so enums, sizes and coordinates fit in one vector. Pointers are logged as 1 or 0
// or left out.
struct FakeCall {
    std::string name;
    std::vector<double> args;
    std::vector<unsigned char> bytes;  ///< the first pixel bytes of uploads
};

// Two kinds of state live together here: answers that a test sets up, such as the strings, limits
// and queued errors, and values the fake functions write themselves, namely nextName, lastProxy
// and calls.
struct FakeGL {
    std::string vendor = "Fake Vendor";
    std::string renderer = "Fake Renderer";
    std::string version = "1.1.0";
    std::string extensions;
    int maxTexture = 2048;
    int proxyLimit = 4096;  ///< largest proxy edge the driver accepts
    int units = 2;
    float maxAnisotropy = 4.0f;
    float maxLodBias = 4.0f;
    std::vector<unsigned> errors;  ///< glGetError answers these first, in order
    // Starts at 1 because OpenGL keeps texture name 0 for the default texture. Deleted names are
    // not handed out again, so a name stays unique until the next Install.
    unsigned nextName = 1;
    // Width of the latest proxy upload, kept for the level query that follows it.
    int lastProxy = 0;
    /// Extension functions the lookup answers (all of the table by default).
    std::map<std::string, plat::GlProc> procs;
    std::vector<FakeCall> calls;

    static FakeGL& Get()
    {
        // Built on the first call. As a static inside an inline member function it is one object
        // for all source files that include this header.
        static FakeGL g;
        return g;
    }

    // The byte count n matters only when bytes is not null. Otherwise the entry's byte vector
    // stays empty.
    void Record(const char* name, std::vector<double> args, const void* bytes = nullptr, size_t n = 0)
    {
        FakeCall c{name, std::move(args), {}};
        // The bytes are copied, since the caller may free or reuse its pixel buffer as soon as the
        // upload returns.
        if (bytes)
            c.bytes.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + n);
        calls.push_back(std::move(c));
    }
    // Gives copies in the order the calls were made, so the result stays usable after Forget or
    // further recording.
    std::vector<FakeCall> Calls(const std::string& name) const
    {
        std::vector<FakeCall> out;
        for (const FakeCall& c : calls)
            if (c.name == name)
                out.push_back(c);
        return out;
    }
    /// Names of the recorded calls, each with its arguments.
    std::vector<std::string> Trace(const std::vector<std::string>& only = {}) const
    {
        std::vector<std::string> out;
        for (const FakeCall& c : calls) {
            // With no filter every call is kept; otherwise a call's name must equal one of those
            // in the filter.
            bool keep = only.empty();
            for (const std::string& o : only)
                keep = keep || o == c.name;
            if (!keep)
                continue;
            std::string s = c.name;
            for (double a : c.args) {
                char buf[32];
                // %g prints six significant digits. Binding texture 1 to GL_TEXTURE_2D, whose
                // value is 3553, becomes "glBindTexture 3553 1", while an argument of 1234567
                // would read 1.23457e+06. Compare FakeCall::args where large values must match
                // exactly.
                std::snprintf(buf, sizeof buf, " %g", a);
                s += buf;
            }
            out.push_back(s);
        }
        return out;
    }
    // Drops the log only. Texture names go on counting, and queued errors and changed answers
    // stay, so a test can skip the start-up calls and look at what comes next.
    void Forget() { calls.clear(); }
};

namespace fakegl {

using namespace plat;

inline FakeGL& G() { return FakeGL::Get(); }
// Reduces a pointer to whether it was set; the address itself differs from run to run and would
// make traces impossible to compare.
inline double P(const void* p) { return p ? 1.0 : 0.0; }

// Install assigns these functions straight to the table, so each signature has to match its
// entry's pointer type. Integer arguments are cast because a braced list does not accept an
// integer variable where a double is expected, while floats widen without a cast.
inline void Enable(GLenum c) { G().Record("glEnable", {double(c)}); }
inline void Disable(GLenum c) { G().Record("glDisable", {double(c)}); }
inline void EnableClientState(GLenum c) { G().Record("glEnableClientState", {double(c)}); }
inline void DisableClientState(GLenum c) { G().Record("glDisableClientState", {double(c)}); }
inline void BlendFunc(GLenum s, GLenum d) { G().Record("glBlendFunc", {double(s), double(d)}); }
// A float keeps its own rounding when widened: 0.1f is logged as about 0.1000000015, which is not
// equal to the double 0.1. Trace still prints it as 0.1.
inline void AlphaFunc(GLenum f, GLclampf r) { G().Record("glAlphaFunc", {double(f), double(r)}); }
inline void DepthFunc(GLenum f) { G().Record("glDepthFunc", {double(f)}); }
inline void DepthMask(GLboolean f) { G().Record("glDepthMask", {double(f)}); }
inline void DepthRange(GLclampd a, GLclampd b) { G().Record("glDepthRange", {a, b}); }
inline void CullFace(GLenum m) { G().Record("glCullFace", {double(m)}); }
inline void Hint(GLenum t, GLenum m) { G().Record("glHint", {double(t), double(m)}); }
inline void TexEnvi(GLenum t, GLenum p, GLint v) { G().Record("glTexEnvi", {double(t), double(p), double(v)}); }
inline void TexEnvf(GLenum t, GLenum p, GLfloat v) { G().Record("glTexEnvf", {double(t), double(p), double(v)}); }
// Four floats are read whatever the parameter is, so the caller's array must hold four.
inline void TexEnvfv(GLenum t, GLenum p, const GLfloat* v)
{
    G().Record("glTexEnvfv", {double(t), double(p), v[0], v[1], v[2], v[3]});
}
inline void TexParameteri(GLenum t, GLenum p, GLint v)
{
    G().Record("glTexParameteri", {double(t), double(p), double(v)});
}
inline void TexParameterf(GLenum t, GLenum p, GLfloat v)
{
    G().Record("glTexParameterf", {double(t), double(p), double(v)});
}
inline void TexGeni(GLenum c, GLenum p, GLint v) { G().Record("glTexGeni", {double(c), double(p), double(v)}); }
// As with glTexEnvfv, four values are read for every parameter name.
inline void TexGeniv(GLenum c, GLenum p, const GLint* v)
{
    G().Record("glTexGeniv", {double(c), double(p), double(v[0]), double(v[1]), double(v[2]), double(v[3])});
}
inline void PixelStorei(GLenum p, GLint v) { G().Record("glPixelStorei", {double(p), double(v)}); }
inline void BindTexture(GLenum t, GLuint n) { G().Record("glBindTexture", {double(t), double(n)}); }
inline void GenTextures(GLsizei n, GLuint* names)
{
    // Names are handed out in sequence. With nextName at 1 and n at 3 the caller gets 1, 2 and 3,
    // the log shows the count 3 and the first name 1, and the next request starts at 4. At least
    // one name must be asked for, because names[0] is logged.
    for (GLsizei i = 0; i < n; ++i)
        names[i] = G().nextName++;
    G().Record("glGenTextures", {double(n), double(names[0])});
}
inline void DeleteTextures(GLsizei n, const GLuint* names)
{
    // Logs the count and the first name only, so deleting several textures in one call shows just
    // the first of them.
    G().Record("glDeleteTextures", {double(n), double(names[0])});
}
inline void TexImage2D(GLenum t, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum f, GLenum type,
                       const GLvoid* p)
{
    // A proxy upload asks the driver whether a size would fit and stores no image. Its width is
    // remembered so that GetTexLevelParameteriv can answer.
    if (t == GL_PROXY_TEXTURE_2D)
        G().lastProxy = w;
    // The last argument tells whether pixels were passed. If they were, the first four bytes are
    // kept, so the data must be at least that long; a null pointer, which only reserves storage,
    // leaves bytes empty.
    G().Record("glTexImage2D",
               {double(t), double(level), double(internal), double(w), double(h), double(border), double(f),
                double(type), P(p)},
               p, p ? 4 : 0);
}
inline void TexSubImage2D(GLenum t, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum type,
                          const GLvoid* p)
{
    // Unlike glTexImage2D this logs no pointer flag; whether pixels came shows in bytes.
    G().Record("glTexSubImage2D",
               {double(t), double(level), double(x), double(y), double(w), double(h), double(f), double(type)}, p,
               p ? 4 : 0);
}
inline void CompressedTexImage2D(GLenum t, GLint level, GLenum internal, GLsizei w, GLsizei h, GLint border,
                                 GLsizei size, const GLvoid*)
{
    // The compressed data is not looked at; only its size is logged. The name carries the ARB
    // suffix under which Install registers the function.
    G().Record("glCompressedTexImage2DARB",
               {double(t), double(level), double(internal), double(w), double(h), double(border), double(size)});
}
inline void GetTexLevelParameteriv(GLenum, GLint, GLenum pname, GLint* v)
{
    // A refused proxy reads back as zero, as with a real driver. With proxyLimit at 4096, a last
    // proxy width of 2048 is answered with 2048 and one of 8192 with 0. Height gets the same
    // answer as width, and target and level play no part.
    const int edge = G().lastProxy <= G().proxyLimit ? G().lastProxy : 0;
    *v = (pname == GL_TEXTURE_WIDTH || pname == GL_TEXTURE_HEIGHT) ? edge : 0;
}
inline GLenum GetError()
{
    // Each queued error is reported once and then removed, and an empty queue answers GL_NO_ERROR,
    // so a loop that reads errors until none is left comes to an end.
    if (G().errors.empty())
        return GL_NO_ERROR;
    const GLenum e = G().errors.front();
    G().errors.erase(G().errors.begin());
    return e;
}
inline const GLubyte* GetString(GLenum name)
{
    // Every name other than the first three gets the extension string. The pointer leads into
    // FakeGL's own string, so it holds only until a test changes that string or calls Install.
    const std::string* s = name == GL_VENDOR     ? &G().vendor
                           : name == GL_RENDERER ? &G().renderer
                           : name == GL_VERSION  ? &G().version
                                                 : &G().extensions;
    return reinterpret_cast<const GLubyte*>(s->c_str());
}
inline void GetIntegerv(GLenum p, GLint* v)
{
    // Both multitexture enums read the same field. For any other parameter *v is left as the
    // caller had it.
    if (p == GL_MAX_TEXTURE_SIZE)
        *v = G().maxTexture;
    else if (p == GL_MAX_TEXTURE_UNITS_ARB || p == GL_MAX_TEXTURES_SGIS)
        *v = G().units;
}
inline void GetFloatv(GLenum p, GLfloat* v)
{
    // Follows the same rule as GetIntegerv: an unknown parameter writes nothing.
    if (p == GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT)
        *v = G().maxAnisotropy;
    else if (p == GL_MAX_TEXTURE_LOD_BIAS_EXT)
        *v = G().maxLodBias;
}
inline void Viewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    G().Record("glViewport", {double(x), double(y), double(w), double(h)});
}
inline void Scissor(GLint x, GLint y, GLsizei w, GLsizei h)
{
    G().Record("glScissor", {double(x), double(y), double(w), double(h)});
}
inline void Frustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    G().Record("glFrustum", {l, r, b, t, n, f});
}
inline void Ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    G().Record("glOrtho", {l, r, b, t, n, f});
}
inline void MatrixMode(GLenum m) { G().Record("glMatrixMode", {double(m)}); }
inline void LoadIdentity() { G().Record("glLoadIdentity", {}); }
// All sixteen floats are copied, so the log keeps the matrix as it was at the call even if the
// caller changes it later.
inline void LoadMatrixf(const GLfloat* m) { G().Record("glLoadMatrixf", std::vector<double>(m, m + 16)); }
inline void LoadTransposeMatrixf(const GLfloat* m)
{
    // The values are logged in the order given, without transposing them. A test therefore sees
    // the caller's layout, and the name tells which of the two load functions was taken.
    G().Record("glLoadTransposeMatrixfARB", std::vector<double>(m, m + 16));
}
inline void Clear(GLbitfield m) { G().Record("glClear", {double(m)}); }
inline void ClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) { G().Record("glClearColor", {r, g, b, a}); }
inline void ClearDepth(GLclampd d) { G().Record("glClearDepth", {d}); }
inline void Fogi(GLenum p, GLint v) { G().Record("glFogi", {double(p), double(v)}); }
inline void Fogf(GLenum p, GLfloat v) { G().Record("glFogf", {double(p), double(v)}); }
// Reads four floats for any parameter, as the other vector functions do.
inline void Fogfv(GLenum p, const GLfloat* v) { G().Record("glFogfv", {double(p), v[0], v[1], v[2], v[3]}); }
inline void PolygonMode(GLenum f, GLenum m) { G().Record("glPolygonMode", {double(f), double(m)}); }
inline void PolygonOffset(GLfloat a, GLfloat b) { G().Record("glPolygonOffset", {double(a), double(b)}); }
inline void Begin(GLenum m) { G().Record("glBegin", {double(m)}); }
inline void End() { G().Record("glEnd", {}); }
inline void Vertex3f(GLfloat x, GLfloat y, GLfloat z) { G().Record("glVertex3f", {x, y, z}); }
inline void Vertex3fv(const GLfloat* v) { G().Record("glVertex3fv", {v[0], v[1], v[2]}); }
inline void TexCoord2f(GLfloat u, GLfloat v) { G().Record("glTexCoord2f", {u, v}); }
inline void TexCoord2fv(const GLfloat* v) { G().Record("glTexCoord2fv", {v[0], v[1]}); }
inline void Color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { G().Record("glColor4f", {r, g, b, a}); }
inline void Color4fv(const GLfloat* v) { G().Record("glColor4fv", {v[0], v[1], v[2], v[3]}); }
inline void Color3fv(const GLfloat* v) { G().Record("glColor3fv", {v[0], v[1], v[2]}); }
inline void Color3f(GLfloat r, GLfloat g, GLfloat b) { G().Record("glColor3f", {r, g, b}); }
inline void Color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    G().Record("glColor4ub", {double(r), double(g), double(b), double(a)});
}
inline void Color4ubv(const GLubyte* v)
{
    G().Record("glColor4ubv", {double(v[0]), double(v[1]), double(v[2]), double(v[3])});
}
inline void Color3ubv(const GLubyte* v) { G().Record("glColor3ubv", {double(v[0]), double(v[1]), double(v[2])}); }
inline void VertexPointer(GLint s, GLenum t, GLsizei st, const GLvoid* p)
{
    // Shows whether an array was set, not which one; a null pointer logs 0 as the last argument.
    G().Record("glVertexPointer", {double(s), double(t), double(st), P(p)});
}
inline void ColorPointer(GLint s, GLenum t, GLsizei st, const GLvoid* p)
{
    G().Record("glColorPointer", {double(s), double(t), double(st), P(p)});
}
inline void TexCoordPointer(GLint s, GLenum t, GLsizei st, const GLvoid* p)
{
    G().Record("glTexCoordPointer", {double(s), double(t), double(st), P(p)});
}
// The index pointer is ignored and no vertex data is read, so a draw is known by its mode, count
// and index type.
inline void DrawElements(GLenum m, GLsizei n, GLenum t, const GLvoid*)
{
    G().Record("glDrawElements", {double(m), double(n), double(t)});
}
inline void DrawArrays(GLenum m, GLint first, GLsizei n)
{
    G().Record("glDrawArrays", {double(m), double(first), double(n)});
}
inline void ArrayElement(GLint i) { G().Record("glArrayElement", {double(i)}); }
inline void Finish() { G().Record("glFinish", {}); }
inline void ActiveTexture(GLenum u) { G().Record("glActiveTextureARB", {double(u)}); }
inline void ClientActiveTexture(GLenum u) { G().Record("glClientActiveTextureARB", {double(u)}); }
inline void MultiTexCoord2f(GLenum u, GLfloat s, GLfloat t) { G().Record("glMultiTexCoord2fARB", {double(u), s, t}); }
inline void MultiTexCoord2fv(GLenum u, const GLfloat* v)
{
    G().Record("glMultiTexCoord2fvARB", {double(u), v[0], v[1]});
}
inline void LockArrays(GLint f, GLsizei n) { G().Record("glLockArraysEXT", {double(f), double(n)}); }
inline void UnlockArrays() { G().Record("glUnlockArraysEXT", {}); }
// This stub and the empty ones below exist so that looking them up by name gives a non-null
// pointer. Calls to them leave no trace.
inline void LoadTransposeMatrixd(const GLdouble*) {}
inline void MultTransposeMatrixf(const GLfloat*) {}
inline void MultTransposeMatrixd(const GLdouble*) {}
inline void CompressedTexImage3D(GLenum, GLint, GLenum, GLsizei, GLsizei, GLsizei, GLint, GLsizei, const GLvoid*) {}
inline void CompressedTexImage1D(GLenum, GLint, GLenum, GLsizei, GLint, GLsizei, const GLvoid*) {}
inline void CompressedTexSubImage3D(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLsizei,
                                    const GLvoid*)
{}
inline void CompressedTexSubImage2D(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei, const GLvoid*) {}
inline void CompressedTexSubImage1D(GLenum, GLint, GLint, GLsizei, GLenum, GLsizei, const GLvoid*) {}
inline void GetCompressedTexImage(GLenum, GLint, GLvoid*) {}
// Reports success for every interval; the requested value can be seen only in the log.
inline bool SwapInterval(int i)
{
    G().Record("wglSwapIntervalEXT", {double(i)});
    return true;
}
// Answers 0 whatever SwapInterval was given before.
inline int GetSwapInterval() { return 0; }

inline GlProc Lookup(const char* name)
{
    // A null name is replaced first, because a std::string cannot be built from a null pointer. A
    // name that is not in procs gives nullptr, so a test makes an extension function unavailable
    // by erasing its entry.
    auto it = G().procs.find(name ? name : "");
    return it == G().procs.end() ? nullptr : it->second;
}

// Brings functions of different signatures to the one pointer type the map stores. The cast
// switches off type checking, so each name in the procs list must be paired by hand with a
// function of the right signature.
template <class F>
GlProc Proc(F f)
{
    return reinterpret_cast<GlProc>(f);
}

/// Resets the fake and fills the table with it; extension functions are
/// answered by the table's wglGetProcAddress from FakeGL::procs.
inline void Install(GlEntryPoints& gl)
{
    FakeGL& g = G();
    // Assigns into the existing object, so references taken earlier stay valid, but their
    // settings, log and queued errors are gone.
    g = FakeGL{};
    // Has to come before the assignments below, which then replace its values. Entries not
    // assigned here, glReadPixels among them, keep what the reset gave them.
    ResetGlEntryPoints(gl);
    gl.glEnable = Enable;
    gl.glDisable = Disable;
    gl.glEnableClientState = EnableClientState;
    gl.glDisableClientState = DisableClientState;
    gl.glBlendFunc = BlendFunc;
    gl.glAlphaFunc = AlphaFunc;
    gl.glDepthFunc = DepthFunc;
    gl.glDepthMask = DepthMask;
    gl.glDepthRange = DepthRange;
    gl.glCullFace = CullFace;
    gl.glHint = Hint;
    gl.glTexEnvi = TexEnvi;
    gl.glTexEnvf = TexEnvf;
    gl.glTexEnvfv = TexEnvfv;
    gl.glTexParameteri = TexParameteri;
    gl.glTexParameterf = TexParameterf;
    gl.glTexGeni = TexGeni;
    gl.glTexGeniv = TexGeniv;
    gl.glPixelStorei = PixelStorei;
    gl.glBindTexture = BindTexture;
    gl.glGenTextures = GenTextures;
    gl.glDeleteTextures = DeleteTextures;
    gl.glTexImage2D = TexImage2D;
    gl.glTexSubImage2D = TexSubImage2D;
    gl.glGetTexLevelParameteriv = GetTexLevelParameteriv;
    gl.glGetError = GetError;
    gl.glGetString = GetString;
    gl.glGetIntegerv = GetIntegerv;
    gl.glGetFloatv = GetFloatv;
    gl.glViewport = Viewport;
    gl.glScissor = Scissor;
    gl.glFrustum = Frustum;
    gl.glOrtho = Ortho;
    gl.glMatrixMode = MatrixMode;
    gl.glLoadIdentity = LoadIdentity;
    gl.glLoadMatrixf = LoadMatrixf;
    gl.glClear = Clear;
    gl.glClearColor = ClearColor;
    gl.glClearDepth = ClearDepth;
    gl.glFogi = Fogi;
    gl.glFogf = Fogf;
    gl.glFogfv = Fogfv;
    gl.glPolygonMode = PolygonMode;
    gl.glPolygonOffset = PolygonOffset;
    gl.glBegin = Begin;
    gl.glEnd = End;
    gl.glVertex3f = Vertex3f;
    gl.glVertex3fv = Vertex3fv;
    gl.glTexCoord2f = TexCoord2f;
    gl.glTexCoord2fv = TexCoord2fv;
    gl.glColor4f = Color4f;
    gl.glColor4fv = Color4fv;
    gl.glColor3fv = Color3fv;
    gl.glColor3f = Color3f;
    gl.glColor4ub = Color4ub;
    gl.glColor4ubv = Color4ubv;
    gl.glColor3ubv = Color3ubv;
    gl.glVertexPointer = VertexPointer;
    gl.glColorPointer = ColorPointer;
    gl.glTexCoordPointer = TexCoordPointer;
    gl.glDrawElements = DrawElements;
    gl.glDrawArrays = DrawArrays;
    gl.glArrayElement = ArrayElement;
    gl.glFinish = Finish;
    // Lookup reads procs at each call, so a change a test makes after Install counts from the next
    // lookup on.
    gl.wglGetProcAddress = Lookup;
    // Filled after the reset above, which would have emptied it. Keys must be spelled exactly as
    // the code under test asks for them. Erasing an entry later affects lookups only; a table slot
    // already filled from it keeps its pointer.
    g.procs = {
        {"glActiveTextureARB", Proc(ActiveTexture)},
        {"glClientActiveTextureARB", Proc(ClientActiveTexture)},
        {"glMultiTexCoord2fARB", Proc(MultiTexCoord2f)},
        {"glMultiTexCoord2fvARB", Proc(MultiTexCoord2fv)},
        {"glLockArraysEXT", Proc(LockArrays)},
        {"glUnlockArraysEXT", Proc(UnlockArrays)},
        {"glLoadTransposeMatrixfARB", Proc(LoadTransposeMatrixf)},
        {"glLoadTransposeMatrixdARB", Proc(LoadTransposeMatrixd)},
        {"glMultTransposeMatrixfARB", Proc(MultTransposeMatrixf)},
        {"glMultTransposeMatrixdARB", Proc(MultTransposeMatrixd)},
        {"glCompressedTexImage3DARB", Proc(CompressedTexImage3D)},
        {"glCompressedTexImage2DARB", Proc(CompressedTexImage2D)},
        {"glCompressedTexImage1DARB", Proc(CompressedTexImage1D)},
        {"glCompressedTexSubImage3DARB", Proc(CompressedTexSubImage3D)},
        {"glCompressedTexSubImage2DARB", Proc(CompressedTexSubImage2D)},
        {"glCompressedTexSubImage1DARB", Proc(CompressedTexSubImage1D)},
        {"glGetCompressedTexImageARB", Proc(GetCompressedTexImage)},
        {"wglSwapIntervalEXT", Proc(SwapInterval)},
        {"wglGetSwapIntervalEXT", Proc(GetSwapInterval)},
    };
    // The extension slots are filled too, for tests that set the flags
    // themselves; LoadGlExtensions fetches them again by name.
    for (const auto& p : g.procs)
        SetGlEntryPoint(gl, p.first, p.second);
}

}  // namespace fakegl
