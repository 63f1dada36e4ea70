#pragma once
// YSceneWorld: the scene's own objects in one aggregate: the node registry,
// the object classes, the portal lists, the shadow manager, the level, the
// light manager, the face list of the mesh searches and the node pool. Built in that order with the host above the
// scene and destroyed in reverse; the world hands its parts the siblings they need (the pool's links, the level's
// pool), so that nothing above the scene passes them back in. The application holds one. Main thread only.

#include <memory>

#include "scene/YFaceList.h"
#include "scene/YLevel.h"
#include "scene/YLightManager.h"
#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YObjectClassRegistry.h"
#include "scene/YPortals.h"
#include "scene/YShadowManager.h"

class YSceneHost;

class YSceneWorld {
public:
    explicit YSceneWorld(YSceneHost& host);
    ~YSceneWorld();
    YSceneWorld(const YSceneWorld&) = delete;
    YSceneWorld& operator=(const YSceneWorld&) = delete;

    /// Application teardown: the level closed (every node freed, the
    /// registry deleted) and the shadow buffers freed. The race's entities,
    /// which hold views and nodes of the level, must be gone before; what
    /// the nodes' objects call as they are freed (the effects) must still
    /// be there. The destructor closes the world too; a second Close finds
    /// nothing left to free.
    void Close();

    // Members, in construction order.
    YNodeRegistry nodeRegistry;
    YObjectClassRegistry objectClasses;  ///< the classes object files may name
    YPortalList portals;                 ///< the quad and compound portals the object files bring
    YShadowManager shadows;
    YLevel level;
    YLightManager lights;
    /// The mesh face searches' one list.
    std::unique_ptr<YFaceList> faceList = std::make_unique<YFaceList>();
    /// The scene's nodes; they leave the node registry when freed.
    YNodePool nodePool;
    /// The parts above as the pool's nodes, the level and the objects reach
    /// them.
    YSceneLinks links;
};
