/*
 * Checks a car's identity and defaults, its binary net state, the scene node it poses and shows,
 * and the matrix-to-quaternion conversion. The net-state tests share one path: Fill gives a source
 * car recognisable values, Write serializes it to a byte vector, and Read loads that vector, or a
 * damaged copy, into a fresh car. The offsets in the anonymous namespace let a test damage one
 * field, so they must match the layout that WriteNetState produces. Tests with a scene node detach
 * it from the car and clear its owner before they return it to the pool.
 */
#include "vehicles/YCar.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "PhysicsTestHost.h"
#include "scene/YNodePool.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"

namespace {

// A car whose every net-state field holds a distinct value.
void Fill(YCar& car)
{
    float f = 0.25f;
    // Adds before returning, so the first value is 0.375 (pos[0]) and the next 0.5 (pos[1]). Steps
    // of 1/8 are exact in binary floating point, so these values carry no rounding into the
    // comparisons.
    auto next = [&f]() { return f += 0.125f; };
    for (int k = 0; k < 3; ++k)
        car.state.pos[k] = next();
    car.state.vel[1] = next();
    car.state.angMom[2] = next();
    car.damage.damage = 0.5f;
    for (YWheelState& w : car.wheels) {
        w.travel = next();
        w.previousTravel = next();
        w.contactState = 2;
        w.spinRate = next();
        w.matrix[4] = next();
        w.trackStrip = 7;
        w.reserved[3] = 0xA5A5A5A5u;
        w.latSlip = next();
        w.contact.normal[2] = 1.0f;
        w.contact.value = next();
        w.contact.contact = 3;
        w.contact.material = 0x46;
        w.skid = next();
        w.horizontalShake = next();
    }
    car.drive.frontWheelAngle = next();
    car.drive.gear = 3;
    car.drive.targetGear = 4;
    car.drive.rpm = 4321.5f;
    car.drive.clutch = 0.75f;
    car.drive.handbrakeFriction = next();
    car.drive.driftMarker = 1;
    car.drive.offThrottle = next();
    car.race.state = 2;
    car.race.score = 1234;
    car.race.protectionEnd = next();
    car.currentWeapon = 4;
    for (int k = 0; k < kAmmoKinds; ++k)
        car.ammo[k].count = 10 + k;
    car.controls.actions[YCarControls::kAccelerate] = 1;
    car.controls.axes[0] = 0.5f;
    car.driver.byte = 9;
    car.rescue.outOfPlay = 1;
    car.rescue.targetPosition[2] = next();
    car.rescue.words[1] = 77;
    car.rescue.autoRescue = 1;
    car.rescue.autoRescueValues[6] = next();
    car.keptMatrix[11] = next();
    car.stabilizer.words[0] = 5;
    car.stabilizer.beamTimeLeft = next();
    car.stabilizer.words[1] = 6;
    car.stabilizer.on = 1;
    car.stabilizer.strength = next();
}

std::vector<uint8_t> Write(const YCar& car)
{
    // Sixteen spare bytes let a writer that runs slightly past NetStateSize stay inside the
    // vector, so the cursor check reports it instead of memory being overwritten. The spare tail
    // is cut off before returning.
    std::vector<uint8_t> bytes(car.NetStateSize() + 16, 0xEE);
    uint8_t* c = bytes.data();
    car.WriteNetState(c);
    EXPECT_EQ(static_cast<size_t>(c - bytes.data()), car.NetStateSize());
    bytes.resize(car.NetStateSize());
    return bytes;
}

// ReadNetState moves the cursor and lowers the remaining count through its arguments, and both
// must change by exactly one net state. They are checked only on success, so a refused read makes
// no demand on where the cursor stops.
bool Read(YCar& car, const std::vector<uint8_t>& bytes)
{
    const uint8_t* c = bytes.data();
    size_t left = bytes.size();
    const bool ok = car.ReadNetState(c, left);
    if (ok) {
        EXPECT_EQ(static_cast<size_t>(c - bytes.data()), car.NetStateSize());
        EXPECT_EQ(left, bytes.size() - car.NetStateSize());
    }
    return ok;
}

// Takes the float's bits through an integer and stores them low byte first, so the result doesn't
// depend on the host's byte order and NaN or infinity goes in as its plain bit pattern. The vector
// must already hold four bytes from `at` on.
void PutF32(std::vector<uint8_t>& b, size_t at, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Offsets in the net state.
constexpr size_t kWheelsAt = 88;
// Each block starts where the one before it ends: four wheels of 180 bytes put the drive at 88 +
// 720 = 808, the race at 944 and the weapon at 4028. A size change in one block moves the offsets
// after it.
constexpr size_t kDriveAt = kWheelsAt + 4 * 180;
constexpr size_t kRaceAt = kDriveAt + 136;
constexpr size_t kWeaponAt = kRaceAt + 2976 + 108;
// The strength is the last float of the 4271-byte state, so it starts at 4267.
constexpr size_t kStrengthAt = 4271 - 4;

}  // namespace

TEST(YCarTest, KindsAndSizes)
{
    PhysicsTestHost host;
    YCar car(&host);
    EXPECT_TRUE(car.IsKindOf(4));
    EXPECT_TRUE(car.IsKindOf(2));
    EXPECT_TRUE(car.IsKindOf(1));
    EXPECT_FALSE(car.IsKindOf(0));
    EXPECT_FALSE(car.IsKindOf(3));
    EXPECT_EQ(car.TypeId(), 4);
    EXPECT_EQ(car.NetStateSize(), 4271u);
    EXPECT_FALSE(car.IsReady());
    EXPECT_EQ(car.params.mass, 1200.0f);
    EXPECT_EQ(car.voices[YCar::kVoiceRattle], YCar::kNoVoice);
    EXPECT_EQ(car.driver.playerIndex, -1);
    EXPECT_EQ(car.lastGroundContactTime, -1000.0f);
    EXPECT_EQ(car.weight, 1.0f);
}

TEST(YCarTest, NetStateRoundTripIsBitIdentical)
{
    PhysicsTestHost host;
    YCar a(&host);
    Fill(a);
    const std::vector<uint8_t> bytes = Write(a);
    // The race rules' space travels as zeros.
    for (size_t i = kRaceAt + 44; i < kRaceAt + 2976 + 108; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[kWeaponAt], 4);

    // The one-shot request and the hit words are set beforehand to show what a read clears:
    // words[0] goes to zero while words[3] survives.
    YCar b(&host);
    b.oneShotRequests[3] = 1;
    b.weaponHits[2].words[0] = 9;
    b.weaponHits[2].words[3] = 8;
    ASSERT_TRUE(Read(b, bytes));
    // Writing the loaded car again and comparing the whole buffer covers the serialized fields
    // that have no check of their own below.
    EXPECT_EQ(Write(b), bytes);
    EXPECT_EQ(b.drive.gear, 3);
    EXPECT_EQ(b.drive.rpm, 4321.5f);
    EXPECT_EQ(b.controls, a.controls);
    EXPECT_EQ(b.ammo[kAmmoElectric].count, 14);
    EXPECT_EQ(b.rescue.words[1], 77u);
    EXPECT_EQ(b.wheels[3].contact.material, 0x46);
    EXPECT_EQ(b.oneShotRequests[3], 0);
    EXPECT_EQ(b.weaponHits[2].words[0], 0u);
    EXPECT_EQ(b.weaponHits[2].words[3], 8u);
}

TEST(YCarTest, NetStateRefusesCutAndBadStates)
{
    PhysicsTestHost host;
    YCar a(&host);
    Fill(a);
    const std::vector<uint8_t> good = Write(a);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        size_t at;
        float value;
    } cases[] = {
        {"body position", 4 + 8 + 36, nan},
        {"wheel travel", kWheelsAt, inf},
        {"wheel contact value", kWheelsAt + 180 + 128 + 12, nan},
        {"engine rpm", kDriveAt + 28, nan},
        {"race time", kRaceAt + 4, -inf},
        {"stabilizer strength", kStrengthAt, nan},
    };
    // Each case damages a single float in an otherwise good state, so a refusal can only come from
    // that field. The strength case is the hardest for the untouched-car checks: it sits in the
    // last four bytes, so a reader that stored fields as it went would already have changed rpm
    // and pos[0].
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        PutF32(bad, c.at, c.value);
        YCar b(&host);
        EXPECT_FALSE(Read(b, bad)) << c.what;
        EXPECT_EQ(b.drive.rpm, 0.0f) << c.what;  // nothing changed
        EXPECT_EQ(b.state.pos[0], 0.0f) << c.what;
    }
    {
        std::vector<uint8_t> bad = good;
        bad[kWeaponAt] = 7;
        YCar b(&host);
        EXPECT_FALSE(Read(b, bad)) << "weapon";
    }
    {
        std::vector<uint8_t> bad = good;
        bad[kDriveAt + 12] = 100;  // gear
        YCar b(&host);
        EXPECT_FALSE(Read(b, bad)) << "gear";
    }
    {
        // One byte short, 4270 instead of 4271, is enough to refuse the whole state.
        std::vector<uint8_t> cut(good.begin(), good.end() - 1);
        YCar b(&host);
        EXPECT_FALSE(Read(b, cut));
        EXPECT_EQ(b.drive.rpm, 0.0f);
    }
}

TEST(YCarTest, NetStateReadKeepsTheDepartedFlagAndTheRole)
{
    PhysicsTestHost host;
    YCar a(&host);
    Fill(a);
    // The source must lack the departed flag; otherwise b would show it after the read even if its
    // own had been overwritten.
    a.flags = 0;
    const std::vector<uint8_t> bytes = Write(a);
    YCar b(&host);
    b.flags = YEntity::kDeparted;
    b.netRole = YCar::kRemote;
    ASSERT_TRUE(Read(b, bytes));
    EXPECT_EQ(b.flags & YEntity::kDeparted, YEntity::kDeparted);
    EXPECT_EQ(b.netRole, YCar::kRemote);
}

TEST(YCarTest, NetStateReadReposesTheNode)
{
    PhysicsTestHost host;
    YPlainSceneHost sceneHost;
    YNodePool pool(&sceneHost);
    YSceneNode* n = pool.Alloc(false);
    YCar a(&host);
    Fill(a);
    const std::vector<uint8_t> bytes = Write(a);
    YCar b(&host);
    b.YRigidBody::AttachNode(n);  // a bare node: no wheel parts for the car's own set-up
    // Starts away from 1 so that the reset done by the read is visible.
    n->opacity = 0.25f;
    ASSERT_TRUE(Read(b, bytes));
    EXPECT_EQ(n->opacity, 1.0f);
    EXPECT_EQ(n->ownerEntity, &b);
    EXPECT_FLOAT_EQ(n->local.m[9], a.state.pos[0]);
    EXPECT_FLOAT_EQ(n->local.m[11], a.state.pos[2]);
    b.AttachNode(nullptr);
    n->SetOwner(nullptr);
    pool.Free(n);
}

// The model shown while the car is out of play stays hidden; back in play
// the same flag shows it (the views set the flag before every view drawn).
TEST(YCarTest, AModelFlaggedVisibleOutOfPlayShowsWhenBackInPlay)
{
    PhysicsTestHost host;
    YPlainSceneHost sceneHost;
    YNodePool pool(&sceneHost);
    YSceneNode* n = pool.Alloc(false);
    YCar car(&host);
    car.YRigidBody::AttachNode(n);
    car.rescue.outOfPlay = 1;
    car.SetModelVisible(0);
    EXPECT_TRUE(n->flags & YSceneNode::kHidden);
    car.SetModelVisible(1);
    EXPECT_TRUE(n->flags & YSceneNode::kHidden) << "out of play";
    // The node isn't checked between this line and the next call: it is SetModelVisible that has
    // to bring the model back.
    car.rescue.outOfPlay = 0;
    car.SetModelVisible(1);
    EXPECT_FALSE(n->flags & YSceneNode::kHidden) << "in play again";
    car.SetModelVisible(0);
    EXPECT_TRUE(n->flags & YSceneNode::kHidden);
    car.AttachNode(nullptr);
    n->SetOwner(nullptr);
    pool.Free(n);
}

TEST(YCarTest, MatrixToQuaternionCoversEveryBranch)
{
    // Rotations by 0, 90 and 180 degrees about each axis and a general one;
    // the quaternion is unit and turns (1, 2, 3) the way the matrix does.
    const float c = std::cos(2.0f), s = std::sin(2.0f);
    const float rows[][9] = {
        {1, 0, 0, 0, 1, 0, 0, 0, 1},   {1, 0, 0, 0, -1, 0, 0, 0, -1},  // x, 180
        {-1, 0, 0, 0, 1, 0, 0, 0, -1},                                 // y, 180
        {-1, 0, 0, 0, -1, 0, 0, 0, 1},                                 // z, 180
        {0, -1, 0, 1, 0, 0, 0, 0, 1},                                  // z, 90
        {c, 0, s, 0, 1, 0, -s, 0, c},                                  // y, 2 rad
        {1, 0, 0, 0, c, -s, 0, s, c},                                  // x, 2 rad
    };
    // The three 180-degree turns have a trace of -1, so w is 0 and can't serve as a divisor, and
    // each has a different largest diagonal element. Comparing a rotated vector instead of
    // quaternion components accepts q and -q alike, since both are the same rotation.
    for (const auto& r : rows) {
        float q[4];
        MatrixToQuaternion(r, q);
        const float n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        EXPECT_NEAR(n, 1.0f, 1e-5f);
        // Rotate v by q: v + 2w (u x v) + 2 u x (u x v).
        const float v[3] = {1, 2, 3};
        // The vector part comes first and w is q[3]. For the 180-degree turn about x, u = (1, 0,
        // 0) and w = 0 give t = (0, -3, 2) and uxt = (0, -2, -3), so v becomes (1, -2, -3), as the
        // matrix row products do.
        const float* u = q;
        float t[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        float uxt[3] = {u[1] * t[2] - u[2] * t[1], u[2] * t[0] - u[0] * t[2], u[0] * t[1] - u[1] * t[0]};
        for (int k = 0; k < 3; ++k) {
            const float want = r[3 * k] * v[0] + r[3 * k + 1] * v[1] + r[3 * k + 2] * v[2];
            EXPECT_NEAR(v[k] + 2.0f * q[3] * t[k] + 2.0f * uxt[k], want, 1e-4f) << k;
        }
    }
}
