// The race world's sounds: the ids it registers before the race set loads
// (terrain materials, ambient slots, the collision table, the objects'
// own), and the sound pass on the demo effects bank mixed into memory in
// the hardware-3D mode: one player heard at the view's listener, two
// players each around their own listener with the device's at the origin.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/YSound.h"
#include "audio/YSoundVoice.h"
#include "core/YDataFiles.h"
#include "core/YStr.h"
#include "fx/YGameParams.h"
#include "platform/PlatSound.h"
#include "race/YLevelEnv.h"
#include "race/YPlayerView.h"
#include "race/YRaceWorld.h"
#include "scene/YNodePool.h"
#include "scene/YSceneNode.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/PlainRaceServices.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "tools/mkdata/objects/DemoCarExtras.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarParamIds.h"

namespace {

/// An entity of the active list that keeps the listeners it was given.
class ListenerProbe : public YEntity {
public:
    explicit ListenerProbe(YPhysicsHost* host) : YEntity(host) {}
    bool IsKindOf(int32_t type) const override { return type == 60; }
    int32_t TypeId() const override { return 60; }
    void UpdateSound(const YMatrix34& listener) override { heard.push_back(listener); }
    std::vector<YMatrix34> heard;
};

/// A camera turned a quarter round about the vertical at p.
YMatrix34 Camera(float x, float y, float z)
{
    YMatrix34 m;
    m.FromEuler(0.3f, 0.0f, 1.5707963f);
    m.m[9] = x;
    m.m[10] = y;
    m.m[11] = z;
    return m;
}

bool IsIdentity(const YMatrix34& m)
{
    static const float kId[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        if (std::fabs(m.m[i] - kId[i]) > 1e-6f)
            return false;
    return true;
}

class RaceWorldSound : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        sounds = std::make_unique<PlainSoundHost>(app->host);
        physics = std::make_unique<PlainPhysicsHost>(*app);
        World().Set(1.0f);
        World().sounds.sound = &sounds->sound;
        World().sounds.collision = &sounds->collisionSounds;
        World().sounds.env = &app->session.levelEnv;
        World().sounds.game = &app->session.gameParams;
        World().terrain = &materials;
        World().carRules.racePhase = 4;
        // Every material silent unless a test says otherwise.
        for (int m = 0; m < YTerrainMaterials::kCount; ++m) {
            float* v = materials.Material(m).values;
            v[kTerrSoundRollingType] = v[kTerrSoundBrakingType] = 0.0f;
        }
    }
    void TearDown() override
    {
        World().Clear();
        World().sounds = YRaceWorld::SoundServices{};
        World().terrain = nullptr;
        physics.reset();
        sounds.reset();
        RootFixture::TearDown();
    }
    YRaceWorld& World() { return app->session.raceWorld; }

    /// A memory-only device in the hardware-3D mode on the demo effects
    /// bank, with the race's and the in-game screens' sets.
    void StartSound()
    {
        ASSERT_TRUE(WriteEffectsBank(dir.Path()));
        sounds->AddBank(dir.File("sv_effects.wmw").c_str());
        plat::SoundDeviceOptions o;
        o.openOutput = false;
        sounds->sound.SetDeviceOptions(o);
        ASSERT_EQ(sounds->sound.Start(YSound::kModeHardware3D, 44100), 1);
        sounds->sound.LoadSoundSet(YSound::kRaceSet, 0);
        sounds->sound.LoadSoundSet(YSound::kMenuSet, 0);
    }

    /// A human player's car at p with the demo car's sounds, in the world.
    YCar* AddCar(float x, float y, float z)
    {
        auto* car = new YCar(physics.get());
        car->carHost = &World();
        car->SetController(1, 0, 0);
        float* p = car->carParams.data();
        for (const DemoCarRow& r : DemoCarSoundRows())
            for (const YParamDesc& d : carp::kTable)
                if (d.kind != kParamHeader && r.key == d.key)
                    p[d.id] = r.value;
        car->state.pos[0] = x;
        car->state.pos[1] = y;
        car->state.pos[2] = z;
        World().AddObject(car);
        return car;
    }
    /// A player view of car with its camera at cam, in the world; its
    /// damage-zone warning sounding.
    YPlayerView* AddView(YCar* car, const YMatrix34& cam)
    {
        auto* view = new YPlayerView(app->session, 0);
        view->SetTargetCar(car);
        view->cameraMatrix = cam;
        view->zoneLevel = 0.5f;
        World().AddObject(view);
        return view;
    }
    void ZoneSoundOn()
    {
        app->session.gameParams.value[kGpDamageSoundType] = 1.0f;  // sound 277
        app->session.gameParams.value[kGpDamageSoundVolume] = 1.0f;
        app->session.net.SetPlayState(4);
    }

    std::vector<int32_t> Registered() const
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < sounds->sound.RegisteredCount(); ++i)
            ids.push_back(sounds->sound.RegisteredAt(i));
        return ids;
    }
    /// Where the device places the voice of a handle (after the commit).
    plat::SoundVector VoiceAt(uint32_t handle)
    {
        plat::SoundVector at{};
        YSoundVoice* v = sounds->sound.FindVoice(handle);
        EXPECT_NE(v, nullptr) << (handle & 0xFFFF);
        if (v && v->Buffer3D())
            v->Buffer3D()->GetPosition(&at);
        return at;
    }
    plat::SoundVector ListenerAt()
    {
        plat::SoundVector at{};
        if (sounds->sound.Listener())
            sounds->sound.Listener()->GetPosition(&at);
        return at;
    }
    static void ExpectNear(const plat::SoundVector& got, const float want[3], const char* what)
    {
        EXPECT_NEAR(got.x, want[0], 1e-3f) << what;
        EXPECT_NEAR(got.y, want[1], 1e-3f) << what;
        EXPECT_NEAR(got.z, want[2], 1e-3f) << what;
    }

    TempDir dir;
    YTerrainMaterials materials;
    std::unique_ptr<PlainSoundHost> sounds;
    std::unique_ptr<PlainPhysicsHost> physics;
};

TEST_F(RaceWorldSound, TerrainMaterialsRegisterTheirRollingAndBrakingSoundsClampedAndOnlyWhenAudible)
{
    struct Case {
        float rollingType, rollingVolume, brakingType, brakingVolume;
    };
    // Material index: rolling 168 + type (1..6), braking 178 + type (1..14).
    const Case cases[] = {
        {1, 0.5f, 0, 1},            // 169; braking type 0: none
        {9, 1, 14, 0.2f},           // 174 (clamped at 6); 192
        {3, 0, 30, 1},              // volume 0: none; 192 (clamped at 14)
        {0.7f, 1, 2, 0},            // below type 1: none; volume 0: none
        {2.9f, 0.01f, 5.5f, 0.3f},  // 170 (truncated); 183
    };
    for (int m = 0; m < 5; ++m) {
        float* v = materials.Material(m).values;
        v[kTerrSoundRollingType] = cases[m].rollingType;
        v[kTerrSoundRollingVolume] = cases[m].rollingVolume;
        v[kTerrSoundBrakingType] = cases[m].brakingType;
        v[kTerrSoundBrakingVolume] = cases[m].brakingVolume;
    }
    // The last material counts too.
    materials.Material(25).values[kTerrSoundRollingType] = 6;
    materials.Material(25).values[kTerrSoundRollingVolume] = 1;
    World().RegisterSounds();
    EXPECT_EQ(Registered(), (std::vector<int32_t>{169, 170, 174, 183, 192}));
}

TEST_F(RaceWorldSound, AmbientSlotsObjectsAndTheCollisionTableRegisterTheirSounds)
{
    // Slot A: type 13 with volumes; slot B: type 2 but both volumes 0.
    float* env = app->session.levelEnv.values;
    env[kEnvSoundAmbientAType] = 13;
    env[kEnvSoundAmbientAVolumeMin] = 0.0f;
    env[kEnvSoundAmbientAVolumeMax] = 0.5f;
    env[kEnvSoundAmbientBType] = 2;
    env[kEnvSoundAmbientBVolumeMin] = env[kEnvSoundAmbientBVolumeMax] = 0.0f;
    // An object with a named node whose collision entry has one audible
    // variant (type 5: sound 125) and one silent one.
    yc->config.SetFloat2("collision sound", "barrel", "SOUND_A", 5);
    yc->config.SetFloat2("collision sound", "barrel", "SOUND_A_VOLUME", 0.6f);
    yc->config.SetFloat2("collision sound", "barrel", "SOUND_B", 7);
    yc->config.SetFloat2("collision sound", "barrel", "SOUND_B_VOLUME", 0.0f);
    auto* probe = new ListenerProbe(physics.get());
    YNodePool pool;
    YSceneNode* node = pool.Alloc(false);
    node->SetName("barrel3");
    probe->node = node;
    World().AddObject(probe);
    // A view registers its damage-zone warning.
    ZoneSoundOn();
    AddView(nullptr, Camera(0, 0, 0));

    World().LoadCollisionSounds();
    ASSERT_EQ(sounds->collisionSounds.EntryCount(), 1);
    World().RegisterSounds();
    EXPECT_EQ(Registered(), (std::vector<int32_t>{112, 125, 277}));
    probe->node = nullptr;
    pool.Free(node);

    // Clearing the world clears the collision table with it.
    World().Clear();
    EXPECT_EQ(sounds->collisionSounds.EntryCount(), 0);
}

TEST_F(RaceWorldSound, OnePlayerHearsEverythingInTheWorldAtTheListenerMovedTowardsTheCarBySoundPos)
{
    StartSound();
    ZoneSoundOn();
    auto* probe = new ListenerProbe(physics.get());
    World().AddObject(probe);
    YCar* car = AddCar(10, 20, 2);
    car->state.vel[1] = 30.0f;
    const YMatrix34 cam = Camera(10, 4, 6);
    YPlayerView* view = AddView(car, cam);
    struct Case {
        float soundPos;
        float at[3];
    };
    for (const Case c : {Case{0.0f, {10, 4, 6}}, Case{0.5f, {10, 12, 4}}, Case{1.0f, {10, 20, 2}}}) {
        SCOPED_TRACE(c.soundPos);
        app->session.gameParams.value[kGpSoundPos] = c.soundPos;
        probe->heard.clear();
        World().UpdateSounds();
        // The listener: the camera's orientation, moved towards the car.
        const YMatrix34& l = sounds->sound.ListenerMatrix();
        for (int i = 0; i < 9; ++i)
            EXPECT_FLOAT_EQ(l.m[i], cam.m[i]) << i;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(l.m[9 + k], c.at[k], 1e-4f) << k;
        ExpectNear(ListenerAt(), c.at, "the device's listener after the commit");
        plat::SoundVector moving{};
        sounds->sound.Listener()->GetVelocity(&moving);
        ExpectNear(moving, car->state.vel, "the listener moves with the car");
        // Entities hear the identity: their sounds sit where they are.
        ASSERT_EQ(probe->heard.size(), 1u);
        EXPECT_TRUE(IsIdentity(probe->heard[0]));
        ExpectNear(VoiceAt(car->voices[YCar::kVoiceEngine]), car->state.pos, "the car's engine");
        ExpectNear(VoiceAt(view->zoneVoice), &cam.m[9], "the view's warning");
    }
}

TEST_F(RaceWorldSound, TwoPlayersHearTheirOwnCarAndViewAroundTheirOwnListener)
{
    StartSound();
    ZoneSoundOn();
    app->session.gameParams.value[kGpSoundPos] = 1.0f;
    auto* probe = new ListenerProbe(physics.get());
    World().AddObject(probe);
    YCar* carA = AddCar(10, 20, 2);
    YCar* carB = AddCar(-30, 5, 1);
    const YMatrix34 camA = Camera(10, 4, 6), camB = Camera(-30, -5, 3);
    YPlayerView* viewA = AddView(carA, camA);
    YPlayerView* viewB = AddView(carB, camB);
    World().UpdateSounds();

    EXPECT_TRUE(IsIdentity(sounds->sound.ListenerMatrix()));
    const float origin[3] = {0, 0, 0};
    ExpectNear(ListenerAt(), origin, "the device's listener");
    EXPECT_TRUE(probe->heard.empty()) << "only the players' cars and views are heard";
    struct Player {
        YCar* car;
        YPlayerView* view;
        const YMatrix34* cam;
    };
    for (const Player& p : {Player{carA, viewA, &camA}, Player{carB, viewB, &camB}}) {
        // The listener sits at the car (SOUND_POS 1): the engine at the
        // origin, the warning at the camera seen from the car.
        ExpectNear(VoiceAt(p.car->voices[YCar::kVoiceEngine]), origin, "the player's engine");
        YMatrix34 listener = *p.cam, relative;
        for (int k = 0; k < 3; ++k)
            listener.m[9 + k] = p.car->state.pos[k];
        YMatrix34::Inverse(relative, listener);
        float want[3];
        relative.TransformPoint(&p.cam->m[9], want);
        ExpectNear(VoiceAt(p.view->zoneVoice), want, "the player's warning");
    }
}

TEST_F(RaceWorldSound, WithoutViewsThereIsNoPass)
{
    StartSound();
    auto* probe = new ListenerProbe(physics.get());
    World().AddObject(probe);
    World().UpdateSounds();
    EXPECT_TRUE(probe->heard.empty());
}

}  // namespace
