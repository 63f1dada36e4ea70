#pragma once
// YMousePointer: the game's own mouse pointer, a widget that shows a pointer
// pixmap with its hot spot at the mouse position and keeps the mouse
// buttons' state for the widgets under it. Frame 0 is the normal look,
// frame 1 the primary button held, frame 2 held on a widget that takes it.
//
// `origin` stays (0, 0): the application state dispatches pointer events
// at GetHotSpotPos minus origin, which is then where the pointer is drawn.

#include "ui2d/YWidget.h"

class YMousePointer : public YWidget {
public:
    explicit YMousePointer(YWidgetHost* app);

    /// Places the hot spot at (x, y); no clamping.
    void SetPos(int32_t x, int32_t y, int32_t redraw) override;  // 10
    using YWidget::SetPos;
    /// (x, y) is a position, as for SetPos.
    void MoveBy(int32_t x, int32_t y) override;  // 26
    int32_t Draw() override;                     // 35
    /// Answers showWanted: whether the pointer shows while in use.
    int32_t IsEnabled() override;                   // 44
    void SetEnabled(int32_t flag) override;         // 45
    int32_t GetTypeId() override;                   // 74
    bool IsKindOf(int32_t typeId) override;         // 75
    virtual void SetPrimaryDown(int32_t flag);      // 76
    virtual void SetSecondaryDown(int32_t flag);    // 77
    virtual void SetButtonThreeDown(int32_t flag);  // 78
    virtual void SetButtonFourDown(int32_t flag);   // 79
    virtual int32_t IsPrimaryDown();                // 80
    virtual int32_t IsSecondaryDown();              // 81
    virtual int32_t IsButtonThreeDown();            // 82
    virtual int32_t IsButtonFourDown();             // 83
    /// Copies (left, top) into anchor.
    virtual void CommitPosition();          // 84
    virtual void SetMarked();               // 85
    virtual void ClearMarked();             // 86
    virtual void SetFrameTime(int32_t ms);  // 87

    /// The base's SetPixmap, then frame 0, marked 0, frame time 300.
    void SetPixmap(int32_t pixmap);
    void SetHotSpot(int32_t x, int32_t y) { hotSpot = {x, y}; }
    /// A new frame, clamped to the pixmap's frames; the size stays.
    void SetFrame(int32_t i);
    YPoint* GetOrigin() { return &origin; }
    /// The hot spot at the last committed placement: anchor + hotSpot.
    void GetHotSpotPos(YPoint* out) const { *out = {anchor.x + hotSpot.x, anchor.y + hotSpot.y}; }

    int32_t secondaryDown = 0;
    int32_t primaryDown = 0;
    int32_t buttonFourDown = 0;
    int32_t buttonThreeDown = 0;
    int32_t marked = 0;
    YPoint hotSpot;
    int32_t showWanted = 1;
    YPoint origin;
    int32_t frameTime = 300;
};
