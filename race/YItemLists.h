#pragma once
// YItemLists: the race session's pick-up items by kind (0..20): one list per
// kind of every item registered with the level (newest first, linked
// through the items), each kind's counts and its arrays of all items and of
// the selected ones (in play in this race). The mission item set-up fills
// the arrays and chooses the items at level start; the rules address an
// item in play as (kind, index into the kind's selected array).
//
// It also carries what the items ask of the race while they are built and
// animated: the level (item models, flare ids) and the race and
// application clocks. Main thread only.

#include <cstdint>
#include <vector>

#include "race/YItemNode.h"

class YLevel;
class YLevelEnv;
class YLevelGrids;
class YMissionDesc;
class YTextureManager;

class YDefencePlaces;
class YEffectsManager;
class YItemLists {
public:
    static constexpr int kKinds = kItemKindCount;
    /// At most this many checkpoints are taken from a checkpoint list.
    static constexpr int kMaxListedCheckpoints = 30;
    /// At most this many checkpoints are selected.
    static constexpr int kMaxCheckpoints = 300;
    /// At most this many items of a pick race.
    static constexpr int kMaxPickItems = 300;
    /// Mixed into the game seed for every random selection.
    static constexpr uint32_t kSelectSeed = 0x4343562;

    /// level may be null (no looks); the clocks are read when items animate.
    YItemLists(YLevel* level, const float* raceTime, const float* appClock)
        : m_level(level), m_raceTime(raceTime), m_appClock(appClock)
    {}

    struct Counts {
        int32_t total = 0;
        int32_t selected = 0;
    };

    /// Empties the 21 lists, counts and arrays (a new level, or a load
    /// taken back); the items themselves belong to the level's nodes.
    void ClearHeads();
    /// Pushes the item on the front of its kind's list; false for a kind
    /// outside 0..20.
    bool Push(YItemNode* item);
    /// Removes the item from a list; the item, or null when it was not in it.
    static YItemNode* UnlinkFromKindList(YItemNode*& head, YItemNode* item);

    /// The level start's item part: the looks of the kinds in play, every
    /// item hidden and unselected, then the mission's selection (arena
    /// centre, pick-ups, checkpoints, pick items, rescue zones) entered into
    /// grids (may be null) and shown. The batch of texture requests, when a
    /// manager is given, spans the whole set-up.
    void SetupMissionItems(const YMissionDesc& mission, const YLevelEnv& env, uint32_t gameSeed, YLevelGrids* grids,
                           YTextureManager* textures);
    /// Selects random unselected items of a kind until `wanted` are selected
    /// (or all are), refills the selected array, enters it into the grid and
    /// with show shows it.
    void ActivateRandomItems(int32_t kind, int32_t wanted, bool show);
    /// Selects the checkpoints named by a list "3, 1 (2.5), 2": at most the
    /// kind-0 total and 30; reading stops at a character that does not fit.
    void ActivateItemsById(const char* text);
    /// The first kind-0 item carrying the id, or null; counter grows by the
    /// number of kind-0 items that carry it.
    YItemNode* FindItemById(int32_t id, int32_t* counter) const;

    // Taking and bringing back (the rules' seam; the race posts and
    // handles event 3294 with the kind and the index).
    /// Index of the first selected item of the kind in play (state not 0)
    /// that contains p grown by margin; -1 when none (or a bad kind).
    int32_t FindTouched(int32_t kind, const float p[3], float margin) const;
    /// The selected item (kind, index), or null when either is out of range.
    YItemNode* SelectedAt(int32_t kind, int32_t index) const;
    /// A car takes the item: it fades out and leaves play. False for a bad
    /// kind or index.
    bool TakeItem(int32_t kind, int32_t index);
    /// Event 3294: the item fades in and is in play again. False for a bad
    /// kind or index.
    bool RespawnItem(int32_t kind, int32_t index);

    /// The arena's start places: every kind-2 item whose place, raised by
    /// 3.5, lies outside the first arena centre leaves its list.
    void PruneArenaStartPlaces();

    YItemNode* Head(int kind) const { return heads[kind]; }
    const std::vector<YItemNode*>& Selected(int kind) const { return selectedItems[kind]; }
    const std::vector<YItemNode*>& All(int kind) const { return allItems[kind]; }

    YLevel* Level() const { return m_level; }
    /// Builds the defences of the turret and station places; null: none.
    YDefencePlaces* defencePlaces = nullptr;
    /// Where the pick-ups' sparkle emitters take their particles; null:
    /// no sparkles.
    YEffectsManager* effects = nullptr;
    float RaceTime() const { return m_raceTime ? *m_raceTime : 0.0f; }
    float AppClock() const { return m_appClock ? *m_appClock : 0.0f; }

    YItemNode* heads[kKinds] = {};
    Counts counts[kKinds];
    /// The selected items, counts[k].selected entries in use; the vector's
    /// size is the array's capacity.
    std::vector<YItemNode*> selectedItems[kKinds];
    /// Every registered item in list order, counts[k].total entries in use.
    std::vector<YItemNode*> allItems[kKinds];
    /// The race's current checkpoint: 0 with selected checkpoints in a lap
    /// race, -1 without.
    int32_t currentCheckpoint = -1;

private:
    /// Enters the kind's selected items into the grid.
    void EnterSelected(int32_t kind);

    YLevel* m_level;
    const float* m_raceTime;
    const float* m_appClock;
    uint32_t m_seed = 0;  ///< the game seed of the running set-up
    YLevelGrids* m_grids = nullptr;
};
