// The input script's parser: a key pressed and released, held down or let go;
// and its player: keys keep their time when another window had the focus.
#include "platform/PlatEventScript.h"

#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/PlatWindow.h"

namespace {

TEST(EventScript, KeysArePressedAndReleasedHeldOrLetGo)
{
    plat::EventScript s;
    std::string error;
    ASSERT_TRUE(s.Parse("key 67\nkeydown 38\nwait 100\nkeyup 38\n", &error)) << error;
    ASSERT_EQ(s.Steps().size(), 4u);
    const int want[][2] = {{67, 0}, {38, 1}, {100, 0}, {38, 2}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.Steps()[i].a, want[i][0]) << i;
        EXPECT_EQ(s.Steps()[i].b, want[i][1]) << i;
    }
    EXPECT_FALSE(s.Parse("keydown 0\n", &error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_FALSE(s.Parse("keyup 38 39\n", &error));
}

std::vector<uint32_t> g_keyMessages;

plat::LResult KeyRecordingProc(plat::WindowHandle w, uint32_t message, plat::WParam wParam, plat::LParam lParam)
{
    if (message == plat::kWmKeyDown || message == plat::kWmKeyUp)
        g_keyMessages.push_back(message);
    return plat::DefWindowProc(w, message, wParam, lParam);
}

void Drain()
{
    plat::WindowMessage m;
    while (plat::PeekWindowMessage(&m, nullptr, plat::kPmRemove) && m.message != plat::kWmQuit) {
        plat::TranslateWindowMessage(m);
        plat::DispatchWindowMessage(m);
    }
}

TEST(EventScript, KeysAreNotHeldBackWhileTheWindowTakesTheFocusBack)
{
    constexpr const char* kClass = "SvScriptWindow";
    ASSERT_TRUE(plat::RegisterWindowClass({kClass, 0, KeyRecordingProc}));
    plat::WindowHandle w =
        plat::CreateWindow(0, kClass, "t", plat::kWsPopup | plat::kWsVisible, 0, 0, 64, 48, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    Drain();
    g_keyMessages.clear();
    plat::EventScript s;
    std::string error;
    ASSERT_TRUE(s.Parse("wait 10\nkeydown 104\nwait 10\nkeyup 104\n", &error)) << error;
    s.Feed(w, 0);
    // Another window takes the focus just before each key is due: the key
    // still goes in the pass it is due, the window taking the focus back.
    const uint32_t lost[] = {10, 20};
    for (uint32_t now : lost) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(plat::SdlWindowOf(w));
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        Drain();
        ASSERT_EQ(plat::GetForegroundWindow(), nullptr);
        const size_t before = g_keyMessages.size();
        s.Feed(w, now);
        Drain();
        EXPECT_EQ(g_keyMessages.size(), before + 1) << "at " << now;
        EXPECT_EQ(plat::GetForegroundWindow(), w);
    }
    EXPECT_TRUE(s.Finished());
    EXPECT_EQ(g_keyMessages, (std::vector<uint32_t>{plat::kWmKeyDown, plat::kWmKeyUp}));
    plat::ShutdownWindowSystem();
    plat::UnregisterWindowClass(kClass);
}

}  // namespace
