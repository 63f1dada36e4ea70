// Colours, the transform stack and matrix pool, the cached state setters and
// fixed state sets, the corner light of lit sprites and the 16-bit dither.

#include "render/YRend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/YMath.h"
#include "core/YVec3.h"
#include "render/YRendEnvironment.h"
#include "render/YRendHost.h"

namespace {

// Packs float colours into 32-bit ones, builds the transform stack that scene nodes push onto, and
// filters state changes so that a value already recorded as set does not reach the back end again.
// SetModelMatrix composes a node's matrix with the one below it, and StoreCurrentMatrix copies the
// result into a pool slot that queued draws refer to by index and SelectMatrix loads later. The
// pass set-ups go through the cached setters, so they depend on the recorded states agreeing with
// the device. Corner light and dither are self-contained helpers.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The negated test sends NaN to 0 along with zero and negative values. As an example, 0.5 gives
// 127.5, which the default rounding mode takes to the even neighbour 128.
uint32_t ColorByte(float v)
{
    // Round to nearest as the processor does by default; 255 from 255 up.
    if (!(v > 0.0f))
        return 0;
    const long b = std::lrint(v * 255.0f);
    return b >= 255 ? 255u : static_cast<uint32_t>(b);
}

}  // namespace

// ---- Colours -------------------------------------------------------------------

uint32_t YRend::PackColor(float r, float g, float b, float a)
{
    // Alpha sits in the top byte, then red, green and blue: (1, 0.5, 0, 1) packs to 0xFFFF8000.
    return (ColorByte(a) << 24) | (ColorByte(r) << 16) | (ColorByte(g) << 8) | ColorByte(b);
}

void YRend::SetColor3(float r, float g, float b) { m_color = PackColor(r, g, b, 1.0f); }

void YRend::SetColor4(float r, float g, float b, float a) { m_color = PackColor(r, g, b, a); }

int YRend::SetColorPacked(uint32_t color)
{
    m_color = color;
    return 1;
}

// ---- Matrices ------------------------------------------------------------------

void YRend::Multiply4x4(float* d, const float* a, const float* b)
{
    // Row-major d = a * b, so with column vectors b acts first. d must not overlap a or b, because
    // its cells are written while both are still being read.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            d[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] + a[i * 4 + 2] * b[2 * 4 + j] +
                           a[i * 4 + 3] * b[3 * 4 + j];
}

void YRend::ToMatrix4(const YMatrix34& m, float* out)
{
    // Row r of the 3x4 is the image of axis r, i.e. column r of the 4x4.
    for (int r = 0; r < 3; ++r) {
        // Each group of three floats in the 3x4 becomes a column, and the last group, the
        // translation, lands in elements 3, 7 and 11. Code that takes a depth from element 11
        // relies on this layout.
        out[r * 4 + 0] = m.m[0 + r];
        out[r * 4 + 1] = m.m[3 + r];
        out[r * 4 + 2] = m.m[6 + r];
        out[r * 4 + 3] = m.m[9 + r];
    }
    out[12] = 0.0f;
    out[13] = 0.0f;
    out[14] = 0.0f;
    out[15] = 1.0f;
}

const float* YRend::CurrentTransform() const
{
    // Entry 0 of the stack is not used: depth 1 reads m_stack[1], and depth 0 means the identity.
    // Beyond the limit the deepest stored entry is returned, so a refused push still leaves a
    // usable transform.
    if (m_stackDepth <= 0)
        return kIdentity;
    return m_stack[m_stackDepth > kStackSize ? kStackSize : m_stackDepth];
}

void YRend::SetModelMatrix(const YMatrix34& m, uint32_t flags)
{
    if (m_stackDepth >= kStackSize) {
        // The depth still counts so that the walk's pops stay paired; the
        // deepest entry stands in for the levels beyond it.
        Refuse("transform push beyond the stack");
        ++m_stackDepth;
        return;
    }
    float local[16];
    ToMatrix4(m, local);
    // The new entry is parent * local, one above the current depth, so the highest index written
    // is kStackSize and the array needs one element more than that.
    float* e = m_stack[m_stackDepth + 1];
    if (m_stackDepth == 0)
        std::memcpy(e, local, sizeof local);
    else
        Multiply4x4(e, m_stack[m_stackDepth], local);

    // The rotation is replaced after composing with the parent, so the node's position still
    // follows its parents while its orientation, and any scale held in it, does not. Later pushes
    // multiply onto this entry, so children inherit the viewer-facing frame.
    if (flags & kFaceViewer) {
        const float t[3] = {e[3], e[7], e[11]};
        if (flags & kKeepZAxis) {
            // The node's z axis keeps its direction and only the turn about it is chosen: y is
            // made perpendicular to both n and the view's x axis, and x = y x n completes the
            // frame.
            float n[3] = {e[2], e[6], e[10]};
            yvec3::FastNormalizeUnchecked(n);
            float y[3] = {0.0f, n[2], -n[1]};  // n x (1, 0, 0)
            yvec3::FastNormalizeUnchecked(y);
            float x[3];
            yvec3::Cross(y, n, x);
            for (int r = 0; r < 3; ++r) {
                e[r * 4 + 0] = x[r];
                e[r * 4 + 1] = y[r];
                e[r * 4 + 2] = n[r];
            }
        } else {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    e[r * 4 + c] = r == c ? 1.0f : 0.0f;
        }
        e[3] = t[0];
        e[7] = t[1];
        e[11] = t[2];
    }
    ++m_stackDepth;
}

int YRend::AllocMatrixSlot() { return m_matrices.Add(); }

int YRend::StoreCurrentMatrix()
{
    // The transform is copied, not referenced, so queued draws keep it when the stack is popped or
    // overwritten during the rest of the walk.
    const int i = m_matrices.Add();
    std::memcpy(m_matrices[i].m, CurrentTransform(), sizeof(YRendMatrix::m));
    return i;
}

void YRend::SelectMatrix(int i)
{
    // The test goes by slot index alone: changing the contents of the slot that is already loaded
    // does not reload it. ClearQueues resets m_loadedMatrix for that reason when it refills the
    // pool.
    if (i == m_loadedMatrix || i < 0 || i >= m_matrices.Count())
        return;
    m_loadedMatrix = i;
    LoadMatrix(m_matrices[i].m);
}

// ---- Cached setters --------------------------------------------------------------

void YRend::SetRenderStateCached(int id, int value)
{
    // Ids outside the table are ignored. The recorded value is only compared here, and writing it
    // is left to SetRenderState.
    if (id < 0 || id >= kRenderStateCount)
        return;
    if (m_states[id] != value)
        SetRenderState(id, value);
}

void YRend::SetBlendCached(int mode)
{
    if (m_blend != mode)
        SetBlend(mode);
}

void YRend::SetTexEnvCached(int env)
{
    // The environment is remembered per texture stage, so the answer depends on m_stage. This
    // setter records the new value itself before passing it on.
    if (m_texEnv[m_stage] != env) {
        m_texEnv[m_stage] = env;
        SetTexEnv(env);
    }
}

void YRend::SetAlphaTestCached(float ref)
{
    if (m_alphaRef != ref)
        SetAlphaTest(ref);
}

void YRend::SetTextureStageCached(int count)
{
    if (m_stagesInUse != count)
        SetTextureStage(count);
}

void YRend::BindTextureCached(int texture)
{
    // The comparison is with the texture of the current stage, so the right stage must be selected
    // before the call.
    if (m_boundTexture[m_stage] != texture)
        BindTexture(texture);
}

void YRend::ResetStateCache()
{
    // Only the records change here; no state is sent. The device has to be in the matching state
    // already, or the cached setters will skip changes that are needed. Multisampling keeps its
    // recorded value, and dither is recorded as on.
    m_blend = 0;
    m_openBatchTexture = -1;
    for (int id = 0; id < kRenderStateCount; ++id)
        if (id != kStateMultisample)
            m_states[id] = 0;
    m_states[kStateDither] = 1;
    m_alphaRef = 0.0f;
    m_stage = 0;
}

void YRend::SetDefaultStates()
{
    m_blend = 0;
    // With no batch recorded as open, FlushPrimitive returns at once and does not call
    // EndPrimitive, so a batch still being filled has to be flushed before this.
    m_openBatchTexture = -1;
    for (int s = 0; s < kStageCount; ++s) {
        // -1 matches no real texture, so the next cached bind on each stage goes through.
        m_boundTexture[s] = -1;
        m_texEnv[s] = 0;
        m_texEnv2[s] = 0;
    }
}

// ---- Fixed state sets of the level passes -------------------------------------------

void YRend::BeginPassA()
{
    // ClearQueues puts the identity in slot 0, so the pass gives its vertices directly in view
    // space.
    SelectMatrix(0);
    SetTextureStageCached(1);
    DisableState(kStateDepthTest);
    EnableState(kStateBlend);
    DisableState(kStateCull);
    SetBlendCached(kBlendSrcAlphaOne);
    EnableState(kStateAlphaTest);
    SetAlphaTestCached(0.0f);
    SetTexEnvCached(kTexEnvModulate);
}

void YRend::BeginPassB()
{
    SelectMatrix(0);
    SetTextureStageCached(1);
    // Unlike pass A, these quads are hidden by nearer geometry, but they write no depth and so do
    // not hide one another. Culling is left as it was.
    EnableState(kStateDepthTest);
    DisableState(kStateDepthWrite);
    EnableState(kStateBlend);
    SetBlendCached(kBlendSrcAlphaOne);
    EnableState(kStateAlphaTest);
    SetAlphaTestCached(0.01f);
    // Blending here adds to the picture, so fog would add its own colour over the quad's whole
    // area.
    DisableState(kStateFog);
    SetTexEnvCached(kTexEnvModulate);
}

void YRend::BeginPassC()
{
    // No matrix is selected here, unlike in passes A and B: whatever is loaded stays in force. The
    // white colour leaves the modulated texture unchanged.
    SetColor3(1.0f, 1.0f, 1.0f);
    SetTextureStageCached(1);
    DisableState(kStateDepthTest);
    EnableState(kStateBlend);
    DisableState(kStateCull);
    SetBlendCached(kBlendSrcAlphaInvSrcAlpha);
    DisableState(kStateAlphaTest);
    SetAlphaTestCached(0.01f);
    SetTexEnvCached(kTexEnvModulate);
}

// ---- Corner light of lit sprites --------------------------------------------------------

void YRend::LightVertexColors(const YRendView* view)
{
    // Without an environment or a view the previous corner values stay in m_cornerLight.
    const YRendEnvironment* env = m_host ? m_host->Environment() : nullptr;
    if (!env || !view)
        return;
    const float* cam = view->camera.m;
    const float* l = env->lightDir;
    // a and b are the light direction's components along the camera's first two axes, which span
    // the sprite's plane.
    const float a = l[0] * cam[0] + l[1] * cam[1] + l[2] * cam[2];
    const float b = l[0] * cam[3] + l[1] * cam[4] + l[2] * cam[5];
    // The sum of the three channels times 0.3 serves as one grey level, so white light (1, 1, 1)
    // gives 0.9 before the smoke change is added.
    const float base = 0.3f * (env->ambient[0] + env->ambient[1] + env->ambient[2]) + env->smokeAmbientChange;
    const float gain = 0.3f * (env->lightColor[0] + env->lightColor[1] + env->lightColor[2]) + env->smokeLightChange;
    // Corners (+x, +y), (-x, +y), (-x, -y), (+x, -y) of a camera-facing sprite.
    const float offsets[4] = {a + b, b - a, -a - b, a - b};
    // A corner turned away from the light gets only the base. With a = 0.6, b = 0.3, gain 0.5 and
    // base 0.2 the offsets 0.9, -0.3, -0.9, 0.3 give 0.65, 0.2, 0.2, 0.35.
    for (int i = 0; i < 4; ++i)
        m_cornerLight[i] = Clamp01(Clamp01(offsets[i]) * gain + base);
}

// ---- 16-bit dither ------------------------------------------------------------------------

void YRend::DitherTo16(uint8_t* pixels, int step, int width, int height, int bits0, int bits1, int bits2)
{
    // Rows are taken as tightly packed, width * step bytes each. At least three bytes per pixel
    // are needed; a fourth one is left untouched.
    if (!pixels || width <= 0 || height <= 0 || step < 3)
        return;
    const int bits[3] = {bits0, bits1, bits2};
    int mask[3];
    for (int c = 0; c < 3; ++c) {
        const int b = bits[c] < 0 ? 0 : (bits[c] > 8 ? 8 : bits[c]);
        // The mask keeps the top b bits: 5 bits give 0xF8 and 6 bits give 0xFC.
        mask[c] = (0xFF << (8 - b)) & 0xFF;
    }
    // Two error rows of 3 channels with one pixel of margin on each side. The
    // cells are wider than a byte, so few bits cannot wrap the accumulated
    // error (with 4 bits or more a byte would never wrap either).
    const size_t rowCells = static_cast<size_t>(width + 2) * 3;
    std::vector<int> rows(rowCells * 2, 0);
    for (int y = 0; y < height; ++y) {
        int* cur = &rows[(y & 1) * rowCells];
        int* next = &rows[((y + 1) & 1) * rowCells];
        uint8_t* p = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * static_cast<size_t>(step);
        for (int x = 0; x < width; ++x, p += step) {
            const size_t cell = static_cast<size_t>(x + 1) * 3;
            for (int c = 0; c < 3; ++c) {
                // The cells hold error in sixteenths, so the division comes only when a pixel is
                // reached and small shares can add up first. The clamp keeps a bright pixel from
                // wrapping to dark.
                int v = p[c] + cur[cell + c] / 16;
                if (v > 255)
                    v = 255;
                p[c] = static_cast<uint8_t>(v & mask[c]);
                // The error is the part the mask drops, so it is not negative. For v = 100 with 5
                // bits, 96 is stored and d = 4; the right neighbour gets 28 sixteenths, which adds
                // 1. The weights 7, 3, 5 and 1 sum to 16, so the whole error is passed on.
                const int d = v & ~mask[c] & 0xFF;
                cur[cell + 3 + c] += 7 * d;   // next pixel of this row
                next[cell - 3 + c] += 3 * d;  // below left
                next[cell + c] += 5 * d;      // below
                next[cell + 3 + c] += d;      // below right
            }
        }
        // This row's buffer becomes the next row's "below" buffer, so old error must be wiped
        // before the two swap roles.
        std::fill(cur, cur + rowCells, 0);
    }
}
