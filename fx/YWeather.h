#pragma once
// YWeather: falling rain and snow around every camera. A fixed set of drops
// lives in one cubic cell repeated around the camera; each drop is drawn at
// the eight offsets of half a cell. Shelter volumes hide drops under roofs
// and in tunnels. The level load sizes it; the frame render advances it once
// per frame (game time) and draws it once per view. Randomness comes from
// two in-object linear congruential seeds. Owned by the application. Main
// thread only.

#include <cstdint>
#include <vector>

#include "fx/YFxHost.h"
#include "render/YRendQueueTypes.h"

struct YVolumeList;

class YFxHost;
class YSceneHost;
class YView;

/// seed = seed * 214013 + 2531011; answers ((seed >> 16) & 0x7FFF) / 32768.
float RandomUnit(uint32_t& seed);

class YWeather {
public:
    static constexpr uint32_t kSnow = 0x10000;
    static constexpr uint32_t kSeen = 0x20000;

    struct Drop {
        uint32_t flags = 0;  ///< kSnow, kSeen; bits 0-7 sway rate, 8-15 sway phase
        float size = 0.0f;
        float position[3] = {};  ///< in the cell, each axis -half..half
        float velocity[3] = {};
    };

    YWeather(YSceneHost* scene, YFxHost* fx = nullptr);
    ~YWeather();
    YWeather(const YWeather&) = delete;
    YWeather& operator=(const YWeather&) = delete;

    void SetFxHost(YFxHost* fx) { m_fx = fx; }
    /// The shelter volumes that keep drops out (the effects world's), or
    /// null for none.
    void SetShelterVolumes(const YVolumeList* volumes) { m_shelters = volumes; }
    /// active := "meteo"/"active" (default 1).
    void ReadSettings();
    /// capacity drops in a cell of edge cellSize, split into rain and snow
    /// from the level's intensities.
    void Setup(int32_t capacity, int32_t cellSize);
    /// Once per frame: the count and mix follow the level gradually, the
    /// drops move with the wind.
    void Update();
    /// Queues the drops visible in the view as sprites.
    void Draw(YView* view);

    bool Active() const { return m_active; }
    int32_t Count() const { return m_count; }
    int32_t SnowCount() const { return m_snowCount; }
    int32_t Capacity() const { return static_cast<int32_t>(m_drops.size()); }
    std::vector<Drop>& Drops() { return m_drops; }
    const float* WindDrift() const { return m_windDrift; }
    float InverseFrameTime() const { return m_inverseFrameTime; }
    uint32_t& SeedA() { return m_seedA; }
    uint32_t& SeedB() { return m_seedB; }
    /// The relative wind of the last Draw.
    const float* RelativeWind() const { return m_relativeWind; }

private:
    void Shares(const YWeatherEnv& env, float& share, float& t) const;
    void Reseed();
    void InitDrop(Drop& d);
    void RespawnSnowFlake(Drop& d);
    void RespawnRainDrop(Drop& d);
    void LoadMaterials(const YWeatherEnv& env);

    YSceneHost* m_scene;
    YFxHost* m_fx;
    const YVolumeList* m_shelters = nullptr;
    int32_t m_rainMaterial = -1, m_snowMaterial = -1;
    bool m_active = true;
    float m_windDrift[3] = {};
    std::vector<Drop> m_drops;
    int32_t m_count = 0;
    int32_t m_cellSize = 10;
    int32_t m_snowCount = 0;
    float m_cell = 10.0f;
    float m_half = 5.0f;
    uint32_t m_seedB = 9431459;
    float m_lastGameTime = 0.0f;
    uint32_t m_seedA = 9431459;
    YMaterialDesc m_desc[3];
    float m_wind[3] = {};
    float m_swayX[256] = {};
    float m_swayY[256] = {};
    float m_inverseFrameTime = 0.0f;
    float m_relativeWind[3] = {};
};
