// Which (track, variant) pairs may be raced: with a mission its level list;
// in free play a list of a mission the first local player has open, and in
// the arena and jump modes also the lists of the arena missions.
#include <memory>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "race/YMissionDesc.h"
#include "race/YPlayerRoster.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/RootFixture.h"

namespace {

class LevelAvailability : public RootFixture<PlainRaceSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        // In catalogue order: a lap race and an arena the player has open,
        // an arena and a lap race he has not.
        const struct {
            const char* name;
            float mode;
            const char* levels;
        } missions[] = {
            {"a", 1, "2:1,2:2,4:1,5:1"},
            {"b", 5, "1:2,1:4,5:4"},
            {"c", 5, "2:1"},
            {"d", 1, "3:1"},
        };
        YConfig& c = yc->config;
        for (const auto& m : missions) {
            c.WriteFloatAt(c.OpenSection2("mission", m.name, 1), "GAME_MODE", m.mode);
            c.SetString2("mission", m.name, "levels", m.levels);
        }
        app->session.missions.LoadMissions(app->host.DescMakerOf<YMissionDesc>());
        ASSERT_EQ(app->session.missions.Count(), 4);
        auto p = std::make_unique<YPlayerProfile>(&roster());
        p->id = 100;
        p->missionState[0] = p->missionState[1] = 1;
        p->missionState[2] = p->missionState[3] = 0;
        roster().profiles.push_back(std::move(p));
        roster().slotProfileIds[0] = 100;
        roster().localCount = 1;
    }
    YPlayerRoster& roster() { return app->session.roster; }
};

TEST_F(LevelAvailability, AMissionAllowsItsOwnListLockedOrNot)
{
    const struct {
        int mission, level, variant, want;
    } cases[] = {
        {0, 1, 0, 1}, {0, 1, 1, 1}, {0, 0, 1, 0},
        {0, 1, 2, 0}, {2, 1, 0, 1},  // locked for the player: the mission's list still holds
        {2, 1, 1, 0}, {3, 2, 0, 1}, {3, 1, 0, 0},
    };
    for (const auto& k : cases) {
        roster().curMission = k.mission;
        EXPECT_EQ(roster().IsLevelAvailable(k.level, k.variant), k.want)
            << "mission " << k.mission << " pair " << k.level << "," << k.variant;
    }
}

TEST_F(LevelAvailability, FreePlayByMode)
{
    roster().curMission = -1;
    const struct {
        int mode, level, variant, want;
    } cases[] = {
        // Lap race: any pair an open mission lists.
        {1, 1, 0, 1},
        {1, 1, 1, 1},
        {1, 0, 1, 1},
        {1, 0, 3, 1},
        {1, 3, 0, 1},
        {1, 2, 0, 0},  // only a locked mission lists it
        {1, 0, 0, 0},  // nobody lists it
        // Arena: open, and some arena mission (a locked one counts) lists it.
        {5, 1, 0, 1},  // the locked arena "c"
        {5, 1, 1, 0},
        {5, 0, 1, 1},
        {5, 0, 3, 1},
        {5, 3, 0, 0},
        {5, 4, 0, 0},
        {5, 2, 0, 0},
        // Jump: open, and an arena mission lists the level in variant 1..3.
        {2, 1, 1, 1},  // "c" lists 2:1
        {2, 0, 3, 1},  // "b" lists 1:2
        {2, 3, 0, 0},  // no arena lists level 4
        {2, 4, 0, 0},  // "b" lists level 5 in variant 4 only
        {2, 2, 0, 0},
        // The other modes: open is enough.
        {0, 3, 0, 1},
        {3, 4, 0, 1},
        {4, 2, 0, 0},
    };
    for (const auto& k : cases) {
        roster().rules.mode = k.mode;
        EXPECT_EQ(roster().IsLevelAvailable(k.level, k.variant), k.want)
            << "mode " << k.mode << " pair " << k.level << "," << k.variant;
    }
}

TEST_F(LevelAvailability, FreePlayWithNothingOpenOffersNothing)
{
    roster().curMission = -1;
    roster().GetLocalProfile(0)->missionState[0] = roster().GetLocalProfile(0)->missionState[1] = 0;
    for (int mode : {1, 2, 5})
        for (int level = 0; level < 5; ++level)
            for (int variant = 0; variant < 4; ++variant) {
                roster().rules.mode = mode;
                EXPECT_EQ(roster().IsLevelAvailable(level, variant), 0) << mode << " " << level << "," << variant;
            }
}

}  // namespace
