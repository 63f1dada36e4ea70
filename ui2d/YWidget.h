#pragma once
// YWidget: base of every 2D widget of the menus and the in-game display.
//
// It keeps what all widgets share: the rectangle in its plane's
// coordinates, the bounds that positioning clamps into, opacity, the
// visible / enabled / focus flags, two hit-test pixmaps, a value, a pixmap
// with its current frame, and an owned name. The virtual operations keep a
// fixed order (the slot numbers in the comments); derived classes append
// theirs after slot 75. Widgets are passive: their plane draws and updates
// them and hands them pointer events (YWidgetDispatch); the application
// state owns the keyboard focus. Main thread only.
//
// Type ids answered by GetTypeId / IsKindOf are the toolkit's own class ids
// (kWidget... below); no RTTI.

#include <cstddef>
#include <cstdint>

#include "ui2d/YWidgetTypes.h"

class YCanvas;
class YMousePointer;
class YWidgetHost;
struct YEvent;
struct YStateReader;
struct YStateWriter;

/// Type ids of the widget classes.
enum YWidgetTypeId : int32_t {
    kWidgetBase = 1,
    kWidgetPixmap = 2,
    kWidgetAnim = 5,
    kWidgetPixmapButton = 12,
    kWidgetTextButton = 18,
    kWidgetNumberLabel = 23,
    kWidgetMousePointer = 25,
    kWidgetTextLabel = 29,
    kWidgetEditField = 30,
    kWidgetRichTextBox = 36,
    kWidgetGradientBox = 38,
    kWidgetCaptionLabel = 42,
    kWidgetDialogButton = 55,
    kWidgetTextMenuItem = 57,
    kWidgetRowSelector = 59,
    kWidgetTimeLabel = 60,
    kWidgetScrollArrow = 63,
    kWidgetPixmapStrip = 73,
    kWidgetStatBar = 75,
    kWidgetOptionSelector = 79,
    kWidgetCheckBox = 80,
};

class YWidget {
public:
    explicit YWidget(YWidgetHost* app);
    YWidget(const YWidget&) = delete;
    YWidget& operator=(const YWidget&) = delete;

    virtual ~YWidget();                                                                  // 0
    virtual int32_t GetId();                                                             // 1
    virtual void SetId(int32_t id);                                                      // 2
    virtual int32_t GetAlpha();                                                          // 3
    virtual void SetAlpha(int32_t a);                                                    // 4
    virtual bool HitTestRect(int32_t left, int32_t top, int32_t right, int32_t bottom);  // 5
    virtual bool HitTest(float x, float y);                                              // 6
    virtual bool HitTest(YPoint p);                                                      // 7
    virtual bool HitTestBox(YPoint p, int32_t a, int32_t b, int32_t w, int32_t h);       // 8
    virtual bool HitTestMargin(YPoint p, int32_t dx, int32_t dy);                        // 9
    virtual void SetPos(int32_t x, int32_t y, int32_t redraw);                           // 10
    virtual void SetPos(YPoint p, int32_t redraw);                                       // 11
    virtual void MoveNextTo(YWidget* other, int32_t dx, int32_t dy, int32_t redraw);     // 12
    virtual void MoveNextToB(YWidget* other, int32_t dx, int32_t dy, int32_t redraw);    // 13
    virtual void MoveNextToC(YWidget* other, int32_t dx, int32_t dy, int32_t redraw);    // 14
    virtual void MoveNextToD(YWidget* other, int32_t dx, int32_t dy, int32_t redraw);    // 15
    virtual YPoint* GetPos(YPoint* out);                                                 // 16
    virtual int32_t GetTopLeft(YPoint* out);                                             // 17
    virtual void SetSize(int32_t w, int32_t h);                                          // 18
    virtual void SetSize(const YSize* s);                                                // 19
    virtual void SetRect(const YRect* r);                                                // 20
    virtual YRect* GetRect(YRect* out);                                                  // 21
    virtual YRect* CopyRect(YRect* out);                                                 // 22
    virtual YPoint* GetCenter(YPoint* out);                                              // 23
    virtual int32_t GetCenterPoint(YPoint* out);                                         // 24
    virtual void MoveByB(int32_t dx, int32_t dy);                                        // 25
    virtual void MoveBy(int32_t dx, int32_t dy);                                         // 26
    virtual void SetBounds(const YRect* r);                                              // 27
    virtual void FitToPixmap();                                                          // 28
    virtual YSize* GetSize(YSize* out);                                                  // 29
    virtual YSize* GetSizeB(YSize* out);                                                 // 30
    virtual void SetFocus(int32_t flag);                                                 // 31
    virtual int32_t HasFocus();                                                          // 32
    virtual int32_t GetTag();                                                            // 33
    virtual int32_t SetTag(int32_t t);                                                   // 34
    virtual int32_t Draw() = 0;                                                          // 35
    virtual void Invalidate();                                                           // 36
    virtual int32_t GetFrame();                                                          // 37
    virtual int32_t GetFrameCount();                                                     // 38
    virtual int32_t IsVisible();                                                         // 39
    virtual void Show();                                                                 // 40
    virtual void Hide();                                                                 // 41
    virtual void SetVisible(int32_t flag);                                               // 42
    virtual void SetShown(int32_t flag);                                                 // 43
    virtual int32_t IsEnabled();                                                         // 44
    virtual void SetEnabled(int32_t flag);                                               // 45
    virtual int32_t SetShapePixmap(int32_t pixmap, int32_t dx, int32_t dy);              // 46
    virtual int32_t SetMaskPixmap(int32_t pixmap, int32_t dx, int32_t dy);               // 47
    /// A character (or the Enter code 13) for the focused widget.
    virtual int32_t OnChar(int32_t code);  // 48
    /// A key press (virtual key, flags) for the focused widget.
    virtual int32_t OnKeyDown(int32_t key, int32_t flags);                                // 49
    virtual int32_t OnFocusedClick(const YPoint* at, int32_t buttonDown, int32_t flag);   // 50
    virtual int32_t OnFocusedClickB(const YPoint* at, int32_t buttonDown, int32_t flag);  // 51
    /// Pointer events in plane coordinates; `handled` is shared by the
    /// whole dispatch. Nonzero from slots 53 and 54 ends the dispatch.
    virtual int32_t OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled);  // 52
    virtual int32_t OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y,
                                  int32_t* handled);  // 53
    virtual int32_t OnMouseOther(YMousePointer* pointer, const YEvent* event, float x, float y,
                                 int32_t* handled);  // 54
    /// The animation state: its size in bytes, written and read through a
    /// cursor that advances (ReadWidgetState reads a whole buffer safely).
    virtual int32_t GetStateSize();              // 55
    virtual void WriteState(YStateWriter& out);  // 56
    virtual void ReadState(YStateReader& in);    // 57
    /// Per-frame update, dt in seconds.
    virtual void Update(float dt);                  // 58
    virtual void SetName(const char* text);         // 59
    virtual const char* GetName(int32_t, int32_t);  // 60
    virtual const char* GetName();                  // 61
    virtual void HideName();                        // 62
    virtual void ShowName();                        // 63
    virtual void SetUserFlag(int32_t f);            // 64
    virtual int32_t GetUserFlag();                  // 65
    virtual void ReservedA(int32_t, int32_t);       // 66
    virtual void ReservedB(int32_t);                // 67
    virtual void ReservedC(int32_t);                // 68
    virtual int32_t ReservedD();                    // 69
    virtual void SetValue(float v);                 // 70
    virtual void SetValueInt(int32_t v);            // 71
    virtual int32_t GetValueInt();                  // 72
    virtual float GetValue();                       // 73
    virtual int32_t GetTypeId();                    // 74
    virtual bool IsKindOf(int32_t id);              // 75

    /// Stores the pixmap, sizes the rectangle to its frame 0 (left and top
    /// stay), takes its frame count and resets the frame; no invalidation.
    /// An unknown pixmap keeps the rectangle and stores frame count -1.
    void SetPixmap(int32_t pixmap);
    /// True for a visible, enabled widget of a kind that takes the focus
    /// (edit field, rich text box).
    bool IsTabStop();

    /// The canvas of the host, or null.
    YCanvas* Canvas() const;
    YWidgetHost* Host() const { return app; }

    int32_t id = 0;
    int32_t alpha = 255;
    YWidgetHost* app;
    YRect rect;
    YRect dirtyRect;
    YRect bounds{-10000, -10000, 10000, 10000};
    YPoint anchor;
    YSize size;
    int32_t visible = 1;
    int32_t enabled = 1;
    int32_t focused = 0;
    int32_t tag = 0;
    int32_t shapePixmap = -1;
    YPoint shapeOffset;
    int32_t maskPixmap = -1;
    YPoint maskOffset;
    int32_t userFlag = 0;
    float value = 0.0f;
    int32_t pixmap = 0;
    int32_t frameCount = 0;
    int32_t frame = 0;
    char* name = nullptr;
    int32_t nameHidden = 0;

protected:
    /// The interface click: sample 318 at volume 0.35.
    void PlayClick() const;
    /// Whether the primary button is pressed: a button event's word (any
    /// non-zero value), else the pointer's state.
    static bool PrimaryDown(YMousePointer* pointer, const YEvent* event);
    /// Posts an application event through the host.
    void Post(uint32_t eventId, uint32_t wParam = 0, uint32_t lParam = 0) const;
    /// Alpha 0..255 of frame 0 of a pixmap at a point; 0 when unknown or outside.
    uint32_t PixelAlpha(int32_t pixmapNumber, int32_t x, int32_t y) const;
    /// Right, bottom and size from a frame of `pixmap`; false when unknown.
    bool SizeToFrame(int32_t frameNumber);
    void ClampTopLeft(int32_t w, int32_t h);
};

/// Reads a state buffer written by the same widget tree: checked whole
/// first (bytes left, counts, type ids), applied only when it all holds.
bool ReadWidgetState(YWidget& widget, const uint8_t* data, size_t size);
/// Writes the widget's state; false when it does not fit.
bool WriteWidgetState(YWidget& widget, uint8_t* data, size_t size);
