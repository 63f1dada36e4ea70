// The level update between a server and a client session on 127.0.0.1,
// with the race's side on the demo car: three cars (the server's player and
// the client's two), the server's values filled from the race as it runs,
// and the client's race taking them.
#include "race/YRaceLevelUpdate.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/YNetSession.h"
#include "race/YMissionDesc.h"
#include "race/YRaceRulesBinding.h"
#include "tests/net/NetSessionKit.h"
#include "tests/race/RaceCarsFixture.h"
#include "vehicles/YCar.h"

namespace {

/// A session host whose race side is the fixture's race.
class RaceNetHost : public KitHost {
public:
    explicit RaceNetHost(const char* player) : KitHost(player) {}
    // A null race means that none is running. The mode, the counts, Apply and the car list use the
    // pointer unchecked, so it must be set before the session asks for them; only FillLevelUpdate
    // tests it itself.
    bool RaceRunning() override { return race != nullptr; }
    int32_t GameMode() override { return YRaceLevelUpdate::GameMode(*race); }
    int PickItemCount() override { return YRaceLevelUpdate::PickItemCount(*race); }
    int RaceCarCount() override { return static_cast<int>(race->session.raceWorld.cars.size()); }
    bool FillLevelUpdate(YNetLevelUpdate& out) override { return race && YRaceLevelUpdate::Fill(*race, out); }
    void ApplyLevelUpdate(const YNetLevelUpdate& u) override
    {
        // The count tells an update that reached the race from one that was dropped on the way,
        // which the race's values alone could not show.
        ++applied;
        YRaceLevelUpdate::Apply(*race, u);
    }
    void TakeCarOutOfGame(YCar* car) override { YRaceLevelUpdate::TakeCarOutOfGame(*car); }

    // This is not owned. MakeCars sets it for one side, and some tests then point the server's
    // host at the same race, so that it is both source and target.
    YRaceState* race = nullptr;
    int applied = 0;
};

// Joins a server and a client session in one process, with a single race that stands in for both
// sides. A test sets the race to the server's values, sends them, changes the race back and then
// lets the client take the update. That order matters: the values that reappear can only have come
// over the network.
class RaceLevelUpdate : public RaceCarsFixture {
protected:
    void SetUp() override
    {
        RaceCarsFixture::SetUp();
        // A failed ASSERT in the base set-up returns only from that function, so it has to be
        // checked here before the race is used.
        if (HasFatalFailure())
            return;
        // The clock stands still unless a test advances it, so the server's send interval depends
        // on the test and not on the machine's speed.
        plat::SetFakeClock(true, 100000);
        // The probe socket lets the system choose a free port. It is closed once the port is read,
        // so that the sessions can use that number.
        const int probe = plat::UdpOpen(0, 0);
        plat::Ipv4Endpoint e;
        plat::SocketLocalEndpoint(probe, &e);
        plat::SocketClose(probe);
        server = std::make_unique<YNetSession>(&serverHost);
        client = std::make_unique<YNetSession>(&clientHost);
        server->port = client->port = e.port;
        ASSERT_TRUE(server->StartNetwork());
        server->Listen();
        server->StartServer();
        ASSERT_TRUE(client->StartNetwork());
        // The number of local players must be set before connecting, as the client joins with it:
        // one on the server and two here make the 3 players checked below.
        clientHost.localPlayers = 2;
        YNetAddress a;
        a.family = YNetAddress::kFamilyIpv4;
        a.ip = kLoopbackIp;
        a.port = e.port;
        client->ConnectToAddress(a);
        // Both sessions run in this thread, so each needs its turn for the handshake to move on.
        // The limit of 50 rounds ends a failed connection, which the state check then reports.
        for (int i = 0; i < 50 && client->State() != YNetSessionIf::kClient; ++i) {
            client->ConnectStep();
            server->Update();
        }
        Settle();
        ASSERT_EQ(client->State(), YNetSessionIf::kClient);
        ASSERT_EQ(server->PlayerCount(), 3);
        ASSERT_EQ(client->PlayerCount(), 3);
    }
    void TearDown() override
    {
        // The sessions go first, while their hosts, the race and the fake clock still exist.
        client.reset();
        server.reset();
        plat::SetFakeClock(false);
        RaceCarsFixture::TearDown();
    }
    void Settle()
    {
        // Several rounds are needed because a message sent by one side is handled in the other's
        // turn, and its answer one turn later.
        for (int i = 0; i < 4; ++i) {
            server->Update();
            client->Update();
        }
    }
    /// The race as one side has it: a car per player record of its session.
    void MakeCars(YNetSession& side, RaceNetHost& host, int32_t runMode)
    {
        // The mode and the session must be in place before the cars are made, since the race then
        // builds them for that side.
        race->runMode = runMode;
        race->net = &side;
        host.race = race;
        std::vector<YNetPlayerInfo*> players;
        for (int i = 0; i < side.PlayerCount(); ++i)
            players.push_back(side.PlayerAt(i));
        ASSERT_EQ(race->CreateNetworkRaceCars(players, side.OwnSessionId()), 1);
        race->rules->rules.ResetRaceCounters();
        race->rules->log.echo = false;
        // The ids are the same on both sides, so each car can be looked up in whichever session
        // owns the race. The client's two share one id and differ only in their local index, 0 and
        // 1.
        serverCar = Car(side, server->OwnSessionId(), 0);
        first = Car(side, client->OwnSessionId(), 0);
        second = Car(side, client->OwnSessionId(), 1);
        // A failed check leaves only this helper, not the test that called it.
        ASSERT_TRUE(serverCar && first && second);
    }
    static YCar* Car(YNetSession& side, uint32_t id, int32_t local)
    {
        // The result is null both for an unknown player and for one without a car.
        const YNetPlayerInfo* p = side.FindPlayer(id, local);
        return p ? p->car : nullptr;
    }
    // The record is used unchecked, so the car must belong to the current race.
    YRaceRecord& Record(YCar* car) { return *race->rules->rules.Record(*car); }
    void SetMode(int32_t mode) { app->session.currentMission.values[kMisGameMode] = static_cast<float>(mode); }
    /// Every car back to the start of a race.
    void Stale()
    {
        for (YCar* c : {serverCar, first, second}) {
            c->race.state = 2;
            c->damage.damage = 0.0f;
            c->serverDamage = 0.0f;
            // Only the car, its view, slot and profile are carried over; the other fields fall
            // back to their defaults. The new record is complete before it is assigned, so reading
            // the old one here is sound. The pick holders are not part of it.
            Record(c) = YRaceRecord{c, Record(c).hasView, Record(c).slot, Record(c).profileId};
        }
    }
    int Lines(const std::string& text) const
    {
        const std::vector<std::string>& lines = race->rules->log.lines;
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    /// Selected pick items without item nodes (the level is not loaded).
    void SelectPicks(int n)
    {
        // The entries are null and only their number matters; the counts must be set to the same n
        // to agree with the list.
        app->session.items.selectedItems[kItemPick].assign(static_cast<size_t>(n), nullptr);
        app->session.items.counts[kItemPick].selected = n;
        app->session.items.counts[kItemPick].total = n;
    }

    RaceNetHost serverHost{"Sam"};
    RaceNetHost clientHost{"Cleo"};
    std::unique_ptr<YNetSession> server;
    std::unique_ptr<YNetSession> client;
    YCar* serverCar = nullptr;
    YCar* first = nullptr;
    YCar* second = nullptr;
};

TEST_F(RaceLevelUpdate, TheClientTakesEveryCarsValuesAndTellsTwoCarsOfOneComputerApartByOrder)
{
    SetMode(1);
    MakeCars(*client, clientHost, YRaceState::kRunClient);
    ASSERT_TRUE(Record(first).hasView && Record(second).hasView) << "the client's own cars have views";

    // The server's values: the client's second car finished, its first one
    // wrecked, the server's own racing.
    second->race.state = 3;
    second->damage.damage = 0.5f;
    Record(second).lapsDone = 2;
    Record(second).checkInLap = 3;
    Record(second).raceTime = 81.5f;
    first->race.state = 4;
    first->damage.damage = 1.0f;
    Record(first).lapsDone = 1;
    serverCar->race.state = 2;
    Record(serverCar).lapsDone = 1;
    Record(serverCar).checkInLap = 7;
    YNetLevelUpdate filled;
    // This fill is only for looking at the content; the update that travels is filled again by the
    // pump.
    ASSERT_TRUE(YRaceLevelUpdate::Fill(*race, filled));
    EXPECT_FALSE(filled.pickForm);
    ASSERT_EQ(filled.cars.size(), 3u);
    // Both cars carry the same owner id, so their order is what tells them apart: first has 1 lap
    // and second has 2.
    std::vector<uint8_t> lapsOfClient;
    for (const YNetLevelUpdate::Car& c : filled.cars)
        if (c.ownerSessionId == client->OwnSessionId())
            lapsOfClient.push_back(c.itemsOrLaps);
    EXPECT_EQ(lapsOfClient, (std::vector<uint8_t>{1, 2})) << "by local index";

    // It travels (the first pump sends at once) to a client that has them
    // racing from the start.
    serverHost.race = race;
    // The update is filled here and delivered in Settle. Stale comes between them and puts the
    // cars back to racing with no laps; without it the checks would pass even if nothing was
    // applied.
    server->PumpServer(10);
    Stale();
    Settle();
    ASSERT_EQ(clientHost.applied, 1);
    EXPECT_EQ(second->race.state, 3);
    EXPECT_EQ(Record(second).lapsDone, 2);
    EXPECT_EQ(Record(second).checkInLap, 3);
    EXPECT_FLOAT_EQ(Record(second).raceTime, 81.5f);
    EXPECT_FLOAT_EQ(second->damage.damage, 0.5f);
    // The damage arrives twice, as the car's own and as the server's value, and both must match.
    EXPECT_FLOAT_EQ(second->serverDamage, 0.5f);
    EXPECT_EQ(first->race.state, 4);
    EXPECT_EQ(Record(first).lapsDone, 1);
    EXPECT_FLOAT_EQ(first->serverDamage, 1.0f);
    EXPECT_EQ(Record(serverCar).lapsDone, 1);
    EXPECT_EQ(Record(serverCar).checkInLap, 7);
    EXPECT_EQ(Lines("TOTALLY WRECKED"), 1);
    EXPECT_EQ(Lines("FINISH!"), 1);

    // The next one, after the server's interval, changes nothing shown: the
    // texts come with a change of status only.
    plat::AdvanceFakeClock(1100);
    Settle();
    // By the next pump 2200 ms have passed on the fake clock. Update alone sends no level update,
    // so applied goes from 1 to 2 only through this pump.
    plat::AdvanceFakeClock(1100);
    server->PumpServer(10);
    Settle();
    ASSERT_EQ(clientHost.applied, 2);
    EXPECT_EQ(Lines("TOTALLY WRECKED"), 1);
    EXPECT_EQ(Lines("FINISH!"), 1);
    EXPECT_EQ(first->race.state, 4);
}

TEST_F(RaceLevelUpdate, ThePickFormCarriesTheHoldersOnlyToAClientWithAsManyPickItems)
{
    SetMode(0);
    SelectPicks(3);
    MakeCars(*client, clientHost, YRaceState::kRunClient);
    YRaceRules& rules = race->rules->rules;
    // A holder is stored as slot + 1, so 0 can mean that nobody has the item, even though slots
    // start at 0.
    rules.pickHolders[1] = Record(first).slot + 1;
    rules.picksTaken = 1;
    Record(first).itemCount = 1;
    serverHost.race = race;
    server->PumpServer(10);
    Stale();
    // Stale resets only cars and records, so the rules' own pick values must be cleared by hand.
    rules.pickHolders[1] = 0;
    rules.picksTaken = 0;
    Settle();
    ASSERT_EQ(clientHost.applied, 1);
    EXPECT_EQ(rules.pickHolders[0], 0);
    EXPECT_EQ(rules.pickHolders[1], Record(first).slot + 1);
    EXPECT_EQ(rules.pickHolders[2], 0);
    EXPECT_EQ(rules.picksTaken, 1);
    EXPECT_EQ(Record(first).itemCount, 1);
    EXPECT_EQ(Lines("FINISH!"), 0);

    // The server's race has three, the client's now two: dropped whole.
    plat::AdvanceFakeClock(1100);
    Settle();
    plat::AdvanceFakeClock(1100);
    // The update is filled with 2 items and the record then set back to 1, so a 2 at the end would
    // betray an applied update. The client's count of picks must change before Settle, because it
    // is compared on arrival.
    Record(first).itemCount = 2;
    server->PumpServer(10);
    Record(first).itemCount = 1;
    SelectPicks(2);
    Settle();
    EXPECT_EQ(clientHost.applied, 1);
    EXPECT_EQ(Record(first).itemCount, 1);
}

TEST_F(RaceLevelUpdate, TheGamesLastUpdateGoesOutWhateverTheInterval)
{
    SetMode(1);
    MakeCars(*client, clientHost, YRaceState::kRunClient);
    serverHost.race = race;
    server->PumpServer(10);
    Settle();
    ASSERT_EQ(clientHost.applied, 1);

    // The second car crosses the line; within the interval nothing goes out.
    Record(second).lapsDone = 3;
    second->race.state = 3;
    // The clock has not moved since the first pump, so this one must send nothing; the values are
    // put back so that a stray update would show.
    server->PumpServer(10);
    Record(second).lapsDone = 0;
    second->race.state = 2;
    Settle();
    EXPECT_EQ(clientHost.applied, 1);

    Record(second).lapsDone = 3;
    second->race.state = 3;
    // No pump follows, so the update must be sent by FinishGame itself. The record is emptied
    // again afterwards, and the 3 laps below can only come from that message.
    server->FinishGame();
    Record(second).lapsDone = 0;
    second->race.state = 2;
    Settle();
    EXPECT_EQ(clientHost.applied, 2);
    EXPECT_EQ(Record(second).lapsDone, 3);
    EXPECT_EQ(second->race.state, 3);
    EXPECT_EQ(client->PlayState(), 5);
}

TEST_F(RaceLevelUpdate, AClientThatExitsHasItsCarsTakenOutOfTheServersRace)
{
    SetMode(1);
    // The race belongs to the server this time, as the server is the one that must take the cars
    // out.
    MakeCars(*server, serverHost, YRaceState::kRunServer);
    client->Disconnect();
    Settle();
    // Both players of the leaving client go together, 3 - 2 = 1.
    EXPECT_EQ(server->PlayerCount(), 1);
    for (YCar* c : {first, second}) {
        // Being out of the game shows in two places, bit 0x8 of the flags and the rescue's
        // outOfPlay, and the server's own car must have neither.
        EXPECT_NE(c->flags & 0x8u, 0u);
        EXPECT_EQ(c->rescue.outOfPlay, 1);
    }
    EXPECT_EQ(serverCar->flags & 0x8u, 0u);
    EXPECT_EQ(serverCar->rescue.outOfPlay, 0);
}

}  // namespace

TEST_F(RaceLevelUpdate, EachRaceStatesEndDrawsTheComputerANewSessionId)
{
    std::vector<uint32_t> ids = {app->session.net.OwnSessionId()};
    for (int i = 0; i < 3; ++i) {
        // The old race must be destroyed before the id is read, as its end is what draws the new
        // one. A new race takes its place at once, so the fixture's pointer is valid again after
        // each round.
        delete race;
        race = new YRaceState(app->session);
        ids.push_back(app->session.net.OwnSessionId());
    }
    // The first id was there before any race ended, so only the three drawn ones are checked; each
    // is still compared with that first one.
    for (size_t i = 1; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0u);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), ids[i]), 1) << "drawn anew";
    }
}
