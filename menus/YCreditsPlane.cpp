/*
 * Builds the whole page once in the constructor, two pictures with the fixed lines beside them, so
 * nothing is updated afterwards. Leaving is the one input it handles: Esc or event 3340 is turned
 * into event 3519, and other events are reported as unhandled.
 */
#include "menus/YCreditsPlane.h"

#include "core/YEventQueue.h"
#include "menus/YMenuHost.h"
#include "menus/YMenuUi.h"
#include "state/YStateHost.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YTextLabel.h"

// The date and time come from the compilation of this source file, so a build that does not
// recompile it keeps the older stamp.
const char* const YCreditsPlane::kLines[5] = {
    "Scrapvolt, by the Scrapvolt developers",
    "Written in C++17 for Linux; built " __DATE__ " " __TIME__,
    "On SDL2, OpenGL (Mesa), libjpeg, zlib and GoogleTest",
    "Music and sounds synthesised by the demo-data writer",
    "Tunes encoded with libmp3lame, played by our own decoder",
};

namespace {

/// A small line: a label in a sprite item whose first key places and scales it.
void SmallLine(YPlane& plane, YWidgetHost* w, uint32_t colour, const char* text, float x, float y, float scale)
{
    // The rectangle starts at the origin and only sets the label's own size; the position on the
    // page comes from the Place call below.
    const YRect r{0, 0, 500, 100};
    YTextLabel* label = new YTextLabel(w, &r, text, 9);
    label->SetFont(320, 0);
    label->SetColor(colour);
    YAnimSpriteItem* item = plane.AddSpriteItem(label, 0);
    menuui::Place(item, x, y, scale);
}

}  // namespace

YCreditsPlane::YCreditsPlane(YMenuHost* h) : YPlane(h ? h->StateHost() : nullptr)
{
    YWidgetHost* w = WidgetHost();
    const uint32_t white = host ? host->MenuColorWhite() : 0xFFFFFF;
    AddWidget(new YPixmapWidget(w, 3145, 40, 185), 0);
    AddTextLabel(160, 185, 700, 240, kLines[0], 9);
    SmallLine(*this, w, white, kLines[1], 160.0f, 210.0f, 0.8f);
    SmallLine(*this, w, white, kLines[2], 160.0f, 225.0f, 0.7f);
    AddWidget(new YPixmapWidget(w, 3144, 40, 305), 0);
    AddTextLabel(160, 305, 700, 340, kLines[3], 9);
    SmallLine(*this, w, white, kLines[4], 160.0f, 330.0f, 0.7f);
}

int32_t YCreditsPlane::HandleEvent(const YEvent& e)
{
    if (e.id != kEventEscape && e.id != 3340)
        return 0;
    if (host)
        host->Events()->Post(3519);
    return 1;
}
