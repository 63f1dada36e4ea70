#pragma once
// YCameraParamSet: one camera's 99 tunable values, read from section "cam",
// subsection CameraName(index), through the 108-row descriptor table. A
// chase camera (RIGID 0) hangs behind the car at soft-limited distance and
// angles; RIGID 1..3 fix it to the car (bumper, hood, inside) by the car's
// own placement groups. YCameraParamSets holds the 20 sets and the camera
// count (11..20). Angles are in degrees, booleans 0 or 1. Main thread only.

#include <cstdint>
#include <string>

#include "core/YParamDesc.h"

class YConfig;

namespace camp {
enum : int32_t {
    kRigid = 0,
    kOutside = 1,
    kCarVisible = 2,
    kInsideSound = 3,
    kDrawInside = 4,
    kDrawInsideFromCar = 5,
    kDrawInsideOffX = 6,
    kDrawInsideOffY = 7,
    kDrawInsideOffZ = 8,
    kDrawInsideAng = 9,
    kNewCam = 10,
    kPdx = 11,
    kPd = 12,
    kPu = 13,
    kPux = 14,
    kPudi0 = 15,
    kPudi1 = 16,
    kP = 17,
    kPx = 18,
    kPi0 = 19,
    kPi1 = 20,
    kDminx = 21,
    kDmin = 22,
    kDmax = 23,
    kDmaxx = 24,
    kDi0 = 25,
    kDi1 = 26,
    kDir = 27,
    kDirt = 28,
    kDs = 29,
    kDas = 30,
    kDasi = 31,
    kCi = 32,
    kZoom = 33,
    kZoomScale = 34,
    kZoomSs = 35,
    kZoomI = 36,
    kTilt = 37,
    kTiltFb = 38,
    kTiltI = 39,
    kTiltFbI = 40,
    kTiltMax = 41,
    kTiltFbMax = 42,
    kI = 43,
    kIp = 44,
    kCs = 45,
    kCsPos = 46,
    kShakePerCamera = 47,
    kShakeCarScale = 48,
    kShakeCameraAmp = 49,
    kShakeHudAmp = 55,
    kRotateCam = 61,
    kRotateCamInertia = 62,
    kRotateCar = 63,
    kRotateCarInertia = 64,
    kRotateTarget = 65,
    kRotateTargetInertia = 66,
    kRotateCarDir = 67,
    kRotateCarDirScale = 68,
    kRearviewShow = 69,
    kDynamic = 96,
    kDynamicOn = 97,
    kDynamicOff = 98,
    kCount = 99
};
}  // namespace camp

struct YCameraParamSet {
    static constexpr int kRows = 108;
    static const YParamDesc kTable[kRows];

    float v[camp::kCount] = {};
    float operator[](int32_t id) const { return v[id]; }
    void SetDefaults();
};

class YCameraParamSets {
public:
    static constexpr int32_t kSets = 20;

    YCameraParamSets();
    /// Defaults, then "cam"/CameraName(index) clamped; missing keys are added.
    void LoadCameraParamSet(YConfig& cfg, int32_t index);
    /// The count from "cam"/"count" (10 + 1..10), then every set below it.
    void LoadCameraParamSets(YConfig& cfg);
    int32_t Count() const { return m_count; }
    const YCameraParamSet& Set(int32_t index) const;
    YCameraParamSet& Set(int32_t index);

private:
    YCameraParamSet m_sets[kSets];
    int32_t m_count = kSets;
};

/// "normal", "top-down", "above", "back", "special %d" (4..9), "camera %d"
/// (10 and above).
std::string CameraName(int32_t index);
