#include "menus/YWidgetGallery.h"

#include <cstdio>

#include "app/YApp.h"
#include "core/YEventQueue.h"
#include "ui2d/YAnimWidget.h"
#include "ui2d/YCaptionLabel.h"
#include "ui2d/YDialogButton.h"
#include "ui2d/YPixmapButton.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YTextButton.h"
#include "ui2d/YTextLabel.h"
#include "ui2d/YTextMenuItem.h"
#include "ui2d/YTimeLabel.h"

namespace {

// Demo art of Set 3101.
constexpr int32_t kPanel = 3141;
constexpr int32_t kMarker = 3138;
constexpr int32_t kBlips = 3148;      // six frames
constexpr int32_t kOkButton = 3146;   // normal, toggled, hover, both
constexpr int32_t kCancelButton = 3147;
constexpr int32_t kTextFont = 320;
constexpr int32_t kTitleFont = 321;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0xFFFF00;

// Polish text in the fonts' code page (Windows-1250).
const char kRichText[] =
    "/b(color,yellow)Za\xBF\xF3\xB3\xE6/e(color) g\xEA\x9Cl\xB9 ja\x9F\xF1. "
    "/b(back_color,navy,255)Turbo/e(back_color) na "
    "/b(underline,1,2)prostej/e(underline), /b(font,Title)du\xBF" "e/e(font) "
    "/b(font_spacing,2)litery/e(font_spacing) i tekst wyjustowany do obu kraw\xEA" "dzi pola.";

}  // namespace

YWidgetGallery::YWidgetGallery(YApp* a) : YPlane(a)
{
    if (a) {
        scaleX = (a->control.displayRect[2] - a->control.displayRect[0]) / 800.0f;
        scaleY = (a->control.displayRect[3] - a->control.displayRect[1]) / 600.0f;
    }
    id = -1;  // not a factory plane: no plane id
    int32_t command = kFirstCommand;

    // Pixmap and animated widgets.
    AddWidget(new YPixmapWidget(a, kPanel, 20, 20), 0);
    AddWidget(new YPixmapWidget(a, kMarker, 76, 20), 0);
    YAnimWidget* anim = new YAnimWidget(a);
    anim->SetPixmap(kBlips);
    anim->SetPos(132, 30, 0);
    anim->SetFrame(2);
    AddWidget(anim, 1);

    // Pixmap buttons: plain, toggled, disabled, and a second kind.
    for (int i = 0; i < 4; ++i) {
        YPixmapButton* b = new YPixmapButton(a, i == 3 ? kCancelButton : kOkButton, command++);
        b->SetPos(180 + i * 64, 24, 0);
        if (i == 1)
            b->SetToggled(1);
        if (i == 2)
            b->SetEnabled(0);
        AddWidget(b, 1);
    }

    // Text buttons in the six alignments, with shadow and decorations; the
    // last ones toggled, showing the alternative caption.
    static const int32_t kAligns[6] = {0, 1, 2, 8, 9, 10};
    for (int i = 0; i < 6; ++i) {
        YTextButton* b = new YTextButton(a);
        const YRect r{20 + (i % 3) * 190, 80 + (i / 3) * 44, 200 + (i % 3) * 190, 116 + (i / 3) * 44};
        b->SetCaptions(&r, "Button", "Toggled", command++);
        b->SetFont(kTextFont, i % 2 ? kTextFont : -1);
        b->SetColor(kWhite);
        b->align = kAligns[i];
        b->SetDecorations("[", "]", "<", ">");
        if (i >= 4)
            b->SetToggled(1);
        AddWidget(b, 1);
    }

    // Dialog buttons.
    AddWidget(new YDialogButton(a, YRect{600, 80, 700, 110}, "OK", command++, 0), 1);
    AddWidget(new YDialogButton(a, YRect{600, 120, 700, 150}, "Cancel", command++, 0), 1);

    // Menu items, small and big.
    AddWidget(new YTextMenuItem(a, 0, 120, 190, "Single race", command++, 0), 1);
    AddWidget(new YTextMenuItem(a, 1, 320, 190, "Options", command++, 0), 1);

    // Text labels: alignments, shadow, clipped.
    static const int32_t kLabelAligns[3] = {YTextLabel::kLeft, 0, YTextLabel::kRight};
    for (int i = 0; i < 3; ++i) {
        YTextLabel* l = AddTextLabel(20 + i * 130, 220, 140 + i * 130, 240, "Label", kLabelAligns[i]);
        l->SetColor(i == 1 ? kYellow : kWhite);
        if (i == 2) {
            l->SetFont(kTextFont, kTextFont);
            l->SetShadowOffset(2, 2);
        }
    }
    AddTextLabel(420, 220, 480, 240, "A long label cut at its rectangle", YTextLabel::kLeft | YTextLabel::kTop);

    // Time labels: plain, signed, without a value.
    for (int i = 0; i < 3; ++i) {
        const YRect r{20 + i * 130, 250, 140 + i * 130, 270};
        YTimeLabel* t = new YTimeLabel(a, &r, YTextLabel::kLeft, i == 1);
        t->SetFont(kTextFont, 0);
        t->SetColor(kWhite);
        t->SetTime(i == 1 ? -12.34f : 83.5f);
        t->SetShowFraction(i != 2);
        AddWidget(t, 0);
    }

    // Caption labels.
    const YRect c0{420, 250, 600, 270};
    YCaptionLabel* caption = new YCaptionLabel(a, &c0, "Caption", YTextLabel::kLeft);
    caption->SetFont(kTitleFont, 0);
    caption->SetColor(kWhite);
    AddWidget(caption, 0);

    // A rich text box over Polish text with every kind of markup.
    YRichTextBox* box = new YRichTextBox(a);
    const YRect rr{20, 290, 420, 420};
    box->SetRect(&rr);
    box->SetFont(kTextFont, 0, 0, 0);
    box->SetColor(kWhite);
    box->SetAlign(3);
    box->SetMargin(2);
    box->SetText(kRichText);
    AddWidget(box, 0);
}

int32_t YWidgetGallery::HandleEvent(const YEvent& event)
{
    if (event.id < static_cast<uint32_t>(kFirstCommand) || event.id > static_cast<uint32_t>(kLastCommand))
        return 0;
    std::printf("command %u\n", event.id);
    std::fflush(stdout);
    return 1;
}
