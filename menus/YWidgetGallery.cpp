#include "menus/YWidgetGallery.h"

#include <cmath>
#include <cstdio>

#include "core/YEventQueue.h"
#include "menus/YCarViewWidget.h"
#include "menus/YMenuHost.h"
#include "scene/YLevel.h"
#include "scene/YView.h"
#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YAnimWidget.h"
#include "ui2d/YCaptionLabel.h"
#include "ui2d/YCheckBox.h"
#include "ui2d/YCompassSource.h"
#include "ui2d/YDialGauge.h"
#include "ui2d/YDialogButton.h"
#include "ui2d/YEditField.h"
#include "ui2d/YGradientBox.h"
#include "ui2d/YNumberLabel.h"
#include "ui2d/YOptionSelector.h"
#include "ui2d/YPixmapButton.h"
#include "ui2d/YPixmapStrip.h"
#include "ui2d/YPixmapWidget.h"
#include "ui2d/YRichTextBox.h"
#include "ui2d/YRowSelector.h"
#include "ui2d/YScrollArrow.h"
#include "ui2d/YSpriteGroup.h"
#include "ui2d/YStatBar.h"
#include "ui2d/YTextButton.h"
#include "ui2d/YTextLabel.h"
#include "ui2d/YTextMenuItem.h"
#include "ui2d/YTimeLabel.h"
#include "ui2d/YWidgetHost.h"

namespace {

// Demo art of Set 3101.
constexpr int32_t kPanel = 3141;
constexpr int32_t kMarker = 3138;
constexpr int32_t kBlips = 3148;     // six frames
constexpr int32_t kOkButton = 3146;  // normal, toggled, hover, both
constexpr int32_t kCancelButton = 3147;
constexpr int32_t kTextFont = 320;
constexpr int32_t kTitleFont = 321;
constexpr int32_t kTextShadowFont = 323;  ///< the dark shadow of kTextFont
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0xFFFF00;

// Polish text in the fonts' code page (Windows-1250).
const char kRichText[] = "/b(color,yellow)Za\xBF\xF3\xB3\xE6/e(color) g\xEA\x9Cl\xB9 ja\x9F\xF1. "
                         "/b(back_color,navy,255)Turbo/e(back_color) na "
                         "/b(underline,1,2)prostej/e(underline), /b(font,Title)du\xBF"
                         "e/e(font) "
                         "/b(font_spacing,2)litery/e(font_spacing) i tekst wyjustowany do obu kraw\xEA"
                         "dzi pola.";

// A race for the compass: three cars circling the reference car at
// different heights (one beyond the range), four checkpoints with a course
// polyline through them, a turret and a station.
class GalleryRace : public YCompassSource {
public:
    explicit GalleryRace(YWidgetHost* a) : app(a) {}
    float MaxDistance() override { return 2.5f; }
    int32_t GameMode() override { return 1; }
    int32_t LapMode() override { return 0; }
    bool Reference(YCompassCar* out) override
    {
        *out = YCompassCar{};
        out->state = 2;
        return true;
    }
    int32_t NextCheckpoint() override { return 1; }
    bool CheckpointTaken(int32_t i) override { return i < 1; }
    int32_t CarCount() override { return 3; }
    bool Car(int32_t i, YCompassCar* out) override
    {
        static const float kRadius[3] = {80.0f, 160.0f, 400.0f};
        static const float kHeight[3] = {0.0f, 40.0f, -40.0f};
        const float t = app ? app->WidgetClock() * (0.6f + 0.2f * float(i)) : 0.0f;
        *out = YCompassCar{};
        out->pos[0] = kRadius[i] * std::cos(t);
        out->pos[1] = kRadius[i] * std::sin(t);
        out->pos[2] = kHeight[i];
        out->heading01 = std::cos(t);
        out->heading11 = -std::sin(t);
        out->state = 2;
        return true;
    }
    int32_t CheckpointCount() override { return 4; }
    bool Checkpoint(int32_t i, float* p) override
    {
        static const float kPoints[4][3] = {{0, 120, 0}, {120, 0, 10}, {0, -120, 0}, {-120, 0, -10}};
        for (int k = 0; k < 3; ++k)
            p[k] = kPoints[i][k];
        return true;
    }
    int32_t ItemCount() override { return 0; }
    bool Item(int32_t, float*, bool*) override { return false; }
    int32_t DefenceCount() override { return 2; }
    bool Defence(int32_t i, YCompassDefence* out) override
    {
        *out = YCompassDefence{};
        out->pos[0] = i ? -60.0f : 60.0f;
        out->pos[1] = 60.0f;
        out->kind = i ? 14 : 13;
        return true;
    }
    // A course polyline through the checkpoints, with a bend between each.
    int32_t CoursePointCount() override { return 9; }
    bool CoursePoint(int32_t i, float* p) override
    {
        const float a = float(i) * 0.7853982f + 1.5707963f;  // every 45 degrees from the first checkpoint
        const float r = i % 2 ? 150.0f : 120.0f;
        p[0] = r * std::cos(a);
        p[1] = r * std::sin(a);
        p[2] = 0.0f;
        return true;
    }

private:
    YWidgetHost* app;
};

}  // namespace

YWidgetGallery::~YWidgetGallery() = default;

YWidgetGallery::YWidgetGallery(YMenuHost* h) : YPlane(h ? h->StateHost() : nullptr), m_host(h)
{
    if (h) {
        const int32_t* r = h->DisplayRect();
        scaleX = (r[2] - r[0]) / 800.0f;
        scaleY = (r[3] - r[1]) / 600.0f;
    }
    id = -1;  // not a factory plane: no plane id
    int32_t command = kFirstCommand;
    BuildFirstPage(&command);
    BuildSecondPage(&command);
    AddOnPage(-1, new YDialogButton(WidgetHost(), YRect{680, 560, 790, 590}, "More", kPageCommand, 2), 1);
    ShowPage(0);
}

void YWidgetGallery::AddOnPage(int32_t page, YWidget* widget, int32_t updated)
{
    AddWidget(widget, updated);
    if (page >= 0)
        m_pages[page].push_back(widget);
}

void YWidgetGallery::ShowPage(int32_t page)
{
    m_page = page ? 1 : 0;
    for (int p = 0; p < 2; ++p)
        for (YWidget* w : m_pages[p])
            w->SetVisible(p == m_page);
    PostChanged();
}

void YWidgetGallery::BuildFirstPage(int32_t* next)
{
    YWidgetHost* a = WidgetHost();
    int32_t& command = *next;

    // Pixmap and animated widgets.
    AddOnPage(0, new YPixmapWidget(a, kPanel, 20, 20), 0);
    AddOnPage(0, new YPixmapWidget(a, kMarker, 76, 20), 0);
    YAnimWidget* anim = new YAnimWidget(a);
    anim->SetPixmap(kBlips);
    anim->SetPos(132, 30, 0);
    anim->SetFrame(2);
    AddOnPage(0, anim, 1);

    // Pixmap buttons: plain, toggled, disabled, and a second kind.
    for (int i = 0; i < 4; ++i) {
        YPixmapButton* b = new YPixmapButton(a, i == 3 ? kCancelButton : kOkButton, command++);
        b->SetPos(180 + i * 64, 24, 0);
        if (i == 1)
            b->SetToggled(1);
        if (i == 2)
            b->SetEnabled(0);
        AddOnPage(0, b, 1);
    }

    // Text buttons in the six alignments, with shadow and decorations; the
    // last ones toggled, showing the alternative caption.
    static const int32_t kAligns[6] = {0, 1, 2, 8, 9, 10};
    for (int i = 0; i < 6; ++i) {
        YTextButton* b = new YTextButton(a);
        const YRect r{20 + (i % 3) * 190, 80 + (i / 3) * 44, 200 + (i % 3) * 190, 116 + (i / 3) * 44};
        b->SetCaptions(&r, "Button", "Toggled", command++);
        b->SetFont(kTextFont, i % 2 ? kTextShadowFont : -1);
        b->SetColor(kWhite);
        b->align = kAligns[i];
        b->SetDecorations("[", "]", "<", ">");
        if (i >= 4)
            b->SetToggled(1);
        AddOnPage(0, b, 1);
    }

    // Dialog buttons.
    AddOnPage(0, new YDialogButton(a, YRect{600, 80, 700, 110}, "OK", command++, 0), 1);
    AddOnPage(0, new YDialogButton(a, YRect{600, 120, 700, 150}, "Cancel", command++, 0), 1);

    // Menu items, small and big.
    AddOnPage(0, new YTextMenuItem(a, 0, 120, 190, "Single race", command++, 0), 1);
    AddOnPage(0, new YTextMenuItem(a, 1, 320, 190, "Options", command++, 0), 1);

    // Text labels: alignments, shadow, clipped.
    static const int32_t kLabelAligns[3] = {YTextLabel::kLeft, 0, YTextLabel::kRight};
    for (int i = 0; i < 3; ++i) {
        YTextLabel* l = AddTextLabel(20 + i * 130, 220, 140 + i * 130, 240, "Label", kLabelAligns[i]);
        m_pages[0].push_back(l);
        l->SetColor(i == 1 ? kYellow : kWhite);
        if (i == 2) {  // a dark shadow: the same white would read as a doubled caption
            l->SetFont(kTextFont, kTextShadowFont);
            l->SetShadowOffset(2, 2);
            l->SetShadowColor(0x000000);
        }
    }
    m_pages[0].push_back(
        AddTextLabel(420, 220, 480, 240, "A long label cut at its rectangle", YTextLabel::kLeft | YTextLabel::kTop));

    // Time labels: plain, signed, and signed without a value (dashes in
    // place of the difference).
    for (int i = 0; i < 3; ++i) {
        const YRect r{20 + i * 130, 250, 140 + i * 130, 270};
        YTimeLabel* t = new YTimeLabel(a, &r, YTextLabel::kLeft, i >= 1);
        t->SetFont(kTextFont, 0);
        t->SetColor(kWhite);
        t->SetTime(i == 1 ? -12.34f : 83.5f);
        t->SetShowFraction(i != 2);
        AddOnPage(0, t, 0);
    }

    // Caption labels.
    const YRect c0{420, 250, 600, 270};
    YCaptionLabel* caption = new YCaptionLabel(a, &c0, "Caption", YTextLabel::kLeft);
    caption->SetFont(kTitleFont, 0);
    caption->SetColor(kWhite);
    AddOnPage(0, caption, 0);

    // A rich text box over Polish text with every kind of markup.
    YRichTextBox* box = new YRichTextBox(a);
    const YRect rr{20, 290, 420, 420};
    box->SetRect(&rr);
    box->SetFont(kTextFont, 0, 0, 0);
    box->SetColor(kWhite);
    box->SetAlign(3);
    box->SetMargin(2);
    box->SetText(kRichText);
    AddOnPage(0, box, 0);
}

void YWidgetGallery::BuildSecondPage(int32_t* next)
{
    YWidgetHost* a = WidgetHost();
    int32_t& command = *next;
    // Panels first, so the rest draws over them.
    YGradientBox* panel = new YGradientBox(a);
    const YRect pr{10, 10, 790, 550};
    panel->SetRect(&pr);
    panel->SetColorARGB(0x80000000u);
    AddOnPage(1, panel, 0);
    static const int32_t kBars[] = {1, 20, 3124, 1, 3125, -1, -2};
    static const int32_t kStrip[] = {1, 14, 3134, 1, 3135, -1, -2};
    YPixmapStrip* bars = new YPixmapStrip(a);
    bars->SetPos(0, 454, 0);
    bars->SetPixmaps(kBars, int32_t(sizeof kBars / sizeof kBars[0]));
    AddOnPage(1, bars, 0);
    YPixmapStrip* strip = new YPixmapStrip(a);
    strip->SetPos(0, 540, 0);
    strip->SetPixmaps(kStrip, int32_t(sizeof kStrip / sizeof kStrip[0]));
    AddOnPage(1, strip, 0);

    // Option selectors: three values, the middle one not selectable, in the
    // three widths.
    static const char* const kValues[3] = {"Niski", "\x8Crednio", "Wysoki"};
    static const int32_t kFlags[3] = {1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        YOptionSelector* o = new YOptionSelector(a, "Detail", 8, command, command + 1, i);
        command += 2;
        o->SetOptions(20, 20 + i * 64, 3, kValues, kFlags);
        AddOnPage(1, o, 0);
    }
    // Check boxes, checked and not, below the "DEMO" mark of the top right corner.
    AddOnPage(1, new YCheckBox(a, 500, 40, "Music", command++, 1), 0);
    AddOnPage(1, new YCheckBox(a, 500, 86, "Sound", command++, 0), 0);
    // A row selector over three labels.
    static const char* const kRows[3] = {"Loop", "Arena", "Pit"};
    for (int i = 0; i < 3; ++i) {
        YTextLabel* l = AddTextLabel(520, 130 + i * 22, 700, 152 + i * 22, kRows[i], YTextLabel::kLeft);
        m_pages[1].push_back(l);
    }
    YRowSelector* rows = new YRowSelector(a, 515, 130, 705, 152);
    rows->SetRowParam(3);
    rows->command = command++;
    AddOnPage(1, rows, 0);
    // Arrow buttons with Polish captions, shown in capitals.
    AddOnPage(1, new YScrollArrow(a, 0, 20, 220, "wstecz", command++), 1);
    AddOnPage(1, new YScrollArrow(a, 1, 240, 220, "dalej \xB9\xEA", command++), 1);
    // Number labels.
    static const int32_t kNumbers[2] = {1234567, 0};
    for (int i = 0; i < 2; ++i) {
        const YRect r{480, 220 + i * 24, 780, 240 + i * 24};
        YNumberLabel* n = new YNumberLabel(a, &r);
        n->SetFont(320);
        n->SetColor(0xFFFF00);
        n->SetFormat(2, 10);
        n->SetNumber(kNumbers[i]);
        AddOnPage(1, n, 0);
    }
    // Stat bars that slide on clicks of their button.
    static const float kValuesOfBars[3] = {0.3f, 0.6f, 0.9f};
    for (int i = 0; i < 3; ++i) {
        YStatBar* b = new YStatBar(a, 0);
        b->SetPos(20, 290 + i * 34, 0);
        b->SetCaption(i == 0 ? "Speed" : i == 1 ? "Armour" : "Grip");
        b->SetTarget(kValuesOfBars[i]);
        m_bars.push_back(b);
        AddOnPage(1, b, 1);
    }
    m_barsCommand = command++;
    // Sprites: one fading in and out without end, one sliding to and fro,
    // one blinking, and a group of two items turning together.
    YAnimSpriteItem* fading = new YAnimSpriteItem(a, new YPixmapWidget(a, kMarker, 600, 280));
    fading->SetKeyframes(3, 2.0f, -1, YAnimSprite::kSmooth);
    fading->GetKeyframe(0)->alpha = 0.0f;
    fading->GetKeyframe(1)->time = 1.0f;
    fading->GetKeyframe(2)->alpha = 0.0f;
    fading->GetKeyframe(2)->time = 2.0f;
    AddOnPage(1, fading, 1);
    YAnimSpriteItem* sliding = new YAnimSpriteItem(a, new YPixmapWidget(a, kPanel, 660, 280));
    sliding->SetKeyframes(3, 3.0f, -1, YAnimSprite::kSpline);
    sliding->GetKeyframe(1)->x = 60.0f;
    sliding->GetKeyframe(1)->time = 1.5f;
    sliding->GetKeyframe(2)->time = 3.0f;
    AddOnPage(1, sliding, 1);
    YAnimSpriteItem* blinking = new YAnimSpriteItem(a, new YPixmapWidget(a, kOkButton, 600, 340));
    blinking->GetKeyframe(0)->blinkRate = 6.0f;
    AddOnPage(1, blinking, 1);
    YSpriteGroup* group = new YSpriteGroup(a);
    group->AddChild(new YPixmapWidget(a, kMarker, 690, 340), 1);
    group->AddTextLabel(700, 395, 780, 415, "Grupa", YTextLabel::kLeft);
    group->SetKeyframes(2, 4.0f, -1, YAnimSprite::kLinear);
    group->GetKeyframe(0)->x = 0.0f;
    group->GetKeyframe(1)->x = 40.0f;
    group->GetKeyframe(1)->time = 4.0f;
    group->GetKeyframe(1)->alpha = 0.3f;
    AddOnPage(1, group, 1);

    // The compass on its scripted race, turning slowly.
    m_race = std::make_unique<GalleryRace>(a);
    YDialGauge* compass = new YDialGauge(a);
    compass->source = m_race.get();
    YAnimSpriteItem* dial = new YAnimSpriteItem(a, compass);
    dial->SetKeyframes(2, 20.0f, -1, YAnimSprite::kLinear);
    for (int i = 0; i < 2; ++i) {
        dial->GetKeyframe(i)->x = 380.0f;
        dial->GetKeyframe(i)->y = 497.0f;
    }
    dial->GetKeyframe(1)->time = 20.0f;
    dial->GetKeyframe(1)->angle = 6.2831853f;  // the disc turns once in 20 s
    compass->SetAngle(0.0f);
    AddOnPage(1, dial, 1);

    // An edit field: click to focus, type, Enter to leave it.
    const YRect er{440, 380, 760, 404};
    YEditField* edit = new YEditField(a, &er, "Kierowca \xB9\xEA", 24);
    edit->SetFont(320, 0, 0, 0);
    edit->SetPadding(2, 3, 3, 2.0f);
    AddOnPage(1, edit, 0);
    AddOnPage(1, new YDialogButton(a, YRect{440, 330, 560, 360}, "Slide", m_barsCommand, 0), 1);

    // The car preview: the primary button orbits, the secondary zooms; a
    // second after a drag the car turns by itself.
    if (!m_host->Level().LightNode())
        m_host->Level().CreateGlobalLight();
    const YRect cr{625, 118, 795, 272};
    YView* view = m_host->Level().CreateView(nullptr);
    YCarViewWidget::SetupView(view, cr);
    YCarViewWidget* preview = new YCarViewWidget(m_host, view);
    preview->SetRect(&cr);
    preview->SetCar("democar", 0, -1.0f);
    AddOnPage(1, preview, 1);
}

int32_t YWidgetGallery::HandleEvent(const YEvent& event)
{
    if (event.id == static_cast<uint32_t>(kPageCommand)) {
        ShowPage(1 - m_page);
        return 1;
    }
    if (event.id < static_cast<uint32_t>(kFirstCommand) || event.id > static_cast<uint32_t>(kLastCommand))
        return 0;
    if (event.id == static_cast<uint32_t>(m_barsCommand))
        for (YStatBar* b : m_bars)
            b->SetTarget(1.0f - b->toValue);
    std::printf("command %u\n", event.id);
    std::fflush(stdout);
    return 1;
}
