#pragma once
// YViewOwner: what a camera view asks of the player view that owns it. The
// race layer implements it; a view without owner is drawn by its owner index
// alone.

class YSceneNode;

class YViewOwner {
public:
    /// The current camera is a special camera (it keeps its own view).
    virtual bool IsSpecialCamera() = 0;
    /// The owner is a rear-view mirror.
    virtual bool IsMirrorView() = 0;
    /// Number of the current camera.
    virtual int CurrentCamera() = 0;
    /// For a mirror: the integer "REARVIEW_SHOW" of the current camera set
    /// of the first other player view that follows the same car without a
    /// special camera. False when there is no such view.
    virtual bool PartnerRearViewShow(int* value) = 0;
    /// The target direction the overlay arrow points along (world space).
    virtual void TargetDirection(float out[3]) = 0;
    /// The player's screen-flash amount: the renderer's tint while the view
    /// is drawn (0: no flash).
    virtual float FlashAmount() { return 0.0f; }
    /// Before each view is drawn: 1 when it is this owner's own view (its
    /// car shows its inside parts), 0 for the others.
    virtual void SetInsideView(int value) { (void)value; }
    /// The node of the car the player follows (null: none).
    virtual YSceneNode* FollowedCarNode() { return nullptr; }
    /// The current camera shares the first player's camera (camera 4).
    virtual bool SharesFirstCamera() { return false; }
    /// The current camera zooms (cameras 6 to 9): its view's zoom follows
    /// its field of view.
    virtual bool ZoomsWithFieldOfView() { return false; }
    /// The player looks backward: the view draws to the rear distance.
    virtual bool LooksBack() { return false; }

protected:
    ~YViewOwner() = default;
};
