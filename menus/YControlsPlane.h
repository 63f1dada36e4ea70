#pragma once
// YControlsPlane: the control settings (plane id 18). The player picks one
// of the six control sets (three keyboards, the wheel, two gamepads; the
// roster's curStartControls) and sees the binding of thirteen of its
// actions; a row is selected, then bound by pressing a key, a button or an
// axis (polled every 25 ms with event 3060), unbound or given its default;
// Default-all restores the thirteen. A code is bound to at most one action
// of a set. For the wheel two rows set the steering sensitivity and the
// force-feedback strength; for the wheel and the pads a name row picks one
// of several attached controllers of that kind, stored as its name and its
// occurrence among the controllers of that name.
//
// The bindings of all six sets are kept in section "car controls" (on a set
// change and on close), the device choice and the wheel's rows in "joy".
// Closed during a race it applies them to the race's cars. Main thread only.

#include <cstdint>

#include "input/YBindings.h"
#include "state/YPlane.h"

class YMenuHost;
class YOptionSelector;
class YRowSelector;
class YScrollArrow;
class YTextLabel;

class YControlsPlane : public YPlane {
public:
    static constexpr int32_t kSets = YBindings::kControlSets;
    static constexpr int32_t kActions = YBindings::kActions;
    static constexpr int32_t kRows = 13;
    static constexpr int32_t kWheelSet = 3;
    static constexpr int32_t kSensitivitySteps = 21;
    static constexpr int32_t kForceSteps = 5;
    static constexpr int32_t kMaxNames = 4;  ///< labels of the name row

    // Events.
    static constexpr uint32_t kEvDeviceRow = 3404;
    static constexpr uint32_t kEvWheelRows = 3430;
    static constexpr uint32_t kEvNameRow = 3431;
    static constexpr uint32_t kEvSet = 3432;
    static constexpr uint32_t kEvRemove = 3433;
    static constexpr uint32_t kEvDefault = 3434;
    static constexpr uint32_t kEvContinue = 3435;
    static constexpr uint32_t kEvDefaultAll = 3436;
    static constexpr uint32_t kEvRowClick = 3497;
    static constexpr uint32_t kEvPoll = 3060;
    static constexpr int kPollMs = 25;

    /// The action each list row edits, and the row's text.
    static const int32_t kRowAction[kRows];
    static const char* const kRowText[kRows];

    explicit YControlsPlane(YMenuHost* host);
    /// Saves the bindings and the wheel's rows; during a race the bindings,
    /// the devices, the force strength and the sensitivity are applied.
    ~YControlsPlane() override;
    int32_t HandleEvent(const YEvent& event) override;

    /// Makes set i current and opens its device. The stored device is not
    /// rewritten here: only a choice in the name row does that.
    void SelectDevice(int32_t set);
    void LoadBindings();
    void SaveBindings();
    void RefreshLabels();
    void UpdateWheelRows();
    void SetKeyLabel(int32_t row, int32_t action);
    /// Ends the editing of a row and any capture (its pending poll removed).
    void ResetEditing();
    void ApplyCapturedCode(int32_t code);
    void RemoveBinding();
    void DefaultBinding();
    void DefaultAllBindings();

    /// The set being edited (the roster's curStartControls, clamped).
    int32_t CurrentSet() const;

    YOptionSelector* deviceRow = nullptr;
    YOptionSelector* nameRow = nullptr;
    YOptionSelector* sensitivityRow = nullptr;
    YOptionSelector* forceRow = nullptr;
    YRowSelector* rowSelector = nullptr;
    YTextLabel* keyLabels[kRows] = {};
    YTextLabel* prompt = nullptr;
    YScrollArrow* defaultAllButton = nullptr;
    YScrollArrow* setButton = nullptr;
    YScrollArrow* removeButton = nullptr;
    YScrollArrow* defaultButton = nullptr;
    YScrollArrow* continueButton = nullptr;
    int32_t editedRow = -1;
    int32_t capturedCode = 0;
    int32_t bindings[kSets][kActions] = {};
    int32_t openDevice = -1;  ///< index in the input manager's list, -1 none
    int32_t nameCount = 0;    ///< labels on the name row

private:
    void StartCapture();
    void Poll();
    /// The first code held now: a key, else a button or a half-axis past its
    /// middle of the open device; 0 when none. Codes without a name do not
    /// count.
    int32_t HeldCode();
    void RowClick();
    void NameRowChosen();
    void ShowEditButtons(bool show);
    void StoreWheelRows();
    void RemovePolls();
    void Warn(const char* text);
    bool InRace() const;

    /// Controller inputs held when the capture started (a trigger resting
    /// past its middle, a button held): they count only after their release.
    void HoldBackDevice();
    bool m_heldButtons[128] = {};
    bool m_heldHalves[16] = {};
    YMenuHost* m_menuHost;
};
