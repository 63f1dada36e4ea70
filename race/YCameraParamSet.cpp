/*
 * Describes the camera parameters in one table of ranges, defaults and neighbours, and fills the
 * camera sets from it and from the configuration. The constructor gives all sets their defaults,
 * so they can be used before a load. LoadCameraParamSets then works out how many sets are in use
 * and loads them one by one: defaults first, then the configured values under the name CameraName
 * gives for the index. Readers and editors get a set by index, and an index out of range is pulled
 * to the nearest set.
 */
#include "race/YCameraParamSet.h"

#include <algorithm>

#include "core/YConfig.h"

namespace {

// The values fill YParamDesc by position, so their order must match its fields. lower and upper
// are ids of neighbouring parameters, not row numbers, and -1 means there is none.
constexpr YParamDesc Row(int32_t kind, int32_t id, const char* key, const char* text, float min, float max, float def,
                         int32_t lower = -1, int32_t upper = -1, const char* const* names = nullptr)
{
    return {kind, id, key, text, min, max, def, lower, upper, names, 0};
}
constexpr YParamDesc F(int32_t id, const char* key, const char* text, float min, float max, float def,
                       int32_t lower = -1, int32_t upper = -1)
{
    return Row(kParamFloat, id, key, text, min, max, def, lower, upper);
}
// A flag lives in the same float storage as the other parameters, with the range 0 to 1.
constexpr YParamDesc B(int32_t id, const char* key, const char* text, float def)
{
    return Row(kParamFlag, id, key, text, 0.0f, 1.0f, def);
}
// A title row holds no parameter, hence the id of -1. Code that goes through the table must not
// use that id as an index.
constexpr YParamDesc H(const char* title) { return {kParamHeader, -1, title, "", 0, 0, 0, -1, -1, nullptr, 0}; }

// The list carries no count, so the closing nullptr marks its end and has to stay last.
const char* const kRigidNames[] = {"NORMAL", "RIGID A (bumper)", "RIGID B (hood)", "RIGID C (inside)", nullptr};

}  // namespace

// The id ties a row to its parameter, and the row position only groups it: 44 comes after 46. Ids
// 0 to 98 each appear once. Neighbour links run both ways, as in Pan Down Ext 11, Pan Down 12, Pan
// Up 13 and Pan Up Ext 14 with defaults 10, 20, 30 and 40, so a changed id must be changed in its
// neighbours too. Too many rows for kRows fail to compile, but too few leave zeroed rows at the
// end.
const YParamDesc YCameraParamSet::kTable[kRows] = {
    H("Main"),
    Row(kParamChoice, 0, "RIGID", "Rigid camera", 0, 4, 0, -1, -1, kRigidNames),
    F(11, "PDX", "Pan Down Ext", 0, 90, 10, -1, 12),
    F(12, "PD", "Pan Down", 0, 90, 20, 11, 13),
    F(13, "PU", "Pan Up", 0, 90, 30, 12, 14),
    F(14, "PUX", "Pan Up Ext", 0, 90, 40, 13, -1),
    F(15, "PUDI0", "Pan Up Down Inertia 0", 0, 1, 0.5f),
    F(16, "PUDI1", "Pan Up Down Inertia 1", 0, 1, 0),
    F(17, "P", "Pan", 0, 180, 30, -1, 18),
    F(18, "PX", "Pan Ext", 0, 180, 90, 17, -1),
    F(19, "PI0", "Pan Inertia 0", 0, 1, 0.5f),
    F(20, "PI1", "Pan Inertia 1", 0, 1, 0),
    F(21, "DMINX", "Dist Min Ext", 0, 100, 10, -1, 22),
    F(22, "DMIN", "Dist Min", 0, 100, 20, 21, 23),
    F(23, "DMAX", "Dist Max ", 0, 100, 30, 22, 24),
    F(24, "DMAXX", "Dist Max Ext", 0, 100, 40, 23, -1),
    F(25, "DI0", "Dist Inertia 0", 0, 1, 0.5f),
    F(26, "DI1", "Dist Inertia 1", 0, 1, 1),
    F(27, "DIR", "Direction", 0, 100, 10),
    F(28, "DIRT", "Direction Top", 0, 100, 1),
    F(29, "DS", "Direction Smooth", 0, 1, 0.5f),
    F(30, "DAS", "Direction Angular Speed", 1, 10, 2),
    F(31, "DASI", "Direction Angular Speed Inertia", 0, 1, 0.2f),
    F(32, "CI", "Camera Inertia", 0, 1, 0.5f),
    F(43, "I", "Camera Rotation Inertia", 0, 1, 0.5f),
    F(45, "CS", "Camera Smooth", 0, 1, 0),
    F(46, "CS_POS", "Camera Smooth Position", 0, 1, 0),
    F(44, "IP", "Inertia Position", 0, 1, 0.1f),
    H("Dynamic"),
    B(96, "DYNAMIC", "Dynamic", 1),
    F(97, "DYNAMIC_ON", "Dynamic On", 0, 10, 0.2f),
    F(98, "DYNAMIC_OFF", "Dynamic Off", 0, 10, 0.5f),
    H("Misc"),
    B(1, "OUTSIDE", "Outside", 1),
    B(2, "CAR_VISIBLE", "Car Visible", 1),
    B(69, "REARVIEW_SHOW", "Rearview Show", 0),
    B(3, "INSIDE_SOUND", "Inside Sound", 0),
    B(4, "DRAW_INSIDE", "Draw Inside", 0),
    B(5, "DRAW_INSIDE_FROM_CAR", "Draw Inside From Car", 1),
    F(6, "DRAW_INSIDE_OFF_X", "Draw Inside Offset X", -3, 3, 0),
    F(7, "DRAW_INSIDE_OFF_Y", "Draw Inside Offset Y", -3, 3, 0),
    F(8, "DRAW_INSIDE_OFF_Z", "Draw Inside Offset Z", -3, 3, 0),
    F(9, "DRAW_INSIDE_ANG", "Draw Inside Angle", -45, 45, 0),
    B(10, "NEW_CAM", "New Camera", 0),
    H("Zoom - view angle"),
    F(33, "ZOOM", "View Angle", 10, 170, 60),
    F(34, "ZOOM_SCALE", "Zoom Scale", 0.1f, 10, 1),
    F(35, "ZOOM_SS", "Zoom Speed Scale", 1, 100, 40),
    F(36, "ZOOM_I", "Camera Rotation Inertia", 0, 1, 0.5f),
    H("TILT"),
    F(37, "TILT", "Tilt", -1, 1, 0.5f),
    F(39, "TILT_I", "Tilt Inertia", 0.001f, 1, 0.1f),
    F(41, "TILT_MAX", "Tilt Max", 0, 90, 10),
    F(38, "TILT_FB", "Tilt Front Back", -1, 1, 0),
    F(40, "TILT_FB_I", "Tilt Front Back Inertia", 0.001f, 1, 0.015f),
    F(42, "TILT_FB_MAX", "Tilt Front Back Max", 0, 90, 10),
    H("Shake"),
    B(47, "SHAKE_PER_CAMERA", "Shake Per Camera", 0),
    F(49, "SHAKE_CAMERA_AMP", "Shake Camera Amplitude", 0, 10, 1),
    F(50, "SHAKE_CAMERA_SPRING", "Shake Camera Spring", 0, 10, 1),
    F(51, "SHAKE_CAMERA_DAMP", "Shake Camera Damping", 0, 10, 1),
    F(52, "SHAKE_CAMERA_SCALE_CAR", "Shake Camera Scale Car", 0, 10, 1),
    F(53, "SHAKE_CAMERA_SCALE_MAT", "Shake Camera Scale Material", 0, 10, 1),
    F(54, "SHAKE_CAMERA_SCALE_TURBO", "Shake Camera Scale Turbo", 0, 10, 1),
    F(55, "SHAKE_HUD_AMP", "Shake Hud Amplitude", 0, 10, 1),
    F(56, "SHAKE_HUD_SPRING", "Shake Hud Spring", 0, 10, 1),
    F(57, "SHAKE_HUD_DAMP", "Shake Hud Damping", 0, 10, 1),
    F(58, "SHAKE_HUD_SCALE_CAR", "Shake Hud Scale Car", 0, 10, 1),
    F(59, "SHAKE_HUD_SCALE_MAT", "Shake Hud Scale Material", 0, 10, 1),
    F(60, "SHAKE_HUD_SCALE_TURBO", "Shake Hud Scale Turbo", 0, 10, 1),
    F(48, "SHAKE_CAR_SCALE", "Shake Car Scale", 0, 1, 1),
    H("Rotate"),
    F(61, "ROTATE_CAM", "Rotate Camera", 0, 2, 0),
    F(62, "ROTATE_CAM_INERTIA", "Rotate Camera Inertia", 0, 1, 0),
    F(63, "ROTATE_CAR", "Rotate Car", 0, 2, 0),
    F(64, "ROTATE_CAR_INERTIA", "Rotate Car Inertia", 0, 1, 0),
    F(65, "ROTATE_TARGET", "Rotate Target", 0, 180, 90),
    F(66, "ROTATE_TARGET_INERTIA", "Rotate Target Inertia", 0, 1, 0.992f),
    B(67, "ROTATE_CAR_DIR", "Rotate Car Direction", 1),
    F(68, "ROTATE_CAR_DIR_SCALE", "Rotate Car Direction Scale", 0, 10, 0.5f),
    H("Rearview = Mirror or special camera"),
    F(70, "REARVIEW_X0", "Rearview X0", 0, 1, 0.35f, -1, 71),
    F(71, "REARVIEW_X1", "Rearview X1", 0, 1, 0.65f, 70, -1),
    F(72, "REARVIEW_Y0", "Rearview Y0", 0, 1, 0.025f, -1, 73),
    F(73, "REARVIEW_Y1", "Rearview Y1", 0, 1, 0.13f, 72, -1),
    F(74, "REARVIEW_SPV_X0", "Rearview Special Vertical X0", 0, 1, 0.3f, -1, 75),
    F(75, "REARVIEW_SPV_X1", "Rearview Special Vertical X1", 0, 1, 0.7f, 74, -1),
    F(76, "REARVIEW_SPV_Y0", "Rearview Special Vertical Y0", 0, 1, 0.05f, -1, 77),
    F(77, "REARVIEW_SPV_Y1", "Rearview Special Vertical Y1", 0, 1, 0.2f, 76, -1),
    F(78, "REARVIEW_SPH_X0", "Rearview Special Horizontal X0", 0, 1, 0.37f, -1, 79),
    F(79, "REARVIEW_SPH_X1", "Rearview Special Horizontal X1", 0, 1, 0.63f, 78, -1),
    F(80, "REARVIEW_SPH_Y0", "Rearview Special Horizontal Y0", 0, 1, 0.0f, -1, 81),
    F(81, "REARVIEW_SPH_Y1", "Rearview Special Horizontal Y1", 0, 1, 0.086f, 80, -1),
    H("Special Cam"),
    F(82, "SPECIAL_X", "Special X", -10, 10, 0),
    F(85, "SPECIAL_X_E", "Special X Extent", 0, 10, 0),
    F(88, "SPECIAL_X_I", "Special X Inertia", 0, 1, 0.89f),
    F(83, "SPECIAL_Y", "Special Y", -10, 10, 0),
    F(86, "SPECIAL_Y_E", "Special Y Extent", 0, 10, 0),
    F(89, "SPECIAL_Y_I", "Special Y Inertia", 0, 1, 0.89f),
    F(84, "SPECIAL_Z", "Special Z", -10, 10, 0),
    F(87, "SPECIAL_Z_E", "Special Z Extent", 0, 10, 0),
    F(90, "SPECIAL_Z_I", "Special Z Inertia", 0, 1, 0.89f),
    F(91, "SPECIAL_VERT", "Special Vertical", 0, 1, 0),
    F(92, "SPECIAL_TARGET_ANGLE", "Special Target Angle", -180, 180, 0),
    F(93, "SPECIAL_TARGET_ANGLE_B", "Special Target Angle B", -90, 90, 0),
    F(94, "SPECIAL_VIEW_ANGLE_MIN", "Special View Angle Min", 0.01f, 100, 4, -1, 95),
    F(95, "SPECIAL_VIEW_ANGLE_MAX", "Special View Angle Max", 0.01f, 100, 30, 94, -1),
};

// Works on the whole of v, so it belongs before a load; called afterwards it discards the loaded
// values.
void YCameraParamSet::SetDefaults() { YParamDesc::SetDefaults(v, camp::kCount, kTable, kRows); }

YCameraParamSets::YCameraParamSets()
{
    // Covers all the sets, not just those a later load will count, because Set can return any of
    // them.
    for (YCameraParamSet& s : m_sets)
        s.SetDefaults();
}

void YCameraParamSets::LoadCameraParamSet(YConfig& cfg, int32_t index)
{
    // A bad index is ignored here and not clamped as in Set, since clamping would overwrite the
    // first or last set with another camera's values.
    if (index < 0 || index >= kSets)
        return;
    YCameraParamSet& s = m_sets[index];
    // Resets the set first, so a second load does not build on values left by the one before.
    s.SetDefaults();
    // The string from CameraName is a temporary that lives until this call ends, so its c_str()
    // pointer is valid only during the call.
    YParamDesc::Load2(cfg, "cam", CameraName(index).c_str(), s.v, camp::kCount, YCameraParamSet::kTable,
                      YCameraParamSet::kRows);
}

void YCameraParamSets::LoadCameraParamSets(YConfig& cfg)
{
    // The first ten sets are always in use, and the configured number counts only the extra ones.
    // A missing entry gives 10 + 10 = 20, a 0 is raised to 1 and gives 11, and 50 is cut to 10 and
    // gives 20.
    m_count = 10 + std::clamp(cfg.GetInt("cam", "count", 10), 1, 10);
    // Sets from m_count upwards are not touched and keep what they held, which is the
    // constructor's defaults if nothing else has written to them.
    for (int32_t i = 0; i < m_count; ++i)
        LoadCameraParamSet(cfg, i);
}

// Index -1 gives the first set and anything past the end the last. The limit is kSets rather than
// m_count, so a set that was not loaded can be returned.
const YCameraParamSet& YCameraParamSets::Set(int32_t index) const { return m_sets[std::clamp(index, 0, kSets - 1)]; }

// Clamps in the same way, so a write through an index past the end changes the last set.
YCameraParamSet& YCameraParamSets::Set(int32_t index) { return m_sets[std::clamp(index, 0, kSets - 1)]; }

std::string CameraName(int32_t index)
{
    // These names are also the ones the sets are loaded under, so changing a spelling means
    // existing settings are no longer found.
    static const char* const kFirst[4] = {"normal", "top-down", "above", "back"};
    if (index >= 0 && index < 4)
        return kFirst[index];
    // Index 4 gives "special 0" and index 9 gives "special 5".
    if (index >= 4 && index < 10)
        return "special " + std::to_string(index - 4);
    // Index 10 gives "camera 0" and 19 gives "camera 9". A negative index also ends up here, -1 as
    // "camera -11", but LoadCameraParamSet rejects it before asking for a name.
    return "camera " + std::to_string(index - 10);
}
