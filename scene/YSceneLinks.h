#pragma once
// YSceneLinks: the scene's own parts as its nodes, objects and level reach
// them through the node pool. The scene world fills one record for its
// pool; a test or tool fills what it builds. A null member stands for a
// part that is not there, and the code that asks does without it. Main
// thread only.

class YCellGrid;
class YLightManager;
class YObjectClassRegistry;
class YPortalList;
class YRecordList;
class YShadowManager;
struct YFaceList;

struct YSceneLinks {
    YCellGrid* nodeGrid = nullptr;                  ///< the level's node grid
    YRecordList* visible = nullptr;                 ///< the level's visible node list
    YRecordList* hidden = nullptr;                  ///< the level's hidden node list
    const YObjectClassRegistry* classes = nullptr;  ///< the classes object files may name
    YLightManager* lights = nullptr;
    YShadowManager* shadows = nullptr;  ///< casters queue themselves while drawn
    YFaceList* faceList = nullptr;      ///< the mesh face searches' one list
    YPortalList* portals = nullptr;     ///< the frame render's portals and occluders

    /// The visible (hidden false) or hidden node list, or null.
    YRecordList* NodeList(bool isHidden) const { return isHidden ? hidden : visible; }
};
