#pragma once
// YMenuPlane: the frame of every full-screen menu (background, title and
// status lines, Back and Next arrows, the main menu's six entries) and the
// controller of the menu flow. Content screens are child planes that post
// flow events; this handler opens the next content plane, sets the texts
// and the arrows, keeps the flow's history and finally asks for the race.
// The same class is the loading screen (mode -2), the in-game menu frame
// (0), the end-of-race frame (1) and the frame behind the network notices
// (3..11). Main thread only.

#include <cstdint>

#include "race/YLoadingScreen.h"
#include "state/YPlane.h"

class YAnimSpriteItem;
class YMenuHost;
class YRaceState;
class YScrollArrow;
class YTextLabel;
class YTextMenuItem;

class YMenuPlane : public YPlane, public YLoadingScreen {
public:
    static constexpr int kHistorySize = 10;
    static constexpr int kMainEntries = 6;
    /// Full length of the loading bar, menu units.
    static constexpr float kProgressLength = 780.0f;

    YMenuPlane(YMenuHost* host, int32_t mode);
    ~YMenuPlane() override;
    int32_t HandleEvent(const YEvent& event) override;

    /// The loading bar shows the fraction (clamped to 0..1) of its length.
    void SetProgress(const char* text, float fraction) override;
    void SetTitle(const char* text, bool fade = true);
    void SetStatus(const char* text);
    void ShowNext(int32_t show);
    void ShowBack(int32_t show);
    void ShowCorner(int32_t show);
    void SelectEntry(int32_t index);
    void SetBackdrop(int32_t backdropMode);
    /// In a network game on the server: the roster's choice to the clients.
    void SendGameSettings();
    /// In a network game: the session's choice into the roster.
    void ApplyGameSettings();
    /// Closes an in-game frame: the race resumes (with the countdown
    /// "Pause 3", "Pause 2", "Pause 1" when asked).
    void CloseInGame(int32_t countdown);

    /// A push onto a full history drops the oldest step.
    void PushHistory(uint32_t step);
    /// The race state while a race runs, else null.
    YRaceState* Race() const;

    const char* Title() const;
    const char* Status() const;
    /// The clip width of the loading bar's first key.
    float ProgressWidth() const;

    int32_t mode;
    uint32_t history[kHistorySize] = {};
    int32_t historyDepth = 0;
    int32_t backShown = 0, nextShown = 0, cornerShown = 1;
    int32_t selectedEntry = -1;
    int32_t backdropMode = 0;
    YScrollArrow* backArrow = nullptr;
    YScrollArrow* nextArrow = nullptr;
    YTextMenuItem* entries[kMainEntries] = {};

private:
    /// One step of the flow table: content, title and furniture.
    bool RunStep(uint32_t step);
    void ExitQuestion();
    void ResetToMainMenu();
    void CommitResults();
    /// "replay": the race again, on every computer of a network game.
    void AskForReplay();

    YMenuHost* menuHost;
    YTextLabel* titleLabel = nullptr;
    YTextLabel* statusLabel = nullptr;
    YAnimSpriteItem* titleItem = nullptr;
    YAnimSpriteItem* statusItem = nullptr;
    YAnimSpriteItem* decorationItem = nullptr;
    YAnimSpriteItem* backdropItem = nullptr;
    YAnimSpriteItem* cornerItem = nullptr;
    YAnimSpriteItem* backItem = nullptr;
    YAnimSpriteItem* nextItem = nullptr;
    YAnimSpriteItem* entryTiles[kMainEntries] = {};
    YAnimSpriteItem* progressItem = nullptr;
};
