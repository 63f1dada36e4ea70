#pragma once
// YClipVolume: the planes of an occluder or portal volume, tested against
// boxes by the culling code. A point p is inside a plane when n . p >= d.
// Child volumes are openings: what lies inside a child is not hidden by its
// parent. The culling mask handed down the scene tree gives each volume a
// run of bits, one per plane, from its shift on; a cleared bit means the
// box is known to lie wholly inside that plane. The portals fill the fields.

#include <cstdint>

class YClipVolume {
public:
    static constexpr int kMaxPlanes = 9;

    enum Result { kOutside = 0, kCrossing = 1, kHidden = 2 };

    struct Plane {
        float n[3] = {};
        float absN[3] = {};
        float d = 0.0f;
    };

    /// 0 wholly outside the volume (not hidden), 1 partly inside, 2 wholly
    /// inside (hidden). With a shift of 0 or more, the bits of planes the
    /// box lies wholly inside are cleared in mask.
    int TestBox(const float centre[3], const float half[3], uint32_t& mask) const;
    /// 0 outside, 1 partly inside, 2 wholly inside (hidden) for a sphere;
    /// inside an active child volume (an opening) the sphere is not hidden.
    int TestSphere(const float centre[3], float radius) const;
    /// |n| of every plane from n.
    void UpdateAbsNormals();

    Plane planes[kMaxPlanes];
    float sizeKey = 0.0f;  ///< smaller: larger on screen
    int32_t active = 1;
    float outline[6][3] = {};  ///< the shape's outline seen from the eye
    int32_t planeCount = 0;
    int32_t outlineCount = 0;
    YClipVolume* firstChild = nullptr;
    YClipVolume* nextSibling = nullptr;
    uint32_t maskBits = 0;  ///< the volume's bits of the culling mask
    int32_t shift = -1;     ///< bit of plane 0; -1 while no bits are assigned
};

/// Packs a float colour (red, green, blue, alpha, each 0 or more) into bytes
/// blue, green, red, alpha: round(v * 255), 255 at most. Answers the alpha.
uint8_t PackColorBytes(uint8_t out[4], const float rgba[4]);
