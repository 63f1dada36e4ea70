/*
 * Checks the car parameter block from its description table up to the car that uses it. The table
 * gives each parameter an id, bounds and a default; SetDefaults fills a block from it, Sanitize
 * forces a block into order, and ApplyParamBlock copies the result into a YCar's body, ammunition,
 * sounds and mount points. The tests follow that path: first the table itself, then Sanitize on
 * damaged blocks, then cars given edited blocks. Most start from Defaults() and change a few
 * slots, so a failure points at the changed values.
 */
#include "vehicles/YCarParams.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "PhysicsTestHost.h"
#include "vehicles/YCar.h"

namespace {

// Returns the first row with this key, or nullptr when there is none. Header rows are searched as
// well, and comparing by strcmp relies on no row having a null key, which TableShape asserts.
const YParamDesc* FindRow(const char* key)
{
    for (const YParamDesc& d : carp::kTable)
        if (std::strcmp(d.key, key) == 0)
            return &d;
    return nullptr;
}

// Counts up to the terminating null pointer, so the list itself must not be null; TableShape
// asserts that before it calls this.
int NameCount(const char* const* names)
{
    int n = 0;
    while (names[n])
        ++n;
    return n;
}

// Returns a new block by value, so a test can spoil its copy without touching the next one. The
// block is not sanitised: CLUTCH_NEUTRAL_ON still holds its default of 0 here.
YCarParams Defaults()
{
    YCarParams p;
    carp::SetDefaults(p.data());
    return p;
}

}  // namespace

TEST(YCarParamsTest, TableShape)
{
    int headers = 0;
    std::set<int32_t> ids;
    std::set<std::string> keys;
    for (const YParamDesc& d : carp::kTable) {
        ASSERT_NE(d.key, nullptr);
        // A header row holds no slot in the block. Its id of -1 must not be used as an index,
        // which is why loops over the table skip these rows before touching p[d.id].
        if (d.kind == kParamHeader) {
            ++headers;
            EXPECT_EQ(d.id, -1);
            continue;
        }
        EXPECT_GE(d.id, 0);
        EXPECT_LT(d.id, carp::kBlockSize);
        // insert().second is false for a value already present, so two rows sharing a slot or a
        // key fail here, with the later row's key in the message.
        EXPECT_TRUE(ids.insert(d.id).second) << d.key;
        EXPECT_TRUE(keys.insert(d.key).second) << d.key;
        EXPECT_LE(d.min, d.max) << d.key;
        EXPECT_TRUE(d.sectionSelector == 0 || d.sectionSelector == 1) << d.key;
        // A link is -1 for none, or the id of another parameter that bounds this one. A row linked
        // to itself would bound nothing.
        for (int32_t link : {d.lowerLink, d.upperLink})
            EXPECT_TRUE(link == -1 || (link >= 0 && link < carp::kBlockSize && link != d.id)) << d.key;
        // The maximum of a choice is the number of names, not the last index:
        // SOUND_COLLISION_A_TYPE runs to 49, while the last entry of a 49-name list is names[48].
        if (d.kind == kParamChoice) {
            ASSERT_NE(d.names, nullptr) << d.key;
            EXPECT_EQ(d.max, static_cast<float>(NameCount(d.names))) << d.key;
        }
        // Only CLUTCH_NEUTRAL_ON's default lies outside its range.
        if (std::strcmp(d.key, "CLUTCH_NEUTRAL_ON") != 0) {
            EXPECT_GE(d.def, d.min) << d.key;
            EXPECT_LE(d.def, d.max) << d.key;
        }
    }
    EXPECT_EQ(headers, carp::kHeaderCount);
    EXPECT_EQ(ids.size(), 437u);
    // The slots that no row describes are pinned too. There are 7 single ones and the 50 from 119
    // to 168; with the 437 described ids that makes a block of 494. A new row placed in a gap must
    // change both the count and this set.
    std::set<int32_t> without;
    for (int32_t id = 0; id < carp::kBlockSize; ++id)
        if (!ids.count(id))
            without.insert(id);
    std::set<int32_t> expected = {84, 93, 94, 112, 113, 114, 115};
    for (int32_t id = 119; id <= 168; ++id)
        expected.insert(id);
    EXPECT_EQ(without, expected);
    EXPECT_STREQ(carp::kTable[0].key, "ATTRIBS");
    EXPECT_STREQ(carp::kTable[carp::kRowCount - 1].key, "FF_FORCE_COLLISION_SCALE");
}

// Pins ids, bounds and defaults of chosen rows, so a change to one of them in the table has to be
// repeated here. Floats are compared with ==, which asks for the same float and not just a close
// one.
TEST(YCarParamsTest, FixedRowsHoldExactly)
{
    struct Fixed {
        const char* key;
        int32_t id, kind;
        float min, max, def;
        int32_t section;
    } rows[] = {
        {"MASS_CENTRE_DISP_LONG", 16, kParamFloat, -3, 3, 0, 1},
        {"MASS_CENTRE_DISP_VERT", 17, kParamFloat, -2, 2, 0, 1},
        {"STEERING_MODE_BLOCK_WHEN_BRAKING", 22, kParamFlag, 0, 1, 1, 0},
        {"STEERING_WHEEL_FRONT_MAX", 23, kParamFloat, 0, 90, 45, 0},
        {"STEERING_WHEEL_FRONT_SPEED_SCALE", 25, kParamFloat, 0, 200, 60, 0},
        {"STEERING_WHEEL_FRONT_SPEED", 29, kParamFloat, 0, 1000, 45, 0},
        {"STEERING_WHEEL_FRONT_DELAY", 35, kParamFloat, 0, 5, 0.5f, 0},
        {"STEERING_WHEEL_ZERO_POS_SPEED", 41, kParamFloat, 0, 2, 1, 0},
        {"DIFF_RATIO", 44, kParamFloat, 2, 10, 3.75f, 1},
        {"GEAR_AUTO_FIRST_UP", 48, kParamFloat, 0, 10000, 2000, 0},
        {"GEAR_AUTO_FIRST_DOWN", 49, kParamFloat, 0, 10000, 1000, 0},
        {"GEAR_AUTO_UP", 50, kParamFloat, 0, 10000, 6000, 0},
        {"GEAR_AUTO_DOWN", 51, kParamFloat, 0, 10000, 3400, 0},
        {"GEAR_BACK", 62, kParamInt, 0, 3, 1, 0},
        {"GEAR_FRONT", 63, kParamInt, 0, 7, 5, 0},
        {"GEAR_FRONT_1_RATIO", 67, kParamFloat, 0, 10, 4.4f, 0},
        {"ENGINE_MIN_RPH", 74, kParamFloat, 0, 15000, 1000, 0},
        {"ENGINE_MAX_RPH", 75, kParamFloat, 0, 15000, 7000, 0},
        {"ENGINE_TORQUE_MAX", 77, kParamFloat, 0, 100000, 2500, 1},
        {"ENGINE_TORQUE_START", 78, kParamFloat, 0, 10000, 1000, 1},
        {"ENGINE_TORQUE_END", 79, kParamFloat, 0, 10000, 1800, 1},
        {"ENGINE_TORQUE_START_RPH", 80, kParamFloat, 0, 15000, 2500, 0},
        {"ENGINE_TORQUE_END_RPH", 81, kParamFloat, 0, 15000, 5500, 0},
        {"BRAKE_SPEED", 116, kParamFloat, 0.1f, 10, 1, 0},
        {"CLUTCH_NEUTRAL_ON", 169, kParamFloat, 0.005f, 1, 0, 0},
        {"CLUTCH_OFF", 172, kParamFloat, 0.005f, 1, 0.2f, 0},
        {"GUN_MAX", 220, kParamInt, 0, 1000, 100, 1},
        {"PARAMS_M", 272, kParamFloat, 0, 10000, 1200, 1},
        {"PARAMS_BIT_XX", 273, kParamFloat, 0, 20, 1.2f, 0},
        {"PARAMS_BIT_YY", 274, kParamFloat, 0, 20, 0.6f, 0},
        {"PARAMS_BIT_ZZ", 275, kParamFloat, 0, 20, 1.6f, 0},
        {"DAMAGE_AMOUNT", 282, kParamFloat, 0.1f, 10, 1, 1},
        {"TURBO_AMOUNT", 287, kParamInt, 1, 20, 3, 1},
        {"TURBO_MUL", 288, kParamFloat, 1, 20, 3, 1},
        {"TURBO_TIME", 289, kParamFloat, 0.1f, 60, 5, 1},
        {"BODY_ELASTICY", 346, kParamFloat, -0.9f, 1, 0, 0},
        {"INV_TIME", 351, kParamFloat, 0.1f, 60, 5, 0},
        {"SOUND_GEAR_CHANGE_DELAY", 357, kParamFloat, 0, 2, 0.5f, 1},
        {"SOUND_TURBO_REPLACE_TYPE", 420, kParamChoice, 0, 57, 55, 0},
        {"SOUND_COLLISION_A_TYPE", 476, kParamChoice, 0, 49, 0, 1},
        {"SHADOW_CLIP_MIN", 488, kParamFloat, -10, -0.02f, -2, 1},
    };
    for (const Fixed& f : rows) {
        const YParamDesc* d = FindRow(f.key);
        ASSERT_NE(d, nullptr) << f.key;
        EXPECT_EQ(d->id, f.id) << f.key;
        EXPECT_EQ(d->kind, f.kind) << f.key;
        EXPECT_EQ(d->min, f.min) << f.key;
        EXPECT_EQ(d->max, f.max) << f.key;
        EXPECT_EQ(d->def, f.def) << f.key;
        EXPECT_EQ(d->sectionSelector, f.section) << f.key;
    }
    // A few of the table's name lists at their ends.
    EXPECT_STREQ(FindRow("SUSP_REACT_TYPE")->names[2], "Adaptively");
    EXPECT_STREQ(FindRow("SOUND_COLLISION_D_TYPE")->names[48], "LAND3");
    EXPECT_STREQ(FindRow("SOUND_TURBO_MODE")->names[4], "START + REPLACE");
    // Linked rows name their neighbours.
    EXPECT_EQ(FindRow("GEAR_AUTO_FIRST_UP")->lowerLink, carp::kGearAutoFirstDown);
    EXPECT_EQ(FindRow("DISP_WHEEL_UP_MOVE_BACK")->lowerLink, carp::kDispWheelDownBack);
    EXPECT_EQ(FindRow("DISP_WHEEL_UP_MOVE_BACK")->upperLink, carp::kDispWheelUpBack);
    EXPECT_EQ(FindRow("GEAR_FRONT_3_RATIO")->upperLink, carp::kGearFront2Ratio);
    EXPECT_EQ(FindRow("ROCKET_VAR")->upperLink, carp::kRocketVarMax);
}

TEST(YCarParamsTest, DemoDefaultsLieInTheStableRanges)
{
    const YCarParams p = Defaults();
    using namespace carp;
    // Axle() turns the id of a front parameter into the one for the given axle, so a single loop
    // covers both axles.
    for (int axle = 0; axle < 2; ++axle) {
        EXPECT_GE(p[Axle(kSuspStiffFront, axle)], 0.5f);
        EXPECT_LE(p[Axle(kSuspStiffFront, axle)], 0.8f);
        for (int32_t id : {kSuspResUpFront, kSuspResDownFront}) {
            EXPECT_GE(p[Axle(id, axle)], 0.2f);
            EXPECT_LE(p[Axle(id, axle)], 0.5f);
        }
        // The collision coefficient and the force scale are bounded together: raising one default
        // may require lowering the other to keep the product within 1.5.
        EXPECT_LE((1.0f + p[Axle(kSuspColFront, axle)]) * p[kMagicColForceScale], 1.5f);
    }
    EXPECT_EQ(p[kSuspReactType], 1.0f);
    EXPECT_GE(p[kSuspReactTypeSpeed], 2.0f);
    EXPECT_LE(p[kSuspReactTypeSpeed], 5.0f);
    EXPECT_GE(p[kFricStribeckVelocity], 0.2f);
    EXPECT_GE(p[kFricStribeckParam], 1.0f);
    // Defaults are already in order: Sanitize leaves them alone but for the
    // clutch's 0.
    YCarParams q = p;
    carp::Sanitize(q.data());
    for (int32_t id = 0; id < kBlockSize; ++id) {
        if (id != kClutchNeutralOn) {
            EXPECT_EQ(q[id], p[id]) << id;
        }
    }
    EXPECT_EQ(q[kClutchNeutralOn], kMinClutch);
}

TEST(YCarParamsTest, EachDivisorAtZeroIsMovedAway)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int32_t i = 0; i < carp::kDivisorCount; ++i) {
        // -0.0f equals 0.0f in a comparison but would give -infinity as a reciprocal, and NaN
        // fails ordinary comparisons, so each needs its own case.
        for (float bad : {0.0f, -0.0f, -3.0f, nan}) {
            YCarParams p = Defaults();
            const int32_t id = carp::kDivisorIds[i];
            p[id] = bad;
            carp::Sanitize(p.data());
            EXPECT_TRUE(std::isfinite(p[id])) << id;
            EXPECT_GE(p[id], carp::kMinDivisor) << id;
            // A lower bound above zero is not enough by itself: the reciprocal of a tiny denormal
            // float overflows to infinity. This checks that the value can really be divided by.
            EXPECT_TRUE(std::isfinite(1.0f / p[id])) << id;
        }
    }
}

// NaN and the infinities count as no value at all and are replaced by the default. They are not
// clamped: a mass of NaN becomes 1200, and a drag of -infinity does not become the row's minimum.
TEST(YCarParamsTest, ValuesThatAreNoNumbersTakeTheirDefaults)
{
    YCarParams p = Defaults();
    p[carp::kParamsM] = std::numeric_limits<float>::quiet_NaN();
    p[carp::kCDrag] = -std::numeric_limits<float>::infinity();
    p[carp::kSteerSpeedSSFront] = std::numeric_limits<float>::quiet_NaN();
    carp::Sanitize(p.data());
    EXPECT_EQ(p[carp::kParamsM], 1200.0f);
    EXPECT_EQ(p[carp::kCDrag], Defaults()[carp::kCDrag]);
    EXPECT_EQ(p[carp::kSteerSpeedSSFront], Defaults()[carp::kSteerSpeedSSFront]);
}

TEST(YCarParamsTest, ValuesBeyondTheirRowsAreClampedToIt)
{
    // A block handed in by code gets the bounds a car.yi gets.
    for (float bad : {1e30f, -1e30f}) {
        YCarParams p = Defaults();
        for (const YParamDesc& d : carp::kTable)
            if (d.kind != kParamHeader)
                p[d.id] = bad;
        carp::Sanitize(p.data());
        for (const YParamDesc& d : carp::kTable) {
            if (d.kind == kParamHeader)
                continue;
            EXPECT_GE(p[d.id], d.min) << d.key << " " << bad;
            EXPECT_LE(p[d.id], d.max) << d.key << " " << bad;
        }
        EXPECT_EQ(p[carp::kParamsM], bad > 0.0f ? 10000.0f : 0.0f);
    }
}

TEST(YCarParamsTest, LinkedBoundsAreEnforced)
{
    using namespace carp;
    // The lower end of the travel is the anchor: Sanitize leaves it alone and the other two must
    // fit above it. With down 0.3, move 0.1 and up 0.2, down stays 0.3 and both others have to end
    // at 0.3 or more. How a conflict between move and up is settled is left open here.
    struct Case {
        const char* what;
        float down, move, up;
    } travel[] = {
        {"in order", -0.2f, 0.1f, 0.2f},         {"move above up", -0.2f, 0.5f, 0.2f},
        {"move below down", -0.2f, -0.5f, 0.2f}, {"down above up", 0.3f, 0.1f, 0.2f},
        {"all equal", 0.1f, 0.1f, 0.1f},
    };
    for (const Case& c : travel) {
        for (int axle = 0; axle < 2; ++axle) {
            YCarParams p = Defaults();
            p[Axle(kDispWheelDownFront, axle)] = c.down;
            p[Axle(kDispWheelUpMoveFront, axle)] = c.move;
            p[Axle(kDispWheelUpFront, axle)] = c.up;
            Sanitize(p.data());
            const float down = p[Axle(kDispWheelDownFront, axle)];
            const float move = p[Axle(kDispWheelUpMoveFront, axle)];
            const float up = p[Axle(kDispWheelUpFront, axle)];
            EXPECT_LE(down, move) << c.what;
            EXPECT_LE(move, up) << c.what;
            EXPECT_EQ(down, c.down) << c.what;
            // The ends may coincide. With all three at 0.1 the travel is 0 and the sum is exactly
            // 0.05, which still passes.
            EXPECT_GE(up - down + 0.05f, 0.05f) << c.what;
        }
    }
    // The idle revs are the anchor, and the order is min < start <= end < max. The strict steps
    // matter for rows such as 0, 0, 0, 0, where the upper values must be pushed apart. For 3000,
    // 2000, 1000, 500 the minimum stays 3000 and the other three rise above it.
    struct Rph {
        float min, start, end, max;
    } rph[] = {
        {1000, 2500, 5500, 7000}, {1000, 1000, 7000, 7000}, {3000, 2000, 1000, 500}, {0, 0, 0, 0},
        {1000, 6000, 3000, 7000}, {7000, 7000, 7000, 7000},
    };
    for (const Rph& r : rph) {
        YCarParams p = Defaults();
        p[kEngineMinRph] = r.min;
        p[kEngineTorqueStartRph] = r.start;
        p[kEngineTorqueEndRph] = r.end;
        p[kEngineMaxRph] = r.max;
        Sanitize(p.data());
        EXPECT_LT(p[kEngineMinRph], p[kEngineTorqueStartRph]);
        EXPECT_LE(p[kEngineTorqueStartRph], p[kEngineTorqueEndRph]);
        EXPECT_LT(p[kEngineTorqueEndRph], p[kEngineMaxRph]);
        EXPECT_EQ(p[kEngineMinRph], r.min);
    }
    YCarParams p = Defaults();
    // First gear stays at 4. The 0 and the -1 must become positive, and the 5 in third gear must
    // come down to second gear's ratio or lower, since no gear may exceed the one before it.
    const float ratios[7] = {4.0f, 0.0f, 5.0f, -1.0f, 1.0f, 2.0f, 0.5f};
    // Copies all seven ratios in one go, which relies on their ids being consecutive: 67 for first
    // gear up to 73, just before ENGINE_MIN_RPH at 74.
    std::memcpy(&p[kGearFront1Ratio], ratios, sizeof ratios);
    Sanitize(p.data());
    for (int n = 0; n < 7; ++n) {
        EXPECT_GT(p[kGearFront1Ratio + n], 0.0f) << n;
        if (n > 0) {
            EXPECT_LE(p[kGearFront1Ratio + n], p[kGearFront1Ratio + n - 1]) << n;
        }
    }
    EXPECT_EQ(p[kGearFront1Ratio], 4.0f);
}

TEST(YCarParamsTest, ApplyParamsCases)
{
    using namespace carp;
    // Declared before the cars that are given its address, so it is destroyed after them.
    PhysicsTestHost host;
    // Ammunition limits: the block's GUN_MAX, or the mission's when >= 0.
    struct Ammo {
        float gunMax, missionMax;
        int32_t before, after;
    } ammo[] = {
        {40, -1, 100, 40}, {40, -1, 10, 10}, {40, -1, 40, 40}, {40, 5, 10, 5}, {40, 0, 3, 0}, {40.7f, -1, 50, 40},
    };
    for (const Ammo& a : ammo) {
        YCar car(&host);
        YCarParams p = Defaults();
        p[kGunMax] = a.gunMax;
        // The mission's limits and the starting count must be set before the block is applied,
        // because the count is cut during that call.
        car.mission.carMax[kAmmoGun] = a.missionMax;
        car.ammo[kAmmoGun].count = a.before;
        car.ApplyParamBlock(&p);
        EXPECT_EQ(car.ammo[kAmmoGun].count, a.after) << a.gunMax << " " << a.missionMax << " " << a.before;
    }

    // The body takes mass, inertia, friction, elasticity and damage scales.
    YCar car(&host);
    YCarParams p = Defaults();
    p[kParamsM] = 900.0f;
    p[kParamsBitXX] = 2.0f;
    p[kBodyElasticy] = 0.25f;
    p[kBodyFricDynamic] = 0.4f;
    p[kBodyFricStatic] = 0.7f;
    p[kDamageAmount] = 2.0f;
    p[kDamageCollisionAmount] = 3.0f;
    car.mission.damageScale = 0.5f;
    car.mission.collisionDamageScale = 2.0f;
    car.ApplyParamBlock(&p);
    EXPECT_EQ(car.massProps.mass, 900.0f);
    // The inertia is mass times the BIT value, 900 * 2 = 1800. The mission's factors multiply the
    // block's in the same way: 2 * 0.5 = 1 for damage and 3 * 2 = 6 for collisions.
    EXPECT_FLOAT_EQ(car.massProps.inertia[0], 1800.0f);
    EXPECT_FLOAT_EQ(car.massProps.invMass, 1.0f / 900.0f);
    EXPECT_EQ(car.params.elasticity, 0.25f);
    EXPECT_EQ(car.params.friction, 0.4f);
    EXPECT_EQ(car.staticFriction, 0.7f);
    EXPECT_EQ(car.damage.scale, 1.0f);
    EXPECT_EQ(car.params.damageFactor, 6.0f);
    EXPECT_EQ(car.drive.rpm, p[kEngineMinRph]);
    EXPECT_EQ(car.drive.hitByCarTime, -100.0f);
    // The block is kept sanitised.
    EXPECT_EQ(car.carParams[kClutchNeutralOn], kMinClutch);

    // Collision sounds: counting layers with running weights.
    struct Layer {
        float type, volume, weight;
    };
    // A weight of 1 counts 8192 and each entry holds the running sum, so 0.5 and 1.0 give 4096 and
    // 12288. The sound id is 120 plus the type. A layer is dropped for type 0, for weight 0 or for
    // a volume as low as 0.005, and those behind it move up: in the second row only type 48 is
    // left, as entry 0.
    struct Sounds {
        Layer layers[4];
        int count;
        int32_t ids[4];
        int32_t weights[4];
    } sounds[] = {
        {{{3, 1, 0.5f}, {5, 1, 1.0f}, {0, 1, 1}, {0, 1, 1}}, 2, {123, 125}, {4096, 4096 + 8192}},
        {{{3, 0.005f, 1}, {0, 1, 1}, {7, 1, 0}, {48, 0.5f, 2}}, 1, {168}, {16384}},
        {{{0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}}, 0, {}, {}},
    };
    for (const Sounds& s : sounds) {
        YCar c(&host);
        YCarParams q = Defaults();
        for (int l = 0; l < 4; ++l) {
            // Each layer takes three consecutive slots for type, volume and weight, so layer l
            // starts 3 * l after layer A.
            q[kSoundCollisionAType + 3 * l] = s.layers[l].type;
            q[kSoundCollisionAVolume + 3 * l] = s.layers[l].volume;
            q[kSoundCollisionAWeight + 3 * l] = s.layers[l].weight;
        }
        c.ApplyParamBlock(&q);
        ASSERT_EQ(c.collisionSoundCount, s.count);
        for (int i = 0; i < s.count; ++i) {
            EXPECT_EQ(c.collisionSounds[i].soundId, s.ids[i]);
            EXPECT_EQ(c.collisionSounds[i].cumulativeWeight, s.weights[i]);
        }
        EXPECT_EQ(c.collisionVolume, q[kSoundCollisionVolume]);
    }

    // Without sound a rattle type of 0 leaves no voice.
    YCar quiet(&host);
    YCarParams r = Defaults();
    r[kSoundRattleType] = 0.0f;
    // Plants a handle as if a rattle were playing, with the sound id in the low 16 bits, so the
    // test sees it being cleared and not merely never set.
    quiet.voices[YCar::kVoiceRattle] = 0x00010000u | 175u;
    quiet.ApplyParamBlock(&r);
    EXPECT_EQ(quiet.voices[YCar::kVoiceRattle], YCar::kNoVoice);
}

// Moving the centre of mass shifts the body's position by the displacement and the points fixed to
// the body by its opposite, so they stay put in the world: a mount at y = 1.0 goes to 0.7 while
// the position gains 0.3. The back launch point is the exception and keeps its coordinates.
TEST(YCarParamsTest, ApplyParamsMovesTheCentreOfMassOnce)
{
    using namespace carp;
    PhysicsTestHost host;
    YCar car(&host);
    car.mounts[2].restPoint[1] = 1.0f;
    car.launchPoints[kLaunchLeftGun][2] = 0.5f;
    car.launchPoints[kLaunchBack][2] = 0.5f;
    car.state.pos[2] = 10.0f;
    YCarParams p = Defaults();
    p[kMassCentreDispLong] = 0.3f;
    p[kMassCentreDispVert] = -0.2f;
    car.ApplyParamBlock(&p);
    EXPECT_FLOAT_EQ(car.state.pos[1], 0.3f);
    EXPECT_FLOAT_EQ(car.state.pos[2], 10.0f - 0.2f);
    EXPECT_FLOAT_EQ(car.mounts[2].restPoint[1], 0.7f);
    EXPECT_FLOAT_EQ(car.mounts[2].restMatrix[11], 0.2f);
    EXPECT_FLOAT_EQ(car.launchPoints[kLaunchLeftGun][2], 0.7f);
    EXPECT_FLOAT_EQ(car.launchPoints[kLaunchBack][2], 0.5f);
    // The same block again moves nothing.
    const float pos[3] = {car.state.pos[0], car.state.pos[1], car.state.pos[2]};
    // Only the change since the last application may be applied. Adding the full displacement
    // again would take the mount from 0.7 to 0.4.
    car.ApplyParams(nullptr);
    EXPECT_EQ(car.state.pos[1], pos[1]);
    EXPECT_EQ(car.state.pos[2], pos[2]);
    EXPECT_FLOAT_EQ(car.mounts[2].restPoint[1], 0.7f);
    // Back to 0 restores the points.
    p[kMassCentreDispLong] = 0.0f;
    p[kMassCentreDispVert] = 0.0f;
    car.ApplyParamBlock(&p);
    EXPECT_FLOAT_EQ(car.mounts[2].restPoint[1], 1.0f);
    // Taking 0.2 off 10 and adding it back can be off by one rounding step, which is about 9.5e-7
    // for floats of this size.
    EXPECT_NEAR(car.state.pos[2], 10.0f, 1e-6f);
}
