#include "scene/YSceneWorld.h"

YSceneWorld::YSceneWorld(YSceneHost& host)
    : shadows(&host), level(&host), lights(&host, &level), nodePool(&host, &nodeRegistry)
{
    links.nodeGrid = &level.Grids().NodeGrid();
    links.visible = &level.VisibleList();
    links.hidden = &level.HiddenList();
    links.classes = &objectClasses;
    links.lights = &lights;
    links.shadows = &shadows;
    links.faceList = faceList.get();
    links.portals = &portals;
    nodePool.SetLinks(&links);
    level.SetPool(&nodePool);
    shadows.SetScene(&level);
    RegisterPortalClasses(objectClasses, &portals);
}

// The light manager walks the level's nodes as it goes, and they live in the
// pool that goes before it: the level is emptied first.
YSceneWorld::~YSceneWorld() { Close(); }

void YSceneWorld::Close()
{
    level.Close();
    shadows.FreeBuffers();
}
