#pragma once
// YEditField: the one-line text input of the menus: an editable text of
// bounded length, a caret that blinks while the field has the keyboard
// focus, the insert or overwrite mode shared by all fields (the host's),
// and a horizontal scroll that keeps the caret in view. Three hooks let a
// derived field filter characters, veto edits and follow focus changes.
//
// Kept invariants: the length never exceeds the limit, and the text is
// terminated at its length.

#include <vector>

#include "ui2d/YWidget.h"

class YEditField : public YWidget {
public:
    static constexpr int32_t kDefaultLength = 128;
    /// Posted (with the field's id) when the field loses the focus.
    static constexpr uint32_t kEventFocusLost = 159;

    YEditField(YWidgetHost* app, const YRect* r, const char* text, int32_t maxLength);

    void SetFocus(int32_t flag) override;  // 31
    int32_t Draw() override;               // 35
    /// The base's, then event 109.
    void Invalidate() override;                                                           // 36
    int32_t OnChar(int32_t code) override;                                                // 48
    int32_t OnKeyDown(int32_t key, int32_t flags) override;                               // 49
    int32_t OnFocusedClick(const YPoint* at, int32_t buttonDown, int32_t flag) override;  // 50
    int32_t GetTypeId() override;                                                         // 74
    bool IsKindOf(int32_t typeId) override;                                               // 75
    /// maxLength -1 keeps the field's limit (128 for a new field).
    virtual int32_t SetText(const char* text, int32_t maxLength);  // 76
    virtual char* GetText();                                       // 77
    /// Asked after every edit with the text before and after; 1 accepts.
    virtual int32_t AcceptEdit(const char* before, const char* after);  // 78
    /// The character inserted for a typed one; negative refuses it.
    virtual int32_t FilterChar(int32_t code);  // 79
    virtual int32_t OnFocusChanged();          // 80

    int32_t SetFont(int32_t font, int32_t shadowOn, int32_t dx, int32_t dy);
    void SetPadding(int32_t caretParam, int32_t caretOffset, int32_t caretSlant, float blinkRate);
    void SetCaret(int32_t pos);
    int32_t Length() const { return length; }

    std::vector<char> text;  ///< maxLength + 2 bytes
    int32_t length = 0;
    std::vector<char> backup;  ///< the text before the current edit
    int32_t maxLength = 0;
    int32_t caret = 0;
    int32_t font = 1;
    int32_t shadowFont = 0;
    uint32_t textColor = 0xFFFFC8;
    int32_t scrollX = 0;
    int32_t shadowOn = 0;
    YPoint shadowOffset;
    int32_t align = 1;
    uint32_t caretColor = 0xD3D3D3;
    uint32_t caretColor2 = 0x454545;
    int32_t caretParam = 1;
    int32_t caretOffset = 0;
    int32_t caretSlant = 0;
    float blinkRate = 2.0f;

private:
    int32_t ownInsertMode = 1;  ///< a field without a host keeps its own mode
    int32_t& InsertMode();
    /// Undoes an edit the hook refused.
    void Restore(int32_t oldLength, int32_t oldCaret);
    int32_t CharWidth(int32_t c) const;
};
