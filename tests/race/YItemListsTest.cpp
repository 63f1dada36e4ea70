// The mission item set-up: the demo loop's and arena's items per kind, the
// checkpoint order from the level's list, the looks in place, and the
// selection rules on hand-made lists.
#include "race/YItemLists.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scene/YLevelGrids.h"
#include "scene/YSceneNode.h"
#include "tests/race/RaceLevelKit.h"

namespace {

// Parses "1,2,3" into its numbers.
std::vector<int> Numbers(const char* text)
{
    // Each round reads one number and then skips past the next comma. A trailing comma adds
    // nothing, while an empty field reads as 0: ",1" gives 0 and 1.
    std::vector<int> out;
    for (const char* p = text; *p;) {
        out.push_back(std::atoi(p));
        while (*p && *p != ',')
            ++p;
        if (*p == ',')
            ++p;
    }
    return out;
}

// Walks the chain itself instead of reading the counts, so a test can check one against the other.
int ListLength(const YItemLists& l, int kind)
{
    int n = 0;
    for (const YItemNode* it = l.Head(kind); it; it = it->nextInKind)
        ++n;
    return n;
}

TEST_F(RaceLevelTest, DemoLoopHasItsItemsPerKindAndSelectsThemForTheLapRace)
{
    ASSERT_EQ(LoadDemo("race1", "loop"), 1) << level.LastError();
    EXPECT_EQ(host.placeholders, 0);
    // The start places show that the two numbers differ: all four are in their list, yet the lap
    // race selects none of them.
    const struct {
        int kind, total, selected;
    } expected[] = {{kItemCheckpoint, 8, 8}, {kItemStart, 4, 0},  {kItemTurbo, 3, 3}, {kItemHealth, 2, 2},
                    {kItemGun, 2, 2},        {kItemRescue, 5, 5}, {kItemArena, 0, 0}, {kItemRandomStart, 0, 0}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.kind);
        EXPECT_EQ(ListLength(items, e.kind), e.total);
        EXPECT_EQ(items.counts[e.kind].total, e.total);
        EXPECT_EQ(items.counts[e.kind].selected, e.selected);
    }
    // Pick-ups in play carry their look, are shown and are in the item grid.
    for (int kind : {kItemTurbo, kItemHealth, kItemGun}) {
        for (int i = 0; i < items.counts[kind].selected; ++i) {
            YItemNode* it = items.Selected(kind)[static_cast<size_t>(i)];
            ASSERT_NE(it->node, nullptr);
            ASSERT_NE(it->node->firstChild, nullptr) << kind;
            EXPECT_EQ(it->state, 1);
            EXPECT_EQ(it->node->flags & YSceneNode::kHidden, 0u);
            EXPECT_GE(it->flareId, 0);
            // Asks for what lies in a box 0.2 wide about the item. The grid hands back untyped
            // pointers and may report neighbours too, so the result stays true once this item's
            // address has been seen.
            bool inGrid = false;
            const float* p = it->node->WorldPosition();
            const float lo[3] = {p[0] - 0.1f, p[1] - 0.1f, p[2] - 0.1f},
                        hi[3] = {p[0] + 0.1f, p[1] + 0.1f, p[2] + 0.1f};
            level.Grids().ItemGrid().ForEachInBox(lo, hi, [&](void* x) { inGrid = inGrid || x == it; });
            EXPECT_TRUE(inGrid);
        }
    }
    EXPECT_EQ(items.currentCheckpoint, 0);
    // A new level starts from empty lists; the level's nodes take the items.
    items.ClearHeads();
    level.Clear();
    for (int k = 0; k < YItemLists::kKinds; ++k) {
        EXPECT_EQ(items.Head(k), nullptr);
        EXPECT_EQ(items.counts[k].selected, 0);
    }
}

// A car at the edge of the loop's ground on any side, or falling past it,
// stands in a rescue zone; none reaches the road, its kerbs or the
// barriers outside it (the infield has a zone of its own).
TEST_F(RaceLevelTest, DemoLoopsRescueZonesSurroundItsGroundAndLeaveTheRoadFree)
{
    ASSERT_EQ(LoadDemo("race1", "loop"), 1) << level.LastError();
    // True as soon as one selected rescue item contains the point; both loops below ask it, the
    // first expecting a zone and the second none.
    auto inZone = [&](const float p[3]) {
        for (int i = 0; i < items.counts[kItemRescue].selected; ++i)
            if (items.Selected(kItemRescue)[static_cast<size_t>(i)]->Contains(p, 2.0f))
                return true;
        return false;
    };
    const float outside[][3] = {{130, 0, 0},     {-130, 10, -2},   {0, 122, 1},     {20, -122, 0},
                                {131, 121, -50}, {-132, -122, 20}, {129, -60, -40}, {-128, -5, 3}};
    for (const auto& p : outside)
        EXPECT_TRUE(inZone(p)) << p[0] << " " << p[1] << " " << p[2];
    for (float s = 0; s < DemoLoopLength(); s += 2.0f) {
        float c[2], t[2];
        DemoLoopAt(s, c, t);
        for (float d : {-17.0f, 0.0f, 7.0f}) {  // the outer barriers, the middle, the inner kerb
            // (-t[1], t[0]) is the direction of travel turned a quarter to the left, so a positive
            // d goes left of the centre line and a negative one right. Heading along +x, d = 7
            // adds 7 to y.
            const float p[3] = {c[0] - d * t[1], c[1] + d * t[0], 1.0f};
            EXPECT_FALSE(inZone(p)) << s << " " << d;
        }
    }
}

TEST_F(RaceLevelTest, DemoLoopCheckpointsFollowTheLevelsListInLapOrder)
{
    ASSERT_EQ(LoadDemo("race1", "loop"), 1) << level.LastError();
    // The list is the level section's own key; without it every checkpoint
    // sorted by number would give the same order.
    ASSERT_STREQ(env.checkDesc, "1,2,3,4,5,6,7,8");
    const std::vector<int> order = Numbers(env.checkDesc);
    // Stops the test on a mismatch, because the loop below indexes the selection by the length of
    // the list.
    ASSERT_EQ(items.counts[kItemCheckpoint].selected, static_cast<int>(order.size()));
    // Below any distance along the lap, so the first checkpoint passes even at 0.
    float last = -1.0f;
    for (size_t i = 0; i < order.size(); ++i) {
        const YItemNode* it = items.Selected(kItemCheckpoint)[i];
        EXPECT_EQ(it->rec.number, order[i]);
        EXPECT_FLOAT_EQ(it->rec.radius, 10.0f);
        // Lap order: the checkpoints advance along the centre line from the
        // lap's start.
        const float* p = it->node->WorldPosition();
        // Finds the place on the centre line nearest to the checkpoint by trying every half unit.
        float best = 1e9f, bestS = 0;
        for (float s = 0; s < DemoLoopLength(); s += 0.5f) {
            float c[2], t[2];
            DemoLoopAt(s, c, t);
            const float d = std::hypot(c[0] - p[0], c[1] - p[1]);
            if (d < best) {
                best = d;
                bestS = s;
            }
        }
        // Distance from a point 1 past the lap's start, so a checkpoint standing on the start line
        // itself counts as the last of the lap and not the first. On a loop 600 long, the start
        // gives 599, 1 past it gives 0 and 50 past it gives 49. Adding the length keeps the
        // dividend from going negative, as fmod would keep the sign.
        const float along = std::fmod(bestS - kDemoLapStart + DemoLoopLength() - 1.0f, DemoLoopLength());
        EXPECT_GT(along, last) << "checkpoint " << order[i];
        last = along;
    }
}

TEST_F(RaceLevelTest, DemoLoopStartPlacesStandAboveTheRoadFacingTheLap)
{
    ASSERT_EQ(LoadDemo("race1", "loop"), 1) << level.LastError();
    int n = 0;
    for (const YItemNode* it = items.Head(kItemStart); it; it = it->nextInKind, ++n) {
        const float* p = it->node->WorldPosition();
        EXPECT_NEAR(p[2] - DemoGroundHeight(p[0], p[1]), 0.75f, 0.01f) << it->rec.name;
        float c[2], t[2];
        // One direction serves all the start places: that of the road 10 before the lap's start,
        // not the one beside each place.
        DemoLoopAt(kDemoLapStart - 10.0f, c, t);
        // Elements 3 to 5 are the place's y axis, its forward direction. With unit vectors, a dot
        // product above 0.99 allows about 8 degrees of turn.
        const float* yAxis = &it->node->world.m[3];
        EXPECT_GT(yAxis[0] * t[0] + yAxis[1] * t[1], 0.99f) << it->rec.name;
    }
    EXPECT_EQ(n, 4);
}

TEST_F(RaceLevelTest, DemoArenaSelectsItsCentreAndKeepsTheStartPlacesInside)
{
    ASSERT_EQ(LoadDemo("rustpit1", "arena"), 1) << level.LastError();
    EXPECT_EQ(host.placeholders, 0);
    ASSERT_EQ(items.counts[kItemArena].selected, 1);
    const YItemNode* arena = items.Selected(kItemArena)[0];
    ASSERT_NE(arena->node->firstChild, nullptr);
    EXPECT_NEAR(arena->node->firstChild->local.m[0], arena->rec.radius, 0.6f);  // pulsing about the radius
    EXPECT_EQ(ListLength(items, kItemRandomStart), 6);
    EXPECT_EQ(items.counts[kItemCheckpoint].selected, 0);
    // With no checkpoint selected there is no current one, which is -1 and not 0.
    EXPECT_EQ(items.currentCheckpoint, -1);
}

// ---------------------------------------------------------------------------
// Hand-made lists

class ItemSelection : public ::testing::Test {
protected:
    // The kind must be set before the item is registered, since that chooses the list it joins.
    // The item stands at the origin until a test moves it.
    YItemNode* Add(int32_t kind, uint16_t number = 0)
    {
        owned.emplace_back(new YItemNode(nullptr, &lists));
        YItemNode* it = owned.back().get();
        it->rec.kind = kind;
        it->rec.number = number;
        YMatrix34 m;
        m.SetIdentity();
        it->RegisterNodeByKind(m);
        return it;
    }
    std::vector<const YItemNode*> SelectedOf(int kind) const
    {
        // Only the first counts[kind].selected entries belong to the current selection, so the
        // copy ends there.
        return {lists.Selected(kind).begin(), lists.Selected(kind).begin() + lists.counts[kind].selected};
    }
    void Run() { lists.SetupMissionItems(mission, env, seed, nullptr, nullptr); }

    // Declared before the items that are given its address, so it outlives them when the fixture
    // is destroyed.
    YItemLists lists{nullptr, nullptr, nullptr};
    std::vector<std::unique_ptr<YItemNode>> owned;
    YMissionDesc mission{nullptr, "m"};
    YLevelEnv env{YLevelEnvLinks{}};
    uint32_t seed = 0;
};

TEST_F(ItemSelection, CountsComeFromTheMissionOrTheLevel)
{
    for (int i = 0; i < 5; ++i)
        Add(kItemTurbo);
    mission.values[kMisGameMode] = kModeJump;
    // -1 in the mission leaves the count to the level, and 0 or more overrides it: 2 against the
    // level's 3 selects 2, and 0 selects none. Either count is cut to the five items there are, so
    // 9 and 50 both give 5.
    const struct {
        float missionCount, levelCount;
        int selected;
        bool setUp;
    } cases[] = {{-1, 3, 3, true}, {2, 3, 2, true}, {0, 3, 0, false}, {9, 3, 5, true}, {-1, 50, 5, true}};
    for (const auto& c : cases) {
        // Clears what the last case's set-up left; otherwise the case that expects no set-up would
        // still see a spin.
        for (auto& it : owned)
            it->spinRate = 0;
        mission.values[kMisNumItemTurbo] = c.missionCount;
        env.values[kEnvItemTurbo] = c.levelCount;
        Run();
        EXPECT_EQ(lists.counts[kItemTurbo].selected, c.selected) << c.missionCount << " " << c.levelCount;
        EXPECT_EQ(owned[0]->spinRate != 0.0f, c.setUp);
    }
}

TEST_F(ItemSelection, TheSameSeedSelectsTheSameItemsAndAnotherSeedOthers)
{
    // Five out of 40 can be chosen in 658,008 ways, so two seeds are unlikely to agree by chance.
    for (int i = 0; i < 40; ++i)
        Add(kItemHealth);
    mission.values[kMisNumItemHealth] = 5;
    Run();
    const std::vector<const YItemNode*> first = SelectedOf(kItemHealth);
    Run();
    EXPECT_EQ(SelectedOf(kItemHealth), first);
    seed = 12345;
    Run();
    EXPECT_NE(SelectedOf(kItemHealth), first);
    // Kept in list order, each once.
    const std::vector<const YItemNode*> other = SelectedOf(kItemHealth);
    EXPECT_EQ(std::set<const YItemNode*>(other.begin(), other.end()).size(), 5u);
}

TEST_F(ItemSelection, ALapWithoutListTakesEveryCheckpointByNumberReversedOnRequest)
{
    // Added in a mixed order, so that neither the order of adding nor its reverse can pass for a
    // sorted result.
    for (uint16_t n : {4, 2, 3, 1})
        Add(kItemCheckpoint, n);
    mission.values[kMisGameMode] = kModeLap;
    for (int reverse = 0; reverse < 2; ++reverse) {
        mission.values[kMisLapMode] = static_cast<float>(reverse);
        Run();
        std::vector<int> numbers;
        for (const YItemNode* it : SelectedOf(kItemCheckpoint))
            numbers.push_back(it->rec.number);
        EXPECT_EQ(numbers, reverse ? std::vector<int>({4, 3, 2, 1}) : std::vector<int>({1, 2, 3, 4}));
        EXPECT_EQ(lists.currentCheckpoint, 0);
    }
}

TEST_F(ItemSelection, ALapWithoutListTakesAtMost300Checkpoints)
{
    // One more than the limit: the total still counts all 301, and only the selection is cut.
    for (int n = 0; n < 301; ++n)
        Add(kItemCheckpoint, static_cast<uint16_t>(n));
    mission.values[kMisGameMode] = kModeLap;
    Run();
    EXPECT_EQ(lists.counts[kItemCheckpoint].total, 301);
    EXPECT_EQ(lists.counts[kItemCheckpoint].selected, 300);
}

TEST_F(ItemSelection, CheckpointListsAreReadUpToWhatDoesNotFit)
{
    for (uint16_t n : {1, 2, 3})
        Add(kItemCheckpoint, n);
    mission.values[kMisGameMode] = kModeLap;
    // Spaces and a closed value in brackets are passed over. An entry that goes wrong after its
    // number still counts, so "3,1x,2" keeps the 1 and loses the 2. A number may repeat, but with
    // three checkpoints the selection ends at three entries.
    const struct {
        const char* text;
        std::vector<int> numbers;
    } cases[] = {
        {"3, 1 (2.5) ,2", {3, 1, 2}},
        {" 2 ,9, 1", {2, 1}},      // 9 names no checkpoint
        {"3,1x,2", {3, 1}},        // x ends the list
        {"2(1.5,3", {2}},          // an unclosed value ends it
        {"1,1,1,1,1", {1, 1, 1}},  // no more than the checkpoints there are
        {",1", {1, 2, 3}},         // nothing read: every checkpoint by number
    };
    for (const auto& c : cases) {
        // The level's settings own this string, so the old one is freed before a new copy takes
        // its place.
        FreeOwnedString(&env.checkDesc);
        env.checkDesc = StrDup(c.text);
        Run();
        std::vector<int> numbers;
        for (const YItemNode* it : SelectedOf(kItemCheckpoint))
            numbers.push_back(it->rec.number);
        EXPECT_EQ(numbers, c.numbers) << c.text;
    }
}

TEST_F(ItemSelection, ACheckpointListTakesAtMost30)
{
    std::string text;
    for (uint16_t n = 1; n <= 40; ++n) {
        Add(kItemCheckpoint, n);
        // Writes the numbers downwards, "40,39," and so on to "1,", so list order differs from
        // number order. The first 30 entries are 40 to 11, and as all 40 checkpoints exist, only
        // the list's own limit can cut it.
        text += std::to_string(41 - n) + ",";
    }
    mission.values[kMisGameMode] = kModeLap;
    FreeOwnedString(&env.checkDesc);
    env.checkDesc = StrDup(text.c_str());
    Run();
    const std::vector<const YItemNode*> sel = SelectedOf(kItemCheckpoint);
    ASSERT_EQ(sel.size(), 30u);
    EXPECT_EQ(sel.front()->rec.number, 40);
    EXPECT_EQ(sel.back()->rec.number, 11);
}

TEST_F(ItemSelection, APickRaceTakesAtMost300Items)
{
    for (int i = 0; i < 310; ++i)
        Add(kItemPick);
    mission.values[kMisGameMode] = kModePick;
    // Asks for more than the 310 items there are, so the result of 300 comes from the limit and
    // not from running out.
    mission.values[kMisLapCount] = 500;
    Run();
    EXPECT_EQ(lists.counts[kItemPick].selected, 300);
    // Here 0 in the mission hands the count over to the level, unlike the turbo count above, where
    // 0 means none.
    mission.values[kMisLapCount] = 0;
    env.values[kEnvItem] = 7;
    Run();
    EXPECT_EQ(lists.counts[kItemPick].selected, 7);
}

TEST_F(ItemSelection, ArenaStartPlacesOutsideTheCentreLeaveTheirList)
{
    YItemNode* centre = Add(kItemArena);
    centre->rec.radius = 20.0f;
    YItemNode* inside = Add(kItemRandomStart);
    YItemNode* outside = Add(kItemRandomStart);
    // The world matrix is moved after Add, which has already registered the item at the origin.
    // Raised by 3.5, this place is about 30.2 from the centre, well beyond the radius of 20.
    outside->world.m[9] = 30.0f;
    YItemNode* edge = Add(kItemRandomStart);
    edge->world.m[11] = 16.4f;  // raised by 3.5: 19.9, inside
    lists.PruneArenaStartPlaces();
    std::set<const YItemNode*> kept;
    for (const YItemNode* it = lists.Head(kItemRandomStart); it; it = it->nextInKind)
        kept.insert(it);
    EXPECT_EQ(kept, (std::set<const YItemNode*>{inside, edge}));
}

}  // namespace
