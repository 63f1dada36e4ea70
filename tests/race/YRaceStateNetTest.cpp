// The race's side of a network game on the demo car, one own car and one
// of another computer, over a session that keeps what the race sends and
// hands it what a peer would: the client's controls to the server, the
// server's position answers, the client reading them into the cars.
#include <cstring>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fx/YFxClasses.h"
#include "net/YNetPlayerInfo.h"
#include "platform/PlatTime.h"
#include "race/YPlayerView.h"
#include "race/YRaceClasses.h"
#include "race/YRaceState.h"
#include "race/YServerPositions.h"
#include "scene/YNodePool.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneWorld.h"
#include "tests/race/RaceCarsFixture.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/PlainRaceHost.h"
#include "tests/support/PlainRaceServices.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarDesc.h"
#include "vehicles/YRigidBody.h"

namespace {

using namespace snapshot;

/// The session's side as a peer sees it.
class PeerSession : public YNetSession {
public:
    PeerSession() : YNetSession(nullptr) {}
    uint32_t OwnSessionId() const override { return own; }
    int PlayerCount() const override { return static_cast<int>(players.size()); }
    YNetPlayerInfo* PlayerAt(int i) override { return players[static_cast<size_t>(i)]; }
    // The session id alone is not enough, because players of one computer share it and differ in
    // their local index. A pair that is not in the list gives null.
    YNetPlayerInfo* FindPlayer(uint32_t id, int32_t local) override
    {
        for (YNetPlayerInfo* p : players)
            if (p->sessionId == id && p->localIndex == local)
                return p;
        return nullptr;
    }
    // Each record is a row of 36 bytes, so records[i] + 36 is the end of row i. The bytes are
    // copied, which lets a test compare them after the caller's buffers are gone.
    void SendClientKeys(int32_t step, int count, const uint8_t* locals, const uint8_t (*records)[36]) override
    {
        Keys k{step, {}, {}};
        for (int i = 0; i < count; ++i) {
            k.locals.push_back(locals[i]);
            k.records.emplace_back(records[i], records[i] + 36);
        }
        keys.push_back(k);
    }
    void RequestPositions(int32_t value) override { requests.push_back(value); }
    void SendPositions(uint32_t client, int32_t step, const uint8_t* block, int length) override
    {
        sent.push_back({client, step, std::vector<uint8_t>(block, block + length)});
    }
    void SendNodePositions(uint32_t client, int32_t step, const uint8_t* block, int length) override
    {
        poses.push_back({client, step, std::vector<uint8_t>(block, block + length)});
    }
    // Returns the count from before the decrement, so three waiting datagrams give 3, 2, 1 and
    // then 0. A loop that reads until 0 therefore takes exactly three.
    int Receive() override { return datagrams > 0 ? datagrams-- : 0; }
    // Doubles as the clock of the wait loops: when the count reaches clientAfterKeepalives, a
    // client appears. The default of -1 is never reached, because the count starts at 0 and rises.
    int Keepalive() override
    {
        ++keepalives;
        if (keepalives == clientAfterKeepalives)
            clientCount = 1;
        return 0;
    }
    void SetGameState(int32_t s) override { gameStates.push_back(s); }
    int ClientCount() const override { return clientCount; }
    // The packet is moved into current before the pointer is handed out, so the bytes outlive the
    // pop and stay valid until the next packet is taken. With nothing waiting it returns 0 and
    // leaves both outputs untouched.
    int ReceiveFromServer(const uint8_t** block, int* length) override
    {
        if (incoming.empty())
            return 0;
        current = incoming.front();
        incoming.pop_front();
        *block = current.bytes.data();
        *length = static_cast<int>(current.bytes.size());
        return current.type;
    }

    struct Keys {
        int32_t step;
        std::vector<uint8_t> locals;
        std::vector<std::vector<uint8_t>> records;
    };
    // One block as it was sent, used for car positions and for node poses alike. The two go into
    // separate lists so that a test can tell them apart.
    struct Sent {
        uint32_t client;
        int32_t step;
        std::vector<uint8_t> block;
    };
    struct Packet {
        int type;
        std::vector<uint8_t> bytes;
    };
    uint32_t own = 7;
    int datagrams = 0;
    int keepalives = 0;
    int clientAfterKeepalives = -1;
    int clientCount = 0;
    std::vector<int32_t> gameStates;
    std::vector<YNetPlayerInfo*> players;
    std::vector<Keys> keys;
    std::vector<int32_t> requests;
    std::vector<Sent> sent;
    std::vector<Sent> poses;
    // Packets are handed out from the front, in the order in which a test pushed them.
    std::deque<Packet> incoming;
    Packet current;
};

// Puts a PeerSession between the race and the network. The race gets a plain pointer to the
// fixture's member, so what it sends can be read from peer, and what a test puts into
// peer.incoming reaches the race.
class RaceStateNet : public RaceCarsFixture {
protected:
    void SetUp() override
    {
        RaceCarsFixture::SetUp();
        if (HasFatalFailure())
            return;
        race->net = &peer;
        // Session 7 equals peer.own and is this computer; session 5 stands for the other one. Both
        // records keep their default local index, which the tests address as 0.
        own.sessionId = 7, own.playerName = "Own";
        other.sessionId = 5, other.playerName = "Other";
        peer.players = {&own, &other};
    }
    // Sets the race's run mode and the session's state together, before the cars are made, so that
    // creation already sees the role under test. The two values have to agree: kRunServer goes
    // with kServer, kRunClient with kClient.
    void MakeCars(int32_t runMode, int32_t sessionState)
    {
        race->runMode = runMode;
        peer.state = sessionState;
        std::vector<YNetPlayerInfo*> players = {&own, &other};
        ASSERT_EQ(race->CreateNetworkRaceCars(players, 7), 1);
        ASSERT_TRUE(own.car && other.car);
    }
    // Packs controls into the 36-byte form used on the wire, so tests can feed it to the server or
    // compare it with what a client sent.
    static std::vector<uint8_t> Record(const YCarControls& c)
    {
        std::vector<uint8_t> r(36);
        c.Pack(r.data());
        return r;
    }

    PeerSession peer;
    YNetPlayerInfo own, other;
};

// ApplyClientControls checks and keeps a record, and the car takes it over in its next
// UpdateControl. The test therefore looks at the return value first and at lastControls after an
// update.
TEST_F(RaceStateNet, TheServerDrivesAClientsCarByItsNewestRecord)
{
    MakeCars(YRaceState::kRunServer, YNetSessionIf::kServer);
    YCarControls accelerate;
    accelerate.actions[YCarControls::kAccelerate] = 1;
    accelerate.axes[2] = 1.0f;
    const std::vector<uint8_t> a = Record(accelerate);
    EXPECT_FALSE(race->ApplyClientControls(5, 1, 10, a.data(), 36)) << "no such car";
    EXPECT_FALSE(race->ApplyClientControls(7, 0, 10, a.data(), 36)) << "this computer's own car";
    EXPECT_FALSE(race->ApplyClientControls(5, 0, 10, a.data(), 35)) << "a record of another size";
    ASSERT_TRUE(race->ApplyClientControls(5, 0, 10, a.data(), 36));

    YCar& car = *other.car;
    car.UpdateControl(race->stepCounter);  // the car's next step reads it
    EXPECT_EQ(car.lastControls, accelerate);
    EXPECT_EQ(car.controls.actions[YCarControls::kAccelerate], 1);

    // Not newer: dropped, the car keeps driving by the last one.
    const std::vector<uint8_t> none = Record(YCarControls{});
    // Step 10 has been taken, so a second 10 and a late 9 are both refused, while 11 gets through
    // further down. Datagrams that arrive twice or out of order cannot turn the controls back.
    EXPECT_FALSE(race->ApplyClientControls(5, 0, 10, none.data(), 36));
    EXPECT_FALSE(race->ApplyClientControls(5, 0, 9, none.data(), 36));
    car.UpdateControl(race->stepCounter);
    EXPECT_EQ(car.lastControls, accelerate);
    ASSERT_TRUE(race->ApplyClientControls(5, 0, 11, none.data(), 36));
    car.UpdateControl(race->stepCounter);
    EXPECT_EQ(car.lastControls, YCarControls{});

    // Amounts from the wire are held to 0..1; a non-finite one refuses it.
    // (The car races: a waiting car holds its fire back.)
    car.race.state = 2;
    YCarControls wild;
    wild.axes[0] = 40.0f;
    wild.axes[3] = -2.0f;
    wild.actions[YCarControls::kFire] = 0xFF;
    std::vector<uint8_t> w = Record(wild);
    // Out-of-range values do not refuse the record, they are clamped: 40 becomes 1, -2 becomes 0,
    // and the action byte 0xFF becomes 1.
    ASSERT_TRUE(race->ApplyClientControls(5, 0, 12, w.data(), 36));
    car.UpdateControl(race->stepCounter);
    EXPECT_EQ(car.lastControls.axes[0], 1.0f);
    EXPECT_EQ(car.lastControls.axes[3], 0.0f);
    EXPECT_EQ(car.lastControls.actions[YCarControls::kFire], 1);
    // These are the bits of a quiet NaN. They are copied straight into the packed bytes, and step
    // 13 is newer than 12, so the refusal can come from nothing but the value.
    const uint32_t nanBits = 0x7FC00000u;
    std::memcpy(w.data() + 20, &nanBits, 4);
    EXPECT_FALSE(race->ApplyClientControls(5, 0, 13, w.data(), 36));
}

// The race keeps an entry for the client with the step last answered and a pending mark. A request
// in a new step is answered at once; a second one in the same step just sets the mark.
TEST_F(RaceStateNet, APositionRequestIsAnsweredAtMostOncePerServerStep)
{
    MakeCars(YRaceState::kRunServer, YNetSessionIf::kServer);
    own.car->state.pos[0] = 12.5f;
    race->stepCounter = 40;
    race->droppedSteps = 3;
    race->OnPositionRequest(5, 40);
    ASSERT_EQ(peer.sent.size(), 1u);
    const PeerSession::Sent& s = peer.sent[0];
    EXPECT_EQ(s.client, 5u);
    EXPECT_EQ(s.step, 40);
    YServerPositions h;
    ASSERT_TRUE(h.ReadHeader(s.block.data(), s.block.size(), 2));
    EXPECT_EQ(h.step, 40);
    EXPECT_EQ(h.droppedSteps, 3);
    ASSERT_EQ(h.cars, 2u);
    uint32_t id;
    uint8_t local;
    const uint8_t* record;
    // CarAt returns its results through the reference parameters. Index 0 is the own car, because
    // the block follows the order of the session's players.
    YServerPositions::CarAt(s.block.data(), 0, id, local, record);
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(GetF(record, kPosition), 12.5f);

    // Again within the same step: kept for after the step.
    race->OnPositionRequest(5, 0);
    EXPECT_EQ(peer.sent.size(), 1u);
    ASSERT_EQ(race->clientPositions.size(), 1u);
    EXPECT_EQ(race->clientPositions[0].pending, 1);
    // Step 41 differs from the last answered step 40, so this request is answered directly and
    // clears the pending mark as well.
    race->stepCounter = 41;
    race->OnPositionRequest(5, 0);
    EXPECT_EQ(peer.sent.size(), 2u);
    EXPECT_EQ(race->clientPositions[0].pending, 0);
    EXPECT_EQ(race->clientPositions[0].lastSentStep, 41);
}

TEST_F(RaceStateNet, MovingBodiesPosesGoOutOnlyWhenOneWroteARecord)
{
    MakeCars(YRaceState::kRunServer, YNetSessionIf::kServer);
    race->OnPositionRequest(5, 1);
    ASSERT_EQ(peer.sent.size(), 1u);
    EXPECT_TRUE(peer.poses.empty()) << "the cars are no moving bodies; nothing wrote a pose";

    YNodePool pool;
    YRigidBody unregistered(physics.get()), body(physics.get());
    // This body's node keeps its default registry index, so no record may be written for it. The
    // other body gets index 9 and is the one record expected.
    unregistered.AttachNode(pool.Alloc(false));
    body.AttachNode(pool.Alloc(false));
    body.node->registryIndex = 9;
    body.state.pos[2] = 4.5f;
    auto& objects = app->session.raceWorld.objects;
    objects.push_back(&unregistered);
    objects.push_back(&body);
    race->stepCounter = 2;
    race->OnPositionRequest(5, 2);
    // The bodies live on the stack, so they leave the world's list before the first ASSERT below
    // can end the test. Their nodes go back to the pool here too, and the pointers are cleared so
    // that no body still refers to a freed node when it is destroyed.
    objects.resize(objects.size() - 2);
    body.node->registryIndex = -1;
    pool.Free(body.node);
    pool.Free(unregistered.node);
    body.node = unregistered.node = nullptr;

    ASSERT_EQ(peer.poses.size(), 1u);
    const std::vector<uint8_t>& b = peer.poses[0].block;
    // Four bytes of head and one record of 52: a 4-byte node index, 36 bytes, and a position of
    // three floats, as 4 + 36 + 12 = 52.
    ASSERT_EQ(b.size(), 4u + 52);
    EXPECT_EQ(b[0], 1) << "one record";
    EXPECT_EQ(b[4], 9);
    float z;
    // The record starts at 4; skipping the index (4), the 36 bytes and x and y (8) leads to offset
    // 52, the last float of the 56-byte block.
    std::memcpy(&z, b.data() + 4 + 4 + 36 + 8, 4);
    EXPECT_EQ(z, 4.5f);
}

TEST_F(RaceStateNet, TheClientStoresTheServersSnapshotsAndFollowsItsDroppedSteps)
{
    MakeCars(YRaceState::kRunClient, YNetSessionIf::kClient);
    EXPECT_TRUE(other.car->IsRemote()) << "another computer's car follows the server only";
    EXPECT_FALSE(own.car->IsRemote());
    // The server's block as the server writes it.
    other.car->state.pos[0] = 30.0f;
    YNetPlayerInfo* players[2] = {&own, &other};
    std::vector<uint8_t> block(YServerPositions::kBlockBytes);
    // Write returns the number of bytes used, and the buffer is cut to that. The car is moved back
    // to 0 right after, so a 30 seen later can only have come from the block.
    block.resize(YServerPositions::Write(block.data(), block.size(), 500, 12, players, 2));
    other.car->state.pos[0] = 0.0f;
    std::vector<uint8_t> tooMany = block;
    tooMany[12] = 3;  // names more cars than the race has
    // Two unusable packets stand in front of the good one: a 3-byte block of type 16 and a block
    // naming three cars. The single snapshot counted below shows that neither stored anything or
    // stopped the reading.
    peer.incoming.push_back({16, {1, 2, 3}});
    peer.incoming.push_back({15, tooMany});
    peer.incoming.push_back({15, block});
    race->droppedSteps = 2;
    int32_t target = 100;
    EXPECT_TRUE(race->ReadServerPackets(target));
    // The server's count rose from the 2 known here to 12, so the target falls by 10, from 100 to
    // 90. Without that the client would run steps which the server has dropped.
    EXPECT_EQ(target, 90) << "the server dropped 10 steps more";
    EXPECT_EQ(race->droppedSteps, 12);
    ASSERT_EQ(other.car->snapshots.count, 1);
    EXPECT_EQ(other.car->snapshots.entries[0].time, 500);
    EXPECT_EQ(GetF(other.car->snapshots.entries[0].record, kPosition), 30.0f);
    EXPECT_EQ(own.car->snapshots.count, 1);

    // A single snapshot is taken as it is.
    race->ApplySnapshots();
    EXPECT_EQ(other.car->state.pos[0], 30.0f);
    int32_t same = 100;
    EXPECT_FALSE(race->ReadServerPackets(same)) << "nothing more waiting";
    EXPECT_EQ(same, 100);
}

TEST_F(RaceStateNet, TheClientsStepLoopAsksForPositionsAndCatchesUpAtMost100Steps)
{
    MakeCars(YRaceState::kRunClient, YNetSessionIf::kClient);
    app->session.raceWorld.stepsPerSecond = 200;
    YNetPlayerInfo* players[2] = {&own, &other};
    std::vector<uint8_t> block(YServerPositions::kBlockBytes);
    block.resize(YServerPositions::Write(block.data(), block.size(), 3, 0, players, 2));
    peer.incoming.push_back({15, block});

    // 2 s behind: 400 steps due, 100 run, the rest skipped.
    race->raceStartMs = plat::TimeMs() - 2000;
    // A go step far beyond the steps reached here keeps the start of the race out of this test.
    race->goStep = 1000000;
    EXPECT_EQ(race->StepNetworkClient(), 1);
    EXPECT_GE(race->stepCounter, 400);
    // The clock is real in this test, so time spent inside the call counts too. The 20 extra steps
    // allow for 100 ms.
    EXPECT_LE(race->stepCounter, 420);
    EXPECT_EQ(race->droppedSteps, 0) << "skipped, not dropped";
    // The counter jumps to the target, while totalSteps counts the steps that were really run. The
    // gap of about 300 between them is the skipped part.
    EXPECT_EQ(race->totalSteps, 100);
    // The timed request with the step, then at once after the answer.
    ASSERT_EQ(peer.requests.size(), 2u);
    EXPECT_EQ(peer.requests[0], 0) << "the first pass's step";
    EXPECT_EQ(peer.requests[1], 0);
    EXPECT_EQ(other.car->snapshots.count, 1);

    // Within 100 ms of the answer no timed request goes out.
    race->StepNetworkClient();
    EXPECT_EQ(peer.requests.size(), 2u);
}

TEST_F(RaceStateNet, AClientSendsItsControlsWhenTheyChangeAndEvery100Ms)
{
    MakeCars(YRaceState::kRunClient, YNetSessionIf::kClient);
    race->stepCounter = 77;
    race->SampleLocalInput();
    ASSERT_EQ(peer.keys.size(), 1u) << "the first sample goes out";
    EXPECT_EQ(peer.keys[0].step, 77);
    ASSERT_EQ(peer.keys[0].locals.size(), 1u) << "only this computer's car";
    race->SampleLocalInput();
    EXPECT_EQ(peer.keys.size(), 1u) << "unchanged within 100 ms: nothing";

    YCarControls left;
    left.actions[YCarControls::kLeft] = 1;
    // The last controls are set directly, which stands for a key pressed since the sample before.
    // Sampling compares them with what was last sent.
    own.car->lastControls = left;
    race->SampleLocalInput();
    ASSERT_EQ(peer.keys.size(), 2u);
    EXPECT_EQ(peer.keys[1].records[0], Record(left));

    // 120 ms lies safely beyond the 100 ms resend interval. Resending unchanged controls makes up
    // for a lost datagram.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    race->SampleLocalInput();
    ASSERT_EQ(peer.keys.size(), 3u) << "unchanged, but 100 ms on";
    EXPECT_EQ(peer.keys[2].records[0], Record(left));

    // A server samples nothing for the network.
    peer.state = YNetSessionIf::kServer;
    own.car->lastControls = YCarControls{};
    race->SampleLocalInput();
    EXPECT_EQ(peer.keys.size(), 3u);
}

TEST_F(RaceStateNet, ANetworkRacesCarsComeFromTheSessionsRecords)
{
    race->runMode = YRaceState::kRunClient;
    peer.state = YNetSessionIf::kClient;
    // No list of players is passed here. SetupRace takes the records from the session, so both
    // cars must come from peer.players.
    ASSERT_EQ(race->SetupRace(), 1);
    ASSERT_TRUE(own.car && other.car);
    EXPECT_EQ(own.car->driver.controlMode, 1);
    EXPECT_EQ(other.car->driver.controlMode, 3);
    // The own car is driven as a local car is: through its view's control device.
    ASSERT_NE(own.car->viewLink, nullptr);
    ASSERT_NE(own.car->controller, nullptr);
    EXPECT_EQ(own.car->controller, static_cast<YPlayerView*>(own.car->viewLink)->control.get());
    EXPECT_EQ(app->session.raceWorld.cars.size(), 2u);
}

TEST_F(RaceStateNet, TheBankLoadsAndTheWaitForThePeersServeTheNetwork)
{
    // While the banks load: every waiting datagram, a keepalive after each.
    peer.datagrams = 3;
    peer.playState = 2;
    YRaceNetworkDrain drain(*race);
    EXPECT_EQ(drain.Continue(0, 100), 1);
    EXPECT_EQ(peer.datagrams, 0);
    EXPECT_EQ(peer.keepalives, 3);

    // Loaded: the peers are told; a server waits for a client even when the
    // game's play state is 3 already.
    race->runMode = YRaceState::kRunServer;
    peer.state = YNetSessionIf::kServer;
    peer.playState = 3;
    peer.keepalives = 0;
    // The fourth keepalive brings the client. A server that looked at the play state alone would
    // return with no keepalive at all, because the state is 3 from the start.
    peer.clientAfterKeepalives = 4;
    race->WaitForPeersLoaded();
    EXPECT_EQ(peer.gameStates, std::vector<int32_t>{3});
    EXPECT_EQ(peer.keepalives, 4) << "one frame a pass until the client came";
    // A client goes on as soon as the play state is 3.
    peer.state = YNetSessionIf::kClient;
    // The client count is taken back to 0, so the immediate return can only rest on the play
    // state, which is still 3.
    peer.clientCount = 0;
    peer.keepalives = 0;
    race->WaitForPeersLoaded();
    EXPECT_EQ(peer.keepalives, 0);
}

}  // namespace
