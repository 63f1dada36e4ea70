// The graphics options screen on the application: the presets and the
// Custom rule, the rows the renderers' capabilities and a race leave, the
// Optimize wizard's chain of boxes, the display's openable modes, and what
// closing the screen applies to the running race.

#include "menus/YGraphicsPlane.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/YPlaneFactory.h"
#include "core/YConfig.h"
#include "menus/YMessageBoxPlane.h"
#include "platform/PlatDisplay.h"
#include "race/YRaceState.h"
#include "render/YDisplayMode.h"
#include "tests/app/MenuStateKit.h"
#include "tests/support/TempDir.h"
#include "ui2d/YCheckBox.h"
#include "ui2d/YOptionSelector.h"

namespace {

// Works the screen as a user would: Open builds it from the stored settings, a test moves a widget
// and posts the row's command, and the results are read back from the settings or the widgets.
// Capabilities are set by hand on a renderer that has no device.
class Graphics : public MenuKit {
protected:
    void SetUp() override
    {
        MenuKit::SetUp();
        state = std::make_unique<KitState>(app);
        // Every size in both depths opens full screen, whatever display the
        // suite runs on.
        for (const auto& wh : YGraphicsPlane::kResolutions)
            for (int bpp : {16, 32})
                allModes.push_back(plat::DisplayMode{wh[0], wh[1], bpp, 60, 0});
        // The list is handed over by address, so it is a member of the fixture, and TearDown
        // withdraws it before the member goes away.
        plat::SetDisplayModesForTest(&allModes);
        app->currentRenderer = &app->rendGL;
        Caps(app->rendGL).lodBiasSupported = 1;
    }
    void TearDown() override
    {
        // The screen goes first, because closing it can apply settings to the race and the
        // application, which must still exist.
        DeleteOwned(&state->plane);
        delete race;
        race = nullptr;
        state.reset();
        plat::SetDisplayModesForTest(nullptr);
        MenuKit::TearDown();
    }
    static YRendSettings& Caps(YRend& r) { return r.Settings(); }
    static void AddAdapters(YRend& r, std::vector<const char*> names)
    {
        for (const char* n : names)
            r.AddAdapter(new YRendAdapter(n));
    }
    // A new screen reads the settings afresh, so tests close the old one with DeleteOwned, change
    // the settings and open again. The state holds the screen, and the returned pointer ends with
    // it.
    YGraphicsPlane* Open()
    {
        state->plane = CreatePlane(YGraphicsPlane::kPlaneId, app);
        return static_cast<YGraphicsPlane*>(state->plane);
    }
    // The event is queued and then pumped, so its handler has run by the time this returns.
    void Post(uint32_t id)
    {
        app->events.Post(id);
        Pump(*state);
    }
    /// The topmost message box under the screen (null: none).
    YMessageBoxPlane* Box() const
    {
        // Boxes hang below one another, so the walk follows first children downwards and keeps the
        // deepest match. A box that is already closing is skipped, since its successor may be
        // open.
        YPlane* p = state->plane ? state->plane->FirstChild() : nullptr;
        YMessageBoxPlane* last = nullptr;
        for (; p; p = p->FirstChild())
            if (p->id == YMessageBoxPlane::kBigId && !p->closing)
                last = static_cast<YMessageBoxPlane*>(p);
        return last;
    }
    /// Presses a box's button and lets its events run.
    void Press(int button)
    {
        YMessageBoxPlane* box = Box();
        ASSERT_NE(box, nullptr);
        // The button event goes straight to the box. Pumping afterwards runs what the box posts,
        // such as the opening of the next wizard step.
        box->HandleEvent(YEvent{YMessageBoxPlane::kEventButton0 + uint32_t(button), 0, 0, 0, 0});
        Pump(*state);
    }
    // A missing key reads as -99, a value none of the tests expects, so it cannot pass for a
    // stored setting.
    int Int(const char* s, const char* k) { return yc->config.GetInt(s, k, -99); }
    float Float(const char* s, const char* k) { return yc->config.GetFloat(s, k, -99.0f); }
    // Tells a missing key from a stored one; ReadKey returns 0 when the key is there.
    bool HasKey(const char* s, const char* k)
    {
        YConfigHandle h = yc->config.OpenSection(s, 0);
        return h && yc->config.ReadKey(h, k) == 0;
    }
    // The race object's existence is what the screen takes as a running race. The fixture deletes
    // it in TearDown, after the screen.
    void StartRace()
    {
        app->session.raceWorld.Set(1.0f);
        race = new YRaceState(app->session);
    }

    std::unique_ptr<KitState> state;
    std::vector<plat::DisplayMode> allModes;
    YRaceState* race = nullptr;
};

}  // namespace

// Names of up to 30 characters stay whole. Longer ones lose words from the end, with the spaces
// before them: in the fourth name "Display" would end at 31, so 21 characters remain. A first word
// that is too long by itself leaves an empty name.
TEST(GraphicsRules, AdapterNamesLoseWholeWordsPastThirtyCharacters)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Mesa Offscreen", "Mesa Offscreen"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"Radeon Series Graphics Adapter Pro", "Radeon Series Graphics Adapter"},
        {"Very Long Vendor Name   Display   Driver X", "Very Long Vendor Name"},
        {"Abcdefghijklmnopqrstuvwxyz0123456789 X", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YGraphicsPlane::ShortenAdapterName(c.in), c.out) << c.in;
}

TEST_F(Graphics, EachPresetWritesItsValuesAndTheDisplayKeys)
{
    // Without this capability the compression row is absent, and its widget and setting could not
    // take part.
    Caps(app->rendGL).compressedTextures = 1;
    struct Want {
        int antialias, bpp, res, width, height, maxSize;
        float lodBias;
        int view, env, particles, meteo, dxt, shadow, tracks, special;
    };
    // Starting from: antialias 1, LOD bias -2, tracks 0, view distance 1.
    const Want want[3] = {
        {0, 16, 0, 640, 480, 64, 0.0f, 0, 0, 0, 0, 1, 0, 0, 0},
        {1, 32, 1, 800, 600, 256, 0.0f, 1, 1, 1, 1, 1, 1, 1, 0},
        {1, 32, 2, 1024, 768, 1024, -2.0f, 2, 1, 3, 1, 1, 1, 1, 1},
    };
    for (int level = 0; level < 3; ++level) {
        // The starting values are written again for each level, because the preset before has
        // changed them; level 0, for one, sets antialiasing to 0 and the LOD bias to 0.
        yc->config.SetInt("rend", "antialias", 1);
        yc->config.SetFloat("text", "LODBias", -2.0f);
        yc->config.SetInt("tracks", "active", 0);
        app->session.roster.envDetail = 1;
        YGraphicsPlane* g = Open();
        g->ApplyQualityPreset(level);
        const Want& w = want[level];
        EXPECT_EQ(Int("display", "quality"), level);
        EXPECT_EQ(g->quality->GetSelection(), level);
        EXPECT_EQ(Int("rend", "antialias"), w.antialias) << level;
        EXPECT_EQ(Int("display", "BPP"), w.bpp) << level;
        EXPECT_EQ(Int("display", "res"), w.res) << level;
        EXPECT_EQ(Int("display", "width"), w.width) << level;
        EXPECT_EQ(Int("display", "height"), w.height) << level;
        EXPECT_EQ(Int("text", "maxSize"), w.maxSize) << level;
        EXPECT_EQ(Float("text", "LODBias"), w.lodBias) << level;
        EXPECT_EQ(app->session.roster.envDetail, w.view) << level;
        EXPECT_EQ(Int("text", "env"), w.env) << level;
        EXPECT_EQ(Int("particles", "amount"), w.particles) << level;
        EXPECT_EQ(Int("meteo", "active"), w.meteo) << level;
        EXPECT_EQ(Int("text", "useDXT"), w.dxt) << level;
        EXPECT_EQ(Int("shadow", "active"), w.shadow) << level;
        EXPECT_EQ(Int("tracks", "active"), level == 0 ? 0 : w.tracks) << level;
        EXPECT_EQ(Int("rend", "specialEffects"), w.special) << level;
        // The widgets follow.
        EXPECT_EQ(g->resolution->GetSelection(), w.res) << level;
        // The colour depth list runs downwards: entry 0 is 32 bits and entry 1 is 16.
        EXPECT_EQ(g->colorDepth->GetSelection(), w.bpp == 16 ? 1 : 0) << level;
        EXPECT_EQ(g->viewDistance->GetSelection(), w.view) << level;
        EXPECT_EQ(g->particles->GetSelection(), w.particles) << level;
        EXPECT_EQ(g->shadows->checked, w.shadow) << level;
        DeleteOwned(&state->plane);
    }
}

// Each command is tried on a freshly opened screen set to preset 1, so that a change to entry 3,
// Custom, can come from that command alone. Posting it is enough, even with the widget's selection
// untouched.
TEST_F(Graphics, AnySingleChangeMakesThePresetCustomAndTheRendererRowsDoNot)
{
    // These two capabilities bring in the antialiasing and gamma rows, whose commands are among
    // the cases.
    Caps(app->rendGL).antialiasAvailable = 1;
    Caps(app->rendGL).fullscreenGamma = 1;
    const struct {
        uint32_t command;
        bool custom;
    } cases[] = {
        {3440, true}, {3441, true}, {3442, true}, {3443, true},  {3444, true},  {3445, true},
        {3446, true}, {3447, true}, {3448, true}, {3449, true},  {3450, true},  {3451, true},
        {3454, true}, {3455, true}, {3456, true}, {3458, false}, {3459, false}, {3460, false},
    };
    for (const auto& c : cases) {
        YGraphicsPlane* g = Open();
        g->ApplyQualityPreset(1);
        Post(c.command);
        EXPECT_EQ(Int("display", "quality"), c.custom ? 3 : 1) << c.command;
        EXPECT_EQ(g->quality->GetSelection(), c.custom ? 3 : 1) << c.command;
        DeleteOwned(&state->plane);
    }
}

TEST_F(Graphics, RowsHandlersWriteTheirKeys)
{
    Caps(app->rendGL).antialiasAvailable = 1;
    Caps(app->rendGL).antialias4 = 1;
    Caps(app->rendGL).quincunx = 1;
    YGraphicsPlane* g = Open();
    ASSERT_NE(g->antialias, nullptr);
    ASSERT_EQ(g->antialias->count, 5) << "the quincunx list";
    // The list position is not the stored value: entry 3 stores 2 with quincunx off, and entry 2
    // stores 1 with quincunx on. Taking them in this order checks that the flag is both cleared
    // and set.
    g->antialias->SetSelection(3);  // "4 Samples"
    Post(3450);
    EXPECT_EQ(Int("rend", "antialias"), 2);
    EXPECT_EQ(Int("rend", "antialiasQuincunx"), 0);
    g->antialias->SetSelection(2);  // "2 Samples Quinc"
    Post(3450);
    EXPECT_EQ(Int("rend", "antialias"), 1);
    EXPECT_EQ(Int("rend", "antialiasQuincunx"), 1);
    // Sizes double from 32 with each entry, so entry 2 is 32 * 2 * 2 = 128.
    g->maxTextureSize->SetSelection(2);
    Post(3451);
    EXPECT_EQ(Int("text", "maxSize"), 128);
    // The stored bias is 3 minus the entry, so entry 5 gives -2.0 and the middle entry 3 means no
    // bias.
    g->texture->SetSelection(5);
    Post(3455);
    EXPECT_EQ(Float("text", "LODBias"), -2.0f);
    EXPECT_EQ(g->sharpnessChanged, 1);
    g->colorDepth->SetSelection(0);
    Post(3442);
    EXPECT_EQ(Int("display", "BPP"), 32);
    // Choosing a size stores its index as well as its width and height.
    g->resolution->SetSelection(3);
    Post(3441);
    EXPECT_EQ(Int("display", "width"), 1280);
    EXPECT_EQ(Int("display", "height"), 1024);
    EXPECT_EQ(Int("display", "res"), 3);
}

// Values outside a list are brought to its last entry: particles 9 to 3, view distance 7 to 2, and
// texture size 16384 to entry 5, which is 1024. Opening the screen reads settings without adding
// any.
TEST_F(Graphics, ReadingBackNeverCreatesTheSharpnessKeyAndClampsEverySelection)
{
    yc->config.SetInt("particles", "amount", 9);
    yc->config.SetInt("display", "width", 1280);
    yc->config.SetInt("display", "height", 1024);
    yc->config.SetInt("text", "maxSize", 1 << 14);
    app->session.roster.envDetail = 7;
    YGraphicsPlane* g = Open();
    EXPECT_FALSE(HasKey("text", "LODBias"));
    // With no stored bias the row shows entry 3, which stands for 0.
    EXPECT_EQ(g->texture->GetSelection(), 3);
    EXPECT_EQ(g->particles->GetSelection(), 3);
    EXPECT_EQ(g->viewDistance->GetSelection(), 2);
    EXPECT_EQ(g->maxTextureSize->GetSelection(), 5);
    EXPECT_EQ(g->resolution->GetSelection(), 3) << "the stored size's index";
    EXPECT_FALSE(HasKey("display", "res")) << "nothing written until changed";
    DeleteOwned(&state->plane);
    // The height is still 1024, so 1000 x 1024 matches no entry.
    yc->config.SetInt("display", "width", 1000);
    g = Open();
    EXPECT_EQ(g->resolution->GetSelection(), 0) << "no matching size: the first";
    DeleteOwned(&state->plane);
    EXPECT_FALSE(HasKey("text", "LODBias")) << "closing in the menus does not create it either";
}

TEST_F(Graphics, RowsArePresentByTheRenderersCapabilities)
{
    // One renderer with adapters: no Driver or Adapter row.
    AddAdapters(app->rendGL, {"Mesa"});
    YGraphicsPlane* g = Open();
    EXPECT_EQ(g->renderer, nullptr);
    EXPECT_EQ(g->adapter, nullptr);
    EXPECT_EQ(g->gamma, nullptr) << "no gamma ramp";
    EXPECT_EQ(g->brightness, nullptr);
    EXPECT_EQ(g->contrast, nullptr);
    EXPECT_EQ(g->dxt, nullptr);
    EXPECT_EQ(g->micro, nullptr);
    EXPECT_EQ(g->antialias, nullptr);
    EXPECT_NE(g->texture, nullptr);
    DeleteOwned(&state->plane);

    // Both renderers; Direct3D with two adapters, one of a long name.
    AddAdapters(app->rendDX, {"First Card", "Second Card With A Name Far Too Long"});
    // Selects Direct3D as the stored renderer, with an adapter number past the end of its list of
    // two.
    yc->config.SetInt("display", "type", 1);
    yc->config.SetInt("rendDX", "adapter", 5);
    // The capabilities are set on the OpenGL renderer although Direct3D is stored, because the
    // rows follow the renderer in use.
    Caps(app->rendGL).fullscreenGamma = 1;
    Caps(app->rendGL).compressedTextures = 1;
    Caps(app->rendGL).multitexture = 1;
    Caps(app->rendGL).lodBiasSupported = 0;
    g = Open();
    ASSERT_NE(g->renderer, nullptr);
    ASSERT_NE(g->adapter, nullptr);
    EXPECT_EQ(g->renderer->GetSelection(), 1);
    ASSERT_EQ(g->adapter->count, 2);
    // "Too" would end at character 31, so the name is cut after "Far", at 27.
    EXPECT_STREQ(g->adapter->valueNames[1], "Second Card With A Name Far");
    EXPECT_EQ(g->adapter->GetSelection(), 1) << "clamped to the list";
    EXPECT_NE(g->gamma, nullptr);
    EXPECT_NE(g->dxt, nullptr);
    EXPECT_NE(g->micro, nullptr);
    EXPECT_EQ(g->texture, nullptr) << "no LOD bias";
    // The OpenGL renderer's single adapter hides the row.
    g->renderer->SetSelection(0);
    // The adapter row is hidden and not removed here, so g->adapter can still be used after the
    // switch.
    Post(3438);
    EXPECT_FALSE(g->adapter->IsVisible());
    EXPECT_EQ(Int("display", "type"), 0);
}

// The capabilities that would bring these rows in are all present, so the race must be the reason
// they are missing. View distance, weather and sharpness can change without a new display and
// stay.
TEST_F(Graphics, DuringARaceWhatNeedsANewDisplayIsLeftOut)
{
    AddAdapters(app->rendGL, {"Mesa"});
    AddAdapters(app->rendDX, {"Layer"});
    Caps(app->rendGL).antialiasAvailable = 1;
    Caps(app->rendGL).compressedTextures = 1;
    Caps(app->rendGL).multitexture = 1;
    StartRace();
    YGraphicsPlane* g = Open();
    EXPECT_TRUE(g->inRace);
    EXPECT_EQ(g->optimizeButton, nullptr);
    EXPECT_EQ(g->renderer, nullptr);
    EXPECT_EQ(g->resolution, nullptr);
    EXPECT_EQ(g->colorDepth, nullptr);
    EXPECT_EQ(g->antialias, nullptr);
    EXPECT_EQ(g->maxTextureSize, nullptr);
    EXPECT_EQ(g->dxt, nullptr);
    EXPECT_EQ(g->micro, nullptr);
    EXPECT_NE(g->viewDistance, nullptr);
    EXPECT_NE(g->weather, nullptr);
    EXPECT_NE(g->texture, nullptr);
    // The environment's textures are not loaded into a renderer without a device.
    app->currentRenderer = nullptr;
}

TEST_F(Graphics, TheViewDistanceRebuildsTheRunningRacesEnvironmentAndClosingAppliesTheRest)
{
    // The race must exist before Open, as the screen chooses its rows while it is built.
    StartRace();
    app->session.roster.envDetail = 2;
    // Both detail values start at 2, so a 0 in levelEnv shows that the running environment was
    // rebuilt and not just the setting stored.
    app->session.levelEnv.detail = 2;
    YGraphicsPlane* g = Open();
    // The environment's textures are not loaded into a renderer without a device.
    app->currentRenderer = nullptr;
    g->viewDistance->SetSelection(0);
    Post(3443);
    EXPECT_EQ(app->session.roster.envDetail, 0);
    EXPECT_EQ(app->session.levelEnv.detail, 0) << "rebuilt at once";
    // Weather and sharpness take the other path: their commands store the choice, and deleting the
    // screen brings it to the race.
    g->weather->checked = 0;
    Post(3449);
    EXPECT_TRUE(app->fx.weather.Active()) << "applied on closing";
    g->texture->SetSelection(6);
    Post(3455);
    EXPECT_EQ(g->sharpnessChanged, 1);
    DeleteOwned(&state->plane);
    EXPECT_FALSE(app->fx.weather.Active());
    // Entry 6 is a bias of 3 - 6 = -3, and with a race running the renderer takes it over.
    app->rendGL.ApplyLodBias();
    EXPECT_EQ(app->rendGL.Settings().lodBias, -3.0f) << "the race's LOD bias";
}

// The same choices with no race running: the setting changes at once, while the environment and
// the renderer's bias keep their values even after the screen closes.
TEST_F(Graphics, OutsideARaceTheViewDistanceWaitsForTheRace)
{
    app->session.levelEnv.detail = 2;
    YGraphicsPlane* g = Open();
    g->viewDistance->SetSelection(1);
    Post(3444);
    EXPECT_EQ(app->session.roster.envDetail, 1);
    EXPECT_EQ(app->session.levelEnv.detail, 2);
    g->texture->SetSelection(6);
    Post(3455);
    DeleteOwned(&state->plane);
    EXPECT_EQ(app->rendGL.Settings().lodBias, 0.0f) << "the menus' textures keep no bias";
}

TEST_F(Graphics, FullScreenModesTheDisplayCannotOpenAreDisabledAndPresetsTakeTheNearest)
{
    // 640 x 480 and 800 x 600 open in both depths, 1024 x 768 in 16 bits alone, and the two larger
    // sizes not at all.
    std::vector<plat::DisplayMode> modes;
    for (auto wh : {std::pair<int, int>{640, 480}, {800, 600}})
        for (int bpp : {16, 32})
            modes.push_back(plat::DisplayMode{wh.first, wh.second, bpp, 60, 0});
    modes.push_back(plat::DisplayMode{1024, 768, 16, 60, 0});
    plat::SetDisplayModesForTest(&modes);
    // The value -1 is treated as full screen, so the display's mode list applies.
    yc->config.SetInt("display", "inWindow", -1);
    yc->config.SetInt("display", "BPP", 32);
    YGraphicsPlane* g = Open();
    // These entries hold for the stored 32 bits, which is why 1024 x 768 is disabled although it
    // opens in 16.
    const int want[5] = {1, 1, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g->resolution->valueEnabled[i] != 0, want[i] != 0) << i;
    // The size is kept and the depth gives way first.
    g->ApplyQualityPreset(2);  // 1024 x 768 x 32 does not open: 1024 x 768 x 16 does
    EXPECT_EQ(Int("display", "width"), 1024);
    EXPECT_EQ(Int("display", "BPP"), 16);
    // The entries follow the new depth: at 16 bits, 1024 x 768 can be chosen.
    EXPECT_EQ(g->resolution->valueEnabled[2], 1);
    // With the last 1024 x 768 mode gone the preset steps down in size, and there it gets the 32
    // bits it wanted.
    modes.pop_back();
    plat::SetDisplayModesForTest(&modes);
    g->ApplyQualityPreset(2);  // nothing at 1024: the size below
    EXPECT_EQ(Int("display", "width"), 800);
    EXPECT_EQ(Int("display", "BPP"), 32);
    DeleteOwned(&state->plane);
    // In a window nothing is restricted.
    yc->config.SetInt("display", "inWindow", 1);
    g = Open();
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(g->resolution->valueEnabled[i], 0) << i;
    g->ApplyQualityPreset(2);
    EXPECT_EQ(Int("display", "width"), 1024);
    EXPECT_EQ(Int("display", "BPP"), 32);
}

TEST_F(Graphics, TheWizardsSizeStepNamesTheNearestSizeThatOpens)
{
    // The size step's text, or "" when the wizard does not show it.
    auto sizeStep = [this] {
        // The screen is left open when the lambda returns, so the caller can press a button on the
        // step that was found and must delete the screen before the next call.
        Open();
        Post(3462);
        std::string text;
        // The wizard ends with a box of kind 0, which stops the walk. The limit of 20 keeps a
        // chain that does not end from hanging the test.
        for (int i = 0; i < 20 && Box() && Box()->kind != 0 && text.empty(); ++i) {
            if (std::string(Box()->Text()).rfind("You should switch to ", 0) == 0 &&
                std::string(Box()->Text()).find("resolution") != std::string::npos)
                text = Box()->Text();
            else
                Press(1);
        }
        return text;
    };
    yc->config.SetInt("display", "inWindow", 0);
    yc->config.SetInt("display", "BPP", 16);
    std::vector<plat::DisplayMode> modes = {{800, 600, 16, 60, 0}, {1024, 768, 16, 60, 0}};
    plat::SetDisplayModesForTest(&modes);
    // 640 x 480 stored and not openable: the step goes to 800 x 600 and says so.
    yc->config.SetInt("display", "width", 640);
    yc->config.SetInt("display", "height", 480);
    EXPECT_EQ(sizeStep(), "You should switch to 800x600 game resolution");
    // Button 0 applies the step and button 1, used in the walk above, goes on without a change.
    Press(0);
    EXPECT_EQ(Int("display", "width"), 800);
    DeleteOwned(&state->plane);
    // At that size already: no size step.
    EXPECT_EQ(sizeStep(), "");
    DeleteOwned(&state->plane);
    // Now that 640 x 480 opens, the step from 1024 x 768 goes straight to it and does not stop at
    // 800 x 600.
    modes.push_back({640, 480, 16, 60, 0});
    plat::SetDisplayModesForTest(&modes);
    yc->config.SetInt("display", "width", 1024);
    yc->config.SetInt("display", "height", 768);
    EXPECT_EQ(sizeStep(), "You should switch to 640x480 game resolution");
}

// Each box is recorded before it is answered, so texts holds the introduction and the nine steps
// in the order shown. The closing box has kind 0, ends the loop and is checked separately.
TEST_F(Graphics, TheWizardFromTheDefaultsWalksEveryDueStepAndApplyChanges)
{
    // With an adapter on both renderers the wizard has another one to suggest, and the
    // antialiasing capability adds that step.
    AddAdapters(app->rendGL, {"Mesa"});
    AddAdapters(app->rendDX, {"Layer"});
    Caps(app->rendGL).antialiasAvailable = 1;
    Open();
    Post(3462);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->kind, 6);
    std::vector<std::string> texts;
    // Continue through every step, Apply on the texture size.
    for (int i = 0; i < 20 && Box() && Box()->kind != 0; ++i) {
        texts.push_back(Box()->Text());
        const bool apply = texts.back().find("size of textures") != std::string::npos;
        Press(apply ? 0 : 1);
    }
    ASSERT_NE(Box(), nullptr);
    EXPECT_NE(std::string(Box()->Text()).find("After all changes"), std::string::npos);
    // The defaults: full screen, 16 bits, no sharpening.
    const std::vector<std::string> starts = {
        "That Wizard",
        "You should try to start",
        "You should switch off antialiasing",
        "You should switch to 640x480",
        "You should decrease the size",
        "You can decrease view distance",
        "You should disable special",
        "You should disable enviroment",
        "You should disable particles",
        "You should disable weather",
    };
    // The counts must agree before the loop below may index texts with the positions of starts.
    ASSERT_EQ(texts.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(texts[i].rfind(starts[i], 0), 0u) << texts[i];
    EXPECT_EQ(Int("text", "maxSize"), 32) << "applied";
    // Applying one step counts as a change by hand, so the preset becomes Custom.
    EXPECT_EQ(Int("display", "quality"), 3);
    EXPECT_EQ(Int("display", "width"), 800) << "continued past";
}

// Neither a second renderer nor antialiasing is available here, so the size step follows directly
// on the introduction.
TEST_F(Graphics, WithOneRendererTheWizardSkipsItsFirstStepAndFromTheFastestHasNothingLeft)
{
    Open();
    Post(3462);
    Press(1);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(std::string(Box()->Text()).rfind("You should switch to 640x480", 0), 0u) << Box()->Text();
    DeleteOwned(&state->plane);

    // Everything at its fastest.
    Open();
    YGraphicsPlane* g = static_cast<YGraphicsPlane*>(state->plane);
    g->ApplyQualityPreset(0);
    // The fastest preset stores 64, but the wizard goes down to 32, so without this line the
    // texture step would still be due.
    yc->config.SetInt("text", "maxSize", 32);
    Post(3462);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->kind, 0);
    EXPECT_STREQ(Box()->Text(),
                 "There are no other option that can be changed and that influence speed of the game in important "
                 "way.");
}

// The choices survive a restart: the store is loaded as the start-up loads
// it (the shipped files and the binary snapshot), saved as the exit saves
// it, and loaded again.
TEST_F(Graphics, TheChoicesSurviveARestart)
{
    TempDir dir;
    // The file plays the settings shipped with the program. Its size and texture values differ
    // from those chosen below, so the final checks can tell the two sources apart.
    dir.Write("rend.yi", "#YI v1.0\n[display]\n\"width\"=\"640\"\n\"height\"=\"480\"\n[text]\n\"maxSize\"=\"64\"\n");
    const std::string folder = dir.Path() + "/";
    {
        // A first run writes the snapshot, as the demo data ships one.
        YConfig seed;
        const char* m = nullptr;
        ASSERT_EQ(seed.LoadForStartup(folder.c_str(), &m), 1);
        // Saving writes config.yb into the folder; the later loads find it there beside the text
        // file.
        seed.SaveAndClear();
        ASSERT_TRUE(dir.Exists("config.yb"));
    }
    const char* message = nullptr;
    yc->config.SaveAndClear();  // the fixture's store has no folder: nothing is written
    // From here the application's store belongs to the folder, so the next save has somewhere to
    // go.
    ASSERT_EQ(yc->config.LoadForStartup(folder.c_str(), &message), 1);
    YGraphicsPlane* g = Open();
    g->ApplyQualityPreset(2);
    // Preset 2 sets particles to 3. Changing them to 2 turns the preset into Custom, so the
    // restart has to bring back both the preset's values and this one.
    g->particles->SetSelection(2);
    Post(3447);
    DeleteOwned(&state->plane);
    // The screen was closed first, so whatever closing stores is part of what is saved.
    yc->config.SaveAndClear();

    YConfig next;
    // A separate store loads the same folder, so nothing can come from values still in memory.
    ASSERT_EQ(next.LoadForStartup(folder.c_str(), &message), 1);
    EXPECT_EQ(next.GetInt("display", "quality", -1), 3);
    EXPECT_EQ(next.GetInt("display", "width", -1), 1024);
    EXPECT_EQ(next.GetInt("display", "height", -1), 768);
    EXPECT_EQ(next.GetInt("text", "maxSize", -1), 1024);
    EXPECT_EQ(next.GetInt("particles", "amount", -1), 2);
    EXPECT_EQ(next.GetInt("rend", "specialEffects", -1), 1);
    // The shipped file keeps its own values.
    YConfig shipped;
    // Loads the text files without the snapshot. The width is still 640, so the choices were saved
    // in the snapshot and rend.yi was left alone.
    ASSERT_EQ(shipped.LoadTextDir(folder.c_str(), 0), 1);
    EXPECT_EQ(shipped.GetInt("display", "width", -1), 640);
}
