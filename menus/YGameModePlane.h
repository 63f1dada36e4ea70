#pragma once
// YGameModePlane: the mission screen. Three rows of the first campaign's
// missions (game-mode icon, name coloured by status), the selected
// mission's status and its briefing fitted into a panel, and the demo's
// notice. Accepting checks the choice (the free-play rules, or the
// mission's status for every local player) and hands over to the menu's
// mission flow; Back returns to the driver choice. Main thread only.

#include <cstdint>

#include "state/YPlane.h"

class YMenuHost;
class YPixmapWidget;
class YPlayerProfile;
class YRichTextBox;
class YRowSelector;
class YTextLabel;
class YAnimSpriteItem;

class YGameModePlane : public YPlane {
public:
    static constexpr int32_t kRows = 3;
    static constexpr uint32_t kRowCommand = 3499;

    explicit YGameModePlane(YMenuHost* host);
    int32_t HandleEvent(const YEvent& event) override;

    /// Rows, status and briefing from the profile of local slot 0; the
    /// selected mission becomes the current mission.
    void RefreshMissions();
    /// Checks the choice; posts 3311 or shows a message. 1 when posted.
    int AcceptMission();
    /// In a network game: 3260 again in 500 ms.
    void PostNetworkNotice();
    /// The smallest status any local player holds for mission i (3 at most).
    int32_t ShownStatus(int32_t mission) const;
    /// The brevity level the briefing was fitted at.
    int32_t briefingLevel = 0;

    YRichTextBox* briefing = nullptr;
    YAnimSpriteItem* briefingItem = nullptr;
    YTextLabel* statusValue = nullptr;
    YRowSelector* rows = nullptr;
    YPixmapWidget* icons[kRows] = {};
    YTextLabel* names[kRows] = {};

private:
    YPlayerProfile* Profile() const;
    /// The campaign's mission index of the profile, clamped to the catalogue.
    int32_t SelectedMission() const;
    void Message(const char* english);
    YMenuHost* menuHost;
};
