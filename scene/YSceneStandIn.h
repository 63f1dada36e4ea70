#pragma once
// Stand-ins for the scene subsystem's classes that the application shell
// holds and calls and that are not built yet, to be replaced by the scene
// subsystem; not to be grown here. The node, the node pool and the node
// registry are real.

#include <cstdint>
#include <cstdlib>

#include "scene/YNodePool.h"
#include "scene/YNodeRegistry.h"
#include "scene/YSceneNode.h"
#include "scene/YShadowManager.h"

class YApp;


