// The car's sounds on the demo effects bank, mixed into memory: the engine
// follows the revs within a gear and drops at an upshift, a gear-change
// request waits for its voice, out of play only the auto-rescue pick-up
// plays, and the rolling sound is the highest-priority material's.
#include <cmath>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "audio/YSound.h"
#include "audio/YSoundVoice.h"
#include "fx/YTerrainMaterials.h"
#include "tests/audio/SoundTestKit.h"
#include "tests/vehicles/PhysicsTestHost.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "tools/mkdata/objects/DemoCarExtras.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YCarParamIds.h"
#include "vehicles/YCarParams.h"

namespace {

struct SoundPhysics : PhysicsTestHost {
    YSound* sound = nullptr;
    YSound* Sound() override { return sound; }
};

/// A race in play (phase 4) with the test's terrain materials.
struct SoundCarHost : YCarHost {
    SoundCarHost() { rules.racePhase = 4; }
    void HitTestGridNodes(YRayBundleQuery&) override {}
    const YCarRules& CarRules() override { return rules; }
    const YTerrainMaterials& TerrainMaterials() override { return materials; }
    YCarEvents* CarEvents() override { return nullptr; }
    void DamageObject(int32_t, YGameEntity&, float) override {}
    void TakeIntoLevel(YSceneNode&, bool) override {}
    YCarRules rules;
    YTerrainMaterials materials;
};

class YCarSoundTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        ASSERT_TRUE(WriteEffectsBank(dir.Path()));
        AddBank(dir.File("sv_effects.wmw"));
        ASSERT_EQ(Start(YSound::kModeFlat), 1);
        Snd().LoadSoundSet(YSound::kRaceSet, 0);
        Snd().LoadSoundSet(YSound::kMenuSet, 0);  // pick-ups 308-311
        physics.sound = &Snd();
        car = std::make_unique<YCar>(&physics);
        car->carHost = &host;
        // The demo car's sound rows over the table's defaults.
        float* p = car->carParams.data();
        for (const DemoCarRow& r : DemoCarSoundRows())
            for (const YParamDesc& d : carp::kTable)
                if (d.kind != kParamHeader && r.key == d.key)
                    p[d.id] = r.value;
        listener.SetIdentity();
    }
    void TearDown() override
    {
        car.reset();
        SoundTest::TearDown();
    }

    /// Updates the sounds n times, 5 ms of clock apart.
    void Update(int n)
    {
        for (int i = 0; i < n; ++i) {
            physics.appClock += 0.005f;
            car->UpdateSound(listener);
        }
    }
    /// Zero crossings of the left channel in the next quarter second.
    int Crossings()
    {
        const std::vector<int16_t> out = Render(44100 / 4);
        int n = 0;
        for (size_t i = 2; i < out.size(); i += 2)
            if ((out[i] >= 0) != (out[i - 2] >= 0))
                ++n;
        return n;
    }
    /// Engine at rpm in gear g, settled.
    void Engine(int32_t gear, float rpm)
    {
        car->drive.gear = gear;
        car->gauges.smoothedNeedle = rpm;
        car->gauges.load = 15.0f;
        Update(80);
    }
    static int32_t SoundOf(uint32_t handle) { return handle == YCar::kNoVoice ? -1 : int32_t(handle & 0xFFFF); }

    SoundPhysics physics;
    SoundCarHost host;
    std::unique_ptr<YCar> car;
    YMatrix34 listener;
};

TEST_F(YCarSoundTest, EnginePitchRisesWithTheRevsAndFallsAtAnUpshift)
{
    const float* p = car->carParams.data();
    const float lo = p[carp::kEngineMinRph], hi = p[carp::kEngineMaxRph];
    Engine(1, lo + 0.1f * (hi - lo));
    ASSERT_EQ(SoundOf(car->voices[YCar::kVoiceEngine]), 193);
    const float pitchLow = car->enginePitch;
    Render(4410);  // what was mixed before the settling
    const int low = Crossings();
    Engine(1, lo + 0.9f * (hi - lo));
    const float pitchHigh = car->enginePitch;
    Render(4410);
    const int high = Crossings();
    EXPECT_GT(pitchHigh, pitchLow * 1.5f);
    EXPECT_GT(low, 20);  // the loop is heard
    EXPECT_GT(high, low * 1.3) << low;
    // Up a gear the revs drop, and the pitch with them.
    Engine(2, lo + 0.4f * (hi - lo));
    EXPECT_LT(car->enginePitch, pitchHigh * 0.9f);
    Render(4410);
    EXPECT_LT(Crossings(), high);
}

TEST_F(YCarSoundTest, AGearChangeRequestWaitsForAFreeVoice)
{
    car->drive.gearSoundRequest = 1;
    Update(1);
    const uint32_t first = car->voices[YCar::kVoiceGear];
    ASSERT_EQ(SoundOf(first), 249);
    EXPECT_EQ(car->drive.gearSoundRequest, 0);
    car->drive.gearSoundRequest = 1;
    Update(1);
    EXPECT_EQ(car->drive.gearSoundRequest, 1);  // the clunk still plays
    EXPECT_EQ(car->voices[YCar::kVoiceGear], first);
    Render(44100 / 5);  // the 90 ms clunk runs out
    Update(1);
    EXPECT_EQ(car->drive.gearSoundRequest, 0);  // a stopped voice is free again
    EXPECT_EQ(SoundOf(car->voices[YCar::kVoiceGear]), 249);
}

TEST_F(YCarSoundTest, OutOfPlayOnlyTheAutoRescuePickUpPlays)
{
    float* p = car->carParams.data();
    p[carp::kSoundPickAutoRescueType] = 1.0f;  // 308
    p[carp::kSoundPickAutoRescueVolume] = 0.8f;
    p[carp::kSoundPickTurboType] = 6.0f;  // 265
    p[carp::kSoundPickTurboVolume] = 0.8f;
    car->rescue.outOfPlay = 1;
    car->gauges.smoothedNeedle = p[carp::kEngineMaxRph];
    car->oneShotRequests[0] = car->oneShotRequests[2] = 1;
    Update(1);
    EXPECT_EQ(SoundOf(car->oneShotVoices[0]), 308);
    EXPECT_EQ(car->oneShotVoices[2], YCar::kNoVoice);
    EXPECT_EQ(car->oneShotRequests[2], 0);  // spent, not kept for later
    EXPECT_EQ(car->voices[YCar::kVoiceEngine], YCar::kNoVoice);
    // A replica of another computer plays nothing at all.
    car->rescue.outOfPlay = 0;
    car->netRole = YCar::kRemote;
    car->oneShotRequests[0] = 1;
    const uint32_t before = car->oneShotVoices[0];
    Update(1);
    EXPECT_EQ(car->oneShotVoices[0], before);
}

TEST_F(YCarSoundTest, AnImpactPlaysOneOfTheCarsCollisionVariants)
{
    car->carParams[carp::kSoundCollisionVolume] = 0.8f;
    const YCarParams block = car->carParams;
    car->ApplyParamBlock(&block);
    ASSERT_EQ(car->collisionSoundCount, 2);
    car->RegisterSounds();
    Snd().LoadSoundSet(YSound::kRaceSet, 0);
    physics.appClock = app->clock = 10.0f;
    EXPECT_EQ(car->collisionVoice, YCar::kNoVoice);
    // The demo car's variants are the types 1 and 9 (121, 129).
    car->ImpactResponse(1e5f, 1e5f);
    const int32_t id = SoundOf(car->collisionVoice);
    EXPECT_TRUE(id == 121 || id == 129) << id;
    EXPECT_EQ(Snd().IsVoicePlaying(car->collisionVoice), 1);
}

TEST_F(YCarSoundTest, TheRollingSoundIsTheHighestPriorityMaterials)
{
    YTerrainMaterial& asphalt = host.materials.Material(6);
    YTerrainMaterial& grass = host.materials.Material(3);
    asphalt.values[kTerrSoundRollingType] = 1.0f;  // 169
    asphalt.values[kTerrSoundRollingPriority] = 10.0f;
    grass.values[kTerrSoundRollingType] = 3.0f;  // 171
    grass.values[kTerrSoundRollingPriority] = 30.0f;
    for (int k = 0; k < 4; ++k) {
        YWheelState& w = car->wheels[k];
        w.contact.contact = 1;
        w.contact.material = k == 3 ? 3 : 6;  // one wheel on the grass
        w.loadFactor = 0.25f;
    }
    car->state.vel[1] = 10.0f;
    Update(60);
    EXPECT_EQ(SoundOf(car->voices[YCar::kVoiceRolling]), 171);
    const std::vector<int16_t> out = Render(4410);
    int peak = 0;
    for (int16_t s : out)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 500);
    // Off the grass the asphalt's sound takes over.
    car->wheels[3].contact.material = 6;
    Update(1);
    EXPECT_EQ(SoundOf(car->voices[YCar::kVoiceRolling]), 169);
}

}  // namespace
