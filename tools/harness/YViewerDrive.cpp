/*
 * Runs one or more cars in the application's race world for the level viewer. Start builds them at
 * the start places, gives them controllers, arms the first car and sets up the level's turrets and
 * stations. After that, Advance steps the world up to each frame's time, and PlaceCamera puts the
 * view and the listener behind the first car. The cars call back through the host methods further
 * down, which mostly forward to the services in m_app. Cars and energy stations keep plain
 * pointers into this object, so it has to live as long as the world steps them.
 */
#include "tools/harness/YViewerDrive.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/YCameraPose.h"
#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YVec3.h"
#include "input/YBindings.h"
#include "input/YInput.h"
#include "race/YCarEffects.h"
#include "race/YDefencePlaces.h"
#include "race/YItemLists.h"
#include "race/YItemNode.h"
#include "race/YRaceWorld.h"
#include "race/YWeaponWorld.h"
#include "scene/YLevel.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "scene/YView.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarDesc.h"
#include "vehicles/YDefenceKinds.h"
#include "vehicles/YHumanController.h"
#include "vehicles/YPhysicsHost.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Cars start this far above the ground found below them, so they drop onto their wheels instead of
// starting inside the surface.
constexpr float kDropHeight = 0.5f;
constexpr float kCameraBehind = 9.0f;
constexpr float kCameraAbove = 3.5f;

}  // namespace

YMatrix34 LevelViewPose(const float p[3], float yawDegrees, float pitchDegrees)
{
    const float yaw = yawDegrees * kPi / 180.0f, pitch = pitchDegrees * kPi / 180.0f;
    return CameraPose(p, std::cos(yaw), std::sin(yaw), pitch);
}

// Reads the text into a local list and replaces m_commands only at the end, so malformed text
// leaves the old commands alone. Start times are the running sum of the lengths: "accel 3; rescue;
// left 1" gives accel from 0 to 3, rescue at 3 and left from 3 to 4. A null or empty text is
// accepted and gives an empty list.
bool YDriveScript::Parse(const char* text)
{
    std::vector<Command> out;
    float at = 0.0f;
    const char* p = text;
    while (p && *p) {
        while (*p == ' ' || *p == ';')
            ++p;
        if (!*p)
            break;
        const char* word = p;
        while (*p && *p != ' ' && *p != ';')
            ++p;
        const std::string name(word, static_cast<size_t>(p - word));
        Command c;
        if (name == "accel")
            c.kind = Command::kAccel;
        else if (name == "brake")
            c.kind = Command::kBrake;
        else if (name == "left")
            c.kind = Command::kLeft;
        else if (name == "right")
            c.kind = Command::kRight;
        else if (name == "coast")
            c.kind = Command::kCoast;
        else if (name == "rescue")
            c.kind = Command::kRescue;
        else if (name == "fire")
            c.kind = Command::kFire;
        else if (name == "turbo")
            c.kind = Command::kTurbo;
        else if (name == "next")
            c.kind = Command::kNext;
        else if (name == "prev")
            c.kind = Command::kPrev;
        else
            return false;
        while (*p == ' ')
            ++p;
        // One-step commands take no number and no script time. "rescue 2" is refused below,
        // because the 2 stands where a semicolon or the end must be.
        if (c.kind == Command::kRescue || c.kind == Command::kNext || c.kind == Command::kPrev) {
            c.length = 0.0f;
        } else {
            char* end = nullptr;
            c.length = std::strtof(p, &end);
            // end == p means no number was there. The finite test is needed because strtof also
            // accepts "inf" and "nan", which would spoil every later start time.
            if (end == p || !std::isfinite(c.length) || c.length < 0.0f || c.length > 3600.0f)
                return false;
            p = end;
        }
        c.start = at;
        at += c.length;
        out.push_back(c);
        while (*p == ' ')
            ++p;
        // Commands must be separated by a semicolon; "accel 3 left 1" is refused here.
        if (*p && *p != ';')
            return false;
    }
    m_commands = std::move(out);
    return true;
}

// Starts from cleared controls and lets one command at most act per call, the first in list order
// that applies. When nothing applies, as after the end of the script, the controls stay released.
// Without a clock the time is taken as 0.
void YDriveScript::Fill(YCarControls& out)
{
    out = YCarControls{};
    const float t = m_clock ? *m_clock : 0.0f;
    for (size_t i = 0; i < m_commands.size(); ++i) {
        const Command& c = m_commands[i];
        // m_lastRescue is the index of the last one-step command fired, shared by rescue, next and
        // prev. The index test keeps each from firing again on later steps. Since a press returns
        // at once, "next; next" gives two presses on two successive calls, and a held command due
        // at the same moment begins one call later.
        if (c.kind == Command::kRescue || c.kind == Command::kNext || c.kind == Command::kPrev) {
            // Pressed once, on the first step at or after its time.
            if (t >= c.start && m_lastRescue < static_cast<int>(i)) {
                m_lastRescue = static_cast<int>(i);
                out.actions[c.kind == Command::kRescue ? YCarControls::kRescueA
                            : c.kind == Command::kNext ? YCarControls::kWeaponNext
                                                       : YCarControls::kWeaponPrev] = 1;
                return;
            }
            continue;
        }
        // The window includes its start and excludes its end, so at t = 3 "accel 3; left 1" has
        // already passed to left. A held command of length 0 never acts.
        if (t < c.start || t >= c.start + c.length)
            continue;
        using A = YCarControls;
        out.actions[A::kFire] = c.kind == Command::kFire ? 1 : 0;
        out.actions[A::kTurbo] = c.kind == Command::kTurbo ? 1 : 0;
        const bool throttle = c.kind == Command::kAccel || c.kind == Command::kLeft || c.kind == Command::kRight;
        out.actions[A::kAccelerate] = throttle ? 1 : 0;
        out.axes[A::kAccelerate] = throttle ? 1.0f : 0.0f;
        out.actions[A::kBrake] = c.kind == Command::kBrake ? 1 : 0;
        out.axes[A::kBrake] = c.kind == Command::kBrake ? 1.0f : 0.0f;
        out.actions[A::kLeft] = c.kind == Command::kLeft ? 1 : 0;
        out.axes[A::kLeft] = c.kind == Command::kLeft ? 1.0f : 0.0f;
        out.actions[A::kRight] = c.kind == Command::kRight ? 1 : 0;
        out.axes[A::kRight] = c.kind == Command::kRight ? 1.0f : 0.0f;
        return;
    }
}

YViewerDrive::YViewerDrive(const YDriveServices& app, const std::string& car, const std::string& script,
                           const std::string& poseLog, int cars)
    : m_app(app), m_carName(car), m_scriptText(script), m_poseLogPath(poseLog), m_carCount(std::max(cars, 1))
{
    // Cars read this through CarRules().
    m_rules.racePhase = 1;  // racing: the car is heard
}

YViewerDrive::~YViewerDrive()
{
    if (m_poseLog)
        std::fclose(m_poseLog);
}

bool YViewerDrive::Start()
{
    // The catalogue's entry: its object file and parameter block.
    std::string object = m_carName;
    // Defaults come first, so a name without a catalogue section still gets a complete parameter
    // block and is itself used as the object name.
    YCarParams block;
    carp::SetDefaults(block.data());
    YConfig& cfg = yc->config;
    if (YConfigSection* section = cfg.OpenSection2("car", m_carName.c_str(), 0)) {
        YCarDesc desc(nullptr, m_carName.c_str());
        desc.ReadFrom(cfg, section);
        if (desc.file)
            object = desc.file;
        block = desc.params;
    }
    // The race world as the race start sets it: its constants and grids
    // over the level, its sound pass on the cars' sound manager.
    m_app.world->sounds.sound = m_app.physics ? m_app.physics->Sound() : nullptr;
    // A world that already has its step rate keeps it; only an unset one is given its constants
    // here.
    if (m_app.world->stepsPerSecond == 0)
        m_app.world->Set(1.0f);
    m_app.world->ResetGrids(m_app.level->Bounds(), YRaceWorld::kDefaultColSize);
    m_points.Rebuild(*m_app.items);
    // One car per start place (the first the driven one), beyond them in a
    // row behind the first.
    const YItemNode* start = m_app.items->Head(kItemStart);
    // start walks along the places and becomes null when they run out; first stays on the head so
    // that the extra cars can line up behind it.
    const YItemNode* first = start;
    for (int i = 0; i < m_carCount; ++i) {
        YMatrix34 m;
        m.SetIdentity();
        float yaw = 0.0f;
        if (const YItemNode* at = start ? start : first) {
            // Elements 3 and 4 of the matrix are the place's forward direction in the ground
            // plane. This yaw is counted from +y: forward (0, 1) gives 0 and forward (-1, 0) gives
            // 90 degrees.
            yaw = std::atan2(-at->world.m[3], at->world.m[4]);
            std::memcpy(&m.m[9], &at->world.m[9], 3 * sizeof(float));
            // The distance uses the car's index, not its place in the row: with two start places,
            // cars 2 and 3 stand 16 and 24 m behind the first place.
            if (!start)  // beyond the start places: 8 m further back each
                for (int k = 0; k < 2; ++k)
                    m.m[9 + k] -= at->world.m[3 + k] * 8.0f * static_cast<float>(i);
        }
        if (start)
            start = start->nextInKind;
        // SetStart overrides the first car only. Its heading is counted from +x while yaw here is
        // counted from +y, hence the 90 degrees taken off: a heading of 90 becomes yaw 0.
        if (i == 0 && m_haveStart) {
            m.m[9] = m_start[0];
            m.m[10] = m_start[1];
            yaw = (m_start[2] - 90.0f) * kPi / 180.0f;
        }
        // Where no ground is found the height stays that of the start place, or 0 when there is
        // none.
        float ground = 0.0f;
        if (GroundBelow(m.m[9], m.m[10], ground))
            m.m[11] = ground + kDropHeight;
        // The position is held aside while FromEuler writes the rotation, then put back, so it
        // does not depend on what that call does to the translation.
        const float x = m.m[9], y = m.m[10], z = m.m[11];
        m.FromEuler(0.0f, 0.0f, -yaw);
        m.m[9] = x;
        m.m[10] = y;
        m.m[11] = z;
        // The number gives each car an instance name of its own: the first is 2001, the second
        // 2002.
        const std::string name = object + " " + std::to_string(2001 + i);
        YSceneNode* node = m_app.level->LoadLevelObjectInstance(name.c_str(), 0, m, false);
        if (!node) {
            std::fprintf(stderr, "scrapvolt-levelview: no car object \"%s\"\n", object.c_str());
            return false;
        }
        node->SetTransform(m);
        auto* car = new YCar(m_app.physics);
        car->ApplyParamBlock(&block);
        car->carHost = this;
        car->race.state = 2;
        car->raceIndex = i;
        car->id = i + 1;
        // Until AddObject below hands the car to the world, it belongs to this function, so the
        // failure paths from here to there delete it.
        if (!car->AttachModel(node)) {
            std::fprintf(stderr, "scrapvolt-levelview: car \"%s\" lacks a wheel\n", object.c_str());
            delete car;
            return false;
        }
        car->SetPoseMatrix(m);
        std::unique_ptr<YCarController> control;
        // With a script, every car follows the same text but has its own YDriveScript, since each
        // must remember which presses it has made. Without one, only the first car gets a
        // controller and the others have none.
        if (!m_scriptText.empty()) {
            auto script = std::make_unique<YDriveScript>(m_app.gameTime);
            if (!script->Parse(m_scriptText.c_str())) {
                std::fprintf(stderr, "scrapvolt-levelview: bad script \"%s\"\n", m_scriptText.c_str());
                delete car;
                return false;
            }
            control = std::move(script);
            car->SetController(0, i, YCar::kWheelControlSet);
        } else if (i == 0) {
            if (m_app.bindings)
                m_app.bindings->Load();
            control = std::make_unique<YHumanController>(m_app.bindings, 0, -1);
            car->SetController(0, 0, 0);
        }
        // The car holds a plain pointer and m_controllers owns the object. An empty entry is
        // pushed for a car without a controller, which keeps the two lists in step.
        car->controller = control.get();
        m_controllers.push_back(std::move(control));
        m_app.world->AddObject(car);
        // The model enters the level's grid, where the shots find it.
        YBox bounds;
        node->ComputeBoundingSphere(bounds);
        node->AddToWorld(nullptr, nullptr, true);
        m_cars.push_back(car);
    }
    // The constructor raises the car count to at least 1, so there is a front car here. m_car must
    // be set before StartWeapons, which arms it.
    YCar* car = m_cars.front();
    m_car = car;
    PickForceDevice(*car);
    StartWeapons();
    // Sounds are registered after StartWeapons so that the loop below also reaches the objects it
    // added to the world. That loop skips cars, which leaves the driven one as the only car
    // registered here.
    car->RegisterSounds();
    // The hit sounds of the projectiles and the turrets' fire sounds.
    for (YEntity* e : m_app.world->objects)
        if (!e->IsKindOf(YCar::kTypeId))
            e->RegisterSounds();
    if (!m_poseLogPath.empty()) {
        m_poseLog = std::fopen(m_poseLogPath.c_str(), "w");
        if (!m_poseLog) {
            std::fprintf(stderr, "scrapvolt-levelview: cannot write %s\n", m_poseLogPath.c_str());
            return false;
        }
        // These columns must match what LogPose writes, in the same order; the wheel pairs come
        // last.
        std::fprintf(m_poseLog, "time,x,y,z,ux,uy,uz,speed,gear");
        for (int k = 0; k < 4; ++k)
            std::fprintf(m_poseLog, ",contact%d,material%d", k, k);
        std::fprintf(m_poseLog, "\n");
    }
    return true;
}

// The order matters: mission defaults are set first, the mission may replace them, and only then
// are the pools made and the car armed. The defence places come after the weapon world because
// they are built on it.
void YViewerDrive::StartWeapons()
{
    // Armed cars, the level's turret and station places, turrets restored
    // ten seconds after their last hit.
    m_weapons = std::make_unique<YWeaponWorld>(*m_app.world, *m_app.physics, *m_app.game, m_app.level, m_app.effects);
    if (m_app.seed)
        m_weapons->seed = *m_app.seed;
    m_weapons->mission.carWithGuns = 1.0f;
    m_weapons->mission.launchersRespawnTime = 10.0f;
    if (m_app.mission)
        m_weapons->ReadMission(*m_app.mission);
    m_weapons->CreatePools();
    // The car gets its weapon host before SetupWeapons runs.
    m_car->weaponHost = m_weapons.get();
    m_car->SetupWeapons();
    m_places = std::make_unique<YDefencePlaces>(*m_app.level, *m_app.world, *m_app.physics, *m_weapons);
    m_places->mission.launchersMode = 1.0f;
    m_places->mission.energyStation = 1.0f;
    if (m_app.mission) {
        const YMissionDesc& d = *m_app.mission;
        m_places->mission.launchersMode = YWeaponWorld::MissionValue(d, "LAUNCHERS_MODE", 1.0f);
        m_places->mission.energyStation = YWeaponWorld::MissionValue(d, "ENERGY_STATION", 1.0f);
        m_places->mission.gunType = YWeaponWorld::MissionValue(d, "LAUNCH_GUN_TYPE", 0.0f);
        m_places->mission.rocketType = YWeaponWorld::MissionValue(d, "LAUNCH_ROCKET_TYPE", 0.0f);
        m_places->mission.stationType = YWeaponWorld::MissionValue(d, "ENERGY_STATION_TYPE", 0.0f);
    }
    // Copied only after the mission has been read, so the rules the cars see agree with the
    // weapons and places set up here.
    m_rules.carWithGuns = m_weapons->mission.carWithGuns;
    m_rules.launchersMode = m_places->mission.launchersMode;
    for (int32_t kind : {kItemGunTurret, kItemRocketTurret, kItemEnergyStation})
        for (const YItemNode* item = m_app.items->Head(kind); item; item = item->nextInKind)
            if (item->node)
                m_places->Place(kind, *item->node);
    // Stations exist only after the placing loop above. Each is pointed at m_stepCounter, which
    // Advance updates after every step.
    for (YEntity* e : m_app.world->defences)
        if (e->TypeId() == YEnergyStation::kTypeId)
            static_cast<YEnergyStation*>(e)->stepCounter = &m_stepCounter;
}

int32_t YViewerDrive::DefenceCount() { return static_cast<int32_t>(m_app.world->defences.size()); }

// An index out of range gives null. The cast relies on every entry of the world's defence list
// being a YGameEntity.
YGameEntity* YViewerDrive::DefenceAt(int32_t i)
{
    return i >= 0 && i < DefenceCount() ? static_cast<YGameEntity*>(m_app.world->defences[i]) : nullptr;
}

bool YViewerDrive::IsEnergyStation(const YGameEntity& e) { return e.TypeId() == YEnergyStation::kTypeId; }

// The current weapon is first mapped to its kind of ammunition, whose name and count make the
// line. Without a car or a valid current weapon the line is empty.
std::string YViewerDrive::WeaponLine() const
{
    if (!m_car || m_car->currentWeapon < 0 || m_car->currentWeapon >= kWeaponCount)
        return std::string();
    const int32_t k = kWeaponAmmo[m_car->currentWeapon];
    return std::string(YCar::kAmmoNames[k][1]) + " " + std::to_string(m_car->ammo[k].count);
}

// Runs as many whole steps as fit before the given time, perhaps none; a time earlier than the
// steps already done changes nothing but the visuals. The clock is computed from the step count
// each time, not summed up, so rounding errors do not build up: at 200 steps per second, step 7
// gives 35 ms.
void YViewerDrive::Advance(float until)
{
    const int32_t rate = m_app.world->stepsPerSecond > 0 ? m_app.world->stepsPerSecond : 200;
    // The small addition saves steps that float rounding would lose. 0.015f is slightly below
    // 0.015, so times 200 it gives 2.9999999, which would floor to 2 instead of 3.
    const int64_t target = static_cast<int64_t>(std::floor(double(until) * rate + 1e-6));
    while (m_steps < target) {
        *m_app.gameTime = static_cast<float>(m_steps * 1000 / rate) * 0.001f;
        m_app.world->Update(static_cast<int32_t>(m_steps), 1, 1, 0);
        ++m_steps;
        m_stepCounter = static_cast<int32_t>(m_steps);
        LogPose();
    }
    *m_app.gameTime = static_cast<float>(m_steps * 1000 / rate) * 0.001f;
    // The frame's visuals: projectiles in flight, turret heads, the station.
    if (m_weapons)
        for (YEntity* e : m_app.world->activeEntities)
            e->UpdateVisual();
}

// Writes one row per step for the first car. Advance calls it after the step but before moving the
// clock on, so the first row pairs time 0.000 with the pose after that step. The three u columns
// are the third column of the rotation, and speed is the length of the velocity, so it has no
// sign.
void YViewerDrive::LogPose()
{
    if (!m_poseLog || m_cars.empty())
        return;
    const YCar& c = *m_cars.front();
    const float* R = c.state.rot;
    const float* v = c.state.vel;
    std::fprintf(m_poseLog, "%.3f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%d", *m_app.gameTime, c.state.pos[0],
                 c.state.pos[1], c.state.pos[2], R[2], R[5], R[8], yvec3::Length(v), c.drive.gear);
    for (const YWheelState& w : c.wheels)
        std::fprintf(m_poseLog, ",%d,%d", w.contact.contact, w.contact.Material());
    std::fprintf(m_poseLog, "\n");
}

void YViewerDrive::SetStart(const float xyYaw[3])
{
    m_haveStart = true;
    std::memcpy(m_start, xyYaw, sizeof m_start);
}

void YViewerDrive::PlaceCamera(YView& view)
{
    if (m_cars.empty())
        return;
    // A fixed camera is only read, never moved; its matrix still places the listener.
    if (fixedCamera) {
        YMatrix34 cam;
        view.GetCameraMatrix(cam);
        m_app.world->UpdateSoundsFrom(cam);
        return;
    }
    YCar* car = m_cars.front();
    const float* R = car->state.rot;
    // The car's forward axis is the second column of the rotation. Only its ground-plane part is
    // used, so the camera does not pitch or roll with the car.
    float fx = R[1], fy = R[4];
    const float len = std::sqrt(fx * fx + fy * fy);
    // A car standing on its nose or tail has almost no heading in the plane. +y is taken then,
    // which avoids dividing by nearly zero.
    if (len < 1e-3f) {
        fx = 0.0f;
        fy = 1.0f;
    } else {
        fx /= len;
        fy /= len;
    }
    const float* at = car->state.pos;
    // For a car at (10, 20, 1) heading along +x the camera stands at (1, 20, 4.5). Looking 14
    // degrees down it drops about 2.2 m over those 9 m, so it aims some 1.3 m above the car's
    // position.
    const float p[3] = {at[0] - kCameraBehind * fx, at[1] - kCameraBehind * fy, at[2] + kCameraAbove};
    const float yaw = std::atan2(fy, fx) * 180.0f / kPi;
    const YMatrix34 cam = LevelViewPose(p, yaw, -14.0f);
    view.SetCameraMatrix(cam);
    view.SetPosition(p[0], p[1], p[2]);
    // The listener sits at the camera.
    m_app.world->UpdateSoundsFrom(cam);
}

bool YViewerDrive::GroundBelow(float x, float y, float& z) { return m_app.level->Grids().GroundBelow(x, y, z); }

void YViewerDrive::HitTestGridNodes(YRayBundleQuery& query) { m_app.level->Grids().HitTestGridNodes(query, false); }
const YTerrainMaterials& YViewerDrive::TerrainMaterials() { return *m_app.materials; }
YCarEvents* YViewerDrive::CarEvents() { return m_app.world; }

void YViewerDrive::DamageObject(int32_t attacker, YGameEntity& entity, float amount)
{
    m_app.world->DamageObject(attacker, entity, amount);
}

// The node joins the level and has its visuals and bounds prepared before it enters the grid;
// hiding comes last and covers the whole subtree.
void YViewerDrive::TakeIntoLevel(YSceneNode& node, bool hide)
{
    m_app.level->AddNode(&node, false);
    node.InitVisuals();
    YBox box;
    node.ComputeBoundingSphere(box);
    node.AddToWorld(nullptr, nullptr, true);
    if (hide)
        node.ShowSubtree(false);
}

void YViewerDrive::RemoveFromLevel(YSceneNode& node) { m_app.level->RemoveNode(&node); }

YEffect* YViewerDrive::NewEffect(int32_t classId) { return NewCarEffect(classId, m_app.scene, m_app.effects); }

// Tries devices in index order and stops at the first that opens; unusable ones are not opened at
// all. With no input or no success the index stays -1, which switches the car's feedback off and
// makes UpdateForces and StopForces return without doing anything.
void YViewerDrive::PickForceDevice(YCar& car)
{
    m_forceDevice = -1;
    if (m_app.input)
        for (int i = 0; i < m_app.input->DeviceCount() && m_forceDevice < 0; ++i)
            if (m_app.input->IsDeviceUsable(i) && m_app.input->OpenDevice(i) == 1)
                m_forceDevice = i;
    car.forceFeedbackOn = m_forceDevice >= 0;
    car.driver.inputDevice = m_forceDevice;
}

void YViewerDrive::UpdateForces(YCar& car, float amplitude, float frequency, float coefficient, float offset)
{
    if (!m_app.input || car.driver.inputDevice < 0)
        return;
    m_app.input->UpdateVibration(car.driver.inputDevice, amplitude, frequency);
    m_app.input->UpdateSpring(car.driver.inputDevice, coefficient, offset);
}

void YViewerDrive::StopForces(YCar& car)
{
    if (m_app.input && car.driver.inputDevice >= 0)
        m_app.input->StopForces(car.driver.inputDevice);
}

const YGameParams* YViewerDrive::GameParams() { return m_app.game; }
uint32_t* YViewerDrive::RandomSeed() { return m_app.seed; }

// The pointer leads into m_points, which Start rebuilds, so it should not be kept across a Start.
// With no points it is null and the count is 0.
YRescuePoint* YViewerDrive::RescuePoints(int32_t& count)
{
    count = static_cast<int32_t>(m_points.points.size());
    return count ? m_points.points.data() : nullptr;
}
