// The intro and exit pictures on the test's clock: the splash pictures,
// the title with the prompt, the hand-over to the main menu, the exit's
// hold and its final picture.

#include "menus/YIntroPlane.h"

#include <gtest/gtest.h>

#include "tests/app/MenuStateKit.h"

namespace {

class Intro : public MenuKit {
protected:
    YIntroPlane* Open(KitState& s, int32_t mode)
    {
        auto* p = new YIntroPlane(app, mode);
        p->id = mode ? 2 : 1;
        s.plane = p;
        return p;
    }
    void Key(KitState& s)
    {
        YEvent e{};
        e.id = kEventKeyUp;
        e.wParam = 'A';
        s.OnFrameEvent(e);
    }
};

}  // namespace

TEST_F(Intro, SplashPicturesThenTheTitleThenTheMainMenu)
{
    yc->config.SetInt("menu", "splashCount", 2);
    yc->config.SetFloat("menu", "splashDelay", 1.0f);
    KitState s(app);
    YIntroPlane* p = Open(s, 0);
    EXPECT_EQ(s.pointer.IsEnabled(), 0);
    Pump(s);
    EXPECT_EQ(p->Picture(), 2201);
    EXPECT_FALSE(p->PromptShown());
    Pump(s, 900);
    EXPECT_EQ(p->Picture(), 2201);  // its second has not passed
    Pump(s, 500);                   // 1 s, the fade and 349 ms later
    EXPECT_EQ(p->Picture(), 2202);
    Key(s);  // a key shortens the picture
    Pump(s, 400);
    EXPECT_EQ(p->Picture(), YIntroPlane::kTitlePicture);
    EXPECT_TRUE(p->PromptShown());
    EXPECT_EQ(p->phase, 3);
    EXPECT_EQ(s.pointer.IsEnabled(), 1);
    // Esc and Enter do nothing on the title.
    YEvent esc{};
    esc.id = kEventEscape;
    s.OnFrameEvent(esc);
    EXPECT_EQ(app->modeRequest.Get(), 0);
    Pump(s, 3000);
    EXPECT_EQ(s.plane, p);  // the title waits for a key
    Key(s);
    const auto seen = Pump(s, 1000);
    ASSERT_NE(s.plane, nullptr);
    EXPECT_EQ(s.plane->id, 3);
    EXPECT_TRUE(Has(seen, YIntroPlane::kEventDemoNotice));
}

TEST_F(Intro, WithNoSplashAndNoFilmItOpensOnTheTitleWithThePointer)
{
    yc->config.SetInt("menu", "splashCount", 0);
    yc->config.SetInt("menu", "aviIntroCount", 0);
    KitState s(app);
    YIntroPlane* p = Open(s, 0);
    EXPECT_EQ(p->Picture(), YIntroPlane::kTitlePicture);
    EXPECT_EQ(s.pointer.IsEnabled(), 1);
    Pump(s);
    EXPECT_TRUE(p->PromptShown());
}

TEST_F(Intro, CountsAndDelaysAreHeldToTheirRanges)
{
    yc->config.SetInt("menu", "splashCount", 40);
    yc->config.SetFloat("menu", "splashDelay", -5.0f);
    yc->config.SetInt("menu", "splashEndCount", 1000);
    KitState s(app);
    YIntroPlane intro(app, 0);
    EXPECT_EQ(intro.pictureCount, 6);
    EXPECT_EQ(intro.pictureTime, 0.0f);
    YIntroPlane exitPlane(app, 1);
    EXPECT_EQ(exitPlane.pictureCount, 6);
}

TEST_F(Intro, TheExitHoldsKeysThenEndsOnItsFinalPicture)
{
    yc->config.SetInt("menu", "splashEndCount", 1);
    yc->config.SetFloat("menu", "splashEndDelay", 3.0f);
    KitState s(app);
    YIntroPlane* p = Open(s, 1);
    Pump(s);
    EXPECT_EQ(p->Picture(), 2207);
    Key(s);  // within the first 1.5 s: nothing
    Pump(s, 1000);
    EXPECT_EQ(p->Picture(), 2207);
    Pump(s, 2100);  // the closing picture's 3 s are over
    EXPECT_GE(p->Picture(), 2213);
    EXPECT_LE(p->Picture(), 2216);
    EXPECT_EQ(p->Picture(), 2213 + p->finalChoice);
    EXPECT_EQ(s.done, 0);
    Key(s);
    Pump(s, 500);
    EXPECT_EQ(s.done, 1);
    EXPECT_EQ(app->control.done, 1);
}
