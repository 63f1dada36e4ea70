#pragma once
// YDriverPlane: the driver screen (plane id 11). The player of the
// roster's current local slot picks one of up to eight human profiles and
// may create, rename or delete profiles; in split screen the screen is
// shown once per player and a profile the first player chose is not
// offered to the second. Main thread only.

#include <cstdint>

#include "state/YPlane.h"

class YMenuHost;
class YPlayerProfile;
class YRowSelector;
class YTextLabel;

class YDriverPlane : public YPlane {
public:
    static constexpr int32_t kRows = 8;

    explicit YDriverPlane(YMenuHost* host);
    int32_t HandleEvent(const YEvent& event) override;

    /// The rows from the roster; the current slot's profile selected.
    void FillList();
    /// The name-entry box: a new driver (0) or a rename of the selected (1).
    void OpenNameEntry(int32_t rename);
    /// Takes the entered name: creates or renames, or says why not.
    void CommitName();
    /// The selected row's profile, or null.
    YPlayerProfile* SelectedProfile() const;
    /// Asks before deleting the selected profile, or says why it may not go.
    void AskDelete();

    YTextLabel* rows[kRows] = {};
    int32_t rowProfile[kRows] = {};
    int32_t rowCount = 0;
    YRowSelector* selector = nullptr;
    int32_t selectedRow = 0;
    int32_t renaming = 0;
    char nameBuffer[256] = {};

private:
    /// A one-button box (title looked up in subsection "drivers plane").
    void Info(const char* title, const char* text);
    int32_t HumanCount() const;

    YMenuHost* menuHost;
};
