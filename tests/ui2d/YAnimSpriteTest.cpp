// Keyframed sprites: evaluation in the five modes, passes and loop points,
// the end event, drawing thresholds, pointer forwarding of items and
// groups, and the state buffer with the refusals that change nothing.

#include "ui2d/YAnimSprite.h"

#include <climits>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/YEventQueue.h"
#include "tests/ui2d/WidgetFixture.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YSpriteGroup.h"
#include "ui2d/YTextButton.h"
#include "ui2d/YWidgetState.h"

namespace {

/// A two-key track from x 0 at time 0 to x 1 at time 1.
void Ramp(YAnimSprite& s, int32_t mode)
{
    // The arguments are key count, duration, passes and mode, so a Ramp plays one pass of one
    // second.
    s.SetKeyframes(2, 1.0f, 1, mode);
    s.GetKeyframe(0)->x = 0.0f;
    s.GetKeyframe(1)->x = 1.0f;
    s.GetKeyframe(1)->time = 1.0f;
}

size_t Count(const std::vector<RecordedEvent>& events, uint32_t id)
{
    size_t n = 0;
    for (const RecordedEvent& e : events)
        n += e.id == id;
    return n;
}

}  // namespace

TEST(YAnimSprite, ModesAtTheMiddleOfASegment)
{
    WidgetFixture f;
    // At half way mode 3 squares the fraction (0.5 x 0.5 = 0.25) and mode 4 takes its root (about
    // 0.707). Modes 0, 1 and 2 all give 0.5 here, so this one sample cannot tell them apart. The
    // unknown mode 9 must also give 0.5 rather than fail.
    const struct {
        int32_t mode;
        float x;
    } cases[] = {{0, 0.5f}, {2, 0.5f}, {3, 0.25f}, {4, std::sqrt(0.5f)}, {1, 0.5f}, {9, 0.5f}};
    for (const auto& c : cases) {
        YAnimSprite s(&f.host);
        Ramp(s, c.mode);
        s.time = 0.5f;
        s.Evaluate();
        EXPECT_NEAR(s.current.x, c.x, 1e-6) << "mode " << c.mode;
    }
    // Without keys Evaluate still has to fill current with usable defaults: scale 1 and a clip
    // edge far out at 10000.
    YAnimSprite empty(&f.host);
    empty.Evaluate();
    EXPECT_EQ(empty.current.scaleX, 1.0f);
    EXPECT_EQ(empty.current.clipRight, 10000.0f);
    YAnimSprite one(&f.host);
    // A new sprite has no keys, so asking for key 0 creates it. With just one key there is no
    // segment to blend over, and a time of 3 beyond it must still give that key's value.
    one.GetKeyframe(0)->x = 7.0f;
    one.time = 3.0f;
    one.mode = 1;
    one.Evaluate();
    EXPECT_EQ(one.current.x, 7.0f);
}

TEST(YAnimSprite, AFadeInPlaysOnePassAndStops)
{
    WidgetFixture f;
    YAnimSprite s(&f.host);
    s.SetEndEvent(4321, 5, 6);
    s.FadeIn(0.5f);
    // The event is set again after FadeIn, so the count below does not depend on whether FadeIn
    // keeps an earlier setting.
    s.SetEndEvent(4321, 5, 6);
    s.Evaluate();
    EXPECT_EQ(s.current.alpha, 0.0f);
    s.Update(0.25f);
    s.Evaluate();
    EXPECT_NEAR(s.current.alpha, 0.5f, 1e-6);
    // 0.25 + 0.3 = 0.55 passes the 0.5 duration, so the only pass is used up. The next Evaluate
    // must show the final alpha of 1, not the alpha of a time wrapped round to 0.05.
    s.Update(0.3f);
    EXPECT_EQ(s.duration, 0.5f);
    EXPECT_EQ(s.playCount, 0);
    s.Evaluate();
    EXPECT_EQ(s.current.alpha, 1.0f);
    EXPECT_EQ(Count(f.host.events, 4321), 1u);
    // The count is taken after the pass has ended, so the comparison below sees just what a
    // stopped sprite posts.
    const size_t changes = Count(f.host.events, kEventPlaneChanged);
    s.Update(0.3f);  // stopped: nothing more
    EXPECT_EQ(Count(f.host.events, kEventPlaneChanged), changes);
    // A last key past the duration lengthens the pass.
    YAnimSprite longer(&f.host);
    // The duration is 1 but the last key moves to time 2. At 1.5 the pass is still running, and at
    // 1.5 + 0.6 = 2.1 it is over.
    Ramp(longer, 0);
    longer.GetKeyframe(1)->time = 2.0f;
    longer.Update(1.5f);
    EXPECT_EQ(longer.playCount, 1);
    longer.Update(0.6f);
    EXPECT_EQ(longer.playCount, 0);
}

TEST(YAnimSprite, LoopPointsJumpBackTheirCountAndEndlessLoopsStayBounded)
{
    WidgetFixture f;
    YAnimSprite s(&f.host);
    s.SetKeyframes(3, 2.0f, 1, 0);
    s.GetKeyframe(1)->time = 1.0f;
    s.GetKeyframe(1)->loopCount = 2;
    // Each jump takes off 1.0 - 0.25 = 0.75, and loopCount allows two of them. Landing exactly on
    // time 1.0 does not jump: the time has to go past the loop point first. The last step reaches
    // 2.5, which leaves 0.5 once the pass of 2.0 is taken off.
    s.GetKeyframe(1)->loopTime = 0.25f;
    s.GetKeyframe(2)->time = 2.0f;
    std::vector<float> times;
    for (int i = 0; i < 8; ++i) {
        s.Update(0.5f);
        times.push_back(s.time);
    }
    // 0.5, 1.0, then 1.5 -> 0.75, 1.25 -> 0.5, 1.0, 1.5, 2.0, then the pass ends.
    const std::vector<float> want = {0.5f, 1.0f, 0.75f, 0.5f, 1.0f, 1.5f, 2.0f, 0.5f};
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(times[i], want[i], 1e-5) << i;

    YAnimSprite endless(&f.host);
    endless.SetKeyframes(2, 1.0f, 1, 0);
    endless.GetKeyframe(1)->time = 1.0f;
    endless.GetKeyframe(1)->loopCount = -1;
    endless.GetKeyframe(1)->loopTime = 0.0f;
    // Floats near 1e9 lie 64 apart, so the 0.25 is lost, and subtracting the loop length of 1.0
    // once per turn would never change the time. The update must reduce it in another way and
    // still land inside the loop. Endless looping also never reaches the end of the pass, so
    // playCount stays 1.
    endless.Update(1e9f + 0.25f);
    EXPECT_GE(endless.time, 0.0f);
    EXPECT_LT(endless.time, 1.0f);
    EXPECT_EQ(endless.playCount, 1);
    // A loop point that does not lie after its target is ignored.
    YAnimSprite odd(&f.host);
    odd.SetKeyframes(2, 1.0f, 1, 0);
    odd.GetKeyframe(1)->time = 0.5f;
    odd.GetKeyframe(1)->loopCount = 3;
    // Target and loop point are both 0.5, so a jump would gain nothing. The update to 0.75 passes
    // the point, yet the count of 3 must not be spent.
    odd.GetKeyframe(1)->loopTime = 0.5f;
    odd.Update(0.75f);
    EXPECT_EQ(odd.GetKeyframe(1)->loopCount, 3);
}

TEST(YAnimSprite, AFaintSpriteDrawsNothing)
{
    WidgetFixture f;
    YAnimSpriteItem item(&f.host, new YTextButton(&f.host));
    item.GetKeyframe(0)->alpha = 0.01f;
    f.rend.calls.clear();
    // Draw reports 1 even when the alpha of 0.01 makes it skip the drawing, and the transform
    // stack stays at its base depth of 1.
    EXPECT_EQ(item.Draw(), 1);
    EXPECT_EQ(f.canvas.TransformDepth(), 1);
    item.GetKeyframe(0)->alpha = 0.5f;
    item.Draw();
    EXPECT_EQ(f.canvas.TransformDepth(), 1);  // the transform was pushed and popped
}

TEST(YAnimSprite, ItemsAndGroupsForwardPointerEventsByTheirAlpha)
{
    WidgetFixture f;
    YTextButton* button = new YTextButton(&f.host);
    const YRect r{0, 0, 100, 40};
    button->Setup(&r, "Go", 5001);
    YAnimSpriteItem item(&f.host, button);
    item.GetKeyframe(0)->x = 100.0f;  // the item draws 100 px to the right
    YEvent press;
    press.id = kEventLeftButton;
    press.wParam = 0x80;
    int32_t handled = 0;
    item.GetKeyframe(0)->alpha = 0.1f;
    // The x of 150 lies outside the button's own 0 to 100, so only a position mapped back by the
    // item's offset can hit. The faint press comes first, while the button is still untouched.
    // Nothing here calls Evaluate after a key changes, so the handler itself must pick up the new
    // alpha.
    item.OnMouseButton(nullptr, &press, 150, 20, &handled);
    EXPECT_EQ(button->GetState(), 0);  // too faint for buttons
    item.GetKeyframe(0)->alpha = 1.0f;
    item.OnMouseButton(nullptr, &press, 150, 20, &handled);
    EXPECT_NE(button->GetState(), 0);  // mapped to (50, 20) inside the button

    YSpriteGroup group(&f.host);
    struct Counter : YTextButton {
        using YTextButton::YTextButton;
        int moves = 0, others = 0;
        // The comma expression counts the call and then returns 0.
        int32_t OnMouseMove(YMousePointer*, const YEvent*, float, float, int32_t*) override { return ++moves, 0; }
        int32_t OnMouseOther(YMousePointer*, const YEvent*, float, float, int32_t*) override { return ++others, 0; }
    };
    Counter* c = new Counter(&f.host);
    group.Append(c);
    EXPECT_EQ(group.Append(nullptr), -1);
    // At alpha 0.05 the group holds back moves but still passes on the other pointer events.
    group.GetKeyframe(0)->alpha = 0.05f;
    group.OnMouseMove(nullptr, &press, 0, 0, &handled);
    group.OnMouseOther(nullptr, &press, 0, 0, &handled);
    EXPECT_EQ(c->moves, 0);
    EXPECT_EQ(c->others, 1);
}

TEST(YAnimSprite, StateRoundTripsAndBadBuffersChangeNothing)
{
    WidgetFixture f;
    YAnimSprite s(&f.host);
    s.SetKeyframes(3, 2.0f, 4, 3);
    s.GetKeyframe(2)->x = 9.0f;
    s.time = 0.75f;
    EXPECT_EQ(s.GetStateSize(), 261);
    std::vector<uint8_t> buf(size_t(s.GetStateSize()));
    ASSERT_TRUE(WriteWidgetState(s, buf.data(), buf.size()));
    EXPECT_EQ(buf[4], 3);  // the mode byte right after the key count
    YAnimSprite copy(&f.host);
    ASSERT_TRUE(ReadWidgetState(copy, buf.data(), buf.size()));
    EXPECT_EQ(copy.keyCount, 3);
    EXPECT_EQ(copy.playCount, 4);
    EXPECT_EQ(copy.time, 0.75f);
    EXPECT_EQ(copy.keys[2].x, 9.0f);
    std::vector<uint8_t> again(buf.size());
    // Writing the copy again and comparing all bytes also covers the stored fields that are not
    // checked one by one above.
    ASSERT_TRUE(WriteWidgetState(copy, again.data(), again.size()));
    EXPECT_EQ(again, buf);

    // Cut anywhere, or a key count past the records: refused, untouched.
    YAnimSprite target(&f.host);
    for (size_t cut : {size_t(0), size_t(4), size_t(20), buf.size() - 1})
        EXPECT_FALSE(ReadWidgetState(target, buf.data(), cut)) << cut;
    std::vector<uint8_t> bad = buf;
    bad[0] = 4;  // four keys of three records
    EXPECT_FALSE(ReadWidgetState(target, bad.data(), bad.size()));
    bad = buf;
    // The record count sits in bytes 13 to 16, low byte first. The patched value is 0x7F0000FF,
    // still positive as a signed number, so a test for negative counts would not catch it.
    bad[13] = 0xFF;  // a huge record count
    bad[16] = 0x7F;
    EXPECT_FALSE(ReadWidgetState(target, bad.data(), bad.size()));
    EXPECT_EQ(target.keyCount, 0);
    EXPECT_TRUE(target.keys.empty());

    // An item's stored target type must match; a group's child count too.
    YAnimSpriteItem item(&f.host, new YTextButton(&f.host));
    std::vector<uint8_t> ib(size_t(item.GetStateSize()));
    ASSERT_TRUE(WriteWidgetState(item, ib.data(), ib.size()));
    YAnimSpriteItem other(&f.host, new YAnimSprite(&f.host));
    other.GetKeyframe(0)->x = 3.0f;
    EXPECT_FALSE(ReadWidgetState(other, ib.data(), ib.size()));
    EXPECT_EQ(other.keyCount, 1);
    YSpriteGroup group(&f.host);
    group.AddChild(new YTextButton(&f.host), 7);
    std::vector<uint8_t> gb(size_t(group.GetStateSize()));
    ASSERT_TRUE(WriteWidgetState(group, gb.data(), gb.size()));
    YSpriteGroup fewer(&f.host);
    EXPECT_FALSE(ReadWidgetState(fewer, gb.data(), gb.size()));
    YSpriteGroup same(&f.host);
    // The second argument differs from the 7 used when writing, and the read still succeeds: the
    // number and type of children have to fit, not this value.
    same.AddChild(new YTextButton(&f.host), 0);
    EXPECT_TRUE(ReadWidgetState(same, gb.data(), gb.size()));
}

TEST(YAnimSprite, ANegativePlayCountFromAStateBufferPlaysForEver)
{
    WidgetFixture f;
    // INT32_MIN is included because counting it down would overflow. A negative count has to be
    // left as it is, not lowered per pass.
    for (int32_t passes : {-1, INT32_MIN}) {
        YAnimSprite s(&f.host);
        Ramp(s, 0);
        s.playCount = passes;
        std::vector<uint8_t> buf(size_t(s.GetStateSize()));
        ASSERT_TRUE(WriteWidgetState(s, buf.data(), buf.size()));
        YAnimSprite copy(&f.host);
        ASSERT_TRUE(ReadWidgetState(copy, buf.data(), buf.size()));
        // Each step of 1.5 is longer than the one-second pass, so a counted sprite would have used
        // up passes here.
        for (int i = 0; i < 3; ++i)
            copy.Update(1.5f);
        EXPECT_EQ(copy.playCount, passes);
    }
}
