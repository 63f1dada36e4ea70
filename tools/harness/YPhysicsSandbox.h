#pragma once
// YPhysicsSandbox: a level and its race world without an application, for
// the headless physics tool and the viewer: the object directory of a data
// directory, the level loaded with its bodies, objects dropped into it and
// the simulation stepped on a fake clock (every step advances the game
// time by one step, 5 ms). No display, no sound. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "race/YPlainPhysicsHost.h"
#include "scene/YLevel.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YPortals.h"

class YRigidBody;

class YPhysicsSandbox {
public:
    /// One object to drop: its object name, position and angles (degrees:
    /// yaw about z, pitch about x, roll about y).
    struct Drop {
        std::string object;
        float position[3] = {};
        float angles[3] = {};
    };

    YPhysicsSandbox();
    ~YPhysicsSandbox();
    YPhysicsSandbox(const YPhysicsSandbox&) = delete;
    YPhysicsSandbox& operator=(const YPhysicsSandbox&) = delete;

    /// Scans dataDir/obj and loads the level with its bodies; false with
    /// Error() telling why.
    bool Load(const std::string& dataDir, const std::string& levelName);
    /// Makes an instance of the object at the drop's place, files its body
    /// and steps it from now on; null (Error() tells why) when the object
    /// is unknown or has no body.
    YRigidBody* DropObject(const Drop& drop);
    /// One simulation step.
    void Step();
    /// Steps done; game time in seconds.
    int64_t Steps() const { return m_steps; }
    float GameTime() const { return physics.gameTime; }
    /// Every rigid body of the world, in the order they were added.
    std::vector<YRigidBody*> Bodies() const;
    const std::string& Error() const { return m_error; }

    /// "x,y,z[,yaw,pitch,roll]" into the drop; false when malformed.
    static bool ParsePlacement(const char* text, Drop& out);

    YPlainSceneHost sceneHost;
    YPortalList portals;  ///< the portals the level's object files bring
    YNodeRegistry registry;
    YNodePool pool;
    YLevel level;
    YPlainPhysicsHost physics;

private:
    int64_t m_steps = 0;
    int32_t m_dropCount = 0;
    std::string m_error;
};
