// YPlayerView: the saved state (base flags, camera, display version, the
// camera's matrix and motion, the turns) and reading it back. The record
// has a fixed size: the race world walks its saved records by the sizes the
// objects give when it reads them back, and the display items' states grow
// and shrink with their tracks, so they are not part of it; reading resets
// the transient display instead.

#include "race/YPlayerView.h"

#include <cmath>

#include "ui2d/YNumberLabel.h"
#include "vehicles/YCar.h"

namespace {

// Bytes after the base part: camera, version, 12 matrix words, 3 x 3
// vectors, two turns.
constexpr size_t kOwnBytes = 100;

}  // namespace

size_t YPlayerView::NetStateSize() const { return YEntity::NetStateSize() + kOwnBytes; }

void YPlayerView::WriteNetState(uint8_t*& cursor) const
{
    YEntity::WriteNetState(cursor);
    netstate::PutU32(cursor, static_cast<uint32_t>(camera));
    netstate::PutU32(cursor, static_cast<uint32_t>(hudVersion));
    for (float f : cameraMatrix.m)
        netstate::PutF32(cursor, f);
    for (const float* v : {camVelocity, camAccel, spareVector})
        for (int k = 0; k < 3; ++k)
            netstate::PutF32(cursor, v[k]);
    netstate::PutF32(cursor, rotCar);
    netstate::PutF32(cursor, rotCam);
}

bool YPlayerView::ReadNetState(const uint8_t*& cursor, size_t& left)
{
    const size_t size = NetStateSize();
    // Flags word, two integers, then every float checked before anything changes.
    if (left < size || !netstate::WordsFinite(cursor + 12, (kOwnBytes - 8) / 4))
        return false;
    const uint8_t* at = cursor + 4;
    const int32_t cam = static_cast<int32_t>(netstate::GetU32(at));
    const int32_t version = static_cast<int32_t>(netstate::GetU32(at));
    if (cam < 0 || cam >= CameraCount() || version < 0 || version > 3)
        return false;
    YEntity::ReadNetState(cursor, left);
    cursor += 8;
    left -= 8;
    camera = cam;
    hudVersion = version;
    for (float& f : cameraMatrix.m)
        f = netstate::GetF32(cursor);
    for (float* v : {camVelocity, camAccel, spareVector})
        for (int k = 0; k < 3; ++k)
            v[k] = netstate::GetF32(cursor);
    rotCar = netstate::GetF32(cursor);
    rotCam = netstate::GetF32(cursor);
    left -= kOwnBytes - 8;
    // The transient display starts afresh.
    for (float* v : {camShake, hudShake, camShakeVel, hudShakeVel})
        v[0] = v[1] = v[2] = 0.0f;
    ShowMessage(0, 0, "", "", 1.0f);
    zoneLevel = 0.0f;
    tilt[0] = tilt[1] = tiltFB[0] = tiltFB[1] = 0.0f;
    hudFlicker = 0.0f;
    for (int i = 0; i < 2; ++i)
        if (hud.points[i]) {
            hud.points[i]->Show();
            hud.points[i]->SetNumber(0);
        }
    ShowTargetArrow(car && car->race.state == 2 ? 1 : 0);
    ApplyHudVersion();
    if (!secondary)
        RefreshInsideView();
    return true;
}
