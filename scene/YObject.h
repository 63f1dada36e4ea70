#pragma once
// YObject: base of every typed visual that hangs on a scene node (meshes,
// lights, portals, effects, markers). Objects are shared by the nodes that
// show them and reference counted: a node holds one reference.
//
// No compiler type information: each class answers ClassId with its own id
// and IsA for its id and, through its parent, every ancestor's. The scene
// walks drive objects through the virtual operations below, in slot order;
// a class overrides only what it needs.

#include <cstdint>

#include "core/YMath.h"

class YFileStream;
class YSceneHost;
class YSceneNode;
class YView;
struct YMoverQuery;
struct YRayBundleQuery;
struct YVolumeQuery;

/// Class ids of the scene objects; stored in object files as chunk types.
enum YClassId : int32_t {
    kClassObject = 0,
    kClassMesh = 4,
    kClassBoxNode = 7,
    kClassGlobalLight = 10,
    kClassDataMarker = 11,
    kClassBeam = 12,
    kClassQuadPortal = 15,
    kClassNamedBoxNode = 16,
    kClassParticleSystem = 19,
    kClassFire = 22,
    kClassShockWave = 23,
    kClassParamObject = 24,
    kClassValueObject = 26,
    kClassItemNode = 27,
    kClassFlashEffect = 29,
    kClassCompoundPortal = 30,
    kClassVolumeNode = 32,
    kClassFlareLight = 33,
    kClassLight = 37,
    kClassElectricBeam = 38,
    kClassEffect = 39,
    kClassWheelParticles = 40,
    kClassFlickerEffect = 42,
    kClassRibbonTrail = 43,
    kClassStripEffect = 44,
    kClassRadialStrips = 45,
    kClassFlag = 46,
    kClassParticleEmitter = 48,
    kClassGlowPoint = 50,
    kClassStreakEffect = 51,
    kClassDirectionalGlow = 52,
    kClassImagePanel = 53,
};

/// A texture reference of an object: handle and name.
struct YTextureRef {
    int32_t handle = 0;
    const char* name = nullptr;
};

class YObject {
public:
    /// Stores the owner, sets the box empty and the count to 0.
    explicit YObject(YSceneHost* owner);
    YObject(const YObject&) = delete;
    YObject& operator=(const YObject&) = delete;

    virtual ~YObject() = default;                                      // slot 0
    virtual int32_t ClassId() const { return kClassObject; }           // slot 1
    virtual bool IsA(int32_t id) const { return id == kClassObject; }  // slot 2
    /// A new object of the class with the same owner (count 0), or null.
    virtual YObject* Clone() const;  // slot 3
    /// Reads the class's chunk data; 1 on success, 0 fails the file.
    virtual int Load(YFileStream&) { return 1; }  // slot 4
    /// Above 0 when something was queued for drawing.
    virtual int Draw(YView*, YSceneNode*) { return 0; }  // slot 5
    virtual void Update(YView*, YSceneNode*) {}          // slot 6
    virtual void PrepareDraw(YView*, YSceneNode*) {}     // slot 7
    virtual void ComputeStaticLighting(YSceneNode*) {}   // slot 8
    virtual int Init(YSceneNode*) { return 1; }          // slot 9
    /// False stops the whole segment query.
    virtual bool QuerySegment(YSceneNode*, YSegment&) { return true; }  // slot 10
    virtual int32_t StateSize() const { return 0; }                     // slot 11
    virtual void WriteState(uint8_t*&) {}                               // slot 12
    virtual void ReadState(const uint8_t*&) {}                          // slot 13
    /// False stops the volume query.
    virtual bool QueryVolume(const YVolumeQuery&, void*, YSceneNode*) { return true; }  // slot 14
    virtual void ClipToView(YView*, uint32_t, YSceneNode*) {}                           // slot 15
    virtual void RefreshMaterials(YSceneNode*) {}                                       // slot 16
    virtual void ReleaseRendererData(YSceneNode*) {}                                    // slot 17
    virtual void HitBySphere(YSceneNode*, YRayBundleQuery&) {}                          // slot 18
    virtual void CollideMover(YSceneNode*, YMoverQuery&) {}                             // slot 19
    virtual void Reset() {}                                                             // slot 20

    void AddRef() { ++refCount; }
    /// Count - 1; at 0 (or below) the object deletes itself and 0 is answered.
    int32_t Release();

    /// The box empty, then grown over n points of three floats.
    void SetBoundsFromPoints(const float* points, int32_t n);
    bool BoxEmpty() const { return box.min[0] > box.max[0] || box.min[1] > box.max[1] || box.min[2] > box.max[2]; }
    /// Requests ref's named texture (flags 0x8E) in its own batch; a null
    /// name or no texture manager leaves the handle.
    static void LoadTextureRef(YSceneHost* host, YTextureRef& ref);
    /// The box placed by the node's world matrix against three rows
    /// (normal, offset): 0 when for some row all corners map to >= 1 or all
    /// to < 0, else 1.
    int BoxInUnitVolume(const float rows[3][4], const YSceneNode& node) const;

    YSceneHost* owner;
    YBox box;          ///< object space; empty: min 1e10, max -1e10
    int32_t refCount;  ///< holders; 0 after construction
};
