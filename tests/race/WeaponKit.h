#pragma once
// Weapons on a flat test arena: the car test data (the 200 m plane) plus a
// level "wall" with a vertical wall across +y at y = 10, the weapon services
// over the car sandbox's race world with small pools, fixed seeds and play
// state 4. Cars come from the sandbox; shots fly on its fake clock.

#include <cmath>
#include <string>

#include "race/YWeaponWorld.h"
#include "tests/race/CarDriveFixture.h"
#include "vehicles/YProjectileKinds.h"

namespace weaponkit {

constexpr float kWallY = 10.0f;

class WeaponData : public cardrive::DriveData {
public:
    WeaponData()
    {
        const std::string obj = Path() + "/obj";
        Write(obj + "/wallplane.y", cardrive::PlaneObject("wallplane", 90.0f));
        LevelFileWriter wall;
        wall.terrain = "plane";
        LevelObject o;
        o.name = "wallplane 1";
        o.placement[10] = kWallY;
        wall.objects.push_back(o);
        wall.Write(obj + "/wall.hi");
    }

private:
    static void Write(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
};

/// Weapon services that keep the last explosion's kind and point.
class RecordingWeapons : public YWeaponWorld {
public:
    using YWeaponWorld::YWeaponWorld;
    void SpawnExplosion(int32_t kind, const float velocity[3], const float normal[3], const float position[3],
                        int32_t material, float scale) override
    {
        ++explosions;
        lastKind = kind;
        for (int i = 0; i < 3; ++i)
            lastPoint[i] = position[i];
        YWeaponWorld::SpawnExplosion(kind, velocity, normal, position, material, scale);
    }
    int explosions = 0;
    int32_t lastKind = -1;
    float lastPoint[3] = {};
};

/// The sandbox with its weapon services; perKind projectiles per pool.
struct Arena {
    YCarSandbox sandbox;
    RecordingWeapons weapons;

    /// visuals: the projectiles and defences make their visuals in the
    /// sandbox's scene (no particle manager: emitters do not emit).
    explicit Arena(const WeaponData& data, const char* level = "wall", int32_t perKind = 4, bool visuals = false)
        : weapons(sandbox.sandbox.physics.world, sandbox.sandbox.physics, sandbox.sandbox.physics.gameParams,
                  &sandbox.sandbox.level, nullptr)
    {
        loaded = sandbox.Load(data.Path(), level);
        if (visuals)
            weapons.scene = &sandbox.sandbox.sceneHost;
        weapons.CreatePools(perKind);
    }
    YCar* AddCar(float x, float y, float yaw = 0.0f)
    {
        YCar* car = sandbox.AddCar("democar", x, y, 0.0f, yaw, nullptr, nullptr);
        if (car) {
            car->weaponHost = &weapons;
            car->race.state = 2;
        }
        return car;
    }
    void Step() { sandbox.Step(); }
    float Now() { return sandbox.sandbox.physics.gameTime; }
    float* Game() { return sandbox.sandbox.physics.gameParams.value; }
    bool loaded = false;
};

}  // namespace weaponkit
