#pragma once
// Small helpers of the strip, beam and glow effects: vector arithmetic with
// the fast reciprocal square root, a node's place in view space, texture
// requests and renderer materials, and the node's texture attachment.

#include <cstdint>

#include "core/YMath.h"
#include "core/YMatrix34.h"

class YSceneHost;
class YSceneNode;
class YTextureAttachment;
class YView;
struct YMaterialDesc;

namespace fxgeo {

inline float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void Cross(const float a[3], const float b[3], float out[3])
{
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
/// v scaled by the fast reciprocal square root of its squared length; a
/// zero vector stays zero.
inline void FastNormalize(float v[3])
{
    const float s = Dot(v, v);
    if (!(s > 0.0f))
        return;
    const float k = FastInverseSqrt(s);
    v[0] *= k;
    v[1] *= k;
    v[2] *= k;
}

/// The node's world matrix followed by the view's camera inverse.
void NodeViewMatrix(const YView& view, const YSceneNode& node, YMatrix34& out);
/// The node's origin in view space (the camera looks along -z).
void NodeViewPosition(const YView& view, const YSceneNode& node, float out[3]);
/// n world points into view space (the renderer's identity slot draws them).
void ToViewSpace(const YView& view, const float* world, float* out, int n);
/// A request of the named texture in a batch of its own; 0 without a
/// texture manager or for an unknown name.
int32_t RequestTexture(YSceneHost* host, const char* name, uint32_t flags);
/// The renderer's material index of the description; 0 without a renderer.
int32_t MaterialIndex(YSceneHost* host, const YMaterialDesc& desc);
/// The node's texture attachment (kind 3), made when missing with four
/// factors 1.0 and a fresh identifier of the host's counter.
YTextureAttachment* TextureAttachment(YSceneHost* host, YSceneNode* node);
/// Copies a zero-terminated name into a fixed field, cut to fit.
void CopyName(char* dest, size_t size, const char* src);

}  // namespace fxgeo
