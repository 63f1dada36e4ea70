// YPlayerView: construction, set-up and the display operations.

#include "race/YPlayerView.h"

#include "app/YApp.h"
#include "core/YLog.h"
#include "race/YRaceState.h"
#include "scene/YView.h"
#include "vehicles/YCar.h"

YPlayerView::YPlayerView(YApp* app, int32_t secondaryView) : YEntity(app), yapp(app), secondary(secondaryView)
{
    flags = 1;
}

YPlayerView::~YPlayerView()
{
    car = nullptr;
    if (view)
        view->SetPlayerView(nullptr);
    view = nullptr;
}

void YPlayerView::Update(int32_t, int32_t, int32_t, int32_t) {}

void YPlayerView::UpdateVisual() {}

void YPlayerView::SetPoseMatrix(const YMatrix34& m)
{
    cameraMatrix = m;
    if (view)
        view->SetCameraMatrix(m);
}

void YPlayerView::SetView(YView* v)
{
    if (view)
        view->SetPlayerView(nullptr);
    view = v;
    if (view) {
        view->SetPlayerView(this);
        view->SetCameraMode(7);
    }
}

void YPlayerView::SetTargetCar(YCar* c) { car = c; }

void YPlayerView::SetCockpit(YSceneNode* n) { cockpit = n; }

int YPlayerView::SwitchCamera(int) { return 1; }

void YPlayerView::SetInsideView(int value) { renderingThis = value; }

void YPlayerView::FreeCamera() {}

void YPlayerView::TargetDirection(float out[3])
{
    out[0] = cameraMatrix.m[6];
    out[1] = cameraMatrix.m[7];
    out[2] = cameraMatrix.m[8];
}

// ---------------------------------------------------------------------------
// Display

void YPlayerView::LogDisplay(const char* op, int style, const char* text)
{
    m_lastText = text ? text : "";
    const int32_t step = yapp->currentRace ? yapp->currentRace->stepCounter : 0;
    YLog("view", "%s step %d car %d style %d \"%s\"", op, step, car ? car->id : 0, style, m_lastText.c_str());
}

void YPlayerView::ShowMessage(int style, int, const char* text, const char* text2, float)
{
    if (secondary)
        return;
    std::string t = text ? text : "";
    if (text2 && *text2)
        t += std::string(" / ") + text2;
    LogDisplay("message", style, t.c_str());
}

void YPlayerView::FadeHud(int, float) {}

void YPlayerView::ShowTargetArrow(int) {}

void YPlayerView::ShowFailed() { LogDisplay("failed", 0, "Failed"); }

void YPlayerView::HideFailed() {}

void YPlayerView::ShowPanelText(const char* text, float) { LogDisplay("panel", 0, text); }

void YPlayerView::ShowTutor(const char* text, float) { LogDisplay("tutor", 0, text); }

void YPlayerView::SetJumpNumbers(const int32_t[], int) {}

void YPlayerView::UpdateBestTotal(float time)
{
    if (time <= bestTotalTime || bestTotalTime <= 0.0f)
        bestTotalTime = time;
}

void YPlayerView::UpdateBestLap(float time)
{
    if (time <= bestLapTime || bestLapTime <= 0.0f)
        bestLapTime = time;
}

void YPlayerView::UpdateBestCheckCount(int laps, int checks)
{
    const int32_t v = laps + checks;
    if (v >= bestCheckCount || bestCheckCount < 1)
        bestCheckCount = v;
}

void YPlayerView::DrawHud(float origin[2])
{
    origin[0] = origin[1] = 0.0f;
}
