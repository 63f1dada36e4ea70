// The effects manager's view pass: gibs and blasts advanced once per frame,
// particles marked and counted per view, then queued as sprites, and the
// explosion flashes shown as flares.

#include "fx/YEffectsManager.h"

#include <cmath>
#include <cstring>

#include "core/YVec3.h"
#include "fx/YFxHost.h"
#include "fx/YGameParams.h"
#include "render/YRend.h"
#include "scene/YView.h"
#include "scene/YViewCull.h"

namespace {

/// The shape a blast particle of the shared kinds is drawn in.
YParticleSprite SpriteOfKind(int kind)
{
    switch (kind) {
    case kPartSmoke:
        return kSpriteSmoke;
    case kPartStone:
        return kSpriteStone;
    case kPartSpark:
        return kSpriteSpark;
    case kPartFire:
        return kSpriteFire;
    case kPartBubble:
        return kSpriteBubble;
    default:
        return kSpriteNone;
    }
}

}  // namespace

bool YEffectsManager::AdvanceBlastParticle(YParticle& p, float dt)
{
    // False makes UpdateBlast unlink the particle and return it to the pool, so a kind outside
    // this switch is dropped at its first update.
    switch (p.Kind()) {
    case kPartSmoke:
    case kPartFire:
    case kPartBubble:
        return DriftParticle(p, dt);
    case kPartStone:
        return StoneParticle(p, dt, *m_host);
    case kPartSpark:
        return SparkParticle(p, dt, m_host->Gravity());
    case kPartFireball:
        return FadeParticle(p, dt);
    // Gib flashes only age: with T 0.5 and time 0.2, fade is 0.4. Testing first means a T of zero
    // ends the particle before the division.
    case kPartGibFlash: {
        const float T = (*m_params)[kGpGibPartTime];
        p.time += dt;
        if (!(p.time < T))
            return false;
        p.fade = p.time / T;
        return true;
    }
    default:
        return false;
    }
}

// Advances the slot's particles and regrows its box from the survivors. False means the list is
// empty, so UpdateView may free the slot.
bool YEffectsManager::UpdateBlast(YBlastSlot& slot, float dt)
{
    slot.box.Reset(1e11f);
    // link holds the address of the pointer that leads to p, so the head is unlinked like any
    // other particle. After a removal it stays put, since it already leads to the next one.
    YParticle** link = &slot.first;
    while (YParticle* p = *link) {
        if (AdvanceBlastParticle(*p, dt)) {
            for (int a = 0; a < 3; ++a) {
                if (p->pos[a] - p->size < slot.box.min[a])
                    slot.box.min[a] = p->pos[a] - p->size;
                if (p->pos[a] + p->size > slot.box.max[a])
                    slot.box.max[a] = p->pos[a] + p->size;
            }
            link = &p->next;
        } else {
            *link = p->next;
            m_pool.Give(p);
        }
    }
    return slot.first != nullptr;
}

// Runs before the blasts advance, so new trail particles get their first AdvanceBlastParticle in
// the same UpdateView when dt is positive.
void YEffectsManager::UpdateGibs(float dt)
{
    const YGameParams& G = *m_params;
    const float gravity = m_host->Gravity();
    const float partTime = G[kGpGibPartTime];
    int i = 0;
    while (i < m_gibCount) {
        YGibRecord& g = m_gibs[i];
        const bool contact = g.collision != 0.0f;
        const float T0 = contact ? G[kGpGibTime0Col] : G[kGpGibTime0];
        const float T1 = contact ? G[kGpGibTime1Col] : G[kGpGibTime1];
        const float S = G[kGpGibSizeScale];
        g.age += dt;
        float f, scale;
        bool ended = false;
        // f is the gib's progress from T0 to T1, and scale follows it from 1 to S. With T0 2, T1
        // 4, S 0.5 and age 3, f is 0.5 and scale 0.75. An ended gib still moves and trails in this
        // update before it is removed.
        if (g.age < T0) {
            f = 0.0f;
            scale = 1.0f;
        } else if (g.age < T1) {
            // T1 > T0 here: the configuration does not enforce the order.
            f = (g.age - T0) / (T1 - T0);
            scale = 1.0f + (S - 1.0f) * f;
        } else {
            f = 1.0f;
            scale = S;
            ended = true;
        }
        float old[3];
        for (int a = 0; a < 3; ++a) {
            old[a] = g.pos[a];
            g.pos[a] += g.vel[a] * dt;
        }
        g.vel[2] += gravity * dt;
        YFxHit hit;
        if (m_host->MoverQuery(old, g.pos, hit)) {
            // The dot products are taken before the loop because it overwrites g.pos and g.vel one
            // axis at a time. Velocity (3, 0, -4) on normal (0, 0, 1) has v2 25 and vn -4; with
            // elasticity 0.5 it becomes (1.5, 0, 2). The lower bound on v2 also keeps the division
            // away from zero.
            const float v2 = yvec3::Dot(g.vel, g.vel);
            if (g.collision == 0.0f && v2 > 5.0f) {
                const float* n = hit.normal;
                const float vn = yvec3::Dot(g.vel, n);
                const float qn = yvec3::Dot(g.pos, n);
                const float w = hit.fraction;
                for (int a = 0; a < 3; ++a) {
                    const float r = (g.vel[a] - 2.0f * vn * n[a]) / v2;
                    // From the crossing point, w of the way from the old position.
                    g.pos[a] = (1.0f - w) * old[a] + w * g.pos[a] + r * (hit.d - qn);
                    g.vel[a] = r * v2 * G[kGpGibElasticy];
                }
            }
        }
        // The trail: at least one particle per update, at most 20.
        float delta[3];
        for (int a = 0; a < 3; ++a)
            delta[a] = g.pos[a] - old[a];
        // The fraction of a particle is carried over: 0.3 moved at 5 per unit plus a remainder of
        // 0.4 gives 1.9, so one particle now and 0.9 kept. The 1e6 bound keeps the conversion to
        // int in range.
        const float x = std::sqrt(yvec3::Dot(delta, delta)) * G[kGpGibPerMeter] + g.remainder;
        int n = x < 1e6f ? static_cast<int>(x) : 1000000;
        g.remainder = x - static_cast<float>(n);
        if (n <= 0) {
            n = 1;
            g.remainder = 0.0f;
        }
        if (n > kMaxTrail)
            n = kMaxTrail;
        // A gib without a trail slot moves and ages but leaves nothing. Particle j lands at random
        // within its own n-th of the path: for n 4, j 2 and a random byte of 51, u is 0.05 + 0.5 =
        // 0.55.
        for (int j = 0; j < n && g.trail; ++j) {
            const float u = static_cast<float>(RandomByte()) / (255.0f * n) + static_cast<float>(j) / n;
            YParticle* p = m_pool.Take();
            p->variation = static_cast<uint8_t>(RandomByte());
            p->set = &sets[kFlashSet];
            do {
                for (float& v : p->vel)
                    v = RandomUnit();
            } while (yvec3::Dot(p->vel, p->vel) > 1.0f);
            for (int a = 0; a < 3; ++a)
                p->pos[a] = old[a] + delta[a] * u;
            p->color = 0xFFFF;
            p->opacity = 0.5f;
            p->size = scale * g.size;
            p->flags = kPartGibFlash;
            p->fade = 0.0f;
            // Particles of an older gib start partly aged and so live shorter: with partTime 0.8
            // and f 0.5 the start is 0.4, half the life. At f 1 nothing is left, and the next
            // UpdateBlast removes them.
            p->time = partTime * f;
            if (j > 0) {
                p->time += u * dt;
                if (p->time < partTime)
                    p->fade = p->time / partTime;
            }
            p->next = g.trail->first;
            g.trail->first = p;
            // UpdateBlast rebuilds this box only when dt is above zero, so it is grown here as
            // well to hold the new particle in either case.
            for (int a = 0; a < 3; ++a) {
                if (p->pos[a] - p->size < g.trail->box.min[a])
                    g.trail->box.min[a] = p->pos[a] - p->size;
                if (p->pos[a] + p->size > g.trail->box.max[a])
                    g.trail->box.max[a] = p->pos[a] + p->size;
            }
        }
        // The slot's count has to drop while g still refers to the ended gib, because the
        // assignment below overwrites that record. At zero the slot can be freed once its
        // particles are gone.
        if (ended) {
            if (g.trail)
                --g.trail->gibs;
            // The last gib moves into this place and is updated next.
            m_gibs[i] = m_gibs[--m_gibCount];
            continue;
        }
        ++i;
    }
}

void YEffectsManager::UpdateView(const YView& view, const YClipVolume* const* occluders, int occluderCount)
{
    visibleCount = 0;
    coverage = 0.0f;
    if (ParticleLevel() == 0)
        return;
    const float t = m_host->FxClock();
    // A long pause is cut to a quarter second: with t 10 and lastTime 9, lastTime becomes 9.75 and
    // dt 0.25. This also covers time spent with particles switched off, when lastTime stands
    // still.
    if (t - lastTime > 0.25f)
        lastTime = t - 0.25f;
    const float dt = t - lastTime;
    UpdateGibs(dt);
    lastTime = t;
    YBlastSlot** link = &m_active;
    while (YBlastSlot* s = *link) {
        // A slot whose particles died is freed, unless a gib still trails into it.
        if (dt > 0.0f && !UpdateBlast(*s, dt) && s->gibs == 0) {
            *link = s->next;
            FreeSlot(s);
            continue;
        }
        link = &s->next;
        const int c = s->first ? CullBoxInView(view, s->box, occluders, occluderCount) : kBoxHidden;
        for (YParticle* p = s->first; p; p = p->next) {
            bool inside = c != kBoxHidden;
            if (inside && c == kBoxPartly) {
                for (int index : kViewSidePlanes) {
                    const float* pl = view.planes[index];
                    // The particle counts as a sphere of radius size: with pl[6] 10 and size 2, a
                    // dot product of 7 is below 8 and outside, while 8.5 still reaches in.
                    if (pl[0] * p->pos[0] + pl[1] * p->pos[1] + pl[2] * p->pos[2] < pl[6] - p->size) {
                        inside = false;
                        break;
                    }
                }
            }
            if (!inside) {
                p->flags &= static_cast<uint8_t>(~kPartVisible);
                continue;
            }
            p->flags |= kPartVisible;
            ++visibleCount;
            if (p->Kind() == kPartSmoke || p->Kind() == kPartFireball) {
                // Depth is negative in front of the camera. Capping it at -4 avoids a division by
                // zero and limits nearby puffs: size 2 adds 0.01 at depth -20 and at most 0.25.
                float z = CameraDepth(view, p->pos);
                if (z > -4.0f)
                    z = -4.0f;
                const float k = p->size / z;
                coverage += k * k;
            }
        }
    }
}

// Uses the marks and visibleCount of the latest UpdateView, so that call has to come first for the
// same view. Flashes are handled even with no particle visible.
void YEffectsManager::DrawView(YRend& rend, YView& view, int keepThreshold, float alphaFactor)
{
    if (visibleCount != 0) {
        const float* cam = rend.CurrentTransform();
        const YGameParams& G = *m_params;
        const float partTime = G[kGpGibPartTime];
        const float growth = (G[kGpGibPartSizeScale] - 1.0f) / partTime;
        const YSmokeDraw smoke{keepThreshold, alphaFactor, false};
        for (YBlastSlot* s = m_active; s; s = s->next) {
            if (!s->first)
                continue;
            // q holds the camera-space position of the last particle drawn; it starts at the
            // list's first particle, even if that one is not visible.
            float q[3];
            CameraSpace(cam, s->first->pos, q);
            for (const YParticle* p = s->first; p; p = p->next) {
                if (!(p->flags & kPartVisible))
                    continue;
                const int material = p->set ? p->set->materialIndex : -1;
                float pc[3], color[4];
                CameraSpace(cam, p->pos, pc);
                UnpackColor565(p->color, color);
                color[3] = p->opacity;
                switch (p->Kind()) {
                case kPartFireball:
                    if (p->variation <= keepThreshold) {
                        color[0] = static_cast<float>(p->color) * 3.14159265f / 128.0f;
                        rend.QueueSprite(material, color, 7, p->size, pc, pc, 0.0f, 1.0f, 0.0f);
                    }
                    break;
                case kPartGibFlash:
                    rend.QueueSprite(material, color, 8, p->size * (growth * p->time + 1.0f), pc, pc, p->phase, p->spin,
                                     p->fade);
                    break;
                default:
                    QueueParticleSprites(rend, cam, *p, SpriteOfKind(p->Kind()), material, pc, color,
                                         p != s->first ? q : nullptr, smoke);
                    break;
                }
                std::memcpy(q, pc, sizeof q);
            }
        }
    }
    if (!SpecialEffects())
        return;
    const float now = m_host->FxClock();
    const float* cam = rend.CurrentTransform();
    int k = 0;
    while (k < m_flashCount) {
        const YFlashRecord& f = m_flashes[k];
        const float age = now - f.start;
        if (age > 1.0f) {
            for (int j = k + 1; j < m_flashCount; ++j)
                m_flashes[j - 1] = m_flashes[j];
            --m_flashCount;
            continue;
        }
        float p[3];
        CameraSpace(cam, f.pos, p);
        const float d2 = yvec3::Dot(p, p);
        if (d2 < 2500.0f && d2 > 0.0f) {
            const float d = std::sqrt(d2);
            const float s = 15.0f / d;
            // At distance 5, s is 3 and is limited to 1.1, so i is 0.77. Past 10 it grows from 0
            // instead: distance 20 gives 0.25, and distances between 10 and 10.8 fail the next
            // test.
            float i = d > 10.0f ? (d - 10.0f) * 0.025f : 0.7f * (s < 1.1f ? s : 1.1f);
            if (i > 0.02f) {
                const float size = (2.0f - age) * s;
                i = (i < 1.0f ? i : 1.0f) * (1.0f - age);
                // The camera-space point is the flare's direction: without one
                // the flare pass would drop the request at once.
                view.AddFlare(f.pos[0], f.pos[1], f.pos[2], p[0], p[1], p[2], static_cast<int>(flareIds[k]), 3, i, i, i,
                              i, size, nullptr);
            }
        }
        ++k;
    }
}
