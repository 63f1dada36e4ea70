/*
 * Runs whole YNetSession objects against each other over UDP on one machine, with hosts that
 * record the events and updates their session gives them. A typical test joins a client to a
 * server, changes something on one side, lets the sessions exchange packets through Settle or
 * single Update calls, and then looks at the records, play states, notices and events on the other
 * side. Time comes from a fake clock that the tests advance by hand, so limits such as 2000 ms can
 * be met to the millisecond. Nothing moves by itself: a side handles its packets only when it is
 * updated, and the order of those calls decides what it hears first.
 */
#include "net/YNetSession.h"

#include <gtest/gtest.h>

#include "core/YConfig.h"
#include "tests/net/NetSessionKit.h"

using YNetSessionTest = NetSessionKit;

TEST_F(YNetSessionTest, AServerAndAClientShakeHands)
{
    ASSERT_TRUE(Join());
    EXPECT_EQ(server->State(), YNetSessionIf::kServer);
    ASSERT_EQ(server->clients.size(), 1u);
    // The id is the key under which either side finds a computer's players, so both must hold the
    // same one.
    EXPECT_EQ(server->clients[0]->sessionId, client->sessionId);
    // Both hold both players' records, with their names.
    for (YNetSession* s : {server.get(), client.get()}) {
        ASSERT_EQ(s->players.size(), 2u);
        ASSERT_NE(s->FindPlayer(server->sessionId, 0), nullptr);
        ASSERT_NE(s->FindPlayer(client->sessionId, 0), nullptr);
        EXPECT_EQ(s->FindPlayer(server->sessionId, 0)->playerName, "Sam");
        EXPECT_EQ(s->FindPlayer(client->sessionId, 0)->playerName, "Cleo");
    }
    // The seed reaches the client in the server's accept payload; both sides have to end up with
    // one value.
    EXPECT_EQ(client->SecondSeed(), server->SecondSeed());
    EXPECT_EQ(client->serverSessionId, server->sessionId);
    EXPECT_TRUE(clientHost.Took(kEvNetPoll));
    EXPECT_TRUE(serverHost.Took(kEvNetNotice));
    EXPECT_EQ(server->GetNotice(), "New player connected to server");
}

TEST_F(YNetSessionTest, AJoinWithoutAnswerFailsAfterTheTimeout)
{
    YNetAddress nobody = ServerAddress();
    // Flipping one bit gives a port that surely differs from the server's.
    nobody.port = static_cast<uint16_t>(gamePort ^ 0x4000);
    client->ConnectToAddress(nobody);
    ASSERT_EQ(client->State(), YNetSessionIf::kConnecting);
    // The clock moves after the step, so the last step in the loop runs at 1900 ms, inside the
    // limit. The step after the loop runs at 2100 ms and gives up.
    for (int i = 0; i < 20; ++i) {
        client->ConnectStep();
        plat::AdvanceFakeClock(100);
    }
    EXPECT_EQ(client->State(), YNetSessionIf::kConnecting);
    plat::AdvanceFakeClock(100);
    client->ConnectStep();
    EXPECT_EQ(client->State(), YNetSessionIf::kIdle);
    EXPECT_TRUE(clientHost.Took(kEvNetJoinFailed));
}

TEST_F(YNetSessionTest, AFifthPlayerIsRefused)
{
    // The limit is set to two here: one player on the server and two on the client make three, so
    // the whole request is turned down and no client is kept.
    server->maxPlayers = 2;
    serverHost.localPlayers = 1;
    clientHost.localPlayers = 2;
    EXPECT_FALSE(Join());
    EXPECT_TRUE(clientHost.Took(kEvNetRejected));
    EXPECT_EQ(client->GetNotice(), "Too many players.");
    EXPECT_TRUE(server->clients.empty());
}

TEST_F(YNetSessionTest, ASilentClientIsDroppedAndComesBackThroughTheSpareRecords)
{
    // The notice about the lost client below is built from this name.
    client->sessionName = "Cleo's box";
    ASSERT_TRUE(Join());
    server->SetPlayState(4);
    Settle();
    EXPECT_EQ(client->PlayState(), 4);
    // Kept for later, because the client's record is taken from the list when it is dropped and is
    // looked up again by this id.
    const uint32_t id = client->sessionId;
    // The race gave the client's player a car.
    int carStandIn = 0;
    // The pointer is only stored and compared. There is no car behind it, so code on this path
    // must not follow it.
    YCar* car = reinterpret_cast<YCar*>(&carStandIn);
    server->FindPlayer(id, 0)->car = car;
    // The client stops answering: after more than 2000 ms it is dropped.
    plat::AdvanceFakeClock(2000);
    // At exactly 2000 ms the client is still kept; the limit has to be exceeded, which the single
    // millisecond below does.
    server->Update();
    ASSERT_EQ(server->clients.size(), 1u);
    plat::AdvanceFakeClock(1);
    server->Update();
    EXPECT_TRUE(server->clients.empty());
    EXPECT_EQ(server->players.size(), 1u);
    EXPECT_EQ(server->GetNotice(), "Client Cleo's box disconnected from server");
    EXPECT_TRUE(serverHost.Took(kEvNetLastTimedOut));
    // The dropped client hears it and leaves.
    client->Update();
    EXPECT_EQ(client->State(), YNetSessionIf::kIdle);
    EXPECT_TRUE(clientHost.Took(kEvNetServerLost));
    // It comes back with the same id while the race runs, which a new
    // client could not.
    client->localPlayState = 4;
    ASSERT_TRUE(Join());
    EXPECT_EQ(server->clients.size(), 1u);
    EXPECT_EQ(server->players.size(), 2u);
    ASSERT_NE(server->FindPlayer(id, 0), nullptr);
    // Its new record is bound to the car its session already has.
    EXPECT_EQ(server->FindPlayer(id, 0)->car, car);
    EXPECT_TRUE(server->spareClients.empty());
}

TEST_F(YNetSessionTest, ANewClientCannotJoinARunningGame)
{
    // The state is set before the client's first join, so the server has no spare records for it
    // and treats it as new.
    server->SetPlayState(4);
    EXPECT_FALSE(Join());
    EXPECT_EQ(client->GetNotice(), "Game is started by now...");
}

TEST_F(YNetSessionTest, AClientThatHearsNothingLeaves)
{
    ASSERT_TRUE(Join());
    plat::AdvanceFakeClock(2001);
    client->Update();
    EXPECT_EQ(client->State(), YNetSessionIf::kIdle);
    EXPECT_TRUE(clientHost.Took(kEvNetServerSilent));
    EXPECT_TRUE(clientHost.Took(kEvNetServerLost));
    // The server hears why and keeps the records for a reconnection.
    server->Update();
    // The client was updated first, so its parting message is already waiting. Had the server run
    // first, 2001 ms of silence would have made it time the client out and post the other event.
    EXPECT_TRUE(server->clients.empty());
    EXPECT_EQ(server->spareClients.size(), 1u);
    EXPECT_TRUE(serverHost.Took(kEvNetLastDisconnected));
}

TEST_F(YNetSessionTest, AServerThatExitsTellsItsClients)
{
    ASSERT_TRUE(Join());
    server->ServerExit();
    client->Update();
    EXPECT_EQ(client->State(), YNetSessionIf::kIdle);
    EXPECT_TRUE(clientHost.Took(kEvNetServerClosed));
}

TEST_F(YNetSessionTest, AClientActsOnceOnEachPlayStateTheServerSendsTwice)
{
    ASSERT_TRUE(Join());
    struct Step {
        int32_t state;
        // State 4 comes twice, with 3 in between, and counts both times: what is ignored is a
        // repeat of the current state, not a state seen earlier.
        uint32_t event;  // 0: none
    } const steps[] = {{2, kEvNetStartRace}, {4, kEvNetGo}, {5, kEvNetGameOver}, {3, 0}, {4, kEvNetGo}};
    for (const Step& st : steps) {
        // Events left from the step before would spoil the counts below.
        clientHost.events.Clear();
        server->SetPlayState(st.state);
        Settle();
        EXPECT_EQ(client->PlayState(), st.state);
        for (uint32_t e : {kEvNetStartRace, kEvNetGo, kEvNetGameOver}) {
            int n = 0;
            // Took removes the event it finds, which is what ends this loop and makes n the number
            // of copies posted.
            while (clientHost.Took(e))
                ++n;
            EXPECT_EQ(n, e == st.event ? 1 : 0) << st.state << " " << e;
        }
    }
}

TEST_F(YNetSessionTest, TheCommonPlayStateIsTheLowestOfAllComputers)
{
    ASSERT_TRUE(Join());
    server->SetPlayState(2);
    Settle();
    EXPECT_EQ(client->LocalPlayState(), 2);
    EXPECT_TRUE(clientHost.Took(kEvNetStartRace));
    server->SetGameState(3);
    // The server itself is at 3 but the client is still at 2, so the lowest, 2, stays the common
    // state.
    EXPECT_EQ(server->PlayState(), 2);
    EXPECT_TRUE(serverHost.Took(kEvNetStarted));
    Settle();
    YEvent started;
    ASSERT_EQ(clientHost.events.TakeById(started, kEvNetStarted), 1);
    // At this moment one of the two computers has reached state 3, and the event carries 1 and 2.
    EXPECT_EQ(started.wParam, 1u);
    EXPECT_EQ(started.lParam, 2u);
    client->SetGameState(3);
    Settle();
    // Now both are at 3, so the lowest rises to 3 and the client is told.
    EXPECT_EQ(server->PlayState(), 3);
    EXPECT_EQ(client->PlayState(), 3);
}

TEST_F(YNetSessionTest, AServerWithoutClientsKeepsItsCommonState)
{
    server->SetGameState(3);
    // With no client there is nobody to compare with: the server's own state becomes 3, and the
    // common one stays where it was.
    EXPECT_EQ(server->PlayState(), 0);
    EXPECT_EQ(server->LocalPlayState(), 3);
}

TEST_F(YNetSessionTest, ClientKeysAreAppliedOnlyWhenNewer)
{
    ASSERT_TRUE(Join());
    // Builds a key packet by hand, so that the step can be repeated or set back. The mark in the
    // first control byte shows which packets were applied.
    auto keys = [&](uint32_t step, uint8_t mark) {
        YNetClientKeys k;
        k.step = step;
        k.keys.resize(1);
        k.keys[0].control[0] = mark;
        NetBeginPacket(client->Packet(), P_I_CLIENT_KEY, client->sessionId);
        k.Write(client->Packet());
        client->Packet().End();
        client->SendPacket(nullptr);
        server->Update();
    };
    keys(5, 1);
    keys(5, 2);
    keys(4, 3);
    keys(6, 4);
    // Step 5 is applied once, its repeat and the older 4 are dropped, and 6 passes, so the marks 1
    // and 4 remain in that order.
    ASSERT_EQ(serverHost.controls.size(), 2u);
    EXPECT_EQ(serverHost.controls[0][0], 1);
    EXPECT_EQ(serverHost.controls[1][0], 4);
}

TEST_F(YNetSessionTest, FinishGameSendsItsLastLevelUpdateWhateverTheGate)
{
    ASSERT_TRUE(Join());
    serverHost.raceRunning = true;
    clientHost.raceRunning = true;
    // The server's host supplies this entry, and its status 3 is looked for again in the last
    // update the client receives.
    serverHost.serverUpdate.cars.push_back({server->sessionId, 0.25f, 30.0f, 3, 2, 0});
    server->SendLevelUpdate();
    Settle();
    ASSERT_EQ(clientHost.levelUpdates.size(), 1u);
    // Within the 2000 ms gate a plain update waits; the finish does not.
    server->SendLevelUpdate();
    Settle();
    EXPECT_EQ(clientHost.levelUpdates.size(), 1u);
    server->FinishGame();
    Settle();
    ASSERT_EQ(clientHost.levelUpdates.size(), 2u);
    EXPECT_EQ(clientHost.levelUpdates[1].cars[0].status, 3);
    EXPECT_EQ(client->PlayState(), 5);
    EXPECT_TRUE(serverHost.Took(kEvNetGameOver));
    EXPECT_TRUE(clientHost.Took(kEvNetGameOver));
}

TEST_F(YNetSessionTest, AReplayAskedByAClientIsPostedEverywhere)
{
    ASSERT_TRUE(Join());
    // The client sends the ask and not the replay itself. The server has to be updated first,
    // since it turns the ask into the event that both hosts get.
    client->SendPostMessage(kEvNetReplayAsk, 0, 0);
    server->Update();
    EXPECT_TRUE(serverHost.Took(kEvNetReplay));
    client->Update();
    EXPECT_TRUE(clientHost.Took(kEvNetReplay));
}

TEST_F(YNetSessionTest, RulesAndValuesFromTheWireAreClampedWhereApplied)
{
    ASSERT_TRUE(Join());
    server->rules.laps = 200;
    server->rules.mode = 1;
    server->SendServerData();
    NetBeginPacket(server->Packet(), P_I_PROPAGATE_STATE, server->sessionId);
    // Written straight into a packet, so 200 reaches the wire without passing through
    // SetPlayState. It arrives as a positive number and is clamped to 5.
    YNetValue{200}.Write(server->Packet());
    server->Packet().End();
    server->SendPacket(nullptr);
    Settle();
    EXPECT_EQ(client->rules.laps, 0);  // -56 read back, clamped to 0
    EXPECT_EQ(client->rules.mode, 1);
    EXPECT_EQ(client->PlayState(), 5);
}

TEST_F(YNetSessionTest, SessionIdsDifferAndQueriesAreAnsweredIgnoringCase)
{
    EXPECT_NE(server->sessionId, client->sessionId);
    const uint32_t before = client->sessionId;
    client->DrawSessionId();
    EXPECT_NE(client->sessionId, before);
    // A query whose match text differs only in letter case is answered.
    const plat::Ipv4Endpoint listen{kLoopbackIp, gamePort};
    // The query comes from a bare socket without a session, so a server answers computers that
    // have not joined.
    Send(stranger, listen, Frame(P_Q_SERVER_INFO, 77, Payload([](YNetPacket& p) { p.WriteString("scrapvolt 1"); })));
    server->Update();
    // Asked before receiving, so that a missing answer shows up as a failed check here.
    ASSERT_TRUE(plat::SocketReadable(stranger));
    YNetPacket in;
    const int n = plat::SocketReceiveFrom(stranger, in.Data(), in.Capacity(), nullptr);
    ASSERT_EQ(in.Validate(n), 1);
    EXPECT_EQ(in.Type(), P_A_SERVER_INFO);
    // Type() did not move the read position, so the type and the sender still have to be skipped
    // before the payload.
    in.ReadByte();
    in.ReadInt();
    YNetServerInfo info;
    ASSERT_TRUE(info.Read(in));
    EXPECT_EQ(info.hostPlayerName, "Sam");
    EXPECT_EQ(info.playerCount, 1);
}

TEST(YNetSessionConfig, ThePortBindAddressAndNameComeFromSectionNet)
{
    // Declared ahead of the sessions, which hold a pointer to it, so it is destroyed after them.
    KitHost host("Pat");
    {
        YNetSession s(&host);
        YConfig empty;
        s.ReadConfig(&empty);
        EXPECT_EQ(s.Port(), 27461);
        EXPECT_FALSE(s.sessionName.empty());
        EXPECT_EQ(s.Smoothing().PosInterp(), 0.1f);
    }
    YConfig cfg;
    // Port 0 is not taken over; the default 27461 is used, as with an empty configuration.
    cfg.SetInt("net", "port", 0);
    YNetSession bad(&host);
    bad.ReadConfig(&cfg);
    EXPECT_EQ(bad.Port(), 27461);

    cfg.SetInt("net", "port", 0);
    cfg.SetString("net", "bindAddress", "127.0.0.1");
    cfg.SetString("net", "name", std::string(200, 'n').c_str());
    // Out of range on purpose: 7 is cut to 1.0, while a missing entry gives 0.1.
    cfg.SetString("net", "POS_INTERP", "7");
    // Opening on port 0 lets the system pick a free port. The probe has to be closed again before
    // the session can listen on that number.
    const int probe = plat::UdpOpen(0, 0);
    plat::Ipv4Endpoint e;
    plat::SocketLocalEndpoint(probe, &e);
    plat::SocketClose(probe);
    cfg.SetInt("net", "port", e.port);
    YNetSession s(&host);
    s.ReadConfig(&cfg);
    EXPECT_EQ(s.Port(), e.port);
    EXPECT_EQ(s.sessionName.size(), kNetNameChars);
    EXPECT_EQ(s.Smoothing().PosInterp(), 1.0f);
    ASSERT_TRUE(s.StartNetwork());
    s.Listen();
    YNetAddress a;
    ASSERT_EQ(s.Udp().GetLocalAddress(s.Udp().ListeningSocket(), &a), 0);
    // Bound to the loopback, the listening socket reports it (127.0.0.1 is
    // kept, not replaced by the host's address).
    EXPECT_EQ(a.ip, kLoopbackIp);
    EXPECT_EQ(a.port, e.port);
    s.Reset();
    EXPECT_EQ(s.State(), YNetSessionIf::kLocal);
    EXPECT_FALSE(s.Udp().IsOpen());
}

TEST_F(YNetSessionTest, AChangedCarReachesTheServerAndAThirdComputerHearsTheNewcomer)
{
    ASSERT_TRUE(Join());
    struct Third : KitHost {
        Third() : KitHost("Tom") {}
        // Only the car is replaced, so the test can change it in the middle of a game as a player
        // would in the menu.
        YNetLocalPlayer LocalPlayer(int slot) override
        {
            YNetLocalPlayer p = KitHost::LocalPlayer(slot);
            p.car = car;
            return p;
        }
        int32_t car = 1;
    } thirdHost;
    YNetSession third(&thirdHost);
    third.port = gamePort;
    ASSERT_TRUE(third.StartNetwork());
    third.ConnectToAddress(ServerAddress());
    // The third session is created here, so its handshake is driven by hand: the server has to run
    // between the steps to answer, and the limit of 20 rounds ends a join that fails.
    for (int i = 0; i < 20 && third.State() != YNetSessionIf::kClient; ++i) {
        third.ConnectStep();
        server->Update();
    }
    ASSERT_EQ(third.State(), YNetSessionIf::kClient);
    Settle();
    // The first client heard of the newcomer once.
    ASSERT_EQ(client->players.size(), 3u);
    EXPECT_EQ(client->FindPlayer(third.sessionId, 0)->playerName, "Tom");
    EXPECT_EQ(client->GetNotice(), "New player connected to server");
    // The newcomer picks another car: the server and the others see it.
    thirdHost.car = 5;
    // Changing the host's value alone sends nothing; this call reads the local player again and
    // passes the change on.
    third.SyncLocalPlayers();
    Settle();
    EXPECT_EQ(server->FindPlayer(third.sessionId, 0)->carIndex, 5);
    EXPECT_EQ(client->FindPlayer(third.sessionId, 0)->carIndex, 5);
    // It leaves: everybody drops its records.
    third.Disconnect();
    Settle();
    EXPECT_EQ(server->players.size(), 2u);
    EXPECT_EQ(client->players.size(), 2u);
    EXPECT_EQ(server->GetNotice(), "Client " + third.sessionName + " exited the game");
}

TEST_F(YNetSessionTest, TheRaceExchangesKeysAndCarStatesThroughTheSession)
{
    ASSERT_TRUE(Join());
    const uint8_t index[1] = {0};
    // One record of 36 bytes, the size the key reader insists on. Byte 3 is marked to show that it
    // arrives at the same place.
    uint8_t record[1][36] = {};
    record[0][3] = 9;
    client->SendClientKeys(1, 1, index, record);
    server->PumpServer(10);
    ASSERT_EQ(serverHost.controls.size(), 1u);
    EXPECT_EQ(serverHost.controls[0][3], 9);

    std::vector<uint8_t> states(300, 0x42);
    server->SendPositions(client->sessionId, 77, states.data(), 300);
    const uint8_t* block = nullptr;
    int length = 0;
    // The result is the type of the packet received, and the block and its length come back
    // through the arguments. When nothing is waiting the result is 0, as the last check shows.
    ASSERT_EQ(client->ReceiveFromServer(&block, &length), P_A_SERVER_POSITION);
    ASSERT_EQ(length, 300);
    EXPECT_EQ(block[299], 0x42);
    EXPECT_EQ(client->ReceiveFromServer(&block, &length), 0);
}

TEST_F(YNetSessionTest, TheCommandLineHostsAndJoins)
{
    // The old server has to be gone before the new one can listen on the same port.
    client.reset();
    server.reset();
    server = std::make_unique<YNetSession>(&serverHost);
    client = std::make_unique<YNetSession>(&clientHost);
    server->OpenFromCommandLine(true, gamePort, "", "Sam's race");
    ASSERT_EQ(server->State(), YNetSessionIf::kServer);
    EXPECT_EQ(server->Port(), gamePort);
    client->OpenFromCommandLine(false, gamePort, "127.0.0.1", "");
    ASSERT_EQ(client->State(), YNetSessionIf::kConnecting);
    // The session asks its host for further connect steps through this event; the loop below takes
    // the host's part.
    EXPECT_TRUE(clientHost.Took(kEvNetConnectStep));
    for (int i = 0; i < 10 && client->State() != YNetSessionIf::kClient; ++i) {
        client->ConnectStep();
        server->Update();
    }
    EXPECT_EQ(client->State(), YNetSessionIf::kClient);
    YNetSession bad(&clientHost);
    // The .example domain is reserved and belongs to no real host, so the session must not begin
    // to connect.
    bad.OpenFromCommandLine(false, gamePort, "far.example", "");
    EXPECT_NE(bad.State(), YNetSessionIf::kConnecting);
}
