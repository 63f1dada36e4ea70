// The race's side of a network game: the client's controls to the server,
// the server's position answers, the client's step loop over the cars'
// snapshots.

#include "race/YRaceState.h"

#include <algorithm>

#include "core/YLog.h"
#include "fx/YGameParams.h"
#include "input/YInput.h"
#include "net/YNetPlayerInfo.h"
#include "net/YNetSessionIf.h"
#include "platform/PlatTime.h"
#include "race/YRaceAi.h"
#include "race/YRaceHost.h"
#include "race/YRaceSession.h"
#include "race/YServerPositions.h"
#include "state/YPlane.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarSnapshot.h"
#include "vehicles/YRigidBody.h"

namespace {

constexpr uint32_t kInputGateMs = 10;
constexpr uint32_t kKeyResendMs = 100;
constexpr uint32_t kRequestMs = 100;
constexpr int kServerPacketsPerCall = 10;
constexpr int kClientReadsPerStep = 20;
// A client further behind than this skips the rest of its backlog in StepNetworkClient instead of
// simulating it.
constexpr int kMaxCatchUpSteps = 100;
constexpr int kPositionAnswer = 15;
/// A body's pose record: its node's registry index, rotation and position.
constexpr size_t kPoseRecordBytes = 52;

YCar* AsCar(YEntity* e) { return e && e->IsKindOf(YCar::kTypeId) ? static_cast<YCar*>(e) : nullptr; }

}  // namespace

// Gathers the controls of up to two cars in control mode 1 and sends them as one message: when a
// single car's record has changed, the unchanged one goes along with it.
void YRaceState::SampleLocalInput()
{
    if (!net || net->State() != YNetSessionIf::kClient)
        return;
    uint8_t locals[2];
    uint8_t records[2][YCarControls::kWireBytes];
    int count = 0;
    bool changed = false;
    for (YEntity* e : session.raceWorld.cars) {
        YCar* car = AsCar(e);
        if (!car || car->GetControlMode() != 1 || count >= 2)
            continue;
        // The clamp keeps the index inside sentControls, which has two entries.
        const int32_t slot = std::clamp(car->driver.playerIndex, 0, 1);
        // The record the car's controller gave it at its last step.
        const YCarControls& now = car->lastControls;
        // The comparison must come before the copy. A change always leads to a send below, so
        // sentControls stays equal to what was last handed to the session.
        changed = changed || !(now == sentControls[slot]);
        sentControls[slot] = now;
        locals[count] = static_cast<uint8_t>(slot);
        now.Pack(records[count]);
        ++count;
    }
    const uint32_t ms = plat::TimeMs();
    // The unsigned difference stays right when the millisecond counter wraps past zero.
    if (count == 0 || (!changed && ms - lastKeySendMs < kKeyResendMs))
        return;
    net->SendClientKeys(stepCounter, count, locals, records);
    lastKeySendMs = ms;
}

void YRaceState::SendInputIfDue()
{
    const uint32_t ms = plat::TimeMs();
    // The time is stamped even if SampleLocalInput finds nothing to send. StepNetworkClient stamps
    // the same field on each step, so this path stays quiet while steps are running.
    if (net->PlayState() > 2 && ms - lastInputSendMs > kInputGateMs) {
        SampleLocalInput();
        lastInputSendMs = ms;
    }
}

void YRaceState::PumpNetwork() { net->PumpServer(kServerPacketsPerCall); }

bool YRaceState::ApplyClientControls(uint32_t sessionId, int32_t localIndex, int32_t clientStep, const uint8_t* record,
                                     size_t size)
{
    NetworkCar* target = nullptr;
    for (auto& n : networkCars)
        if (n->car && n->car->entry.sessionId == sessionId && n->car->driver.playerIndex == localIndex)
            target = n.get();
    YCarControls c;
    // Unpacking goes into a local record, so a malformed one leaves the car driving on its
    // previous controls.
    if (!target || !record || size != YCarControls::kWireBytes || !c.Unpack(record, size))
        return false;
    // Discards repeated and reordered datagrams: after client step 120, records for 119 and 120
    // are dropped and 121 is taken. haveStep lets the first record through whatever its step
    // number.
    if (target->haveStep && clientStep <= target->lastStep)
        return false;
    // Amounts from the wire within 0..1, actions on or off.
    for (float& a : c.axes)
        a = std::clamp(a, 0.0f, 1.0f);
    for (uint8_t& a : c.actions)
        a = a ? 1 : 0;
    c.reserved = 0;
    target->record = c;
    target->lastStep = clientStep;
    target->haveStep = true;
    return true;
}

void YRaceState::OnPositionRequest(uint32_t clientSessionId, int32_t value)
{
    auto it = std::find_if(clientPositions.begin(), clientPositions.end(),
                           [&](const ClientPositions& c) { return c.sessionId == clientSessionId; });
    if (it == clientPositions.end()) {
        // One entry per player record's computer at most.
        if (clientPositions.size() >= 64)
            return;
        // push_back may move the storage, so the iterator is taken afresh. The new entry's
        // lastSentStep of -1 is below any race step, so a first request is answered at once.
        clientPositions.push_back(ClientPositions{});
        it = clientPositions.end() - 1;
        it->sessionId = clientSessionId;
    }
    if (it->lastSentStep < stepCounter) {
        SendServerPositions(value, clientSessionId, 0);
        return;
    }
    // Further requests within the same step collapse into this one entry, and the latest value
    // replaces the earlier one.
    it->pending = 1;
    it->values[0] = value;
    it->values[1] = 0;
}

// Builds both messages in positionBlock, one after the other, so the car block has to be handed to
// the session before SendNodePoses overwrites the buffer.
void YRaceState::SendServerPositions(int32_t, uint32_t clientSessionId, int32_t)
{
    YNetPlayerInfo* players[64];
    const int n = std::min(net->PlayerCount(), 64);
    for (int i = 0; i < n; ++i)
        players[i] = net->PlayerAt(i);
    const size_t len = YServerPositions::Write(positionBlock.data(), positionBlock.size(), stepCounter, droppedSteps,
                                               players, static_cast<size_t>(n));
    net->SendPositions(clientSessionId, stepCounter, positionBlock.data(), static_cast<int>(len));
    SendNodePoses(clientSessionId);
    // Marking the step here makes OnPositionRequest defer another request at this step, and
    // clearing pending stops a waiting request from being answered twice.
    for (ClientPositions& c : clientPositions) {
        if (c.sessionId == clientSessionId) {
            c.lastSentStep = stepCounter;
            c.pending = 0;
        }
    }
}

void YRaceState::SendNodePoses(uint32_t clientSessionId)
{
    // The moving bodies nearest the client's car first, as many as fit.
    const YNetPlayerInfo* p = net->FindPlayer(clientSessionId, 0);
    // Without a known car for the client all distances stay 0, and the stable sort then keeps the
    // world's own object order.
    const float* at = p && p->car ? p->car->state.pos : nullptr;
    poseOrder.clear();
    for (YEntity* e : session.raceWorld.objects) {
        if (!e || !e->IsKindOf(2) || e->IsKindOf(YCar::kTypeId) || e->IsKindOf(3))
            continue;
        const auto* b = static_cast<const YRigidBody*>(e);
        // The squared distance is enough for ordering, so no root is taken.
        float d = 0.0f;
        if (at)
            for (int k = 0; k < 3; ++k)
                d += (b->state.pos[k] - at[k]) * (b->state.pos[k] - at[k]);
        poseOrder.push_back({d, b});
    }
    std::stable_sort(poseOrder.begin(), poseOrder.end(),
                     [](const PoseCandidate& a, const PoseCandidate& b) { return a.distance < b.distance; });
    // The first four bytes are kept for the record count, which is known only after the loop.
    int32_t offset = 4;
    uint32_t count = 0;
    for (const PoseCandidate& c : poseOrder) {
        // With a 1000-byte buffer, 19 records end at 4 + 19 x 52 = 992; a twentieth would need
        // 1044, so the loop stops.
        if (static_cast<size_t>(offset) + kPoseRecordBytes > positionBlock.size())
            break;
        // A body may write nothing; the unchanged offset shows that, and it is left out of the
        // count.
        const int32_t before = offset;
        c.body->WritePoseRecord(positionBlock.data(), offset);
        if (offset != before)
            ++count;
    }
    if (count == 0)
        return;
    // The count goes out lowest byte first whatever the machine's byte order: 300 becomes 44, 1,
    // 0, 0.
    for (int k = 0; k < 4; ++k)
        positionBlock[static_cast<size_t>(k)] = static_cast<uint8_t>(count >> (8 * k));
    net->SendNodePositions(clientSessionId, stepCounter, positionBlock.data(), offset);
}

bool YRaceState::ReadServerPackets(int32_t& target)
{
    bool arrived = false;
    for (int i = 0; i < kClientReadsPerStep; ++i) {
        const uint8_t* block = nullptr;
        int length = 0;
        const int type = net->ReceiveFromServer(&block, &length);
        if (type == 0)
            break;
        // Other packet types are consumed and ignored, but still use up one of the reads allowed
        // per call.
        if (type != kPositionAnswer || !block || length <= 0)
            continue;
        YServerPositions h;
        if (!h.ReadHeader(block, static_cast<size_t>(length), session.raceWorld.cars.size()))
            continue;
        arrived = true;
        // An answer also restarts the request timer, so StepNetworkClient's timed request fires
        // only after a silence.
        lastPositionRequestMs = plat::TimeMs();
        if (positionAnswers++ == 0)
            firstAnswerMs = lastPositionRequestMs;
        lastAnswerMs = lastPositionRequestMs;
        // With our count at 4, the server's at 10 and target 500, target becomes 494 and our count
        // 10. The next pass subtracts the full 10 when it computes target, so the correction isn't
        // applied twice. A lower count from a late packet changes nothing.
        if (h.droppedSteps > droppedSteps) {
            target -= h.droppedSteps - droppedSteps;
            droppedSteps = h.droppedSteps;
        }
        for (uint32_t k = 0; k < h.cars; ++k) {
            uint32_t sessionId;
            uint8_t localIndex;
            const uint8_t* packed;
            YServerPositions::CarAt(block, k, sessionId, localIndex, packed);
            YNetPlayerInfo* p = net->FindPlayer(sessionId, localIndex);
            if (!p || !p->car)
                continue;
            uint8_t record[snapshot::kBytes];
            // The snapshot is only stored here, under the server's step; ApplySnapshots later
            // turns it into the shown state.
            UnpackBySchema(snapshot::kSchema, record, packed);
            p->car->StoreNetSnapshot(record, h.step);
        }
    }
    return arrived;
}

void YRaceState::LogNetworkCars(const char* when) const
{
    if (runMode == kRunLocal)
        return;
    for (YEntity* e : session.raceWorld.cars) {
        const YCar* car = AsCar(e);
        if (!car)
            continue;
        const float* p = car->GetPosition();
        YLog("net", "%s at step %d: car %08x/%d at %.2f %.2f %.2f%s", when, static_cast<int>(stepCounter),
             static_cast<unsigned>(car->entry.sessionId), static_cast<int>(car->driver.playerIndex),
             static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]),
             car->GetControlMode() == 1 ? " (driven here)" : "");
    }
    // The time spans first to last answer, so 11 answers in 1000 ms mean 10 gaps of 100 ms.
    if (runMode == kRunClient)
        YLog("net", "%s: %d car-state answers in %u ms", when, static_cast<int>(positionAnswers),
             static_cast<unsigned>(lastAnswerMs - firstAnswerMs));
}

void YRaceState::LogNetworkCarsEvery() const
{
    // GO itself logs nothing: with goStep 600 the first lines come at step 1600, then 2600.
    if (runMode != kRunLocal && stepCounter > goStep && (stepCounter - goStep) % kNetLogSteps == 0)
        LogNetworkCars("race");
}

void YRaceState::ApplySnapshots()
{
    const YNetSmoothing smoothing = net->Smoothing();
    for (YEntity* e : session.raceWorld.cars) {
        YCar* car = AsCar(e);
        if (!car)
            continue;
        // Packing comes first so that it sees the car as the world step left it, before the stored
        // snapshots move it.
        car->PackNetSnapshot();
        car->ApplyNetSnapshots(stepCounter, smoothing);
    }
}

int YRaceState::StepNetworkClient()
{
    YRaceWorld& world = session.raceWorld;
    const uint32_t now = plat::TimeMs();
    if (lastPositionRequestMs == 0 || now - lastPositionRequestMs > kRequestMs) {
        lastPositionRequestMs = now;
        net->RequestPositions(stepCounter);
    }
    // The signed difference turns negative when raceStartMs lies ahead of now; the clock then
    // restarts from now.
    int64_t elapsed = static_cast<int32_t>(now - raceStartMs);
    if (elapsed < 0) {
        elapsed = 0;
        raceStartMs = now;
    }
    // At 200 steps per second, 1500 ms elapsed and 6 dropped steps give 300 - 6 = 294. The 64-bit
    // product matters in long races: 32 bits would overflow after about three hours.
    int32_t target = static_cast<int32_t>(static_cast<int64_t>(world.stepsPerSecond) * elapsed / 1000) - droppedSteps;
    // At least 1, since the value is used as a divisor in the loop.
    const int32_t soundEvery = std::max(1, static_cast<int32_t>(session.gameParams[kGpSoundUpd]));
    int32_t iteration = 0, first = 1;
    while (stepCounter < target && !done) {
        if (stepCounter % soundEvery == 0)
            UpdateSound();
        // Asking again as soon as an answer arrives lets the rate follow the round trip; the timed
        // request above covers lost packets.
        if (ReadServerPackets(target))
            net->RequestPositions(0);
        if (raceAi) {
            raceAi->Update();
            raceAi->Capture();
        }
        // A pause or an open screen stops only the sending of controls; the steps and snapshots go
        // on.
        if (!paused && !plane)
            SampleLocalInput();
        lastInputSendMs = plat::TimeMs();
        // ReadServerPackets may just have lowered target to this step or below; the world is then
        // not advanced, though snapshots are still applied.
        if (stepCounter < target)
            world.Update(stepCounter, first, stepCounter == target - 1 ? 1 : 0, 0);
        ApplySnapshots();
        if (stepCounter == goStep) {
            if (runMode == kRunServer || runMode == kRunLocal)
                net->SetPlayState(4);
            OnRaceGo();
        }
        ++stepCounter;
        LogNetworkCarsEvery();
        first = 0;
        ++totalSteps;
        if (++iteration >= kMaxCatchUpSteps) {
            // A client 250 steps behind simulates 100 and jumps over the other 150. The max keeps
            // the counter from going backwards when target has fallen.
            stepCounter = std::max(stepCounter, target);
            break;
        }
    }
    if (paused || plane)
        host.Input().Poll();
    UpdateGauges();
    Render();
    return 1;
}
