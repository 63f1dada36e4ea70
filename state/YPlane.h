#pragma once
// YPlane: one menu screen or one part of a screen. A plane owns a list of
// widgets drawn in an 800x600 menu space and a tree of child planes; it
// routes pointer events from the root down, moves the keyboard focus with
// Tab, removes a child that reports it closed, and slides message boxes in.
//
// Positions are relative to the parent: a child draws and hit-tests in its
// parent's space. A root screen's scale maps the menu space onto the
// display. A plane with a zero (or non-finite) scale draws nothing and
// receives no pointer events.

#include <cstdint>
#include <vector>

#include "ui2d/YWidgetList.h"
#include "ui2d/YWidgetTypes.h"

class YAnimSpriteItem;
class YAppState;
class YMousePointer;
class YStateHost;
class YTextLabel;
class YWidget;
class YWidgetHost;
struct YEvent;

class YPlane {
public:
    /// Null host: a plane that posts, draws and opens nothing.
    explicit YPlane(YStateHost* host);
    YPlane(const YPlane&) = delete;
    YPlane& operator=(const YPlane&) = delete;
    virtual ~YPlane();
    /// The screen's own event handler; nonzero when it took the event.
    virtual int32_t HandleEvent(const YEvent& event);

    // Tree and widgets.
    /// The plane owns the widget from now on; `updated` puts it on the
    /// per-frame update list as well.
    void AddWidget(YWidget* widget, int32_t updated);
    YTextLabel* AddTextLabel(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* text,
                             int32_t alignment);
    /// A keyframed sprite item carrying content (owned by the item) with a
    /// user value, added as updated; its rectangle is the content's.
    YAnimSpriteItem* AddSpriteItem(YWidget* content, int32_t value);
    void AttachChild(YPlane* child, int32_t modal);
    /// Builds the plane of that id through the factory and attaches it;
    /// null (nothing attached) for an id without a plane.
    YPlane* OpenChild(int32_t id, int32_t modal);
    void DeleteChildren();
    /// Unlinks and deletes one child (not its siblings); 0 when it is not a child.
    int32_t RemoveChild(YPlane* child);
    void InvalidateAll();
    YPlane* FirstChild() const { return firstChild; }
    YPlane* NextSibling() const { return nextSibling; }
    YPlane* Parent() const { return parent; }
    size_t WidgetCount() const { return widgets.Size(); }
    YWidget* WidgetAt(size_t i) const { return widgets.At(i); }

    // Geometry.
    void ComputeBounds();
    void SyncRect();
    void CenterOnScreen(int32_t snap);
    void StartSlide(int32_t mode);

    // Drawing and updating.
    int32_t Draw();
    virtual void Update(float dt);

    // Event routing.
    int32_t HandlePlaneEvent(const YEvent& event);
    int32_t DispatchPointerMove(YMousePointer* pointer, const YEvent& event, float x, float y, int32_t* handled);
    int32_t DispatchPrimaryButton(YMousePointer* pointer, const YEvent& event, float x, float y, int32_t* handled);
    int32_t DispatchSecondaryButton(YMousePointer* pointer, const YEvent& event, float x, float y, int32_t* handled);

    /// The host the plane's widgets are built with (null without a host).
    YWidgetHost* WidgetHost() const;

    YStateHost* host;
    YAppState* ownerState;
    int32_t sliding = 0;
    float posX = 0.0f, posY = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    YRect bounds;
    float targetX = 0.0f, targetY = 0.0f;
    int32_t width = 0, height = 0;
    float slideSpeed = 2000.0f;
    int32_t modal = 1;
    /// Set by a plane that has posted its own close (3192): its parent
    /// removes it before another child of the same id.
    int32_t closing = 0;
    int32_t id = 0;
    char* name = nullptr;  ///< the plane-id name the factory gives, for logs and tests

protected:
    /// Posts event 109 (something visible changed).
    void PostChanged();

private:
    YWidget** Focus();
    int32_t FocusStep(bool forward);
    bool Receives() const;
    int32_t DispatchButton(YMousePointer* pointer, const YEvent& event, float x, float y, int32_t* handled,
                           bool primary);

    YPlane* parent = nullptr;
    YPlane* nextSibling = nullptr;  ///< owned
    YPlane* firstChild = nullptr;   ///< owned, the most recently attached
    YWidgetList widgets;            ///< owned widgets, in drawing order
    YWidgetList updateList;         ///< not owned: a subset of the widgets
};
