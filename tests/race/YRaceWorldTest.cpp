// The race world's physics core: bodies filed dormant, dropped bodies
// falling to rest and retiring, contacts waking dormant bodies through the
// contacted list, strong-push bodies, removal and the grids.
#include "race/YRaceWorld.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/YMatrix34.h"
#include "race/YPlainPhysicsHost.h"
#include "scene/YLevelGrids.h"
#include "scene/YNodePool.h"
#include "scene/YSceneNode.h"
#include "tests/vehicles/CollisionShapes.h"
#include "vehicles/YCar.h"
#include "vehicles/YRigidBody.h"

namespace {

using namespace physshapes;

// Drives the physics world step by step over a flat floor and checks how bodies move between
// dormant, contacted and awake. The fixture owns the grids, the host with its world, the node pool
// and the floor; Crate builds a body with its node, and the test files it with AddObject or
// releases it with DropObject. Wake puts a dormant body on the contacted list, and the next Update
// drains that list, either waking the body or forgetting its pushes. The last test uses a plain
// host without the fixture, since it needs nothing but cars and a clock.
class RaceWorldTest : public testing::Test {
protected:
    RaceWorldTest() : host(&grids)
    {
        const float box[6] = {-60, -60, -10, 60, 60, 10};
        grids.ResetGrids(box, 15.0f);
        host.world.Set(1.0f);
        host.world.ResetGrids(box, 8.0f);
        floor = pool.Alloc(false);
        floor->SetVisual(FloorMesh(50));
        YMatrix34 id;
        id.SetIdentity();
        floor->SetTransform(id);
        floor->radius = 75.0f;
        floor->MarkMeshCollision();
        floor->MarkCollisionSubtree();
        grids.NodeGrid().Insert(floor);
    }
    ~RaceWorldTest() override
    {
        // The world is cleared before the nodes go back to the pool, so that it no longer holds
        // bodies whose nodes are being freed. The fixture frees the nodes it allocated and deletes
        // no body itself.
        host.world.Clear();
        for (YSceneNode* n : crates)
            pool.Free(n);
        pool.Free(floor);
    }

    /// A 1.2 m crate of 80 kg at (x, y, z), turned by yaw about z.
    YRigidBody* Crate(float x, float y, float z, float yaw = 0.0f, uint32_t flags = 0x1)
    {
        YSceneNode* n = pool.Alloc(false);
        n->SetVisual(Cube(0.6f));
        // The bounding sphere must enclose the cube's corners: half an edge is 0.6, and 0.6 times
        // the square root of 3 is 1.039, rounded up to 1.04.
        n->radius = 1.04f;
        YMatrix34 m;
        m.SetIdentity();
        const float c = std::cos(yaw), s = std::sin(yaw);
        // Elements 0 to 2 are the turned x axis, 3 to 5 the y axis and 9 to 11 the position. A yaw
        // of 30 degrees gives an x axis of (0.87, 0.5, 0) and a y axis of (-0.5, 0.87, 0).
        m.m[0] = c;
        m.m[1] = s;
        m.m[3] = -s;
        m.m[4] = c;
        m.m[9] = x;
        m.m[10] = y;
        m.m[11] = z;
        n->SetTransform(m);
        n->MarkMeshCollision();
        n->MarkCollisionSubtree();
        crates.push_back(n);
        YBodyParams p;
        p.mass = 80;
        p.w1 = p.w2 = p.w3 = 0.24f;
        p.w6 = 0.2f;
        p.flags = flags;
        auto* b = new YRigidBody(&host);
        b->LoadParams(p);
        b->AttachNode(n);
        return b;
    }
    // The step number lives in the fixture and runs on from call to call, so a test may call Run
    // repeatedly without handing the world the same step twice. The host's count is set after the
    // update and is one ahead of the step just done.
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i, ++step) {
            host.world.Update(step, 1, 1, 0);
            host.SetStepCount(step + 1);
        }
    }
    bool Awake(const YRigidBody* b) const
    {
        const auto& list = host.world.awakeBodies;
        return std::find(list.begin(), list.end(), b) != list.end();
    }

    // Declared before host, whose constructor takes its address; members are destroyed in reverse
    // order, so the grids also outlive the host.
    YLevelGrids grids;
    YPlainPhysicsHost host;
    YNodePool pool;
    YSceneNode* floor = nullptr;
    std::vector<YSceneNode*> crates;
    int64_t step = 0;
};

}  // namespace

TEST_F(RaceWorldTest, ConstantsAndGrids)
{
    EXPECT_FLOAT_EQ(host.world.gravity, -9.81f);
    // Step length and step rate are not reciprocals: 200 steps of 1/150 add up to 1.33, while
    // rampStep, 0.005, is 1/200. Code that needs a time per step has to pick the right one of the
    // two.
    EXPECT_FLOAT_EQ(host.world.stepLength, 1.0f / 150);
    EXPECT_EQ(host.world.stepsPerSecond, 200);
    EXPECT_FLOAT_EQ(host.world.rampStep, 0.005f);
    EXPECT_EQ(host.world.cameraSteps, 5);
    // A level 2000 across: 251 cells of 8 in the body grid, 126 of 16 in
    // the defence grid.
    const float box[6] = {-1000, -1000, -10, 1000, 1000, 10};
    host.world.ResetGrids(box, 8.0f);
    // 2000 / 8 + 1 = 251 and 2000 / 16 + 1 = 126. The box is 20 high, which would be more than one
    // cell of 8, yet the body grid keeps a single layer in z.
    EXPECT_EQ(host.world.bodyGrid.Counts()[0], 251);
    EXPECT_EQ(host.world.defenceGrid.Counts()[0], 126);
    EXPECT_EQ(host.world.bodyGrid.Counts()[2], 1);
}

TEST_F(RaceWorldTest, LooseBodiesAreFiledDormant)
{
    // With 0x10 in the parameters the filed body carries kWakeNeedsPush, so a mere touch will not
    // wake it; the push table further down tries the same flags with real contacts.
    YRigidBody* b = Crate(5, 5, 0.6f, 0.0f, 0x1 | 0x10);
    host.world.AddObject(b);
    EXPECT_EQ(b->flags & 0x3u, 0x3u);
    EXPECT_EQ(b->wakeFlags & YRigidBody::kWakeNeedsPush, YRigidBody::kWakeNeedsPush);
    EXPECT_FLOAT_EQ(b->smoothedDisp[0], 1.0f);
    EXPECT_FLOAT_EQ(b->heldPos[2], 0.6f);
    EXPECT_FLOAT_EQ(b->gridPos[0], 5.0f);
    EXPECT_TRUE(host.world.bodyGrid.IsFiled(b));
    EXPECT_FALSE(Awake(b));
    // A dormant body is not stepped.
    Run(10);
    EXPECT_FLOAT_EQ(b->state.pos[2], 0.6f);
    // Grids set up again keep it filed.
    const float box[6] = {-60, -60, -10, 60, 60, 10};
    host.world.ResetGrids(box, 8.0f);
    EXPECT_TRUE(host.world.bodyGrid.IsFiled(b));
}

TEST_F(RaceWorldTest, ADroppedCrateFallsSettlesAndRetires)
{
    YRigidBody* b = Crate(0, 0, 4.6f, float(M_PI) / 6);
    host.world.DropObject(b);
    ASSERT_TRUE(Awake(b));
    int asleepAt = -1;
    for (int i = 0; i < 1200 && asleepAt < 0; ++i) {
        Run(1);
        ASSERT_TRUE(std::isfinite(b->state.pos[2]));
        // The crate's underside starts 4 m up, and a free fall of 4 m takes sqrt(8 / 9.81) = 0.90
        // s, about 135 steps of 1/150. Going dormant within the first 400 steps would mean it
        // stopped before landing and settling.
        if (i < 400) {
            ASSERT_FALSE(b->flags & YEntity::kDormant) << "rested in mid-air at step " << i;
        }
        if (b->flags & YEntity::kDormant)
            asleepAt = i;
    }
    ASSERT_GE(asleepAt, 0);
    // 800 steps at 200 steps a second. The loop runs on to 1200, so a crate that settles late
    // fails here with its step number instead of looking as if it never slept.
    EXPECT_LT(asleepAt, 800);  // by 4 s of game time
    EXPECT_FALSE(Awake(b));
    EXPECT_NEAR(b->state.pos[2], 0.6f, 0.01f);
    // Its grid registration followed it down.
    EXPECT_TRUE(host.world.bodyGrid.IsFiled(b));
}

TEST_F(RaceWorldTest, ADormantCrateHitAtAnyTimeMoves)
{
    // A contact at game time 0 has to count just like a later one. The time doubles as the x
    // position, which keeps the second crate 20 m away from the first, still awake in the same
    // world.
    for (float t : {0.0f, 20.0f}) {
        SCOPED_TRACE(t);
        YRigidBody* b = Crate(t, 10, 0.6f);
        host.world.AddObject(b);
        host.gameTime = t;
        // An explosion's push: force and a contact.
        const float push[3] = {80 * 300.0f, 0, 80 * 300.0f};
        // The force is 300 times the mass. Acting for one step of 1/150 it would give 2 m/s along
        // x, so 39 further steps leave a wide margin over the 0.05 m asked for below.
        b->AddForce(push);
        b->Wake(1);
        b->Wake(2);  // hit twice in the step: listed once
        ASSERT_EQ(host.world.ContactedHead(), b);
        EXPECT_EQ(b->contactedNext, nullptr);
        // The arguments of both Wake calls add up, 1 + 2 = 3, while the body stays a single list
        // entry with no successor. Linking it a second time would make the list point back at
        // itself.
        EXPECT_EQ(b->contact.contactCount, 3);
        // The drain runs after the stepped bodies of this step.
        host.world.Update(0, 1, 1, 0);
        EXPECT_EQ(host.world.ContactedHead(), nullptr);
        EXPECT_TRUE(Awake(b));
        EXPECT_FLOAT_EQ(b->lastContactTime, t);
        const float x0 = b->state.pos[0];
        for (int i = 1; i < 40; ++i) {
            host.gameTime = t + 0.005f * i;
            host.world.Update(i, 1, 1, 0);
        }
        EXPECT_GT(b->state.pos[0], x0 + 0.05f);
        EXPECT_TRUE(Awake(b));
    }
}

TEST_F(RaceWorldTest, StrongPushBodiesNeedEnoughPush)
{
    struct {
        const char* name;
        uint32_t flags;
        float push;
        bool wakes;
    } rows[] = {
        {"sleepy, no push flags", 0x1 | 0x10, 1e9f, false},
        {"sleepy with 0x40, weak", 0x1 | 0x10 | 0x40, 10.0f, false},
        {"sleepy with 0x40, strong", 0x1 | 0x10 | 0x40, 1e9f, true},
        {"plain, weak", 0x1, 1.0f, true},
    };
    float x = -40;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // x grows before it is used, so the crates stand 10 m apart at -30, -20, -10 and 0 and
        // cannot touch each other in the world they share.
        YRigidBody* b = Crate(x += 10, -20, 0.6f, 0.0f, r.flags);
        host.world.AddObject(b);
        // The push is written straight into the contact sum that the drain judges, which lets a
        // row choose its exact strength without a real collision.
        b->contact.linearSum[0] = r.push;
        b->Wake(1);
        host.world.Update(0, 1, 1, 0);
        EXPECT_EQ(Awake(b), r.wakes);
        if (!r.wakes) {
            // The pushes are forgotten: the next contact lists it again.
            EXPECT_EQ(b->contact.contactCount, 0);
            EXPECT_FLOAT_EQ(b->contact.linearSum[0], 0.0f);
            b->Wake(1);
            EXPECT_EQ(host.world.ContactedHead(), b);
            // Drains the second listing, so that the next row starts with an empty contacted list.
            host.world.Update(1, 1, 1, 0);
        }
    }
}

TEST_F(RaceWorldTest, RemovalTakesABodyOutOfEverything)
{
    YRigidBody* listed = Crate(0, 0, 0.6f);
    YRigidBody* other = Crate(10, 0, 0.6f);
    host.world.AddObject(listed);
    host.world.AddObject(other);
    other->Wake(1);
    // The body woken last becomes the head. Removing the head is the case in which the world must
    // move its own head pointer on to other, and the later Update then follows the repaired list.
    listed->Wake(1);  // head of the list, other behind it
    host.world.RemoveObject(listed);
    EXPECT_EQ(host.world.ContactedHead(), other);
    EXPECT_EQ(host.world.objects.size(), 1u);
    EXPECT_EQ(host.world.bodyGrid.FiledCount(), 1);
    EXPECT_EQ(host.world.dirty, 1);
    host.world.Update(0, 1, 1, 0);
    EXPECT_TRUE(Awake(other));
}

TEST_F(RaceWorldTest, DetachingABodyNodeKeepsItsWorldPlace)
{
    YSceneNode* parent = pool.Alloc(false);
    YMatrix34 m;
    m.SetIdentity();
    m.m[9] = 3.0f;
    parent->SetTransform(m);
    YRigidBody* b = Crate(0, 0, 2.0f, 0.0f, 0x1 | 0x100);
    parent->AttachChild(b->node, true);
    // Read after attaching, because the parent stands at x = 3 and the detach must keep whatever
    // world position the child really had under it.
    const float x = b->node->WorldPosition()[0];
    host.world.DetachBodyNode(*b);
    EXPECT_EQ(b->node->parent, nullptr);
    EXPECT_FLOAT_EQ(b->node->WorldPosition()[0], x);
    EXPECT_NE(b->params.flags & YRigidBody::kNoImpulseToCar, 0u);
    // Moving bodies that carry 0x100 lose 0x80 when they come to rest.
    host.world.DropObject(b);
    // Asks for rest directly instead of waiting for the crate to settle; one Update then has to
    // make the body dormant and clear the flag that the detach had set.
    b->flags |= YEntity::kRestRequest;
    host.world.Update(0, 1, 1, 0);
    EXPECT_EQ(b->params.flags & YRigidBody::kNoImpulseToCar, 0u);
    EXPECT_NE(b->flags & YEntity::kDormant, 0u);
    // This node is not in crates, so the fixture's destructor would not free it.
    pool.Free(parent);
}

TEST(RaceWorldCars, FinishedAndWreckedComputerCarsHideAfterTheGameValueEvery64thStep)
{
    YPlainPhysicsHost host;
    host.world.fx.game = &host.gameParams;
    host.appClock = 100.0f;
    struct Case {
        int32_t mode;
        int32_t state;
        float since;  ///< seconds since the finish or the wreck
        int32_t shown;
    };
    // DESTROYED_CAR_REMOVE 10 s: only computer cars (mode 2) finished (3)
    // or out (4) longer than that.
    const Case cases[] = {{2, 3, 11.0f, 0}, {2, 4, 11.0f, 0}, {2, 3, 9.0f, 1}, {2, 2, 50.0f, 1},
                          {2, 5, 50.0f, 1}, {1, 3, 50.0f, 1}, {3, 4, 50.0f, 1}};
    std::vector<std::unique_ptr<YCar>> cars;
    for (const Case& c : cases) {
        cars.push_back(std::make_unique<YCar>(nullptr));
        YCar& car = *cars.back();
        car.driver.controlMode = c.mode;
        car.race.state = c.state;
        car.race.stateChangeTime = host.appClock - c.since;
        host.world.cars.push_back(&car);
    }
    auto shown = [&] {
        std::vector<int32_t> v;
        for (const auto& car : cars)
            v.push_back(car->rescue.modelVisible);
        return v;
    };
    const std::vector<int32_t> all(std::size(cases), 1);
    // 128 is a multiple of 64, so the step is due and it is the game value of 0 alone that keeps
    // the cars visible.
    host.world.HideFinishedComputerCars(128);
    EXPECT_EQ(shown(), all) << "DESTROYED_CAR_REMOVE 0: every car stays";
    host.gameParams.value[kGpDestroyedCarRemove] = 10.0f;
    host.world.HideFinishedComputerCars(129);
    EXPECT_EQ(shown(), all) << "not a 64th step";
    // 192 = 3 * 64, the first due step with the value at 10. A computer car finished 11 s ago
    // disappears, one finished 9 s ago stays.
    host.world.HideFinishedComputerCars(192);
    std::vector<int32_t> want;
    for (const Case& c : cases)
        want.push_back(c.shown);
    EXPECT_EQ(shown(), want);
    // The world holds plain pointers to cars that the local vector owns. That vector is declared
    // after host and destroyed before it, so the pointers are dropped first.
    host.world.cars.clear();
}
