#pragma once
// YCarViewWidget: the car screens' vehicle preview, a model in a small 3D
// view. Dragging with the primary button orbits the camera, with the
// secondary button zooms; a carousel mode stands several models side by
// side with a strip above the view to choose one; a fly-to mode eases the
// camera to a target; one second after a drag the car turns slowly. All
// motion steps in slices of 0.01 s.
//
// The scene objects live in the application's level, hidden except while
// the widget draws: the car, its mirror image under the floor and a stage.

#include <vector>

#include "ui2d/YAnimWidget.h"

class YMenuHost;
class YSceneNode;
class YView;

class YCarViewWidget : public YAnimWidget {
public:
    enum Mode : int32_t { kOrbit = 0, kCarousel = 1, kFlyTo = 2 };
    static constexpr int32_t kTypeId = 37;
    static constexpr int32_t kPartGrowStep = 4;

    struct Part {
        YSceneNode* node = nullptr;
        float weight = 0.0f;
    };

    /// view: the preview's camera view (made by the screen), or null.
    YCarViewWidget(YMenuHost* host, YView* view);
    /// The car screen's preview in the rectangle: the level's global light
    /// and a view of its own (none when the level gives none), the sky
    /// "sky_01" and the ambient colour read.
    YCarViewWidget(YMenuHost* host, const YRect& rect);
    /// Removes the scene nodes and writes "yaw" (the pitch in degrees),
    /// "dist" and "rot".
    ~YCarViewWidget() override;

    void MoveBy(int32_t dx, int32_t dy) override;  // 26
    int32_t OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y,
                        int32_t* handled) override;  // 52
    int32_t OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y,
                          int32_t* handled) override;  // 53
    int32_t OnMouseOther(YMousePointer* pointer, const YEvent* event, float x, float y,
                         int32_t* handled) override;  // 54
    int32_t GetTypeId() override;                     // 74
    bool IsKindOf(int32_t typeId) override;           // 75
    virtual void RefreshMeshes(int32_t arg);          // 76
    void Animate(float dt) override;                  // 77

    void SetModel(const char* name);
    /// Replaces the car (nodeA) and its mirror image (nodeB) with the model
    /// in the variant (its material set); a ground height of -1 stands the
    /// wheels on the floor.
    void SetCar(const char* model, int32_t variant, float groundHeight);
    /// The scene in the widget's rectangle in the middle of the 2D pass;
    /// 0 without a view.
    int32_t Draw() override;
    /// Sets up a view of the level for the preview (made by the level).
    static void SetupView(YView* view, const YRect& rect);
    void StartTurn(int32_t flag);
    /// which 0 the orbit drag, 1 the zoom drag.
    void SetDragFlag(int32_t which, int32_t value);
    void SetDragState(int32_t which, int32_t value) { SetDragFlag(which, value); }
    void Zoom(int32_t amount);
    void OnUpdate(float dt) { Animate(dt); }
    /// The carousel's parts: new records are empty.
    void ResizeParts(int32_t n);

    YMenuHost* owner;
    YView* view;
    YSceneNode* modelNode = nullptr;
    int32_t mode = kOrbit;
    YSceneNode* nodeA = nullptr;
    YSceneNode* nodeB = nullptr;
    std::vector<Part> parts;
    int32_t selectedPart = 0;
    float carouselOffset = 0.0f;
    float partSpacing = 2.5f;
    float targetYaw, targetPitch, targetDistance;
    float yaw = 0.0f;
    float pitch = 3.1415927f * 0.05f;
    float distance = 17.0f;
    float minDistance = 11.0f, maxDistance = 18.0f;
    int32_t rotating = 0, zooming = 0;
    float releaseTime;
    float releaseYaw;
    float releasePitch;
    float releaseDistance;
    int32_t autoTurn = 1;
    float autoTurnTime = 0.0f;  ///< the clock when the turning switch was last set
    float heightOffset = 0.0f;
    int32_t freePitch = 0;

private:
    void ReadAmbient();
    float Clock() const;
    /// The carousel part under a strip point; false outside the strip or
    /// with nothing to choose.
    bool StripPart(float x, float y, int32_t* part) const;
    /// Camera from yaw, pitch and distance; the sun from near the camera.
    void PlaceCamera();
    void RemoveCar();
    /// One value's smoothed and rate-limited step toward its target.
    static float Ease(float value, float target, float smoothed, float maxStep);
};
