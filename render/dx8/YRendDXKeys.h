/*
 * Defines the back end's settings as compile-time YIntKey constants, each holding the section, the
 * key's name, three integers and a one-line description, so that code reading the settings names a
 * constant and does not spell the strings again.
 */
#pragma once
// The configuration keys of the Direct3D 8 back end (section "rendDX").

#include "core/YConfigKey.h"

namespace rendkeys {

constexpr YIntKey kDXForceVCTT{"rendDX", "forceVCTT", 0, 0, 1, "mesh vertices always carry two coordinate sets"};
// The vertex-array code joins m_singleStream with its caller's singleStream argument: either one
// alone gives one stream.
constexpr YIntKey kDXSingleStream{"rendDX", "singleStream", 1, 0, 1, "mesh vertices in one stream"};
constexpr YIntKey kDXMultitexture1{"rendDX", "multitexture1", 1, 0, 1, "0 restricts drawing to one texture unit"};
constexpr YIntKey kDXPresentationIntervalOne{
    "rendDX", "presentationIntervalOne", 0, 0, 1, "full screen: present once per vertical retrace"};
constexpr YIntKey kDXSwapEffectFlip{"rendDX", "swapEffectFlip", 0, 0, 1, "flip swap effect without antialiasing"};
constexpr YIntKey kDXRaportCaps{"rendDX", "raportCaps", 0, 0, 1, "report the adapter's capabilities"};
constexpr YIntKey kDXPreTransform{"rendDX", "preTransform", 0, 0, 1, "vertices transformed by the processor"};
constexpr YIntKey kDXPreTransformSemi{
    "rendDX", "preTransformSemi", 0, 0, 1, "translucent vertices transformed by the processor"};

}  // namespace rendkeys
