#include "vehicles/YWheel.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(YWheelTest, ExtendSuspensionByReactType)
{
    const float dt = 1.0f / 150;
    const struct {
        int32_t type;
        float travel, target, speed;
        bool reached;
        float after;
    } cases[] = {
        {wheel::kInstant, 0.0f, -0.4f, 3.0f, false, -0.4f},                // dropped at once, not a contact
        {wheel::kLinear, 0.0f, -0.4f, 3.0f, false, -3.0f * dt},            // SPEED per second
        {wheel::kLinear, -0.39f, -0.4f, 3.0f, true, -0.4f},                // reaches and stops at the target
        {wheel::kAdaptively, 0.1f, -0.4f, 3.0f, false, 0.1f - 3.0f * dt},  // full rate at the top
        {wheel::kAdaptively, -0.4f + 0.01f, -0.4f, 3.0f, false,
         -0.39f - 0.06f / 0.55f * 3.0f * dt},  // slow near full extension
        {3, 0.0f, -0.4f, 3.0f, false, 0.0f},   // unknown types do nothing
    };
    for (const auto& c : cases) {
        float travel = c.travel;
        EXPECT_EQ(wheel::ExtendSuspension(travel, c.target, c.type, c.speed, dt, -0.4f, 0.1f), c.reached) << c.type;
        EXPECT_NEAR(travel, c.after, 1e-6f) << c.type;
    }
}

TEST(YWheelTest, SpringAndDamper)
{
    YAxleSuspension s;
    s.down = -0.4f;
    s.up = 0.1f;
    s.stiff = 0.6f;
    s.resDown = 0.3f;
    s.resUp = 0.2f;
    const float W = 1000.0f, dt = 1.0f / 150, speedUp = 3.0f;
    const struct {
        float travel, previous, force;
    } cases[] = {
        {-0.4f, -0.4f, 0.0f},                                   // full extension: no spring
        {0.1f, 0.1f, 600.0f},                                   // at UP: stiff x W
        {0.5f, 0.5f, 600.0f},                                   // clamped above UP
        {-0.15f, -0.15f, 300.0f},                               // half way
        {-0.15f, -0.16f, 300.0f + 0.01f * 0.3f * W * 100},      // compressing
        {-0.15f, -0.14f, 300.0f - 0.01f * 0.2f * W * 100},      // extending
        {-0.15f, -0.40f, 300.0f + 3.0f * dt * 0.3f * W * 100},  // a jump adds no more than the limit
        {-0.15f, 0.10f, 300.0f - 3.0f * dt * 0.2f * W * 100},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(wheel::SpringDamper(s, c.travel, c.previous, W, speedUp, dt), c.force, 0.01f)
            << c.travel << " from " << c.previous;
    // DOWN = UP (a zero span) gives no NaN.
    s.up = s.down;
    EXPECT_TRUE(std::isfinite(wheel::SpringDamper(s, 0.0f, 0.0f, W, speedUp, dt)));
}

TEST(YWheelTest, NormalLoad)
{
    const struct {
        float Fs, lambda, c;
        int32_t state;
        float vn, load;
    } cases[] = {
        {500, 2000, 1.0f, YWheelState::kTouching, -1.0f, 500},       // touching keeps the spring load
        {500, 2000, 1.0f, YWheelState::kPushedToStop, -1.0f, 2000},  // at the stop, closing: lambda x c
        {500, 2000, 1.0f, YWheelState::kPushedToStop, 1.0f, 500},    // separating
        {300, 400, 0.0f, YWheelState::kTouching, -1.0f, 500},        // perpendicular: sqrt(Fs^2 + lambda^2)
        {300, 400, 1.5f, YWheelState::kTouching, -1.0f, 300},        // c clamped to 1
    };
    for (const auto& c : cases)
        EXPECT_NEAR(wheel::NormalLoad(c.Fs, c.lambda, c.c, c.state, c.vn), c.load, 0.01f) << c.Fs << " " << c.c;
}

TEST(YWheelTest, TorqueSplit)
{
    const bool left[4] = {true, false, true, false};
    const bool all[4] = {true, true, true, true};
    const bool none[4] = {};
    const bool front[4] = {true, true, false, false};
    const struct {
        float d, d2, d3;
        const bool* contact;
        float share[4];
    } cases[] = {
        {0.5f, 1.0f, 0.0f, left, {0.5f, 0.0f, 0.5f, 0.0f}},     {0.5f, 1.0f, 1.0f, left, {1.0f, 0.0f, 1.0f, 0.0f}},
        {0.5f, 0.0f, 1.0f, left, {0.5f, 0.0f, 0.5f, 0.0f}},     {0.5f, 1.0f, 0.5f, all, {0.25f, 0.25f, 0.25f, 0.25f}},
        {1.0f, 1.0f, 0.5f, all, {0.0f, 0.0f, 0.5f, 0.5f}},       // rear drive
        {1.0f, 1.0f, 0.5f, front, {0.0f, 0.0f, 0.5f, 0.5f}},     // grounded share 0: kept
        {0.3f, 1.0f, 0.5f, none, {0.35f, 0.35f, 0.15f, 0.15f}},  // nobody down: base shares kept
    };
    for (const auto& c : cases) {
        float share[4];
        wheel::TorqueSplit(c.d, c.d2, c.d3, c.contact, share);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(share[k], c.share[k], 1e-6f) << c.d << " " << c.d2 << " " << c.d3 << " wheel " << k;
    }
}

TEST(YWheelTest, SuspensionPointAlongTheAxisAndSideways)
{
    YWheelMount m;
    m.restMatrix[0] = m.restMatrix[4] = m.restMatrix[8] = 1.0f;
    m.restPoint[0] = -0.85f;
    m.restPoint[1] = 1.3f;
    m.restPoint[2] = 0.35f;
    m.radius = 0.35f;
    YAxleSuspension s;
    s.soft = 0.02f;
    s.forcePos = 0.1f;
    s.forcePosC = 0.2f;
    float P[3];
    wheel::SuspensionPoint(m, s, -0.1f, true, P);
    EXPECT_NEAR(P[0], -0.85f - 0.2f, 1e-6f);
    EXPECT_NEAR(P[1], 1.3f, 1e-6f);
    EXPECT_NEAR(P[2], 0.35f + (-0.1f - 0.35f + 0.02f + 0.1f), 1e-6f);
    wheel::SuspensionPoint(m, s, -0.1f, false, P);
    EXPECT_NEAR(P[0], -0.85f + 0.2f, 1e-6f);
}

}  // namespace
