#pragma once
// YView: one camera looking into the level and one rectangle of the screen.
// Holds the camera matrix and field of view, derives the six clip planes
// and the renderer's view from them, decides whether it is drawn, and
// collects the frame's glows and the persistent flare requests. The base
// (YRendView) is what the renderer reads: the camera matrix, the camera
// position and the six clip planes.

#include <cstdint>

#include "core/YMatrix34.h"
#include "render/YRendNull.h"
#include "render/YRendTypes.h"

class YSceneHost;
class YSceneNode;
class YViewOwner;

/// A clip plane: a point p is inside when normal · p >= d.
struct YClipPlane {
    float normal[3] = {};
    float absNormal[3] = {};
    float d = 0.0f;
};

/// One glow of this frame.
struct YViewGlow {
    float size = 0.0f;
    float position[3] = {};
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    float alpha = 0.0f;
    int32_t pass = 0;  ///< 0 first glow pass, 1 second
};

/// A persistent lens-flare request.
struct YFlareRequest {
    float shown = 0.0f;      ///< refresh time of the last frame the flare pass kept it
    float refreshed = 0.0f;  ///< application clock of the last request
    float created = 0.0f;
    float intensity = 0.0f;  ///< at most kMaxFlareIntensity
    float scale = 0.0f;
    float vector[3] = {};
    float position[3] = {};
    int32_t key = 0;             ///< identifies the requester
    int32_t kind = 0;            ///< index into the level's flare kinds (0..255)
    YSceneNode* skip = nullptr;  ///< the line of sight passes over its subtree; null none
    YFlareRequest* prev = nullptr;
    YFlareRequest* next = nullptr;
    float color[3] = {};
};

/// Rotation from three 16-bit angles (65536 = one turn); translation 0.
YMatrix34 RotationFromAngles(int a0, int a1, int a2);
/// Rotation about a unit axis by theta radians; translation 0.
YMatrix34 AxisAngleRotation(const float axis[3], float theta);

class YView : public YRendView {
public:
    static constexpr int kMaxGlows = 1000;
    static constexpr int kFlareRecords = 20;
    static constexpr float kMaxFlareIntensity = 1.3f;
    /// Cars whose name tags the view keeps times and positions for.
    static constexpr int kTagCars = 4;
    /// Planes in Update's order.
    enum { kNear, kLeft, kRight, kFar, kTop, kBottom, kPlaneCount };

    explicit YView(YSceneHost* host);
    virtual ~YView();  // slot 0
    YView(const YView&) = delete;
    YView& operator=(const YView&) = delete;

    /// Degrees, horizontal. A non-finite value is refused (answer false).
    bool SetFov(float degrees);
    void SetOwnerIndex(int index) { ownerIndex = index; }
    void SetViewport(int left, int top, int right, int bottom);
    /// Camera position and its copy; sets the weather reset. A non-finite
    /// coordinate is refused (answer false, nothing changes).
    bool SetPosition(float x, float y, float z);
    float* GetPosition(float out[3]) const;
    /// Refused (false) when any element is not finite.
    bool SetCameraMatrix(const YMatrix34& m);
    void GetCameraMatrix(YMatrix34& out) const { out = camera; }
    void SetOrientation(int a0, int a1, int a2) { camera = RotationFromAngles(a0, a1, a2); }
    void SetCameraMode(int mode);
    /// Moves or turns the camera by mode; a move that would leave the
    /// camera non-finite is dropped.
    void MoveCamera(float a, float b);
    void MoveCameraInt(int a, int b) { MoveCamera(static_cast<float>(a), static_cast<float>(b)); }
    void SetOverlayOffset(float x, float y, float z);
    /// Frees the previous overlay node; a new node gets the overlay flag and
    /// is hidden from the normal render lists. The view owns it.
    void SetOverlayNode(YSceneNode* node);
    /// Whether the overlay pass draws the overlay node (the target arrow).
    void ShowOverlay(int show) { overlayShown = show != 0; }
    void SetPlayerView(YViewOwner* owner) { playerView = owner; }
    /// Nonzero when the view is drawn this frame.
    int IsActive();
    /// Recomputes the clip planes from the given matrix or the camera.
    virtual void Update(float nearOffset, float farDistance, const YMatrix34* matrix = nullptr);  // slot 1
    /// 0 inside, 1 crossing, 2 outside one of planes 1 to 5.
    int TestSphere(const float centre[3], float radius) const;
    /// Prepares the renderer for drawing the view.
    void Setup(int flag);
    /// Places the overlay node for this frame.
    void PlaceOverlayNode();
    /// Draws the overlay node with its own projection (30 degrees, near
    /// plane 100) under an ambient colour of at least 0.5; 0 without one
    /// or while it is not shown.
    int DrawOverlay();
    void DrawScreenEffects();
    void AddGlow(const float position[3], float red, float green, float blue, float size, int pass, float alpha);
    /// Adds or refreshes the request of key: world position, view-space
    /// direction, table kind, intensity, colour, scale, and the node whose
    /// subtree the flare's line of sight passes over (null: none).
    void AddFlare(float x, float y, float z, float vx, float vy, float vz, int key, int kind, float intensity,
                  float red, float green, float blue, float scale, YSceneNode* skip);
    void InitFlares();
    /// Takes a request off the active list and back to the free list (the
    /// flare pass retires requests that were not refreshed).
    void RetireFlare(YFlareRequest* request);
    /// The near plane Setup last gave the renderer.
    float NearPlane() const { return nearPlane; }

    int32_t screenEffect = 0;
    int32_t screenTexture = 0;  ///< 0 none
    int32_t ownerIndex = -1;    ///< negative: always drawn
    float overlayOffset[3] = {};
    YSceneNode* overlayNode = nullptr;
    int32_t overlayState = 0;
    int32_t overlayShown = 1;
    YRendRect viewport{0, 0, 100, 100};
    int32_t cameraMode = 12;
    float lastPosition[3] = {};  ///< the last SetPosition
    // camera (base): rows right, up, backward; translation the position.
    YMatrix34 viewMatrix{};
    float fov = 75.0f;
    float zoom = 1.0f;
    float inverseZoom = 1.0f;  ///< also the level-of-detail distance factor
    YClipPlane clip[kPlaneCount];
    int32_t enabled = 1;
    YFlareRequest* flareHead = nullptr;
    YFlareRequest* flareTail = nullptr;
    float weatherPosition[3] = {};
    int32_t weatherReset = 1;
    YFlareRequest flares[kFlareRecords];
    YFlareRequest* flareFree = nullptr;
    YViewGlow glows[kMaxGlows];
    int32_t glowCount = 0;
    YSceneHost* host = nullptr;
    YViewOwner* playerView = nullptr;
    /// Name tags per car index: application clock when the car was last
    /// seen and last not seen, and the tag's last screen point.
    float tagSeen[kTagCars] = {};
    float tagUnseen[kTagCars] = {};
    float tagPoint[kTagCars][2] = {};

private:
    float nearPlane = 0.2f;
};
