#pragma once
// The mission and track screens on a plain menu host: catalogues and
// profiles the test writes, a state host that makes message boxes, and the
// events the screens post read back from the queue.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "menus/YMessageBoxPlane.h"
#include "race/YLevelGroup.h"
#include "race/YMissionDesc.h"
#include "race/YRaceSession.h"
#include "tests/support/PlainMenuHost.h"
#include "tests/support/PlainStateHost.h"
#include "tests/support/RootFixture.h"

/// A plain state host whose planes 20 and 21 are the real message boxes.
class BoxStateHost : public PlainStateHost {
public:
    BoxStateHost(PlainMenuHost& menu, YNetSession& net) : PlainStateHost(menu, net), menu(menu) {}
    YPlane* CreatePlane(int32_t id) override
    {
        if (id != YMessageBoxPlane::kSmallId && id != YMessageBoxPlane::kBigId)
            return nullptr;
        YPlane* p = new YMessageBoxPlane(&menu, id == YMessageBoxPlane::kBigId);
        p->id = id;
        return p;
    }
    PlainMenuHost& menu;
};

class MissionMenuKit : public RootFixture<PlainMenuSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        boxes = std::make_unique<BoxStateHost>(app->host, app->session.net);
        app->host.state = boxes.get();
        app->host.widgets = boxes.get();
        app->host.events.SetClock([this] { return now; });
    }
    void TearDown() override
    {
        boxes.reset();
        RootFixture::TearDown();
    }
    YRaceSession& S() { return app->session; }
    YPlayerRoster& Roster() { return app->session.roster; }

    /// Missions by section name (the catalogue sorts them), each with its
    /// display name, game mode and level list.
    struct MissionRow {
        const char* section;
        const char* name;
        float mode;
        const char* levels;
    };
    void Missions(std::initializer_list<MissionRow> rows)
    {
        YConfig& c = yc->config;
        for (const MissionRow& r : rows) {
            c.WriteFloatAt(c.OpenSection2("mission", r.section, 1), "GAME_MODE", r.mode);
            c.SetString2("mission", r.section, "name", r.name);
            c.SetString2("mission", r.section, "levels", r.levels);
        }
        S().missions.LoadMissions(app->host.DescMakerOf<YMissionDesc>());
    }
    /// A level group with its display name and its variants' pictures.
    void Level(const char* section, const char* name2, std::initializer_list<std::pair<const char*, int>> variants)
    {
        YConfig& c = yc->config;
        c.SetString2("level", section, "name2", name2);
        c.SetString2("level", section, "desc", (std::string("About ") + name2).c_str());
        for (const auto& v : variants) {
            std::snprintf(c.Scratch(), YConfig::kScratchSize, "%d", v.second);
            c.WriteKey(c.OpenSection3("level", section, v.first, 1), "pixId");
        }
    }
    void LoadLevels() { S().levels.LoadLevels(app->host.DescMakerOf<YLevelGroup>()); }
    /// A human profile of that id bound to the next local slot.
    YPlayerProfile& Player(int32_t id, std::initializer_list<int32_t> states)
    {
        auto p = std::make_unique<YPlayerProfile>(&Roster());
        p->id = id;
        int32_t i = 0;
        for (int32_t s : states)
            p->missionState[i++] = s;
        for (; i < YPlayerProfile::kMissionStates; ++i)
            p->missionState[i] = 0;
        Roster().slotProfileIds[Roster().localCount++] = id;
        Roster().profiles.push_back(std::move(p));
        return *Roster().profiles.back();
    }
    /// The events due now but 109 (something changed), in order; the
    /// queue emptied.
    std::vector<uint32_t> Posted()
    {
        std::vector<uint32_t> ids;
        YEvent e;
        while (app->host.events.Get(e))
            if (e.id != kEventPlaneChanged)
                ids.push_back(e.id);
        return ids;
    }
    static bool Has(const std::vector<uint32_t>& ids, uint32_t id)
    {
        for (uint32_t i : ids)
            if (i == id)
                return true;
        return false;
    }
    /// The message box over the plane, or null.
    static YMessageBoxPlane* Box(YPlane& plane)
    {
        for (YPlane* p = plane.FirstChild(); p; p = p->FirstChild())
            if (p->id == YMessageBoxPlane::kSmallId || p->id == YMessageBoxPlane::kBigId)
                return static_cast<YMessageBoxPlane*>(p);
        return nullptr;
    }
    static YEvent Event(uint32_t id)
    {
        YEvent e{};
        e.id = id;
        return e;
    }

    std::unique_ptr<BoxStateHost> boxes;
    uint32_t now = 1000;
};
