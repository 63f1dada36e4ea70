// YPlayerView: the free camera, cameras 0 and 1 flown by the keys and the
// mouse. Kept apart so that the race world's step links without the rest
// of the view.

#include "race/YPlayerView.h"

#include <algorithm>
#include <cstdint>

#include "core/YEventQueue.h"
#include "input/YKeyState.h"
#include "race/YRaceHost.h"
#include "race/YRaceSession.h"
#include "scene/YView.h"

namespace {
// The speed keys (key codes): Numpad 0 slow, Numpad 5 fast.
constexpr uint32_t kFreeSlow = 0x52;
constexpr uint32_t kFreeFast = 0x4C;
}  // namespace

void YPlayerView::FreeCamera()
{
    if (camera == 0 || camera == 1)
        FlyFreeCamera();
    if (view)
        view->SetCameraMatrix(cameraMatrix);
}

void YPlayerView::FlyFreeCamera()
{
    float speed = 0.04f * static_cast<float>(session.raceWorld.cameraSteps);
    const YKeyState& keys = host.Keys();
    if (keys.IsKeyDown(kFreeSlow))
        speed *= 0.03f;
    else if (keys.IsKeyDown(kFreeFast))
        speed *= 4.0f;
    struct Move {
        uint32_t key;
        int mode;
        float a, b;
    };
    const Move moves[] = {
        {0x47, 2, speed, 0.0f}, {0x49, 2, -speed, 0.0f}, {0x4B, 3, -speed, 0.0f},        {0x4D, 3, speed, 0.0f},
        {0x4A, 4, 0.0f, speed}, {0x4E, 4, 0.0f, -speed}, {0x48, 3, 0.0f, -4.0f * speed}, {0x50, 3, 0.0f, 4.0f * speed},
    };
    for (const Move& mv : moves) {
        if (!keys.IsKeyDown(mv.key) || !view)
            continue;
        view->SetCameraMatrix(cameraMatrix);
        view->SetCameraMode(mv.mode);
        view->MoveCamera(mv.a, mv.b);
        view->GetCameraMatrix(cameraMatrix);
        host.Events()->Post(kEventPlaneChanged);
    }
    // The mouse turns the camera by the summed motion of the queued moves.
    int64_t sum[2] = {0, 0};
    YEvent e;
    while (host.Events()->TakeById(e, kEventPointerMove)) {
        sum[0] += static_cast<int32_t>(e.wParam);
        sum[1] += static_cast<int32_t>(e.lParam);
    }
    const auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const int32_t dx = clamp32(sum[0]), dy = clamp32(sum[1]);
    if ((dx != 0 || dy != 0) && view) {
        view->SetCameraMatrix(cameraMatrix);
        view->SetCameraMode(1);
        view->MoveCameraInt(dx, dy);
        view->GetCameraMatrix(cameraMatrix);
        host.Events()->Post(kEventPlaneChanged);
    }
}
