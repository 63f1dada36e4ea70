#pragma once
// YOptionSelector: a captioned field that steps through a list of value
// names with two arrow buttons; values can be marked not selectable. A
// step posts the arrow's command, then event 109.

#include "ui2d/YWidget.h"

class YOptionSelector : public YWidget {
public:
    static constexpr int32_t kMaxValues = 100;

    /// nextCommand 0 gives both arrows prevCommand.
    YOptionSelector(YWidgetHost* app, const char* caption, int32_t style, int32_t prevCommand, int32_t nextCommand,
                    int32_t widthMode);
    ~YOptionSelector() override;

    int32_t Draw() override;  // 35
    int32_t OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y,
                        int32_t* handled) override;  // 52
    int32_t OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y,
                          int32_t* handled) override;  // 53
    int32_t OnMouseOther(YMousePointer* pointer, const YEvent* event, float x, float y,
                         int32_t* handled) override;  // 54
    int32_t GetTypeId() override;                     // 74
    bool IsKindOf(int32_t typeId) override;           // 75

    /// Copies the names (at most 100; the rest dropped, logged), places the
    /// widget at (x, y), takes the flags (null: all selectable) and moves
    /// the index onto a selectable value.
    void SetOptions(int32_t x, int32_t y, int32_t count, const char* const* names, const int32_t* flags);
    void SetOptionsHere(int32_t count, const char* const* names, const int32_t* flags);
    void SetSelection(int32_t i);
    int32_t GetSelection() const { return index; }
    bool HasEnabledBefore() const;
    bool HasEnabledAfter() const;
    void SelectPrevEnabled();
    void SelectNextEnabled();

    char* valueNames[kMaxValues] = {};
    int32_t valueEnabled[kMaxValues] = {};
    char* caption = nullptr;
    int32_t prevCommand, nextCommand;
    int32_t count = 0;
    int32_t index = 0;
    int32_t widthMode;
    YRect prevBox, nextBox;
    int32_t prevState = 0, nextState = 0;
    int32_t style;

private:
    bool Selectable(int32_t i) const { return i >= 0 && i < count && valueEnabled[i] != 0; }
    /// One arrow's part of a button event.
    void ArrowButton(const YRect& box, int32_t* state, bool possible, bool forward, int32_t command, bool down, float x,
                     float y, int32_t* handled);
    void DrawCentred(YCanvas& canvas, int32_t font, const char* text, int32_t y);
};
