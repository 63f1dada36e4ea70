/*
 * Holds a list of child widgets and acts on them as one sprite. Drawing, animation, mouse events
 * and saved state all run through the children in the order they were appended. Mouse points are
 * first converted by ToLocal, so children see the group's own coordinates. The group owns its
 * children: Clear and the destructor delete them.
 */
#include "ui2d/YSpriteGroup.h"

#include "ui2d/YAnimSpriteItem.h"
#include "ui2d/YTextLabel.h"
#include "ui2d/YWidgetHost.h"
#include "ui2d/YWidgetState.h"

YSpriteGroup::YSpriteGroup(YWidgetHost* a) : YAnimSprite(a) {}
YSpriteGroup::~YSpriteGroup() { DeleteChildren(); }

int32_t YSpriteGroup::GetTypeId() { return 72; }
bool YSpriteGroup::IsKindOf(int32_t typeId) { return typeId == 72 || YAnimSprite::IsKindOf(typeId); }

void YSpriteGroup::DeleteChildren()
{
    while (!children.empty()) {
        delete children.back();
        children.pop_back();
    }
}

void YSpriteGroup::Clear() { DeleteChildren(); }

int32_t YSpriteGroup::Append(YWidget* w)
{
    // Null is refused with -1; otherwise the group takes ownership and returns the child's index.
    if (!w)
        return -1;
    children.push_back(w);
    return static_cast<int32_t>(children.size() - 1);
}

YAnimSpriteItem* YSpriteGroup::AddChild(YWidget* w, int32_t value)
{
    YAnimSpriteItem* item = new YAnimSpriteItem(app);
    item->userValue = value;
    item->SetTarget(w);
    // The new item joins the list, not w itself, which is reached through the item.
    Append(item);
    return item;
}

YTextLabel* YSpriteGroup::AddTextLabel(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* text,
                                       int32_t alignment)
{
    const YRect r{left, top, right, bottom};
    YTextLabel* label = new YTextLabel(app, &r, text, alignment);
    label->SetFont(320, -1);
    label->SetColor(app ? app->MenuColorWhite() : 0xFFFFFF);
    Append(label);
    return label;
}

void YSpriteGroup::Animate(float dt)
{
    YAnimSprite::Animate(dt);
    for (YWidget* c : children)
        if (c && c->IsKindOf(5))
            static_cast<YAnimWidget*>(c)->Animate(dt);
}

int32_t YSpriteGroup::DrawContent()
{
    // Later children are drawn over earlier ones.
    for (YWidget* c : children)
        if (c)
            c->Draw();
    return 0;
}

int32_t YSpriteGroup::OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    float lx, ly;
    // Written as a negated >= so that a NaN alpha is refused too, along with a nearly invisible
    // group.
    if (!ToLocal(x, y, &lx, &ly) || !(current.alpha >= 0.1f))
        return 0;
    int32_t any = 0;
    // Does not stop at the first taker, so every child can update its hover state.
    for (YWidget* c : children)
        if (c && c->OnMouseMove(pointer, event, lx, ly, handled))
            any = 1;
    return any;
}

int32_t YSpriteGroup::OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    float lx, ly;
    if (!ToLocal(x, y, &lx, &ly) || !(current.alpha >= 0.1f))
        return 0;
    // Only a nonzero return ends the loop. A child that sets handled but returns 0 lets the later
    // ones see the event with the flag set.
    for (YWidget* c : children)
        if (c && c->OnMouseButton(pointer, event, lx, ly, handled))
            return 1;
    return 0;
}

int32_t YSpriteGroup::OnMouseOther(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    float lx, ly;
    // Unlike the other two handlers, this one does not look at alpha.
    if (!ToLocal(x, y, &lx, &ly))
        return 0;
    for (YWidget* c : children)
        if (c && c->OnMouseOther(pointer, event, lx, ly, handled))
            return 1;
    return 0;
}

int32_t YSpriteGroup::GetStateSize()
{
    // Four bytes for the count and four per child, null or not: children of 10 bytes and null add
    // 4 + 14 + 4 = 22.
    int32_t n = YAnimSprite::GetStateSize() + 4;
    for (YWidget* c : children)
        n += 4 + (c ? c->GetStateSize() : 0);
    return n;
}

void YSpriteGroup::WriteState(YStateWriter& out)
{
    WriteSprite(out);
    out.I32(static_cast<int32_t>(children.size()));
    for (YWidget* c : children)
        WriteChild(out, c);
}

void YSpriteGroup::ReadState(YStateReader& in)
{
    ReadSprite(in);
    const int32_t count = in.I32();
    // Reading creates no children, so the group must already hold the same number, in the order
    // they were written; any other count fails the reader.
    if (!in.ok || count != static_cast<int32_t>(children.size())) {
        in.Fail();
        return;
    }
    for (YWidget* c : children)
        ReadChild(in, c);
}
