/*
 * Lets an ordinary widget be moved, faded and clicked as a sprite by passing animation, drawing,
 * pointer events and state on to it. Pointer positions go through the inverse transform first, so
 * the target works in its own coordinates. The target must be in place before a state is read,
 * because reading fills an existing widget.
 */
#include "ui2d/YAnimSpriteItem.h"

#include "ui2d/YWidgetState.h"

YAnimSpriteItem::YAnimSpriteItem(YWidgetHost* a) : YAnimSprite(a) {}
YAnimSpriteItem::YAnimSpriteItem(YWidgetHost* a, YWidget* w) : YAnimSprite(a) { SetTarget(w); }
// The target must come from new and have no other owner.
YAnimSpriteItem::~YAnimSpriteItem() { delete target; }

int32_t YAnimSpriteItem::GetTypeId() { return 52; }
bool YAnimSpriteItem::IsKindOf(int32_t typeId) { return typeId == 52 || YAnimSprite::IsKindOf(typeId); }

// The rectangle is copied once; later changes to the target's rectangle do not reach the item.
void YAnimSpriteItem::SetTarget(YWidget* w)
{
    target = w;
    YRect r;
    if (w)
        w->CopyRect(&r);
    SetRect(&r);
}

void YAnimSpriteItem::Animate(float dt)
{
    YAnimSprite::Animate(dt);
    // The type test guards the downcast; a target that is not animated is still drawn.
    if (target && target->IsKindOf(5))
        static_cast<YAnimWidget*>(target)->Animate(dt);
}

int32_t YAnimSpriteItem::DrawContent() { return target ? target->Draw() : 0; }

int32_t YAnimSpriteItem::OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    float lx, ly;
    // Moves are passed on at any opacity, unlike the button and other events below.
    if (!target || !ToLocal(x, y, &lx, &ly))
        return 0;
    return target->OnMouseMove(pointer, event, lx, ly, handled);
}

int32_t YAnimSpriteItem::OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    float lx, ly;
    // The order matters: ToLocal evaluates the track, so alpha is tested at the present clock.
    // Blinking is not counted.
    if (!target || !ToLocal(x, y, &lx, &ly) || !(current.alpha > 0.1f))
        return 0;
    return target->OnMouseButton(pointer, event, lx, ly, handled);
}

int32_t YAnimSpriteItem::OnMouseOther(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    float lx, ly;
    if (!target || !ToLocal(x, y, &lx, &ly) || !(current.alpha > 0.1f))
        return 0;
    return target->OnMouseOther(pointer, event, lx, ly, handled);
}

int32_t YAnimSpriteItem::GetStateSize()
{
    // The 4 bytes are the child's type id, written as -1 when there is no target.
    return YAnimSprite::GetStateSize() + 4 + (target ? target->GetStateSize() : 0);
}

void YAnimSpriteItem::WriteState(YStateWriter& out)
{
    WriteSprite(out);
    WriteChild(out, target);
}

void YAnimSpriteItem::ReadState(YStateReader& in)
{
    ReadSprite(in);
    ReadChild(in, target);
}
