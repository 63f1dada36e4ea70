#pragma once
// YRaceWorld: the simulation container of a race, a member of the
// application that lives for the whole run and is filled at every level
// start. It keeps every entity of the race in typed lists (the owning
// object list, the awake bodies, the other active entities, the cars, the
// player views, the defences), files the loose rigid bodies, the cars and the
// defences in two object grids, holds the physics constants and runs one
// simulation step when the race asks for it.
//
// Entities move between active (stepped every step: in the awake-body or
// the entity list) and dormant (entity flag 0x1, only in the object list
// and perhaps a grid). A loose body is filed dormant; a contact lists it
// on the contacted list (YRigidBody::Wake) and the step's drain wakes it;
// a stepped entity that requests rest (flag 0x2) is retired at the end of
// the step.
//
// Step order (Update):
//   3. every car's controls (YCar::UpdateControl);
//   4. the trigger records' touched marks cleared;
//   5. every awake body's Step, then every awake body's Update (the cars
//      are awake bodies: their Step and Update run here); then every
//      car in play marks the triggers of the volumes it is in;
//   6. the contacted list drained: listed bodies woken or their pushes
//      forgotten;
//   7. every active entity's Update;
//   8. entities that requested rest leave the stepped lists;
//   then every car's rattle level (YCar::UpdateRattle).
// The car simulation, the weapons and the race loop add the other steps.
// Main thread only.

#include <cstdint>
#include <vector>

#include "fx/YTerrainMaterials.h"
#include "race/YItemLists.h"
#include "race/YRescuePointList.h"
#include "race/YTriggerList.h"
#include "vehicles/YBodyWorld.h"
#include "vehicles/YCarEvents.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YObjectGrid.h"
#include "vehicles/YPhysicsConstants.h"

class YEntity;
class YGameEntity;
class YInput;
class YLevel;
class YNodeOwner;
class YPhysicsHost;
class YProjectile;
class YProjectilePools;
class YRaceRules;
class YRigidBody;
class YAiManager;
class YCollisionSounds;
class YEffect;
class YLevelEnv;
struct YMatrix34;
class YPlayerView;
class YSound;
class YEffectsManager;
class YGameParams;
class YSceneHost;
class YTyreTracks;
class YSceneNode;
struct YBodyParams;

/// The game values of the cars' rules: the rates of the two smoothed
/// speeds (GAUGE_SPEED, OTHER_SPEED), bounded to 0..10, where each update
/// keeps (1 - rate x 0.1) x 0.999 of the last value; above 10 the
/// smoothing would swing and grow without end (the table's default is 50).
void ReadGameCarRules(const YGameParams& game, YCarRules& rules);

class YRaceWorld : public YPhysicsConstants, public YBodyWorld, public YCarEvents, public YCarHost {
public:
    static constexpr float kDefaultColSize = 8.0f;  ///< "misc"/"colSize"
    static constexpr float kCellHeight = 1000.0f;

    /// The host is given to the bodies the world makes; the level is where
    /// released nodes get their render records. Either may be null.
    explicit YRaceWorld(YPhysicsHost* host, YLevel* level = nullptr);
    /// Deletes every entity.
    virtual ~YRaceWorld();
    YRaceWorld(const YRaceWorld&) = delete;
    YRaceWorld& operator=(const YRaceWorld&) = delete;

    /// One simulation step (step number, first step of a pass, last step
    /// due in the pass, mode).
    virtual void Update(int32_t step, int32_t first, int32_t last, int32_t mode);
    /// Per rendered frame: every active entity's and awake body's visual;
    /// from step 2 on the triggers' motion.
    virtual void UpdateObjects();

    /// Takes the entity into the lists (the world owns it from here).
    void AddObject(YEntity* entity);
    /// Steps a body placed in mid-air from now on: added (filed) unless it
    /// is in the world already,
    /// activated with the constructor's smoothed motion (displacement 10,
    /// 10, 10; angular velocity 0), so that the rest test cannot stop it
    /// before it has fallen, and the game time as its last contact.
    void DropObject(YRigidBody* body);
    /// A dormant entity joins its stepped list; flags 0x1 and 0x2 cleared.
    void Activate(YEntity* entity);
    /// Takes the entity out of every list and grid and deletes it.
    void RemoveObject(YEntity* entity);
    /// The world's entity that is this node owner, or null.
    YEntity* FindOwner(const YNodeOwner* owner) const;
    /// Damages the entity on behalf of the car whose entity id is attacker
    /// (0: none): a computer-driven attacker's amount is scaled by its
    /// catch-up factor x 0.935 + 0.065; the damage done is reported as the
    /// attacker's.
    void DamageObject(int32_t attacker, YGameEntity& entity, float amount) override;
    /// RemoveObject of the entity that is this node owner, if any.
    void RemoveOwner(YNodeOwner* owner);
    /// Every entity deleted, every list and grid emptied.
    void Clear();
    /// Both grids set up over the level bounds (low x, y, z, high x, y, z)
    /// with cells of colSize and 2 colSize (1000 high); bodies and defences
    /// already in the world are filed again.
    void ResetGrids(const float bounds[6], float colSize);

    /// The body of a node whose parameter block asks for one: loads the
    /// block, takes the node and joins the world. False without a host.
    bool CreateBody(YSceneNode& node, const YBodyParams& params);

    // The bodies' world services.
    const YPhysicsConstants& Physics() override { return *this; }
    void DetachBodyNode(YRigidBody& body) override;
    void MoveObject(YRigidBody& body, const float oldPosition[3], const float newPosition[3]) override;
    YRigidBody*& ContactedHead() override { return m_contacted; }
    YObjectGrid* BodyGrid() override { return &bodyGrid; }

    // Car events: no car reports anything yet.
    void OnCarScored(int32_t, int32_t, float) override {}
    void OnCarMessage(int32_t, const char*) override {}
    void OnCarDamaged(int32_t, int32_t, float) override {}
    void OnCarFinished(int32_t) override {}

    // The race's services to its cars (YRaceWorld_race.cpp); a car made for
    // the race gets the world as its car host.
    void HitTestGridNodes(YRayBundleQuery& query) override;
    const YCarRules& CarRules() override { return carRules; }
    const YTerrainMaterials& TerrainMaterials() override { return terrain ? *terrain : m_plainMaterials; }
    YCarEvents* CarEvents() override { return this; }
    void TakeIntoLevel(YSceneNode& node, bool hide) override;
    bool HeldCarPlacement(const YCar& car, float position[3], float rotation[9]) override;
    /// Force feedback through input (none without it).
    bool ForceDeviceUsable(const YCar& car) override;
    void UpdateSpring(YCar& car, float coefficient, float offset) override;
    void UpdateForces(YCar& car, float amplitude, float frequency, float coefficient, float offset) override;
    void StopForces(YCar& car) override;
    YInput* input = nullptr;
    // The cars' effects (YRaceWorld_effects.cpp): wheel particles, emitters,
    // trails, the beam and the flash, tyre marks, game values and the seed,
    // once the race has set its effect services.
    YEffect* NewEffect(int32_t classId) override;
    YTyreTracks* TyreTracks() override { return fx.tracks; }
    const YGameParams* GameParams() override { return fx.game; }
    uint32_t* RandomSeed() override { return fx.seed; }
    /// The race rules' calls, when the race has set its rules.
    void CheckRaceEnd() override;
    bool RewardHit(YCar& car, YGameEntity& target, float dealt, bool destroyed) override;
    void TakeWreckAmmo(YCar& car, const YCar& wreck) override;
    void ApplyTimeLimit(YCar& car) override;
    void UpdateRaceRules(YCar& car, bool inPlay) override;
    void PostRespawn(YCar& car, int32_t delayMs) override;
    // The world's cars, defences and rescue points (YRaceWorld_cars.cpp).
    YRescuePoint* RescuePoints(int32_t& count) override;
    int32_t CarCount() override { return static_cast<int32_t>(cars.size()); }
    YCar* CarAt(int32_t index) override;
    int32_t DefenceCount() override { return static_cast<int32_t>(defences.size()); }
    YGameEntity* DefenceAt(int32_t index) override;
    bool IsEnergyStation(const YGameEntity& entity) override;
    /// A projectile of ammunition kind 0..3 from the pools (null: none, or
    /// no pools).
    YProjectile* AcquirePooledObject(int32_t kind);

    /// The start state of every object: written at the level start,
    /// read back by ResetObjects at every restart.
    void SaveStartState();
    /// Every object back to the start state: the lists rebuilt, the grids
    /// filed again, the projectiles in their pools, the rescue points
    /// unused. False (nothing read) without a start state of the
    /// objects there are now.
    bool ResetObjects();
    const std::vector<uint8_t>& StartState() const { return m_startState; }

    void SetLevel(YLevel* level) { m_level = level; }
    YPhysicsHost* Host() const { return m_host; }

    YObjectGrid bodyGrid;
    YObjectGrid defenceGrid;
    std::vector<YEntity*> defences;
    std::vector<YEntity*> activeEntities;
    std::vector<YRigidBody*> awakeBodies;
    std::vector<YEntity*> cars;
    std::vector<YEntity*> views;
    std::vector<YEntity*> objects;  ///< owning
    /// The view whose camera the keys fly (FreeCamera), clamped to the views.
    int32_t currentView = 0;
    int32_t dirty = 0;
    /// The race's projectile pools: retired projectiles go back there.
    YProjectilePools* pools = nullptr;
    /// The race's rules (not owned); null: no rules run.
    YRaceRules* rules = nullptr;
    YCarRules carRules;
    /// The level's rescue points, rebuilt at each level start.
    YRescuePointList rescuePoints;
    /// The level's triggers (sources set by the application).
    YTriggerList triggers{nullptr, nullptr};
    /// The race's pick-up items (not owned): their state joins the start
    /// state; null: none.
    YItemLists* items = nullptr;
    /// The step number of the last Update.
    int32_t lastStep = -1;
    /// The level's terrain materials (not owned); null: the built-in values.
    const YTerrainMaterials* terrain = nullptr;
    /// The services the cars' effects are made with (none owned; all may be null).
    struct EffectServices {
        YSceneHost* scene = nullptr;
        YEffectsManager* effects = nullptr;
        YTyreTracks* tracks = nullptr;
        const YGameParams* game = nullptr;
        uint32_t* seed = nullptr;
    } fx;
    /// The computer drivers' manager, updated first in every step (not owned; may be null).
    YAiManager* ai = nullptr;

    // The race's sounds (YRaceWorld_sound.cpp).
    /// What the sound operations work with (none owned; without the sound
    /// manager they do nothing; without the others their part is skipped).
    struct SoundServices {
        YSound* sound = nullptr;
        YCollisionSounds* collision = nullptr;  ///< cleared with the world
        const YLevelEnv* env = nullptr;         ///< the ambient slots
        const YGameParams* game = nullptr;      ///< SOUND_POS; none: 1 (at the car)
    } sounds;
    /// The collision-sound table rebuilt from the scene-node names of the
    /// objects, in list order.
    void LoadCollisionSounds();
    /// Registers every sound id the race may play: every object's; per
    /// terrain material 168 + rolling type (1..6, more as 6) and 178 +
    /// braking type (1..14, more as 14) where that entry's volume is not 0;
    /// each ambient slot's sound when one of its volumes is not 0; last the
    /// collision-sound table's.
    void RegisterSounds();
    /// The sound pass, only when there are views. One view: every active
    /// entity and awake body, then the view, with the identity; the
    /// listener at the view (ViewListener), moving with the view's car.
    /// Two or more: each view's car and the view relative to the inverse of
    /// that view's listener; the listener the identity, still. Then the 3D
    /// settings are committed.
    void UpdateSounds();
    /// One listener at pose (world from listener): every active entity
    /// except the views and every awake body with the identity; the listener
    /// set to pose with no velocity; the 3D settings committed.
    void UpdateSoundsFrom(const YMatrix34& pose);
    /// A view's listener: its camera's orientation, its position moved from
    /// the camera towards the view's car by soundPos (0 camera, 1 car).
    static YMatrix34 ViewListener(const YPlayerView& view, float soundPos);
    /// Every 64th step with DESTROYED_CAR_REMOVE set: the cars neither a
    /// person nor the network drives, finished or out of the race longer
    /// than that many seconds, hide their models.
    void HideFinishedComputerCars(int32_t step);
    /// Before a camera view is drawn: each car shown or hidden for it, the
    /// car whose node is ownCar as the view's own (YCar::ShowForView).
    void ShowCarsForView(const YSceneNode* ownCar);

private:
    void Drain(int32_t step, int32_t first, int32_t last, int32_t mode);
    void Wake(YRigidBody& body, int32_t step, int32_t first, int32_t last, int32_t mode);
    void Retire();
    void Unlist(YRigidBody* body);
    /// The cars in play touch the trigger volumes they are in.
    void TouchTriggers();
    /// Every active entity but the views and every awake body hear the listener.
    void EntitySounds(const YMatrix34& listener);
    /// The items' and triggers' part of the start state (YRaceWorld_items.cpp).
    void SaveItemState();
    bool ResetItemState();

    YPhysicsHost* m_host;
    YLevel* m_level;
    YRigidBody* m_contacted = nullptr;
    float m_bounds[6] = {};
    float m_colSize = kDefaultColSize;
    std::vector<uint8_t> m_startState;
    std::vector<uint8_t> m_itemState;
    std::vector<YItemLists::Counts> m_itemCounts;
    std::vector<std::vector<YItemNode*>> m_itemAll;
    std::vector<std::vector<YItemNode*>> m_itemSelected;
    YTerrainMaterials m_plainMaterials;
};
