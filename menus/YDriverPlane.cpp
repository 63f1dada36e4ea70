/*
 * Lets a player slot choose its driver from the human profiles of the roster, and create, rename
 * or delete them. FillList rebuilds the rows and the row-to-profile map that SelectedProfile
 * reads, so a change to the roster's profiles must be followed by it. The highlighted driver is
 * written to the current slot at once, not on leaving. The dialogs answer later through
 * HandleEvent, which then runs CommitName or the deletion. With playType 1 the choice is made for
 * slot 0 first and then for slot 1.
 */
#include "menus/YDriverPlane.h"

#include <algorithm>
#include <string>

#include "core/YEventQueue.h"
#include "core/YStr.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "menus/YMessageBoxPlane.h"
#include "platform/PlatFile.h"
#include "race/YRaceSession.h"
#include "state/YStateHost.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YRowSelector.h"
#include "ui2d/YScrollArrow.h"
#include "ui2d/YTextLabel.h"

namespace {

constexpr const char* kSub = "drivers plane";
constexpr int32_t kRowHeight = 23;
constexpr uint32_t kEventDeleteConfirmed = 3197;

const char* Text(const char* english) { return menuui::Text(kSub, english); }

// Null or blank text gives an empty string. For "  Ann " the first kept index is 2 and the last 4,
// so 4 - 2 + 1 = 3 characters remain.
std::string Trimmed(const char* text)
{
    std::string s = text ? text : "";
    const char* space = " \t\r\n\f\v";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

}  // namespace

YDriverPlane::YDriverPlane(YMenuHost* h) : YPlane(h ? h->StateHost() : nullptr), menuHost(h)
{
    YWidgetHost* w = WidgetHost();
    const uint32_t white = host ? host->MenuColorWhite() : 0xFFFFFF;
    AddWidget(new YPixmapWidget(w, 3123, 35, 197), 0);
    YTextLabel* title = AddTextLabel(73, 182, 363, 210, Text("PLAYERS"), 0);
    title->SetFont(321, 0);
    title->SetColor(white);
    selector = new YRowSelector(w, 73, 224, 363, 224 + kRowHeight);
    selector->command = 3497;
    AddWidget(selector, 0);
    // Row i spans 224 + 23i to 247 + 23i, row 2 being 270 to 293. The literal 247 is 224 plus
    // kRowHeight, so the two must change together to stay aligned with the selector.
    for (int32_t i = 0; i < kRows; ++i) {
        rows[i] = AddTextLabel(73, 224 + kRowHeight * i, 363, 247 + kRowHeight * i, "", 8);
        rows[i]->SetFont(320, 0);
        rows[i]->SetColor(white);
    }
    const struct {
        const char* caption;
        int32_t command;
    } kButtons[] = {{"Select", 3310}, {"New Driver", 3389}, {"Rename Driver", 3390}, {"Delete Driver", 3391}};
    int32_t y = 238;
    for (const auto& b : kButtons) {
        AddSpriteItem(new YScrollArrow(w, 1, 434, y, Text(b.caption), b.command), 2);
        y += 53;
    }
    if (host)
        host->Events()->Post(3342);
    selectedRow = 0;
    // Comes last because it writes to the selector and the row labels created above.
    FillList();
}

void YDriverPlane::FillList()
{
    selectedRow = 0;
    rowCount = 0;
    if (!menuHost)
        return;
    YPlayerRoster& roster = menuHost->Session().roster;
    const int32_t slot = std::clamp(roster.curSlot, 0, 1);
    const int32_t current = roster.slotProfileIds[slot];
    for (size_t i = 0; i < roster.profiles.size() && rowCount < kRows; ++i) {
        const YPlayerProfile& p = *roster.profiles[i];
        if (p.ai)
            continue;
        // A driver taken by a lower slot is left out. With slot ids {7, 7} and slot 1 current,
        // profile 7 gets no row, so no row matches the current id, selectedRow stays 0 and slot 1
        // receives the first remaining driver below.
        bool usedBelow = false;
        for (int32_t s = 0; s < slot; ++s)
            usedBelow |= roster.slotProfileIds[s] == p.id;
        if (usedBelow)
            continue;
        if (p.id == current)
            selectedRow = rowCount;
        // Rows and profile indices differ because of the skipped profiles: for human, AI, human,
        // row 1 maps to index 2.
        rowProfile[rowCount] = static_cast<int32_t>(i);
        rows[rowCount]->SetText(p.name);
        rows[rowCount]->Show();
        ++rowCount;
    }
    // An empty list selects -1; SelectedProfile then returns null and the slot keeps its old id.
    selector->SetRowParam(rowCount);
    selector->SetSelectedRow(rowCount > 0 ? selectedRow : -1);
    if (YPlayerProfile* p = SelectedProfile())
        roster.slotProfileIds[slot] = p->id;
    for (int32_t i = rowCount; i < kRows; ++i)
        rows[i]->Hide();
}

// Returns a pointer owned by the roster, or null when no row is valid. The index is checked
// against the current profile count because the map is only as recent as the last FillList.
YPlayerProfile* YDriverPlane::SelectedProfile() const
{
    if (!menuHost || selectedRow < 0 || selectedRow >= rowCount)
        return nullptr;
    const YPlayerRoster& roster = menuHost->Session().roster;
    const int32_t index = rowProfile[selectedRow];
    if (index < 0 || index >= static_cast<int32_t>(roster.profiles.size()))
        return nullptr;
    return roster.profiles[static_cast<size_t>(index)].get();
}

// Counts humans in the whole roster, including one that FillList hides because a lower slot uses
// it.
int32_t YDriverPlane::HumanCount() const
{
    if (!menuHost)
        return 0;
    const YPlayerRoster& roster = menuHost->Session().roster;
    return static_cast<int32_t>(
        std::count_if(roster.profiles.begin(), roster.profiles.end(), [](const auto& p) { return !p->ai; }));
}

// The title is looked up here, while the text must already be translated. It goes through "%s" so
// that a percent sign in it is not read as a format.
void YDriverPlane::Info(const char* title, const char* text)
{
    ShowMessageBox(menuHost, this, 1, 0, menuui::Text("message box", title), "%s", text);
}

void YDriverPlane::OpenNameEntry(int32_t rename)
{
    // Kept until the dialog finishes, when CommitName uses it to tell a rename from a new driver.
    renaming = rename;
    if (!menuHost)
        return;
    const YPlayerProfile* p = SelectedProfile();
    if (rename && !p)
        return;
    YPlane* made = menuHost->StateHost()->CreatePlane(YMessageBoxPlane::kBigId);
    if (!made)
        return;
    auto* box = static_cast<YMessageBoxPlane*>(made);
    AttachChild(box, 1);
    nameBuffer[0] = '\0';
    box->SetUpInput(Text(rename ? "Rename Driver" : "New Driver"), nameBuffer, rename ? (p->name ? p->name : "") : "");
}

void YDriverPlane::CommitName()
{
    if (!menuHost)
        return;
    YPlayerRoster& roster = menuHost->Session().roster;
    const std::string name = Trimmed(nameBuffer);
    YPlayerProfile* renamed = renaming ? SelectedProfile() : nullptr;
    if (renaming && !renamed)
        return;
    if (name.empty()) {
        ShowMessageBox(menuHost, this, 1, 0, Text("Info"), "%s", Text("Player has to have name"));
        return;
    }
    // Human names must be unique regardless of case. The renamed profile is excluded, so "bob" can
    // become "Bob". This runs before any profile is changed, so a refusal leaves the roster as it
    // was.
    for (const auto& p : roster.profiles)
        if (!p->ai && p.get() != renamed && p->name && plat::CompareNoCase(p->name, name) == 0) {
            const char* english = "Player '%s' currently exist";
            ShowMessageBox(menuHost, this, 1, 0, Text("Info"), CheckedFormat(Text(english), english), name.c_str());
            return;
        }
    // An AI driver gives way to a human: with the suffix untranslated, "Max" becomes "Max <AI>".
    const std::string suffix = Text(" <AI>");
    for (const auto& p : roster.profiles)
        if (p->ai && p.get() != renamed && p->name && plat::CompareNoCase(p->name, name) == 0)
            p->SetName((std::string(p->name) + suffix).c_str());
    const int32_t slot = std::clamp(roster.curSlot, 0, 1);
    if (!renamed) {
        const int32_t index = roster.CreateProfile(name.c_str());
        // Set before FillList so that the new driver is found as the current one and its row is
        // highlighted.
        roster.slotProfileIds[slot] = roster.profiles[static_cast<size_t>(index)]->id;
    } else if (!roster.RenameProfile(renamed, name.c_str())) {
        ShowMessageBox(menuHost, this, 1, 0, Text("Info"), "%s",
                       Text("The player's folder could not be renamed; it keeps its old folder."));
    }
    FillList();
    PostChanged();
}

// Only checks and asks; the profile is deleted when the confirmation event reaches HandleEvent.
void YDriverPlane::AskDelete()
{
    if (!menuHost)
        return;
    const YPlayerRoster& roster = menuHost->Session().roster;
    const YPlayerProfile* p = SelectedProfile();
    if (!p)
        return;
    const int32_t players = std::max(1, roster.localCount);
    const int32_t slot = std::clamp(roster.curSlot, 0, 1);
    const bool otherPlayers = players >= 2 && roster.slotProfileIds[1 - slot] == p->id;
    if (otherPlayers) {
        Info("Info!", Text("This player is chosen by the other player!"));
        return;
    }
    // Enough humans must remain for the local players: with two players, two humans give 2 - 1 < 2
    // and are refused, three are accepted.
    if (HumanCount() - 1 < players) {
        Info("Info!", Text(players == 1 ? "You cannot delete the last player!" : "You need at least two players"));
        return;
    }
    const char* english = "Do you really want to remove player:\n '%s'?";
    YMessageBoxPlane* box = ShowMessageBox(menuHost, this, 1, 1, menuui::Text("message box", "Caution!"),
                                           CheckedFormat(Text(english), english), p->name ? p->name : "");
    if (box)
        box->SetButtonCommand(0, kEventDeleteConfirmed, 0);
}

int32_t YDriverPlane::HandleEvent(const YEvent& e)
{
    YEventQueue* q = host ? host->Events() : nullptr;
    YPlayerRoster* roster = menuHost ? &menuHost->Session().roster : nullptr;
    switch (e.id) {
    case kEventEscape:
        menuui::Click(menuHost);
        [[fallthrough]];
    case 3340:
        if (roster && q) {
            // Going back from slot 1 returns to slot 0's choice instead of leaving the page;
            // confirming below mirrors this from slot 0 to slot 1.
            if (roster->playType == 1 && roster->curSlot == 1) {
                roster->SelectSlot(0);
                q->Post(3387);
            } else {
                q->Post(3325);
            }
        }
        return 1;
    case kEventEnter:
        menuui::Click(menuHost);
        [[fallthrough]];
    case 3310:
    case 3212:
        if (roster && q) {
            if (roster->playType == 1 && roster->curSlot == 0) {
                roster->SelectSlot(1);
                q->Post(3387);
            } else {
                q->Post(3333);
            }
        }
        return 1;
    case YMessageBoxPlane::kEventInputDone:
        CommitName();
        return 1;
    case kEventDeleteConfirmed:
        if (roster) {
            // The profile is looked up again on confirmation. FillList must follow, since deletion
            // can shift the stored indices and leave the slot with the deleted id.
            if (YPlayerProfile* p = SelectedProfile())
                roster->DeleteProfile(p);
            FillList();
        }
        return 1;
    case 3389:
        // The limit equals the number of rows, as FillList shows no more than that.
        if (HumanCount() >= kRows)
            Info("Info!", Text("You cannot add more players\n - please use existing ones!"));
        else
            OpenNameEntry(0);
        return 1;
    case 3390:
        OpenNameEntry(1);
        return 1;
    case 3391:
        AskDelete();
        return 1;
    case 3497: {
        const int32_t row = selector->selected;
        if (row < 0 || row >= rowCount)
            return 1;
        // Clicking the row already highlighted confirms it like Enter; clicking another row only
        // moves the choice.
        if (row == selectedRow) {
            if (q)
                q->Post(kEventEnter);
            return 1;
        }
        selectedRow = row;
        if (roster && SelectedProfile())
            roster->slotProfileIds[std::clamp(roster->curSlot, 0, 1)] = SelectedProfile()->id;
        return 1;
    }
    default:
        return 0;
    }
}
