/*
 * Runs a slide show as a small state machine driven by events. The constructor sets up the
 * picture, the prompt and the black cover and posts the first kEventNextPicture. NextPicture shows
 * a picture and starts its timer; PictureOver darkens the cover and asks for the next one, and a
 * key or click joins the same path through Skip. The phase counts from 0 (the list) through 1 and
 * 2 (passed in one call) to 3, where the large last picture waits to be left.
 */
#include "menus/YIntroPlane.h"

#include <cmath>

#include "core/YEventQueue.h"
#include "fx/YGameParams.h"
#include "menus/YMenuFrame.h"
#include "menus/YMenuState.h"
#include "menus/YMenuUi.h"
#include "platform/PlatRand.h"
#include "race/YRaceSession.h"
#include "state/YAppKeys.h"
#include "state/YAppState.h"
#include "state/YModeRequest.h"
#include "state/YStateHost.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YGradientBox.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YTextMenuItem.h"

namespace {

constexpr int32_t kFirstSplash = 2201;
constexpr int32_t kFirstClosing = 2207;
constexpr int32_t kFirstFinal = 2213;
constexpr int32_t kMainMenuPlane = 3;
constexpr uint32_t kFadeOutDelayMs = 349;
constexpr uint32_t kHoldMs = 1500;

YGradientBox* BlackBox(YWidgetHost* w, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const YRect r{left, top, right, bottom};
    YGradientBox* box = new YGradientBox(w, &r);
    box->SetColor(0);
    return box;
}

}  // namespace

YIntroPlane::YIntroPlane(YMenuHost* h, int32_t m)
    : YPlane(h ? h->StateHost() : nullptr), mode(m), menuHost(h), exitSets(h ? &h->Canvas() : nullptr)
{
    YConfig& cfg = yc->config;
    YEventQueue* q = h ? h->Events() : nullptr;
    int32_t first = kFirstSplash;
    if (mode == 0) {
        pictureCount = appkeys::ReadBounded(cfg, appkeys::kSplashCount);
        pictureTime = appkeys::ReadBounded(cfg, appkeys::kSplashDelay);
        const int32_t avi = appkeys::ReadBounded(cfg, appkeys::kAviIntroCount);
        // With neither splashes nor intro films the show begins at the title, and the pointer is
        // enabled at once. Otherwise it stays disabled until NextPicture reaches the title.
        first = pictureCount || avi ? kFirstSplash : kTitlePicture;
        if (ownerState) {
            ownerState->pointer.SetEnabled(pictureCount == 0 && avi == 0 ? 1 : 0);
            ownerState->pointer.Show();
        }
        if (h) {
            if (h->Sound())
                h->Sound()->SetGroupVolume(3, 0.0f);
            h->SetMusicAudible(0);
        }
    } else {
        if (h && h->Sound())
            h->Sound()->SetGroupVolume(1, 0.0f);
        pictureCount = appkeys::ReadBounded(cfg, appkeys::kSplashEndCount);
        pictureTime = appkeys::ReadBounded(cfg, appkeys::kSplashEndDelay);
        // Set numbers lie one above the pixmap numbers: closing picture 2207 + i uses set 2208 +
        // i, and final picture 2213 + finalChoice uses set 2214 + finalChoice. The choice is made
        // before loading, so only one final set is requested.
        for (int32_t i = 0; i < pictureCount; ++i)
            exitSets.AddSet(2208 + i);
        finalChoice = static_cast<int32_t>(plat::Rand() % 4);
        exitSets.AddSet(2214 + finalChoice);
        if (h)
            exitSets.LoadAll();
        first = kFirstClosing;
        if (ownerState)
            ownerState->pointer.SetEnabled(0);
        // While hold is set Skip does nothing further, so the key that led here cannot also
        // dismiss the first picture. kEventHoldOver clears it after 1500 ms.
        hold = 1;
        if (q)
            q->PostDelayed(kEventHoldOver, kHoldMs);
    }
    YWidgetHost* w = WidgetHost();
    picture = new YPixmapWidget(w, first, 0, 0);
    shown = first;
    AddWidget(picture, 0);
    const char* promptText = menuui::Text("intro", "Press Any Key");
    prompt = new YTextMenuItem(w, 0, 400, 500, promptText, static_cast<int32_t>(kEventSkip), 8);
    promptItem = AddSpriteItem(prompt, 0);
    const float blink = h ? h->Session().gameParams[kGpBlinkCheckpoint] : 2.0f;
    promptItem->SetKeyframes(1, 0.0f, 1, YAnimSprite::kLinear);
    // The keyframe takes 2 pi times the value, about 12.6 for the fallback of 2.0.
    promptItem->GetKeyframe(0)->blinkRate = 2.0f * static_cast<float>(M_PI) * blink;
    promptItem->Hide();
    if (q)
        q->Post(kEventNextPicture);
    coverItem = AddSpriteItem(BlackBox(w, 0, 0, 800, 600), 0);
    menuui::SetAlpha(coverItem, 0.0f);
    if (h) {
        const int32_t* d = h->DisplayRect();
        const int32_t dw = d[2] - d[0], dh = d[3] - d[1];
        // The picture fills only the first 800x600 area, so the second half of a double-wide or
        // double-high display is covered in black. 2560x1024 exceeds 2:1 and gets the right box;
        // 768x1024 gets the lower one. The tests must match those in YMenuFrame::Scale.
        if (dw > 2 * dh)
            AddWidget(BlackBox(w, 800, 0, 1600, 600), 0);
        if ((dw > 2 * dh ? dw / 2 : dw) < dh)
            AddWidget(BlackBox(w, 0, 600, 800, 1200), 0);
        YMenuFrame::Scale(dw, dh, &scaleX, &scaleY);
    }
}

YIntroPlane::~YIntroPlane()
{
    // Set 2201 belongs to title picture 2200 and 2202 + i to splash 2201 + i. pictureCount must
    // therefore still hold the constructor's value.
    if (mode == 0 && menuHost) {
        menuHost->Canvas().ReleaseSet(kFirstSplash);
        for (int32_t i = 0; i < pictureCount; ++i)
            menuHost->Canvas().ReleaseSet(2202 + i);
    }
}

int32_t YIntroPlane::Picture() const { return shown; }
bool YIntroPlane::PromptShown() const { return promptItem->IsVisible() != 0; }
float YIntroPlane::CoverAlpha() const { return coverItem->current.alpha; }

void YIntroPlane::ShowPicture(int32_t pixmap)
{
    shown = pixmap;
    picture->SetPixmap(pixmap);
    picture->FitToPixmap();
    picture->Invalidate();
}

// With two splashes, the first two calls show 2201 and 2202, the third falls through phases 1 and
// 2 to the title, and the fourth leaves it.
void YIntroPlane::NextPicture()
{
    YEventQueue* q = host ? host->Events() : nullptr;
    if (q) {
        // A key can come before the picture's own timer has run out; a timer left over would cut
        // the next picture short.
        q->RemoveTimedById(kEventNextPicture);
        q->RemoveTimedById(kEventPictureOver);
    }
    menuui::FadeTo(coverItem, 0.0f, menuui::kFadeTime);
    if (phase == 0) {
        if (pictureIndex < pictureCount) {
            promptItem->Hide();
            ShowPicture((mode == 0 ? kFirstSplash : kFirstClosing) + pictureIndex);
            ++pictureIndex;
            PostChanged();
            // pictureTime is in seconds, so 2.5 gives 2500 ms.
            if (q)
                q->PostDelayed(kEventPictureOver, static_cast<uint32_t>(pictureTime * 1000.0f));
            return;
        }
        phase = 1;
    }
    if (phase == 1) {
        if (mode == 0) {
            if (menuHost)
                menuHost->SetMusicAudible(1);
            if (q)
                q->Post(3008);
        }
        phase = 2;
    }
    if (phase == 2) {
        if (mode == 0) {
            ShowPicture(kTitlePicture);
            promptItem->Show();
            if (ownerState) {
                ownerState->pointer.SetEnabled(1);
                ownerState->pointer.Show();
            }
        } else {
            ShowPicture(kFirstFinal + finalChoice);
        }
        // No timer is started here, so this picture stays until a key or button.
        phase = 3;
        PostChanged();
        return;
    }
    // Phase 3: the title or final picture is left.
    if (mode == 0) {
        menuui::Click(menuHost);
        if (ownerState)
            ownerState->pendingPlane = kMainMenuPlane;
        PostChanged();
        if (q)
            q->PostDelayed(kEventDemoNotice, 500);
        return;
    }
    if (q)
        q->Post(kEventEndState);
    if (ownerState) {
        ownerState->modeRequest->Set(0);
        ownerState->done = 1;
    }
    if (menuHost) {
        if (YMenuState* menu = menuHost->MenuState())
            menu->done = 1;
        if (YAppState* current = host->CurrentState())
            current->done = 1;
        host->EndTopLoop();
    }
    PostChanged();
}

// Closing pictures change at once, without a fade. Elsewhere the cover goes black first and
// NextPicture, 349 ms later, swaps the picture beneath it and clears the cover.
void YIntroPlane::PictureOver()
{
    YEventQueue* q = host ? host->Events() : nullptr;
    if (mode == 1 && phase == 0) {
        NextPicture();
        return;
    }
    menuui::FadeTo(coverItem, 1.0f, menuui::kFadeTime);
    if (q)
        q->PostDelayed(kEventNextPicture, kFadeOutDelayMs);
}

void YIntroPlane::Skip()
{
    menuui::Click(menuHost);
    if (hold)
        return;
    PictureOver();
}

int32_t YIntroPlane::HandleEvent(const YEvent& event)
{
    switch (event.id) {
    case kEventNextPicture:
        NextPicture();
        return 1;
    case kEventPictureOver:
        PictureOver();
        return 1;
    case kEventSkip:
    case kEventKeyUp:
        Skip();
        return 1;
    case kEventLeftButton:
    case kEventRightButton:
        // Both button events are consumed but only the one with wParam 0 skips, so one click does
        // not count twice.
        if (event.wParam == 0)
            Skip();
        return 1;
    // Consumed without effect, since the key's release already skips through kEventKeyUp.
    case kEventEscape:
    case kEventEnter:
    case kEventNextWidget:
    case kEventPrevWidget:
        return 1;
    case kEventHoldOver:
        hold = 0;
        return 1;
    default:
        return 0;
    }
}
