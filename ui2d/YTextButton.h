#pragma once
// YTextButton: a button that draws its caption in a bank font instead of a
// pixmap: optional shadow font, colour, six alignments, an alternative
// caption for the toggled look and marks around the caption in the hover
// and toggled looks. The base's value, when not 0, is extra spacing
// between the caption's characters in pixels.

#include "ui2d/YPixmapButton.h"

class YTextButton : public YPixmapButton {
public:
    static constexpr int32_t kCaptionCapacity = 256;

    explicit YTextButton(YWidgetHost* app);

    int32_t Draw() override;  // 35
    /// Stores the spacing, applies it to the font and re-measures the caption.
    void SetValue(float v) override;                                                                  // 70
    int32_t GetTypeId() override;                                                                     // 74
    bool IsKindOf(int32_t typeId) override;                                                           // 75
    virtual void SetCaptions(const YRect* r, const char* caption, const char* alt, int32_t command);  // 84
    virtual void Setup(const YRect* r, const char* caption, int32_t command);                         // 85
    /// Text colour packed as the canvas takes it (blue low, red high).
    virtual void SetColor(uint32_t rgb);                     // 86
    virtual void SetFont(int32_t font, int32_t shadowFont);  // 87
    virtual void SetCaption(const char* text);               // 88
    virtual const char* GetCaption();                        // 89
    virtual void SetAltCaption(const char* text);            // 90
    virtual const char* GetAltCaption();                     // 91
    /// Toggled-look left and right marks, hover-look left and right marks;
    /// the texts are not copied and must outlive the button.
    virtual void SetDecorations(const char* toggledLeft, const char* toggledRight, const char* hoverLeft,
                                const char* hoverRight);  // 92
    virtual void SetShadowOffset(YPoint p);               // 93
    virtual void SetPressedOffset(YPoint p);              // 94

    char caption[kCaptionCapacity] = {};
    YSize captionSize;
    char altCaption[kCaptionCapacity] = {};
    YSize altCaptionSize;
    int32_t align = 8;
    const char* decorations[4] = {"-", "-", "<", ">"};
    int32_t decorationHeight = 0;
    int32_t decorationWidths[4] = {0, 0, 0, 0};
    int32_t decorationMargin = 0;
    int32_t colorSet = 0;
    uint32_t color = 0;
    int32_t fontSet = 0;
    int32_t font = 0;
    int32_t shadowFont = 0;
    YPoint shadowOffset{3, 4};
    YPoint pressedOffset{2, 3};

private:
    /// Width and height of text in `font` with the button's spacing.
    YSize Measure(const char* text, bool alwaysSpacing);
    void DrawPass(const char* text, int32_t x, int32_t y, int32_t tw, int left, int right);
};
