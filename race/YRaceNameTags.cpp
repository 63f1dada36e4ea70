#include "race/YRaceNameTags.h"

#include <algorithm>

#include "race/YPlayerView.h"
#include "race/YRaceWorld.h"
#include "ui2d/YCanvas.h"
#include "vehicles/YCar.h"

namespace {

/// How much wider than the canvas's clip polygon the tags' clip is: tags
/// beside the screen are left to the 3D clipping.
constexpr float kClipWidening = 64.0f;

}  // namespace

int YRaceNameTags::TagCars(YView* view, YNameTagCar* out, int max)
{
    if (!out || max <= 0)
        return 0;
    // The car the view's own player drives.
    const YCar* own = nullptr;
    for (YEntity* e : m_world.views) {
        const auto* pv = static_cast<const YPlayerView*>(e);
        if (pv && view && pv->view == view) {
            own = pv->car;
            break;
        }
    }
    const int n = std::min(max, static_cast<int>(m_world.CarCount()));
    for (int i = 0; i < n; ++i) {
        YNameTagCar& t = out[i];
        t = YNameTagCar{};
        const YCar* car = m_world.CarAt(i);
        if (!car)
            continue;  // the index keeps its colour; no tag
        t.name = car->driver.name;
        t.node = car->node;
        t.outOfPlay = car->rescue.outOfPlay != 0;
        t.viewPlayer = car == own;
    }
    return n;
}

void YRaceNameTags::BeginTags()
{
    ++m_open;
    m_savedUseTransform = m_canvas.UseTransform();
    m_canvas.SetUseTransform(0);
    m_canvas.PushFont(font);
    // The tags' coordinates are centred on the screen's middle: a level about
    // the middle of the present clip polygon, which it widens.
    int32_t count = 0;
    const float* poly = m_canvas.ClipPolygon(&count);
    float lo[2] = {0.0f, 0.0f}, hi[2] = {0.0f, 0.0f};
    for (int32_t i = 0; i < count; ++i)
        for (int k = 0; k < 2; ++k) {
            lo[k] = i ? std::min(lo[k], poly[2 * i + k]) : poly[2 * i + k];
            hi[k] = i ? std::max(hi[k], poly[2 * i + k]) : poly[2 * i + k];
        }
    m_canvas.PushTransform(0.5f * (lo[0] + hi[0]), 0.5f * (lo[1] + hi[1]), 0.0f, 1.0f / kClipWidening,
                           1.0f / kClipWidening, 1.0f);
    // A glyph's polygon sends the canvas's transform when it is not marked
    // sent yet: sent here, before the tag pass loads each tag's matrix over
    // it, it stays marked until EndTags.
    m_canvas.SendTransform();
}

void YRaceNameTags::EndTags()
{
    if (m_open <= 0)
        return;
    --m_open;
    m_canvas.PopTransform();
    m_canvas.PopTextState();
    m_canvas.SetUseTransform(m_savedUseTransform);
}

void YRaceNameTags::MeasureTag(const char* text, int32_t* width, int32_t* height)
{
    int32_t w = 0, h = 0;
    if (text)
        m_canvas.MeasureTextN(text, &w, &h, -1);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void YRaceNameTags::DrawTag(const char* text, float x, float y, const uint8_t colour[4])
{
    if (!text || !colour)
        return;
    m_canvas.SetFontColor(colour, 0);
    m_canvas.DrawTextF(text, x, y, -1);
}
