#pragma once
// Small helpers of the strip, beam and glow effects: a node's place in view
// space, texture requests and renderer materials, and the node's texture
// attachment. Their vector arithmetic is core/YVec3.h's.

#include <cstddef>
#include <cstdint>

#include "core/YMatrix34.h"

class YSceneHost;
class YSceneNode;
class YTextureAttachment;
class YView;
struct YMaterialDesc;

namespace fxgeo {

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
