// The car preview's operations: orbit and zoom limits, the idle turn after
// a drag, the carousel strip and slide, and fly-to easing.

#include "menus/YCarViewWidget.h"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/YDirScanner.h"
#include "core/YEventQueue.h"
#include "core/YPathVars.h"
#include "fx/YFxClasses.h"
#include "race/YRaceClasses.h"
#include "render/YRend.h"
#include "render/YTextureHost.h"
#include "render/YTextureManager.h"
#include "scene/YObject.h"
#include "scene/YPlainSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YSceneWorld.h"
#include "scene/YView.h"
#include "tests/menus/PlainTextureHost.h"
#include "tests/render/TestHost.h"
#include "tests/support/DemoDataCopy.h"
#include "tests/support/PlainMenuHost.h"
#include "tests/support/RootFixture.h"
#include "tests/support/TempDir.h"

namespace {

class CarView : public RootFixture<PlainMenuSession> {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        // The texture database the models' scan opens (and creates) is the
        // test's, not one in the working directory.
        yc->config.SetString("text", "ytx", d.File("text/db.ytx").c_str());
        // The level, its object classes and the textures as the
        // application has them.
        world = std::make_unique<YSceneWorld>(sceneHost);
        RegisterFxClasses(world->objectClasses, nullptr);
        RegisterRaceClasses(world->objectClasses, &app->session.items, &app->session.raceWorld.triggers);
        texHost = std::make_unique<PlainTextureHost>(app->host);
        textures = std::make_unique<YTextureManager>(texHost.get());
        app->host.level = &world->level;
        app->host.textures = textures.get();
        view = new YView(nullptr);
        widget = new YCarViewWidget(&app->host, view);
        const YRect r{100, 100, 500, 400};
        widget->SetRect(&r);
    }
    void TearDown() override
    {
        delete widget;
        delete view;
        world.reset();
        textures.reset();
        texHost.reset();
        RootFixture::TearDown();
    }
    YEvent Event(uint32_t id, uint32_t w = 0, uint32_t l = 0)
    {
        YEvent e;
        e.id = id;
        e.wParam = w;
        e.lParam = l;
        return e;
    }

    TempDir d;  ///< the test's data folder
    YPlainSceneHost sceneHost;
    std::unique_ptr<YSceneWorld> world;
    std::unique_ptr<PlainTextureHost> texHost;
    std::unique_ptr<YTextureManager> textures;
    YView* view = nullptr;
    YCarViewWidget* widget = nullptr;
};

constexpr float kPi = 3.1415927f;

}  // namespace

TEST_F(CarView, DraggingOrbitsWithinThePitchLimitsAndZoomsWithinTheDistances)
{
    YCarViewWidget& w = *widget;
    w.MoveBy(100, 0);
    EXPECT_EQ(w.yaw, 0.0f);  // no drag: nothing turns
    w.SetDragFlag(0, 1);
    w.MoveBy(100, 0);
    EXPECT_NEAR(w.yaw, 1.0f, 1e-5);
    w.MoveBy(0, -500);
    EXPECT_EQ(w.pitch, 0.0f);  // not below the horizon
    w.MoveBy(0, 5000);
    EXPECT_NEAR(w.pitch, 0.45f * kPi, 1e-5);
    w.freePitch = 1;
    w.MoveBy(0, -5000);
    EXPECT_NEAR(w.pitch, -0.45f * kPi, 1e-5);

    w.Zoom(10);
    EXPECT_EQ(w.distance, 17.0f);  // not zooming
    w.SetDragFlag(1, 1);
    w.Zoom(10);
    EXPECT_NEAR(w.distance, 18.0f, 1e-5);  // 18.7 capped
    w.distance = 14.0f;
    w.Zoom(10);
    EXPECT_NEAR(w.distance, 15.4f, 1e-4);
    w.Zoom(-50);
    EXPECT_NEAR(w.distance, 11.0f, 1e-5);  // 7.7 floored
}

TEST_F(CarView, TheIdleTurnStartsASecondAfterTheDragFromTheReleaseYaw)
{
    YCarViewWidget& w = *widget;
    app->host.clock = 10.0f;
    w.SetDragFlag(0, 1);
    w.SetDragFlag(0, 1);
    w.yaw = 0.5f;
    w.SetDragFlag(0, 0);  // released at 10 s with yaw 0.5
    EXPECT_EQ(w.releaseTime, 10.0f);
    app->host.clock = 10.8f;
    w.Update(0.02f);
    EXPECT_EQ(w.yaw, 0.5f);  // still for a second
    app->host.clock = 13.0f;
    w.Update(0.02f);
    EXPECT_NEAR(w.yaw, 0.5f + 0.3f * 2.0f, 1e-5);
    // A new drag stops the turn at once; StartTurn(0) freezes it.
    w.SetDragFlag(0, 1);
    app->host.clock = 14.0f;
    w.Update(0.02f);
    EXPECT_NEAR(w.yaw, 1.1f, 1e-5);
    w.SetDragFlag(0, 0);
    w.StartTurn(0);
    w.pitch = 0.3f;
    app->host.clock = 20.0f;
    w.Update(0.02f);
    EXPECT_NEAR(w.yaw, 1.1f, 1e-5);
    EXPECT_EQ(w.pitch, 0.3f);
}

TEST_F(CarView, TheCarouselStripSelectsAPartAndTheRowSlidesThere)
{
    YCarViewWidget& w = *widget;
    w.mode = YCarViewWidget::kCarousel;
    int32_t handled = 0;
    const YEvent press = Event(kEventLeftButton, 0x80);
    EXPECT_EQ(w.OnMouseButton(nullptr, &press, 400, 80, &handled), 0);  // no parts: nothing to choose
    w.ResizeParts(4);
    EXPECT_EQ(w.OnMouseButton(nullptr, &press, 100 + 0.75f * 400 + 1, 80, &handled), 1);
    EXPECT_EQ(w.selectedPart, 3);
    EXPECT_EQ(w.OnMouseButton(nullptr, &press, 300, 97, &handled), 0);  // below the strip
    w.Update(0.01f);  // two slices: one, and one more as 0.01 s has not passed 0.01 s
    EXPECT_NEAR(w.carouselOffset, -3 * 2.5f * (1 - 0.96f * 0.96f), 1e-5);
    EXPECT_NEAR(w.parts[3].weight, 1 - 0.98f * 0.98f, 1e-6);
    EXPECT_EQ(w.parts[0].weight, 0.0f);
    w.selectedPart = 9;  // clamped to the last part
    w.Update(0.01f);
    EXPECT_EQ(w.selectedPart, 3);
    w.ResizeParts(0);
    EXPECT_TRUE(w.parts.empty());
}

TEST_F(CarView, FlyToEasesEachValueAtMostByItsRate)
{
    YCarViewWidget& w = *widget;
    w.mode = YCarViewWidget::kFlyTo;
    w.targetYaw = 3.0f;
    w.targetPitch = 1.0f;
    w.targetDistance = 11.0f;
    const float pitch0 = w.pitch, distance0 = w.distance;
    w.Update(0.1f);
    // Rate limits: pitch 0.5/s, distance and yaw 5.5/s.
    EXPECT_NEAR(w.pitch, pitch0 + 0.05f, 1e-5);
    EXPECT_GE(w.distance, distance0 - 0.55f - 1e-5);
    EXPECT_LT(w.distance, distance0);
    EXPECT_GT(w.yaw, 0.0f);
    EXPECT_LE(w.yaw, 0.55f + 1e-5);
    for (int i = 0; i < 400; ++i)
        w.Update(0.05f);
    EXPECT_NEAR(w.yaw, 3.0f, 0.01f);
    EXPECT_NEAR(w.pitch, 1.0f, 0.01f);
    EXPECT_NEAR(w.distance, 11.0f, 0.01f);
    // The shorter way round: from 3 to -3 goes up through pi.
    w.targetYaw = -3.0f;
    w.Update(0.01f);
    EXPECT_GT(std::fabs(w.yaw), 3.0f);
}

TEST_F(CarView, SetModelLoadsTheDemoCarAndAMissingNameLeavesNone)
{
    ASSERT_TRUE(CopyDemoData(d.Path()));
    world->level.Init();
    world->level.ScanDirectory(d.File("obj").c_str());
    widget->SetModel(nullptr);
    EXPECT_EQ(widget->modelNode, nullptr);
    widget->SetModel("democar");
    ASSERT_NE(widget->modelNode, nullptr);
    widget->nodeA = widget->modelNode;
    widget->RefreshMeshes(0);
    widget->SetModel("no_such_car");
    EXPECT_EQ(widget->modelNode, nullptr);
    widget->nodeA = nullptr;
}

TEST_F(CarView, SetCarStandsTheWheelsOnTheFloorAndMirrorsTheCarBelowIt)
{
    ASSERT_TRUE(CopyDemoData(d.Path()));
    world->level.Init();
    world->level.ScanDirectory(d.File("obj").c_str());
    widget->SetCar("democar", 0, -1.0f);
    ASSERT_NE(widget->nodeA, nullptr);
    ASSERT_NE(widget->nodeB, nullptr);
    YSceneNode* lf = widget->nodeA->FindByName("LF");
    ASSERT_NE(lf, nullptr);
    YObject* wheel = lf->GetActiveVisual();
    ASSERT_NE(wheel, nullptr);
    const float h = widget->nodeA->local.m[11];
    EXPECT_NEAR(h, 0.5f * (wheel->box.max[2] - wheel->box.min[2]) - lf->local.m[11], 1e-4f);
    EXPECT_LT(std::fabs(h), 0.5f);  // the demo car's origin is near its wheels' contact
    EXPECT_FLOAT_EQ(widget->nodeB->local.m[11], -h);
    EXPECT_FLOAT_EQ(widget->nodeB->local.m[0], -1.0f);  // half a turn about the second axis
    EXPECT_FLOAT_EQ(widget->nodeB->local.m[8], -1.0f);
    EXPECT_FLOAT_EQ(widget->nodeB->local.m[4], 1.0f);
    // A model without wheels stands at 1; a given height is kept.
    widget->SetCar("crate", 0, -1.0f);
    ASSERT_NE(widget->nodeA, nullptr);
    EXPECT_FLOAT_EQ(widget->nodeA->local.m[11], 1.0f);
    widget->SetCar("crate", 0, 0.25f);
    EXPECT_FLOAT_EQ(widget->nodeA->local.m[11], 0.25f);
    widget->SetCar(nullptr, 0, -1.0f);  // nothing happens
    EXPECT_NE(widget->nodeA, nullptr);
}

TEST_F(CarView, WithoutAViewNothingIsDrawn)
{
    YCarViewWidget blind(&app->host, nullptr);
    EXPECT_EQ(blind.Draw(), 0);
}

TEST_F(CarView, AHiddenPreviewDrawsNothing)
{
    EXPECT_EQ(widget->Draw(), 1);
    widget->Hide();
    EXPECT_EQ(widget->Draw(), 0);
    widget->Show();
    EXPECT_EQ(widget->Draw(), 1);
}

TEST_F(CarView, TheScreensPreviewMakesItsLightViewAndSkyAndWritesItsCameraAtTheEnd)
{
    world->level.Init();
    TestHost rendHost;
    YRend rend(&rendHost);
    app->host.renderer = &rend;
    ASSERT_EQ(rend.firstOptionSwitch, 1);
    const YRect r{93, 231, 318, 391};
    auto* w = new YCarViewWidget(&app->host, r);
    EXPECT_EQ(rend.firstOptionSwitch, 0);
    ASSERT_NE(world->level.LightNode(), nullptr);
    ASSERT_EQ(world->level.ViewCount(), 1);
    ASSERT_EQ(w->view, world->level.View(0));
    const YRendRect& v = w->view->viewport;
    EXPECT_EQ(v.left, 93);
    EXPECT_EQ(v.top, 231);
    EXPECT_EQ(v.right, 318);
    EXPECT_EQ(v.bottom, 391);
    EXPECT_STREQ(app->session.levelEnv.skyName, "sky_01");
    EXPECT_EQ(w->rect.right, 318);
    // A second preview takes the light the level has.
    YSceneNode* light = world->level.LightNode();
    delete new YCarViewWidget(&app->host, r);
    EXPECT_EQ(world->level.LightNode(), light);

    w->pitch = 0.5f;
    w->distance = 12.0f;
    w->yaw = -1.25f;
    delete w;
    app->host.renderer = nullptr;
    EXPECT_FLOAT_EQ(yc->config.GetFloat2("menu", "carView", "yaw", 0.0f), 0.5f * 180.0f / kPi);
    EXPECT_FLOAT_EQ(yc->config.GetFloat2("menu", "carView", "dist", 0.0f), 12.0f);
    EXPECT_FLOAT_EQ(yc->config.GetFloat2("menu", "carView", "rot", 0.0f), -1.25f);
}
