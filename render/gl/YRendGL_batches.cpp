// Geometry: the client-array cache, the draw of one queued item (vertex
// arrays, the EXT array functions or immediate mode), the two per-pass batch
// operations, tyre tracks and shadows, and transform loading.
//
// The level render calls, for each of its two render passes,
// RenderPassSetup (the material chains) and then RenderSortedBatches (tyre
// tracks, shadows, the depth-sorted buckets, the sprites).

#include "render/gl/YRendGL.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/YProfiler.h"
#include "render/YRendEnvironment.h"
#include "render/YRendHost.h"

namespace {

using namespace plat;

// Indexed by YPrimGroup::type, so the order of the entries is fixed by the geometry data: a group
// of type 3 is a strip. Types from 5 up have no entry, and every use tests for them before
// indexing.
constexpr GLenum kGroupModes[5] = {GL_POINTS, GL_LINE_LOOP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
// Separate triangles are the one type whose groups are joined into a single draw; joined strips or
// fans would grow extra triangles between them.
constexpr uint16_t kGroupTriangles = 2;

// Item flags read here.
constexpr uint32_t kItemCpuTransform = 0x4000;
constexpr uint32_t kItemNoFog = 0x2000000;

// Compared with the effective kind that SetupMaterialPass hands back, not with the kind in the
// material's description.
constexpr int kKindCrossFade = 22;
constexpr int kKindUntexturedOnly = 33;

// Profiler sections of the batch drawing.
enum ProfSection : int32_t {
    // The first three nest: a whole RenderPassSetup call, its pass loop, one drawn item. The other
    // four follow one another inside RenderSortedBatches.
    kProfPassSetup = 25,
    kProfPasses = 26,
    kProfItem = 27,
    kProfTracks = 29,
    kProfShadows = 30,
    kProfBuckets = 31,
    kProfSprites = 32,
};

/// Closes a profiler section when it goes out of scope.
class ProfScope {
public:
    // Begin runs in the initialiser and End in the destructor, so a section also closes when a
    // loop body leaves early. Copying is deleted because a copy would end the same section twice.
    explicit ProfScope(int32_t index) : m_section(YProfiler::Begin(index)) {}
    ~ProfScope() { YProfiler::Global().End(m_section, YProfiler::Stamp()); }
    ProfScope(const ProfScope&) = delete;
    ProfScope& operator=(const ProfScope&) = delete;

private:
    YProfSection m_section;
};

/// The item's constant colour as red, green, blue, alpha bytes.
void ColorBytes(uint32_t argb, uint8_t out[4])
{
    // Shifts make the result independent of the processor's byte order: 0x80FF4020 becomes FF, 40,
    // 20, 80, the order glColor4ubv reads.
    out[0] = static_cast<uint8_t>(argb >> 16);
    out[1] = static_cast<uint8_t>(argb >> 8);
    out[2] = static_cast<uint8_t>(argb);
    out[3] = static_cast<uint8_t>(argb >> 24);
}

bool SameBytes(const uint8_t a[4], const uint8_t b[4]) { return std::memcmp(a, b, 4) == 0; }

/// The state the tyre tracks and the shadows start from: one texture unit,
/// the world matrix, alpha test at 1.1/255, blending by `blendMode`, depth
/// tested but not written.
void BeginTrackState(YRend& r, int blendMode)
{
    r.Host()->PumpNetwork();
    r.SetTextureStageCached(1);
    r.SelectMatrix(1);
    r.EnableState(kStateAlphaTest);
    r.SetAlphaTestCached(0.0043f);
    r.EnableState(kStateBlend);
    r.EnableState(kStateDepthTest);
    // With depth writing off, overlapping pieces all blend, and nothing blended later is rejected
    // because of a track or shadow. The state stays that way on return; callers set what they need
    // next.
    r.DisableState(kStateDepthWrite);
    r.SetBlendCached(blendMode);
}

/// Draws vertices [first, first + count) of the enabled client arrays as
/// `mode`: one call where the driver has glDrawArrays, else one element at a time.
void DrawArrayRange(const GlEntryPoints& gl, const YRendGLCaps& caps, GLenum mode, int first, int count)
{
    // The draw function must come from the same family, core or EXT, as the pointer calls that set
    // the arrays up, so both sides choose by this flag.
    const bool core = caps.hasCoreVertexArrays != 0;
    if (caps.hasDrawArrays) {
        (core ? gl.glDrawArrays : gl.glDrawArraysEXT)(mode, first, count);
    } else {
        // The element number counts from the start of the arrays, as the first argument of
        // glDrawArrays does, hence the loop from first rather than from 0.
        const auto element = core ? gl.glArrayElement : gl.glArrayElementEXT;
        gl.glBegin(mode);
        for (int k = first; k < first + count; ++k)
            element(k);
        gl.glEnd();
    }
}

}  // namespace

// ---- Transform ---------------------------------------------------------------------------

void YRendGL::LoadMatrix(const float* m)
{
    // A null matrix leaves the one now loaded in force.
    if (!m)
        return;
    // The matrix comes in row by row, which this extension takes as it is.
    if (m_caps.hasTransposeMatrix && m_gl.glLoadTransposeMatrixfARB) {
        m_gl.glLoadTransposeMatrixfARB(m);
        return;
    }
    // glLoadMatrixf wants columns one after another, so the matrix is transposed: m[3], row 0 and
    // column 3, goes to t[12].
    float t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[c * 4 + r] = m[r * 4 + c];
    m_gl.glLoadMatrixf(t);
}

// ---- Client arrays -----------------------------------------------------------------------

void YRendGL::SetVertexArrays(const YRangeRecord* range, const float* positions, const float* uv0, const float* uv1,
                              const void* colors, const uint8_t constColor[4], int colorHasAlpha)
{
    ClientArrays& a = m_arrays;
    const bool core = m_caps.hasCoreVertexArrays != 0;
    // Counts from the start of the arrays, since indices are absolute: a range of 20 vertices from
    // vertex 100 needs 120. A null range gives 0, which is what a reset passes.
    const int n = range ? range->firstVertex + range->vertexCount : 0;

    // The cache compares addresses, not contents. The EXT pointer calls were given a vertex count,
    // so a pointer set for fewer than n vertices must be sent again; the core calls have no count.
    // Without a colour array the match also needs constKnown, because another draw may have
    // changed the current colour while constColor here stayed the same.
    const bool colorsSame = a.colors == colors && a.colorHasAlpha == colorHasAlpha && (core || a.colorCount >= n) &&
                            SameBytes(a.constColor, constColor) && (colors || a.constKnown);
    if (!colorsSame) {
        if (a.colors)
            m_gl.glDisableClientState(GL_COLOR_ARRAY);
        a.colors = colors;
        a.colorHasAlpha = colorHasAlpha;
        std::memcpy(a.constColor, constColor, 4);
        if (colors) {
            // Colours without alpha still occupy four components, so the size drops to 3 while the
            // stride stays at 16 or 4 bytes.
            const GLint size = colorHasAlpha ? 4 : 3;
            const bool floats = m_settings.floatColor != 0;
            const GLenum type = floats ? GL_FLOAT : GL_UNSIGNED_BYTE;
            const GLsizei stride = floats ? 16 : 4;
            if (core)
                m_gl.glColorPointer(size, type, stride, colors);
            else
                m_gl.glColorPointerEXT(size, type, stride, n, colors);
            m_gl.glEnableClientState(GL_COLOR_ARRAY);
            a.colorCount = n;
        } else {
            // Sent after the colour array went off; with that array enabled, the draw would take
            // its colours from there instead.
            m_gl.glColor4ubv(a.constColor);
            a.constKnown = true;
        }
    }

    // Coordinates go through their own cache, per unit. Without multitexture uv1 is ignored here,
    // and a second texture needs a pass of its own.
    SetTexCoordArray(0, n, uv0);
    if (m_caps.multitextureMode != 0)
        SetTexCoordArray(1, n, uv1);

    if (!(a.vertices == positions && (core || a.vertexCount >= n))) {
        if (a.vertices)
            m_gl.glDisableClientState(GL_VERTEX_ARRAY);
        // Recorded for null too, so that the next reset finds the array already off and makes no
        // call.
        a.vertices = positions;
        a.vertexCount = n;
        if (positions) {
            if (core)
                m_gl.glVertexPointer(3, GL_FLOAT, 12, positions);
            else
                m_gl.glVertexPointerEXT(3, GL_FLOAT, 12, n, positions);
            m_gl.glEnableClientState(GL_VERTEX_ARRAY);
        }
    }
}

// Also called directly by the track and shadow draws, which set their other pointers themselves
// but need the unit selection done here.
void YRendGL::SetTexCoordArray(int unit, int count, const float* coords)
{
    if (unit < 0 || unit >= kUnits)
        return;
    ClientArrays& a = m_arrays;
    const bool core = m_caps.hasCoreVertexArrays != 0;
    // On a match the client unit is not selected either, so callers can't take this call as proof
    // that the unit is current.
    if (a.coords[unit] == coords && (core || count <= a.coordCount[unit]))
        return;
    const int mode = m_caps.multitextureMode;
    // glEnableClientState and the plain coordinate pointers act on the current client unit, so it
    // must be chosen first. With mode 2 the texture unit follows the coordinate set, and m_stage
    // saves the call when it already matches.
    const auto selectClient = [&] {
        if (mode == 1) {
            m_gl.glClientActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(unit));
        } else if (mode == 2) {
            m_gl.glSelectTextureCoordSetSGIS(GL_TEXTURE0_SGIS + static_cast<GLenum>(unit));
            if (m_stage != unit)
                SelectTextureUnit(unit);
        }
    };
    // The old array is switched off on its own unit before the record changes; for null coords
    // that is the whole job.
    if (a.coords[unit]) {
        selectClient();
        m_gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    a.coords[unit] = coords;
    a.coordCount[unit] = count;
    if (!coords)
        return;
    // Needed again here because the selection above happens only when an old array existed.
    selectClient();
    // The SGIS call names its unit itself and is tried first, whichever array family is in use. A
    // stride of 0 means tightly packed pairs; the EXT form also needs the vertex count.
    if (mode == 2)
        m_gl.glMultiTexCoordPointerSGIS(GL_TEXTURE0_SGIS + static_cast<GLenum>(unit), 2, GL_FLOAT, 0, coords);
    else if (core)
        m_gl.glTexCoordPointer(2, GL_FLOAT, 0, coords);
    else
        m_gl.glTexCoordPointerEXT(2, GL_FLOAT, 0, count, coords);
    m_gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void YRendGL::ResetClientArrays(const uint8_t constColor[4])
{
    // The copy lets a caller pass m_arrays.constColor itself: SetVertexArrays copies the colour
    // into that field, and memcpy must not be given overlapping buffers.
    uint8_t c[4];
    std::memcpy(c, constColor, 4);
    SetVertexArrays(nullptr, nullptr, nullptr, nullptr, nullptr, c, m_arrays.colorHasAlpha);
}

// ---- One item --------------------------------------------------------------------------------

void YRendGL::SendColor(const void* colors, int index, int colorHasAlpha)
{
    if (m_settings.floatColor) {
        // Each colour takes four components even when alpha is unused, so index 3 starts at
        // component 12.
        const float* c = static_cast<const float*>(colors) + 4 * index;
        // The three-component calls make OpenGL set alpha to 1, whatever the fourth component
        // holds. glColor3fv may be absent from the table, and then the components go one by one.
        if (colorHasAlpha)
            m_gl.glColor4fv(c);
        else if (m_gl.glColor3fv)
            m_gl.glColor3fv(c);
        else
            m_gl.glColor3f(c[0], c[1], c[2]);
    } else {
        const uint8_t* c = static_cast<const uint8_t*>(colors) + 4 * index;
        if (colorHasAlpha)
            m_gl.glColor4ubv(c);
        else
            m_gl.glColor3ubv(c);
    }
}

// Draws the groups vertex by vertex. A constant colour must have been sent by the caller, as that
// parameter is not read here. Positions, colours and coordinates are all addressed by the absolute
// vertex index, so none of them may be shifted to the start of the range.
void YRendGL::DrawImmediate(const YDrawItem& item, const float* positions, const uint16_t* indices,
                            const YPrimGroup* groups, const float* uv0, const float* uv1, const uint8_t*,
                            int colorHasAlpha, bool perVertexColors, bool unit0Only, bool rangeOnly)
{
    const int mode = m_caps.multitextureMode;
    // Sorted passes set unit0Only, so an item drawn there sends coordinates for unit 0 even when
    // it has a second set.
    const bool twoSets = !unit0Only && uv1 && mode != 0;
    const int first = item.range.firstVertex, end = first + item.range.vertexCount;
    for (int g = 0; g < item.range.groupCount; ++g) {
        const YPrimGroup& group = groups[g];
        // The shared pointer moves on before any test can skip the group. With counts 6 and 4, the
        // second group starts at index 6 even when the first is left out.
        const uint16_t* idx = indices;
        indices += group.indexCount;
        if (group.type >= 5)
            continue;  // not a primitive type of this renderer
        if (rangeOnly) {
            // Only the item's vertices were transformed: a group that names
            // another is damaged and left out.
            bool inside = true;
            // For first 100 and 20 vertices, index 99 would read a position not written for this
            // item and 120 one past the buffer. The whole group is checked before glBegin, so none
            // is drawn in part.
            for (int k = 0; k < group.indexCount && inside; ++k)
                inside = idx[k] >= first && idx[k] < end;
            if (!inside)
                continue;
        }
        m_gl.glBegin(kGroupModes[group.type]);
        for (int k = 0; k < group.indexCount; ++k) {
            const int i = idx[k];
            // glVertex takes over the colour and coordinates current at that moment, so both must
            // precede it.
            if (perVertexColors)
                SendColor(item.colors, i, colorHasAlpha);
            if (twoSets) {
                if (mode == 1) {
                    if (uv0)
                        m_gl.glMultiTexCoord2fvARB(GL_TEXTURE0_ARB, uv0 + 2 * i);
                    m_gl.glMultiTexCoord2fvARB(GL_TEXTURE1_ARB, uv1 + 2 * i);
                } else {
                    // Without uv0, unit 0 keeps its current coordinate and only unit 1 gets new
                    // ones.
                    if (uv0)
                        m_gl.glMultiTexCoord2fvSGIS(GL_TEXTURE0_SGIS, uv0 + 2 * i);
                    m_gl.glMultiTexCoord2fvSGIS(GL_TEXTURE1_SGIS, uv1 + 2 * i);
                }
            } else if (uv0) {
                m_gl.glTexCoord2fv(uv0 + 2 * i);
            }
            m_gl.glVertex3fv(positions + 3 * i);
        }
        m_gl.glEnd();
    }
    // The last vertex's colour is now OpenGL's current one, so the cached constant must be sent
    // again before the next constant-colour draw.
    if (perVertexColors)
        m_arrays.constKnown = false;
}

void YRendGL::DrawItemGeometry(YDrawItem& item, int sortedPass, int pass, const float* uv0, const float* uv1,
                               int colorHasAlpha, int kind, float fraction)
{
    const YRangeRecord& range = item.range;
    // An item lacking any of these is neither drawn nor counted.
    if (!item.indices || !item.groups || !item.positions)
        return;
    // Indices and groups are moved to the item's part, but vertex data is not, because the index
    // values already count from the start of the vertex arrays.
    const uint16_t* indices = item.indices + range.firstIndex;
    const YPrimGroup* groups = item.groups + range.firstGroup;

    // The processor transform writes the item's vertices into a copy.
    const bool cpu = (item.flags & kItemCpuTransform) && (sortedPass || m_loadedMatrix != item.matrix) &&
                     item.matrix >= 0 && item.matrix < MatrixCount();
    const float* positions = item.positions;
    // The sorted pass transforms every flagged item here; the material pass does so only if the
    // item's matrix is not already loaded. A matrix number outside the pool never takes this path.
    if (cpu) {
        // The copy already contains the item's matrix, so matrix 0 is selected instead; leaving
        // item.matrix loaded would apply it twice.
        SelectMatrix(0);
        const float* m = PoolMatrix(item.matrix);
        const size_t first = range.firstVertex, end = first + range.vertexCount;
        // Sized to the end of the range, not to its length, so that absolute indices fit: first
        // 100 with 20 vertices gives 360 floats, written from 300 on. The buffer is kept and
        // reused from item to item.
        m_cpuPositions.resize(end * 3);
        for (size_t v = first; v < end; ++v) {
            const float* p = item.positions + 3 * v;
            float* o = &m_cpuPositions[3 * v];
            // The matrix is three rows of four, with the translation in elements 3, 7 and 11.
            o[0] = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3];
            o[1] = m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7];
            o[2] = m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11];
        }
        positions = m_cpuPositions.data();
    } else {
        SelectMatrix(item.matrix);
    }

    bool perVertex = item.colors != nullptr;
    uint8_t constColor[4];
    ColorBytes(item.color, constColor);
    if (!sortedPass && kind == kKindCrossFade && pass <= 1) {
        // Two animation frames cross-faded: white, the second one blended in.
        constColor[0] = constColor[1] = constColor[2] = constColor[3] = 255;
        // Colours per vertex would replace the constant colour and with it the fade's alpha.
        perVertex = false;
        if (pass == 0) {
            DisableState(kStateBlend);
        } else {
            // A fraction of 0.25 gives 63.75, rounded to 64, so about a quarter of the second
            // frame covers the first. The clamp keeps a fraction outside 0 to 1 from wrapping
            // round in the byte.
            const long a = std::lround(fraction * 255.0f);
            constColor[3] = static_cast<uint8_t>(a < 0 ? 0 : (a > 255 ? 255 : a));
            EnableState(kStateBlend);
            SetBlendCached(kBlendSrcAlphaInvSrcAlpha);
        }
    }
    // Counts draws rather than items: one that needs two passes adds 2.
    ++m_drawnItems;

    const bool arrays = m_caps.hasVertexArrays != 0;
    // Transformed items go out in immediate mode even when arrays exist. The call with null
    // pointers switches the arrays off and sends the constant colour through the cache; colours
    // per vertex then override it.
    if (cpu) {
        if (arrays)
            SetVertexArrays(&range, nullptr, nullptr, nullptr, nullptr, constColor, colorHasAlpha);
        else if (!perVertex)
            m_gl.glColor4ubv(constColor);
        DrawImmediate(item, positions, indices, groups, uv0, uv1, constColor, colorHasAlpha, perVertex, sortedPass != 0,
                      true);
        return;
    }
    if (arrays) {
        SetVertexArrays(&range, positions, uv0, uv1, perVertex ? item.colors : nullptr, constColor, colorHasAlpha);
        // Locking promises the driver that the range's vertices stay unchanged until the unlock,
        // so it comes after the pointers are set. Sorted passes draw without it.
        const bool lock = !sortedPass && m_caps.hasCompiledVertexArrays;
        if (lock)
            m_gl.glLockArraysEXT(range.firstVertex, range.vertexCount);
        const auto drawRun = [&](uint16_t type, int n) {
            // A group of unknown type draws nothing, but the loop below still steps over its
            // indices.
            if (type >= 5 || n <= 0)
                return;
            // indices is captured by reference, so each call starts at the current run.
            if (m_caps.hasDrawElements) {
                m_gl.glDrawElements(kGroupModes[type], n, GL_UNSIGNED_SHORT, indices);
            } else {
                const auto element = m_caps.hasCoreVertexArrays ? m_gl.glArrayElement : m_gl.glArrayElementEXT;
                m_gl.glBegin(kGroupModes[type]);
                for (int k = 0; k < n; ++k)
                    element(indices[k]);
                m_gl.glEnd();
            }
        };
        // Group index lists lie back to back, so joining needs only a larger count: triangle
        // groups of 6, 9 and 3 indices become one draw of 18. The inner loop moves g past the
        // groups it took in.
        for (int g = 0; g < range.groupCount;) {
            const uint16_t type = groups[g].type;
            int n = groups[g].indexCount;
            ++g;
            // Consecutive triangle groups of the material pass draw as one run.
            if (!sortedPass && type == kGroupTriangles)
                while (g < range.groupCount && groups[g].type == kGroupTriangles)
                    n += groups[g++].indexCount;
            drawRun(type, n);
            indices += n;
        }
        if (lock)
            m_gl.glUnlockArraysEXT();
        // OpenGL leaves the current colour undefined after a draw with the colour array on.
        if (perVertex)
            m_arrays.constKnown = false;
        return;
    }
    if (sortedPass && !uv0)
        return;
    if (!perVertex)
        m_gl.glColor4ubv(constColor);
    DrawImmediate(item, positions, indices, groups, uv0, uv1, constColor, colorHasAlpha, perVertex, sortedPass != 0,
                  false);
    m_arrays.constKnown = false;
}

// ---- Material chains -------------------------------------------------------------------------------

int YRendGL::FogForCall(int overlay) const
{
    if (overlay)
        return 0;
    // A nonzero override turns fog on even without an environment. The answer holds for the whole
    // batch call; an item can still opt out through its flag.
    const YRendEnvironment* env = m_host->Environment();
    return (m_fogOverride != 0.0f || (env && env->fog != 0.0f)) ? 1 : 0;
}

void YRendGL::RenderPassSetup(const YRendView*, int overlay, int list)
{
    ProfScope whole(kProfPassSetup);
    // Any nonzero list selects the second one.
    const int pass = list ? 1 : 0;
    m_callFog = FogForCall(overlay);
    EnableState(kStateDepthTest);
    EnableState(kStateDepthWrite);
    SetTexEnvCached(kTexEnvModulate);
    EnableState(kStateCull);
    m_clipHintFastest = 0;  // forgotten: taken as NICEST
    // Marks every unit's environment colour as unknown, so a later SetTexEnvColor does not rely on
    // what was set before this call.
    for (int& c : m_texEnvColor)
        c = 2;
    const bool active = m_host->TexturesActive();
    if (!active) {
        SetTextureStageCached(0);
        SetTexEnvColor(0);
        DisableState(kStateAlphaTest);
        DisableState(kStateBlend);
    }

    {
        ProfScope passes(kProfPasses);
        YRendPool<YDrawItem, 512>& items = DrawItems();
        // The pass is the outermost loop, so the first pass of every chain is finished, with depth
        // written, before any second pass begins. Putting it inside the material loop would change
        // which surfaces the later passes are tested against.
        for (int p = 0; p < 3; ++p) {
            for (int i = 0; i < PassListCount(pass); ++i) {
                const YRendMaterial* material = PassListEntry(pass, i);
                if (!material)
                    continue;
                const int kind = material->desc.kind;
                // Depth-sorted kinds are left to RenderSortedBatches, where they blend in depth
                // order.
                if ((kind == kKindUntexturedOnly && active) || KindIsDepthSorted(kind))
                    continue;
                m_host->PumpNetwork();
                // A chain holds each item once; the count bounds a damaged one.
                int guard = items.Count();
                for (int idx = material->firstItem; idx >= 0 && idx < items.Count() && guard-- > 0;
                     idx = items[idx].next) {
                    YDrawItem& item = items[idx];
                    // Items with an image are drawn by DrawWidget from the sorted buckets.
                    if (item.image)
                        continue;
                    // Starts as null here, unlike the sorted pass: SetupMaterialPass supplies the
                    // coordinates this pass needs.
                    const float* uv0 = nullptr;
                    const float* uv1 = nullptr;
                    int effective = kind, cha = 0;
                    float fraction = 0.0f;
                    const int fog = m_callFog && !(item.flags & kItemNoFog);
                    const int r =
                        SetupMaterialPass(*material, item, p, 0, fog, 0, &uv0, &uv1, &effective, &fraction, &cha);
                    // Ends this material's chain for the current p only; the next material goes
                    // on, and the next p asks about this one again.
                    if (r == 2)
                        break;
                    if (r == 1)
                        continue;
                    ProfScope one(kProfItem);
                    DrawItemGeometry(item, 0, p, uv0, uv1, cha, effective, fraction);
                }
            }
            // Depth was laid down by the first pass; the ones after it test against it without
            // writing.
            DisableState(kStateDepthWrite);
        }
    }
    if (m_caps.hasVertexArrays) {
        static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
        // Leaves no array enabled and no item pointer in the cache, so code drawing next in
        // immediate mode starts from plain white.
        ResetClientArrays(kWhite);
    }
    if (m_depthFunc != kDepthLessEqual)
        SetDepthFunc(kDepthLessEqual);
    SetTextureStageCached(1);
}

// ---- Sorted buckets ------------------------------------------------------------------------------

void YRendGL::DrawWidget(const YDrawItem& item)
{
    // The host draws the widget by its own means, so the arrays are switched off first.
    if (m_caps.hasVertexArrays) {
        uint8_t c[4];
        ColorBytes(item.color, c);
        ResetClientArrays(c);
    }
    SetTextureStageCached(1);
    SetColor3(1.0f, 1.0f, 1.0f);
    EnableState(kStateBlend);
    SetBlendCached(kBlendSrcAlphaInvSrcAlpha);
    DisableState(kStateAlphaTest);
    // Sent past the cached setter, so the record is updated by hand on the next line; otherwise
    // later cached calls would compare with an old mode.
    m_gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    m_texEnv[StageIndex(-1)] = kTexEnvModulate;
    SelectMatrix(item.matrix);
    const float x0 = item.imageSource[0], y0 = item.imageSource[1];
    const float x1 = item.imageSource[2], y1 = item.imageSource[3];
    // An empty source rectangle would divide by zero below.
    if (x1 == x0 || y1 == y0)
        return;
    // Puts the source's centre at the origin and scales it to twice imageSize. A source from 0 to
    // 64 with an imageSize of 16 gives an offset of -32 and a scale of 0.5.
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    m_host->DrawWidgetItem(item.imageObject, -cx, -cy, 2.0f * item.imageSize[0] / (x1 - x0),
                           2.0f * item.imageSize[1] / (y1 - y0), item.imageFactor);
    m_arrays.constKnown = false;
}

void YRendGL::DrawSortedSprite(int index)
{
    const YSpriteKey* k = nullptr;
    const YRendMaterial* m = nullptr;
    YSpriteRecord* s = SortedSprite(index, &k, &m);
    if (!s)
        return;
    YSpriteRecord& sprite = *s;
    const YSpriteKey& key = *k;
    const YRendMaterial& material = *m;

    if (m_caps.hasVertexArrays) {
        uint8_t c[4];
        // Passing the cached colour back keeps it unchanged while the arrays go off.
        std::memcpy(c, m_arrays.constColor, 4);
        ResetClientArrays(c);
    }
    if (m_depthFunc != kDepthLessEqual)
        SetDepthFunc(kDepthLessEqual);
    SelectMatrix(0);
    EnableState(kStateAlphaTest);
    SetAlphaTestCached(0.06f);
    EnableState(kStateBlend);
    DisableState(kStateDepthWrite);

    const float h = sprite.size;
    const float x = sprite.p[0], y = sprite.p[1];
    float corners[4][2];
    bool lit = true;
    // The mode decides blending, fog and where the quad sits relative to the sprite's point. In
    // each case the corners run round the quad from the +x, +y one.
    if (key.mode == 5) {
        BindMaterialTexture(material.desc.texture, kTexEnvModulate, sprite.values[0], sprite.values[1]);
        // Fog would mix its own colour into the quad, and additive blending would then brighten
        // the whole rectangle with it.
        DisableState(kStateFog);
        SetBlendCached(kBlendSrcAlphaOne);
        const float c[4][2] = {{x + h, y + h}, {x - h, y + h}, {x - h, y - h}, {x + h, y - h}};
        std::memcpy(corners, c, sizeof c);
    } else if (key.mode == 8) {
        BindMaterialTexture(material.desc.texture, kTexEnvModulate, sprite.values[2], 0.0f);
        SetRenderStateCached(kStateFog, m_callFog);
        // The source colour is added at full strength and only the destination is scaled by alpha,
        // so the colour must already include its alpha. The quad stands on the point: y 10 and
        // size 2 reach from 10 to 14.
        SetBlendCached(kBlendOneInvSrcAlpha);
        sprite.p[2] += 0.2f;
        const float c[4][2] = {{x + h, y + 2 * h}, {x - h, y + 2 * h}, {x - h, y}, {x + h, y}};
        std::memcpy(corners, c, sizeof c);
        lit = false;
    } else {
        BindMaterialTexture(material.desc.texture, kTexEnvModulate, sprite.values[0], sprite.values[1]);
        SetRenderStateCached(kStateFog, m_callFog);
        SetBlendCached(kBlendSrcAlphaInvSrcAlpha);
        // The shift is written into the sprite's record, and the quad below uses the shifted value
        // for all four corners.
        sprite.p[2] += 0.1f;
        // Raised by half a size above the point: y 10 and size 2 span 11 to 15, with a width of 4.
        const float c[4][2] = {
            {x + h, y + 2.5f * h}, {x - h, y + 2.5f * h}, {x - h, y + 0.5f * h}, {x + h, y + 0.5f * h}};
        std::memcpy(corners, c, sizeof c);
    }
    EmitSpriteQuad(sprite, corners, sprite.p[2], lit);
}

void YRendGL::RenderSortedBatches(const YRendView*, int overlay, int pass)
{
    const int r = pass ? 1 : 0;
    SetTextureStageCached(1);
    SetTexEnvCached(kTexEnvModulate);
    SetTexEnvColor(0);
    EnableState(kStateBlend);
    m_callFog = FogForCall(overlay);
    {
        ProfScope tracks(kProfTracks);
        // The overlay flag serves as skip, so overlay views get neither tracks nor shadows.
        DrawArrayA(overlay);
    }
    {
        ProfScope shadows(kProfShadows);
        DrawArrayB(overlay);
    }
    // Set afresh because both operations return before touching any state when they have nothing
    // to draw, and otherwise leave their own settings behind.
    DisableState(kStateDepthWrite);
    // Shadows leave the environment colour black; this returns it to white.
    SetTexEnvColor(0);
    EnableState(kStateCull);
    EnableState(kStateBlend);
    EnableState(kStateDepthTest);
    const bool active = m_host->TexturesActive();
    if (!active) {
        SetTextureStageCached(0);
        SetTexEnvColor(0);
        DisableState(kStateAlphaTest);
        DisableState(kStateBlend);
    }
    if (m_caps.hasClipVolumeHint && m_clipHintFastest) {
        m_gl.glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_NICEST);
        m_clipHintFastest = 0;
    }

    {
        ProfScope buckets(kProfBuckets);
        YRendPool<YDrawItem, 512>& items = DrawItems();
        for (int second = 0; second < 2; ++second) {
            m_host->PumpNetwork();
            // Sorts one of the two parts of this pass's bucket, and its entries are read back
            // straight away. The first part is drawn completely before the second is sorted.
            const int n = SortBucket(r, second);
            for (int i = 0; i < n; ++i) {
                // One number covers both kinds of entry: 0 and up is an item, while negative
                // values are sprites, -1 for sprite 0 and -5 for sprite 4.
                const int32_t ref = SortedEntry(i)->ref;
                if (ref < 0) {
                    DrawSortedSprite(-ref - 1);
                    continue;
                }
                if (ref >= kSortMeshBase || ref >= items.Count())
                    continue;  // no mesh batches here: this back end keeps no arrays
                YDrawItem& item = items[ref];
                if (item.image) {
                    DrawWidget(item);
                    continue;
                }
                if (item.material < 0 || item.material >= MaterialCount())
                    continue;
                const YRendMaterial& material = Material(item.material);
                if (!item.colors) {
                    // The alpha factor goes into the constant colour once.
                    // Clamped as a float: a negative (or huge) factor has no
                    // unsigned value.
                    float a = static_cast<float>(item.color >> 24) * item.opacity;
                    // An alpha of 200 with opacity 0.5 becomes 100. This stands outside the pass
                    // loop because the product is stored in the item; repeated per pass it would
                    // shrink to 50 and then 25.
                    a = a > 0.0f ? (a < 255.0f ? a : 255.0f) : 0.0f;  // NaN goes to 0 too
                    item.color = (item.color & 0x00FFFFFFu) | (static_cast<uint32_t>(a) << 24);
                }
                const int fog = m_callFog && !(item.flags & kItemNoFog);
                for (int p = 0; p < 3; ++p) {
                    // Reloaded for each pass, since SetupMaterialPass may have redirected the
                    // pointers in the one before.
                    const float* uv0 = item.uv0;
                    const float* uv1 = item.uv1;
                    int effective = material.desc.kind, cha = 0;
                    float fraction = 0.0f;
                    if (SetupMaterialPass(material, item, p, 1, fog, 0, &uv0, &uv1, &effective, &fraction, &cha) != 0)
                        break;
                    DrawItemGeometry(item, 1, p, uv0, uv1, cha, effective, fraction);
                }
            }
        }
    }
    {
        ProfScope sprites(kProfSprites);
        DrawSprites();
    }
    if (m_caps.hasClipVolumeHint && m_clipHintFastest) {
        m_gl.glHint(GL_CLIP_VOLUME_CLIPPING_HINT_EXT, GL_NICEST);
        m_clipHintFastest = 0;
    }
    if (m_depthFunc != kDepthLessEqual)
        SetDepthFunc(kDepthLessEqual);
    if (m_caps.hasVertexArrays) {
        // Copied first for the same reason as in ResetClientArrays. The arrays go off, the colour
        // stays, and the cache returns to colours with alpha.
        uint8_t c[4];
        std::memcpy(c, m_arrays.constColor, 4);
        SetVertexArrays(nullptr, nullptr, nullptr, nullptr, nullptr, c, 1);
    }
    m_host->PumpNetwork();
}

// ---- Tyre tracks and shadows ----------------------------------------------------------------

void YRendGL::DrawArrayA(int skip)
{
    YRendPool<YArrayDraw, 512>& draws = ArrayDraws();
    if (skip || draws.Count() == 0)
        return;
    BeginTrackState(*this, kBlendSrcAlphaInvSrcAlpha);
    SetTexEnvCached(kTexEnvModulate);
    EnableState(kStateCull);
    const bool arrays = m_caps.hasVertexArrays != 0;
    const bool floats = m_settings.floatColor != 0;
    // Draws of type 0 all come before those of type 1; another type is not drawn.
    for (int group = 0; group < 2; ++group) {
        if (m_host->HasTextureRequests())
            BindTextureCached(m_host->GetFrameHandle(m_host->TyreTrackTexture(), 0.0f, 1.0f));
        for (int i = 0; i < draws.Count(); ++i) {
            const YArrayDraw& d = draws[i];
            if (d.type != group || d.vertexCount <= 0 || !d.positions || !d.uvs || !d.colors)
                continue;
            const int n = d.vertexCount;
            if (arrays) {
                const bool core = m_caps.hasCoreVertexArrays != 0;
                if (core) {
                    // These pointers bypass the vertex and colour cache; ReleaseLockedArrays
                    // brings the cache back in line after the draw.
                    m_gl.glVertexPointer(3, GL_FLOAT, 0, d.positions);
                    m_gl.glColorPointer(4, floats ? GL_FLOAT : GL_UNSIGNED_BYTE, 0, d.colors);
                } else {
                    m_gl.glVertexPointerEXT(3, GL_FLOAT, 0, n, d.positions);
                    m_gl.glColorPointerEXT(4, floats ? GL_FLOAT : GL_UNSIGNED_BYTE, 0, n, d.colors);
                }
                SetTexCoordArray(0, n, d.uvs);
                m_gl.glEnableClientState(GL_VERTEX_ARRAY);
                m_gl.glEnableClientState(GL_COLOR_ARRAY);
                m_gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                if (m_caps.hasCompiledVertexArrays)
                    m_gl.glLockArraysEXT(0, n);
                DrawArrayRange(m_gl, m_caps, GL_TRIANGLE_STRIP, 0, n);
                // Done per draw, because the arrays must be unlocked before the next draw changes
                // the pointers.
                ReleaseLockedArrays();
            } else {
                // Each draw is a strip of its own, so separate tracks are not joined by stray
                // triangles.
                m_gl.glBegin(GL_TRIANGLE_STRIP);
                for (int k = 0; k < n; ++k) {
                    SendColor(d.colors, k, 1);
                    m_gl.glTexCoord2fv(d.uvs + 2 * k);
                    m_gl.glVertex3fv(d.positions + 3 * k);
                }
                m_gl.glEnd();
            }
            m_arrays.constKnown = false;
        }
    }
}

void YRendGL::DrawArrayB(int skip)
{
    const YRendShadows* sh = m_host->Shadows();
    // Bit 0 of mode must be set for shadows to be drawn. Returning here leaves the render state as
    // it was.
    if (skip || !sh || sh->vertexCount <= 0 || !(sh->mode & 1) || !sh->positions || !sh->uvs || !sh->colors ||
        !sh->runs)
        return;
    // The source colour adds nothing and the frame is multiplied by one minus alpha: an alpha of
    // 0.25 leaves 75 percent of the brightness.
    BeginTrackState(*this, kBlendZeroInvSrcAlpha);
    EnableState(kStateCull);
    SetTexEnvColor(1);
    SetTexEnvCached(kTexEnvModulate);

    const int total = sh->vertexCount;
    const bool arrays = m_caps.hasVertexArrays != 0;
    const bool core = m_caps.hasCoreVertexArrays != 0;
    // All runs share one set of arrays, set and locked once; between runs only the texture
    // changes. Shadow colours are four floats each, whatever the floatColor setting says.
    if (arrays) {
        if (core) {
            m_gl.glVertexPointer(3, GL_FLOAT, 0, sh->positions);
            m_gl.glColorPointer(4, GL_FLOAT, 0, sh->colors);
        } else {
            m_gl.glVertexPointerEXT(3, GL_FLOAT, 0, total, sh->positions);
            m_gl.glColorPointerEXT(4, GL_FLOAT, 0, total, sh->colors);
        }
        SetTexCoordArray(0, total, sh->uvs);
        m_gl.glEnableClientState(GL_VERTEX_ARRAY);
        m_gl.glEnableClientState(GL_COLOR_ARRAY);
        m_gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        if (m_caps.hasCompiledVertexArrays)
            m_gl.glLockArraysEXT(0, total);
    }
    int first = 0;
    // Runs are pairs of texture and vertex count, and runWords counts single words. The words 7,
    // 6, 9, 3 draw vertices 0 to 5 with texture 7 and 6 to 8 with texture 9. An odd last word is
    // ignored.
    for (int w = 0; w + 1 < sh->runWords; w += 2) {
        const int texture = sh->runs[w];
        const int count = sh->runs[w + 1];
        if (count == 0)
            continue;
        // Stops altogether rather than skipping, since each run's start depends on the counts
        // before it.
        if (first + count > total)
            break;  // a run beyond the shadow's vertices
        BindTextureCached(texture);
        if (arrays) {
            DrawArrayRange(m_gl, m_caps, GL_TRIANGLES, first, count);
        } else {
            m_gl.glBegin(GL_TRIANGLES);
            for (int k = first; k < first + count; ++k) {
                m_gl.glColor4fv(sh->colors + 4 * k);
                m_gl.glTexCoord2fv(sh->uvs + 2 * k);
                m_gl.glVertex3fv(sh->positions + 3 * k);
            }
            m_gl.glEnd();
        }
        first += count;
    }
    if (arrays) {
        ReleaseLockedArrays();
    }
    m_arrays.constKnown = false;
}

void YRendGL::ReleaseLockedArrays()
{
    // Pairs with the lock in the track and shadow draws and comes before the arrays are switched
    // off.
    if (m_caps.hasCompiledVertexArrays)
        m_gl.glUnlockArraysEXT();
    m_gl.glDisableClientState(GL_VERTEX_ARRAY);
    m_gl.glDisableClientState(GL_COLOR_ARRAY);
    m_gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // The arrays were switched off behind the cache.
    m_arrays.vertices = nullptr;
    // Forgetting the pointers makes the next draw send and enable them again, even at the same
    // address. Unit 1 is left alone, as these draws set coordinates for unit 0 only.
    m_arrays.colors = nullptr;
    m_arrays.coords[0] = nullptr;
}
