#pragma once
// YTextMenuItem: a line of menu text placed around an anchor point and
// coloured by its state (the menu colours of the host); a release over it
// posts its command. Every state change posts event 3308 for the screen.

#include "ui2d/YWidget.h"

class YTextMenuItem : public YWidget {
public:
    static constexpr int32_t kSmallFont = 320;
    static constexpr int32_t kBigFont = 321;
    static constexpr uint32_t kEventItemState = 3308;

    YTextMenuItem(YWidgetHost* app, int32_t bigFont, int32_t anchorX, int32_t anchorY, const char* text,
                  int32_t command, int32_t align);
    ~YTextMenuItem() override;

    int32_t Draw() override;  // 35
    int32_t OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y,
                        int32_t* handled) override;  // 52
    int32_t OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y,
                          int32_t* handled) override;  // 53
    int32_t OnMouseOther(YMousePointer* pointer, const YEvent* event, float x, float y,
                         int32_t* handled) override;  // 54
    int32_t GetTypeId() override;                     // 74
    bool IsKindOf(int32_t typeId) override;           // 75
    /// Measures the text and places the rectangle around the anchor.
    virtual void SetText(const char* text);                    // 76
    virtual void SetExtraTexts(const char* a, const char* b);  // 77

    int32_t bigFont;
    char* extraA = nullptr;
    char* extraB = nullptr;
    int32_t align;
    int32_t state = 0;
    int32_t command;
    char* text = nullptr;
    int32_t anchorX, anchorY;
    int32_t locked = 0;

private:
    /// Inside the hit rectangle (left, top + 6, right, bottom - 2).
    bool Inside(float x, float y) const;
    void SetStateAndNotify(int32_t s);
};
