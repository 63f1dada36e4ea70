// YPlayerView: construction, set-up and the display operations.

#include "race/YPlayerView.h"

#include <algorithm>
#include <cmath>

#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YLog.h"
#include "race/YCameraParamSet.h"
#include "race/YHudParts.h"
#include "race/YItemNode.h"
#include "race/YMissionDesc.h"
#include "race/YRaceCompass.h"
#include "race/YRaceHost.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "ui2d/YCaptionLabel.h"
#include "ui2d/YTimeLabel.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarControls.h"
#include "vehicles/YCarParamIds.h"

namespace {
// Builds one player's view, ties it to a car and a scene view, and hands over the pose for each
// drawn frame. UpdateVisual copies cameraMatrix or rearMatrix, adds shake and steering swing to
// the copy, and passes it to the scene view and the cockpit, so the stepped camera state stays
// free of these effects. The links to the car and the scene view run both ways: SetTargetCar and
// SetView make them, the destructor undoes them. Best values start from stored results and then
// give way to equal or better ones, with zero or less meaning none yet.
constexpr int32_t kMisReqLapCheckId = 122;  // REQ_LAP_CHECK
}  // namespace

YPlayerView::YPlayerView(YRaceSession& s, int32_t secondaryView)
    : YEntity(s.host.PhysicsHost()), host(s.host), session(s), secondary(secondaryView)
{
    flags = 1;
    cameraMatrix.SetIdentity();
    rearMatrix.SetIdentity();
    wheelRest.SetIdentity();
    handRest.SetIdentity();
    // A secondary view skips both calls, so its widget pointers stay null and code using hud has
    // to test them. The best values are already set when CreateHud runs.
    if (!secondary) {
        ReadBestValues();
        CreateHud();
    }
}

void YPlayerView::ReadBestValues()
{
    // A negative time means none yet, so the first positive lap time found below replaces it.
    bestTotalTime = -1.0f;
    bestLapTime = -1.0f;
    lastCheckCount = -1;
    bestCheckCount = 0;
    const YRaceState* race = session.currentRace;
    // Without a mission or stored results the reset values stand and storedCheckTimes is left
    // alone.
    if (session.roster.curMission < 0 || !race || !race->resultSet)
        return;
    const int32_t perLap = hudparts::CheckpointCount(session.items);
    for (const YRaceResult& r : race->resultSet->records) {
        if (r.bestLap > 0.0f && (bestLapTime < 0.0f || r.bestLap < bestLapTime))
            bestLapTime = r.bestLap;
        // Progress is counted in checkpoints across laps: 3 laps of 5 checkpoints plus 2 more give
        // 17.
        bestCheckCount = std::max(bestCheckCount, r.lap * perLap + r.check);
    }
    // The first record is taken without comparing, so this relies on the list being ordered best
    // first.
    if (!race->resultSet->records.empty())
        bestTotalTime = race->resultSet->records[0].time;
    // A pointer into the race, not a copy: it must not be used once the race is gone.
    storedCheckTimes = &race->storedCheckTimes;
}

YPlayerView::~YPlayerView()
{
    if (car) {
        // Each link is cleared only while it still points here, so a view or controller that has
        // since taken over the car keeps its place. The control object dies with this view, so
        // leaving it in the car would dangle.
        if (car->viewLink == this)
            car->viewLink = nullptr;
        if (control && car->controller == control.get())
            car->controller = nullptr;
    }
    car = nullptr;
    if (view)
        view->SetPlayerView(nullptr);
    view = nullptr;
    DeleteHud();
}

void YPlayerView::UpdateVisual()
{
    if (view) {
        const YCameraParamSet& s = CameraSet();
        // Work on a copy; adding the shake to cameraMatrix itself would pile it up frame after
        // frame.
        YMatrix34 m = reverseHeld ? rearMatrix : cameraMatrix;
        // Shake, without its part along the camera's z axis.
        const float amp =
            s[camp::kShakePerCamera] != 0.0f ? s[camp::kShakeCameraAmp] : session.gameParams[kGpShakeCameraAmp];
        if (amp != 0.0f) {
            float sh[3] = {0.02f * amp * camShake[0], 0.02f * amp * camShake[1], 0.02f * amp * camShake[2]};
            const float* r2 = &m.m[6];
            const float d = sh[0] * r2[0] + sh[1] * r2[1] + sh[2] * r2[2];
            for (int k = 0; k < 3; ++k)
                m.m[9 + k] += sh[k] - d * r2[k];
        }
        // Steering swing about the vertical through the car.
        if (s[camp::kRotateCam] != 0.0f && car) {
            const float target = -(SteerValue() * s[camp::kRotateCam]);
            // Keeps the inertia's share of the gap to the target: with 0.9, a gap of 1.0 becomes
            // 0.9, then 0.81. An inertia of 0 follows the steering at once.
            rotCam = (rotCam - target) * s[camp::kRotateCamInertia] + target;
            const float* pc = car->state.pos;
            for (int k = 0; k < 3; ++k)
                m.m[9 + k] -= pc[k];
            // Matrices act on row vectors: the turn's stored form is the
            // transpose, FromEuler of the negated angle.
            YMatrix34 rz;
            rz.FromEuler(0.0f, 0.0f, -rotCam);
            YMatrix34::Multiply(m, rz, m);
            for (int k = 0; k < 3; ++k)
                m.m[9 + k] += pc[k];
        }
        view->SetCameraMatrix(m);
        view->SetFov(ViewportFov(viewAngle, view->viewport.right - view->viewport.left,
                                 view->viewport.bottom - view->viewport.top));
        // Placed from the shaken and swung pose, so a cockpit tied to the camera moves with it.
        if (cockpit)
            PlaceCockpit(m);
    }
    // Damage zone.
    bool inside = false;
    const float* p = &cameraMatrix.m[9];
    for (const YItemNode* z = session.items.Head(kItemDamageSphere); z && !inside; z = z->nextInKind)
        inside = z->Contains(p, 0.0f);
    // Inside a sphere the level climbs to 1 in 50 calls; one call outside all of them drops it
    // straight to 0.
    zoneLevel = inside ? std::min(1.0f, zoneLevel + 0.02f) : 0.0f;
}

float YPlayerView::ViewportFov(float angle, int32_t w, int32_t h)
{
    // Cross-multiplied to avoid a division, in 64 bits so that large sizes cannot overflow. An
    // empty viewport also keeps the angle, which protects the division by h below.
    if (h <= 0 || 3 * static_cast<int64_t>(w) <= 4 * static_cast<int64_t>(h))
        return angle;
    constexpr float kPi = 3.14159265358979f;
    // The half angle's tangent grows with the width: 90 degrees at 1600 x 600 gives tan 45 * 4800
    // / 2400 = 2, so about 126.9 degrees.
    const float t = std::tan(angle * kPi / 360.0f) * (3.0f * static_cast<float>(w)) / (4.0f * static_cast<float>(h));
    return std::atan(t) * 360.0f / kPi;
}

// Wheel users and computer drivers are read from the raw right and left axes, others from the
// car's actual steering angle; 0 without a car.
float YPlayerView::SteerValue() const
{
    if (!car)
        return 0.0f;
    if (car->controlSet == YCar::kWheelControlSet || car->driver.controlMode == YCar::kComputerDriver)
        return car->controls.axes[YCarControls::kRight] - car->controls.axes[YCarControls::kLeft];
    return car->drive.steerAngle[0];
}

void YPlayerView::PlaceCockpit(const YMatrix34& m)
{
    const YCameraParamSet& s = CameraSet();
    float a = s[camp::kDrawInsideAng] * 3.14159265f / 180.0f;
    YMatrix34 base = m;
    if (s[camp::kDrawInsideFromCar] != 0.0f && car) {
        base.SetTransposed(car->state.rot, car->state.pos);
    } else {
        // The camera looks along its negative z axis while the car's forward axis is y, so a
        // camera base needs a quarter turn that the car base does not.
        a -= 3.14159265f / 2.0f;
    }
    YMatrix34 rx, out;
    rx.FromEuler(-a, 0.0f, 0.0f);
    YMatrix34::Multiply(out, base, rx);
    // Added after the product, so the offsets are not turned with the model.
    out.m[9] += s[camp::kDrawInsideOffX];
    out.m[10] += s[camp::kDrawInsideOffY];
    out.m[11] += s[camp::kDrawInsideOffZ];
    cockpit->SetTransform(out);
    if (!car)
        return;
    const float* cp = car->carParams.data();
    const float steer = SteerValue();
    if (wheelNode) {
        YMatrix34 rz, w;
        // Each turn starts from the rest pose saved by SetCockpit, so the angles never add up over
        // frames.
        rz.FromEuler(0.0f, 0.0f, -(steer * cp[carp::kInsideSteeringScaleLeft] + car->bodyShake[0]));
        YMatrix34::Multiply(w, wheelRest, rz);
        wheelNode->SetTransform(w);
    }
    if (handNode) {
        YMatrix34 rz, h;
        rz.FromEuler(0.0f, 0.0f, -(steer * cp[carp::kInsideSteeringScaleRight]));
        YMatrix34::Multiply(h, handRest, rz);
        // handShift moves the hand off its rest place along a fixed slant: d = 0.2 shifts it by
        // 0.2, -0.1 and -0.2.
        const float d = cp[carp::kInsideSteeringDist] * handShift;
        h.m[9] += d;
        h.m[10] -= 0.5f * d;
        h.m[11] -= d;
        handNode->SetTransform(h);
    }
}

void YPlayerView::SetPoseMatrix(const YMatrix34& m)
{
    cameraMatrix = m;
    if (view)
        view->SetCameraMatrix(m);
}

void YPlayerView::SetView(YView* v)
{
    // Detach the old scene view first, or it would go on pointing at this one.
    if (view)
        view->SetPlayerView(nullptr);
    view = v;
    if (view) {
        view->SetPlayerView(this);
        view->SetCameraMode(7);
    }
}

void YPlayerView::SetTargetCar(YCar* c)
{
    if (car && car->viewLink == this)
        car->viewLink = nullptr;
    car = c;
    if (!car)
        return;
    car->viewLink = this;
    const int32_t slot = car->driver.playerIndex;
    const YPlayerProfile* profile = session.roster.GetLocalProfile(slot);
    const int32_t start = profile ? profile->startCamera : 0;
    // The profile counts from the first chase camera, the reverse of what SwitchCamera stores: 2
    // becomes camera 12. The clamp keeps a stored number valid when there are fewer sets.
    camera = std::clamp(start + kFirstChaseCamera, 0, CameraCount() - 1);
    if (!secondary)
        RefreshInsideView();
}

void YPlayerView::SetCockpit(YSceneNode* n)
{
    cockpit = n;
    wheelNode = n ? n->FindByName("wheel") : nullptr;
    handNode = n ? n->FindByName("right_hand") : nullptr;
    // The rest poses must be taken before PlaceCockpit first overwrites the nodes' transforms.
    if (wheelNode)
        wheelRest = wheelNode->local;
    if (handNode)
        handRest = handNode->local;
    handShift = 0.0f;
    RefreshInsideView();
}

void YPlayerView::ShowCameraName()
{
    const char* name = CarCameraName(camera);
    const std::string text = yc->config.GetString2("menu", "hud", name, name);
    ShowMessage(0, 0, text.c_str(), nullptr, 1.0f);
    for (YEntity* e : session.raceWorld.views) {
        // The cast is unchecked, so the views list may hold nothing but YPlayerView objects.
        auto* other = static_cast<YPlayerView*>(e);
        if (other != this && other->car == car && other->view) {
            other->view->SetOwnerIndex(camera);
            break;
        }
    }
}

void YPlayerView::TargetDirection(float out[3])
{
    // From the car to its current target, as the display's refresh found it.
    for (int k = 0; k < 3; ++k)
        out[k] = targetOffset[k];
}

// ---------------------------------------------------------------------------
// Display

void YPlayerView::LogDisplay(const char* op, int style, const char* text)
{
    m_lastText = text ? text : "";
    const int32_t step = session.currentRace ? session.currentRace->stepCounter : 0;
    YLog("view", "%s step %d car %d style %d \"%s\"", op, step, car ? car->id : 0, style, m_lastText.c_str());
}

void YPlayerView::UpdateBestTotal(float time)
{
    if (session.currentMission.Value(kMisLapTime) == 0.0f) {
        // Without a time limit the smaller time wins. An equal time passes too, which refreshes
        // the label.
        if (time <= bestTotalTime || bestTotalTime <= 0.0f) {
            bestTotalTime = time;
            if (hud.bestTotal)
                hud.bestTotal->SetTime(time);
        }
    } else if (time >= bestTotalTime || bestTotalTime <= 0.0f) {
        // Under a time limit a larger value is better.
        bestTotalTime = time;
        if (hud.time2)
            hud.time2->SetTime(time);
    }
}

void YPlayerView::UpdateBestLap(float time)
{
    if (time <= bestLapTime || bestLapTime <= 0.0f) {
        bestLapTime = time;
        if (hud.bestLap)
            hud.bestLap->SetTime(time);
    }
}

void YPlayerView::UpdateBestCheckCount(int laps, int checks)
{
    // The same count as in ReadBestValues, so live and stored progress compare directly.
    const int32_t v = laps * hudparts::CheckpointCount(session.items) + checks;
    if (v >= bestCheckCount || bestCheckCount < 1) {
        bestCheckCount = v;
        if (hud.slot[1] && session.currentMission.Value(kMisReqLapCheckId) != 0.0f)
            hud.slot[1]->SetText(std::to_string(v).c_str());
    }
}
