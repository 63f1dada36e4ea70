#pragma once
// YShadowScene: what the shadow manager asks of the level it draws into:
// the receivers of a shadow volume and the node of the light. The level
// implements it and the scene world hands it to the shadow manager; tests
// give their own. Main thread only.

class YSceneNode;
struct YVolumeQuery;

class YShadowScene {
public:
    /// Appends the receivers of a shadow volume (the grid nodes near the
    /// eight corners, the caster's hierarchy left out) to the volume's
    /// buffers: 0 when the buffers filled up.
    virtual int QueryShadowReceivers(const YVolumeQuery& volume, const float corners[8][3], YSceneNode* caster) = 0;
    /// The sun light node (its world matrix's third row is the light
    /// axis), or null.
    virtual YSceneNode* ShadowLightNode() = 0;

protected:
    ~YShadowScene() = default;
};
