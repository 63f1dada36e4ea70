#pragma once
// YScrollArrow: a clickable arrow pixmap (3103 pointing one way, 3104 the
// other) with a caption shown in capitals. A click posts its command, then
// event 109; a locked arrow shows the pressed colour and takes no input.

#include "ui2d/YWidget.h"

class YScrollArrow : public YWidget {
public:
    YScrollArrow(YWidgetHost* app, int32_t direction, int32_t x, int32_t y, const char* caption, int32_t command);
    ~YScrollArrow() override;

    int32_t Draw() override;  // 35
    int32_t OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y,
                        int32_t* handled) override;  // 52
    int32_t OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y,
                          int32_t* handled) override;  // 53
    int32_t OnMouseOther(YMousePointer* pointer, const YEvent* event, float x, float y,
                         int32_t* handled) override;  // 54
    int32_t GetTypeId() override;                     // 74
    bool IsKindOf(int32_t typeId) override;           // 75
    /// Keeps the text in capitals: a-z and the nine Polish letters of the
    /// Windows-1250 code page, from a table (no locale).
    virtual void SetCaption(const char* text);  // 76
    /// Kept copies of two texts that nothing reads.
    virtual void SetExtraTexts(const char* a, const char* b);  // 77

    /// The capital of a Windows-1250 byte as the caption shows it.
    static uint8_t UpperCase(uint8_t c);

    int32_t direction;
    char* extraA = nullptr;
    char* extraB = nullptr;
    int32_t state = 0;
    int32_t command;
    char* caption = nullptr;
    int32_t originX, originY;
    int32_t locked = 0;

private:
    int32_t ArrowPixmap() const { return direction ? 3103 : 3104; }
    bool Active() const { return visible && enabled && !locked; }
};
