#pragma once
// YRichTextBox: lays out and draws a rich-text markup text (RichText) in its
// rectangle. Words flow into lines that break at blanks, line feeds end
// paragraphs, and tags switch colours, fonts, spacings, underlines,
// background boxes and alignment word by word.
//
// Two passes read the text with the same rules: the layout pass measures
// words and records the lines (at most 99 finished lines: the layout ends
// there and the cut is logged once); the drawing pass follows the finished
// lines and draws backgrounds, underlines and words. Every pass starts from
// the box's default state and leaves it as it found it.

#include <cstdint>
#include <vector>

#include "ui2d/YRichTextMarkup.h"
#include "ui2d/YWidget.h"

/// One laid-out line.
struct YRichTextLine {
    int32_t gaps = 0;    ///< word gaps that justification widens
    float slack = 0.0f;  ///< room left; 0 for a justified paragraph's last line
    float y = 0.0f;      ///< top relative to the layout rectangle
    float height = 0.0f;
    const char* start = nullptr;
    const char* end = nullptr;  ///< where the layout finished the line
    float lineSpacing = 0.0f;
    int32_t align = 0;
};

class YRichTextBox : public YWidget {
public:
    static constexpr size_t kMaxRecords = 100;

    explicit YRichTextBox(YWidgetHost* app);
    ~YRichTextBox() override;

    /// Copies r into the rectangle and the layout rectangle; the layout stays.
    void SetRect(const YRect* r) override;  // 20
    void SetFocus(int32_t flag) override;   // 31
    /// 0 for a hidden box; lays out when stale, then draws.
    int32_t Draw() override;                                 // 35
    int32_t OnKeyDown(int32_t key, int32_t flags) override;  // 49
    void SetValue(float v) override;                         // 70
    int32_t GetValueInt() override;                          // 72
    float GetValue() override;                               // 73
    int32_t GetTypeId() override;                            // 74
    bool IsKindOf(int32_t typeId) override;                  // 75

    int32_t SetText(const char* text);
    int32_t SetFont(int32_t font, int32_t, int32_t, int32_t);
    /// Default text colour, packed as the canvas takes it.
    void SetColor(uint32_t rgb) { state.textColor = rgb; }
    void SetAlign(int32_t a);
    void SetSpacing(float s);
    void SetMargin(int32_t m) { margin = m; }
    int32_t Layout();
    /// Lays out and answers the text's bounds; 1.
    int32_t GetTextBounds(YRect* out);

    char* markup = nullptr;
    YRect layoutRect;
    YRect textBounds;
    std::vector<YRichTextLine> lines;
    int32_t margin = 1;
    YRichTextState state;
    int32_t layoutValid = 0;

private:
    const char* Text() const { return markup ? markup : ""; }
    void ComputeLayoutRect();
    void LayoutPass(YCanvas& canvas, YRichTextMarkup& m);
    void DrawPass(YCanvas& canvas, YRichTextMarkup& m);

    bool m_cutLogged = false;
};
