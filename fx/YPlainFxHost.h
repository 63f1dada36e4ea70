#pragma once
// YPlainFxHost: an effects host without an application: a clock the caller
// sets, a fixed seed, the default gravity, white light, an optional flat
// ground for the mover query, a list of cars that records the pushes, and
// camera positions the caller sets. The fuzz target, the benchmark and the
// tests drive the particle systems and the effects manager through it.

#include <cmath>
#include <cstring>
#include <vector>

#include "core/YUpdateList.h"
#include "fx/YFxHost.h"

class YPlainFxHost : public YFxHost {
public:
    static constexpr int kCategories = 12;

    virtual ~YPlainFxHost() = default;

    float FxClock() override { return clock; }
    uint32_t TimeStampSeed() override { return seed; }
    float Gravity() override { return gravity; }
    void SceneLightColor(float out[3]) override { std::memcpy(out, light, sizeof light); }
    /// The plane z = groundZ when hasGround (its hits carry onEntity).
    bool MoverQuery(const float from[3], const float to[3], YFxHit& hit) override
    {
        ++moverQueries;
        if (!hasGround || !(from[2] >= groundZ) || !(to[2] < groundZ))
            return false;
        hit.fraction = (from[2] - groundZ) / (from[2] - to[2]);
        hit.normal[0] = hit.normal[1] = 0.0f;
        hit.normal[2] = 1.0f;
        hit.d = groundZ;
        hit.onEntity = groundIsEntity;
        return true;
    }
    int CarCount() override { return static_cast<int>(cars.size()); }
    void CarPosition(int car, float out[3]) override { std::memcpy(out, cars[car].pos, sizeof cars[car].pos); }
    void PushCar(int car, const float force[3]) override
    {
        for (int a = 0; a < 3; ++a)
            cars[car].force[a] += force[a];
        ++cars[car].wakes;
    }
    bool FirstViewCamera(float out[3]) override
    {
        if (cameras.empty())
            return false;
        std::memcpy(out, cameras[0].p, sizeof cameras[0].p);
        return true;
    }
    int CameraPositions(float (*out)[3], int max) override
    {
        int n = 0;
        for (const Camera& c : cameras)
            if (n < max)
                std::memcpy(out[n++], c.p, sizeof c.p);
        return n;
    }
    void SetUpdateCategory(YUpdateLink* obj, int category) override
    {
        if (!obj || category < -1 || category >= kCategories)
            return;
        const int old = obj->category;
        if (old >= 0 && old < kCategories) {
            UpdateListRemove(lists[old], obj);
            if (old >= 2)
                --counts[old];
        }
        obj->category = category;
        if (category >= 0) {
            UpdateListAppend(lists[category], obj);
            if (category >= 2)
                ++counts[category];
        }
    }
    uint32_t NextUniqueId() override { return ++uniqueId; }

    struct Car {
        float pos[3] = {};
        float force[3] = {};
        int wakes = 0;
    };
    struct Camera {
        float p[3] = {};
    };

    float clock = 0.0f;
    uint32_t seed = 12345u;
    float gravity = -9.81f;
    float light[3] = {1.0f, 1.0f, 1.0f};
    bool hasGround = false;
    bool groundIsEntity = false;
    float groundZ = 0.0f;
    int moverQueries = 0;
    std::vector<Car> cars;
    std::vector<Camera> cameras;
    uint32_t uniqueId = 0;
    YUpdateList lists[kCategories];
    int32_t counts[kCategories] = {};
};
