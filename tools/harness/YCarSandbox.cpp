/*
 * Puts cars into a level without the game and answers the requests they make of their host.
 * Loading a level fills the item lists, which supply the start places and rescue points; AddCar
 * then builds a car on a scene node and hands it to the physics world, while the cars list keeps
 * plain pointers in the order of adding. The scripted controller at the end turns timed text
 * entries into the controls a car reads.
 */
#include "tools/harness/YCarSandbox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/YMatrix34.h"
#include "race/YCarEffects.h"
#include "race/YItemNode.h"
#include "race/YRaceClasses.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneQueries.h"
#include "vehicles/YCar.h"

YCarSandbox::YCarSandbox() { RegisterRaceClasses(sandbox.sceneHost.classes, &items, nullptr); }

bool YCarSandbox::Load(const std::string& dataDir, const std::string& levelName)
{
    const bool ok = sandbox.Load(dataDir, levelName);
    // Has to follow the level load, which is what fills the items.
    rescuePoints.Rebuild(items);
    return ok;
}

YEffect* YCarSandbox::NewEffect(int32_t classId) { return NewCarEffect(classId, &sandbox.sceneHost, nullptr); }

// The pointer leads into the list's own storage, so it should not be kept across another Load. An
// empty list gives null and a count of 0.
YRescuePoint* YCarSandbox::RescuePoints(int32_t& count)
{
    count = static_cast<int32_t>(rescuePoints.points.size());
    return count ? rescuePoints.points.data() : nullptr;
}

YCar* YCarSandbox::CarAt(int32_t i) { return i >= 0 && i < CarCount() ? cars[static_cast<size_t>(i)] : nullptr; }

YCar* YCarSandbox::AddCar(const std::string& object, float x, float y, float z, float yaw, const YCarParams* params,
                          YCarController* controller)
{
    m_error.clear();
    float ground = 0.0f;
    // Ground at 2.0 starts the car at 2.5; the caller's z counts only where no ground is found.
    if (GroundBelow(x, y, ground))
        z = ground + kDropHeight;
    YMatrix34 m;
    m.FromEuler(0.0f, 0.0f, -yaw);  // forward axis (-sin yaw, cos yaw)
    m.m[9] = x;
    m.m[10] = y;
    m.m[11] = z;
    // The number follows the count of cars, so the first two of "democar" become "democar 2001"
    // and "democar 2002" and their instance names differ.
    const std::string name = object + " " + std::to_string(2001 + cars.size());
    YSceneNode* node = sandbox.level.LoadLevelObjectInstance(name.c_str(), 0, m, false);
    if (!node) {
        m_error = "no object \"" + object + "\"";
        return nullptr;
    }
    node->SetTransform(m);
    auto* car = new YCar(&sandbox.physics);
    YCarParams block;
    if (params) {
        block = *params;
    } else {
        carp::SetDefaults(block.data());
    }
    car->ApplyParamBlock(&block);
    car->carHost = this;
    car->controller = controller;
    car->race.state = 2;
    car->raceIndex = static_cast<int32_t>(cars.size());
    car->id = static_cast<int32_t>(cars.size()) + 1;
    if (!car->AttachModel(node)) {
        m_error = "object \"" + object + "\" has not all four wheels LF, RF, LB, RB";
        // The car is not in the world yet, so it is still owned here and must be deleted; after
        // AddObject the world owns it.
        delete car;
        return nullptr;
    }
    car->SetPoseMatrix(m);
    sandbox.physics.world.AddObject(car);
    // The model enters the level's grid, where the shots find it.
    YBox bounds;
    node->ComputeBoundingSphere(bounds);
    node->AddToWorld(nullptr, nullptr, true);
    cars.push_back(car);
    return car;
}

// Slot numbers start at 0 and names at 1, so i = 0 looks for "start 1". The first matching item
// wins, and the outputs stay untouched when nothing is found.
bool YCarSandbox::StartPoint(int i, float& x, float& y, float& yaw)
{
    const std::string name = "start " + std::to_string(i + 1);
    YSceneNode* n = nullptr;
    for (YItemNode* item = items.Head(kItemStart); item && !n; item = item->nextInKind)
        if (item->node && item->node->name && name == item->node->name)
            n = item->node;
    // Searched only when no item matched, helper nodes before static ones.
    for (YSceneNode* root : {sandbox.level.HelperRoot(), sandbox.level.StaticRoot()})
        if (!n && root)
            n = root->FindByName(name.c_str());
    if (!n)
        return false;
    x = n->world.m[9];
    y = n->world.m[10];
    // Inverts the forward axis (-sin yaw, cos yaw): an axis of (-1, 0) gives atan2(1, 0), a
    // quarter turn toward -x.
    yaw = std::atan2(-n->world.m[3], n->world.m[4]);
    return true;
}

void YCarSandbox::SlotPlace(int i, float& x, float& y, float& yaw)
{
    if (StartPoint(i, x, y, yaw))
        return;
    int starts = 0;
    float sx, sy, syaw;
    // Counts the unbroken run of start points below i. With three of them, slot 5 gets n = 2, the
    // third grid spot that has ground.
    while (starts < i && StartPoint(starts, sx, sy, syaw))
        ++starts;
    // The n-th car beyond them takes the n-th spot of a grid that has
    // ground under it: columns 6 m apart from x = 10 (then from x = 4 down),
    // rows 10 m apart from y = 10 up, within the level's bounds.
    yaw = 0.0f;
    const int n = i - starts;
    const float* b = sandbox.level.Bounds();
    // A box with its minimum above its maximum is unusable, so 100 m each way is searched instead;
    // the 1000 m limits keep the scan finite in huge levels.
    const bool bounded = b[0] <= b[3] && b[1] <= b[4];
    const float minX = bounded ? std::max(b[0], -1000.0f) : -100.0f, maxX = bounded ? std::min(b[3], 1000.0f) : 100.0f;
    const float maxY = bounded ? std::min(b[4], 1000.0f) : 100.0f;
    int found = 0;
    for (int side = 0; side < 2; ++side)
        for (float cx = side == 0 ? 10.0f : 4.0f; side == 0 ? cx <= maxX - 3.0f : cx >= minX + 3.0f;
             cx += side == 0 ? 6.0f : -6.0f)
            for (float cy = 10.0f; cy <= maxY - 5.0f; cy += 10.0f) {
                float z;
                if (!GroundBelow(cx, cy, z))
                    continue;
                // Only spots with ground are counted, and each call scans from the beginning in
                // the same order, so different n get different spots.
                if (found++ == n) {
                    x = cx;
                    y = cy;
                    return;
                }
            }
    // No spot left: the line along +y, as before.
    x = 10.0f;
    y = static_cast<float>(n + 1) * 10.0f;
}

bool YCarSandbox::GroundBelow(float x, float y, float& z) { return sandbox.level.Grids().GroundBelow(x, y, z); }

void YCarSandbox::HitTestGridNodes(YRayBundleQuery& query) { sandbox.level.Grids().HitTestGridNodes(query, false); }

void YCarSandbox::DamageObject(int32_t attacker, YGameEntity& entity, float amount)
{
    sandbox.physics.world.DamageObject(attacker, entity, amount);
}

// The bounding sphere is computed before the node enters the grid, as in AddCar. Hiding comes
// last, so a hidden node is entered too.
void YCarSandbox::TakeIntoLevel(YSceneNode& node, bool hide)
{
    sandbox.level.AddNode(&node, false);
    node.InitVisuals();
    YBox box;
    node.ComputeBoundingSphere(box);
    node.AddToWorld(nullptr, nullptr, true);
    if (hide)
        node.ShowSubtree(false);
}

// Parses into a local list and replaces the script only once the whole text is valid, so a
// malformed one leaves the previous script in force. Null or empty text clears the script and
// succeeds, and a closing semicolon is accepted.
bool YScriptedController::SetScript(const char* text)
{
    std::vector<Entry> out;
    const char* p = text;
    while (p && *p) {
        Entry e;
        char* end = nullptr;
        e.time = std::strtof(p, &end);
        // An unmoved end means no number was read. The finite check is needed because strtof also
        // accepts "nan" and "inf".
        if (end == p || *end != ':' || !std::isfinite(e.time))
            return false;
        p = end + 1;
        const long a = std::strtol(p, &end, 10);
        if (end == p || *end != ',' || (a != 0 && a != 1))
            return false;
        p = end + 1;
        const long b = std::strtol(p, &end, 10);
        if (end == p || *end != ',' || (b != 0 && b != 1))
            return false;
        p = end + 1;
        e.steer = std::strtof(p, &end);
        if (end == p || !std::isfinite(e.steer) || e.steer < -1.0f || e.steer > 1.0f)
            return false;
        e.accelerate = static_cast<uint8_t>(a);
        e.brake = static_cast<uint8_t>(b);
        out.push_back(e);
        p = end;
        if (*p == ';')
            ++p;
        else if (*p)
            return false;
    }
    m_script = std::move(out);
    return true;
}

void YScriptedController::Fill(YCarControls& out)
{
    Entry now = fixed;
    const float t = m_clock ? *m_clock : 0.0f;
    // The last entry in text order whose time has come wins, so entries should be written in
    // rising time. With "0:1,0,0;2.5:0,1,-0.5" at t = 3 both qualify and the second applies;
    // before the first entry's time, fixed is used.
    for (const Entry& e : m_script)
        if (t >= e.time)
            now = e;
    out = YCarControls{};
    out.actions[YCarControls::kAccelerate] = now.accelerate;
    out.actions[YCarControls::kBrake] = now.brake;
    out.actions[YCarControls::kHandBrake] = handbrake ? 1 : 0;
    out.axes[YCarControls::kAccelerate] = now.accelerate ? 1.0f : 0.0f;
    out.axes[YCarControls::kBrake] = now.brake ? 1.0f : 0.0f;
    // The signed steering is split into two axes that are never negative: -0.5 gives left 0.5 and
    // right 0, and 0 leaves both actions off.
    out.axes[YCarControls::kLeft] = now.steer < 0.0f ? -now.steer : 0.0f;
    out.axes[YCarControls::kRight] = now.steer > 0.0f ? now.steer : 0.0f;
    out.actions[YCarControls::kLeft] = now.steer < 0.0f ? 1 : 0;
    out.actions[YCarControls::kRight] = now.steer > 0.0f ? 1 : 0;
}
