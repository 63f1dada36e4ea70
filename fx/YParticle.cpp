/*
 * Hands out pooled particles, supplies random numbers and holds the rules that age and move
 * particles. Take prefers returned records and otherwise uses the next one of the last page, so a
 * particle's address stays fixed until Release frees the pages. An update rule answers false when
 * a particle is finished; the caller must then unlink it and give it back. Parameters are read
 * through the particle's set pointer, so the set must outlive its particles.
 */
#include "fx/YParticle.h"

#include <cmath>

#include "fx/YFxHost.h"
#include "fx/YTerrainMaterials.h"
#include "platform/PlatRand.h"

YParticle* YParticlePool::Take()
{
    YParticle* p;
    if (m_free) {
        p = m_free;
        m_free = p->next;
        --m_freeCount;
    } else {
        if (m_used == kPageSize) {
            m_pages.emplace_back(new YParticle[kPageSize]);
            m_used = 0;
        }
        p = &m_pages.back()[m_used++];
    }
    *p = YParticle{};
    return p;
}

// The particle must already be out of its own list, because next is reused here; giving it twice
// would make the free list loop.
void YParticlePool::Give(YParticle* p)
{
    if (!p)
        return;
    p->next = m_free;
    m_free = p;
    ++m_freeCount;
}

YParticle* YParticlePool::GiveList(YParticle* first)
{
    while (first) {
        YParticle* next = first->next;
        Give(first);
        first = next;
    }
    return nullptr;
}

void YParticlePool::Release()
{
    m_pages.clear();
    // Marks the last page as full, so the next Take opens a page instead of indexing into an empty
    // vector.
    m_used = kPageSize;
    m_free = nullptr;
    m_freeCount = 0;
    ++m_generation;
}

int RandomByte() { return (plat::Rand() >> 4) & 255; }

// The mask leaves even values from 0 to 510, so the result runs from -1 to 1 in 256 steps.
float RandomUnit() { return static_cast<float>((plat::Rand() >> 4) & 510) / 255.0f - 1.0f; }

int SeedByte(uint32_t& seed)
{
    // The caller's seed advances, so equal seeds repeat a sequence; seed 0 becomes 2531011 and
    // yields byte 2.
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 20) & 255);
}

float SeedUnit(uint32_t& seed)
{
    seed = seed * 214013u + 2531011u;
    return static_cast<float>((seed >> 20) & 510) / 255.0f - 1.0f;
}

int RoundCount(float x, int byte)
{
    // Written as a negation so that NaN also gives 0.
    if (!(x > 0.0f))
        return 0;
    if (x > 1e6f)
        x = 1e6f;
    const int n = static_cast<int>(x);
    // For x = 2.25 the fraction gives 64, so bytes 0 to 63 yield 3 and the others 2, which
    // averages 2.25 over all bytes.
    return (x - static_cast<float>(n)) * 256.0f > static_cast<float>(byte) ? n + 1 : n;
}

void BlendParticleColor(const YParticleParams& P, float f, const float light[3], float out[4])
{
    for (int k = 0; k < 4; ++k)
        out[k] = f * P[kPartColorAR + k] + (1.0f - f) * P[kPartColorBR + k];
    for (int k = 0; k < 3; ++k)
        out[k] *= light[k];
}

namespace {

// Drift steps 2 to 5, shared by drift and fade.
void DriftMove(YParticle& p, const YParticleParams& P, float dt)
{
    p.size += P[kPartSizeChange] * dt;
    if (p.size >= P[kPartSizeMax])
        p.size = P[kPartSizeMax];
    for (int a = 0; a < 3; ++a)
        p.pos[a] += p.vel[a] * dt;
    const float v2 = p.vel[0] * p.vel[0] + p.vel[1] * p.vel[1] + p.vel[2] * p.vel[2];
    // Drag grows with the squared speed. A long step could turn k negative and reverse the motion,
    // so the particle stops instead.
    const float k = 1.0f - v2 * P[kPartInertia] * dt;
    for (int a = 0; a < 3; ++a)
        p.vel[a] = k < 0.0f ? 0.0f : p.vel[a] * k;
    p.vel[2] -= P[kPartMass] * dt * 10.0f;
}

const YParticleParams& ParamsOf(const YParticle& p)
{
    static const YParticleParams kNone{};
    return p.set ? p.set->params : kNone;
}

}  // namespace

bool DriftParticle(YParticle& p, float dt)
{
    const YParticleParams& P = ParamsOf(p);
    // With a time variation of 1, the fade rate is scaled by about 0.5 at variation 0 and 1.5 at
    // 255.
    p.opacity -=
        (1.0f + (static_cast<float>(p.variation) - 128.0f) * P[kPartTimeVar] / 255.0f) * P[kPartOpacChange] * dt;
    if (p.opacity < 0.05f)
        return false;
    DriftMove(p, P, dt);
    return true;
}

bool FadeParticle(YParticle& p, float dt)
{
    p.opacity -= dt * p.fade;
    if (p.opacity < 0.05f)
        return false;
    DriftMove(p, ParamsOf(p), dt);
    return true;
}

bool SparkParticle(YParticle& p, float dt, float gravity)
{
    p.time += dt;
    if (p.time > 0.025f)
        return false;
    for (int a = 0; a < 3; ++a)
        p.pos[a] += p.vel[a] * dt;
    p.vel[2] += dt * gravity;
    return true;
}

bool StoneParticle(YParticle& p, float dt, YFxHost& host)
{
    const YParticleParams& P = ParamsOf(p);
    // The sign is opposite to drift because s scales a duration, not a rate: a high variation
    // shortens life in both.
    const float s = 1.0f - (static_cast<float>(p.variation) - 128.0f) * P[kPartTimeVar] / 255.0f;
    p.time += dt;
    const float t = p.time;
    const float full = s * P[kPartTime];
    const float end = s * (P[kPartTime] + P[kPartTime2]);
    if (t < full)
        p.opacity = 1.0f;
    else if (t < end && s * P[kPartTime2] > 0.0f)
        p.opacity = (end - t) / (s * P[kPartTime2]);
    else
        return false;
    // A resting stone still ages and fades above but no longer moves.
    if (p.flags & kPartResting)
        return true;
    float old[3];
    for (int a = 0; a < 3; ++a) {
        old[a] = p.pos[a];
        p.pos[a] += p.vel[a] * dt;
    }
    p.vel[2] += host.Gravity() * dt;
    if (t <= 0.1f)
        return true;
    YFxHit hit;
    hit.fraction = 1.0f;
    if (!host.MoverQuery(old, p.pos, hit))
        return true;
    const float* n = hit.normal;
    const float* v = p.vel;
    // Off entities, the test below stops a stone slower than about 2.58, the root of 2 / 0.3.
    const float v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A slow stone (and one too slow to divide by) comes to rest.
    if ((v2 * 0.3f <= 2.0f && !hit.onEntity) || v2 <= 1e-6f) {
        p.flags |= kPartResting;
        p.spin = 0.0f;
        return true;
    }
    const float vn = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
    const float qn = p.pos[0] * n[0] + p.pos[1] * n[1] + p.pos[2] * n[2];
    const float f = hit.fraction;
    const float keep = hit.onEntity ? 0.9f : 0.3f;
    float r[3];
    // The reflected velocity is divided by v2 here and multiplied back below. Falling at 10 onto a
    // floor, r is 0.1 upwards and the new speed is 0.1 * 100 * 0.3 = 3.
    for (int a = 0; a < 3; ++a)
        r[a] = (v[a] - 2.0f * vn * n[a]) / v2;
    // From the crossing point, f of the way from the old position to the
    // new one, out along the reflected direction.
    for (int a = 0; a < 3; ++a) {
        p.pos[a] = (1.0f - f) * old[a] + f * p.pos[a] + r[a] * (hit.d - qn);
        p.vel[a] = r[a] * v2 * keep;
    }
    p.spin *= 0.25f;
    return true;
}
