// Widget animation state (the player view sends it over the network): any
// bytes read into a sprite, an item with a wrapped sprite and a group of
// items; whatever is accepted is animated, drawn on a recording renderer
// and written back.
#include <cstdint>
#include <vector>

#include "tests/support/RecordingCanvasRend.h"
#include "tests/ui2d/WidgetFixture.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YSpriteGroup.h"
#include "ui2d/YTextLabel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingCanvasRend rend;
    static YCanvas canvas;
    static YSurfaceDesc target;
    static TestWidgetHost host;
    if (!host.canvas) {
        canvas.SetMessageBox([](const char*, const char*) {});
        canvas.SetRenderer(&rend);
        canvas.SetMode(YCanvas::kModeRenderer);
        target.width = 800;
        target.height = 600;
        target.pitch = 3200;
        target.clipX1 = 800;
        target.clipY1 = 600;
        canvas.SetTarget(&target);
        host.canvas = &canvas;
    }
    YAnimSprite sprite(&host);
    YAnimSpriteItem item(&host, new YAnimSprite(&host));
    YSpriteGroup group(&host);
    group.AddChild(new YAnimSprite(&host), 1);
    const YRect r{0, 0, 50, 20};
    group.AddChild(new YTextLabel(&host, &r, "x", 0), 2);
    for (YAnimSprite* w : {&sprite, static_cast<YAnimSprite*>(&item), static_cast<YAnimSprite*>(&group)}) {
        if (!ReadWidgetState(*w, data, size))
            continue;
        w->Update(0.02f);
        w->Update(1e6f);
        w->Draw();
        YRect box;
        w->CopyRect(&box);
        std::vector<uint8_t> out(size_t(w->GetStateSize()));
        if (!WriteWidgetState(*w, out.data(), out.size()))
            __builtin_trap();
        host.events.clear();
        rend.calls.clear();
    }
    return 0;
}
