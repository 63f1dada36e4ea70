#pragma once
// YDialogButton: a message box's caption button, drawn as plain text in the
// state colours (font 320) and shrunk to its caption inside its home
// rectangle. Pointer handling is the pixmap button's.

#include "ui2d/YTextButton.h"

class YDialogButton : public YTextButton {
public:
    static constexpr int32_t kFont = 320;

    /// align: 0 centre, 1 left, 2 right (3 the home rectangle's width).
    YDialogButton(YWidgetHost* app, YRect rect, const char* caption, int32_t command, int32_t align);

    int32_t Draw() override;                 // 35
    int32_t GetTypeId() override;            // 74
    bool IsKindOf(int32_t typeId) override;  // 75
    /// The text button's caption setter, then the rectangle shrunk to the
    /// caption in font 320 inside the home rectangle.
    void SetCaption(const char* text) override;  // 88
    virtual void SetHighlight(int32_t flag);     // 95

    YRect homeRect;
    int32_t highlight = 0;
};
