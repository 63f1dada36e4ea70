// The level viewer's effect options: a blast, a wheel dragged over the
// ground, a scraping contact, and the particle level.

#include "tools/harness/YLevelViewer.h"

#include <cmath>
#include <cstdio>

#include "app/YApp.h"
#include "fx/YWheelParticles.h"

namespace {

// True when the first n values are finite and within 1e6 of zero. The isfinite test has to be
// there because a NaN compares false with the limit and would pass it.
bool Finite(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > 1e6f)
            return false;
    return true;
}

bool Material(int m) { return m >= 0 && m < YTerrainMaterials::kCount; }

}  // namespace

// The position is written into the options as it is read, so a failed parse can leave it half
// changed. The kind, the material and the explode flag change only once the checks pass.
bool ParseExplodeOption(YLevelViewOptions& o, const char* v)
{
    float* p = o.explodeAt;
    int kind = 2, material = 6;
    char tail = 0;
    // Kind and material keep 2 and 6 when left out, so "1,2,3" gives n = 3 and "1,2,3,4,0" gives n
    // = 5. Text after the fifth value fills tail and makes n = 6.
    const int n = std::sscanf(v, "%f,%f,%f,%d,%d%c", &p[0], &p[1], &p[2], &kind, &material, &tail);
    if (n < 3 || n > 5 || !Finite(p, 3) || kind < -1 || kind > 5 || !Material(material))
        return false;
    o.explodeKind = kind;
    o.explodeMaterial = material;
    return o.explode = true;
}

bool ParseWheelOption(YLevelViewOptions& o, const char* v)
{
    float* w = o.wheelLine;
    int material = 0;
    char tail = 0;
    // All seven values are required. Text after the material fills tail, which makes the count 8
    // and fails the test.
    if (std::sscanf(v, "%f,%f,%f,%f,%f,%f,%d%c", &w[0], &w[1], &w[2], &w[3], &w[4], &w[5], &material, &tail) != 7 ||
        !Finite(w, 6) || !Material(material))
        return false;
    o.wheelMaterial = material;
    return o.wheel = true;
}

bool ParseContactOption(YLevelViewOptions& o, const char* v)
{
    float* p = o.contactAt;
    char tail = 0;
    if (std::sscanf(v, "%f,%f,%f%c", &p[0], &p[1], &p[2], &tail) != 3 || !Finite(p, 3))
        return false;
    return o.contact = true;
}

// A wheel's smoke, stone, spark and dust systems, in contact with the
// asked material; they move along the line in RunEffectOptions.
void YLevelViewer::MakeWheelEffects()
{
    // Without the option m_wheels stays empty, and RunEffectOptions then skips the movement.
    if (!m_options.wheel)
        return;
    for (int kind : {kEmitSmoke, kEmitStones, kEmitSparks, kEmitDust}) {
        auto w = std::make_unique<YWheelParticles>(&m_app, &m_app.fx.effects);
        w->shape.kind = kind;
        // The rate grows with the speed, as under a skidding wheel.
        w->shape.rate = 5.0f * std::fabs(m_options.wheelLine[5]);
        w->shape.spreadX = w->shape.spreadY = 0.2f;
        w->shape.speed = 1.0f;
        // Smoke and dust get half the upward base velocity of stones and sparks.
        w->shape.baseVel[2] = kind == kEmitDust || kind == kEmitSmoke ? 0.5f : 1.0f;
        w->wheelContact.normal[2] = 1.0f;
        w->wheelContact.onGround = 1;
        w->wheelContact.material = static_cast<uint8_t>(m_options.wheelMaterial);
        w->keepAlive = 1;
        w->MoveToUpdateList();
        m_wheels.push_back(std::move(w));
    }
}

void YLevelViewer::RunEffectOptions(long index)
{
    // Equality with the frame index gives one blast per run, while the contact below repeats on
    // each frame from 10 on.
    if (m_options.explode && index == 10) {
        float direction[3] = {0.0f, 0.0f, -1.0f};
        const float normal[3] = {0.0f, 0.0f, 1.0f};
        m_app.fx.effects.SpawnExplosion(m_options.explodeKind, direction, normal, m_options.explodeAt,
                                        m_options.explodeMaterial, 1.0f);
    }
    if (m_options.contact && index >= 10) {
        // One contact is announced, added and then emitted within the same frame. The velocity
        // runs along x, at right angles to the upward normal, so the contact scrapes and does not
        // press in.
        m_app.fx.effects.BeginContacts(1);
        const float velocity[3] = {12.0f, 0.0f, 0.0f}, normal[3] = {0.0f, 0.0f, 1.0f};
        m_app.fx.effects.AddContact(velocity, normal, m_options.contactAt, -1, 1.0f);
        const float impulse[3] = {0.0f, 0.0f, 2e6f};
        m_app.fx.effects.EmitContactEffects(impulse, 1);
    }
    if (!m_wheels.empty()) {
        const float* l = m_options.wheelLine;
        const float dx = l[2] - l[0], dy = l[3] - l[1];
        const float length = std::sqrt(dx * dx + dy * dy);
        // Along the line and back at the asked speed.
        float s = length > 0.0f ? std::fmod(m_app.gameTime * l[5], 2.0f * length) : 0.0f;
        // s runs over the way out and back, and its second half is folded to return. With length
        // 10, speed 5 and game time 3, s is 15, folds to 5, and u becomes 0.5.
        if (s > length)
            s = 2.0f * length - s;
        // A line whose ends coincide has length 0, so u stays 0 and the wheel stands at the start
        // point without a division by zero.
        const float u = length > 0.0f ? s / length : 0.0f;
        YMatrix34 m;
        m.SetIdentity();
        m.m[9] = l[0] + dx * u;
        m.m[10] = l[1] + dy * u;
        m.m[11] = l[4];
        for (auto& w : m_wheels)
            w->SetTransform(m);
    }
}
