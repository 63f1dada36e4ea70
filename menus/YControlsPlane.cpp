/*
 * Edits the key bindings of six control sets and the settings of the wheel. All sets are held in
 * bindings, loaded from the config as key names and written back on a device change and on
 * destruction; the set on show is the roster's curStartControls, read through CurrentSet. Editing
 * goes in steps: RowClick chooses a row, StartCapture shows the prompt and posts a poll, Poll
 * repeats by a delayed event until HeldCode finds an input, and ApplyCapturedCode stores it.
 * ResetEditing ends that path and removes waiting polls.
 */
#include "menus/YControlsPlane.h"

#include <algorithm>
#include <cstdio>

#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "input/YInput.h"
#include "input/YInputKeys.h"
#include "input/YKeyState.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "menus/YMessageBoxPlane.h"
#include "race/YControlGlue.h"
#include "race/YPlayerRoster.h"
#include "race/YRaceSession.h"
#include "state/YStateHost.h"
#include "ui2d/YOptionSelector.h"
#include "ui2d/YRowSelector.h"
#include "ui2d/YScrollArrow.h"
#include "ui2d/YTextLabel.h"

namespace {

constexpr const char* kTexts = "controls plane";
constexpr const char* kCarControls = "car controls";
constexpr const char* kJoy = "joy";

const char* const kSetNames[YControlsPlane::kSets] = {"Keyboard 1", "Keyboard 2", "Keyboard 3",
                                                      "Wheel",      "Gamepad 1",  "Gamepad 2"};
const char* const kForceNames[YControlsPlane::kForceSteps] = {"Disabled", "Weak", "Normal", "Strong", "Very Strong"};
const char* const kWheelLabels[YControlsPlane::kMaxNames] = {"Wheel A", "Wheel B", "Wheel C", "Wheel D"};
const char* const kPadLabels[YControlsPlane::kMaxNames] = {"Gamepad A", "Gamepad B", "Gamepad C", "Gamepad D"};

/// The "joy" subsection of a device set, null for a keyboard set.
const char* DeviceSubsection(int32_t set)
{
    return set == 3 ? "wheel" : set == 4 ? "gamepad1" : set == 5 ? "gamepad2" : nullptr;
}

/// The row's selection, clamped to its values (0 for an empty row).
int32_t Selection(const YOptionSelector* row)
{
    return row && row->count > 0 ? std::clamp(row->GetSelection(), 0, row->count - 1) : 0;
}

YOptionSelector* MakeRow(YWidgetHost* w, const char* caption, uint32_t command, int32_t x, int32_t y, int32_t count,
                         const char* const* names)
{
    YOptionSelector* row =
        new YOptionSelector(w, menuui::Text(kTexts, caption), 0, static_cast<int32_t>(command), 0, 0);
    row->SetOptions(x, y, count, names, nullptr);
    return row;
}

void Store(const YIntKey2& k, int32_t v) { yc->config.SetInt2(k.section, k.subsection, k.key, v); }

// Both values are row selections: sensitivity 0 to 20 stands for 0 to 100 % in fives, and force 0
// to 4 indexes kForceNames. The clamp keeps an out-of-range config value inside the rows.
int32_t StoredSensitivity() { return std::clamp(Read(yc->config, inputkeys::kWheelSensitivity), 0, 20); }
int32_t StoredForceType() { return std::clamp(Read(yc->config, inputkeys::kWheelForceType), 0, 4); }

}  // namespace

// Row order and action numbers differ: row 0, "Accelerate", edits action 2. The array runs
// parallel to kRowText, so a change of order in one needs the same change in the other.
const int32_t YControlsPlane::kRowAction[kRows] = {2, 3, 0, 1, 4, 7, 8, 9, 10, 5, 18, 11, 12};
const char* const YControlsPlane::kRowText[kRows] = {
    "Accelerate",  "Decelerate",  "Steer Left", "Steer Right",   "HandBrake",  "Turbo",    "Fire",
    "Next Weapon", "Prev Weapon", "Rescue",     "Change Camera", "HUD Toggle", "Rear View"};

YControlsPlane::YControlsPlane(YMenuHost* h) : YPlane(h ? h->StateHost() : nullptr), m_menuHost(h)
{
    YWidgetHost* w = WidgetHost();
    const char* sets[kSets];
    for (int32_t i = 0; i < kSets; ++i)
        sets[i] = menuui::Text(kTexts, kSetNames[i]);
    deviceRow = MakeRow(w, "Input Device", kEvDeviceRow, 34, 184, kSets, sets);
    AddWidget(deviceRow, 0);
    const char* noName[1] = {""};
    nameRow = MakeRow(w, "Name", kEvNameRow, 34, 246, 1, noName);
    nameRow->Hide();
    AddWidget(nameRow, 0);
    char percent[kSensitivitySteps][8];
    const char* percents[kSensitivitySteps];
    for (int32_t i = 0; i < kSensitivitySteps; ++i) {
        // The longest text, "100 %", takes 6 of the 8 bytes with its terminator.
        std::snprintf(percent[i], sizeof percent[i], "%d %%", static_cast<int>(i * 5));
        percents[i] = percent[i];
    }
    sensitivityRow = MakeRow(w, "Sensivity", kEvWheelRows, 34, 308, kSensitivitySteps, percents);
    sensitivityRow->SetSelection(2);
    AddWidget(sensitivityRow, 0);
    const char* forces[kForceSteps];
    for (int32_t i = 0; i < kForceSteps; ++i)
        forces[i] = menuui::Text(kTexts, kForceNames[i]);
    forceRow = MakeRow(w, "ForceFeedback", kEvWheelRows, 34, 370, kForceSteps, forces);
    forceRow->SetSelection(2);
    AddWidget(forceRow, 0);

    rowSelector = new YRowSelector(w, 381, 105, 760, 124);
    rowSelector->SetRowParam(kRows);
    rowSelector->SetSelectedRow(-1);
    AddWidget(rowSelector, 0);
    for (int32_t k = 0; k < kRows; ++k)
        AddTextLabel(391, 103 + 19 * k, 580, 125 + 19 * k, menuui::Text(kTexts, kRowText[k]), 9);
    for (int32_t k = 0; k < kRows; ++k)
        keyLabels[k] = AddTextLabel(580, 103 + 19 * k, 760, 125 + 19 * k, "", 9);
    prompt = AddTextLabel(381, 423, 728, 486, "", 8);
    prompt->Hide();
    auto button = [&](int32_t direction, int32_t x, int32_t y, const char* caption, uint32_t command, bool shown) {
        YScrollArrow* b =
            new YScrollArrow(w, direction, x, y, menuui::Text(kTexts, caption), static_cast<int32_t>(command));
        AddSpriteItem(b, 2);
        if (!shown)
            b->Hide();
        return b;
    };
    // This button shares its area with the four edit buttons, so it starts shown and they start
    // hidden; RowClick and ResetEditing swap them.
    defaultAllButton = button(1, 391, 420, "Default", kEvDefaultAll, true);
    setButton = button(0, 381, 420, "Set", kEvSet, false);
    removeButton = button(0, 561, 420, "Remove", kEvRemove, false);
    defaultButton = button(0, 381, 457, "Default", kEvDefault, false);
    continueButton = button(0, 561, 457, "Continue", kEvContinue, false);

    sensitivityRow->SetSelection(StoredSensitivity());
    forceRow->SetSelection(StoredForceType());
    // During a race the set comes from the current player's profile, and SelectDevice also opens
    // its controller. Outside a race curStartControls is used as it stands.
    if (InRace() && m_menuHost) {
        YPlayerRoster& roster = m_menuHost->Session().roster;
        const YPlayerProfile* p = roster.GetLocalProfile(roster.curSlot);
        SelectDevice(p ? p->startControls : 0);
        UpdateWheelRows();
        LoadBindings();
    }
    LoadBindings();
    RefreshLabels();
    nameRow->Hide();
}

YControlsPlane::~YControlsPlane()
{
    // Polls go first, so that no delayed event is left for a plane that is gone. The bindings are
    // saved before the running race loads its own again, and strength and sensitivity are set
    // before RefreshControlDevices. A sensitivity step of 10 becomes 10 * 0.05 = 0.5.
    RemovePolls();
    SaveBindings();
    if (CurrentSet() == kWheelSet)
        StoreWheelRows();
    if (!m_menuHost)
        return;
    YInput& input = m_menuHost->Input();
    input.ForgetDevices();
    if (InRace()) {
        m_menuHost->Bindings().Load();
        input.RefreshDevices();
        input.forceStrength = YInput::StrengthOfType(StoredForceType());
        input.steeringSensitivity = static_cast<float>(StoredSensitivity()) * 0.05f;
        RefreshControlDevices(m_menuHost->Session());
    }
}

bool YControlsPlane::InRace() const
{
    return m_menuHost && m_menuHost->StateHost()->IsRaceRunning() && !m_menuHost->MenuState();
}

// Clamped to 0 to 5, so callers can index bindings with the result directly. Without a menu host
// it is set 0.
int32_t YControlsPlane::CurrentSet() const
{
    return m_menuHost ? std::clamp(m_menuHost->Session().roster.curStartControls, 0, kSets - 1) : 0;
}

// --- The bindings ------------------------------------------------------------------

void YControlsPlane::LoadBindings()
{
    // Bindings are stored by key name, not by number. The default binding is turned into a name
    // too, so that FindKeyCode converts a stored text and a default in the same way.
    YConfig& cfg = yc->config;
    for (int32_t s = 0; s < kSets; ++s)
        for (int32_t a = 0; a < kActions; ++a) {
            const char* def = GetKeyName(YBindings::DefaultBinding(s, a), 1);
            bindings[s][a] =
                FindKeyCode(cfg.GetString2(kCarControls, YBindings::ControlSetName(s), YBindings::ActionName(a), def));
        }
}

void YControlsPlane::SaveBindings()
{
    YConfig& cfg = yc->config;
    for (int32_t s = 0; s < kSets; ++s)
        for (int32_t a = 0; a < kActions; ++a)
            cfg.SetString2(kCarControls, YBindings::ControlSetName(s), YBindings::ActionName(a),
                           GetKeyName(bindings[s][a], 1));
}

void YControlsPlane::SetKeyLabel(int32_t row, int32_t action)
{
    if (row < 0 || row >= kRows || action < 0 || action >= kActions)
        return;
    // The label follows the current set; an action whose code has no name gets the dashes.
    const char* name = GetKeyName(bindings[CurrentSet()][action], 1);
    char text[YTextLabel::kTextCapacity];
    if (*name)
        std::snprintf(text, sizeof text, "< %s >", name);
    else
        std::snprintf(text, sizeof text, "<---->");
    keyLabels[row]->SetText(text);
}

void YControlsPlane::RefreshLabels()
{
    deviceRow->SetSelection(CurrentSet());
    for (int32_t k = 0; k < kRows; ++k)
        SetKeyLabel(k, kRowAction[k]);
    UpdateWheelRows();
}

// Binds code to the edited row. The code is first cleared from every action of the set, including
// those without a row, so afterwards it drives one action: a key on "Fire" captured for "Turbo"
// leaves "Fire" at 0. ResetEditing must come after the store, because it sets editedRow to -1.
void YControlsPlane::ApplyCapturedCode(int32_t code)
{
    if (editedRow < 0 || editedRow >= kRows)
        return;
    int32_t* set = bindings[CurrentSet()];
    for (int32_t a = 0; a < kActions; ++a)
        if (set[a] == code)
            set[a] = 0;
    set[kRowAction[editedRow]] = code;
    RefreshLabels();
    ResetEditing();
    menuui::Click(m_menuHost);
}

void YControlsPlane::RemoveBinding()
{
    if (editedRow < 0 || editedRow >= kRows)
        return;
    bindings[CurrentSet()][kRowAction[editedRow]] = 0;
    RefreshLabels();
}

void YControlsPlane::DefaultBinding()
{
    if (editedRow < 0 || editedRow >= kRows)
        return;
    const int32_t s = CurrentSet(), a = kRowAction[editedRow];
    bindings[s][a] = YBindings::DefaultBinding(s, a);
    RefreshLabels();
}

void YControlsPlane::DefaultAllBindings()
{
    // Resets the set on show, and in it only the actions that have a row.
    const int32_t s = CurrentSet();
    for (int32_t a : kRowAction)
        bindings[s][a] = YBindings::DefaultBinding(s, a);
    RefreshLabels();
}

// --- Devices ---------------------------------------------------------------------

void YControlsPlane::Warn(const char* text)
{
    ShowMessageBox(m_menuHost, this, 1, 0, menuui::Text("message box", "Warning"), "%s", menuui::Text(kTexts, text));
}

void YControlsPlane::StoreWheelRows()
{
    Store(inputkeys::kWheelForceType, Selection(forceRow));
    Store(inputkeys::kWheelSensitivity, Selection(sensitivityRow));
}

// Makes set the current one and, for a wheel or gamepad, opens its controller. The roster takes
// the set even when no controller is found: the player then gets a warning, openDevice is negative
// and the name row is hidden.
void YControlsPlane::SelectDevice(int32_t set)
{
    if (!m_menuHost)
        return;
    YInput& input = m_menuHost->Input();
    YPlayerRoster& roster = m_menuHost->Session().roster;
    YConfig& cfg = yc->config;
    input.ForgetDevices();
    // Read before curStartControls changes, because the end of the method needs to know whether
    // the wheel set was the current one.
    const int32_t old = CurrentSet();
    if (set >= 0 && set < kWheelSet) {
        roster.curStartControls = set;
        openDevice = -1;
        nameRow->Hide();
    } else if (const char* sub = DeviceSubsection(set)) {
        const int wheels = set == kWheelSet ? 1 : 0;
        input.RefreshDevices();
        const YIntKey2* occurrence = inputkeys::DeviceOccurrenceKey(sub);
        // A name alone cannot tell two equal controllers apart, so the stored occurrence says
        // which of that name to take; a negative value counts as 0.
        openDevice = input.FindDevice(wheels, cfg.GetString2(kJoy, sub, inputkeys::kDeviceNameKey, ""),
                                      std::max(Read(cfg, *occurrence), 0));
        if (wheels)
            sensitivityRow->SetSelection(StoredSensitivity());
        roster.curStartControls = set;
        if (openDevice < 0) {
            Warn(wheels ? "There are no wheel device installed on that computer!"
                        : "There are no gamepad device installed on that computer!");
            nameRow->Hide();
        } else {
            if (!input.IsDeviceAttached(openDevice))
                Warn(wheels ? "Installed wheel devices are not attached to system"
                            : "Installed gamepad devices are not attached to system");
            input.OpenDevice(openDevice);
            if (wheels)
                forceRow->SetSelection(StoredForceType());
            // The labels stand for the controllers of the kind in list order.
            const int n = input.ListDevices(wheels, nullptr, input.DeviceCount());
            // There are labels for four controllers, so further ones are left out of the row.
            nameCount = std::min(n, kMaxNames);
            const char* labels[kMaxNames];
            for (int32_t i = 0; i < nameCount; ++i)
                labels[i] = menuui::Text(kTexts, wheels ? kWheelLabels[i] : kPadLabels[i]);
            nameRow->SetOptionsHere(std::max(nameCount, 1), labels, nullptr);
            const int place = input.PlaceAmongKind(wheels, openDevice);
            nameRow->SetSelection(place >= 0 && place < nameCount ? place : 0);
            if (n > 1)
                nameRow->Show();
            else
                nameRow->Hide();
        }
    }
    // The wheel rows are written here when the player leaves the wheel set; the destructor writes
    // them when the plane closes with the wheel still chosen.
    if (old == kWheelSet)
        StoreWheelRows();
    UpdateWheelRows();
}

void YControlsPlane::UpdateWheelRows()
{
    if (CurrentSet() != kWheelSet || !m_menuHost) {
        sensitivityRow->Hide();
        forceRow->Hide();
        return;
    }
    sensitivityRow->Show();
    YInput& input = m_menuHost->Input();
    YConfig& cfg = yc->config;
    // Looks the wheel up from the config and not through openDevice, because outside a race the
    // constructor comes here without having called SelectDevice.
    const int wheel = input.FindDevice(1, cfg.GetString2(kJoy, "wheel", inputkeys::kDeviceNameKey, ""),
                                       std::max(Read(cfg, inputkeys::kWheelOccurrence), 0));
    if (wheel >= 0 && input.IsDeviceUsable(wheel))
        forceRow->Show();
    else
        forceRow->Hide();
}

void YControlsPlane::NameRowChosen()
{
    const int32_t set = CurrentSet();
    const char* sub = DeviceSubsection(set);
    if (!m_menuHost || openDevice < 0 || !sub || nameCount <= 0)
        return;
    YInput& input = m_menuHost->Input();
    const int wheels = set == kWheelSet ? 1 : 0;
    const int32_t chosen = std::clamp(nameRow->GetSelection(), 0, nameCount - 1);
    // Choosing the controller that is already open needs no change, so the devices are not
    // forgotten and reopened.
    if (chosen == input.PlaceAmongKind(wheels, openDevice))
        return;
    const int device = input.NthDevice(wheels, chosen);
    if (device < 0)
        return;
    // An explicit choice: the device's name and which of that name it is.
    yc->config.SetString2(kJoy, sub, inputkeys::kDeviceNameKey, input.GetDeviceName(device));
    // Both keys are written before SelectDevice, which finds the controller from them.
    Store(*inputkeys::DeviceOccurrenceKey(sub), input.OccurrenceOfName(wheels, device));
    SelectDevice(set);
}

// --- Editing and capture -----------------------------------------------------------

void YControlsPlane::ShowEditButtons(bool show)
{
    for (YScrollArrow* b : {setButton, removeButton, defaultButton, continueButton})
        if (show)
            b->Show();
        else
            b->Hide();
}

void YControlsPlane::RemovePolls()
{
    // A poll may be waiting in the queue or still on its timer, so both places are cleared.
    if (YEventQueue* q = host ? host->Events() : nullptr) {
        q->RemoveById(kEvPoll);
        q->RemoveTimedById(kEvPoll);
    }
}

// Goes back to no row chosen: buttons and prompt return to their starting state and the capture
// stops. Callers that still need editedRow must use it before this call.
void YControlsPlane::ResetEditing()
{
    editedRow = -1;
    ShowEditButtons(false);
    defaultAllButton->Show();
    prompt->Hide();
    rowSelector->SetSelectedRow(-1);
    RemovePolls();
}

void YControlsPlane::RowClick()
{
    // A click on the rows stops a capture in progress. The first click on a row only opens its
    // edit buttons.
    prompt->Hide();
    RemovePolls();
    const int32_t row = rowSelector->selected;
    if (row != editedRow) {
        editedRow = row;
        ShowEditButtons(row >= 0);
        if (row >= 0)
            defaultAllButton->Hide();
    } else if (host) {
        host->Events()->Post(kEvSet);  // a second click on the row starts the capture
    }
}

void YControlsPlane::StartCapture()
{
    // Also covers a kEvSet that arrives while no row is chosen, which RowClick can post when both
    // row values are -1.
    if (editedRow < 0 || !m_menuHost)
        return;
    m_menuHost->Events()->Post(kEvPoll);
    // Keys held now count only after their release (the Enter that started
    // the capture does not bind itself).
    m_menuHost->CaptureKeys();
    HoldBackDevice();
    ShowEditButtons(false);
    const int32_t set = CurrentSet();
    prompt->SetText(menuui::Text(kTexts, set >= kWheelSet ? "Press Button or Key" : "Press a Key"));
    prompt->Show();
}

// Marks the buttons and axis halves that are already down when the capture starts, so a held
// button or a pressed pedal is not bound at once. The old marks are cleared before the device
// test, so none remain from an earlier capture.
void YControlsPlane::HoldBackDevice()
{
    for (bool& b : m_heldButtons)
        b = false;
    for (bool& h : m_heldHalves)
        h = false;
    if (openDevice < 0 || !m_menuHost)
        return;
    YInput& input = m_menuHost->Input();
    input.PollDevice(openDevice);
    for (int b = 0; b < 128; ++b)
        m_heldButtons[b] = input.GetButton(openDevice, b) & 0x80;
    for (int half = 0; half < 16; ++half)
        m_heldHalves[half] = input.GetAxis(openDevice, half) > 0.5f;
}

// Returns the code of one input that is down, or 0. Keyboard keys come first, lowest code first,
// then a button, then an axis half; keys and buttons without a name are passed over. m_menuHost is
// used without a test, so the caller must check it, as Poll does.
int32_t YControlsPlane::HeldCode()
{
    const YKeyState& keys = m_menuHost->Keys();
    for (int32_t k = 0; k < 256; ++k)
        if ((keys.keys[k] & 0x80) && *GetKeyName(k, 1))
            return k;
    if (openDevice < 0)
        return 0;
    YInput& input = m_menuHost->Input();
    input.PollDevice(openDevice);
    // A mark falls once its input is let go, and from then on a new press counts. An input held
    // since the start of the capture therefore has to be seen released in one poll before it can
    // be bound.
    for (int b = 0; b < 128; ++b)
        if (!(input.GetButton(openDevice, b) & 0x80))
            m_heldButtons[b] = false;
    for (int half = 0; half < 16; ++half)
        if (!(input.GetAxis(openDevice, half) > 0.5f))
            m_heldHalves[half] = false;
    const int b = input.GetPressedButton(openDevice);
    if (b >= 0 && !m_heldButtons[b] && *GetKeyName(kInputCodeButtonFirst + b, 1))
        return kInputCodeButtonFirst + b;
    for (int half = 0; half < 16; ++half)
        if (!m_heldHalves[half] && input.GetAxis(openDevice, half) > 0.5f)
            return kInputCodeAxisFirst + half;
    return 0;
}

void YControlsPlane::Poll()
{
    const int32_t code = editedRow >= 0 && m_menuHost ? HeldCode() : 0;
    // Finding a code ends the polling, as this branch posts no new poll.
    if (code) {
        capturedCode = code;
        if (code != 1)  // Esc is never bound: its own event ends the editing
            ApplyCapturedCode(code);
        return;
    }
    // Removing earlier polls first leaves at most one waiting, so repeated starts do not add up to
    // faster polling.
    RemovePolls();
    if (host)
        host->Events()->PostDelayed(kEvPoll, kPollMs);
}

int32_t YControlsPlane::HandleEvent(const YEvent& e)
{
    YEventQueue* q = host ? host->Events() : nullptr;
    switch (e.id) {
    case kEventEscape:
        menuui::Click(m_menuHost);
        // Escape leaves the plane only when no row is being edited; otherwise it just ends the
        // editing.
        if (editedRow < 0) {
            if (q)
                q->Post(3519);
        } else {
            ResetEditing();
        }
        return 1;
    case kEventEnter:
        // While the prompt shows, Enter does not start the capture again, so the poll can bind it
        // like another key.
        if (editedRow < 0 || prompt->visible)
            return 0;
        menuui::Click(m_menuHost);
        StartCapture();
        return 1;
    case 3340:
        if (q)
            q->Post(3519);
        return 1;
    case kEvDeviceRow:
        // The order matters: the edits are saved before LoadBindings, which would otherwise bring
        // the old values back from the config. ResetEditing comes first, so no capture runs on
        // into the new set.
        ResetEditing();
        SaveBindings();
        SelectDevice(Selection(deviceRow));
        LoadBindings();
        RefreshLabels();
        UpdateWheelRows();
        return 1;
    case kEvNameRow:
        NameRowChosen();
        return 1;
    case kEvSet:
        StartCapture();
        return 1;
    case kEvPoll:
        Poll();
        return 1;
    case kEvRemove:
        // The binding is changed before ResetEditing, which clears the editedRow that it needs.
        RemoveBinding();
        ResetEditing();
        return 1;
    case kEvDefault:
        DefaultBinding();
        ResetEditing();
        return 1;
    case kEvContinue:
        ResetEditing();
        return 1;
    case kEvDefaultAll:
        DefaultAllBindings();
        return 1;
    case kEvRowClick:
        RowClick();
        return 0;
    default:
        return 0;
    }
}
