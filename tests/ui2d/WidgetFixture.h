#pragma once
// Widgets on the recording canvas: a host that records what the widgets ask
// of the application, and a bank whose Pixmaps the widget tests share.
//
// Pixmaps: 100 a single 100 x 20 image; 101-104 frames 10, 11, 12 and 13
// wide (10 high); 105 an 8 x 4 image whose column x has the alpha of
// kColumnAlpha; 106 a 16 x 8 image stored at (40, 50). Animations: 107 of
// frame 101; 108 of 101-102; 109 of 101-103; 110 of 101-104.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/YEventQueue.h"
#include "tests/support/CanvasFixture.h"
#include "ui2d/YWidgetHost.h"
#include "ui2d/YWidgetTypes.h"

struct RecordedEvent {
    uint32_t id, wParam, lParam;
    bool operator==(const RecordedEvent& o) const { return id == o.id && wParam == o.wParam && lParam == o.lParam; }
};

class TestWidgetHost : public YWidgetHost {
public:
    YCanvas* canvas = nullptr;
    std::vector<RecordedEvent> events;
    std::vector<std::pair<int32_t, float>> sounds;
    float clock = 0.0f;
    int windowed = 0;
    int active = 1;
    int32_t client[4] = {100, 50, 900, 650};
    std::vector<int> mouseEnabled;
    int flushes = 0;
    std::vector<bool> cursorShows;  ///< every ShowSystemCursor call
    int32_t cursorX = 0, cursorY = 0;
    std::vector<std::pair<int32_t, int32_t>> cursorSets;

    YCanvas* WidgetCanvas() override { return canvas; }
    void PostWidgetEvent(uint32_t id, uint32_t w, uint32_t l) override { events.push_back({id, w, l}); }
    void PlayWidgetSound(int32_t id, float volume) override { sounds.emplace_back(id, volume); }
    float WidgetClock() override { return clock; }
    int binds = 0;
    void BindAnimatedTexture(int32_t, int32_t, float) override { ++binds; }
    /// Distinct colours for the three button states.
    static constexpr uint32_t kStateColours[3] = {0x0000AA, 0x00BB00, 0xCC0000};
    uint32_t MenuButtonColor(int32_t state) override { return kStateColours[state >= 0 && state < 3 ? state : 0]; }
    int IsDisplayWindowed() override { return windowed; }
    int IsWindowActive() override { return active; }
    void GetClientRectOnScreen(int32_t* r) override { std::copy(client, client + 4, r); }
    void SetMouseInputEnabled(int e) override { mouseEnabled.push_back(e); }
    void FlushMouseInput() override { ++flushes; }
    void ShowSystemCursor(bool show) override { cursorShows.push_back(show); }
    bool GetSystemCursorPos(int32_t* x, int32_t* y) override
    {
        *x = cursorX;
        *y = cursorY;
        return true;
    }
    void SetSystemCursorPos(int32_t x, int32_t y) override
    {
        cursorSets.emplace_back(x, y);
        cursorX = x;
        cursorY = y;
    }
};

inline constexpr uint8_t kColumnAlpha[8] = {0, 127, 128, 129, 255, 255, 255, 255};

inline BankSet WidgetTestSet()
{
    BankSet set;
    set.firstPixmap = 100;
    auto solid = [&](int w, int h, uint32_t argb, PixmapEncodeOptions opt = {}) {
        set.frames.push_back({EncodePixmap(PixmapImage(w, h, argb), PixmapEncoding::Bgr24Runs, opt), {}});
    };
    solid(100, 20, 0xFFFF0000);
    solid(10, 10, 0xFF00FF00);
    solid(11, 10, 0xFF0000FF);
    solid(12, 10, 0xFFFFFF00);
    solid(13, 10, 0xFF00FFFF);
    PixmapImage shaped(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            shaped.At(x, y) = uint32_t(kColumnAlpha[x]) << 24 | 0x808080u;
    set.frames.push_back({EncodePixmap(shaped, PixmapEncoding::Bgr24Runs), {}});
    PixmapEncodeOptions placed;
    placed.x = 40;
    placed.y = 50;
    solid(16, 8, 0xFFFFFFFF, placed);
    set.animations = {{1}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}};
    return set;
}

struct WidgetFixture : CanvasFixture {
    static constexpr int32_t kImage = 100;
    static constexpr int32_t kShaped = 105;
    static constexpr int32_t kPlaced = 106;
    static constexpr int32_t kAnim1 = 107, kAnim2 = 108, kAnim3 = 109, kAnim4 = 110;

    TestWidgetHost host;

    WidgetFixture() : CanvasFixture(WidgetTestSet())
    {
        host.canvas = &canvas;
        canvas.LoadSet(kSolidSet, 0, 1);
        canvas.LoadFont(kFont, 1, 0);
        canvas.SelectFont(kFont);
    }

    /// Replaces the test bank by the demo menu bank (fonts 320 and 321;
    /// their numbers overlap the test bank's).
    bool OpenMenuFonts()
    {
        if (!WriteMenuBank(dir.Path()))
            return false;
        canvas.CloseBanks();
        return canvas.OpenGraphicsBank(3100, dir.File("sv_menu.bmb").c_str(), 0) == 1 &&
               canvas.LoadFont(320, 1, 0) == 1 && canvas.LoadFont(321, 1, 0) == 1;
    }
    /// Width and height of a text in a font.
    YSize Measure(int32_t font, const char* text)
    {
        canvas.PushFont(font);
        int32_t m[2] = {0, 0};
        canvas.MeasureText(text, m);
        canvas.PopTextState();
        return {m[0], m[1]};
    }

    /// Width and left edge of every drawn textured quad, in call order.
    std::vector<std::pair<float, float>> Quads() const
    {
        std::vector<std::pair<float, float>> out;
        for (const CanvasCall& c : rend.Slot(5)) {
            float lo = 1e9f, hi = -1e9f;
            for (size_t i = 0; i < c.points.size(); i += 2) {
                lo = std::min(lo, c.points[i]);
                hi = std::max(hi, c.points[i]);
            }
            out.emplace_back(hi - lo, lo);
        }
        return out;
    }
    /// Top edges of the drawn quads.
    std::vector<float> QuadTops() const
    {
        std::vector<float> out;
        for (const CanvasCall& c : rend.Slot(5)) {
            float lo = 1e9f;
            for (size_t i = 1; i < c.points.size(); i += 2)
                lo = std::min(lo, c.points[i]);
            out.push_back(lo);
        }
        return out;
    }
};
