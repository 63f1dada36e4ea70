// The sprites that are not depth-sorted, drawn grouped by material and mode.
// Sprites are camera-space: every quad lies in a plane of constant depth.

#include "render/YRend.h"

#include <cmath>

#include "core/YMath.h"
#include "render/YRendHost.h"

namespace {

// Draws the unsorted sprites mode by mode in table order, and holds helpers for sprites drawn one
// at a time. DrawSprites walks the sprite keys once per mode; a key names a material and the head
// of a list of records linked by next, so one texture bind serves many quads. Mode 7 goes to
// DrawRotatedSprite, the others to DrawSpriteQuad, which only emits vertices and needs an open
// quad primitive. SortedSprite and EmitSpriteQuad use the same records but leave texture and
// blending to their caller.
struct SpriteModeStates {
    int mode;
    int blend;
    float alphaRef;
    bool fogOff;
};

/// The modes drawn here, in drawing order, with their states.
constexpr SpriteModeStates kSpriteModes[] = {
    {4, kBlendSrcAlphaInvSrcAlpha, 1.0f / 255.0f, true},   // beam, white at P
    {2, kBlendSrcAlphaInvSrcAlpha, 1.0f / 255.0f, false},  // lit square
    {7, kBlendOneInvSrcAlpha, 1.0f / 255.0f, true},        // rotated, cross-faded square
    {0, kBlendSrcAlphaOne, 1.0f / 255.0f, true},           // square
    {1, kBlendSrcAlphaInvSrcAlpha, 0.03f, true},           // beam scaled by its length
};

// Quads sent between one BeginPrimitive and EndPrimitive; 25 sprites of a key go out as 10, 10 and
// 5.
constexpr int kQuadsPerBatch = 10;

}  // namespace

void YRend::DrawSprites()
{
    // With no sprites the render states stay untouched and the network is not pumped from here.
    if (m_sprites.Count() == 0)
        return;
    EnableState(kStateBlend);
    m_host->PumpNetwork();
    // Sprites are tested against the depth already drawn but do not write their own, so they do
    // not cut holes into one another.
    DisableState(kStateDepthWrite);
    EnableState(kStateDepthTest);
    SelectMatrix(0);
    SetTexEnvCached(kTexEnvModulate);
    DisableState(kStateCull);
    EnableState(kStateAlphaTest);

    for (const SpriteModeStates& ms : kSpriteModes) {
        bool firstKey = true;
        for (int k = 0; k < m_spriteKeyCount; ++k) {
            const YSpriteKey& key = m_spriteKeys[k];
            if (key.mode != ms.mode)
                continue;
            // The mode's states are set at its first key, so a mode without keys changes nothing.
            if (firstKey) {
                SetBlendCached(ms.blend);
                SetAlphaTestCached(ms.alphaRef);
                // A mode with fogOff false does not turn fog on; it draws with the fog state it
                // finds.
                if (ms.fogOff)
                    DisableState(kStateFog);
                firstKey = false;
            }
            SetTexEnvCached(kTexEnvModulate);
            SetTextureStageCached(1);
            if (key.material < 0 || key.material >= m_materials.Count())
                continue;
            const YRendMaterial& material = m_materials[key.material];
            // These sprites choose their own pair of frames and bind two textures each, so they
            // cannot share a batch.
            if (ms.mode == 7) {
                for (int s = key.first; s >= 0; s = m_sprites[s].next)
                    DrawRotatedSprite(m_sprites[s], material);
                continue;
            }
            BindTextureCached(m_host->GetFrameHandle(material.desc.texture, 0.0f, 1.0f));
            BeginPrimitive(kPrimQuads, 4 * kQuadsPerBatch);
            int drawn = 0;
            for (int s = key.first; s >= 0; s = m_sprites[s].next) {
                // The batch is split only when another sprite follows, so exactly 20 sprites make
                // two batches and no empty third.
                if (drawn > 0 && drawn % kQuadsPerBatch == 0) {
                    EndPrimitive();
                    BeginPrimitive(kPrimQuads, 4 * kQuadsPerBatch);
                }
                DrawSpriteQuad(m_sprites[s], ms.mode);
                ++drawn;
            }
            EndPrimitive();
        }
    }
}

// The size is half an edge for squares, so size 2 covers 4 units. For modes 1 and 4 this writes to
// the record: its alpha is 0 afterwards, and a mode 1 beam drawn again from the same record would
// be transparent at both ends.
void YRend::DrawSpriteQuad(YSpriteRecord& sp, int mode)
{
    const float s = sp.size;
    const float px = sp.p[0], py = sp.p[1], pz = sp.p[2];
    switch (mode) {
    case 0:
    case 2: {
        const float corners[4][4] = {
            {px + s, py + s, 0.0f, 0.0f},
            {px - s, py + s, 1.0f, 0.0f},
            {px - s, py - s, 1.0f, 1.0f},
            {px + s, py - s, 0.0f, 1.0f},
        };
        if (mode == 0)
            SetColor4v(sp.color);
        for (int i = 0; i < 4; ++i) {
            if (mode == 2) {
                // The light scales the colour at each corner but not the alpha; the corner order
                // here must match that of m_cornerLight.
                const float l = m_cornerLight[i];
                SetColor4(sp.color[0] * l, sp.color[1] * l, sp.color[2] * l, sp.color[3]);
            }
            SetUV(corners[i][2], corners[i][3]);
            EmitVertex(corners[i][0], corners[i][1], pz);
        }
        break;
    }
    case 1:
    case 4: {
        // Without the normalising of mode 4, s is a fraction of the beam's length: p = (10, 0), q
        // = (0, 0) and s = 0.1 give a beam from x = 11 to x = -1, with y from -1 to 1.
        float dx = px - sp.q[0], dy = py - sp.q[1];
        if (mode == 4) {
            // A beam of width 2 s reaching s beyond both ends.
            const float inv = FastInverseSqrt(dx * dx + dy * dy);
            dx *= inv;
            dy *= inv;
            SetColor4(1.0f, 1.0f, 1.0f, 1.0f);
        } else {
            SetColor4v(sp.color);
        }
        // The direction turned by a quarter, with the same length, so width and overhang scale
        // alike.
        const float nx = dy, ny = -dx;
        SetUV(0.0f, 0.0f);
        EmitVertex(px + s * (dx + nx), py + s * (dy + ny), pz);
        SetUV(1.0f, 0.0f);
        EmitVertex(px + s * (dx - nx), py + s * (dy - ny), pz);
        // The far end fades out; the record keeps the alpha it was drawn with.
        sp.color[3] = 0.0f;
        SetColor4v(sp.color);
        const float qx = sp.q[0], qy = sp.q[1], qz = sp.q[2];
        SetUV(1.0f, 1.0f);
        EmitVertex(qx + s * (-dx - nx), qy + s * (-dy - ny), qz);
        SetUV(0.0f, 1.0f);
        EmitVertex(qx + s * (nx - dx), qy + s * (ny - dy), qz);
        break;
    }
    default:
        break;
    }
}

void YRend::DrawRotatedSprite(const YSpriteRecord& sp, const YRendMaterial& material)
{
    // In this mode the colour fields carry other values: the first is the angle in radians, the
    // fourth the time value t.
    const float angle = sp.color[0];
    const float t = sp.color[3];
    int h0 = 0, h1 = 0;
    float f = 0.0f;
    // Running on 1 - t, the animation moves forward as t falls.
    m_host->GetFrameAt(material.desc.texture, 1.0f - t, &h0, &h1, &f);
    // Full strength down to t = 0.5, then a linear fade: t = 0.25 gives 0.5.
    const float m = 2.0f * t < 1.0f ? 2.0f * t : 1.0f;
    const float c = sp.size * std::cos(angle);
    const float n = sp.size * std::sin(angle);
    const float px = sp.p[0], py = sp.p[1], pz = sp.p[2];
    const float corners[4][4] = {
        {px - c - n, py + c - n, 0.0f, 0.0f},
        {px + c - n, py + c + n, 1.0f, 0.0f},
        {px + c + n, py - c + n, 1.0f, 1.0f},
        {px - c + n, py - c - n, 0.0f, 1.0f},
    };
    const int frames[2] = {h0, h1};
    // The second frame counts double, so the weights do not add up to 1: f = 0.25 at full strength
    // gives 0.75 and 0.5.
    const float intensity[2] = {(1.0f - f) * m, 2.0f * f * m};
    for (int q = 0; q < 2; ++q) {
        BindTextureCached(frames[q]);
        const float v = intensity[q];
        // Alpha follows the colour because this mode's blending adds the source unscaled; the fade
        // has to be in the colour itself.
        SetColor4(v, v, v, v);
        BeginPrimitive(kPrimQuads, 4);
        for (const auto& corner : corners) {
            SetUV(corner[2], corner[3]);
            EmitVertex(corner[0], corner[1], pz);
        }
        EndPrimitive();
    }
}

// Corners must come in the order of kUv, starting at (0, 0), and match the order of the corner
// lights. Unlit sprites are drawn white and take only their alpha from the record.
void YRend::EmitSpriteQuad(const YSpriteRecord& sprite, const float corners[4][2], float z, bool lit)
{
    static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float* light = CornerLight();
    BeginPrimitive(kPrimQuads, 4);
    for (int i = 0; i < 4; ++i) {
        if (lit)
            SetColor4(sprite.color[0] * light[i], sprite.color[1] * light[i], sprite.color[2] * light[i],
                      sprite.color[3]);
        else
            SetColor4(1.0f, 1.0f, 1.0f, sprite.color[3]);
        SetUV(kUv[i][0], kUv[i][1]);
        EmitVertex(corners[i][0], corners[i][1], z);
    }
    EndPrimitive();
}

// Follows index to record, key and material, and returns null as soon as one is out of range. The
// two outputs are written only on success, so a caller must test the result before using them;
// they point into the renderer's own arrays.
YSpriteRecord* YRend::SortedSprite(int index, const YSpriteKey** key, const YRendMaterial** material)
{
    if (index < 0 || index >= m_sprites.Count())
        return nullptr;
    YSpriteRecord& sprite = m_sprites[index];
    if (sprite.key < 0 || sprite.key >= m_spriteKeyCount)
        return nullptr;
    const YSpriteKey& k = m_spriteKeys[sprite.key];
    if (k.material < 0 || k.material >= m_materials.Count())
        return nullptr;
    *key = &k;
    *material = &m_materials[k.material];
    return &sprite;
}
