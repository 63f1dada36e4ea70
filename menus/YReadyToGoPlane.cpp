/*
 * Builds the last screen before a race, stores what the player picks on it and hands over to the
 * race. The constructor makes the widgets that the play type calls for and ends with
 * RefreshPlayers, which fills the table labels made just before. After that HandleEvent drives
 * everything: a selector's event stores its selection, 3045 refills the table, and Enter or 3310
 * runs StartRace. Widgets that a play type does not use stay null, so their handlers test the
 * pointer first. Without a menu host nothing is built and events are ignored.
 */
#include "menus/YReadyToGoPlane.h"

#include <algorithm>
#include <cstdio>

#include "core/YClass.h"
#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "core/YLog.h"
#include "core/YStr.h"
#include "menus/YControlsCheck.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "menus/YMessageBoxPlane.h"
#include "race/YLevelGroup.h"
#include "race/YRaceSession.h"
#include "render/YRend.h"
#include "state/YAppState.h"
#include "state/YModeRequest.h"
#include "state/YStateHost.h"
#include "ui2d/YCheckBox.h"
#include "ui2d/YGradientBox.h"
#include "ui2d/YOptionSelector.h"
#include "ui2d/YTextLabel.h"
#include "vehicles/YCarDesc.h"

namespace {

constexpr const char* kSub = "ready to go plane";
// Each widget is given its own id here, and HandleEvent uses that id to find the roster or profile
// field to update.
constexpr uint32_t kEvLayout = 3380, kEvControls1 = 3381, kEvControls2 = 3382, kEvTutor = 3457;

const char* ModeName(const YMissionDesc& m)
{
    static const char* const kModes[6] = {
        "Pick", "Lap", "Jump", "Destroy Cars", "Destroy Stations", "Demolition Derby"};
    // Keeps the index inside kModes, whose order is that of the game mode numbers; a mode of 7
    // reads as the last entry.
    const int32_t mode = std::clamp(m.IntValue(kMisGameMode), 0, 5);
    return menuui::Text("mission plane", kModes[mode]);
}

// The result can be null, so callers test it before reading a name or a variant.
const YLevelGroup* LevelOf(const YRaceSession& s)
{
    return static_cast<const YLevelGroup*>(ProfileListGetClamped(s.levels, s.roster.level));
}

/// A row's selection within its values.
void Select(YOptionSelector* row, int32_t value)
{
    // The inner max keeps the upper bound from dropping below 0 on an empty row, since std::clamp
    // needs its bounds in order.
    row->SetSelection(std::clamp(value, 0, std::max(row->count - 1, 0)));
}

}  // namespace

bool YReadyToGoPlane::DualDisplayExists(YMenuHost& host)
{
    YConfig& c = *host.Config();
    const int32_t w = c.GetInt("display", "width", 640);
    const int32_t h = c.GetInt("display", "height", 480);
    int32_t bpp = c.GetInt("display", "BPP", 16);
    // An unlisted colour depth is replaced by the default, so an odd configuration value does not
    // by itself rule out the dual layout.
    if (bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32)
        bpp = 16;
    const int32_t refresh = c.GetInt("display", "refresh", 0);
    const int32_t windowed = c.GetInt("display", "inWindow", 1);
    // The renderer the menus run on stands for the configured one: the
    // application holds one renderer at a time.
    const YRend* rend = host.Renderer();
    if (!rend)
        return false;
    // A configured 640 x 480 asks for 1280 x 480 first and for 640 x 960 only if that is not
    // found. A negative index means no such mode.
    return rend->FindDisplayMode(2 * w, h, bpp, refresh, windowed, 1) >= 0 ||
           rend->FindDisplayMode(w, 2 * h, bpp, refresh, windowed, 1) >= 0;
}

std::string YReadyToGoPlane::CarText(const YRaceSession& s, int32_t car, int32_t variant)
{
    const YCarDesc* d = static_cast<const YCarDesc*>(ProfileListGetClamped(s.cars, car));
    if (!d)
        return "";
    std::string text = d->name ? d->name : "";
    if (d->VariantCount() > 0) {
        // An index past the end takes the last variant: with 3 variants, 5 becomes 2. The count
        // test above keeps the upper bound from being negative.
        const YVariantEntry* v = d->variants[static_cast<size_t>(std::clamp(variant, 0, d->VariantCount() - 1))].get();
        text += "/";
        text += v->name ? v->name : "";
    }
    return text;
}

YReadyToGoPlane::YReadyToGoPlane(YMenuHost* h) : YPlane(h ? h->StateHost() : nullptr), menuHost(h)
{
    if (!h)
        return;
    YRaceSession& s = h->Session();
    YPlayerRoster& r = s.roster;
    // Must run before RefreshPlayers at the end of the constructor, which reads the opponents'
    // drivers, cars and variants from the roster.
    r.ChooseAiOpponents();
    const YLevelGroup* level = LevelOf(s);
    YWidgetHost* w = WidgetHost();
    char text[300];

    if (r.playType == 1) {
        const char* names[4] = {menuui::Text("params", "Vertical"), menuui::Text("params", "Horizontal"),
                                menuui::Text("params", "Vert. Small"), menuui::Text("params", "Dual Monitors")};
        // The dual-monitor entry comes last in the list, so leaving it out only takes a shorter
        // count.
        const int32_t n = DualDisplayExists(*h) ? 4 : 3;
        layoutRow = new YOptionSelector(w, menuui::Text(kSub, "Splitscreen Mode"), 0, kEvLayout, kEvLayout, 0);
        layoutRow->SetOptions(30, 200, n, names, nullptr);
        // The roster itself is corrected, not just the row: a stored layout of 3 becomes 2 when
        // only three are on offer, even if the player never touches the selector.
        r.splitLayout = std::clamp(r.splitLayout, 0, n - 1);
        Select(layoutRow, r.splitLayout);
        AddWidget(layoutRow, 0);
    }

    static const struct {
        int32_t l, t, r, b;
        uint32_t alpha;
    } kBoxes[3] = {{334, 150, 770, 290, 70}, {334, 300, 770, 328, 100}, {334, 328, 770, 435, 70}};
    for (const auto& b : kBoxes) {
        const YRect rect{b.l, b.t, b.r, b.b};
        YGradientBox* box = new YGradientBox(w, &rect);
        // The alpha goes into the top byte above a pure red: 70 gives 0x46FF0000.
        box->SetColorARGB(b.alpha << 24 | 0xFF0000u);
        AddWidget(box, 0);
    }

    // Caption and value span the same width; 9 sets the text left and 10 right, so the two share
    // one line without overlapping for short texts.
    auto caption = [this](int32_t top, const char* english) {
        AddTextLabel(342, top, 760, top + 40, menuui::Text(kSub, english), 9)->SetFont(320, -1);
    };
    auto value = [this](int32_t top, const char* v) {
        AddTextLabel(342, top, 760, top + 40, v ? v : "", 10)->SetFont(321, -1);
    };
    const YMissionDesc& mission = s.currentMission;
    caption(167, "Mission:");
    value(160, mission.displayName);
    caption(197, "Mode:");
    value(190, ModeName(mission));
    caption(227, "Battle Camp:");
    value(220, level ? level->name2 : "");
    // A level with a single variant leaves no choice of weather, so the line is dropped.
    if (level && level->VariantCount() > 1) {
        caption(257, "Weather:");
        const YLevelEntry* v = level->Variant(r.levelVariant);
        value(250, v ? v->name : "");
    }
    AddTextLabel(342, 304, 512, 324, menuui::Text(kSub, "Pos/Driver"), 9);
    AddTextLabel(512, 304, 760, 324, menuui::Text(kSub, "Car"), 10);

    // The labels start empty and are kept in the table, so that a later refresh only changes their
    // text and creates no widgets.
    for (int32_t k = 0; k < kRows; ++k) {
        const int32_t y = 334 + 20 * k;
        table[k][0] = AddTextLabel(342, y, 372, y + 30, "", 9);
        table[k][1] = AddTextLabel(372, y, 512, y + 30, "", 9);
        table[k][2] = AddTextLabel(512, y, 760, y + 30, "", 10);
    }

    // The position in this list is the number stored in the profile, so reordering the entries
    // would change the meaning of saved choices.
    const char* sets[kControlSets] = {
        menuui::Text("controls plane", "Keyboard 1"), menuui::Text("controls plane", "Keyboard 2"),
        menuui::Text("controls plane", "Keyboard 3"), menuui::Text("controls plane", "Wheel"),
        menuui::Text("controls plane", "Gamepad 1"),  menuui::Text("controls plane", "Gamepad 2")};
    // The translated text becomes a snprintf format, so it goes through CheckedFormat with the
    // conversion expected here.
    const char* nameFormat = CheckedFormat(menuui::Text(kSub, "%s"), "%s");
    const int32_t players = r.GetLocalPlayerCount();
    YPlayerProfile* first = r.GetLocalProfile(0);
    std::snprintf(text, sizeof text, nameFormat, first && first->name ? first->name : "");
    controlsRow1 = new YOptionSelector(w, text, 0, kEvControls1, kEvControls1, 0);
    controlsRow1->SetOptions(30, 304, kControlSets, sets, nullptr);
    // Solo and split-screen play keep separate choices. HandleEvent applies the same two-player
    // test when it writes back; the two must agree or a choice lands in the wrong field.
    if (first)
        Select(controlsRow1, players == 2 ? first->startControlsSplitscreen0 : first->startControls);
    AddWidget(controlsRow1, 0);

    if (r.playType == 1) {
        YPlayerProfile* second = r.GetLocalProfile(1);
        std::snprintf(text, sizeof text, nameFormat, second && second->name ? second->name : "");
        controlsRow2 = new YOptionSelector(w, text, 0, kEvControls2, kEvControls2, 0);
        // Five sets are offered; a stored "Gamepad 2" is shown as it is.
        static const int32_t kOffered[kControlSets] = {1, 1, 1, 1, 1, 0};
        controlsRow2->SetOptions(30, 378, kControlSets, sets, kOffered);
        const int32_t stored = second ? second->startControlsSplitscreen1 : 0;
        // That entry is marked as not offered, so it is put into the index directly; other stored
        // values are held to the sets before it.
        if (stored == kControlsGamepad2)
            controlsRow2->index = kControlsGamepad2;
        else
            controlsRow2->SetSelection(std::clamp(stored, 0, kControlsGamepad2 - 1));
        AddWidget(controlsRow2, 0);
    } else if (r.curMission <= 19) {
        // Built for any play type but split screen. StartRace uses the same mission limit of 19,
        // so change both together.
        tutorBox = new YCheckBox(w, 30, 378, menuui::Text("graphics plane", "Tutor"), kEvTutor,
                                 first ? first->tutor.active : 0);
        AddWidget(tutorBox, 0);
    }
    // Comes last because SetRow writes through the label pointers without testing them.
    RefreshPlayers();
}

void YReadyToGoPlane::SetRow(int32_t row, int32_t number, const char* driver, const std::string& car)
{
    if (row < 0 || row >= kRows)
        return;
    // Stays empty unless the number is positive, so -1 with empty texts clears a row.
    char n[16] = "";
    if (number > 0)
        std::snprintf(n, sizeof n, "%d.", static_cast<int>(number));
    table[row][0]->SetText(n);
    table[row][1]->SetText(driver ? driver : "");
    table[row][2]->SetText(car.c_str());
}

void YReadyToGoPlane::RefreshPlayers()
{
    if (!menuHost)
        return;
    const YRaceSession& s = menuHost->Session();
    const YPlayerRoster& r = s.roster;
    if (r.playType == 2) {
        const YNetSession& net = s.net;
        bool own = false;
        // Looks for this computer's own record, which decides whether the session's list can be
        // shown yet.
        for (const auto& rec : net.players)
            own = own || rec->sessionId == net.sessionId;
        if (net.state == YNetSessionIf::kLocal || net.state == YNetSessionIf::kIdle || !own) {
            // No own record yet: this computer's drivers.
            const YPlayerProfile* p = r.GetLocalProfile(0);
            if (p)
                SetRow(0, 1, p->name, CarText(s, p->curCar, p->curCarVariant));
            return;
        }
        // The own record first, then the others in the session's order.
        int32_t row = 0;
        // The first pass takes only the own record and stops there; the second takes all the
        // others. With sessions 4, 7 and 9 and 7 as our own, the rows read 7, 4, 9.
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& rec : net.players) {
                if ((rec->sessionId == net.sessionId) != (pass == 0) || row >= kRows)
                    continue;
                SetRow(row, row + 1, rec->playerName.c_str(), CarText(s, rec->carIndex, rec->carVariant));
                ++row;
                if (pass == 0)
                    break;
            }
        // Blanks the rest, so a player who has left does not linger in the table.
        for (; row < kRows; ++row)
            SetRow(row, -1, "", "");
        return;
    }
    // Local drivers fill the first rows and opponents follow. With 2 local drivers, row index 2
    // shows opponent 0, which is why k below subtracts the local count.
    const int32_t local = std::clamp(r.GetLocalPlayerCount(), 0, 2);
    const int32_t opponents = std::clamp(r.aiCount, 0, YPlayerRoster::kMaxOpponents);
    const int32_t n = local + opponents;
    if (n > kRows)
        YLog("menu", "ready to go: %d drivers, the table shows %d", static_cast<int>(n), kRows);
    for (int32_t i = 0; i < n && i < kRows; ++i) {
        if (i < local) {
            const YPlayerProfile* p = r.GetLocalProfile(i);
            SetRow(i, i + 1, p ? p->name : "", p ? CarText(s, p->curCar, p->curCarVariant) : "");
        } else {
            const int32_t k = i - local;
            const YPlayerProfile* p = r.FindProfileById(r.aiDriverIds[k]);
            // The car comes from the roster, not the profile, so it is shown even when the driver
            // is not found.
            SetRow(i, i + 1, p ? p->name : "", CarText(s, r.aiCars[k], r.aiVariants[k]));
        }
    }
}

void YReadyToGoPlane::StartRace()
{
    YRaceSession& s = menuHost->Session();
    YPlayerRoster& r = s.roster;
    // A failed check ends the start before the session is touched.
    if (!CheckControls(*menuHost, this))
        return;
    YPlayerProfile* first = r.GetLocalProfile(0);
    // Points into the profile rather than copying it, so the profile has to outlive its use by the
    // session. Split screen, a mission above 19, a missing profile or an unticked box all give
    // null.
    s.tutor = r.playType == 1 || r.curMission > 19 || !first || !first->tutor.active ? nullptr : &first->tutor;
    if (r.playType < 0)
        return;
    if (r.playType <= 1) {
        // The mode request is set before done ends the menu state, so the request is in place when
        // the state is left.
        if (ownerState) {
            ownerState->modeRequest->Set(4);
            ownerState->done = 1;
        }
        return;
    }
    if (r.playType != 2 || s.net.state != 0)
        return;
    // The 1 added is this computer itself: one client makes two players and passes, none brings up
    // the warning.
    if (s.net.ClientCount() + 1 < 2) {
        ShowMessageBox(
            menuHost, this, 1, 0, menuui::Text("message box", "Warning"), "%s",
            menuui::Text("servers plane", "At least two players have to participate in game simultaneously"));
        return;
    }
    if (host)
        host->Events()->Post(3258);
}

int32_t YReadyToGoPlane::HandleEvent(const YEvent& e)
{
    if (!menuHost)
        return 0;
    YRaceSession& s = menuHost->Session();
    YPlayerRoster& r = s.roster;
    switch (e.id) {
    case kEvLayout:
        if (layoutRow)
            r.splitLayout = layoutRow->GetSelection();
        return 1;
    case kEvControls1:
        if (YPlayerProfile* p = r.GetLocalProfile(0)) {
            if (r.GetLocalPlayerCount() == 2)
                p->startControlsSplitscreen0 = controlsRow1->GetSelection();
            else
                p->startControls = controlsRow1->GetSelection();
        }
        return 1;
    case kEvControls2:
        if (YPlayerProfile* p = r.GetLocalProfile(1); p && controlsRow2)
            p->startControlsSplitscreen1 = controlsRow2->GetSelection();
        return 1;
    case kEvTutor:
        if (YPlayerProfile* p = r.GetLocalProfile(0); p && tutorBox)
            p->tutor.active = tutorBox->checked;
        return 0;
    case kEventEscape:
        menuui::Click(menuHost);
        [[fallthrough]];
    case 3340:
        // A network game's Back takes every computer back with the session.
        if (r.playType == 2) {
            if (s.net.State() == YNetSessionIf::kServer)
                s.net.PostMessageToAll(3366, 0, 0);
        } else if (r.playType >= 0 && r.playType <= 1 && host) {
            host->Events()->Post(3366);
        }
        return 1;
    case kEventEnter:
        menuui::Click(menuHost);
        [[fallthrough]];
    case 3310:
        StartRace();
        return 1;
    // Taken without any action.
    case 3023:
        return 1;
    // The players may have changed, so the table is rebuilt from the current session.
    case 3045:
        RefreshPlayers();
        return 1;
    default:
        return 0;
    }
}
