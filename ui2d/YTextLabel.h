#pragma once
// YTextLabel: one line of text placed in its rectangle by alignment flags
// and clipped to it; in the label's own font and colour when it has them,
// else in the canvas's current ones, with an optional shadow copy in a
// second font. The base's value is the extra character spacing whenever
// the label pushes its own font.
//
// Alignment flags: bits 0-1 horizontal (1 left, 2 right, 0 or 3 centred),
// bits 3-4 vertical (8 top, 16 bottom, otherwise middle).

#include "ui2d/YWidget.h"

class YTextLabel : public YWidget {
public:
    static constexpr int32_t kTextCapacity = 256;
    enum Align : int32_t { kLeft = 1, kRight = 2, kTop = 8, kBottom = 16 };

    YTextLabel(YWidgetHost* app, const YRect* rect, const char* text, int32_t align);

    int32_t Draw() override;                 // 35
    int32_t GetTypeId() override;            // 74
    bool IsKindOf(int32_t typeId) override;  // 75
    /// Colours packed as the canvas takes them (blue low, red high).
    virtual void SetColor(uint32_t rgb);                     // 76
    virtual void SetFont(int32_t font, int32_t shadowFont);  // 77
    /// Copies at most 255 characters and invalidates when the text differs.
    virtual void SetText(const char* text);                // 78
    virtual char* GetText();                               // 79
    virtual void SetShadowOffset(int32_t dx, int32_t dy);  // 80
    virtual void SetShadowColor(uint32_t rgb);             // 81

    char text[kTextCapacity] = {};
    int32_t colorSet = 0;
    uint32_t color = 0;
    int32_t fontSet = 0;
    int32_t font = 0;
    int32_t shadowFont = -1;
    int32_t align = 0;
    YPoint shadowOffset;
    uint32_t shadowColor = 0xFFFFFF;
    int32_t shadowColorSet = 0;

protected:
    /// Pushes the label's text state (step 2 of drawing); true when pushed.
    bool PushTextState(YCanvas& canvas);
    /// The text's placed top-left corner for a measured size.
    YPoint Place(int32_t w, int32_t h) const;
};
