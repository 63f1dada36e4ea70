/*
 * Keeps the session roster's level and levelVariant in step with two option rows and shows the
 * pair they name. The constructor makes the pair usable, builds the widgets and calls
 * RefreshTrack, which later selector events call again. In free play (no mission) the rows are the
 * source and the roster follows; with a mission the roster is the source and each row holds a
 * single value. Selector commands first pass MayChangeChoice, and a refused one must put the row
 * back from the roster. Missing tracks or variants are reported through posted events that
 * HandleEvent turns into message boxes.
 */
#include "menus/YTrackPlane.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "core/YStr.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "menus/YMessageBoxPlane.h"
#include "race/YLevelGroup.h"
#include "race/YRaceSession.h"
#include "state/YStateHost.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YGradientBox.h"
#include "ui2d/YOptionSelector.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YTextLabel.h"

namespace {

constexpr uint32_t kTrackPrev = 3377;
constexpr uint32_t kTrackNext = 3378;
constexpr uint32_t kVariantStep = 3379;
constexpr uint32_t kNoTrack = 3501;
constexpr uint32_t kNoVariant = 3502;
constexpr uint32_t kNetworkNotice = 3257;
constexpr uint32_t kRed = 0xFF0000;

// Holds a sprite still with one keyframe of zero duration. Evaluate comes last so that it works on
// the values just filled in.
void Place(YAnimSprite* s, float x, float y, float scale, float alpha)
{
    s->SetKeyframes(1, 0.0f, 1, YAnimSprite::kLinear);
    YKeyframe* k = s->GetKeyframe(0);
    k->x = x;
    k->y = y;
    k->scaleX = k->scaleY = scale;
    k->alpha = alpha;
    s->Evaluate();
}

YRichTextBox* TextBox(YWidgetHost* w, int32_t l, int32_t t, int32_t r, int32_t b, int32_t align, uint32_t color)
{
    YRichTextBox* box = new YRichTextBox(w);
    const YRect rect{l, t, r, b};
    box->SetRect(&rect);
    box->SetAlign(align);
    box->SetColor(color);
    box->SetFont(320, 0, 0, 0);
    box->SetMargin(2);
    box->SetSpacing(-2.0f);
    return box;
}

}  // namespace

YTrackPlane::YTrackPlane(YMenuHost* h) : YPlane(h ? h->StateHost() : nullptr), menuHost(h)
{
    YWidgetHost* w = WidgetHost();
    const uint32_t white = host ? host->MenuColorWhite() : 0xFFFFFF;
    YCatalog* levels = menuHost ? &menuHost->Session().levels : nullptr;
    YPlayerRoster* roster = menuHost ? &menuHost->Session().roster : nullptr;
    // A mission whose pair is not available gets the first available one instead, searched track
    // by track and, within a track, variant by variant. The found flag ends both loops, so a later
    // match cannot replace the first. If nothing is available the roster stays as it was, and Fade
    // then shows the notice.
    if (roster && levels && !FreePlay() && !PairAvailable()) {
        bool found = false;
        for (int32_t l = 0; l < levels->Count() && !found; ++l) {
            const auto* g = static_cast<const YLevelGroup*>(levels->At(l));
            for (int32_t v = 0; v < g->VariantCount() && !found; ++v)
                if (roster->IsLevelAvailable(l, v)) {
                    roster->level = l;
                    roster->levelVariant = v;
                    found = true;
                }
        }
    }
    AddWidget(new YPixmapWidget(w, 3123, 35, 200), 0);
    const YRect nameRect{38, 184, 394, 2130};
    trackName = new YTextLabel(w, &nameRect, "", YTextLabel::kTop);
    trackName->SetFont(321, 0);
    trackName->SetColor(white);
    AddWidget(trackName, 0);
    const YRect panelRect{30, 244, 420, 424};
    YGradientBox* panel = new YGradientBox(w, &panelRect);
    panel->SetColorARGB(0x40000000u);
    AddWidget(panel, 0);
    description = TextBox(w, 0, 0, 480, 400, 3, white);
    // The text is laid out in a box 480 wide and drawn at 0.8, which makes it 384 wide and lets it
    // fit the 390 of the panel behind it.
    Place(AddSpriteItem(description, 0), 30.0f, 244.0f, 0.8f, 1.0f);
    picture = new YPixmapWidget(w);
    pictureItem = AddSpriteItem(picture, 0);
    Place(pictureItem, 496.0f, 190.0f, 1.0f, 1.0f);
    AddWidget(new YPixmapWidget(w, 3113, 487, 186), 0);
    notice = TextBox(w, 516, 250, 701, 350, 2, kRed);
    notice->SetText(menuui::Text("level plane", "Level currently unavailable!"));
    noticeItem = AddSpriteItem(notice, 0);
    // Starts fully transparent at no offset, so the notice's own rectangle is its place on the
    // screen. Fade brings it in when the pair is not available.
    Place(noticeItem, 0.0f, 0.0f, 1.0f, 0.0f);

    trackSelector = new YOptionSelector(w, menuui::Text("track plane", "Battle Camp"), 9, kTrackPrev, kTrackNext, 0);
    variantSelector = new YOptionSelector(w, menuui::Text("track plane", "Weather"), 9, kVariantStep, 0, 0);
    const int32_t count = levels ? levels->Count() : 0;
    // An empty catalog must take the other branch: count - 1 would be -1, and std::clamp needs an
    // upper bound no lower than its lower one.
    if (roster && count > 0) {
        roster->level = std::clamp(roster->level, 0, count - 1);
        std::vector<const char*> names;
        if (FreePlay()) {
            for (int32_t l = 0; l < count && l < YOptionSelector::kMaxValues; ++l) {
                const auto* g = static_cast<const YLevelGroup*>(levels->At(l));
                names.push_back(g->name2 ? g->name2 : "");
            }
            trackSelector->SetOptions(479, 99, static_cast<int32_t>(names.size()), names.data(), nullptr);
            trackSelector->SetSelection(roster->level);
            // The track names only fill the row for now. RefreshTrack, called below, either
            // replaces them with the track's variants or hides the row.
            variantSelector->SetOptions(479, 390, static_cast<int32_t>(names.size()), names.data(), nullptr);
        } else {
            // With a mission each row gets exactly one value, so there is nothing else to step to.
            const YLevelGroup* g = Track();
            const char* track = g && g->name2 ? g->name2 : "";
            trackSelector->SetOptions(479, 99, 1, &track, nullptr);
            const char* variant = "";
            if (g && g->VariantCount() > 0) {
                const YLevelEntry* e =
                    g->variants[static_cast<size_t>(std::clamp(roster->levelVariant, 0, g->VariantCount() - 1))].get();
                variant = e->name ? e->name : "";
            }
            variantSelector->SetOptions(479, 390, 1, &variant, nullptr);
        }
    } else {
        trackSelector->SetOptions(479, 99, 0, nullptr, nullptr);
        variantSelector->SetOptions(479, 390, 0, nullptr, nullptr);
        // Posted instead of shown here, so the box opens from HandleEvent and not in the middle of
        // construction.
        if (host)
            host->Events()->Post(kNoTrack);
    }
    AddWidget(trackSelector, 0);
    AddWidget(variantSelector, 0);
    RefreshTrack();
    if (host && menuHost && menuHost->Session().roster.playType != 2)
        host->Events()->Post(3342);
}

// Gives back the one set ShowPicture still holds; earlier ones were released as they were
// replaced.
YTrackPlane::~YTrackPlane()
{
    if (pictureSet && menuHost)
        menuHost->Canvas().ReleaseSet(pictureSet);
}

// A negative mission number means free play. A missing menu host counts as free play too, so
// callers that need the session must test the host themselves.
bool YTrackPlane::FreePlay() const { return !menuHost || menuHost->Session().roster.curMission < 0; }

// Null without a menu host or with an empty catalog. RefreshTrack rules out both before it uses
// the result unchecked.
const YLevelGroup* YTrackPlane::Track() const
{
    if (!menuHost || menuHost->Session().levels.Count() <= 0)
        return nullptr;
    return static_cast<const YLevelGroup*>(
        ProfileListGetClamped(menuHost->Session().levels, menuHost->Session().roster.level));
}

bool YTrackPlane::PairAvailable() const
{
    // Tested before FreePlay, which is true without a host and would make the pair count as
    // available.
    if (!menuHost)
        return false;
    const YPlayerRoster& roster = menuHost->Session().roster;
    return FreePlay() || roster.IsLevelAvailable(roster.level, roster.levelVariant) != 0;
}

void YTrackPlane::ShowPicture()
{
    const YLevelGroup* g = Track();
    if (!menuHost || !g || g->VariantCount() <= 0)
        return;
    YPlayerRoster& roster = menuHost->Session().roster;
    const YLevelEntry* e =
        g->variants[static_cast<size_t>(std::clamp(roster.levelVariant, 0, g->VariantCount() - 1))].get();
    // The set and the picture share this index: a pixId of 5 uses set 3107 and picture 3156, and a
    // pixId of 30 is limited to 23, giving 3125 and 3174.
    const int32_t k = std::clamp(e->pixId, 0, kPictures - 1);
    YCanvas& canvas = menuHost->Canvas();
    if (pictureSet != kFirstPictureSet + k) {
        // The new set is loaded before the old one is released. If loading fails, pictureSet still
        // names the set really held, so the next call tries again and the destructor releases the
        // right one.
        if (canvas.LoadSet(kFirstPictureSet + k, 0, 1)) {
            if (pictureSet)
                canvas.ReleaseSet(pictureSet);
            pictureSet = kFirstPictureSet + k;
        }
    }
    picture->SetPixmap(kFirstPicture + k);
    picture->SetFrame(0);
}

// The picture and the notice move in opposite directions: an unavailable pair dims the picture to
// 0.75 and brings the notice to full opacity.
void YTrackPlane::Fade()
{
    const bool available = PairAvailable();
    menuui::FadeTo(pictureItem, available ? 1.0f : 0.75f, menuui::kFadeTime);
    menuui::FadeTo(noticeItem, available ? 0.0f : 1.0f, menuui::kFadeTime);
}

void YTrackPlane::RefreshTrack()
{
    if (!menuHost)
        return;
    YPlayerRoster& roster = menuHost->Session().roster;
    const int32_t count = menuHost->Session().levels.Count();
    if (count <= 0)
        return;
    // Only free play reads the row. With a mission its single value has index 0, which would
    // overwrite the mission's track.
    if (FreePlay())
        roster.level = std::clamp(trackSelector->GetSelection(), 0, count - 1);
    roster.level = std::clamp(roster.level, 0, count - 1);
    const YLevelGroup* g = Track();
    if (FreePlay()) {
        // With no choice to offer the row is hidden and the variant set to 0, since the index left
        // from the previous track may not exist here.
        if (g->VariantCount() < 2) {
            variantSelector->visible = 0;
            roster.levelVariant = 0;
        } else {
            variantSelector->visible = 1;
            std::vector<const char*> names;
            for (int32_t v = 0; v < g->VariantCount() && v < YOptionSelector::kMaxValues; ++v) {
                const YLevelEntry* e = g->variants[static_cast<size_t>(v)].get();
                names.push_back(e->name ? e->name : "");
            }
            variantSelector->SetOptionsHere(static_cast<int32_t>(names.size()), names.data(), nullptr);
            // The variant index is kept across a track change as far as the new track allows:
            // index 3 on a track with two variants becomes 1. This branch has at least two names,
            // so the upper bound is valid.
            roster.levelVariant = std::clamp(roster.levelVariant, 0, static_cast<int32_t>(names.size()) - 1);
            variantSelector->SetSelection(roster.levelVariant);
            roster.levelVariant = variantSelector->GetSelection();
        }
    }
    char title[256];
    // The format is itself a looked-up text, so it goes through CheckedFormat with "%s" as the
    // pattern before snprintf uses it. A title longer than 255 characters is cut.
    std::snprintf(title, sizeof title, CheckedFormat(menuui::Text("track plane", "%s"), "%s"),
                  g->name2 ? g->name2 : "");
    trackName->SetText(title);
    description->SetText(g->desc ? g->desc : "");
    description->Layout();
    if (g->VariantCount() > 0)
        ShowPicture();
    else if (host)
        host->Events()->Post(kNoVariant);
    YLog("menu", "track plane: mission %d, track \"%s\" variant %d", static_cast<int>(roster.curMission),
         g->SectionName() ? g->SectionName() : "", static_cast<int>(roster.levelVariant));
    PostChanged();
    PostNetworkNotice();
    // Puts the row on the track really taken, in case the clamping above changed the index.
    if (FreePlay())
        trackSelector->SetSelection(roster.level);
    Fade();
}

// The lighter refresh for a step within one track: name, description and the list of variants stay
// as they are. With a mission it does nothing, as the variant is not the player's to choose.
void YTrackPlane::RefreshVariant()
{
    if (!menuHost || !FreePlay())
        return;
    YPlayerRoster& roster = menuHost->Session().roster;
    roster.levelVariant = variantSelector->GetSelection();
    const YLevelGroup* g = Track();
    if (g && g->VariantCount() > 0)
        ShowPicture();
    PostNetworkNotice();
    Fade();
}

// Refuses only a client in a network game. By the time this is called the selector has already
// moved, so on 0 the caller has to restore it.
int YTrackPlane::MayChangeChoice()
{
    if (menuHost && menuHost->Session().roster.playType == 2 &&
        menuHost->Session().net.State() == YNetSessionIf::kClient) {
        ShowMessageBox(menuHost, this, 0, 0, menuui::Text("message box", "Info"), "%s",
                       menuui::Text("drivers plane", "Only Game Server can change parameters"));
        return 0;
    }
    return 1;
}

void YTrackPlane::PostNetworkNotice()
{
    if (!menuHost || menuHost->Session().roster.playType != 2 || !host)
        return;
    // Dropping the pending notice first makes a quick run of steps end in a single one, 500 ms
    // after the last step.
    host->Events()->RemoveTimedById(kNetworkNotice);
    host->Events()->PostDelayed(kNetworkNotice, 500);
}

// Both arguments are text keys, the title looked up under "message box" and the message under
// "drivers plane". The message is passed through "%s", so a percent sign in it is not read as a
// format. A button of 0 leaves the box's own button command unchanged.
void YTrackPlane::Box(const char* title, const char* english, uint32_t button)
{
    YMessageBoxPlane* box = ShowMessageBox(menuHost, this, 0, 0, menuui::Text("message box", title), "%s",
                                           menuui::Text("drivers plane", english));
    if (box && button)
        box->SetButtonCommand(0, button, 0);
}

int32_t YTrackPlane::HandleEvent(const YEvent& e)
{
    YEventQueue* q = host ? host->Events() : nullptr;
    const int32_t playType = menuHost ? menuHost->Session().roster.playType : 0;
    switch (e.id) {
    case kEventEscape:
    case 3340:
        if (e.id == kEventEscape)
            menuui::Click(menuHost);
        // With another play type, such as a network game (2), the event is still consumed but
        // nothing is posted, so the plane stays.
        if (q && (playType == 0 || playType == 1))
            q->Post(3333);
        return 1;
    case kEventEnter:
    case 3310:
        if (e.id == kEventEnter)
            menuui::Click(menuHost);
        // Going on is refused only for a mission whose pair is unavailable.
        if (!FreePlay() && !PairAvailable()) {
            Box("Info", "You can only select available level!", 0);
        } else if (playType == 2 && menuHost) {
            // The server takes every computer on to the car choice.
            YNetSession& net = menuHost->Session().net;
            if (net.State() == YNetSessionIf::kServer)
                net.PostMessageToAll(3366, 0, 0);
        } else if (q) {
            q->Post(3366);
        }
        return 1;
    case 3023:
        RefreshTrack();
        return 1;
    case kTrackPrev:
    case kTrackNext:
        // The row must go back before RefreshTrack runs, because in free play that reads the row.
        // If the roster holds track 2 and a client steps to 3, the refresh would otherwise store
        // 3.
        if (!MayChangeChoice() && menuHost)
            trackSelector->SetSelection(menuHost->Session().roster.level);
        RefreshTrack();
        return 1;
    case kVariantStep:
        if (MayChangeChoice()) {
            RefreshVariant();
            PostNetworkNotice();
        } else {
            // Here the refresh itself undoes the step: in free play it sets the variant row again
            // from the roster, which was not touched.
            RefreshTrack();
        }
        return 1;
    case kNoTrack:
        // The box's button is given 3340, the same event the back case above handles.
        Box("Error", "There are none tracks available!", 3340);
        return 1;
    case kNoVariant:
        Box("Error", "There are none track varinats (weathers) available! See WARNING file!!!", 3340);
        return 1;
    default:
        return 0;
    }
}
