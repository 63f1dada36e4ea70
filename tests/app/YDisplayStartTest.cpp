/*
 * Runs the application's display start-up against two renderers that need no real device, and
 * checks which modes are tried, what the user is asked and what ends up in the settings. A test
 * calls Start to build the application and its renderers, usually Display to store the wanted
 * mode, and then StartDisplay. Each start attempt reaches StartDevice, which logs it and lets
 * accept decide; the message box hook logs the text and replies from the answers queue. Start must
 * come first, because Display writes through the yc it creates.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/YApp.h"
#include "core/YClass.h"
#include "platform/PlatMessageBox.h"
#include "render/YDisplayMode.h"
#include "render/YRend.h"

namespace {

// A renderer whose adapter and device answers are scripted.
class ScriptedRend : public YRend {
public:
    ScriptedRend(YRendHost* host, bool available) : YRend(host), m_available(available) {}

    // The base set-up runs first. Without the adapter and the m_initialised flag the renderer
    // counts as one that could not be initialised, which is how a test takes OpenGL or Direct3D
    // away.
    void Init() override
    {
        YRend::Init();
        if (m_available) {
            AddAdapter(new YRendAdapter("scripted"));
            m_initialised = 1;
        }
    }
    // Rebuilds the list from modes and ignores both arguments, so a test can replace modes between
    // two starts. A row holds width, height, bits per pixel, refresh rate and the windowed flag.
    int EnumModes(int, int) override
    {
        ClearModes();
        for (const auto& m : modes)
            AddMode(new YDisplayMode(m[0], m[1], m[2], m[3], m[4]));
        return 1;
    }
    // The attempt is logged before it is judged, so refused modes show up too: 32 bits full screen
    // becomes "32f", 16 bits in a window "16w". With no current mode it logs "none" and fails
    // without calling accept.
    int StartDevice(plat::WindowHandle) override
    {
        const YDisplayMode* m = GetCurrentMode();
        attempts.push_back(m ? std::to_string(m->bitsPerPixel) + (m->windowed ? "w" : "f") : "none");
        return m && accept(*m);
    }
    void StopDevice() override
    {
        ++stops;
        YRend::StopDevice();
    }

    // Windowed rows carry refresh rate 0. The 2048 x 768 row has the shape of two 1024 x 768
    // monitors side by side.
    std::vector<std::vector<int>> modes = {{800, 600, 32, 0, 1},
                                           {800, 600, 16, 0, 1},
                                           {800, 600, 32, 60, 0},
                                           {800, 600, 16, 60, 0},
                                           {2048, 768, 32, 60, 0}};
    std::function<bool(const YDisplayMode&)> accept = [](const YDisplayMode&) { return true; };
    std::vector<std::string> attempts;
    int stops = 0;

private:
    bool m_available;
};

class DisplayStartTest : public ::testing::Test {
protected:
    // Slot 0 holds the OpenGL renderer and slot 1 the Direct3D one, matching the values of the
    // "type" setting. yc is created before the application and outlives it.
    void Start(bool glAvailable, bool dxAvailable)
    {
        yc = new YClass;
        app = new YApp;
        gl = new ScriptedRend(app, glAvailable);
        dx = new ScriptedRend(app, dxAvailable);
        app->renderers[0] = gl;
        app->renderers[1] = dx;
        gl->Init();
        dx->Init();
        app->messageBoxHook = [this](const char* text, const char*, uint32_t type) {
            asked.push_back(text);
            if (type != plat::kMbYesNo)
                return plat::kIdOk;
            // Boxes other than yes/no were answered above without using up an answer. Here the
            // front answer is taken, and an empty queue means no, so a test that lists too few
            // answers declines the rest.
            bool yes = !answers.empty() && answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return yes ? plat::kIdYes : plat::kIdNo;
        };
    }
    // The display is stopped while its renderers still exist. The slots are emptied before the
    // renderers are deleted, so the application is not destroyed holding dangling pointers.
    void TearDown() override
    {
        app->StopDisplay();
        app->renderers[0] = app->renderers[1] = nullptr;
        delete gl;
        delete dx;
        delete app;
        delete yc;
        yc = nullptr;
    }
    void Display(int type, int bpp, int inWindow, int w = 800, int h = 600)
    {
        YConfig& c = yc->config;
        c.SetInt("display", "type", type);
        c.SetInt("display", "BPP", bpp);
        c.SetInt("display", "inWindow", inWindow);
        c.SetInt("display", "width", w);
        c.SetInt("display", "height", h);
    }
    YApp* app = nullptr;
    ScriptedRend* gl = nullptr;
    ScriptedRend* dx = nullptr;
    std::vector<std::string> asked;
    std::vector<bool> answers;
};

}  // namespace

// The settings ask for type 0, whose renderer is not available. The start moves to slot 1 silently
// and stores type 1.
TEST_F(DisplayStartTest, OnlyDirect3DInitialisedIsUsedWithoutAQuestion)
{
    Start(false, true);
    Display(0, 32, 1);
    EXPECT_EQ(app->StartDisplay(1), 1);
    EXPECT_EQ(app->currentRenderer, dx);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(yc->config.GetInt("display", "type", -1), 1);
}

// Three refusals walk the whole chain: other renderer, full screen, 16 bits, and then the closing
// message as the fourth text.
TEST_F(DisplayStartTest, FallbackQuestionsInOrder)
{
    Start(true, true);
    gl->accept = dx->accept = [](const YDisplayMode&) { return false; };
    Display(0, 32, 1);
    answers = {false, false, false};
    EXPECT_EQ(app->StartDisplay(1), 0);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(
        asked[0],
        "An attempt to use OpenGL in 32 bits in window mode failed. Do you want to try to start in DirectX mode?");
    EXPECT_EQ(asked[1], "An attempt to start in windowed mode failed. Do you want to try to start in fullscreen mode?");
    EXPECT_EQ(asked[2], "An attempt to start in 32 bit mode failed. Do you want to try to start in 16 bit mode?");
    EXPECT_EQ(asked[3], "Cannot start in DirectX or in OpenGL mode. Please update your video card drivers!");
    EXPECT_EQ(app->currentRenderer, nullptr);
}

TEST_F(DisplayStartTest, YesToSixteenBitsAlsoGoesFullScreen)
{
    Start(true, false);
    // One combination is accepted, 16 bits in full screen. Full screen was declined, so reaching
    // "16f" shows that the yes to 16 bits changes both properties.
    gl->accept = [](const YDisplayMode& m) { return m.bitsPerPixel == 16 && !m.windowed; };
    Display(0, 32, 1);
    answers = {false, true};  // no to full screen, yes to 16 bits
    EXPECT_EQ(app->StartDisplay(1), 1);
    EXPECT_EQ(gl->attempts.back(), "16f");
    EXPECT_EQ(app->control.windowed, 0);
    EXPECT_EQ(app->control.displayDepth, 16);
}

TEST_F(DisplayStartTest, WritesTheObtainedModeBack)
{
    Start(true, false);
    Display(0, 8, 0, 1024, 768);  // 8 bits are taken as 16
    EXPECT_EQ(app->StartDisplay(1), 1);
    EXPECT_EQ(gl->attempts.back(), "16f");
    YConfig& c = yc->config;
    EXPECT_EQ(c.GetInt("display", "BPP", 0), 16);
    // The settings held no refresh rate from this test; the 60 comes from the mode that was
    // started.
    EXPECT_EQ(c.GetInt("display", "refresh", 0), 60);
    EXPECT_EQ(c.GetInt("display", "width", 0), 1024);  // menu mode keeps the size
    app->StopDisplay();

    // The new list leaves 2048 x 768 as the one full screen mode, so the second start has to take
    // it.
    gl->modes = {{800, 600, 16, 0, 1}, {2048, 768, 32, 60, 0}};
    Display(0, 32, 0, 2048, 768);
    EXPECT_EQ(app->StartDisplay(0), 1) << (asked.empty() ? "" : asked[0]) << " " << gl->attempts.size();
    // The stored width is that of one monitor, 2048 / 2 = 1024, while displayRect keeps the full
    // 2048.
    EXPECT_EQ(c.GetInt("display", "width", 0), 1024);  // a mode over two monitors
    EXPECT_EQ(c.GetInt("display", "height", 0), 768);
    EXPECT_EQ(app->control.displayRect[2], 2048);
    app->StopDisplay();
    EXPECT_EQ(app->currentRenderer, nullptr);
    // Stopping a display that is already stopped still reports success.
    EXPECT_EQ(app->StopDisplay(), 1);
}

TEST_F(DisplayStartTest, NoRendererAtAll)
{
    Start(false, false);
    EXPECT_EQ(app->StartDisplay(1), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Cannot initialize OpenGL or DirectX - exiting. Please update your video card drivers!");
}

TEST_F(DisplayStartTest, AnsweringYesToEveryQuestionComesToAnEnd)
{
    Start(true, true);
    gl->accept = dx->accept = [](const YDisplayMode&) { return false; };
    Display(0, 32, 1);
    // Far more answers than the chain can use, so the end must come from the application and not
    // from an empty queue turning into a no.
    answers.assign(100, true);
    EXPECT_EQ(app->StartDisplay(1), 0);
    // Each mode asked for is tried on both renderers once: windowed (the
    // desktop's depth), full screen 32 bits, full screen 16 bits.
    const std::vector<std::string> once = {"16w", "32f", "16f"};
    EXPECT_EQ(gl->attempts, once);
    EXPECT_EQ(dx->attempts, once);
    // Three modes on two renderers make six refused starts; with the closing message that is at
    // most seven boxes.
    EXPECT_LE(asked.size(), 7u);
    EXPECT_EQ(asked.back(), "Cannot start in DirectX or in OpenGL mode. Please update your video card drivers!");
}

// A translation is used when its conversions take the same arguments as the English text;
// otherwise the English text is shown.
TEST_F(DisplayStartTest, ATranslatedQuestionWithOtherConversionsIsNotUsedAsAFormat)
{
    Start(true, true);
    gl->accept = dx->accept = [](const YDisplayMode&) { return false; };
    Display(0, 32, 1);
    const char* english =
        "An attempt to use OpenGL in %d bits in %s failed. Do you want to try to start in DirectX mode?";
    yc->config.SetString2("menu", "rend", english, "%s bits");  // would read an int as a string
    answers = {false, false, false};
    EXPECT_EQ(app->StartDisplay(1), 0);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(
        asked[0],
        "An attempt to use OpenGL in 32 bits in window mode failed. Do you want to try to start in DirectX mode?");

    // A width does not change the argument type, so this one is accepted: %3d prints 32 as " 32",
    // which gives the two spaces in the expected text.
    yc->config.SetString2("menu", "rend", english, "OpenGL %3d bitu, %s: zkusit DirectX?");
    asked.clear();
    answers = {false, false, false};
    EXPECT_EQ(app->StartDisplay(1), 0);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], "OpenGL  32 bitu, window mode: zkusit DirectX?");
}
