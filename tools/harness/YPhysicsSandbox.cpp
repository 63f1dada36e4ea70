/*
 * Loads a level and steps the race world's rigid bodies over it without the application object.
 * The constructor ties scene, level and physics together through callbacks, so loading an object's
 * node also creates its body in the physics world. Load must succeed before objects are dropped,
 * since it brings in the level and fits the physics grids to it. DropObject then adds instances,
 * and each Step advances the world by one count. Load and DropObject leave their failure message
 * in m_error.
 */
#include "tools/harness/YPhysicsSandbox.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/YMatrix34.h"
#include "fx/YFxClasses.h"
#include "scene/YSceneNode.h"
#include "vehicles/YRigidBody.h"

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

}  // namespace

YPhysicsSandbox::YPhysicsSandbox() : pool(&sceneHost, &registry), level(&sceneHost), physics(&level.Grids(), &level)
{
    RegisterFxClasses(sceneHost.classes, nullptr);
    // The object files' particle emitters are built too; without an effects
    // manager they never emit.
    RegisterParticleClasses(sceneHost.classes, nullptr);
    RegisterPortalClasses(sceneHost.classes, &portals);
    sceneHost.links.portals = &portals;
    sceneHost.Attach(pool);
    level.SetPool(&pool);
    sceneHost.links.visible = &level.VisibleList();
    sceneHost.links.hidden = &level.HiddenList();
    sceneHost.links.nodeGrid = &level.Grids().NodeGrid();
    // Both callbacks capture this, so the sandbox must stay at the same address for as long as the
    // scene host can call them.
    sceneHost.createBody = [this](YSceneNode& node, const YBodyParams& params) {
        return physics.world.CreateBody(node, params);
    };
    sceneHost.removeBody = [this](YNodeOwner* owner) { physics.world.RemoveOwner(owner); };
    physics.world.Set(1.0f);
    // Default bounds serve until Load knows the level's own.
    physics.world.ResetGrids(YLevelGrids::kDefaultBounds, YRaceWorld::kDefaultColSize);
}

YPhysicsSandbox::~YPhysicsSandbox()
{
    // The bodies go first, while the level they were created from is still open.
    physics.world.Clear();
    level.Close();
}

bool YPhysicsSandbox::Load(const std::string& dataDir, const std::string& levelName)
{
    sceneHost.objectDirectory = dataDir + "/obj";
    level.Init();
    level.ResetGrids();
    if (!level.LoadLevel(levelName.c_str())) {
        m_error = "cannot load level \"" + levelName + "\"" +
                  (level.LastError().empty() ? std::string() : ": " + level.LastError());
        return false;
    }
    // The bounds are known only once the level has loaded, so the grids are sized again here.
    physics.world.ResetGrids(level.Bounds(), YRaceWorld::kDefaultColSize);
    return true;
}

YRigidBody* YPhysicsSandbox::DropObject(const Drop& d)
{
    YMatrix34 m;
    // Drop keeps its angles as yaw, pitch, roll in degrees, while the call takes pitch, roll, yaw
    // in radians, hence the index order 1, 2, 0.
    m.FromEuler(d.angles[1] * kDegrees, d.angles[2] * kDegrees, d.angles[0] * kDegrees);
    for (int k = 0; k < 3; ++k)
        m.m[9 + k] = d.position[k];
    // The number keeps instance names distinct: the first two drops of "crate" become "crate 1001"
    // and "crate 1002". A failed load does not use one up.
    const std::string name = d.object + " " + std::to_string(1001 + m_dropCount);
    YSceneNode* node = level.LoadLevelObjectInstance(name.c_str(), 0, m, false);
    if (!node) {
        m_error = "no object \"" + d.object + "\"";
        return nullptr;
    }
    ++m_dropCount;
    // The body was made by the createBody callback during the load and is found again through the
    // node's owner. An object without a rigid body is reported as an error, but its instance stays
    // in the level.
    YEntity* e = physics.world.FindOwner(node->ownerEntity);
    if (!e || !e->IsKindOf(YRigidBody::kTypeId)) {
        m_error = "object \"" + d.object + "\" is not a rigid body";
        return nullptr;
    }
    auto* body = static_cast<YRigidBody*>(e);
    physics.world.DropObject(body);
    return body;
}

void YPhysicsSandbox::Step()
{
    // Update takes the count before this step and SetStepCount the count after it: 0 and 1 on the
    // first call.
    physics.world.Update(static_cast<int32_t>(m_steps), 1, 1, 0);
    ++m_steps;
    physics.SetStepCount(m_steps);
}

// The pointers still belong to the physics world, so the list is good only until bodies are
// removed.
std::vector<YRigidBody*> YPhysicsSandbox::Bodies() const
{
    std::vector<YRigidBody*> out;
    for (YEntity* e : physics.world.objects)
        if (e->IsKindOf(YRigidBody::kTypeId))
            out.push_back(static_cast<YRigidBody*>(e));
    return out;
}

// Accepts exactly three or six comma-separated numbers; with three, the angles become zero.
// "1,2,3,90" fails on its count and "1,2,3," on the missing number. out is written only on
// success.
bool YPhysicsSandbox::ParsePlacement(const char* text, Drop& out)
{
    float v[6] = {0, 0, 0, 0, 0, 0};
    int n = 0;
    const char* p = text;
    for (;;) {
        if (!p || n == 6)
            return false;
        char* end = nullptr;
        const float f = std::strtof(p, &end);
        if (end == p || !std::isfinite(f))
            return false;
        v[n++] = f;
        if (*end == '\0')
            break;
        if (*end != ',')
            return false;
        p = end + 1;
    }
    if (n != 3 && n != 6)
        return false;
    for (int k = 0; k < 3; ++k) {
        out.position[k] = v[k];
        out.angles[k] = v[3 + k];
    }
    return true;
}
