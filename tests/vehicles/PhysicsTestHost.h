/*
 * Stands in for the game behind the physics code: queries return the public fields below, and
 * requests are counted or appended to vectors for the test to inspect. A test sets the fields
 * directly, before or between steps. The clocks move only when a test assigns them, and the
 * records grow for the host's whole life, so a fresh host is needed for fresh counts.
 */
#pragma once
// A physics host of plain values for the vehicle tests: fixed constants and
// clocks, no level, no effects, no sound; it records what the bodies ask.

#include <vector>

#include "vehicles/YPhysicsConstants.h"
#include "vehicles/YPhysicsHost.h"

class PhysicsTestHost : public YPhysicsHost {
public:
    PhysicsTestHost() { constants.Set(1.0f); }
    virtual ~PhysicsTestHost() = default;

    const YPhysicsConstants& Physics() override { return constants; }
    float GameTime() override { return gameTime; }
    float AppClock() override { return appClock; }
    void DetachBodyNode(YRigidBody&) override { ++detaches; }
    void MoveObject(YRigidBody&, const float from[3], const float to[3]) override
    {
        moves.push_back({from[0], from[1], from[2], to[0], to[1], to[2]});
    }
    // Returned by reference so that the caller can replace the head of the list, which the test
    // then reads in contacted.
    YRigidBody*& ContactedHead() override { return contacted; }
    YCollisionSink* CollisionSink() override { return sink; }
    void BeginContacts(bool) override { ++beginContacts; }
    void EmitContactSparks(const float avg[3], int32_t flag) override
    {
        sparks.push_back({avg[0], avg[1], avg[2], static_cast<float>(flag)});
    }
    void AddContact(const float v[3], const float n[3], const float p[3], int32_t material, float strength) override
    {
        // Each row has eleven floats: v at 0 to 2, n at 3 to 5, p at 6 to 8, the material at 9 and
        // the strength at 10.
        contacts.push_back({v[0], v[1], v[2], n[0], n[1], n[2], p[0], p[1], p[2], float(material), strength});
    }
    float TerrainFriction(int32_t material) override
    {
        // The lookup is recorded, but each material gets the same friction.
        materials.push_back(material);
        return friction;
    }
    float DamageObjectTerrainAmount() override { return terrainAmount; }
    float DamageObjectTerrainMin() override { return terrainMin; }
    float SoundRepeatDelay() override { return 0.3f; }
    YSound* Sound() override { return nullptr; }
    YCollisionSounds* CollisionSounds() override { return nullptr; }
    float SoundFade() override { return 1.0f; }

    YPhysicsConstants constants;
    float gameTime = 0.0f;
    float appClock = 0.0f;
    int detaches = 0;
    std::vector<std::vector<float>> moves;
    YRigidBody* contacted = nullptr;
    YCollisionSink* sink = nullptr;
    int beginContacts = 0;
    std::vector<std::vector<float>> sparks;
    std::vector<std::vector<float>> contacts;
    std::vector<int32_t> materials;
    float friction = 1.0f;
    float terrainAmount = 0.0f;
    float terrainMin = 0.0f;
};
