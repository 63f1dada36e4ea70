#pragma once
// The GL side of a device (layer-internal): its context on the window, the
// platform's two GL tables, the framebuffer objects of the back buffer and of
// the last presented image, the vertex-array object, one sampler per stage,
// and the generated programs of the stage cascade by their key.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/PlatGL.h"
#include "platform/PlatGLModern.h"
#include "render/dx8/d3d8/D3D8Types.h"

namespace d3d8 {

/// What selects a program: the vertex inputs, the stage cascade, alpha test
/// and fog.
struct ProgramKey {
    uint32_t inputs = 0;                 ///< bit 0 diffuse, bits 1-3 texture coordinate sets 0-2
    uint32_t stages = 0;                 ///< active stages before the first disabled one
    uint32_t stage[kMaxStages][8] = {};  ///< colour op and args, alpha op and args, coordinate index, texture bound
    uint32_t alphaFunc = 0;              ///< 0 without the alpha test
    uint32_t fogMode = 0;                ///< D3DFOG_*, 0 without fog
    uint32_t rangeFog = 0;
    bool operator<(const ProgramKey& o) const;
};

struct GLProgram {
    uint32_t program = 0;
    int32_t mvp = -1;
    int32_t worldView = -1;
    int32_t pixel = -1;
    int32_t depthFix = -1;
    int32_t tfactor = -1;
    int32_t alphaRef = -1;
    int32_t fogColor = -1;
    int32_t fogParams = -1;
    uint64_t uniformSerial = 0;  ///< the device's uniform serial last uploaded
};

struct DeviceGL {
    plat::GLDC* dc = nullptr;
    plat::GLRC* rc = nullptr;
    plat::GlEntryPoints gl;
    plat::GlModernEntryPoints ext;
    bool clipControl = false;
    uint32_t vao = 0;
    uint32_t samplers[kMaxStages] = {};
    uint32_t backFbo = 0;
    uint32_t backColor = 0;
    uint32_t backDepth = 0;
    uint32_t shownFbo = 0;
    uint32_t shownColor = 0;
    int width = 0;
    int height = 0;
    bool shownValid = false;
    std::map<ProgramKey, GLProgram> programs;
    std::string lastError;
    // What changed since the last draw: the fixed GL states, the uniforms
    // (counted up on a change), the samplers of the stages (bits).
    bool statesDirty = true;
    uint64_t uniformSerial = 1;
    uint32_t stagesDirty = 0xFF;
    ProgramKey lastKey;
    GLProgram* lastProgram = nullptr;
    /// The vertex inputs the vertex-array object holds (attributes 0-5),
    /// so that a draw re-specifies only what changed: each state change
    /// there makes the driver rebuild its vertex fetch. inputsKnown false
    /// (a deleted buffer, a new context): all are set again.
    struct Input {
        bool enabled = false;
        uint32_t buffer = 0;
        uint32_t stride = 0;
        uint32_t type = 0;
        size_t offset = 0;
    };
    Input inputs[6];
    bool inputsKnown = false;

    /// Makes the context on window and loads the tables; false with
    /// lastError on failure (nothing is left behind).
    bool Create(HWND window);
    void Destroy();
    /// (Re)makes the back buffer: colour in format, depth in depthFormat
    /// (UNKNOWN: none), samples 0, 2 or 4.
    bool MakeTargets(int w, int h, D3DFORMAT format, D3DFORMAT depthFormat, int samples);
    void DropTargets();
    /// The program of key, generated and linked on first use (null on failure).
    GLProgram* Program(const ProgramKey& key);
};

/// The GLSL of a key's program (exposed for tests).
std::string VertexShaderSource(const ProgramKey& key);
std::string FragmentShaderSource(const ProgramKey& key);

}  // namespace d3d8
