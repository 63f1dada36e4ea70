#pragma once
// YMessageBoxPlane: the small modal screen of the menus' and the race's
// notices and questions (plane ids 20 and 21, the same box). It slides in
// over the current screen with a title, a message or a one-line text
// field, and up to three buttons; a button (or Esc and Enter, by the
// layout) closes the box and posts the event its caller assigned to it.
// While the box lives the pointer is shown. Main thread only.
//
// With SCRAPVOLT_PLANEBOX=N every box is answered by its button N after
// one frame (a box without that button by its Esc event).

#include <cstdint>
#include <functional>
#include <string>

#include "state/YPlane.h"

class YAnimSpriteItem;
class YDialogButton;
class YEditField;
class YMenuHost;
class YPixmapButton;
class YPixmapWidget;
class YRichTextBox;

class YMessageBoxPlane : public YPlane {
public:
    static constexpr uint32_t kEventButton0 = 3194;
    static constexpr uint32_t kEventInputDone = 3188;
    static constexpr int32_t kInputLength = 14;
    static constexpr int32_t kSmallId = 20;
    static constexpr int32_t kBigId = 21;

    YMessageBoxPlane(YMenuHost* host, int32_t big);
    ~YMessageBoxPlane() override;
    int32_t HandleEvent(const YEvent& event) override;

    /// The message layout: kind 0, 1, 4, 6 or 7 (see the .cpp's table).
    virtual void SetUp(int32_t kind, const char* title, const char* text);
    /// The input layout: a text field holding `initial` (at most 14
    /// characters; null hides the field); OK copies the text into
    /// result (room for 15 bytes) and posts 3188.
    virtual void SetUpInput(const char* title, char* result, const char* initial);
    /// What button index (0..2) posts: event id and its second parameter.
    void SetButtonCommand(int index, uint32_t eventId, uint32_t arg);

    /// The events Esc and Enter post for the kind.
    static uint32_t EscEvent(int32_t kind);
    static uint32_t EnterEvent(int32_t kind);
    /// The message shown ("" for none).
    const char* Text() const;
    /// Whether button index is part of the present layout.
    bool HasButton(int index) const;

    int32_t kind = 0;
    uint32_t buttonEvent[3] = {0, 0, 0};
    uint32_t buttonArg[3] = {0, 0, 0};
    int32_t pressed = -1;
    char* result = nullptr;
    int32_t pointerWasEnabled = 1;
    YRichTextBox* message = nullptr;
    YEditField* field = nullptr;
    std::string titleText;
    std::string messageText;
    /// Called when the box goes, whatever closed it.
    std::function<void()> onClose;

    void Update(float dt) override;

private:
    void MakeFrame();
    void HideButtons();
    YPixmapButton* ImageButton(int index, int32_t pixmap, int32_t x);

    YMenuHost* menuHost;
    YPixmapWidget* background = nullptr;
    YTextLabel* title = nullptr;
    YAnimSpriteItem* messageItem = nullptr;
    YPixmapButton* images[3] = {nullptr, nullptr, nullptr};
    YDialogButton* captions[3] = {nullptr, nullptr, nullptr};
    int32_t framesShown = 0;
};

/// Builds a box (plane id 21 when big, else 20) under the deepest plane
/// below `plane` whose first child is missing or is itself a box, so a
/// second box lands beside an open one; with a null plane the box is
/// returned unattached. The text is printf-formatted from format.
YMessageBoxPlane* ShowMessageBox(YMenuHost* host, YPlane* plane, int big, int kind, const char* title,
                                 const char* format, ...);
