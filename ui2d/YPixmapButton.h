#pragma once
// YPixmapButton: a clickable pixmap whose frames show the normal, toggled,
// hover and pressed looks. A release of the primary button over it is a
// click: interface sound 318, then its command event and event 109.
// Frames for n frames (state x toggled):
//   normal 0 / 1; hover 2 if n > 2 else 1 / 3 if n > 2 else 1;
//   pressed 3 if n > 3 else 1 (both).

#include "ui2d/YWidget.h"

class YPixmapButton : public YWidget {
public:
    enum State : int32_t { kNormal = 0, kHover = 1, kPressed = 2 };

    /// The bare base; used by the text button.
    explicit YPixmapButton(YWidgetHost* app);
    /// Sized to frame 0 of the pixmap and placed at frame 0's stored position.
    YPixmapButton(YWidgetHost* app, int32_t pixmap, int32_t command);

    int32_t Draw() override;  // 35
    int32_t OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y,
                        int32_t* handled) override;  // 52
    int32_t OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y,
                          int32_t* handled) override;  // 53
    int32_t OnMouseOther(YMousePointer* pointer, const YEvent* event, float x, float y,
                         int32_t* handled) override;  // 54
    int32_t GetTypeId() override;                     // 74
    bool IsKindOf(int32_t typeId) override;           // 75
    virtual void SetState(int32_t s);                 // 76
    virtual int32_t GetState();                       // 77
    virtual void SetSelected(int32_t);                // 78
    virtual int32_t IsSelected();                     // 79
    virtual void SetToggled(int32_t flag);            // 80
    virtual int32_t IsToggled();                      // 81
    virtual void Toggle();                            // 82
    virtual int32_t GetCommand();                     // 83

    /// The frame the frame table gives for a state, toggle and frame count.
    static int32_t LookFrame(int32_t state, int32_t toggled, int32_t frameCount);

    int32_t command = 0;
    int32_t state = kNormal;
    int32_t toggled = 0;
};
