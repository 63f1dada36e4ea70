// Rich text: any bytes as markup (such texts come from configuration
// files), laid out and drawn in a narrow and in a wide box with the demo
// menu fonts on a recording renderer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/RecordingCanvasRend.h"
#include "tests/support/TempDir.h"
#include "tests/ui2d/WidgetFixture.h"
#include "tools/mkdata/banks/BankWriter.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YRichTextBox.h"

namespace {

constexpr size_t kMaxText = 8192;

struct Fonts {
    TempDir dir;
    RecordingCanvasRend rend;
    YCanvas canvas;
    TestWidgetHost host;
    YSurfaceDesc target;
    bool ok = false;

    Fonts()
    {
        canvas.SetMessageBox([](const char*, const char*) {});
        canvas.SetRenderer(&rend);
        canvas.SetMode(YCanvas::kModeRenderer);
        host.canvas = &canvas;
        const std::string bank = dir.File("sv_menu.bmb");
        ok = WriteMenuBank(dir.Path()) && canvas.OpenGraphicsBank(3100, bank.c_str(), 1) &&
             canvas.LoadFont(320, 1, 0) && canvas.LoadFont(321, 0, 0) && canvas.LoadFont(322, 0, 0);
        target.width = 800;
        target.height = 600;
        target.pitch = 3200;
        target.clipX1 = 800;
        target.clipY1 = 600;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fonts fonts;
    if (!fonts.ok)
        std::abort();  // the demo fonts must load
    const std::string text(reinterpret_cast<const char*>(data), size < kMaxText ? size : kMaxText);
    fonts.canvas.SetTarget(&fonts.target);
    for (int width : {24, 600}) {
        YRichTextBox box(&fonts.host);
        const YRect r{10, 10, 10 + width, 590};
        box.SetRect(&r);
        box.SetFont(320, 0, 0, 0);
        box.SetAlign(size % 4);
        box.SetMargin(width > 100 ? 4 : 30);  // the narrow box is narrower than its margins
        box.SetText(text.c_str());
        box.Layout();
        YRect bounds;
        box.GetTextBounds(&bounds);
        box.Draw();
        fonts.rend.calls.clear();
    }
    fonts.canvas.SetTarget(nullptr);
    return 0;
}
