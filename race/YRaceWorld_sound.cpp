// YRaceWorld: the race's sounds. The ids registered before the race set
// loads, the collision-sound table, and the per-update sound pass with its
// listener.
#include "race/YRaceWorld.h"

#include <vector>

#include "audio/YCollisionSounds.h"
#include "audio/YSound.h"
#include "core/YMatrix34.h"
#include "fx/YGameParams.h"
#include "race/YAmbientSlots.h"
#include "race/YLevelEnv.h"
#include "race/YPlayerView.h"
#include "scene/YSceneNode.h"
#include "vehicles/YCar.h"
#include "vehicles/YRigidBody.h"

namespace {

// A sound id is the base plus the type, and types start at 1. Rolling sounds are therefore
// 169..174 and braking sounds 179..192.
constexpr int32_t kRollingSoundBase = 168;  // rolling types 1..6
constexpr int32_t kBrakingSoundBase = 178;  // braking types 1..14
constexpr int32_t kRollingTypes = 6;
constexpr int32_t kBrakingTypes = 14;

/// A material's sound type truncated, larger values as last; 0 for none
/// (below 1 or not a number).
int32_t MaterialSoundType(float value, int32_t last)
{
    // The test is written as a negation so that a NaN, which fails every comparison, also gives 0.
    if (!(value >= 1.0f))
        return 0;
    // Large values are caught before the conversion, because casting a float that does not fit an
    // int32_t is undefined. With last 6, 3.7 gives 3 and 9.0 gives 6.
    if (value >= static_cast<float>(last))
        return last;
    return static_cast<int32_t>(value);
}

YMatrix34 Identity()
{
    YMatrix34 m;
    m.SetIdentity();
    return m;
}

const float kStill[3] = {0.0f, 0.0f, 0.0f};

}  // namespace

void YRaceWorld::LoadCollisionSounds()
{
    if (!sounds.collision)
        return;
    std::vector<const char*> names;
    names.reserve(objects.size());
    for (const YEntity* e : objects)
        names.push_back(e->node ? e->node->name : nullptr);
    sounds.collision->Load(names);
}

void YRaceWorld::RegisterSounds()
{
    if (!sounds.sound)
        return;
    YSound& sound = *sounds.sound;
    for (YEntity* e : objects)
        e->RegisterSounds();
    const YTerrainMaterials& materials = TerrainMaterials();
    for (int m = 0; m < YTerrainMaterials::kCount; ++m) {
        const float* v = materials.Material(m).values;
        const int32_t rolling = MaterialSoundType(v[kTerrSoundRollingType], kRollingTypes);
        // A material with volume 0 registers nothing. Rolling type 2 with volume 0.5 registers id
        // 170.
        if (rolling && v[kTerrSoundRollingVolume] != 0.0f)
            sound.RegisterSoundId(kRollingSoundBase + rolling);
        const int32_t braking = MaterialSoundType(v[kTerrSoundBrakingType], kBrakingTypes);
        if (braking && v[kTerrSoundBrakingVolume] != 0.0f)
            sound.RegisterSoundId(kBrakingSoundBase + braking);
    }
    if (sounds.env) {
        const YLevelEnv& env = *sounds.env;
        for (const YAmbientSlot& a : kAmbientSlots) {
            const int32_t id = AmbientSlotSound(env.Value(a.type));
            // A slot counts as audible when either end of its volume range is not 0; a negative id
            // is passed over.
            if (id >= 0 && (env.Value(a.volumeMin) != 0.0f || env.Value(a.volumeMax) != 0.0f))
                sound.RegisterSoundId(id);
        }
    }
    if (sounds.collision)
        sounds.collision->RegisterSounds();
}

// The listener keeps the camera's rotation, and only its position, elements 9 to 11, slides
// towards the car. A soundPos of 0 stays at the camera and 1 sits at the car; with the camera at
// 10, the car at 20 and 0.5 it lands at 15.
YMatrix34 YRaceWorld::ViewListener(const YPlayerView& view, float soundPos)
{
    YMatrix34 m = view.cameraMatrix;
    if (view.car) {
        const float* at = view.car->state.pos;
        for (int k = 0; k < 3; ++k)
            m.m[9 + k] += (at[k] - m.m[9 + k]) * soundPos;
    }
    return m;
}

// Player views are left out because UpdateSounds updates them itself. The loops go by index and
// read the size again each turn, so they would survive an UpdateSound call that adds to the list.
void YRaceWorld::EntitySounds(const YMatrix34& listener)
{
    for (size_t i = 0; i < activeEntities.size(); ++i)
        if (activeEntities[i]->TypeId() != YPlayerView::kTypeId)
            activeEntities[i]->UpdateSound(listener);
    for (size_t i = 0; i < awakeBodies.size(); ++i)
        awakeBodies[i]->UpdateSound(listener);
}

void YRaceWorld::UpdateSoundsFrom(const YMatrix34& pose)
{
    if (!sounds.sound)
        return;
    // The entities get an identity listener, so their sounds stay in world space and the device's
    // listener alone carries the pose. The views' own sounds are not updated on this path.
    EntitySounds(Identity());
    sounds.sound->SetListener(&pose, kStill);
    sounds.sound->Commit3D();
}

void YRaceWorld::UpdateSounds()
{
    if (views.empty() || !sounds.sound)
        return;
    YSound& sound = *sounds.sound;
    const float soundPos = sounds.game ? (*sounds.game)[kGpSoundPos] : 1.0f;
    // With one view the sounds stay in world space and the device's listener moves. With several,
    // the sounds are moved into each listener's space and the device's listener stays put.
    const YMatrix34 identity = Identity();
    if (views.size() == 1) {
        auto& view = static_cast<YPlayerView&>(*views.front());
        EntitySounds(identity);
        view.UpdateSound(identity);
        // The listener moves with the car the camera follows.
        const YMatrix34 pose = ViewListener(view, soundPos);
        sound.SetListener(&pose, view.car ? view.car->state.vel : kStill);
    } else {
        // Split screen: each player hears its own car and view around its
        // own listener; the device's listener stays at the origin.
        for (YEntity* e : views) {
            auto& view = static_cast<YPlayerView&>(*e);
            YMatrix34 relative;
            // The inverse of the listener's pose turns world positions into positions around that
            // listener. EntitySounds is not called in this branch, so only the views and their
            // cars are updated.
            YMatrix34::Inverse(relative, ViewListener(view, soundPos));
            if (view.car)
                view.car->UpdateSound(relative);
            view.UpdateSound(relative);
        }
        sound.SetListener(&identity, kStill);
    }
    // The commit comes last, so that the sound positions and the listener set above take effect
    // together.
    sound.Commit3D();
}
