// The car model without a level: the parts the model set-up finds, moves
// and builds, the visual pose, the chassis stages beside the tyre forces,
// rescue and respawn, the weapon targets and the effects update.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/YMath.h"
#include "fx/YElectricBeam.h"
#include "fx/YFlashEffect.h"
#include "fx/YGameParams.h"
#include "fx/YParticleEmitter.h"
#include "fx/YRibbonTrail.h"
#include "fx/YTerrainMaterials.h"
#include "fx/YTyreTracks.h"
#include "fx/YWheelParticles.h"
#include "scene/YNodePool.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/mesh/YMeshObject.h"
#include "tests/vehicles/PhysicsTestHost.h"
#include "vehicles/YCar.h"
#include "vehicles/YCarHost.h"
#include "vehicles/YCarParamIds.h"
#include "vehicles/YRescuePoint.h"

namespace {

// The parameters hold angles in degrees and the car's state holds them in radians, so the expected
// values below convert with this.
constexpr float kPi = 3.14159265358979f;

/// A car host that makes the effect classes, records what enters the level
/// and answers the race's cars, points, defences and force feedback.
struct ModelHost : YCarHost {
    // The scene pointer is borrowed, not owned: every effect made in NewEffect is built on it, so
    // the scene has to outlive this host. CarKit gets that by declaring its model before its host.
    explicit ModelHost(YPlainSceneHost* scene) : scene(scene) {}
    void HitTestGridNodes(YRayBundleQuery&) override {}
    const YCarRules& CarRules() override { return rules; }
    const YTerrainMaterials& TerrainMaterials() override { return materials; }
    YCarEvents* CarEvents() override { return nullptr; }
    void DamageObject(int32_t, YGameEntity&, float) override {}
    // Nodes are recorded in the order they enter, hidden or not. The list is also the clean-up
    // record: CarKit's destructor walks it and frees the nodes that no longer have a parent, so an
    // entry must not be freed elsewhere while it stays in the list.
    void TakeIntoLevel(YSceneNode& node, bool hide) override
    {
        taken.push_back(&node);
        if (hide)
            node.ShowSubtree(false);
    }
    // Maps a class id to a new heap object on the shared scene and hands it to the caller. The
    // tests later cast the car's YEffect pointers back to these concrete classes, so a change of
    // class here must be matched in those casts. An id outside the five gives null.
    YEffect* NewEffect(int32_t id) override
    {
        if (id == kClassWheelParticles)
            return new YWheelParticles(scene, nullptr);
        if (id == kClassParticleEmitter)
            return new YParticleEmitter(scene, nullptr);
        if (id == kClassRibbonTrail)
            return new YRibbonTrail(scene);
        if (id == kClassElectricBeam)
            return new YElectricBeam(scene);
        if (id == kClassFlashEffect)
            return new YFlashEffect(scene);
        return nullptr;
    }
    YTyreTracks* TyreTracks() override { return &tracks; }
    const YGameParams* GameParams() override { return &game; }
    uint32_t* RandomSeed() override { return &seed; }
    // Hands out the vector's own storage, so what the car writes, such as lastUse, can be read
    // back from points. The pointer holds until the next push_back. With no points the count is 0
    // and the result null.
    YRescuePoint* RescuePoints(int32_t& count) override
    {
        count = static_cast<int32_t>(points.size());
        return points.empty() ? nullptr : points.data();
    }
    int32_t CarCount() override { return static_cast<int32_t>(cars.size()); }
    // No range check: the index must lie below CarCount(), and the same goes for DefenceAt and
    // DefenceCount.
    YCar* CarAt(int32_t i) override { return cars[static_cast<size_t>(i)]; }
    int32_t DefenceCount() override { return static_cast<int32_t>(defences.size()); }
    YGameEntity* DefenceAt(int32_t i) override { return defences[static_cast<size_t>(i)]; }
    // Compares by address, so with station left null no entity counts as a station.
    bool IsEnergyStation(const YGameEntity& e) override { return &e == station; }
    // Keeps just the delay and starts no timer. A test that wants the respawn to happen calls
    // Respawn() itself.
    void PostRespawn(YCar&, int32_t ms) override { respawnDelays.push_back(ms); }
    // The title is kept as a pointer, not as a copy of its text, so it has to stay valid until the
    // test reads it. Both lists grow together: entry i of one belongs to entry i of the other.
    void ShowPenalty(YCar&, const char* title, int32_t seconds) override
    {
        penalties.push_back(title);
        penaltySeconds.push_back(seconds);
    }
    // Each call replaces the whole list. It starts empty, so a size of 4 shows that the car
    // reported forces at least once, and the values are those of the last report.
    void UpdateForces(YCar&, float a, float f, float c, float o) override { forces = {a, f, c, o}; }

    YPlainSceneHost* scene;
    YCarRules rules;
    YTerrainMaterials materials;
    YGameParams game;
    // A fixed start value, so that draws made from this seed repeat from run to run.
    uint32_t seed = 12345;
    std::vector<YSceneNode*> taken;
    std::vector<YRescuePoint> points;
    std::vector<YCar*> cars;
    std::vector<YGameEntity*> defences;
    YGameEntity* station = nullptr;
    std::vector<int32_t> respawnDelays;
    std::vector<const char*> penalties;
    std::vector<int32_t> penaltySeconds;
    std::vector<float> forces;
    YTyreTracks tracks{nullptr};
};

/// A model tree with a body, four wheels and the named extra parts.
struct Model {
    YPlainSceneHost sceneHost;
    YNodePool pool{&sceneHost};
    YSceneNode* root = nullptr;
    YSceneNode* body = nullptr;

    // Appends a child with an unrotated local transform at x, y, z. The optional box is six
    // floats, the three minima and then the three maxima. Without a box the node gets no visual,
    // which is how the helper points are made.
    YSceneNode* Add(YSceneNode* parent, const char* name, float x, float y, float z, const float* box = nullptr)
    {
        YSceneNode* n = pool.Alloc(false);
        n->SetName(name);
        if (box) {
            auto* m = new YMeshObject(nullptr);
            for (int i = 0; i < 3; ++i) {
                m->box.min[i] = box[i];
                m->box.max[i] = box[3 + i];
            }
            n->SetVisual(m);
        }
        parent->AttachChild(n, false);
        YMatrix34 t;
        t.SetIdentity();
        // Elements 0 to 8 of the matrix are the rotation and 9 to 11 the position, the layout the
        // pose tests read back.
        t.m[9] = x;
        t.m[10] = y;
        t.m[11] = z;
        n->SetTransform(t);
        return n;
    }

    // The frame is x to the right, y forward and z up. Wheel i takes row i of xy whatever its name
    // is, so the names must come in the order left front, right front, left back, right back. The
    // index is not wrapped: four names at most.
    explicit Model(std::initializer_list<const char*> wheels, bool extras = true)
    {
        sceneHost.Attach(pool);
        root = pool.Alloc(false);
        root->SetName("car");
        YMatrix34 id;
        id.SetIdentity();
        root->SetTransform(id);
        body = Add(root, "body", 0, 0, 0.5f);
        // Half a wheel is 0.15 wide and 0.35 high. With its centre at z 0.35 the wheel just
        // touches the ground at 0, which the camber and tyre mark tests build on.
        const float wheelBox[6] = {-0.15f, -0.35f, -0.35f, 0.15f, 0.35f, 0.35f};
        const float xy[4][2] = {{-0.85f, 1.3f}, {0.85f, 1.3f}, {-0.85f, -1.3f}, {0.85f, -1.3f}};
        int i = 0;
        for (const char* name : wheels) {
            Add(root, name, xy[i][0], xy[i][1], 0.35f, wheelBox);
            ++i;
        }
        if (!extras)
            return;
        // Each arm reaches 0.5 outwards and 0.25 up from its node. The right one is the mirror
        // image, so its length lies in min x and not in max x. The inverses the set-up test
        // expects are 1 / 0.5 = 2 and 1 / 0.25 = 4.
        const float armL[6] = {0, -0.1f, 0, 0.5f, 0.1f, 0.25f};
        const float armR[6] = {-0.5f, -0.1f, 0, 0, 0.1f, 0.25f};
        Add(root, "SLF", -0.4f, 1.3f, 0.3f, armL);
        Add(root, "SRF", 0.4f, 1.3f, 0.3f, armR);
        Add(root, "SLB", -0.4f, -1.3f, 0.2f, armL);
        Add(root, "SRB", 0.4f, -1.3f, 0.2f, armR);
        // The helpers share one place, so a launch point, trail or exhaust read from any of them
        // shows x 0.1 and y -2. There is a "B" but no "F" in the list, which gives the reference
        // heights one case with a helper and one without.
        for (const char* helper : {"LGUN", "RGUN", "LROCKET", "RROCKET", "BACK", "PIPE_A", "RIBBON_A", "B"})
            Add(root, helper, 0.1f, -2.0f, 0.3f);
        // This part hangs below the body and not below the root, so finding it from the root takes
        // a search deeper than the direct children.
        Add(body, "kesh", 0, 0.5f, 0.6f);
        YSceneNode* stab = Add(root, "stabilize", 0, 0, 0);
        // Ten children named s01a to s10a. The number is padded to two digits, so a name is four
        // characters and its terminator, within the eight of the buffer.
        for (int k = 1; k <= 10; ++k) {
            char name[8];
            std::snprintf(name, sizeof name, "s%02da", k);
            Add(stab, name, 0, 0, 0);
        }
    }
    // Frees what still hangs in the tree. Parts that the car moved out to the level are no longer
    // below the root and are left to CarKit's destructor.
    ~Model() { pool.Free(root); }
};

/// A car with the model attached through a ModelHost.
struct CarKit {
    // The order of these members matters: the host takes the address of the model's scene and the
    // car that of the physics host. They are built from top to bottom and destroyed in reverse, so
    // the car goes before everything it points to.
    PhysicsTestHost physics;
    Model model;
    ModelHost host{&model.sceneHost};
    YCar car{&physics};

    explicit CarKit(float guns = 1.0f, std::initializer_list<const char*> wheels = {"LF", "RF", "LB", "RB"})
        : model(wheels)
    {
        // The rules and the car host must be in place before AttachModel, because the model set-up
        // asks the host for effects and decides by carWithGuns whether guns are built. A test that
        // needs other guns or wheels therefore passes them to the constructor.
        physics.constants.rampStep = 0.005f;
        host.rules.carWithGuns = guns;
        car.carHost = &host;
        attached = car.AttachModel(model.root);
    }
    // The car first lets go of its node and the root of its owner. Then the nodes in the level
    // that have no parent are freed one by one, while the pool still exists; a node with a parent
    // is skipped, as it goes with its tree. Every pointer in taken must still be alive here, since
    // its parent is read.
    ~CarKit()
    {
        car.AttachNode(nullptr);
        model.root->SetOwner(nullptr);
        for (YSceneNode* n : host.taken)
            if (!n->parent)
                model.pool.Free(n);
    }
    // The result of AttachModel, 1 when the set-up went through and 0 when it stopped. The
    // initializer runs before the constructor's body, so it does not overwrite the result.
    int32_t attached = 0;
};

// Looks at the node's own flag and not at its parents, so a visible node below a hidden one counts
// as visible.
bool Hidden(const YSceneNode* n) { return (n->flags & YSceneNode::kHidden) != 0; }

TEST(YCarModelTest, EveryPartIsFoundHelpersGoAndLevelPartsStartHidden)
{
    CarKit kit;
    YCar& car = kit.car;
    ASSERT_EQ(kit.attached, 1);
    EXPECT_EQ(car.model.bodyNode, kit.model.body);
    for (int k = 0; k < 4; ++k) {
        ASSERT_NE(car.model.suspensionNodes[k], nullptr) << k;
        // Three particle effects per wheel lie one after the other: wheel k has the entries 3k to
        // 3k + 2, twelve in total.
        for (int j = 0; j < 3; ++j) {
            ASSERT_NE(car.model.wheelParticles[3 * k + j], nullptr);
            ASSERT_NE(car.model.wheelParticleNodes[3 * k + j], nullptr);
            EXPECT_TRUE(Hidden(car.model.wheelParticleNodes[3 * k + j]));
        }
    }
    // Arms: 1 / max z; 1 / max x on the left, 1 / -min x on the right.
    EXPECT_FLOAT_EQ(car.model.suspensionFactors[0], 4.0f);
    // Entry 1 comes from the left arm's max x of 0.5 and entry 3 from the right arm's min x of
    // -0.5. Both give 2, so the sign of the right arm's extent has been turned.
    EXPECT_FLOAT_EQ(car.model.suspensionFactors[1], 2.0f);
    EXPECT_FLOAT_EQ(car.model.suspensionFactors[3], 2.0f);
    // No "F" helper: the SLF rest height; a "B" helper: 0.
    EXPECT_FLOAT_EQ(car.model.referenceHeights[0], 0.3f);
    EXPECT_FLOAT_EQ(car.model.referenceHeights[1], 0.0f);
    // Helpers are gone from the model, their places kept.
    for (const char* helper : {"LGUN", "RGUN", "LROCKET", "RROCKET", "BACK", "PIPE_A", "RIBBON_A", "B"})
        EXPECT_EQ(kit.model.root->FindByName(helper), nullptr) << helper;
    // Both values are the y of -2 that Model gives its helpers, read before the helper nodes were
    // removed.
    EXPECT_FLOAT_EQ(car.launchPoints[kLaunchBack][1], -2.0f);
    EXPECT_FLOAT_EQ(car.model.trailMatrices[0].m[10], -2.0f);
    // One exhaust at PIPE_A, pointing backwards; guns on both sides.
    ASSERT_NE(car.model.exhaustNodes[0], nullptr);
    EXPECT_EQ(car.model.exhaustNodes[1], nullptr);
    // Row 2 of a node's matrix, elements 6 to 8, is its z axis. With y as forward, -1 in element 7
    // means that the axis points to the rear.
    EXPECT_FLOAT_EQ(car.model.exhaustMatrices[0].m[7], -1.0f);
    for (int side = 0; side < 2; ++side) {
        ASSERT_NE(car.model.gunFireNodes[side], nullptr);
        EXPECT_TRUE(Hidden(car.model.gunFireNodes[side]));
        ASSERT_NE(car.model.bullets[side], nullptr);
        EXPECT_STREQ(static_cast<YParticleEmitter*>(car.model.bullets[side])->ownSet.material.textureName, "bullet#30");
    }
    EXPECT_NE(kit.model.root->FindByName("kesh"), nullptr);
    // The stabilizer part leaves the model, hidden.
    ASSERT_NE(car.stabilizer.node, nullptr);
    // Without a parent the part is no longer freed with the model's tree. It is in the host's
    // taken list, and CarKit frees it from there.
    EXPECT_EQ(car.stabilizer.node->parent, nullptr);
    EXPECT_TRUE(Hidden(car.stabilizer.node));
    EXPECT_EQ(kit.model.root->FindByName("stabilize"), nullptr);
    // A long ribbon at RIBBON_A only, in the level and not hidden.
    ASSERT_NE(car.model.trails[0], nullptr);
    EXPECT_EQ(car.model.trails[1], nullptr);
    const auto* trail = static_cast<const YRibbonTrail*>(car.model.trails[0]);
    EXPECT_EQ(trail->params.maxPoints, 15);
    EXPECT_FLOAT_EQ(trail->params.lifetime, 0.5f);
    EXPECT_FLOAT_EQ(trail->params.headWidth, 0.3f);
    EXPECT_FLOAT_EQ(trail->params.headColor[3], car.carParams.data()[carp::kRibbonColorAA]);
    EXPECT_FALSE(Hidden(car.model.trailNodes[0]));
    // The electric beam and the flash, hidden, in the level.
    ASSERT_NE(car.stabilizer.beamNode, nullptr);
    EXPECT_TRUE(Hidden(car.stabilizer.beamNode));
    const auto* beam = static_cast<const YElectricBeam*>(car.stabilizer.beam);
    EXPECT_EQ(beam->a.segments, 10);
    EXPECT_FLOAT_EQ(beam->box.max[2], 10.0f);
    ASSERT_NE(car.model.flashNode, nullptr);
    EXPECT_TRUE(Hidden(car.model.flashNode));
    EXPECT_TRUE(car.model.flash->IsA(kClassFlashEffect));
    // One tyre-track strip per wheel, spanning the wheel box widened by a sixth.
    ASSERT_EQ(kit.host.tracks.StripCount(), 4);
    // The strips are numbered from 0 as they are made, and the kit's track object starts without
    // any, so making them in wheel order gives wheel k strip k.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(car.wheels[k].trackStrip, k);
    // The wheel box is 0.3 wide and a sixth of that is 0.05. It is added on both sides, so the
    // strip runs from -0.2 to 0.2.
    EXPECT_NEAR(kit.host.tracks.StripAt(0)->leftOffset, -0.15f - 0.05f, 1e-6f);
    EXPECT_NEAR(kit.host.tracks.StripAt(0)->rightOffset, 0.15f + 0.05f, 1e-6f);
}

TEST(YCarModelTest, WithoutGunsTheGunPodGoesAndNoFireIsBuilt)
{
    // The amount of guns has to be 0 already when the kit attaches the model; changing the rule
    // afterwards would come too late for the set-up.
    CarKit kit(0.0f);
    ASSERT_EQ(kit.attached, 1);
    EXPECT_EQ(kit.model.root->FindByName("kesh"), nullptr);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(kit.car.model.gunFire[side], nullptr);
        EXPECT_EQ(kit.car.model.bulletNodes[side], nullptr);
    }
    // The launch points are still read.
    EXPECT_FLOAT_EQ(kit.car.launchPoints[kLaunchLeftGun][0], 0.1f);
}

TEST(YCarModelTest, WithoutRBNothingBeyondTheWheelCheckIsBuilt)
{
    // The missing wheel is the last one, so the three others have been found by the time the
    // set-up gives up. The empty taken list shows that the wheel check comes before the first
    // effect is made or moved.
    CarKit kit(1.0f, {"LF", "RF", "LB"});
    EXPECT_EQ(kit.attached, 0);
    EXPECT_FALSE(kit.car.IsReady());
    EXPECT_TRUE(kit.host.taken.empty());
    EXPECT_EQ(kit.car.model.exhausts[0], nullptr);
    EXPECT_EQ(kit.car.model.wheelParticles[0], nullptr);
    EXPECT_EQ(kit.car.stabilizer.node, nullptr);
    // The failed set-up leaves the node pointer on the car although the car was never attached to
    // it. Clearing it by hand leaves nothing to detach when the kit's destructor calls AttachNode.
    kit.car.node = nullptr;
}

TEST(YCarModelTest, TiltStaysWithinItsLimits)
{
    CarKit kit;
    YCar& car = kit.car;
    float* p = car.carParams.data();
    // Factors of 100 on half a unit of acceleration go far past the limits of 5 and 3 degrees, so
    // a single call has to end exactly on them.
    p[carp::kTilt] = p[carp::kTiltFb] = 100.0f;
    p[carp::kTiltI] = p[carp::kTiltFbI] = 1.0f;
    p[carp::kTiltMax] = 5.0f;
    p[carp::kTiltFbMax] = 3.0f;
    // The two axes get opposite signs and swap them in the second round, so both limits are tried
    // at both ends. The comparison uses absolute values and does not fix which way the car leans.
    for (float a : {0.5f, -0.5f}) {
        car.follower.acceleration[0] = a;
        car.follower.acceleration[1] = -a;
        car.UpdateNodeTransform();
        EXPECT_NEAR(std::fabs(car.tiltAngles[0]), 5.0f * kPi / 180.0f, 1e-6f);
        EXPECT_NEAR(std::fabs(car.tiltAngles[1]), 3.0f * kPi / 180.0f, 1e-6f);
    }
}

TEST(YCarModelTest, WheelPoseCamberTravelCapAndSteering)
{
    CarKit kit;
    YCar& car = kit.car;
    float* p = car.carParams.data();
    // Camber grows in proportion from the reference travel of 0 to the full downward travel of
    // -0.2. At a travel of -0.1 the share is -0.1 / -0.2 = 0.5, and half of 4 degrees is 2.
    p[carp::kWheelRot] = 4.0f;
    p[carp::kWheelRotRefFront] = 0.0f;
    p[carp::kDispWheelDownFront] = -0.2f;
    p[carp::kDispWheelUpMoveVisFront] = 0.05f;
    p[carp::kWheelDamageOffFront] = 0.0f;
    const struct {
        float travel, camberDeg, z;
    } cases[] = {
        {0.0f, 0.0f, 0.35f},   // at WHEEL_ROT_REF: no camber
        {0.1f, 0.0f, 0.40f},   // above it: none, and the visible travel stops at 0.05
        {-0.1f, 2.0f, 0.25f},  // half way down: half of WHEEL_ROT
        {-0.2f, 4.0f, 0.15f},  // at DISP_WHEEL_DOWN: all of it
    };
    for (const auto& c : cases) {
        car.wheels[1].travel = c.travel;
        car.UpdateNodeTransform();
        const YMatrix34& w = car.wheelNodes[1]->local;
        // The height is the rest height of 0.35 plus the travel, with the upward part cut at 0.05.
        // A travel of 0.1 gives 0.40 and not 0.45, while -0.2 is taken in full and gives 0.15.
        EXPECT_NEAR(w.m[11], c.z, 1e-5f) << c.travel;
        // Camber turns the wheel about its forward axis: row 0's z part.
        EXPECT_NEAR(std::asin(std::fabs(w.m[2])) * 180.0f / kPi, c.camberDeg, 1e-3f) << c.travel;
    }
    // The front wheels turn with the chassis's steering frame.
    car.wheels[1].travel = 0.0f;
    // The travel was put back to 0 first, where there is no camber. The wheel's rotation is then
    // the steering alone and can be compared with a plain turn about z, element by element.
    car.drive.frontWheelAngle = -0.3f;
    car.UpdateNodeTransform();
    YMatrix34 steer;
    steer.FromEuler(0.0f, 0.0f, -0.3f);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(car.wheelNodes[1]->local.m[i], steer.m[i], 1e-5f);
}

TEST(YCarModelTest, DominantMaterialTieGoesToTheLowerWheel)
{
    CarKit kit;
    YCar& car = kit.car;
    // Materials 7 and 3 lie under two wheels each, and wheel 0 decides the tie for 7. Once wheel 0
    // is off the ground, 3 leads by two wheels to one.
    const int mats[4] = {7, 3, 3, 7};
    for (int k = 0; k < 4; ++k) {
        car.wheels[k].contact.contact = 1;
        car.wheels[k].contact.material = static_cast<uint8_t>(mats[k]);
    }
    car.UpdateNodeTransform();
    EXPECT_EQ(car.dominantMaterial, 7);
    car.wheels[0].contact.contact = 0;
    car.UpdateNodeTransform();
    EXPECT_EQ(car.dominantMaterial, 3);
    // A wheel in the air reports -1 and not the material of its last contact, which is still
    // stored in the wheel.
    EXPECT_EQ(car.wheelMaterials[0], -1);
}

TEST(YCarModelTest, StabilizerRisesByTwoRampStepsAndFallsByFour)
{
    CarKit kit;
    YCar& car = kit.car;
    car.drive.driftMarker = 1;  // no wheel on the ground
    // The kit's ramp step is 0.005, so the strength climbs by 0.01 a call and stands at 0.03 after
    // three.
    for (int i = 1; i <= 3; ++i) {
        car.Stabilize();
        EXPECT_NEAR(car.stabilizer.strength, 0.01f * i, 1e-6f);
    }
    EXPECT_EQ(car.stabilizer.on, 1);
    EXPECT_FALSE(Hidden(car.stabilizer.node));
    car.drive.driftMarker = 0;
    // Falling takes four ramp steps, 0.02 a call: 0.03 goes to 0.01. The next call would reach
    // -0.01 and is held at 0, which is also the moment the part switches off and hides.
    car.Stabilize();
    EXPECT_NEAR(car.stabilizer.strength, 0.01f, 1e-6f);
    EXPECT_EQ(car.stabilizer.on, 1);
    car.Stabilize();  // reaches 0: hidden on this step
    EXPECT_EQ(car.stabilizer.strength, 0.0f);
    EXPECT_EQ(car.stabilizer.on, 0);
    EXPECT_TRUE(Hidden(car.stabilizer.node));
}

TEST(YCarModelTest, AirRotationStartsAfterATenthAndIsFullAfterOnePointOne)
{
    const struct {
        float since, fraction;
    } cases[] = {{0.1f, 0.0f}, {0.6f, 0.5f}, {1.1f, 1.0f}, {2.0f, 1.0f}};
    // Stabilize turns the car's own rotation, so every case starts with a new car; on a shared one
    // the yaws would add up.
    for (const auto& c : cases) {
        CarKit kit;
        YCar& car = kit.car;
        float* p = car.carParams.data();
        p[carp::kMagicStabilizeRotation] = 1.0f;
        p[carp::kSteerMaxFront] = 45.0f;
        car.drive.frontWheelAngle = 45.0f * kPi / 180.0f;  // s = 1
        car.drive.airborne = 1;
        car.drive.driftMarker = 1;
        kit.physics.gameTime = 10.0f;
        // The car stores the moment it left the ground, not a duration. The expected share is the
        // time in the air less 0.1 s, held between 0 and 1: 0.6 s gives 0.5 and a yaw of 0.15, and
        // 2 s gives no more than 1.1 s does.
        car.drive.airborneSince = 10.0f - c.since;
        car.Stabilize();
        // A yaw of -t * 0.3 about the vertical.
        const float yaw = std::atan2(car.state.rot[3], car.state.rot[0]);
        EXPECT_NEAR(std::fabs(yaw), 0.3f * c.fraction, 1e-4f) << c.since;
        // The vertical axis must stay vertical: the turn is pure yaw, without pitch or roll.
        EXPECT_NEAR(car.state.rot[8], 1.0f, 1e-5f);
    }
}

TEST(YCarModelTest, GroundRotationTakesTheSharedFastLength)
{
    // One front wheel sliding sideways at 3 m/s (not a power of 4, so the
    // fast length is inexact): the yaw is -s * 0.3 * |avg| / SPEED with the
    // shared one-step fast length.
    CarKit kit;
    YCar& car = kit.car;
    float* p = car.carParams.data();
    p[carp::kMagicGroundRotation] = 1.0f;
    // With a speed of 100 the yaw is about 0.3 * 3 / 100 = 0.009. The tolerance of 2e-7 leaves
    // room for rounding but not for a different way of taking the length.
    p[carp::kMagicGroundRotationSpeed] = 100.0f;
    p[carp::kSteerMaxFront] = 45.0f;
    car.drive.frontWheelAngle = 45.0f * kPi / 180.0f;  // s = 1
    // Just this wheel touches the ground, so the average sliding velocity is its own.
    car.wheels[0].contact.contact = 1;
    car.chassis.vt[0][0] = 3.0f;
    car.Stabilize();
    const float yaw = std::atan2(car.state.rot[3], car.state.rot[0]);
    EXPECT_NEAR(std::fabs(yaw), 0.3f * FastVectorLength(car.chassis.vt[0]) / 100.0f, 2e-7f);
}

TEST(YCarModelTest, ForceFeedbackFromOneFrontWheelAndTheMeanOfTwo)
{
    for (int wheelsDown : {1, 2}) {
        CarKit kit;
        YCar& car = kit.car;
        car.forceFeedbackOn = true;
        YTerrainMaterial& m = kit.host.materials.Material(0);
        // The minimum and maximum are equal in both pairs, so the result does not depend on where
        // between them the slip or speed would fall.
        m.values[kTerrFFPeriodicAmpMin] = 0.2f;
        m.values[kTerrFFPeriodicAmpMax] = 0.2f;
        m.values[kTerrFFPeriodicFreqMin] = 30.0f;
        m.values[kTerrFFPeriodicFreqMax] = 30.0f;
        car.carParams.data()[carp::kFFForce] = 0.5f;
        car.carParams.data()[carp::kFFForceSS] = 10.0f;
        for (int k = 0; k < wheelsDown; ++k) {
            car.wheels[k].contact.contact = 1;
            // The longitudinal slip speed counts, not the wheel-spin slip.
            car.wheels[k].longSlip = k == 0 ? 10.0f : 0.0f;
            // The two slip measures are set the opposite way round on the two wheels. With one
            // wheel down, reading the wrong one would give a spring force of 0 instead of 0.5.
            car.chassis.slip[k] = k == 0 ? 0.0f : 10.0f;
            car.chassis.load[k] = 1000.0f;
        }
        car.chassis.totalLoad = 1000.0f * wheelsDown;
        // WheelOutputs runs before Stabilize, the order this test relies on for the forces it then
        // reads from the host.
        car.WheelOutputs();
        car.Stabilize();
        ASSERT_EQ(kit.host.forces.size(), 4u);
        EXPECT_NEAR(kit.host.forces[0], 0.2f, 1e-6f);
        EXPECT_NEAR(kit.host.forces[1], 30.0f, 1e-4f);
        // The spring: 0.5 from the sliding wheel, 0 from the other.
        EXPECT_NEAR(kit.host.forces[2], wheelsDown == 1 ? 0.5f : 0.25f, 1e-6f);
    }
}

TEST(YCarModelTest, AutoRescueTimersAndTheSecondRescueOnTheRoute)
{
    CarKit kit;
    YCar& car = kit.car;
    car.driver.controlMode = YCar::kComputerDriver;
    // Entry 3 is the 2 s allowed upside down, and entry 6 the 10 s within which another rescue
    // counts as a second one. The 3 s in entry 4 is the limit for the car resting on one wheel
    // further down.
    const float values[7] = {1.0f, 0.0f, 0.0f, 2.0f, 3.0f, 0.0f, 10.0f};
    car.LoadAutoRescueParams(1, values);
    // Upside down: the timer starts, triggers once older than 2 s.
    car.state.rot[8] = -1.0f;
    // The wheels are given contact so that the case rests on the car's vertical axis, turned down
    // in rot[8], alone.
    for (int c = 0; c < 4; ++c)
        car.wheels[c].contactState = 1;
    kit.physics.gameTime = 5.0f;
    car.CheckAutoRescue();
    EXPECT_EQ(car.rescue.timers[0], 5.0f);
    kit.physics.gameTime = 7.0f;
    car.CheckAutoRescue();
    // At exactly 2.0 s nothing happens yet: the age has to exceed the limit, which 7.01 - 5.0
    // does. The trigger also puts the timer back to 0.
    EXPECT_EQ(car.rescue.requests[0], 0);
    kit.physics.gameTime = 7.01f;
    car.CheckAutoRescue();
    EXPECT_EQ(car.rescue.requests[0], 1);
    EXPECT_EQ(car.rescue.timers[0], 0.0f);
    // A second rescue within RESCUE_TIME_LAST_RESCUE: the route.
    car.rescue.requests[0] = 0;
    car.state.rot[8] = 1.0f;
    for (int c = 0; c < 4; ++c)
        car.wheels[c].contactState = c == 0 ? 1 : 0;
    // The second timer starts at 8.0 and is 3.5 s old at 11.5, above its limit of 3. The first
    // rescue was asked for at 7.01, about 4.5 s earlier and within the 10 s, so request 1 is
    // raised and not request 0.
    kit.physics.gameTime = 8.0f;
    car.CheckAutoRescue();
    kit.physics.gameTime = 11.5f;
    car.CheckAutoRescue();
    EXPECT_EQ(car.rescue.requests[1], 1);
    EXPECT_EQ(car.rescue.requests[0], 0);
    // A human driver is never rescued automatically.
    car.rescue.requests[1] = 0;
    car.driver.controlMode = 0;
    // The car still stands on one wheel, and 10 s pass between the two checks, well over the limit
    // that raised a request for the computer driver.
    kit.physics.gameTime = 30.0f;
    car.CheckAutoRescue();
    kit.physics.gameTime = 40.0f;
    car.CheckAutoRescue();
    EXPECT_FALSE(car.AnyRescueRequest());
}

TEST(YCarModelTest, FinishedWreckedAndRetiredCarsAreNeverRescuedAutomatically)
{
    // Standing still past RESCUE_TIME_NO_MOVE: only a racing car is rescued.
    for (const int32_t raceState : {2, 3, 4, 5}) {
        SCOPED_TRACE(raceState);
        CarKit kit;
        YCar& car = kit.car;
        car.driver.controlMode = YCar::kComputerDriver;
        // Entry 5 is the 5 s a car may stand still. The loop below covers 19 s without moving the
        // car, so a racing car is bound to pass the limit.
        const float values[7] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f};
        car.LoadAutoRescueParams(1, values);
        car.race.state = raceState;
        car.state.rot[8] = 1.0f;
        for (int c = 0; c < 4; ++c)
            car.wheels[c].contactState = 1;
        // Half seconds are exact in a float, so the last step at 20 is reached. The clock starts
        // at 1 because 0 is the value of a timer that has been reset.
        for (float t = 1.0f; t <= 20.0f; t += 0.5f) {
            kit.physics.gameTime = t;
            car.CheckAutoRescue();
        }
        EXPECT_EQ(car.AnyRescueRequest(), raceState == 2);
    }
}

TEST(YCarModelTest, RescueInPlaceOfACarPointingStraightUpOrDown)
{
    for (float up : {1.0f, -1.0f}) {
        CarKit kit;
        YCar& car = kit.car;
        // Forward along +z or -z: no horizontal part.
        const float rot[9] = {1, 0, 0, 0, 0, -up, 0, up, 0};
        std::memcpy(car.state.rot, rot, sizeof rot);
        car.state.pos[2] = 2.0f;
        kit.host.rules.inRace = true;
        kit.host.game.value[kGpRescueA] = 1.4f;
        car.Rescue(0, false);
        EXPECT_EQ(car.rescue.outOfPlay, 1);
        // The target lies 5 above the car: 2 + 5 = 7.
        EXPECT_FLOAT_EQ(car.rescue.targetPosition[2], 7.0f);
        // A heading cannot be taken from a forward axis without a horizontal part, so the car is
        // set upright and facing +y. Dividing by that zero length would fill the rotation with
        // invalid numbers.
        EXPECT_FLOAT_EQ(car.state.rot[1], 0.0f);
        EXPECT_FLOAT_EQ(car.state.rot[4], 1.0f);
        EXPECT_FLOAT_EQ(car.state.rot[8], 1.0f);
        EXPECT_FLOAT_EQ(car.rescue.rescueDelay, 1.4f);
        ASSERT_EQ(kit.host.penaltySeconds.size(), 1u);
        // The delay of 1.4 s is kept in full on the car, but the penalty is shown in whole
        // seconds, here 1.
        EXPECT_EQ(kit.host.penaltySeconds[0], 1);
        EXPECT_EQ(car.oneShotRequests[0], 1);
    }
}

TEST(YCarModelTest, TheGlideTakesTheDelayThenTheCarIsBackInPlay)
{
    CarKit kit;
    YCar& car = kit.car;
    YRescuePoint point;
    point.matrix.SetIdentity();
    point.matrix.m[10] = 50.0f;
    kit.host.points.push_back(point);
    kit.host.rules.inRace = true;
    kit.host.game.value[kGpRescueB] = 2.0f;
    kit.physics.gameTime = 10.0f;
    // True means that a point of the route was used. The car is sent to a place 10 above the
    // point, and the time of use is written into the host's own entry.
    ASSERT_TRUE(car.RescueOnRoute(false));
    EXPECT_EQ(kit.host.points[0].lastUse, 10.0f);
    EXPECT_FLOAT_EQ(car.rescue.targetPosition[1], 50.0f);
    EXPECT_FLOAT_EQ(car.rescue.targetPosition[2], 10.0f);
    kit.physics.gameTime = 11.0f;
    car.Update(0, 0, 0, 0);
    EXPECT_EQ(car.rescue.outOfPlay, 1);
    // One of the two seconds has passed, so the car is half way from y 0 to 50.
    EXPECT_NEAR(car.state.pos[1], 25.0f, 1e-4f);
    kit.physics.gameTime = 12.0f;
    car.Update(0, 0, 0, 0);
    EXPECT_EQ(car.rescue.outOfPlay, 0);
    EXPECT_FLOAT_EQ(car.state.pos[1], 50.0f);
    // The point rests 5 s; then no point qualifies and the car is rescued in place.
    kit.physics.gameTime = 13.0f;
    // The point was used at 10, just 3 s ago. False reports that no point was found, yet the car
    // is taken out of play all the same: the target is its present height of 10 plus the 5 of a
    // rescue in place.
    EXPECT_FALSE(car.RescueOnRoute(false));
    EXPECT_EQ(car.rescue.outOfPlay, 1);
    EXPECT_FLOAT_EQ(car.rescue.targetPosition[2], 15.0f);
}

TEST(YCarModelTest, RespawnIsPostedAfterHalfTheRespawnTimeInSecondsAndRefills)
{
    CarKit kit;
    YCar& car = kit.car;
    kit.host.rules.respawnTime = 2.0f;
    kit.host.rules.inRace = true;
    kit.host.rules.levelWeapon[kAmmoGun] = 50.0f;
    kit.host.rules.ammoStart[kAmmoRocket] = 3.0f;
    kit.host.rules.levelTurbo = 2.0f;
    car.ScheduleRespawn();
    ASSERT_EQ(kit.host.respawnDelays.size(), 1u);
    // Half of 2 s is 1 s, passed on in milliseconds.
    EXPECT_EQ(kit.host.respawnDelays[0], 1000);
    EXPECT_EQ(car.race.state, 5);
    YRescuePoint point;
    point.matrix.SetIdentity();
    kit.host.points.push_back(point);
    car.damage.damage = 1.0f;
    // The host has merely noted the delay, so the test makes the call that would follow it. The
    // rescue point added above gives the car a place to return to.
    car.Respawn();
    EXPECT_EQ(car.race.state, 2);
    EXPECT_EQ(car.damage.damage, 0.0f);
    // The gun's supply comes from the level's amount and is limited by the car's own maximum. The
    // rocket count comes from the starting ammunition instead.
    EXPECT_EQ(car.ammo[kAmmoGun].count, std::min(50, static_cast<int32_t>(car.carParams.data()[carp::kGunMax])));
    EXPECT_EQ(car.ammo[kAmmoRocket].count, 3);
    EXPECT_FLOAT_EQ(car.race.turboTimeLeft, 2.0f);
    EXPECT_EQ(car.currentWeapon, 2);  // rockets before the gun
    ASSERT_FALSE(kit.host.penalties.empty());
    EXPECT_STREQ(kit.host.penalties.back(), "RESPAWN PENALTY");
    EXPECT_EQ(kit.host.penaltySeconds.back(), 2);
    // Rounds up to a multiple of 500 and gives 500 at least. An exact multiple stays as it is, so
    // 1500 remains 1500 while 1501 becomes 2000.
    EXPECT_EQ(RoundUpPoints(0), 500);
    EXPECT_EQ(RoundUpPoints(501), 1000);
    EXPECT_EQ(RoundUpPoints(1500), 1500);
    EXPECT_EQ(RoundUpPoints(1501), 2000);
}

TEST(YCarModelTest, TargetScores)
{
    PhysicsTestHost physics;
    YPlainSceneHost scene;
    ModelHost host(&scene);
    YCar car(&physics);
    car.carHost = &host;
    // This car has no model and its state is not reset, so the rotation is filled in by hand as
    // the identity.
    car.state.rot[0] = car.state.rot[4] = car.state.rot[8] = 1.0f;  // forward +y
    const float ahead[3] = {0, 20, 0}, side[3] = {20, 0, 0}, far[3] = {0, 200, 0};
    // The limit is compared with the squared distance: 20 * 20 = 400 still fits, and 200 * 200 =
    // 40000 does not. A score of -1 rejects the target; otherwise lower is better, with 0 for a
    // target straight ahead.
    EXPECT_EQ(car.TargetScore(ahead, 400.0f), 0.0f);
    EXPECT_EQ(car.TargetScore(side, 400.0f), -1.0f);
    EXPECT_EQ(car.TargetScore(far, 400.0f), -1.0f);
    car.currentWeapon = YCar::kWeaponElectric;
    // For the electric weapon the direction does not count and the score is the distance itself,
    // so the target at the side that was rejected above is now accepted.
    EXPECT_NEAR(car.TargetScore(side, 400.0f), 20.0f, 0.1f);  // the fast length
    EXPECT_EQ(car.TargetScore(car.state.pos, 400.0f), 0.0f);
}

TEST(YCarModelTest, AStationEntersAFullListAndFirstSeenIsKept)
{
    PhysicsTestHost physics;
    YPlainSceneHost scene;
    YNodePool pool(&scene);
    ModelHost host(&scene);
    host.rules.carWithGuns = 1.0f;
    host.game.value[kGpGunDist] = 500.0f;
    host.game.value[kGpGunTargetAngle] = 90.0f;
    // The host keeps plain pointers to the cars. Holding each car in its own allocation keeps
    // those addresses valid while the vector grows.
    std::vector<std::unique_ptr<YCar>> cars;
    // Twelve cars are the selecting one and eleven others, one more than the ten places of the
    // list, so the list is full before the station appears.
    for (int i = 0; i < 12; ++i) {
        cars.push_back(std::make_unique<YCar>(&physics));
        YCar& c = *cars.back();
        c.carHost = &host;
        c.state.rot[0] = c.state.rot[4] = c.state.rot[8] = 1.0f;
        c.state.pos[0] = 3.0f + 0.5f * static_cast<float>(i);  // clearly off the axis
        c.state.pos[1] = 10.0f + static_cast<float>(i);
        host.cars.push_back(&c);
    }
    YCar& me = *cars[0];
    me.state.pos[0] = me.state.pos[1] = 0.0f;
    physics.gameTime = 1.0f;
    me.SelectTargets();
    ASSERT_EQ(me.targetCount, 10);
    // The list is kept in ascending order of score, so the best target is entry 0 and the one to
    // be pushed out is entry 9.
    for (int i = 1; i < 10; ++i)
        EXPECT_LE(me.targets[i - 1].score, me.targets[i].score);
    YEntity* last = me.targets[9].entity;
    // A station straight ahead scores 0 and enters the full list.
    YGameEntity station(&physics);
    station.node = pool.Alloc(false);
    YMatrix34 at;
    at.SetIdentity();
    at.m[10] = 5.0f;
    station.node->SetTransform(at);
    host.defences.push_back(&station);
    host.station = &station;
    // The clock moves on between the two passes, so an entry carried over can be told from a new
    // one: the old leader slides to place 1 and keeps 1.0, while the station gets 2.0.
    physics.gameTime = 2.0f;
    me.SelectTargets();
    ASSERT_EQ(me.targetCount, 10);
    EXPECT_EQ(me.targets[0].entity, &station);
    EXPECT_EQ(me.targets[0].firstSeen, 2.0f);
    EXPECT_EQ(me.targets[1].firstSeen, 1.0f);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(me.targets[i].entity, last);
    // The node is released from its owner before it goes back to the pool.
    station.node->SetOwner(nullptr);
    pool.Free(station.node);
}

TEST(YCarModelTest, InvisibilityFadesOutHoldsAndReturns)
{
    CarKit kit;
    YCar& car = kit.car;
    // The fade takes half a second at either end and the opacity between is 0.15. Half way through
    // a fade it is (1 + 0.15) / 2 = 0.575. The return starts at 2 s, when the time is up, and the
    // flag clears at 2.5 s, not at 2.
    car.carParams.data()[carp::kInvTime] = 2.0f;
    car.race.invisible = 1;
    car.race.invisibilityStart = 0.0f;
    const struct {
        float t, opacity;
        int invisible;
    } cases[] = {{0.0f, 1.0f, 1},  {0.25f, 0.575f, 1}, {0.5f, 0.15f, 1},
                 {1.9f, 0.15f, 1}, {2.25f, 0.575f, 1}, {2.5f, 1.0f, 0}};
    // The cases share one car and must run in order of time, as the last one ends the
    // invisibility.
    for (const auto& c : cases) {
        kit.physics.gameTime = c.t;
        car.UpdateEffects();
        EXPECT_NEAR(car.node->opacity, c.opacity, 1e-5f) << c.t;
        EXPECT_EQ(car.race.invisible, c.invisible) << c.t;
    }
}

TEST(YCarModelTest, TheBeamEndsWhenItsTimeRunsOutOrTheTargetIsWrecked)
{
    for (int rule = 0; rule < 2; ++rule) {
        CarKit kit;
        YCar& car = kit.car;
        YCar target(&kit.physics);
        target.race.state = 2;
        target.state.pos[1] = 5.0f;
        car.stabilizer.beamTarget = &target;
        // The first round leaves so little time that one update uses it up. The second leaves
        // plenty, so there the end comes from the target's damage of 1.
        car.stabilizer.beamTimeLeft = rule == 0 ? 0.004f : 1.0f;
        if (rule == 1)
            target.damage.damage = 1.0f;
        car.UpdateEffects();
        EXPECT_EQ(car.stabilizer.beamTarget, nullptr) << rule;
        EXPECT_EQ(car.stabilizer.beamTimeLeft, 0.0f) << rule;
    }
}

TEST(YCarModelTest, ExhaustRateFollowsTheNeedleUnderTurbo)
{
    const struct {
        float needleShare;
        float airborneFor;
        float rate;
    } cases[] = {{0.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 9.0f}, {1.0f, 0.55f, 0.0f}};
    for (const auto& c : cases) {
        CarKit kit;
        YCar& car = kit.car;
        const float* p = car.carParams.data();
        car.race.turbo = 1;
        car.race.turboTimeLeft = 1.0f;
        // Places the needle by its share of the way from the lowest to the highest engine speed,
        // so the case does not depend on the car's actual values.
        car.gauges.smoothedNeedle =
            p[carp::kEngineMinRph] + c.needleShare * (p[carp::kEngineMaxRph] - p[carp::kEngineMinRph]);
        kit.physics.gameTime = 5.0f;
        // A negative time stands for a car on the ground. After 0.55 s in the air the rate is 0
        // even with the needle at the top.
        if (c.airborneFor >= 0.0f) {
            car.drive.airborne = 1;
            car.drive.airborneSince = 5.0f - c.airborneFor;
        }
        car.UpdateEffects();
        auto* e = static_cast<YParticleSystem*>(car.model.exhausts[0]);
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(e->shape.rate, c.rate, 1e-4f) << c.needleShare << " " << c.airborneFor;
    }
}

TEST(YCarModelTest, WheelSpinIsCappedAtTheGameMaximum)
{
    CarKit kit;
    YCar& car = kit.car;
    kit.host.game.value[kGpWheelRotationMax] = 2.0f;
    kit.physics.constants.stepLength = 0.005f;
    car.wheels[0].spinRate = 50.0f;
    car.UpdateEffects();
    // The cap counts turns per second: 2 turns are 4 pi radians, and over a step of 0.005 s that
    // makes about 0.063. The angle runs negative for a positive spin rate.
    EXPECT_NEAR(car.wheels[0].spinAngle, -2.0f * kPi * 2.0f * 0.005f, 1e-6f);
}

}  // namespace

namespace {

TEST(YCarModelTest, TheEngineReadsTheSoundGroupOfItsGear)
{
    PhysicsTestHost physics;
    YCar car(&physics);
    // The result is a pointer into the car's own parameters, so the groups are compared by
    // address. Reverse gear g is group g, forward gear g is group 3 + g, and the number stops at
    // 10: gear 9 would be 12 and falls back to the last group.
    const float* base = &car.carParams.data()[carp::kSoundGear0VolumeMinRph];
    const struct {
        int32_t gear, direction, group;
    } cases[] = {
        {0, 1, 0},   // neutral: SOUND_GEAR_0_*
        {1, 0, 1},   // reverse 1: SOUND_GEAR_BACK_1_*
        {3, 0, 3},   // reverse 3
        {1, 1, 4},   // forward 1: SOUND_GEAR_FRONT_1_*
        {5, 1, 8},   // forward 5
        {7, 1, 10},  // forward 7, the last group
        {9, 1, 10},  // beyond the table: the last group
    };
    for (const auto& c : cases) {
        car.drive.gear = c.gear;
        car.drive.direction = c.direction;
        EXPECT_EQ(car.EngineSoundGroup(), base + 4 * c.group) << c.gear << " " << c.direction;
    }
    // Groups of four follow each other: BACK_1 after 0, FRONT_1 after BACK_3.
    EXPECT_EQ(carp::kSoundGear0VolumeMinRph + 4, carp::kSoundGearBack1VolumeMinRph);
    EXPECT_EQ(carp::kSoundGear0VolumeMinRph + 16, carp::kSoundGearFront1VolumeMinRph);
    // Eleven groups of four make 44 values, so the last one lies 43 after the first.
    EXPECT_EQ(carp::kSoundGear0VolumeMinRph + 43, carp::kSoundGearFront7FreqMaxRph);
}

}  // namespace

namespace {

TEST(YCarModelTest, ReleaseEffectsTakesEveryEffectNodeOutAgain)
{
    CarKit kit;
    YCar& car = kit.car;
    // A second host that frees a node as soon as the car takes it out of the level, so a pointer
    // the car kept would be left dangling.
    struct Removing : ModelHost {
        using ModelHost::ModelHost;
        void RemoveFromLevel(YSceneNode& n) override
        {
            removed.push_back(&n);
            YSceneNode* p = &n;
            n.Pool()->Free(p);
        }
        std::vector<YSceneNode*> removed;
    } host(&kit.model.sceneHost);
    // The rules are copied, so the car sees the same settings as during the set-up.
    host.rules = kit.host.rules;
    car.carHost = &host;
    // The nodes were recorded by the kit's host while the model was attached, and the removals are
    // recorded by the new one. Equal counts mean that what went in has come out.
    const size_t taken = kit.host.taken.size();
    car.ReleaseEffects();
    // Every node taken in (12 wheel particle nodes, 2 x 2 gun nodes, one
    // exhaust, the stabilizer) goes out; nothing is left pointing at them.
    EXPECT_EQ(host.removed.size(), taken);
    EXPECT_EQ(car.stabilizer.node, nullptr);
    EXPECT_EQ(car.model.exhausts[0], nullptr);
    for (YEffect* e : car.model.wheelParticles)
        EXPECT_EQ(e, nullptr);
    // These nodes have been freed, and the kit's destructor would still read their parents. The
    // list has to be emptied before the kit goes.
    kit.host.taken.clear();
    // The local host is destroyed before the kit, so the car must point to the kit's own host
    // again by the time the kit's destructor uses it.
    car.carHost = &kit.host;
}

}  // namespace

// Fire held through the countdown: cleared while the car waits, it fires
// from the first step of the race, the key still down and unchanged.
TEST(YCarModelTest, FireHeldBeforeTheStartActsOnceTheCarRaces)
{
    using A = YCarControls;
    CarKit kit;
    YCar& car = kit.car;
    // Starts from the record the car last read, so that the fire key is the one difference.
    A held = car.lastControls;
    held.actions[A::kFire] = 1;
    car.race.state = 1;
    for (int step = 0; step < 3; ++step) {
        car.ReadControls(held);
        car.HandleActions(0);
        EXPECT_EQ(car.controls.actions[A::kFire], 0) << "waiting, step " << step;
    }
    car.race.state = 2;
    // This record equals the one of the step before, and an unchanged record is normally not
    // applied again. The clearing during the wait must therefore not hide the held key from this
    // read.
    car.ReadControls(held);
    EXPECT_EQ(car.controls.actions[A::kFire], 1);
    car.HandleActions(0);
    EXPECT_EQ(car.controls.actions[A::kFire], 1) << "racing: the held key stays down";
}

TEST(YCarModelTest, ActionsOutOfTheRaceAndOutsideTheArena)
{
    using A = YCarControls;
    const struct {
        int32_t state;
        float sinceFinish;
        bool fireKept, driveKept;
    } cases[] = {
        {2, 0.0f, true, true},    // racing
        {0, 10.0f, false, true},  // not started: no fire, no rescue
        {3, 1.5f, false, true},   // finished 1.5 s ago: still drives
        {3, 2.5f, false, false},  // then lets go of everything
        {5, 3.0f, false, false},
    };
    for (const auto& c : cases) {
        CarKit kit;
        YCar& car = kit.car;
        car.race.state = c.state;
        kit.physics.appClock = 100.0f;
        // The time since the finish is measured on the application clock and not on the game time,
        // which these cases leave alone.
        car.race.stateChangeTime = 100.0f - c.sinceFinish;
        uint8_t* act = car.controls.actions;
        act[A::kFire] = act[A::kWeaponNext] = act[A::kAccelerate] = act[A::kGearUp] = act[A::kLeft] = 1;
        car.controls.axes[A::kAccelerate] = 1.0f;
        // The pending rescue serves as a probe: if the car may act it is carried out and takes the
        // car out of play, otherwise it is dropped without effect.
        car.rescue.requests[0] = 1;
        car.HandleActions(0);
        EXPECT_EQ(car.rescue.outOfPlay != 0, c.fireKept) << c.state << " " << c.sinceFinish;  // rescue A ran
        if (!c.fireKept) {
            EXPECT_EQ(act[A::kWeaponNext], 0);
            EXPECT_EQ(act[A::kFire], 0);
            EXPECT_EQ(car.rescue.requests[0], 0);
        }
        EXPECT_EQ(act[A::kLeft] != 0, c.driveKept) << c.state << " " << c.sinceFinish;
        EXPECT_EQ(car.controls.axes[A::kAccelerate] != 0.0f, c.driveKept);
    }
    // Outside the arena: ARENA_DAMAGE, then a rescue on the route (in place
    // without points); the flag is spent.
    CarKit kit;
    YCar& car = kit.car;
    car.race.state = 2;
    kit.host.rules.arenaDamage = 0.25f;
    car.leftArena = 1;
    car.HandleActions(0);
    EXPECT_FLOAT_EQ(car.damage.damage, 0.25f);
    EXPECT_NE(car.rescue.outOfPlay, 0);
    EXPECT_EQ(car.leftArena, 0);
}

// A human car on a keyboard set steers by the Left and Right actions; a
// wheel, the computer driver, and with the every-car flag (the autopilot)
// a human car too, steer by the analogue amounts, which the computer
// driver writes.
TEST(YCarModelTest, TheEveryCarFlagSteersAHumanCarByTheAmounts)
{
    using A = YCarControls;
    const struct {
        int32_t mode, set;
        bool everyCar, analogue;
    } cases[] = {
        {1, 0, false, false},
        {1, 0, true, true},
        {1, YCar::kWheelControlSet, false, true},
        {YCar::kComputerDriver, -1, false, true},
    };
    for (const auto& c : cases) {
        CarKit kit(0.0f);
        YCar& car = kit.car;
        // Both the largest angle and the steering speed are set above zero, so that a steering
        // amount that is read shows as an angle after one call.
        car.carParams[carp::kSteerMaxFront] = 30.0f;
        car.carParams[carp::kSteerSpeedFront] = 100.0f;
        car.race.state = 2;
        car.SetController(c.mode, 0, c.set);
        kit.host.rules.everyCarComputer = c.everyCar;
        car.controls.axes[A::kRight] = 1.0f;  // the amount only, no action
        car.HandleActions(0);
        EXPECT_EQ(car.drive.frontWheelAngle != 0.0f, c.analogue)
            << "mode " << c.mode << " set " << c.set << " every car " << c.everyCar << ": "
            << car.drive.frontWheelAngle;
    }
}

TEST(YCarModelTest, TyreMarksFollowTheGroundAndBreakWhenTheCarHides)
{
    CarKit kit;
    YCar& car = kit.car;
    YTerrainMaterial& asphalt = kit.host.materials.Material(6);
    asphalt.values[kTerrTrackDef] = 0.5f;
    asphalt.values[kTerrTrackMax] = 1.0f;
    // The strips look up their marks in this table, so it is handed over before the first update.
    kit.host.tracks.SetTerrainMaterials(&kit.host.materials);
    for (int k = 0; k < 4; ++k) {
        YWheelState& w = car.wheels[k];
        w.contactState = YWheelState::kTouching;
        w.contact.contact = k == 3 ? 3 : 1;  // wheel 3 stands on an entity
        w.contact.material = 6;
        w.contact.normal[2] = 1.0f;
    }
    car.wheels[2].contact.material = 6 | 0x40;  // a face that takes no marks
    car.UpdateTracksAndEngineSmoke();
    const int32_t open[4] = {0, 0, 1, 1};  // strip state: 0 open, 1 closed
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(kit.host.tracks.StripAt(car.wheels[k].trackStrip)->state, open[k]) << k;
    // The mark lies under the wheel, on the ground plane.
    const YTyreTracks::Strip* s = kit.host.tracks.StripAt(car.wheels[0].trackStrip);
    ASSERT_EQ(s->segmentCount, 1);
    // The car stands at the origin, so the mark's x is that of the left front wheel. The mark is
    // laid 0.02 above the ground.
    EXPECT_NEAR(s->lastPosition[0], -0.85f, 1e-5f);
    EXPECT_NEAR(s->lastPosition[2], 0.02f, 1e-5f);
    car.SetModelVisible(0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(kit.host.tracks.StripAt(car.wheels[k].trackStrip)->state, 1) << k;
}

// Each camera view shows its own car while the model is shown, and another
// car only in play and past the first INV_TIME seconds of its invisibility;
// the stabilizer part goes with the car while it works.
TEST(YCarModelTest, EachViewShowsItsOwnCarAndHidesOthersWhileInvisibleOrOutOfPlay)
{
    CarKit kit;
    YCar& car = kit.car;
    ASSERT_NE(car.node, nullptr);
    ASSERT_NE(car.stabilizer.node, nullptr);
    // Late enough that subtracting the time since the start of the invisibility gives a plausible
    // moment in the past.
    kit.physics.gameTime = 100.0f;
    const float T = car.carParams[carp::kInvTime];
    const struct {
        const char* name;
        int32_t invisible;
        float since;
        bool outOfPlay;
        int32_t modelVisible;
        bool own, other;
    } rows[] = {
        {"visible", 0, 0.0f, false, 1, true, true},
        {"invisible for a second", 1, 1.0f, false, 1, true, false},
        {"invisible past INV_TIME", 1, T + 0.1f, false, 1, true, true},
        {"out of play", 0, 0.0f, true, 1, false, false},
        {"model hidden", 0, 0.0f, false, 0, false, false},
    };
    // The stabilizer is given a strength above zero, so that in the table its part has to show and
    // hide together with the car.
    car.stabilizer.on = 1;
    car.stabilizer.strength = 0.5f;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        car.race.invisible = r.invisible;
        car.race.invisibilityStart = kit.physics.gameTime - r.since;
        car.rescue.outOfPlay = r.outOfPlay;
        car.rescue.modelVisible = r.modelVisible;
        // Both views are asked one after the other on the same car. ShowForView must therefore set
        // the flags in both directions and not count on the state the last view left.
        for (const bool own : {true, false}) {
            car.ShowForView(own);
            const bool shown = own ? r.own : r.other;
            EXPECT_EQ(!Hidden(car.node), shown) << (own ? "own view" : "other view");
            EXPECT_EQ(!Hidden(car.stabilizer.node), shown) << (own ? "own view" : "other view");
        }
    }
    // The on flag is still 1 from above; a strength of 0 is enough to keep the part hidden while
    // the car itself shows.
    car.stabilizer.strength = 0.0f;
    car.rescue.outOfPlay = false;
    car.rescue.modelVisible = 1;
    car.race.invisible = 0;
    car.ShowForView(false);
    EXPECT_FALSE(Hidden(car.node));
    EXPECT_TRUE(Hidden(car.stabilizer.node)) << "a stabilizer at rest";
}

TEST(YCarModelTest, EngineSmokeThickensWithDamageAndThinsWithSpeed)
{
    CarKit kit;
    YCar& car = kit.car;
    // The kit's model has no engine part, so the test supplies the emitter and owns it.
    auto* engine = new YParticleEmitter(&kit.model.sceneHost, nullptr);
    car.model.engine = engine;
    const struct {
        float damage, speed;
        int invisible;
        float rate, size, sizeMax;
    } cases[] = {
        {0.0f, 0.0f, 0, 0.9f, 0.5f, 0.75f},
        {0.5f, 0.0f, 0, 0.9f + 0.05f, 0.725f, 1.125f},
        {0.5f, 40.0f, 0, 0.9f + 0.05f, 0.725f * 0.2f, 1.125f * 0.2f},  // fifth size from 27 m/s on
        {1.0f, 0.0f, 1, 0.9f, 0.95f, 1.5f},                            // an invisible car adds no smoke
    };
    for (const auto& c : cases) {
        // An update works on the rate it finds: it keeps nine tenths and adds a tenth of the
        // damage, 0.9 + 0.05 at damage 0.5. Without this reset the cases would build on each
        // other. The size follows the damage directly, 0.5 + 0.45 * 0.5 = 0.725.
        engine->shape.rate = 1.0f;
        car.damage.damage = c.damage;
        car.state.vel[1] = c.speed;
        car.race.invisible = c.invisible;
        car.UpdateTracksAndEngineSmoke();
        EXPECT_NEAR(engine->shape.rate, c.rate, 1e-5f) << c.damage << " " << c.speed;
        EXPECT_NEAR(engine->ownSet.params[kPartSize], c.size, 1e-5f);
        EXPECT_NEAR(engine->ownSet.params[kPartSizeMax], c.sizeMax, 1e-5f);
        // The car's velocity joins the emission, so the smoke trails behind.
        EXPECT_FLOAT_EQ(engine->shape.baseVel[1], c.speed);
        EXPECT_FLOAT_EQ(engine->shape.baseVel[2], car.Game()[kGpCarEngineSpeed]);
    }
    // The car has to forget the emitter before it is deleted, as the kit's destructor still works
    // with the car afterwards.
    car.model.engine = nullptr;
    delete engine;
}

TEST(YCarModelTest, AHeldCarStopsItsWheelParticlesAndEmitters)
{
    CarKit kit;
    YCar& car = kit.car;
    // Rates above zero are set first, so that the zeros after the step come from the hold and not
    // from the starting state.
    for (YEffect* e : car.model.wheelParticles)
        static_cast<YParticleSystem*>(e)->shape.rate = 5.0f;
    auto* exhaust = static_cast<YParticleSystem*>(car.model.exhausts[0]);
    exhaust->shape.rate = 5.0f;
    car.SetPhysicsHold(1);
    // The hold takes effect in the step: it removes the car's weight, sets the rates to 0 and
    // clears the emission bit, bit 0 of the flags.
    car.Step(1, 1, 1, 0);
    EXPECT_EQ(car.weight, 0.0f);
    for (YEffect* e : car.model.wheelParticles) {
        const auto* s = static_cast<YParticleSystem*>(e);
        EXPECT_EQ(s->shape.rate, 0.0f);
        EXPECT_EQ(s->shape.flags & 1u, 0u);  // emission off
    }
    EXPECT_EQ(exhaust->shape.rate, 0.0f);
    // Released, and after a hide and show, the wheels emit again.
    for (int round = 0; round < 2; ++round) {
        if (round == 0) {
            car.SetPhysicsHold(0);
            car.Step(2, 1, 1, 0);
            EXPECT_EQ(car.weight, 1.0f);
        } else {
            car.SetModelVisible(0);
            car.SetModelVisible(1);
        }
        // Here the emission bit alone is checked. The rate depends on how the wheels move, and
        // this car stands still.
        for (YEffect* e : car.model.wheelParticles)
            EXPECT_EQ(static_cast<YParticleSystem*>(e)->shape.flags & 1u, 1u) << round;
    }
}

TEST(YCarModelTest, TheBeamReachesItsTargetAndArchesOverTheWay)
{
    CarKit kit;
    YCar& car = kit.car;
    YCar target(&kit.physics);
    target.race.state = 2;
    target.state.pos[1] = 5.0f;  // straight ahead, 5 m
    car.stabilizer.beamTarget = &target;
    car.stabilizer.beamTimeLeft = 1.0f;
    car.UpdateEffects();
    ASSERT_EQ(car.stabilizer.beamTarget, &target);
    const auto* beam = static_cast<const YElectricBeam*>(car.stabilizer.beam);
    // The beam uses the approximate length, so the expected values do too. The exact 5 would miss
    // the close comparisons below.
    const float dist = FastVectorLength(target.state.pos);
    EXPECT_FLOAT_EQ(beam->a.length, dist);
    EXPECT_FLOAT_EQ(beam->a.width, dist * 0.1f);
    EXPECT_FLOAT_EQ(beam->box.max[2], dist);
    EXPECT_FLOAT_EQ(car.stabilizer.beamNode->radius, dist + 2.0f);
    // The node's z axis runs to the target; the inner control points lie an
    // eighth in from each end, raised by a tenth of the length (beam frame:
    // y up, z along the beam), as far as the fast square roots go.
    EXPECT_NEAR(car.stabilizer.beamNode->local.m[7], 1.0f, 0.01f);
    // An eighth of 5 m is 0.625, so the inner points lie at 0.625 and 5 - 0.625 = 4.375 along the
    // beam. They are entries 1 and 2 of the control points, hence the c + 1 below.
    const float want[2][3] = {{0.0f, 0.1f * dist, 5.0f / 8.0f}, {0.0f, 0.1f * dist, 35.0f / 8.0f}};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(beam->control[c + 1][i], want[c][i], 0.02f) << c << " " << i;
    EXPECT_EQ(car.drive.electricFiring, 1);
}
