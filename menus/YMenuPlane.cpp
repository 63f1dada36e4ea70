/*
 * Builds one frame's widgets according to its mode and supplies the setters that the flow handler
 * uses to change them. The constructor lays out the shared furniture, adds the parts of its mode
 * and posts a first event, so the opening screen is chosen by HandleEvent. The setters remember
 * what is shown and fade from there, which is why they return early when nothing changes. Race()
 * is the gate to the running race: loading, pausing and closing go through it and do nothing when
 * it returns null. In a network game the last two settings methods carry the roster's choice out
 * and back.
 */
#include "menus/YMenuPlane.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/YEventQueue.h"
#include "core/YStr.h"
#include "menus/YMenuFrame.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "net/YNetSession.h"
#include "race/YLevelGroup.h"
#include "race/YMissionBriefing.h"
#include "race/YRaceSession.h"
#include "race/YRaceState.h"
#include "state/YAppState.h"
#include "state/YStateHost.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YGradientBox.h"
#include "ui2d/YPixmapStrip.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YScrollArrow.h"
#include "ui2d/YSpriteGroup.h"
#include "ui2d/YTextLabel.h"
#include "ui2d/YTextMenuItem.h"

namespace {

// Read by the tile list rule, this is one row of 16 tiles 3102, eight rows of 3101 and one of
// 3100: ten rows in all. The lists below use the same form, so kCornerStrip is 41 rows of a single
// tile 3133.
constexpr int32_t kBackgroundStrip[] = {1, 16, 3102, -1, 8, 16, 3101, -1, 1, 16, 3100, -1, -2};
constexpr int32_t kHeaderStrip[] = {1, 20, 3124, 1, 3125, -1, -2};
constexpr int32_t kSideStrip[] = {1, 14, 3134, 1, 3135, -1, -2};
constexpr int32_t kCornerStrip[] = {41, 1, 3133, -1, -2};

// N is deduced from the array, so the length handed on counts the closing -2 as well; kCornerStrip
// gives 5.
template <size_t N>
YPixmapStrip* Strip(YWidgetHost* w, const int32_t (&list)[N], int32_t x, int32_t y)
{
    YPixmapStrip* s = new YPixmapStrip(w);
    s->SetPos(x, y, 0);
    s->SetPixmaps(list, int32_t(N));
    return s;
}

YGradientBox* Box(YWidgetHost* w, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t argb)
{
    const YRect r{left, top, right, bottom};
    YGradientBox* b = new YGradientBox(w, &r);
    b->SetColorARGB(argb);
    return b;
}

/// A two-key track from alpha `from` to `to` (and optionally to a place).
void Track(YAnimSprite* s, float from, float to, float length, float secondKey)
{
    s->SetKeyframes(2, length, 1, YAnimSprite::kLinear);
    YKeyframe* k0 = s->GetKeyframe(0);
    k0->alpha = from;
    k0->time = 0.0f;
    YKeyframe* k1 = s->GetKeyframe(1);
    k1->alpha = to;
    k1->time = secondKey;
}

struct MainEntry {
    const char* text;
    uint32_t command;
};
// The order is fixed by two users: the position sets the entry's place on screen, and the flow
// table's entry column selects by the same index (Graphics 0, Sound 1, Controls 2, Credits 4).
// Commands 3400 to 3402 and 3330 are steps of that table; 3329 and 3331 have cases in HandleEvent.
constexpr MainEntry kMainEntryTable[YMenuPlane::kMainEntries] = {
    {"Graphics", 3400}, {"Sound", 3401}, {"Controls", 3402}, {"Results", 3329}, {"Credits", 3330}, {"Exit", 3331},
};

/// The event each notice frame posts (modes 3..11).
uint32_t NoticeEvent(int32_t mode)
{
    static const uint32_t kEvents[] = {3028, 3032, 3030, 3036, 3040, 3042, 3018, 3038, 3026};
    // Mode 9 takes kEvents[6], which is 3018. The 0 for other modes tells the constructor that
    // this is no notice frame.
    return mode >= 3 && mode <= 11 ? kEvents[mode - 3] : 0;
}

}  // namespace

// A null menu host is accepted: host is then null too, the colours fall back to white, no first
// event is posted and the parts that need the session are left out.
YMenuPlane::YMenuPlane(YMenuHost* h, int32_t m) : YPlane(h ? h->StateHost() : nullptr), mode(m), menuHost(h)
{
    YWidgetHost* w = WidgetHost();
    YEventQueue* q = host ? host->Events() : nullptr;
    AddWidget(Strip(w, kBackgroundStrip, 0, 0), 0);
    YSpriteGroup* header = new YSpriteGroup(w);
    header->Append(Strip(w, kHeaderStrip, 0, 28));
    YAnimSpriteItem* logo = header->AddChild(new YPixmapWidget(w, 3126, 0, 0), 0);
    menuui::Place(logo, 27.0f, 50.0f);
    AddWidget(header, 1);
    AddSpriteItem(Strip(w, kSideStrip, 6, 114), 0);
    const YRect titleRect{22, 118, 600, 154};
    titleLabel = new YTextLabel(w, &titleRect, "", 9);
    titleLabel->SetFont(321, 0);
    titleLabel->SetColor(host ? host->MenuColorWhite() : 0xFFFFFF);
    titleItem = AddSpriteItem(titleLabel, 0);
    const YRect statusRect{379, 61, 788, 83};
    statusLabel = new YTextLabel(w, &statusRect, "", 2);
    statusLabel->SetFont(320, 0);
    statusLabel->SetColor(host ? host->MenuColorWhite() : 0xFFFFFF);
    statusItem = AddSpriteItem(statusLabel, 0);
    decorationItem = AddSpriteItem(new YPixmapWidget(w, 3137, 64, 290), 0);
    backdropItem = AddSpriteItem(new YPixmapWidget(w, 3105, 0, 0), 0);
    menuui::Place(backdropItem, 36.0f, 184.0f);
    cornerItem = AddSpriteItem(Strip(w, kCornerStrip, 534, 84), 8);
    if (host) {
        const int32_t* d = host->DisplayRect();
        const int32_t dw = d[2] - d[0], dh = d[3] - d[1];
        // Black boxes cover the part of the display outside the menu space. At 3840 x 1080 the
        // width exceeds 2160, so the right half is covered, and the remaining 1920 is not below
        // 1080, so no lower box is added. At 1080 x 1920 just the lower box is.
        if (dw > 2 * dh)
            AddWidget(Box(w, 800, 0, 1600, 600, 0xFF000000u), 0);
        if ((dw > 2 * dh ? dw / 2 : dw) < dh)
            AddWidget(Box(w, 0, 600, 800, 1200, 0xFF000000u), 0);
        YMenuFrame::Scale(dw, dh, &scaleX, &scaleY);
    }
    if (mode == -1) {
        for (int i = 0; i < kMainEntries; ++i) {
            entryTiles[i] = AddSpriteItem(new YPixmapWidget(w, 3136, 10 + 130 * i, 499), 0);
            entries[i] = new YTextMenuItem(w, 0, 75 + 130 * i, 495, menuui::Text("main menu", kMainEntryTable[i].text),
                                           static_cast<int32_t>(kMainEntryTable[i].command), 8);
            AddWidget(entries[i], 0);
        }
        if (q && menuHost) {
            // A flag of 2 means a frame was already built in this visit, so the menu reopens at
            // the course choice (3333) without the full reset that 3325 does.
            const int32_t flag = menuHost->MainMenuFlag();
            q->Post(flag == 2 ? 3333 : 3325);
        }
    } else if (mode == -2) {
        YGradientBox* bar = Box(w, 0, 0, 780, 14, 0xFFFF0000u);
        progressItem = AddSpriteItem(bar, 0);
        menuui::Place(progressItem, 5.0f, 498.0f);
        // The bar starts empty; this has to follow the assignment of progressItem, without which
        // SetProgress returns at once.
        SetProgress(nullptr, 0.0f);
        if (menuHost) {
            YRaceSession& s = menuHost->Session();
            SetTitle(s.currentMission.displayName, false);
        }
        YSpriteGroup* panel = new YSpriteGroup(w);
        panel->Append(Box(w, 420, 125, 763, 460, 0x20000000u));
        YRichTextBox* briefing = new YRichTextBox(w);
        const YRect br{0, 0, 470, 600};
        briefing->SetRect(&br);
        briefing->SetAlign(3);
        briefing->SetColor(host ? host->MenuColorWhite() : 0xFFFFFF);
        briefing->SetFont(320, 0, 0, 0);
        briefing->SetMargin(2);
        briefing->SetSpacing(-1.0f);
        menuui::Place(panel->AddChild(briefing, 0), 420.0f, 125.0f, 0.7f);
        if (menuHost) {
            YRaceSession& s = menuHost->Session();
            // The width passed here is the right edge of the rectangle set above, so the two have
            // to change together.
            FitMissionBriefing(*briefing, s.currentMission, BriefingFacts(s, host && host->IsRaceRunning()), 470);
        }
        AddWidget(panel, 1);
        if (YRaceState* race = Race()) {
            // From here the race can report its progress through this frame; the destructor takes
            // the pointer back.
            race->loadingScreen = this;
            if (race->levelEntry && race->variantEntry) {
                const char* level = race->levelEntry->name ? race->levelEntry->name : "";
                const char* variant = race->variantEntry->name ? race->variantEntry->name : "";
                char text[256];
                std::snprintf(text, sizeof text, "%s - %s", level, variant);
                SetStatus(text);
            }
        }
        if (ownerState)
            ownerState->pointer.SetEnabled(0);
    } else if (q && NoticeEvent(mode)) {
        // The event is posted and not run here because a flow step sets the Back and Next arrows,
        // which are created further down.
        q->Post(NoticeEvent(mode));
        if (mode == 9 || mode == 10)
            SetTitle(menuui::Text("ingame menu", "Reconnecting..."), false);
    } else if (q && mode == 0) {
        q->Post(3513);
    } else if (q && mode == 1) {
        q->Post(3512);
    }
    if (YRaceState* race = Race())
        race->levelRendering = 0;
    if (mode != -2 && ownerState) {
        ownerState->pointer.SetEnabled(1);
        ownerState->pointer.Show();
    }
    backArrow = new YScrollArrow(w, 0, 4, 458, menuui::Text("main menu", "Back"), 3340);
    backItem = AddSpriteItem(backArrow, 0);
    nextArrow = new YScrollArrow(w, 1, 606, 458, menuui::Text("main menu", "Next"), 3310);
    nextItem = AddSpriteItem(nextArrow, 0);
    // Hidden and disabled matches the initial 0 of backShown and nextShown, so the first
    // ShowBack(1) or ShowNext(1) is seen as a change.
    menuui::SetAlpha(backItem, 0.0f);
    menuui::SetAlpha(nextItem, 0.0f);
    backArrow->SetEnabled(0);
    nextArrow->SetEnabled(0);
    const float shown = mode == -2 ? 1.0f : 0.0f;
    menuui::SetAlpha(backdropItem, shown);
    menuui::SetAlpha(decorationItem, shown);
    menuui::SetAlpha(cornerItem, mode == -1 ? 1.0f : 0.0f);
    if (menuHost)
        menuHost->MainMenuFlag() = 2;
}

YMenuPlane::~YMenuPlane()
{
    if (mode == -2) {
        // The pointer is cleared only if it still names this frame, so a loading screen that has
        // since taken its place stays registered.
        if (YRaceState* race = Race())
            if (race->loadingScreen == this)
                race->loadingScreen = nullptr;
    } else {
        // The server's last choice goes out as the frame closes; on other computers the call does
        // nothing.
        SendGameSettings();
    }
}

YRaceState* YMenuPlane::Race() const
{
    // In a race the race state is the owner of every plane it opens.
    if (!host || !host->IsRaceRunning() || !ownerState || (menuHost && menuHost->MenuState()))
        return nullptr;
    // The cast has no check of its own. It relies on the tests above: a race is running and no
    // menu state exists that could be the owner.
    return static_cast<YRaceState*>(ownerState);
}

const char* YMenuPlane::Title() const { return titleLabel->text; }
const char* YMenuPlane::Status() const { return statusLabel->text; }
float YMenuPlane::ProgressWidth() const
{
    return progressItem && !progressItem->keys.empty() ? progressItem->keys[0].clipRight : 0.0f;
}

void YMenuPlane::SetProgress(const char*, float fraction)
{
    if (!progressItem)
        return;
    // Written as a test for greater than 0, so a fraction that is not a number also gives an empty
    // bar. A fraction of 0.25 gives a clip width of 195 of the 780 units.
    const float f = fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f;
    YKeyframe* k = progressItem->GetKeyframe(0);
    k->clipLeft = 0.0f;
    k->clipTop = 0.0f;
    k->clipRight = f * kProgressLength;
    // The bar is 14 units high, so a clip bottom of 50 never cuts it; the width alone shows the
    // progress.
    k->clipBottom = 50.0f;
    progressItem->Evaluate();
    progressItem->Invalidate();
}

void YMenuPlane::SetTitle(const char* text, bool fade)
{
    titleLabel->SetText(text ? text : "");
    if (fade)
        Track(titleItem, 0.0f, 1.0f, menuui::kFadeTime, menuui::kFadeTime);
    else
        menuui::SetAlpha(titleItem, 1.0f);
}

void YMenuPlane::SetStatus(const char* text)
{
    statusLabel->SetText(text ? text : "");
    Track(statusItem, 0.0f, 1.0f, menuui::kFadeTime, menuui::kFadeTime);
}

void YMenuPlane::ShowNext(int32_t show)
{
    // The fade below starts from the opposite alpha, not the current one, so a repeated call would
    // make the arrow blink.
    if (show == nextShown)
        return;
    nextShown = show;
    Track(nextItem, show ? 0.0f : 1.0f, show ? 1.0f : 0.0f, menuui::kFadeTime, menuui::kFadeTime);
    nextArrow->SetEnabled(show);
}

void YMenuPlane::ShowBack(int32_t show)
{
    if (show == backShown)
        return;
    backShown = show;
    Track(backItem, show ? 0.0f : 1.0f, show ? 1.0f : 0.0f, menuui::kFadeTime, menuui::kFadeTime);
    backArrow->SetEnabled(show);
}

void YMenuPlane::ShowCorner(int32_t show)
{
    if (show == cornerShown)
        return;
    cornerShown = show;
    menuui::FadeTo(cornerItem, show ? 1.0f : 0.0f, menuui::kFadeTime);
}

void YMenuPlane::SelectEntry(int32_t index)
{
    if (index == selectedEntry)
        return;
    // The chosen tile fades from 1 to 0, while a tile chosen before returns to 1 at once, as both
    // its keys are 1. An index of -1 matches no tile and so clears the choice.
    selectedEntry = index;
    for (int i = 0; i < 5; ++i)
        if (entryTiles[i])
            Track(entryTiles[i], 1.0f, i == index ? 0.0f : 1.0f, menuui::kFadeTime, menuui::kFadeTime);
}

void YMenuPlane::SetBackdrop(int32_t m)
{
    struct Row {
        float backdropAlpha, x, y, decorationAlpha;
    };
    static const Row kRows[5] = {
        {0.0f, 36.0f, 184.0f, 0.0f}, {1.0f, 36.0f, 184.0f, 1.0f}, {0.2f, 333.0f, 155.0f, 0.0f},
        {0.2f, 36.0f, 184.0f, 0.0f}, {1.0f, 36.0f, 184.0f, 0.0f},
    };
    if (m < -1 || m > 3)
        return;
    // Row 0 belongs to mode -1, hence the shift by one: mode 1 reads row 2, alpha 0.2 at (333,
    // 155) with the decoration hidden.
    const Row& r = kRows[m + 1];
    const int32_t previous = backdropMode;
    backdropItem->SetKeyframes(2, menuui::kFadeTime, 1, YAnimSprite::kLinear);
    YKeyframe* k0 = backdropItem->GetKeyframe(0);
    k0->time = 0.0f;
    // Mode -1 sets no place for its end key, so the next mode starts its move from the default
    // place.
    if (previous == -1) {
        k0->x = 36.0f;
        k0->y = 184.0f;
    }
    YKeyframe* k1 = backdropItem->GetKeyframe(1);
    k1->time = menuui::kFadeTime;
    k1->alpha = r.backdropAlpha;
    if (m != -1) {
        k1->x = r.x;
        k1->y = r.y;
    }
    Track(decorationItem, decorationItem->current.alpha, r.decorationAlpha, menuui::kFadeTime * menuui::kFadeTime,
          0.125f);
    backdropMode = m;
}

void YMenuPlane::SendGameSettings()
{
    // Only a network server sends; a client and a local game send nothing.
    if (!menuHost)
        return;
    YRaceSession& s = menuHost->Session();
    if (s.roster.playType != 2 || s.net.state != YNetSessionIf::kServer)
        return;
    // Options 0 and 1 carry the track and its variant, and ApplyGameSettings reads them back from
    // the same slots. The session is filled before the send.
    s.net.options.v[0] = s.roster.level;
    s.net.options.v[1] = s.roster.levelVariant;
    s.net.missionIndex = s.roster.curMission;
    s.net.rules = s.roster.rules;
    s.net.SendServerData();
}

void YMenuPlane::ApplyGameSettings()
{
    if (!menuHost || !host)
        return;
    YRaceSession& s = menuHost->Session();
    if (s.roster.playType != 2)
        return;
    // The server's values were clamped as they arrived; the catalogues'
    // bounds are this computer's own.
    const int32_t levels = s.levels.Count();
    // The bounds are tested first because std::clamp needs a low bound not above the high one.
    // With 12 tracks a received 15 becomes 11. The variant comes after the track, as its bound
    // depends on the track chosen here.
    s.roster.level = levels > 0 ? std::clamp(s.net.options.v[0], 0, levels - 1) : 0;
    const auto* group = levels > 0 ? static_cast<const YLevelGroup*>(s.levels.At(s.roster.level)) : nullptr;
    const int32_t variants = group ? group->VariantCount() : 0;
    s.roster.levelVariant = variants > 0 ? std::clamp(s.net.options.v[1], 0, variants - 1) : 0;
    // Here -1 is a valid value; with an empty mission catalogue both bounds are -1.
    s.roster.curMission = std::clamp(s.net.missionIndex, -1, std::max(-1, s.missions.Count() - 1));
    s.roster.rules = s.net.rules;
    s.roster.ApplyMissionSettings(s.missions, s.currentMission, s.gameParams);
    host->Events()->Post(3023);
}

void YMenuPlane::CloseInGame(int32_t countdown)
{
    YRaceState* race = Race();
    if (race)
        race->loadWait = 0;
    YEventQueue* q = host ? host->Events() : nullptr;
    if (countdown && q) {
        if (race)
            race->SetPaused(1);
        // The count 3, 2, 1, 0 runs at steps of 350 from the queue, and this class does not handle
        // 3193, so the count does not need the frame, which closes at once.
        q->Post(3193, 3);
        q->PostDelayed(3193, 350, 2);
        q->PostDelayed(3193, 700, 1);
        q->PostDelayed(3193, 1050, 0);
    }
    if (race)
        race->levelRendering = 1;
    closing = 1;
    if (q)
        q->Post(3192, static_cast<uint32_t>(id));
}

void YMenuPlane::PushHistory(uint32_t step)
{
    if (historyDepth == kHistorySize) {
        // With ten steps held, entries 1 to 9 move down to 0 to 8, the depth drops to 9 and the
        // new step lands in slot 9.
        std::copy(history + 1, history + kHistorySize, history);
        --historyDepth;
    }
    history[historyDepth++] = step;
}
