// YItemNode: taking and bringing back (the fades and their flare), the
// sparkles, and the two-byte saved state.
#include "race/YItemNode.h"

#include <cmath>

#include "core/YMath.h"
#include "core/YVec3.h"
#include "fx/YFxGeometry.h"
#include "fx/YParticleEmitter.h"
#include "platform/PlatRand.h"
#include "race/YItemLists.h"
#include "scene/YNodePool.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

namespace {

constexpr int kFlareKind = 5;
constexpr float kSparkleDistance = 3.0f;

// -1 .. 1 in steps of 2/255.
float RandomComponent() { return static_cast<float>((plat::Rand() >> 4) & 0x1FE) / 255.0f - 1.0f; }

void PlaceSparkle(YSceneNode* n, const float p[3], float lift)
{
    YMatrix34 m;
    m.SetIdentity();
    for (int a = 0; a < 3; ++a)
        m.m[9 + a] = kSparkleDistance * p[a] + lift;
    n->SetTransform(m);
}

}  // namespace

// Zero in fadeStart tells Draw to stamp the start itself. active keeps its value until Draw ends
// the fade, so a state saved in between still has a shown item as shown.
void YItemNode::BeginHide()
{
    if (!node)
        return;
    fadingOut = 1;
    fadingIn = 0;
    fadeStart = 0.0f;
    if (node->firstChild)
        node->firstChild->ShowSubtree(false);
}

void YItemNode::BeginShow()
{
    if (!node)
        return;
    fadingIn = 1;
    fadingOut = 0;
    fadeStart = 0.0f;
    node->ShowSubtree(true);
}

void YItemNode::SetSparkleIntensity(float intensity)
{
    for (YParticleEmitter* e : sparkleEmitters) {
        if (e)
            e->ownSet.params[kPartIntensity] = intensity;
    }
}

int YItemNode::Draw(YView* view, YSceneNode* n)
{
    if (!fadingOut && !fadingIn)
        return 1;
    const float now = m_lists ? m_lists->RaceTime() : 0.0f;
    if (fadeStart == 0.0f)
        fadeStart = now;
    // f falls from 1 to 0 over the half second: 0.25 s in, it is 0.5 and the sparkles stand at 10
    // in either direction. It comes from the race time, so drawing the item in several views does
    // not speed the fade up.
    const float f = 1.0f - (now - fadeStart) / kFadeSeconds;
    if (f < 0.0f) {
        SetActive(fadingOut ? 0 : 1);
        return 0;
    }
    SetSparkleIntensity(kSparkleIntensity * (fadingOut ? f : 1.0f - f));
    if (flareId < 0)
        return 1;
    if (!view || !n)
        return 0;
    float v[3];
    fxgeo::NodeViewPosition(*view, *n, v);
    const float d2 = yvec3::Dot(v, v);
    // A zero distance would be a divisor below.
    if (!(d2 > 0.0f))
        return 0;
    const float d = FastVectorLength(d2);
    const float w = 30.0f / d;
    const float c = v[2] / d;
    // c is the cosine between the item's direction and the view's third axis, so the flare shrinks
    // away from that axis. At 30 units straight ahead w is 1, and the size falls from 2.1 to 0.7
    // during the fade. Nearer than about 27 units the cap of 1.1 stops its growth, while the
    // intensity goes on rising.
    const float size = 0.7f * std::fmin(w, 1.1f) * (2.0f * f + 1.0f) * c * c;
    const float intensity = (f + 1.0f) * w;
    const float* p = n->WorldPosition();
    // The view's request takes the size where the other flares put theirs.
    view->AddFlare(p[0], p[1], p[2], v[0], v[1], v[2], flareId, kFlareKind, size, 1.0f, 1.0f, 1.0f, intensity, n);
    return 0;
}

void YItemNode::WriteState(uint8_t*& p)
{
    *p++ = static_cast<uint8_t>(state & 0xFF);
    *p++ = static_cast<uint8_t>(active & 0xFF);
}

void YItemNode::ReadState(const uint8_t*& p)
{
    // The bytes come back unsigned, so values outside 0..255 do not survive: a state of -1 returns
    // as 255. active is stored here because SetActive returns early without a node.
    state = p[0];
    active = p[1];
    p += 2;
    SetActive(active);
}

// ---------------------------------------------------------------------------

void YItemNode::CreateSparkles()
{
    YEffectsManager* effects = m_lists ? m_lists->effects : nullptr;
    YNodePool* pool = node ? node->Pool() : nullptr;
    if (!effects || !pool || !node)
        return;
    for (int i = 0; i < 2; ++i) {
        auto* e = new YParticleEmitter(owner, effects);
        YParticleParams& pp = e->ownSet.params;
        pp[kPartInertia] = 0.0f;
        pp[kPartIntensity] = kSparkleIntensity;
        pp[kPartMass] = 0.0f;
        pp[kPartOpac] = 1.0f;
        pp[kPartOpacChange] = 1.0f;
        pp[kPartSize] = 1.0f;
        pp[kPartSizeChange] = 0.0f;
        fxgeo::CopyName(e->ownSet.material.textureName, sizeof e->ownSet.material.textureName, "star0000");
        // The emission settings: fire particles from a point, no speed.
        e->shape.kind = 3;
        e->shape.spreadX = 0.001f;
        e->shape.spreadY = 0.001f;
        e->shape.disc = 1;
        e->shape.speed = 0.0f;
        e->shape.size = 0.5f;
        for (float& b : e->shape.baseVel)
            b = 0.0f;
        e->stick = 1;
        YSceneNode* sn = pool->Alloc(false);
        if (!sn) {
            // No node owns the emitter yet, so it is freed here; a sparkle made in the round
            // before stays.
            delete e;
            return;
        }
        sn->SetVisual(e);
        e->node = sn;
        sn->radius = 0.0f;
        float* p = sparklePos[i];
        float* v = sparkleVel[i];
        for (int a = 0; a < 3; ++a)
            p[a] = RandomComponent();
        yvec3::FastNormalize(p);
        for (int a = 0; a < 3; ++a)
            v[a] = RandomComponent();
        // Takes the part along p out of v, leaving a direction tangent to the sphere. This needs p
        // at unit length: with p (0, 0, 1) and v (0.6, 0, 0.8), k is 0.8 and v becomes (0.6, 0,
        // 0).
        const float k = yvec3::Dot(v, p);
        for (int a = 0; a < 3; ++a)
            v[a] -= k * p[a];
        yvec3::FastNormalize(v);
        PlaceSparkle(sn, p, 0.0f);
        node->AttachChild(sn, false);
        sn->AddToWorld(nullptr, nullptr, true);
        sn->InitVisuals();
        e->MoveToUpdateList();
        sparkleEmitters[i] = e;
        sparkleNodes[i] = sn;
    }
}

void YItemNode::MoveSparkles(float raceTime)
{
    const float dt = (raceTime - lastSparkleTime) * 3.0f;
    lastSparkleTime = raceTime;
    for (int i = 0; i < 2; ++i) {
        if (!sparkleNodes[i])
            continue;
        float* p = sparklePos[i];
        float* v = sparkleVel[i];
        for (int a = 0; a < 3; ++a)
            p[a] += dt * v[a];
        // The straight step leaves the unit sphere, and this brings the point back onto it. Since
        // p has moved, v must be made tangent again below.
        yvec3::FastNormalize(p);
        // The jitter is added per call, not scaled by dt, so the heading changes even while the
        // race time stands still.
        for (int a = 0; a < 3; ++a)
            v[a] += 0.1f * RandomComponent();
        const float k = yvec3::Dot(v, p);
        for (int a = 0; a < 3; ++a)
            v[a] -= k * p[a];
        yvec3::FastNormalize(v);
        PlaceSparkle(sparkleNodes[i], p, 0.3f);
    }
}
