/*
 * Keeps a level's items in one linked list per kind and chooses which of them a mission uses. Push
 * fills the lists, then SetupMissionItems counts them, copies them to allItems and fills
 * selectedItems, either by a seeded draw or from a written list of checkpoint numbers. The
 * selected items are also entered in the level grids when there are any. During play, FindTouched
 * yields an index into the selection, which TakeItem and RespawnItem accept. The arrays can be
 * longer than their contents, so the counts decide how many entries are valid.
 */
#include "race/YItemLists.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/YLog.h"
#include "race/YLevelEnv.h"
#include "race/YMissionDesc.h"
#include "render/YTextureManager.h"
#include "scene/YLevelGrids.h"
#include "scene/YSceneNode.h"

namespace {

// A pick-up kind of the level start: its mission count, the level's default
// for a negative count (-1: all of them) and whether it is ammunition.
struct PickupKind {
    int32_t kind;
    int32_t missionCount;
    int32_t levelDefault;
    bool ammunition;
};

// In selection order.
constexpr PickupKind kPickups[] = {
    {kItemTurbo, kMisNumItemTurbo, kEnvItemTurbo, false},
    {kItemHealth, kMisNumItemHealth, kEnvItemHealth, false},
    {kItemInvisibility, kMisNumItemInv, kEnvItemInv, false},
    {kItemDamageSphere, kMisNumDamageSpheres, -1, false},
    {kItemGun, kMisNumItemWeaponGun, kEnvItemWeaponGun, true},
    {kItemRocket, kMisNumItemWeaponRocket, kEnvItemWeaponRocket, true},
    {kItemAutoRocket, kMisNumItemWeaponAutoRocket, kEnvItemWeaponAutoRocket, true},
    {kItemBomb, kMisNumItemWeaponBomb, kEnvItemWeaponBomb, true},
    {kItemElectric, kMisNumItemWeaponElectric, kEnvItemWeaponElectric, true},
};

const PickupKind* FindPickup(int32_t kind)
{
    for (const PickupKind& p : kPickups) {
        if (p.kind == kind)
            return &p;
    }
    return nullptr;
}

// A negative mission count still means used, since it asks for the default number; only zero turns
// the kind off. Ammunition also needs a mission whose cars carry guns.
bool PickupUsed(const PickupKind& p, const YMissionDesc& m)
{
    return m.IntValue(p.missionCount) != 0 && (!p.ammunition || m.IntValue(kMisCarWithGuns) != 0);
}

// Grows an array to n entries, a new zeroed one when it is too small.
void Reserve(std::vector<YItemNode*>& a, int32_t n)
{
    // Growing discards the old entries and a larger array is never shrunk, so callers refill it
    // and rely on the counts.
    if (static_cast<int32_t>(a.size()) < n)
        a.assign(static_cast<size_t>(n), nullptr);
}

}  // namespace

void YItemLists::ClearHeads()
{
    for (int k = 0; k < kKinds; ++k) {
        heads[k] = nullptr;
        // The arrays point at the last level's items: none of them is kept.
        counts[k] = Counts{};
        std::fill(selectedItems[k].begin(), selectedItems[k].end(), nullptr);
        std::fill(allItems[k].begin(), allItems[k].end(), nullptr);
    }
    currentCheckpoint = -1;
}

// Adds at the front, so items pushed as A, B, C are walked as C, B, A; allItems later takes over
// that order.
bool YItemLists::Push(YItemNode* item)
{
    const int32_t k = item->rec.kind;
    if (k < 0 || k >= kKinds)
        return false;
    // An item entered twice would make its list a cycle.
    UnlinkFromKindList(heads[k], item);
    item->nextInKind = heads[k];
    heads[k] = item;
    return true;
}

// Follows the address of each link rather than the item before it, so removing the head needs no
// special case. An item that is not in the list gives null and is left unchanged.
YItemNode* YItemLists::UnlinkFromKindList(YItemNode*& head, YItemNode* item)
{
    YItemNode** link = &head;
    while (*link && *link != item)
        link = &(*link)->nextInKind;
    if (!*link)
        return nullptr;
    *link = item->nextInKind;
    item->nextInKind = nullptr;
    return item;
}

void YItemLists::SetupMissionItems(const YMissionDesc& mission, const YLevelEnv& env, uint32_t gameSeed,
                                   YLevelGrids* grids, YTextureManager* textures)
{
    // Stored first because ActivateRandomItems and EnterSelected read these members further down.
    m_seed = gameSeed;
    m_grids = grids;
    // The batch stays open across all the visuals created below, so a return added before the end
    // would leave it unclosed.
    if (textures)
        textures->BeginBatch();
    const int32_t mode = mission.IntValue(kMisGameMode);
    const bool launchers = mission.IntValue(kMisLaunchersMode) != 0;
    const bool stations = mission.IntValue(kMisEnergyStation) != 0;

    // The first pass creates visuals, resets states and counts. It must finish before the arrays
    // are sized by the totals and before the draws, which take state 0 to mean free.
    for (int32_t k = 0; k < kKinds; ++k) {
        const PickupKind* p = FindPickup(k);
        const bool used = (p && PickupUsed(*p, mission)) || (k == kItemArena && mode == kModeArena);
        const bool placeOnly =
            ((k == kItemGunTurret || k == kItemRocketTurret) && launchers) || (k == kItemEnergyStation && stations);
        int32_t n = 0;
        for (YItemNode* it = heads[k]; it; it = it->nextInKind, ++n) {
            if (used || placeOnly) {
                it->CreateVisual();
                if (it->node && it->node->firstChild)
                    it->node->firstChild->AddToWorld(nullptr, nullptr, true);
                // Pick-ups and arenas start inactive until a selection activates them; turret and
                // station places skip this and just get their visual.
                if (used)
                    it->SetActive(0);
            }
            it->SetState(0);
        }
        counts[k].total = n;
        counts[k].selected = 0;
    }
    for (int32_t k = 0; k < kKinds; ++k) {
        Reserve(allItems[k], counts[k].total);
        int32_t i = 0;
        for (YItemNode* it = heads[k]; it; it = it->nextInKind)
            allItems[k][static_cast<size_t>(i++)] = it;
    }

    if (mode == kModeArena)
        ActivateRandomItems(kItemArena, 1, true);
    for (const PickupKind& p : kPickups) {
        if (!PickupUsed(p, mission))
            continue;
        int32_t wanted = mission.IntValue(p.missionCount);
        // With a mission count of -1 a turbo takes the level's value, while damage spheres ask for
        // 10000, which the draw cuts down to the number present.
        if (wanted < 0)
            wanted = p.levelDefault < 0 ? 10000 : static_cast<int32_t>(env.Value(p.levelDefault));
        ActivateRandomItems(p.kind, wanted, true);
    }
    if (mode == kModeLap) {
        // The level's written order comes first; only when it selects nothing are the checkpoints
        // taken by their numbers.
        ActivateItemsById(env.checkDesc);
        Counts& c = counts[kItemCheckpoint];
        if (c.selected == 0) {
            std::vector<YItemNode*>& sel = selectedItems[kItemCheckpoint];
            Reserve(sel, c.total);
            // The rules keep a passed mark for at most 300 checkpoints.
            const int32_t n = std::min(c.total, kMaxCheckpoints);
            if (n < c.total)
                YLog("item", "%d checkpoints, %d of them selected", c.total, n);
            for (int32_t i = 0; i < n; ++i) {
                YItemNode* it = allItems[kItemCheckpoint][static_cast<size_t>(i)];
                it->CreateVisual();
                sel[static_cast<size_t>(i)] = it;
            }
            c.selected = n;
            // The call inside ActivateItemsById entered nothing, as the selection was empty then,
            // so no checkpoint goes into the grids twice.
            EnterSelected(kItemCheckpoint);
            // Items with equal numbers keep their list order. Only the filled part is sorted, as
            // entries beyond it may be null.
            std::stable_sort(sel.begin(), sel.begin() + c.selected,
                             [](const YItemNode* a, const YItemNode* b) { return a->rec.number < b->rec.number; });
        }
        if (c.selected > 0) {
            // Lap mode 1 runs the route backwards: 1, 2, 3 becomes 3, 2, 1, and index 0 is then
            // checkpoint 3.
            if (mission.IntValue(kMisLapMode) == 1)
                std::reverse(selectedItems[kItemCheckpoint].begin(),
                             selectedItems[kItemCheckpoint].begin() + c.selected);
            currentCheckpoint = 0;
        } else {
            currentCheckpoint = -1;
        }
    } else if (mode == kModePick) {
        // In this mode the lap count holds the number of items to pick, with the level's value
        // used for zero or less.
        int32_t n = mission.IntValue(kMisLapCount);
        if (n <= 0)
            n = static_cast<int32_t>(env.Value(kEnvItem));
        ActivateRandomItems(kItemPick, std::min(n, kMaxPickItems), true);
        // Pick items are not among the pick-up kinds, so the first pass gave them no visual.
        for (int32_t i = 0; i < counts[kItemPick].selected; ++i)
            selectedItems[kItemPick][static_cast<size_t>(i)]->CreateVisual();
    }
    ActivateRandomItems(kItemRescue, 10000, true);
    if (textures)
        textures->EndBatch(1);
}

// Tops the selection up to the wanted number, counting items already selected. When nothing needs
// adding it still rebuilds the array, enters the items in the grids and shows them if asked.
void YItemLists::ActivateRandomItems(int32_t kind, int32_t wanted, bool show)
{
    Counts& c = counts[kind];
    const int32_t n = std::min(wanted - std::max(c.selected, 0), c.total - c.selected);
    if (n < 0)
        return;
    std::vector<YItemNode*>& all = allItems[kind];
    // Restarted from the game seed on each call, so the same seed, items and counts give the same
    // selection.
    uint32_t state = m_seed ^ kSelectSeed;
    for (int32_t pick = 0; pick < n; ++pick) {
        state = state * 214013u + 2531011u;
        const int32_t free = c.total - c.selected;
        if (free <= 0)
            break;
        // r counts free items only. With 10 items, the first two taken and r = 2, the walk passes
        // items 2 and 3 and takes item 4.
        int32_t r = static_cast<int32_t>((state >> 16) & 0x7FFF) % free;
        for (int32_t i = 0; i < c.total; ++i) {
            YItemNode* it = all[static_cast<size_t>(i)];
            if (it->state != 0)
                continue;
            if (r-- == 0) {
                it->SetState(1);
                ++c.selected;
                break;
            }
        }
    }
    std::vector<YItemNode*>& sel = selectedItems[kind];
    Reserve(sel, c.selected);
    // Collected in allItems order, so the order of the draws leaves no trace in the selection.
    int32_t j = 0;
    for (int32_t i = 0; i < c.total; ++i) {
        YItemNode* it = all[static_cast<size_t>(i)];
        if (it->state != 0 && j < c.selected)
            sel[static_cast<size_t>(j++)] = it;
    }
    EnterSelected(kind);
    if (show) {
        for (int32_t i = 0; i < c.selected; ++i)
            sel[static_cast<size_t>(i)]->SetActive(1);
    }
}

void YItemLists::EnterSelected(int32_t kind)
{
    if (!m_grids)
        return;
    for (int32_t i = 0; i < counts[kind].selected; ++i) {
        YItemNode* it = selectedItems[kind][static_cast<size_t>(i)];
        // An item without a node falls back to the translation part of its own matrix.
        const float* p = it->node ? it->node->WorldPosition() : &it->world.m[9];
        m_grids->InsertItem(it, p, it->rec.radius);
    }
}

// Reads numbers separated by commas, each with an optional value in parentheses. "3(1.5), 7, x"
// selects 3 and 7 and stops at x. Unknown numbers are skipped without ending the list, and a
// repeated number is entered again, taking another place in the order.
void YItemLists::ActivateItemsById(const char* text)
{
    Counts& c = counts[kItemCheckpoint];
    std::vector<YItemNode*>& sel = selectedItems[kItemCheckpoint];
    Reserve(sel, c.total);
    // Never above the total, so the writes below stay inside the array sized just before.
    const int32_t capacity = std::min(c.total, static_cast<int32_t>(kMaxListedCheckpoints));
    const char* p = text ? text : "";
    auto skipSpace = [&]() {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
    };
    while (c.selected < capacity) {
        skipSpace();
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            break;
        int64_t id = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            // Stops growing once it reaches 65536, so the largest result is 655359 and the cast to
            // 32 bits cannot overflow, however many digits follow.
            if (id < 0x10000)
                id = id * 10 + (*p - '0');
            ++p;
        }
        skipSpace();
        // A value in parentheses is read past and not used.
        bool bad = false;
        if (*p == '(') {
            ++p;
            while (*p && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.'))
                ++p;
            if (*p == ')')
                ++p;
            else
                bad = true;
            skipSpace();
        }
        int32_t found = 0;
        if (YItemNode* it = FindItemById(static_cast<int32_t>(id), &found)) {
            it->SetState(1);
            sel[static_cast<size_t>(c.selected++)] = it;
        }
        // A missing closing parenthesis ends the list, but the number before it has already been
        // selected.
        if (bad || *p != ',')
            break;
        ++p;
    }
    EnterSelected(kItemCheckpoint);
}

// Goes on after the first match so that counter, which is added to and not reset, gets every
// duplicate. Among equal numbers the item pushed last wins, because it stands first in allItems.
YItemNode* YItemLists::FindItemById(int32_t id, int32_t* counter) const
{
    YItemNode* first = nullptr;
    const Counts& c = counts[kItemCheckpoint];
    for (int32_t i = 0; i < c.total && i < static_cast<int32_t>(allItems[kItemCheckpoint].size()); ++i) {
        YItemNode* it = allItems[kItemCheckpoint][static_cast<size_t>(i)];
        if (it->rec.number != id)
            continue;
        if (!first)
            first = it;
        if (counter)
            ++*counter;
    }
    return first;
}

// Drops the random start places outside the arena, tested 3.5 units above their position. Without
// an arena all of them stay. Only the linked list changes here, not the counts or arrays.
void YItemLists::PruneArenaStartPlaces()
{
    const YItemNode* arena = heads[kItemArena];
    if (!arena)
        return;
    for (YItemNode* it = heads[kItemRandomStart]; it;) {
        // Read before unlinking, which clears the item's own link and would end the walk early.
        YItemNode* next = it->nextInKind;
        const float* w = it->node ? it->node->WorldPosition() : &it->world.m[9];
        const float p[3] = {w[0], w[1], w[2] + 3.5f};
        if (!arena->Contains(p, 0.0f))
            UnlinkFromKindList(heads[kItemRandomStart], it);
        it = next;
    }
}

YItemNode* YItemLists::SelectedAt(int32_t kind, int32_t index) const
{
    if (kind < 0 || kind >= kKinds || index < 0 || index >= counts[kind].selected ||
        index >= static_cast<int32_t>(selectedItems[kind].size()))
        return nullptr;
    return selectedItems[kind][static_cast<size_t>(index)];
}

// Returns the first match in selection order, or -1. Items with state 0, such as those taken, are
// passed over.
int32_t YItemLists::FindTouched(int32_t kind, const float p[3], float margin) const
{
    if (kind < 0 || kind >= kKinds)
        return -1;
    for (int32_t i = 0; i < counts[kind].selected; ++i) {
        const YItemNode* it = SelectedAt(kind, i);
        if (it && it->GetState() != 0 && it->Contains(p, margin))
            return i;
    }
    return -1;
}

// The item keeps its place in the selection, so the same index later brings it back through
// RespawnItem; state 0 hides it from FindTouched until then.
bool YItemLists::TakeItem(int32_t kind, int32_t index)
{
    YItemNode* it = SelectedAt(kind, index);
    if (!it)
        return false;
    it->BeginHide();
    it->SetState(0);
    return true;
}

bool YItemLists::RespawnItem(int32_t kind, int32_t index)
{
    YItemNode* it = SelectedAt(kind, index);
    if (!it)
        return false;
    it->BeginShow();
    it->SetState(1);
    return true;
}
