/*
 * Keeps a pool of drops in camera-independent cell coordinates and turns them into sprites for
 * each view. Setup must run first: it sizes the pool, seeds the random streams and fills the
 * materials and sway tables. Update then steers the live count and snow share towards the current
 * intensities, moves the drops and stores the wind and inverse frame time that Draw combines with
 * the camera's movement. Draw sets kSeen on drops it queues, and Update passes over marked drops
 * when it thins the pool. The live drops are the first m_count entries.
 */
#include "fx/YWeather.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/YConfigKey.h"
#include "fx/YMarkerObjects.h"
#include "render/YRend.h"
#include "render/YTextureManager.h"
#include "scene/YSceneHost.h"
#include "scene/YView.h"

namespace {

constexpr YIntKey kMeteoActive{"meteo", "active", 1, 0, 1, "rain and snow"};
constexpr float kTwoPi = 6.28318530718f;
constexpr int kShelters = 5;

}  // namespace

float RandomUnit(uint32_t& seed)
{
    seed = seed * 214013u + 2531011u;
    const float r = static_cast<float>((seed >> 16) & 0x7FFF) / 32768.0f;
    return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
}

YWeather::YWeather(YSceneHost* scene, YFxHost* fx) : m_scene(scene), m_fx(fx)
{
    for (YMaterialDesc& d : m_desc)
        d.Init();
}

YWeather::~YWeather() = default;

void YWeather::ReadSettings()
{
    YConfig* c = m_scene ? m_scene->Config() : nullptr;
    m_active = (c ? Read(*c, kMeteoActive) : kMeteoActive.def) != 0;
}

// Answers t, the fraction of the capacity that should be live, and share, the snow part of it.
// Snow 1 and rain 3 give t = 0.8 and share = 0.25. With both at zero the division is skipped. t
// can exceed 1, so callers cap the count.
void YWeather::Shares(const YWeatherEnv& env, float& share, float& t) const
{
    const float s = env.snow * 0.2f;
    t = s + env.rain * 0.2f;
    share = t != 0.0f ? s / t : s;
}

void YWeather::Reseed()
{
    // The seeds come from the platform's monotonic clock through the host.
    const uint32_t low = m_fx ? m_fx->TimeStampSeed() : 0u;
    // The clock value is read as signed and scaled by about minus a half. The cast through int64_t
    // matters because converting a negative double straight to an unsigned type is undefined: 1000
    // becomes -500 and then wraps to 4294966796.
    m_seedA = static_cast<uint32_t>(static_cast<int64_t>(static_cast<double>(static_cast<int32_t>(low)) * -0.50001526));
    m_seedB = low;
}

void YWeather::Setup(int32_t capacity, int32_t cellSize)
{
    YWeatherEnv env;
    if (m_fx)
        m_fx->WeatherEnvironment(env);
    // 1.
    capacity = std::max(capacity, 0);
    m_drops.assign(size_t(capacity), Drop{});
    // Draw divides by the cell size, so zero or less becomes 1.
    m_cellSize = cellSize > 0 ? cellSize : 1;
    m_cell = static_cast<float>(m_cellSize);
    m_half = m_cell * 0.5f;
    // 2.-3.
    float share, t;
    Shares(env, share, t);
    m_count = std::min(static_cast<int32_t>(static_cast<float>(capacity) * t), capacity);
    m_count = std::max(m_count, 0);
    // 4.
    Reseed();
    // 5.
    for (int32_t i = 0; i < m_count; ++i) {
        Drop& d = m_drops[size_t(i)];
        // The flag has to be set before InitDrop, which picks the respawn routine by it.
        d.flags = static_cast<float>(m_count) * share > static_cast<float>(i) ? kSnow : 0u;
        InitDrop(d);
    }
    m_snowCount = static_cast<int32_t>(static_cast<float>(m_count) * share);
    // 6.
    m_lastGameTime = 0.0f;
    LoadMaterials(env);
}

void YWeather::LoadMaterials(const YWeatherEnv& env)
{
    YTextureManager* textures = m_scene ? m_scene->Textures() : nullptr;
    YRend* rend = m_scene ? m_scene->Renderer() : nullptr;
    if (textures) {
        std::snprintf(textures->groupName, sizeof textures->groupName, "%s", "Meteo");
        textures->BeginBatch();
    }
    const char* names[2] = {env.rainTexture ? env.rainTexture : "rain", env.snowTexture ? env.snowTexture : "snow"};
    int32_t* indices[2] = {&m_rainMaterial, &m_snowMaterial};
    for (int i = 0; i < 2; ++i) {
        YMaterialDesc& d = m_desc[i];
        std::snprintf(d.textureName, sizeof d.textureName, "%s", names[i]);
        d.texture = textures ? textures->Request(d.textureName, 0, 140) : 0;
        d.texture2 = 0;
        d.kind = 8;
        if (rend)
            *indices[i] = rend->FindOrAddMaterial(d);
    }
    // One full turn in 256 steps with radius 0.3; sine on X and cosine on Y make a flake circle.
    // Entry 64 is 0.3 on X and about 0 on Y.
    for (int k = 0; k < 256; ++k) {
        m_swayX[k] = 0.3f * std::sin(kTwoPi * float(k) / 256.0f);
        m_swayY[k] = 0.3f * std::cos(kTwoPi * float(k) / 256.0f);
    }
    if (textures)
        textures->EndBatch(1);
}

// Fills only the positive octant, 0 to m_half on each axis; the eight offsets in Draw repeat it
// through the cell. The order of the random draws decides which drop a given seed produces.
void YWeather::InitDrop(Drop& d)
{
    d.position[2] = RandomUnit(m_seedA) * m_half;
    d.position[1] = RandomUnit(m_seedA) * m_half;
    d.position[0] = RandomUnit(m_seedA) * m_half;
    if (d.flags & kSnow)
        RespawnSnowFlake(d);
    else
        RespawnRainDrop(d);
    d.flags &= ~kSeen;
}

void YWeather::RespawnSnowFlake(Drop& d)
{
    d.velocity[1] = RandomUnit(m_seedA) * 0.01f;
    d.velocity[0] = RandomUnit(m_seedA) * 0.01f;
    d.velocity[2] = -0.5f;
    d.size = RandomUnit(m_seedA) * 0.1f + 0.05f;
    m_seedB = m_seedB * 214013u + 2531011u;
    const uint32_t phase = (m_seedB >> 16) & 0xFF;
    const float r = RandomUnit(m_seedA);
    // The divisor is roughly the sway period in seconds, from 1.1 up to 4.1, because Update
    // advances the table by rate steps a second. r = 0 gives 255 / 1.1, cut to 231, and r near 1
    // gives 62.
    const long rate = static_cast<long>(255.0f / (r * 3.0f + 1.1f));
    const uint32_t rateByte = static_cast<uint32_t>(rate < 0 ? 0 : (rate > 255 ? 255 : rate));
    // Only the low 16 bits are replaced; kSnow and kSeen sit above them and survive.
    d.flags = (d.flags & 0xFFFF0000u) | (phase << 8) | rateByte;
}

void YWeather::RespawnRainDrop(Drop& d)
{
    d.velocity[1] = RandomUnit(m_seedA) * 0.01f;
    d.velocity[0] = RandomUnit(m_seedA) * 0.01f;
    d.velocity[2] = -10.0f;
    d.size = (RandomUnit(m_seedA) * 0.07f + 0.03f) * 0.3f;
}

void YWeather::Update()
{
    if (!m_active)
        return;
    YWeatherEnv env;
    if (m_fx)
        m_fx->WeatherEnvironment(env);
    // 1.
    const float now = env.gameTime;
    // Zero marks the first update after Setup. Taking the current time as the previous one makes
    // dt 0, so the drops do not jump by the whole game time.
    if (m_lastGameTime == 0.0f)
        m_lastGameTime = now;
    const float dt = now - m_lastGameTime;
    const int32_t tq = static_cast<int32_t>(now * 256.0f);
    m_lastGameTime = now;
    // 2.
    const int32_t capacity = Capacity();
    float share, t;
    Shares(env, share, t);
    const int32_t target = static_cast<int32_t>(static_cast<float>(capacity) * t);
    // The count moves by at most 30 percent of the capacity per second, but by at least one drop
    // so that short frames still make progress. Capacity 1000 and dt 0.0625 allow 18. The minimum
    // also keeps the clamp bounds in order.
    const int32_t step = std::max(static_cast<int32_t>(static_cast<float>(capacity) * dt * 0.3f), 1);
    const int32_t delta = std::clamp(target - m_count, -step, step);
    // 3.
    if (delta > 0) {
        Reseed();
        const int32_t newCount = std::min(m_count + delta, capacity);
        // The flakes still missing for the new total; the first new drops become snow until this
        // runs out, and the rest become rain.
        int32_t wanted = static_cast<int32_t>(static_cast<float>(newCount) * share) - m_snowCount;
        while (m_count < newCount) {
            Drop& d = m_drops[size_t(m_count)];
            if (wanted > 0) {
                d.flags = kSnow;
                --wanted;
                ++m_snowCount;
            } else {
                d.flags = 0;
            }
            InitDrop(d);
            ++m_count;
        }
    }
    // 4. Drops seen in the last pass stay.
    if (delta < 0) {
        int32_t removed = 0;
        // Runs from the back and fills a gap with the last live drop, which keeps the live range
        // dense. That drop was already passed over, so it needs no second look. If too many drops
        // are marked, fewer go now.
        for (int32_t i = m_count - 1; i >= 0 && removed < -delta; --i) {
            Drop& d = m_drops[size_t(i)];
            if (d.flags & kSeen)
                continue;
            if (d.flags & kSnow)
                --m_snowCount;
            if (i != m_count - 1)
                d = m_drops[size_t(m_count - 1)];
            --m_count;
            ++removed;
        }
    }
    // 5. Rebalance.
    {
        const int32_t limit = std::max(static_cast<int32_t>(static_cast<float>(m_count) * dt * 0.3f), 1);
        int32_t diff =
            std::clamp(static_cast<int32_t>(static_cast<float>(m_count) * share) - m_snowCount, -limit, limit);
        for (int32_t i = 0; i < m_count && diff != 0; ++i) {
            Drop& d = m_drops[size_t(i)];
            if (diff > 0 && !(d.flags & kSnow)) {
                d.flags = kSnow;
                RespawnSnowFlake(d);
                ++m_snowCount;
                --diff;
            } else if (diff < 0 && (d.flags & kSnow)) {
                d.flags = 0;
                RespawnRainDrop(d);
                --m_snowCount;
                ++diff;
            }
        }
    }
    // 6.
    m_inverseFrameTime = dt != 0.0f ? 1.0f / dt : 0.0f;
    std::copy(env.wind, env.wind + 3, m_wind);
    // 7.
    for (int32_t i = 0; i < m_count; ++i) {
        Drop& d = m_drops[size_t(i)];
        // tq counts 256ths of a second, so a flake of rate 128 moves on 128 entries, half a turn,
        // each second. Unsigned overflow does not disturb the index: it drops multiples of 2^32,
        // which the shift and mask would discard anyway.
        const uint32_t k = ((((d.flags & 0xFFu) * static_cast<uint32_t>(tq)) + ((d.flags >> 8) & 0xFFu)) >> 8) & 0xFFu;
        const float motion[3] = {m_swayX[k] + d.velocity[0] + m_wind[0], m_swayY[k] + d.velocity[1] + m_wind[1],
                                 d.velocity[2] + m_wind[2]};
        // A drop leaving one face comes back through the opposite one: with half 5 and cell 10,
        // 5.2 becomes -4.8.
        for (int a = 0; a < 3; ++a) {
            d.position[a] += motion[a] * dt;
            if (d.position[a] < -m_half)
                d.position[a] += m_cell;
            else if (d.position[a] > m_half)
                d.position[a] -= m_cell;
        }
    }
    // 8.
    for (int a = 0; a < 3; ++a) {
        m_windDrift[a] += m_wind[a] * dt * 0.03f;
        if (m_windDrift[a] < -100.0f)
            m_windDrift[a] += 200.0f;
        else if (m_windDrift[a] > 100.0f)
            m_windDrift[a] -= 200.0f;
    }
}

void YWeather::Draw(YView* view)
{
    if (!m_active || !view || m_count == 0)
        return;
    YWeatherEnv env;
    if (m_fx)
        m_fx->WeatherEnvironment(env);
    YRend* rend = m_scene ? m_scene->Renderer() : nullptr;
    // 1.
    const float half = m_half, halfSq = half * half;
    const float cam[3] = {view->camera.m[9], view->camera.m[10], view->camera.m[11]};
    // A one-shot request: taking the current camera position as the previous one makes its
    // apparent movement zero for this draw.
    if (view->weatherReset) {
        view->weatherReset = 0;
        std::copy(cam, cam + 3, view->weatherPosition);
    }
    // 2.
    float rel[3];
    // Camera displacement times the inverse frame time is its velocity; half of that, scaled by
    // driveSpeed, blows against the drops. Moving 1 unit in 0.05 seconds at driveSpeed 1 with no
    // wind gives -10. When no time has passed, only the wind remains.
    for (int a = 0; a < 3; ++a)
        rel[a] = m_wind[a] - (cam[a] - view->weatherPosition[a]) * m_inverseFrameTime * 0.5f * env.driveSpeed;
    const float len = std::sqrt(rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2]);
    if (len > env.driveSpeedLimit && len > 0.0f)
        for (float& x : rel)
            x *= env.driveSpeedLimit / len;
    std::copy(rel, rel + 3, m_relativeWind);
    std::copy(cam, cam + 3, view->weatherPosition);
    // 3.
    float origin[3];
    // Snapping to whole cells anchors the pattern in the world instead of dragging it along with
    // the camera. Integer division cuts towards zero: with cell 10, 27 gives 20 and -27 gives -20.
    for (int a = 0; a < 3; ++a)
        origin[a] = static_cast<float>((static_cast<int32_t>(cam[a]) / m_cellSize) * m_cellSize);
    // 4.
    float m[12];
    for (int i = 0; i < 12; ++i)
        m[i] = (i % 4 == i / 4) ? 1.0f : 0.0f;
    if (rend) {
        const int slot = rend->StoreCurrentMatrix();
        if (slot >= 0 && slot < rend->MatrixCount())
            std::memcpy(m, rend->PoolMatrix(slot), sizeof m);
    }
    const auto toView = [&m](const float w[3], float out[3]) {
        for (int r = 0; r < 3; ++r)
            out[r] = m[4 * r] * w[0] + m[4 * r + 1] * w[1] + m[4 * r + 2] * w[2] + m[4 * r + 3];
    };
    // 5. The nearest five shelters.
    std::vector<std::pair<float, const YVolumeNode*>> near;
    if (const YVolumeList* list = m_shelters) {
        for (const YVolumeNode* v = list->head; v; v = v->next) {
            const float dx = v->centre[0] - cam[0], dy = v->centre[1] - cam[1], dz = v->centre[2] - cam[2];
            near.emplace_back(dx * dx + dy * dy + dz * dz, v);
        }
    }
    // Squared distance orders the same as distance, and the stable sort keeps list order for ties.
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int shelterCount = static_cast<int>(std::min<size_t>(near.size(), kShelters));
    // 6.
    const int sidePlanes[4] = {YView::kLeft, YView::kRight, YView::kTop, YView::kBottom};
    for (int corner = 0; corner < 8; ++corner) {
        const float off[3] = {(corner & 1) ? -half : 0.0f, (corner & 2) ? -half : 0.0f, (corner & 4) ? -half : 0.0f};
        for (int32_t i = 0; i < m_count; ++i) {
            Drop& d = m_drops[size_t(i)];
            float p[3];
            for (int a = 0; a < 3; ++a) {
                p[a] = origin[a] + off[a] + d.position[a] - cam[a];
                if (p[a] < -half)
                    p[a] += m_cell;
                else if (p[a] > half)
                    p[a] -= m_cell;
            }
            const float q = halfSq - (p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (q <= 0.0f) {
                d.flags &= ~kSeen;
                continue;
            }
            bool outside = false;
            for (int k : sidePlanes) {
                const float* n = view->clip[k].normal;
                // The position is relative to the camera, so no plane distance enters the test,
                // and the size margin keeps drops that are partly in view.
                if (n[0] * p[0] + n[1] * p[1] + n[2] * p[2] < -d.size) {
                    outside = true;
                    break;
                }
            }
            if (outside)
                continue;
            // 1 at the camera and 0 on the sphere, so drops do not pop in at the edge. With half
            // 5, a distance of 3 gives 16/25 = 0.64.
            float fade = q / halfSq;
            const float world[3] = {p[0] + cam[0], p[1] + cam[1], p[2] + cam[2]};
            bool hidden = false;
            for (int s = 0; s < shelterCount; ++s) {
                fade *= near[size_t(s)].second->ShelterFactor(world);
                if (fade <= 0.01f) {
                    hidden = true;
                    break;
                }
            }
            if (hidden || fade <= 0.01f)
                continue;
            float head[3];
            toView(world, head);
            const float colour[4] = {env.colour[0], env.colour[1], env.colour[2], fade};
            const float size = env.size * d.size;
            if (rend) {
                if (d.flags & kSnow) {
                    rend->QueueSprite(m_snowMaterial, colour, 0, size, head, head, 0.0f, 1.0f, 0.0f);
                } else {
                    // The tail lies a tenth of a second of motion behind the head. Falling at 10
                    // with no relative wind puts it about 1 unit higher; camera movement slants
                    // the streak through rel.
                    const float tw[3] = {world[0] - 0.1f * (rel[0] + d.velocity[0]),
                                         world[1] - 0.1f * (rel[1] + d.velocity[1]),
                                         world[2] - 0.1f * (rel[2] + d.velocity[2])};
                    float tail[3];
                    toView(tw, tail);
                    rend->QueueSprite(m_rainMaterial, colour, 1, size, head, tail, 0.0f, 1.0f, 0.0f);
                }
            }
            d.flags |= kSeen;
        }
    }
}
