// The GL side of a device: context, back-buffer targets, and the programs
// generated for the stage cascade.

#include "render/dx8/d3d8/D3D8DeviceGL.h"

#include <cstring>
#include <sstream>
#include <tuple>

namespace d3d8 {

using namespace plat;

// Orders keys for the program cache. Each field that shapes the generated source must take part,
// or two different shaders would share one entry. The stage array is compared as raw bytes, which
// is no numeric order but a consistent one. Slots past the used stages count too, so they need
// fixed contents, or equal shaders would be built twice.
bool ProgramKey::operator<(const ProgramKey& o) const
{
    if (inputs != o.inputs)
        return inputs < o.inputs;
    if (stages != o.stages)
        return stages < o.stages;
    const int c = std::memcmp(stage, o.stage, sizeof stage);
    if (c != 0)
        return c < 0;
    return std::tie(alphaFunc, fogMode, rangeFog) < std::tie(o.alphaFunc, o.fogMode, o.rangeFog);
}

// Builds everything that lasts as long as the context: device context, GL context, entry points,
// vertex array and samplers. On failure lastError holds the reason and Destroy clears up what was
// made. Targets come later, from MakeTargets.
bool DeviceGL::Create(HWND window)
{
    dc = GetGLDC(window);
    if (!dc) {
        lastError = "the window takes no GL context";
        return false;
    }
    // A format already on the window is kept, because Windows lets a window's pixel format be set
    // only once.
    if (!GetGLPixelFormat(dc)) {
        GLPixelFormat want;
        want.colorBits = 24;
        SetGLPixelFormat(dc, ChooseGLPixelFormat(dc, &want));
    }
    rc = CreateGLContext(dc);
    if (!rc || !MakeGLCurrent(dc, rc)) {
        // The error text is fetched before Destroy, whose own GL calls could replace it.
        lastError = std::string("no GL context: ") + LastGLError();
        Destroy();
        return false;
    }
    // The order matters: the version is asked only after the entry points needed for the question
    // are loaded.
    if (!LoadGlEntryPoints(gl, &GetGLProcAddress) || !LoadGlModernEntryPoints(ext, &GetGLProcAddress) ||
        GlContextVersion(gl) < 33) {
        const char* missing = FirstMissingGlModernEntryPoint(ext);
        lastError = std::string("OpenGL 3.3 is needed") + (missing ? std::string(": no ") + missing : "");
        Destroy();
        return false;
    }
    clipControl = GlModernHasClipControl(gl, ext);
    // Makes GL use Direct3D's clip depth of 0 to 1 directly. Where this is missing, the vertex
    // shader remaps the depth through uDepthFix.
    if (clipControl)
        ext.glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    ext.glGenVertexArrays(1, &vao);
    // A core-profile context draws nothing without a vertex array bound, so this single one stays
    // bound.
    ext.glBindVertexArray(vao);
    ext.glGenSamplers(static_cast<GLsizei>(kMaxStages), samplers);
    // Rows of pixels are read with no padding. GL's default of 4 would take a row of 3 bytes to be
    // 4 long and shear the image.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return true;
}

// Also clears up after a half-finished Create, so each object is tested before it is deleted.
// Handles are reset at the end, which makes a second call do nothing.
void DeviceGL::Destroy()
{
    if (rc) {
        // GL deletes objects from the current context, so this one must be current before anything
        // is dropped.
        MakeGLCurrent(dc, rc);
        DropTargets();
        for (auto& p : programs)
            if (p.second.program)
                ext.glDeleteProgram(p.second.program);
        programs.clear();
        // lastProgram points into the map just cleared and would dangle if kept.
        lastProgram = nullptr;
        // The samplers are generated in one call, so the first name tells whether they all exist.
        if (samplers[0])
            ext.glDeleteSamplers(static_cast<GLsizei>(kMaxStages), samplers);
        if (vao)
            ext.glDeleteVertexArrays(1, &vao);
        MakeGLCurrent(nullptr, nullptr);
        DeleteGLContext(rc);
    }
    rc = nullptr;
    if (dc)
        ReleaseGLDC(dc);
    dc = nullptr;
    vao = 0;
    inputsKnown = false;
    std::memset(samplers, 0, sizeof samplers);
}

void DeviceGL::DropTargets()
{
    // Destroy may run after the entry points failed to load. No target can exist then, and calling
    // through the null pointer would crash.
    if (!ext.glDeleteFramebuffers)
        return;
    if (backFbo)
        ext.glDeleteFramebuffers(1, &backFbo);
    if (shownFbo)
        ext.glDeleteFramebuffers(1, &shownFbo);
    if (backColor)
        ext.glDeleteRenderbuffers(1, &backColor);
    if (backDepth)
        ext.glDeleteRenderbuffers(1, &backDepth);
    if (shownColor)
        ext.glDeleteRenderbuffers(1, &shownColor);
    // Zeroed names mark the targets as gone, so repeated calls delete nothing twice. The shown
    // image is no longer valid either.
    backFbo = shownFbo = backColor = backDepth = shownColor = 0;
    shownValid = false;
}

// Rebuilds the back buffer and the shown image for a size and format. The old targets go first, so
// a failure leaves the device with none. The context must be current.
bool DeviceGL::MakeTargets(int w, int h, D3DFORMAT format, D3DFORMAT depthFormat, int samples)
{
    DropTargets();
    width = w;
    height = h;
    // 16-bit formats get a GL format of like precision, so banding looks as it would there; every
    // other format becomes RGBA8.
    GLenum color = GL_RGBA8;
    if (format == D3DFMT_R5G6B5)
        color = GL_RGB565;
    else if (format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5)
        color = GL_RGB5_A1;
    ext.glGenFramebuffers(1, &backFbo);
    ext.glBindFramebuffer(GL_FRAMEBUFFER, backFbo);
    ext.glGenRenderbuffers(1, &backColor);
    ext.glBindRenderbuffer(GL_RENDERBUFFER, backColor);
    ext.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, color, w, h);
    ext.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColor);
    // An unknown depth format means no depth buffer was asked for. backDepth then stays 0 and the
    // framebuffer has colour only.
    if (depthFormat != D3DFMT_UNKNOWN) {
        GLenum depth = GL_DEPTH_COMPONENT24;
        GLenum attach = GL_DEPTH_ATTACHMENT;
        if (depthFormat == D3DFMT_D16 || depthFormat == D3DFMT_D16_LOCKABLE) {
            depth = GL_DEPTH_COMPONENT16;
        } else if (depthFormat == D3DFMT_D24S8) {
            // Depth and stencil share one renderbuffer here, so it goes on the combined attachment
            // point.
            depth = GL_DEPTH24_STENCIL8;
            attach = GL_DEPTH_STENCIL_ATTACHMENT;
        }
        ext.glGenRenderbuffers(1, &backDepth);
        ext.glBindRenderbuffer(GL_RENDERBUFFER, backDepth);
        ext.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depth, w, h);
        ext.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attach, GL_RENDERBUFFER, backDepth);
    }
    const bool backOk = ext.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The shown image: single-sampled, what Present put on the window.
    ext.glGenFramebuffers(1, &shownFbo);
    ext.glBindFramebuffer(GL_FRAMEBUFFER, shownFbo);
    ext.glGenRenderbuffers(1, &shownColor);
    ext.glBindRenderbuffer(GL_RENDERBUFFER, shownColor);
    // Same colour format and size as the back buffer, as GL demands when a multisampled image is
    // resolved by a blit.
    ext.glRenderbufferStorageMultisample(GL_RENDERBUFFER, 0, color, w, h);
    ext.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, shownColor);
    const bool shownOk = ext.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The back buffer is left bound, ready to be drawn into.
    ext.glBindFramebuffer(GL_FRAMEBUFFER, backFbo);
    if (!backOk || !shownOk) {
        lastError = "the back buffer's framebuffer is incomplete";
        DropTargets();
        return false;
    }
    return true;
}

namespace {

/// The GLSL of one stage argument.
std::string Arg(uint32_t arg, int stage, bool alpha)
{
    std::string v;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        v = "vDiffuse";
        break;
    case D3DTA_CURRENT:
        v = "cur";
        break;
    case D3DTA_TEXTURE:
        v = "t" + std::to_string(stage);
        break;
    case D3DTA_TFACTOR:
        v = "uTFactor";
        break;
    case D3DTA_TEMP:
        v = "temp";
        break;
    default:  // specular: none in this layer's vertices
        v = "vec4(0.0)";
        break;
    }
    if (arg & D3DTA_ALPHAREPLICATE)
        v = "vec4((" + v + ").a)";
    if (arg & D3DTA_COMPLEMENT)
        v = "(vec4(1.0) - " + v + ")";
    return alpha ? "(" + v + ").a" : "(" + v + ").rgb";
}

/// The GLSL of an operation on a1 and a2 (type T: float or vec3).
std::string Op(uint32_t op, const std::string& a1, const std::string& a2, const std::string& T, int stage)
{
    const std::string s = std::to_string(stage);
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return a1 + " * " + a2;
    case D3DTOP_MODULATE2X:
        return "clamp(2.0 * " + a1 + " * " + a2 + ", 0.0, 1.0)";
    case D3DTOP_MODULATE4X:
        return "clamp(4.0 * " + a1 + " * " + a2 + ", 0.0, 1.0)";
    case D3DTOP_ADD:
        return "min(" + a1 + " + " + a2 + ", " + T + "(1.0))";
    case D3DTOP_ADDSIGNED:
        return "clamp(" + a1 + " + " + a2 + " - " + T + "(0.5), 0.0, 1.0)";
    case D3DTOP_ADDSIGNED2X:
        return "clamp(2.0 * (" + a1 + " + " + a2 + " - " + T + "(0.5)), 0.0, 1.0)";
    case D3DTOP_SUBTRACT:
        return "max(" + a1 + " - " + a2 + ", " + T + "(0.0))";
    case D3DTOP_ADDSMOOTH:
        return "min(" + a1 + " + " + a2 + " - " + a1 + " * " + a2 + ", " + T + "(1.0))";
    // mix(a2, a1, f) gives a1 * f + a2 * (1 - f), so full alpha selects the first argument. The
    // blends below differ only in where the factor comes from.
    case D3DTOP_BLENDDIFFUSEALPHA:
        return "mix(" + a2 + ", " + a1 + ", vDiffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
        return "mix(" + a2 + ", " + a1 + ", t" + s + ".a)";
    case D3DTOP_BLENDFACTORALPHA:
        return "mix(" + a2 + ", " + a1 + ", uTFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM:
        return "min(" + a1 + " + " + a2 + " * (1.0 - t" + s + ".a), " + T + "(1.0))";
    case D3DTOP_BLENDCURRENTALPHA:
        return "mix(" + a2 + ", " + a1 + ", cur.a)";
    // Arguments are shifted from 0..1 to -0.5..0.5, and the factor 4 restores the scale: two
    // vectors of (1, 0.5, 0.5) give 4 * 0.25 = 1. The vec3 casts let it work for the float alpha
    // as well.
    case D3DTOP_DOTPRODUCT3:
        return T + "(clamp(4.0 * dot(vec3(" + a1 + ") - 0.5, vec3(" + a2 + ") - 0.5), 0.0, 1.0))";
    default:
        return a1;
    }
}

std::string Compare(uint32_t func, const std::string& a, const std::string& b)
{
    switch (func) {
    case D3DCMP_NEVER:
        return "false";
    case D3DCMP_LESS:
        return a + " < " + b;
    case D3DCMP_EQUAL:
        return a + " == " + b;
    case D3DCMP_LESSEQUAL:
        return a + " <= " + b;
    case D3DCMP_GREATER:
        return a + " > " + b;
    case D3DCMP_NOTEQUAL:
        return a + " != " + b;
    case D3DCMP_GREATEREQUAL:
        return a + " >= " + b;
    // Always-pass lands here, as does an unknown function, so no pixel is discarded by mistake.
    default:
        return "true";
    }
}

}  // namespace

// Only rangeFog changes this text: fog distance is either the true distance from the eye or just
// its depth. The pixel shift is multiplied by p.w to survive the perspective divide; at 640 wide,
// half a pixel is 0.0015625 clip units. The depth fix maps z/w of 0, 0.5 and 1 to -1, 0 and 1.
std::string VertexShaderSource(const ProgramKey& key)
{
    std::ostringstream s;
    s << "#version 330\n"
         "layout(location = 0) in vec3 aPosition;\n"
         "layout(location = 2) in vec4 aDiffuse;\n"
         "layout(location = 3) in vec2 aTex0;\n"
         "layout(location = 4) in vec2 aTex1;\n"
         "layout(location = 5) in vec2 aTex2;\n"
         "uniform mat4 uMvp;\n"
         "uniform mat4 uWorldView;\n"
         "uniform vec2 uPixel;\n"      // one pixel in clip units: the half-pixel offset
         "uniform float uDepthFix;\n"  // 1 when GL's clip depth is -1..1
         "out vec4 vDiffuse;\n"
         "out vec2 vTex[3];\n"
         "out float vEyeDist;\n"
         "void main() {\n"
         "  vec4 p = uMvp * vec4(aPosition, 1.0);\n"
         "  vec4 eye = uWorldView * vec4(aPosition, 1.0);\n"
      << (key.rangeFog ? "  vEyeDist = length(eye.xyz);\n" : "  vEyeDist = abs(eye.z);\n")
      << "  vDiffuse = aDiffuse;\n"
         "  vTex[0] = aTex0; vTex[1] = aTex1; vTex[2] = aTex2;\n"
         // Pixel centres on integer coordinates: half a pixel right and down.
         "  p.xy += vec2(uPixel.x, -uPixel.y) * 0.5 * p.w;\n"
         // The back buffer is kept top row first, so that GL's fill rule
         // lands on the edges Direct3D's top-left rule takes.
         "  p.y = -p.y;\n"
         "  if (uDepthFix > 0.5) p.z = 2.0 * p.z - p.w;\n"
         "  gl_Position = p;\n"
         "}\n";
    return s.str();
}

// Writes the stage cascade as straight code. "cur" starts as the vertex colour and passes from
// stage to stage; then come the alpha test, the fog and the output. Only what the key contains may
// shape the text, since programs are cached by key; other values must come in as uniforms.
std::string FragmentShaderSource(const ProgramKey& key)
{
    std::ostringstream s;
    s << "#version 330\n"
         "in vec4 vDiffuse;\n"
         "in vec2 vTex[3];\n"
         "in float vEyeDist;\n"
         "uniform vec4 uTFactor;\n"
         "uniform float uAlphaRef;\n"
         "uniform vec4 uFogColor;\n"
         "uniform vec4 uFogParams;\n"  // start, end, density
         "out vec4 fragColor;\n";
    for (uint32_t i = 0; i < key.stages; ++i)
        s << "uniform sampler2D uTex" << i << ";\n";
    s << "void main() {\n"
         "  vec4 cur = vDiffuse;\n"
         "  vec4 temp = vec4(0.0);\n";
    for (uint32_t i = 0; i < key.stages; ++i) {
        // Slots 0 to 2 hold the colour operation and its arguments, 3 to 5 the same for alpha, 6
        // the coordinate set and 7 whether a texture is bound.
        const uint32_t* st = key.stage[i];
        const int si = static_cast<int>(i);
        // The vertex shader passes three coordinate sets, so an index of 3 or more falls back to
        // set 0 and does not read past vTex.
        const uint32_t coord = st[6] < 3 ? st[6] : 0;
        if (st[7])
            s << "  vec4 t" << i << " = texture(uTex" << i << ", vTex[" << coord << "]);\n";
        else
            s << "  vec4 t" << i << " = vec4(1.0);\n";  // no texture: the stage sees white
        const std::string c = Op(st[0], Arg(st[1], si, false), Arg(st[2], si, false), "vec3", si);
        // A disabled alpha operation keeps the alpha of the stage before, while the colour still
        // changes.
        const std::string a = st[3] == D3DTOP_DISABLE
                                  ? std::string("cur.a")
                                  : Op(st[3], Arg(st[4], si, true), Arg(st[5], si, true), "float", si);
        // Colour and alpha are both worked out from the old "cur" before it is replaced. The
        // braces let each stage use the names c and a again.
        s << "  { vec3 c = " << c << "; float a = " << a << "; cur = vec4(c, a); }\n";
    }
    // Alpha is rounded to a whole number from 0 to 255 first, so that equality tests work: 0.5
    // becomes 128. uAlphaRef must be given on that same scale. A function of 0 leaves the test
    // out.
    if (key.alphaFunc)
        s << "  if (!(" << Compare(key.alphaFunc, "floor(cur.a * 255.0 + 0.5)", "uAlphaRef") << ")) discard;\n";
    switch (key.fogMode) {
    case D3DFOG_LINEAR:
        // f is the share of the pixel's own colour that remains. With start 10 and end 50, a
        // distance of 20 gives 30 / 40 = 0.75. The lower bound on the divisor avoids dividing by
        // zero when start equals end.
        s << "  float f = clamp((uFogParams.y - vEyeDist) / max(uFogParams.y - uFogParams.x, 1e-6), 0.0, 1.0);\n";
        break;
    case D3DFOG_EXP:
        s << "  float f = clamp(exp(-uFogParams.z * vEyeDist), 0.0, 1.0);\n";
        break;
    case D3DFOG_EXP2:
        s << "  float f = clamp(exp(-(uFogParams.z * vEyeDist) * (uFogParams.z * vEyeDist)), 0.0, 1.0);\n";
        break;
    default:
        break;
    }
    // Fog changes the colour only; alpha goes on to blending as the stages left it.
    if (key.fogMode)
        s << "  cur.rgb = mix(uFogColor.rgb, cur.rgb, f);\n";
    s << "  fragColor = cur;\n"
         "}\n";
    return s.str();
}

namespace {

// Returns 0 on failure with the compiler's log in lastError. The shader object is deleted then, so
// the caller has nothing to free.
uint32_t Compile(DeviceGL& d, GLenum type, const std::string& text)
{
    const uint32_t shader = d.ext.glCreateShader(type);
    const char* src = text.c_str();
    d.ext.glShaderSource(shader, 1, &src, nullptr);
    d.ext.glCompileShader(shader);
    GLint ok = 0;
    d.ext.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        d.ext.glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        d.lastError = std::string("shader: ") + log;
        d.ext.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Finds or builds the program for a key, or returns null if it cannot be built. Only a newly
// linked program is made current here; for a cached one the caller must do it.
GLProgram* DeviceGL::Program(const ProgramKey& key)
{
    // Consecutive draws often share a key, and this skips the map search. Differing padding bytes
    // can only cause a miss, which the search below then settles.
    if (lastProgram && std::memcmp(&key, &lastKey, sizeof key) == 0)
        return lastProgram;
    auto found = programs.find(key);
    if (found != programs.end()) {
        // An entry with program 0 is an earlier failure. It stays in the map so that the same
        // source is not compiled again at every draw.
        if (!found->second.program)
            return nullptr;
        lastKey = key;
        lastProgram = &found->second;
        return lastProgram;
    }
    // The entry is made before compiling, with no program in it yet, which is how a failure gets
    // remembered.
    GLProgram& p = programs[key];
    const uint32_t vs = Compile(*this, GL_VERTEX_SHADER, VertexShaderSource(key));
    const uint32_t fs = vs ? Compile(*this, GL_FRAGMENT_SHADER, FragmentShaderSource(key)) : 0;
    if (!vs || !fs) {
        if (vs)
            ext.glDeleteShader(vs);
        return nullptr;
    }
    p.program = ext.glCreateProgram();
    ext.glAttachShader(p.program, vs);
    ext.glAttachShader(p.program, fs);
    ext.glLinkProgram(p.program);
    // Deleting after the attach only flags the shaders; GL frees them together with the program.
    ext.glDeleteShader(vs);
    ext.glDeleteShader(fs);
    GLint ok = 0;
    ext.glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        ext.glGetProgramInfoLog(p.program, sizeof log - 1, nullptr, log);
        lastError = std::string("program: ") + log;
        ext.glDeleteProgram(p.program);
        p.program = 0;
        return nullptr;
    }
    // glUniform1i acts on the current program, so it must be in use before the samplers are set
    // below.
    ext.glUseProgram(p.program);
    // Uniforms the compiler removed give -1, which GL ignores when a value is set, so callers need
    // not know which ones a key uses.
    p.mvp = ext.glGetUniformLocation(p.program, "uMvp");
    p.worldView = ext.glGetUniformLocation(p.program, "uWorldView");
    p.pixel = ext.glGetUniformLocation(p.program, "uPixel");
    p.depthFix = ext.glGetUniformLocation(p.program, "uDepthFix");
    p.tfactor = ext.glGetUniformLocation(p.program, "uTFactor");
    p.alphaRef = ext.glGetUniformLocation(p.program, "uAlphaRef");
    p.fogColor = ext.glGetUniformLocation(p.program, "uFogColor");
    p.fogParams = ext.glGetUniformLocation(p.program, "uFogParams");
    // Stage i always reads texture unit i. The value is stored in the program, so setting it once
    // is enough.
    for (uint32_t i = 0; i < key.stages; ++i) {
        const std::string name = "uTex" + std::to_string(i);
        ext.glUniform1i(ext.glGetUniformLocation(p.program, name.c_str()), static_cast<GLint>(i));
    }
    lastKey = key;
    lastProgram = &p;
    return &p;
}

}  // namespace d3d8
