// The car's net state: 4271 bytes, the rigid body's 88 first, then the
// car's groups field by field, little-endian. One field list (Transfer)
// serves the writer, the checker that runs over a received state before
// anything is changed, and the reader.

#include "vehicles/YCar.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/YMath.h"
#include "scene/YSceneNode.h"

namespace {

constexpr size_t kBodyBytes = 88;
constexpr int32_t kMaxGear = 7;    ///< gears are -7..7 (reverse ones negative where used)
constexpr int32_t kMaxWeapon = 6;  ///< weapons 0..6

// Holds the caller's cursor by reference, so the cursor ends up just past the last byte written.
// Arguments that are ignored, such as the Index limit, are there so that Transfer can call the
// three classes alike.
class Writer {
public:
    explicit Writer(uint8_t*& c) : m_c(c) {}
    void U8(const uint8_t& v) { *m_c++ = v; }
    void U32(const uint32_t& v) { netstate::PutU32(m_c, v); }
    void I32(const int32_t& v) { U32(static_cast<uint32_t>(v)); }
    void Index(const int32_t& v, int32_t) { I32(v); }
    void F32(const float& v) { U32(FloatBits(v)); }
    void LowByte(const int32_t& v) { U8(static_cast<uint8_t>(v & 0xFF)); }
    void Zeros(size_t n)
    {
        std::memset(m_c, 0, n);
        m_c += n;
    }
    void Controls(const YCarControls& c)
    {
        c.Pack(m_c);
        m_c += YCarControls::kWireBytes;
    }

private:
    uint8_t*& m_c;
};

/// Reads without storing; ok stays true while every float is finite and
/// every index within its range.
class Checker {
public:
    explicit Checker(const uint8_t* c) : m_c(c) {}
    void U8(const uint8_t&) { ++m_c; }
    void U32(const uint32_t&) { m_c += 4; }
    void I32(const int32_t&) { m_c += 4; }
    void Index(const int32_t&, int32_t limit)
    {
        const int32_t v = static_cast<int32_t>(netstate::GetU32(m_c));
        ok = ok && v >= -limit && v <= limit;
    }
    // After a failure the && skips the read and the cursor stops moving. That does no harm, since
    // ok cannot turn true again and the caller then refuses the record.
    void F32(const float&) { ok = ok && std::isfinite(netstate::GetF32(m_c)); }
    void LowByte(const int32_t&) { ++m_c; }
    void Zeros(size_t n) { m_c += n; }
    void Controls(const YCarControls&)
    {
        YCarControls c;
        ok = ok && c.Unpack(m_c, YCarControls::kWireBytes);
        m_c += YCarControls::kWireBytes;
    }

    bool ok = true;

private:
    const uint8_t* m_c;
};

class Reader {
public:
    explicit Reader(const uint8_t*& c) : m_c(c) {}
    void U8(uint8_t& v) { v = *m_c++; }
    void U32(uint32_t& v) { v = netstate::GetU32(m_c); }
    void I32(int32_t& v) { v = static_cast<int32_t>(netstate::GetU32(m_c)); }
    void Index(int32_t& v, int32_t) { I32(v); }
    void F32(float& v) { v = FloatFromBits(netstate::GetU32(m_c)); }
    void LowByte(int32_t& v) { v = *m_c++; }
    void Zeros(size_t n) { m_c += n; }
    void Controls(YCarControls& c)
    {
        // The result can be ignored because Checker has already unpacked the same bytes with
        // success.
        c.Unpack(m_c, YCarControls::kWireBytes);
        m_c += YCarControls::kWireBytes;
    }

private:
    const uint8_t*& m_c;
};

template <class A, class T>
void F32s(A& a, T* v, int n)
{
    for (int i = 0; i < n; ++i)
        a.F32(v[i]);
}

// The order and width of these calls are the wire format. ReadNetState counts on 180 bytes per
// wheel to find the weapon byte, so a field added here moves that offset and changes the record's
// size.
template <class A, class W>
void Wheel(A& a, W& w)
{
    a.F32(w.travel);
    a.F32(w.previousTravel);
    a.I32(w.contactState);
    a.F32(w.spinAngle);
    a.F32(w.spinRate);
    F32s(a, w.matrix, 12);
    a.I32(w.trackStrip);
    for (auto& r : w.reserved)
        a.U32(r);
    a.F32(w.longSlip);
    a.F32(w.latSlip);
    a.U32(w.reservedWord);
    F32s(a, w.contact.normal, 3);
    a.F32(w.contact.value);
    a.U8(w.contact.contact);
    a.U8(w.contact.material);
    a.U8(w.contact.spare[0]);
    a.U8(w.contact.spare[1]);
    a.U32(w.contact.spareWord);
    a.F32(w.skid);
    a.F32(w.loadFactor);
    a.F32(w.rollingLevel);
    a.F32(w.brakingLevel);
    a.F32(w.verticalShake);
    a.F32(w.horizontalShake);
}

template <class A, class D>
void Drive(A& a, D& d)
{
    a.F32(d.frontWheelAngle);
    a.F32(d.backWheelAngle);
    // A gear outside -7 to 7 in one of these three makes Checker refuse the whole record.
    a.Index(d.lastGear, kMaxGear);
    a.Index(d.gear, kMaxGear);
    a.Index(d.targetGear, kMaxGear);
    a.I32(d.direction);
    a.I32(d.gearSoundRequest);
    // The list fixes the order on the wire. Together with the calls around it, Drive comes to 34
    // values of four bytes, the 136 that ReadNetState counts on.
    for (auto* f : {&d.rpm, &d.engineLoad, &d.engineTorque, &d.clutch, &d.changeStart, &d.wheelTorque, &d.wheelSpeed,
                    &d.throttle, &d.frontBrake, &d.backBrake, &d.handbrake, &d.handbrakeFriction})
        a.F32(*f);
    a.I32(d.driftMarker);
    a.F32(d.driftTime);
    a.I32(d.airborne);
    a.F32(d.airborneSince);
    a.U32(d.word0);
    a.I32(d.electricFiring);
    a.I32(d.stationShock);
    for (auto* f :
         {&d.hitByCarTime, &d.hitByStationTime, &d.pendingDemolition, &d.pendingDemolitionTime, &d.lastGearSoundTime})
        a.F32(*f);
    a.U32(d.word1);
    a.I32(d.handbrakePressed);
    a.F32(d.offThrottle);
}

template <class A, class R>
void Race(A& a, R& r)
{
    a.I32(r.state);
    a.F32(r.stateChangeTime);
    a.I32(r.turbo);
    a.I32(r.turboSoundOn);
    a.F32(r.turboSoundTime);
    a.F32(r.turboTimeLeft);
    a.I32(r.score);
    a.I32(r.invisible);
    a.F32(r.invisibilityStart);
    a.I32(r.protection);
    a.F32(r.protectionEnd);
    // Eleven four-byte fields take 44 bytes; the rest of the block is written as zeros and skipped
    // on reading, so the block keeps its fixed size.
    a.Zeros(YCarRaceState::kNetBytes - 11 * 4);
}

// Everything after the body, in the record's net order.
template <class A, class Car>
void Transfer(A& a, Car& car)
{
    for (auto& w : car.wheels)
        Wheel(a, w);
    Drive(a, car.drive);
    Race(a, car.race);
    a.Zeros(YCar::kRulesWordBytes);
    // The current weapon travels as one byte.
    int32_t weapon = car.currentWeapon;
    // Checker also runs with a non-const car, but its LowByte leaves the local alone, so the store
    // below puts back the old value.
    a.LowByte(weapon);
    if constexpr (!std::is_const_v<Car>)
        car.currentWeapon = weapon;
    for (auto& m : car.ammo) {
        a.I32(m.count);
        a.F32(m.lastShot);
    }
    a.Zeros(4 * YCar::kRulesTailWords);
    a.Controls(car.controls);
    a.U8(car.driver.byte);
    auto& r = car.rescue;
    a.I32(r.outOfPlay);
    F32s(a, r.startPosition, 3);
    F32s(a, r.targetPosition, 3);
    a.F32(r.resetTime);
    a.F32(r.rescueDelay);
    a.F32(r.lastRescueTime);
    a.U32(r.words[0]);
    a.U32(r.words[1]);
    a.I32(r.autoRescue);
    F32s(a, r.autoRescueValues, YCarRescue::kAutoValues);
    F32s(a, car.keptMatrix, 12);
    auto& s = car.stabilizer;
    a.U32(s.words[0]);
    a.F32(s.beamTimeLeft);
    a.U32(s.words[1]);
    a.LowByte(s.on);
    a.F32(s.strength);
}

}  // namespace

void YCar::WriteNetState(uint8_t*& cursor) const
{
    YRigidBody::WriteNetState(cursor);
    Writer w(cursor);
    Transfer(w, *this);
}

bool YCar::ReadNetState(const uint8_t*& cursor, size_t& left)
{
    // A short buffer is refused first because Checker and the fixed weapon offset below do not
    // test the length.
    if (left < kNetStateBytes || !cursor)
        return false;
    // Checker works on its own copy of the pointer, so the cursor is still at the start for the
    // body's read.
    Checker check(cursor + kBodyBytes);
    Transfer(check, *this);
    // The weapon byte follows the wheels, the drive train and the rules' blocks.
    const uint8_t* weapon = cursor + kBodyBytes + kWheels * 180 + 136 + YCarRaceState::kNetBytes + kRulesWordBytes;
    // LowByte accepts whatever byte comes, so the weapon is tested here. With four wheels, the
    // drive train ends at 88 + 720 + 136 = 944 and the two rules' blocks follow. The byte is
    // unsigned, so an upper limit is enough.
    check.ok = check.ok && *weapon <= kMaxWeapon;
    // The body is read only after the other tests have passed, so a refusal by them leaves the car
    // as it was. The car's own groups are stored only once the body has been accepted.
    if (!check.ok || !YRigidBody::ReadNetState(cursor, left))
        return false;
    ResetGauges();
    Reader r(cursor);
    Transfer(r, *this);
    // The body's read accounts for its own 88 bytes, which leaves 4271 - 88 = 4183 to take off
    // here.
    left -= kNetStateBytes - kBodyBytes;

    if (IsRemote())
        Deactivate();
    // Requests, weapon hits and pending shots are not in the record. They are cleared so that
    // nothing left from the old state acts on the new one.
    for (int32_t& q : oneShotRequests)
        q = 0;
    if (node)
        node->opacity = 1.0f;
    if (stabilizer.node)
        stabilizer.node->ShowSubtree(stabilizer.on != 0 && stabilizer.strength != 0.0f && race.invisible == 0);
    // The target is not in the record either, so the beam shows only if this car already holds
    // one.
    if (stabilizer.beamNode)
        stabilizer.beamNode->ShowSubtree(stabilizer.beamTimeLeft > 0.0f && stabilizer.beamTarget != nullptr);
    for (YCarWeaponHit& h : weaponHits)
        h.words[0] = h.words[1] = h.words[2] = 0;
    for (YPendingShot& h : pendingShots)
        h.target = nullptr, h.shot = nullptr, h.time = 0.0f;
    if (node) {
        YNodeOwner* owner = node->ownerEntity;
        node->SetOwner(nullptr);
        YMatrix34 m;
        m.SetTransposed(state.rot, state.pos);
        node->SetTransform(m);
        node->SetOwner(owner);
        // The node is posed again; the wheels keep the matrices the record
        // brought (the pose's smoothing is not part of it), so that a state
        // read and written back is the same.
        float wheelMatrices[kWheels][12];
        for (int i = 0; i < kWheels; ++i)
            std::memcpy(wheelMatrices[i], wheels[i].matrix, sizeof wheelMatrices[i]);
        UpdateNodeTransform();
        for (int i = 0; i < kWheels; ++i)
            std::memcpy(wheels[i].matrix, wheelMatrices[i], sizeof wheelMatrices[i]);
    }
    return true;
}
