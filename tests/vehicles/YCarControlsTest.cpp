/*
 * Checks the control record in three ways: its byte layout through Pack and Unpack, its passage
 * through a recording and a replaying controller, and its filling from pressed keys. Sample
 * supplies a record with a few distinct non-zero entries, so a value that lands in the wrong place
 * shows up in the comparison.
 */
#include "vehicles/YCarControls.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "core/YClass.h"
#include "input/YBindings.h"
#include "input/YInput.h"
#include "input/YKeyState.h"
#include "vehicles/YHumanController.h"

namespace {

YCarControls Sample()
{
    YCarControls c;
    c.actions[YCarControls::kAccelerate] = 1;
    // A value other than 1 shows that the action byte is carried whole and not reduced to on or
    // off.
    c.actions[YCarControls::kFire] = 0x80;
    c.actions[YCarControls::kNextCamera] = 1;
    c.axes[0] = 0.25f;
    c.axes[2] = 1.0f;
    return c;
}

}  // namespace

TEST(YCarControls, WireFormIsThirtySixLittleEndianBytes)
{
    uint8_t wire[YCarControls::kWireBytes];
    // The filler makes any byte that Pack leaves unwritten fail the comparison, including the
    // reserved one, which must come out as 0.
    std::memset(wire, 0xEE, sizeof wire);
    Sample().Pack(wire);
    // clang-format off
    const uint8_t want[36] = {
        0, 0, 1, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  // actions
        0,                                                            // reserved
        0x00, 0x00, 0x80, 0x3E,                                       // 0.25f
        0, 0, 0, 0,                                                   // 0
        0x00, 0x00, 0x80, 0x3F,                                       // 1.0f
        0, 0, 0, 0,
    };
    // clang-format on
    EXPECT_EQ(std::memcmp(wire, want, sizeof want), 0);

    YCarControls back;
    ASSERT_TRUE(back.Unpack(want, sizeof want));
    EXPECT_EQ(back, Sample());
}

TEST(YCarControls, ShortOrNonFiniteRecordsAreRefusedAndLeaveTheRecord)
{
    uint8_t wire[YCarControls::kWireBytes];
    Sample().Pack(wire);
    YCarControls c;
    // Sample has 0 in this action, so the 7 would be lost if a refused record were copied even
    // partly.
    c.actions[0] = 7;
    EXPECT_FALSE(c.Unpack(wire, 35));
    EXPECT_FALSE(c.Unpack(nullptr, 36));
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float f : bad) {
        uint8_t b[36];
        std::memcpy(b, wire, 36);
        // Offset 28 is axes[2]: 19 actions and the reserved byte take 20, and two floats take 8
        // more.
        std::memcpy(b + 28, &f, 4);
        EXPECT_FALSE(c.Unpack(b, 36));
    }
    EXPECT_EQ(c.actions[0], 7);
    EXPECT_TRUE(c.Unpack(wire, 40));  // a longer packet body holds the record at its start
}

TEST(YCarControls, ARecordedListReplaysStepForStepThenReleasesEverything)
{
    YCarControls a = Sample(), b;
    b.actions[YCarControls::kBrake] = 1;
    b.axes[3] = 0.5f;
    YRecordedController source({a, b});
    YRecordingController recorder(&source);
    YCarControls out;
    // Three fills from a list of two: the third finds the list used up and yields an empty record,
    // which the recorder stores as a step as well. The replay below therefore compares three
    // steps.
    for (int i = 0; i < 3; ++i)
        recorder.Fill(out);
    EXPECT_EQ(out, YCarControls{});
    ASSERT_EQ(recorder.Steps().size(), 3u);
    EXPECT_EQ(recorder.Steps()[0], a);
    EXPECT_EQ(recorder.Steps()[1], b);

    YRecordedController replay(recorder.Steps());
    for (const YCarControls& want : recorder.Steps()) {
        replay.Fill(out);
        EXPECT_EQ(out, want);
    }
}

TEST(YHumanController, KeysFillTheActionsAndFullAmounts)
{
    yc = new YClass;
    YInput input(nullptr);
    YKeyState keys;
    YBindings bindings(&input, &keys);
    bindings.Load();  // the default sets: Keyboard 1 accelerates on Up (200), fires on 1 (2)
    keys.keys[200] = 0x80;
    keys.keys[2] = 0x80;
    YHumanController human(&bindings, 0, -1);
    YCarControls c;
    human.Fill(c);
    // The key state holds 0x80, but the action comes out as 1. The same key also drives axes[2] to
    // its full amount.
    EXPECT_EQ(c.actions[YCarControls::kAccelerate], 1);
    EXPECT_EQ(c.actions[YCarControls::kFire], 1);
    EXPECT_EQ(c.actions[YCarControls::kLeft], 0);
    EXPECT_EQ(c.axes[2], 1.0f);
    EXPECT_EQ(c.axes[0], 0.0f);
    delete yc;
    // Cleared so that no later test sees a pointer to the deleted object.
    yc = nullptr;
}
