#pragma once
// YCheckBox: a captioned panel with a 21 x 21 box that toggles on a
// release following a press inside it; the toggle posts its command, then
// event 109 (the command's handler runs later and sees the new value).

#include "ui2d/YWidget.h"

class YCheckBox : public YWidget {
public:
    YCheckBox(YWidgetHost* app, int32_t x, int32_t y, const char* caption, int32_t command, int32_t checked);
    ~YCheckBox() override;

    int32_t Draw() override;  // 35
    int32_t OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y,
                        int32_t* handled) override;  // 52
    int32_t OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y,
                          int32_t* handled) override;  // 53
    int32_t GetTypeId() override;                      // 74
    bool IsKindOf(int32_t typeId) override;            // 75

    char* caption = nullptr;
    int32_t command;
    YRect box;
    int32_t checked;
    int32_t state = 0;
};
