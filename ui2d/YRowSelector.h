#pragma once
// YRowSelector: an invisible grid of equal rows laid over a list; it
// highlights the hovered row and fills the selected one. The widget's own
// rectangle is row 0; row r lies r heights below it. A release on a row
// posts the command (3497 unless set), then event 109.

#include "ui2d/YWidget.h"

class YRowSelector : public YWidget {
public:
    YRowSelector(YWidgetHost* app, int32_t left, int32_t top, int32_t right, int32_t bottom);

    int32_t Draw() override;  // 35
    /// Slot 45: stores the selected row and answers it (it does not disable).
    void SetEnabled(int32_t row) override;  // 45
    int32_t OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y,
                        int32_t* handled) override;  // 52
    int32_t OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y,
                          int32_t* handled) override;  // 53
    int32_t OnMouseOther(YMousePointer* pointer, const YEvent* event, float x, float y,
                         int32_t* handled) override;  // 54
    int32_t GetTypeId() override;                     // 74
    bool IsKindOf(int32_t typeId) override;           // 75

    int32_t SetSelectedRow(int32_t row);
    void SetRowParam(int32_t n) { rowCount = n; }
    /// Row r's rectangle.
    YRect Row(int32_t r) const;

    int32_t hovered = -1;
    int32_t selected = -1;
    int32_t rowCount = 0;
    int32_t command = 3497;

private:
    /// The first row holding the point, or -1.
    int32_t RowAt(float x, float y) const;
};
