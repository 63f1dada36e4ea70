#pragma once
// YChoicePlane: a content screen offering a short column of captioned
// arrow buttons, each posting one flow event to the menu frame. One class
// serves the mode choice (plane id 4), the multi-player mode choice (8, no
// entries), the options choice (14), the in-game menu (23) and the
// end-of-game menu (24); the last two show the current mission's panel.
// Main thread only.

#include <cstdint>

#include "state/YPlane.h"

class YMenuHost;
class YRichTextBox;
class YScrollArrow;
class YSpriteGroup;

class YChoicePlane : public YPlane {
public:
    static constexpr int kMaxEntries = 5;

    YChoicePlane(YMenuHost* host, int32_t planeId);
    int32_t HandleEvent(const YEvent& event) override;

    /// Creates the entry button at list position index.
    void AddEntry(int32_t index, uint32_t event, const char* caption);
    /// Where entry i of n sits on plane id planeId.
    static void EntryPlace(int32_t planeId, int32_t n, int32_t i, int32_t* x, int32_t* y);

    YScrollArrow* entries[kMaxEntries] = {};
    uint32_t entryEvents[kMaxEntries] = {};
    int32_t entryCount = 0;
    int32_t planeKind;
    YSpriteGroup* missionPanel = nullptr;
    YRichTextBox* briefing = nullptr;

private:
    void BuildMissionPanel();
    void Back();

    YMenuHost* menuHost;
};
