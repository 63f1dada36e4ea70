#include "menus/YCarViewWidget.h"

#include <algorithm>
#include <cmath>

#include "app/YApp.h"
#include "core/YEventQueue.h"
#include "scene/YSceneNode.h"
#include "ui2d/YMousePointer.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kSlice = 0.01f;

float Wrap(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    while (a > kPi)
        a -= kTwoPi;
    while (a < -kPi)
        a += kTwoPi;
    return a;
}

}  // namespace

YCarViewWidget::YCarViewWidget(YApp* a, YView* v) : YAnimWidget(a), owner(a), view(v)
{
    targetYaw = yaw;
    targetPitch = pitch;
    targetDistance = distance;
    releaseTime = Clock();
    releaseYaw = yaw;
    releasePitch = pitch;
    releaseDistance = distance;
}

int32_t YCarViewWidget::GetTypeId() { return kTypeId; }
bool YCarViewWidget::IsKindOf(int32_t typeId) { return typeId == kTypeId || YAnimWidget::IsKindOf(typeId); }

float YCarViewWidget::Clock() const { return owner ? owner->clock : 0.0f; }

void YCarViewWidget::SetModel(const char* name)
{
    if (!name || !owner)
        return;
    if (modelNode) {
        owner->level.RemoveNode(modelNode);
        modelNode = nullptr;
    }
    owner->textures.BeginBatch();
    modelNode = owner->level.LoadObjectInstance(name, 0, false);
    if (modelNode)
        modelNode->ShowSubtree(false);
    owner->textures.EndBatch(1);
}

void YCarViewWidget::RefreshMeshes(int32_t arg)
{
    if (!owner)
        return;
    owner->textures.BeginBatch();
    auto rebuild = [arg](YSceneNode* n) {
        if (!n)
            return;
        n->SetupMeshes(arg, nullptr, true);
        n->InitVisuals();
    };
    if (mode == kOrbit) {
        rebuild(nodeA);
        rebuild(nodeB);
    } else {
        for (const Part& p : parts)
            rebuild(p.node);
    }
    owner->textures.EndBatch(1);
    if (mode == kOrbit) {
        Invalidate();
        Post(kEventPlaneChanged);
    }
}

void YCarViewWidget::ResizeParts(int32_t n)
{
    if (n < 0)
        n = 0;
    if (size_t(n) > parts.capacity())
        parts.reserve((size_t(n) + kPartGrowStep - 1) / kPartGrowStep * kPartGrowStep);
    parts.resize(size_t(n));
}

void YCarViewWidget::SetDragFlag(int32_t which, int32_t value)
{
    int32_t& flag = which ? zooming : rotating;
    if (flag == value)
        return;
    flag = value;
    if (!rotating && !zooming) {
        releaseTime = Clock();
        releaseYaw = yaw;
        releasePitch = pitch;
        releaseDistance = distance;
    }
}

void YCarViewWidget::MoveBy(int32_t dx, int32_t dy)
{
    if (!rotating || !view)
        return;
    yaw += float(dx) * 0.01f;
    pitch += float(dy) * 0.01f;
    const float top = 0.45f * kPi, bottom = freePitch ? -top : 0.0f;
    pitch = std::min(top, std::max(bottom, pitch));
}

void YCarViewWidget::Zoom(int32_t amount)
{
    if (!zooming || !view || amount == 0)
        return;
    distance = std::min(maxDistance, std::max(minDistance, (float(amount) * 0.01f + 1.0f) * distance));
}

bool YCarViewWidget::StripPart(float x, float y, int32_t* part) const
{
    const YRect strip{rect.left, rect.top - 34, rect.right, rect.top - 4};
    const int32_t width = rect.right - rect.left;
    if (!strip.ContainsPoint(x, y) || width <= 0 || parts.empty())
        return false;
    const float f = (float(TruncatedCoord(x)) - float(rect.left)) / float(width) * float(parts.size());
    *part = std::min(static_cast<int32_t>(parts.size()) - 1, std::max(0, TruncatedCoord(f)));
    return true;
}

int32_t YCarViewWidget::OnMouseMove(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    const bool primary = PrimaryDown(pointer, event);
    if (mode == kOrbit) {
        const int32_t dx = event ? static_cast<int32_t>(event->wParam) : 0;
        const int32_t dy = event ? static_cast<int32_t>(event->lParam) : 0;
        if (primary)
            MoveBy(dx, dy);
        else if (pointer && pointer->IsSecondaryDown())
            Zoom(dx);
        if (rotating || zooming)
            *handled = 1;
        return 0;
    }
    if (mode == kCarousel) {
        int32_t part;
        if (primary && StripPart(x, y, &part)) {
            selectedPart = part;
            *handled = 1;
            return 1;
        }
    }
    return 0;
}

int32_t YCarViewWidget::OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y,
                                      int32_t* handled)
{
    if (mode == kOrbit) {
        if (HitTest(x, y) && PrimaryDown(pointer, event) && !*handled) {
            SetDragFlag(0, 1);
            *handled = 1;
        } else {
            SetDragFlag(0, 0);
        }
        return 0;
    }
    if (mode == kCarousel) {
        int32_t part;
        if (StripPart(x, y, &part)) {
            selectedPart = part;
            *handled = 1;
            return 1;
        }
    }
    return 0;
}

int32_t YCarViewWidget::OnMouseOther(YMousePointer*, const YEvent* event, float x, float y, int32_t* handled)
{
    if (mode == kCarousel)
        return 0;
    const bool down = event && event->wParam != 0;
    if (HitTest(x, y) && down && !*handled) {
        SetDragFlag(1, 1);
        *handled = 1;
    } else {
        SetDragFlag(1, 0);
    }
    return 0;
}

float YCarViewWidget::Ease(float value, float target, float smoothed, float maxStep)
{
    if (value == target)
        return value;
    if (target > value)
        return std::min(std::min(value + maxStep, target), smoothed);
    return std::max(std::max(value - maxStep, target), smoothed);
}

void YCarViewWidget::Animate(float dt)
{
    yaw = Wrap(yaw);
    const float h = dt > kSlice ? dt : kSlice;
    // Slices: one, then more while their time has not passed h (bounded).
    const int32_t slices = std::min(1000, static_cast<int32_t>(h / kSlice) + 1);
    const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    selectedPart = parts.empty() ? 0 : std::min(selectedPart, static_cast<int32_t>(parts.size()) - 1);

    if (mode == kCarousel) {
        for (int32_t s = 0; s < slices; ++s) {
            carouselOffset += (-float(selectedPart) * partSpacing - carouselOffset) * 0.04f;
            for (size_t i = 0; i < parts.size(); ++i)
                parts[i].weight += ((int32_t(i) == selectedPart ? 1.0f : 0.0f) - parts[i].weight) * 0.02f;
        }
        return;
    }
    // Smoothed pitch, distance and yaw toward their goals, then each value
    // moves by at most its rate and never past its smoothed value.
    auto ease = [&](float factor, float goalPitch, float goalDistance, const float* goalYaw) {
        float sp = pitch, sd = distance, sy = yaw;
        for (int32_t s = 0; s < slices; ++s) {
            sp += (goalPitch - sp) * factor;
            sd += (goalDistance - sd) * factor;
            if (goalYaw)
                sy = Wrap(sy + Wrap(*goalYaw - sy) * factor);
        }
        pitch = Ease(pitch, goalPitch, sp, 0.5f * step);
        distance = Ease(distance, goalDistance, sd, 5.5f * step);
        if (goalYaw) {
            // Along the shorter way: measured from the current yaw.
            const float target = yaw + Wrap(*goalYaw - yaw), smoothed = yaw + Wrap(sy - yaw);
            yaw = Wrap(Ease(yaw, target, smoothed, 5.5f * step));
        }
    };
    if (mode == kFlyTo) {
        ease(0.1f, targetPitch, targetDistance, &targetYaw);
        return;
    }
    if (mode != kOrbit || rotating || zooming || !autoTurn || freePitch)
        return;
    const float e = Clock() - releaseTime - 1.0f;
    if (!(e > 0.0f))
        return;
    yaw = Wrap(releaseYaw + 0.3f * e);
    ease(0.04f, kPi * 0.05f, 17.0f, nullptr);
    Invalidate();
    Post(kEventPlaneChanged);
}
