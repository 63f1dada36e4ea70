/*
 * Draws a 3D vehicle inside a 2D menu and moves the camera round it. SetCar and SetModel load
 * scene nodes into the level and leave them hidden; Draw shows them, places the camera, renders
 * and hides them again. The mouse handlers change yaw, pitch and distance, or selectedPart in the
 * carousel, while Animate moves the same values over time. SetDragFlag joins the two: while a drag
 * flag is set Animate leaves the orbit alone, and clearing the last flag stamps the pose from
 * which the idle turn starts.
 */
#include "menus/YCarViewWidget.h"

#include <algorithm>
#include <cmath>

#include "core/YConfig.h"
#include "core/YEventQueue.h"
#include "core/YMath.h"
#include "core/YVec3.h"
#include "menus/YMenuHost.h"
#include "race/YMissionDesc.h"
#include "race/YRaceSession.h"
#include "render/YRend.h"
#include "render/YTextureManager.h"
#include "scene/YLevel.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"
#include "ui2d/YCanvas.h"
#include "ui2d/YMousePointer.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kSlice = 0.01f;

// Brings an angle into -pi to pi by whole turns, so 4.0 becomes about -2.28. A non-finite angle
// becomes 0, since the loops could not bring an infinity into range.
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

YCarViewWidget::YCarViewWidget(YMenuHost* a, YView* v) : YAnimWidget(a ? a->WidgetHost() : nullptr), owner(a), view(v)
{
    ReadAmbient();
}

YCarViewWidget::YCarViewWidget(YMenuHost* a, const YRect& r)
    : YAnimWidget(a ? a->WidgetHost() : nullptr), owner(a), view(nullptr)
{
    SetRect(&r);
    if (owner && owner->Renderer())
        owner->Renderer()->firstOptionSwitch = 0;
    ReadAmbient();
    if (!owner)
        return;
    YLevel& level = owner->Level();
    if (!level.LightNode())
        level.CreateGlobalLight();
    view = level.CreateView(nullptr);
    SetupView(view, r);
    YLevelEnv& env = owner->Session().levelEnv;
    FreeOwnedString(&env.skyName);
    env.skyName = StrDup("sky_01");
    for (int k = 0; k < 3; ++k)
        env.baseAmbient[k] = env.ambient[k];
}

void YCarViewWidget::ReadAmbient()
{
    // The goals and the release pose start equal to the current pose, and the idle turn's
    // one-second wait counts from construction.
    targetYaw = yaw;
    targetPitch = pitch;
    targetDistance = distance;
    releaseTime = Clock();
    releaseYaw = yaw;
    releasePitch = pitch;
    releaseDistance = distance;
    autoTurnTime = releaseTime;
    if (!owner)
        return;
    YConfig* cfg = owner->Config();
    if (cfg) {
        cfg->GetVec3At("menu", "carView", "ambient", 0.1f, 0.1f, 0.1f, owner->Session().levelEnv.ambient);
        heightOffset = cfg->GetFloat2("menu", "carView", "offsetZ", 0.0f);
    }
    // The preview car shows no lamp beams or glows.
    owner->Session().levelEnv.values[kEnvLightBeams] = 0.0f;
    owner->Session().levelEnv.values[kEnvLightBeams + 1] = 1.0f;
}

YCarViewWidget::~YCarViewWidget()
{
    if (!owner)
        return;
    owner->ClearCarPreviewFlag();
    RemoveCar();
    if (modelNode)
        owner->Level().RemoveNode(modelNode);
    if (YConfig* cfg = owner->Config()) {
        cfg->SetFloat2("menu", "carView", "yaw", pitch * 180.0f / kPi);
        cfg->SetFloat2("menu", "carView", "dist", distance);
        cfg->SetFloat2("menu", "carView", "rot", yaw);
    }
}

void YCarViewWidget::StartTurn(int32_t flag)
{
    autoTurn = flag;
    autoTurnTime = Clock();
}

void YCarViewWidget::SetupView(YView* v, const YRect& r)
{
    if (!v)
        return;
    v->SetViewport(r.left, r.top, r.right, r.bottom);
    v->SetCameraMode(0);
    v->SetPosition(0.0f, 0.0f, -10.0f);
    v->SetOrientation(0, 0, 0);
    v->SetFov(20.0f);
    YMatrix34 identity;
    identity.SetIdentity();
    v->SetCameraMatrix(identity);
}

int32_t YCarViewWidget::GetTypeId() { return kTypeId; }
bool YCarViewWidget::IsKindOf(int32_t typeId) { return typeId == kTypeId || YAnimWidget::IsKindOf(typeId); }

float YCarViewWidget::Clock() const { return owner ? owner->AppClock() : 0.0f; }

void YCarViewWidget::SetModel(const char* name)
{
    if (!name || !owner)
        return;
    // The old model goes first, so a name that fails to load leaves modelNode null and not
    // pointing at a removed node.
    if (modelNode) {
        owner->Level().RemoveNode(modelNode);
        modelNode = nullptr;
    }
    owner->Textures()->BeginBatch();
    modelNode = owner->Level().LoadObjectInstance(name, 0, false);
    if (modelNode)
        modelNode->ShowSubtree(false);
    owner->Textures()->EndBatch(1);
}

void YCarViewWidget::RemoveCar()
{
    for (YSceneNode** n : {&nodeA, &nodeB}) {
        if (*n && owner)
            owner->Level().RemoveNode(*n);
        *n = nullptr;
    }
}

// Loads the model twice, for the car and for its reflection, and treats both alike so that they
// match. Either load may fail on its own, so each later step tests its node.
void YCarViewWidget::SetCar(const char* model, int32_t variant, float groundHeight)
{
    if (!model || !owner)
        return;
    owner->Textures()->BeginBatch();
    RemoveCar();
    nodeA = owner->Level().LoadObjectInstance(model, variant, false);
    nodeB = owner->Level().LoadObjectInstance(model, variant, false);
    const bool guns = owner->Session().currentMission.IntValue(kMisCarWithGuns) != 0;
    for (YSceneNode* n : {nodeA, nodeB}) {
        if (!n)
            continue;
        if (YSceneNode* s = n->FindByName("stabilize"))
            s->Detach(false);
        if (!guns) {
            if (YSceneNode* k = n->FindByName("kesh")) {
                k->Detach(false);
                owner->Level().RemoveNode(k);
            }
        }
        n->SetupMeshes(variant, nullptr, true);
        n->InitVisuals();
    }
    // The wheels stand on the floor: half the wheel's height less its
    // node's vertical offset, the smaller of the front and back.
    float h = groundHeight;
    // -1 asks for a measured height. With a wheel box from -0.3 to 0.3 and a node offset of -0.2,
    // a is 0.5 * 0.6 + 0.2 = 0.5; a back wheel giving 0.55 leaves h at 0.5. A missing wheel or
    // visual, or a non-finite result, keeps 1.0.
    if (h == -1.0f) {
        h = 1.0f;
        YSceneNode* lf = nodeA ? nodeA->FindByName("LF") : nullptr;
        YSceneNode* lb = nodeA ? nodeA->FindByName("LB") : nullptr;
        YObject* vf = lf ? lf->GetActiveVisual() : nullptr;
        YObject* vb = lb ? lb->GetActiveVisual() : nullptr;
        if (vf && vb) {
            const float a = 0.5f * (vf->box.max[2] - vf->box.min[2]) - lf->local.m[11];
            const float b = 0.5f * (vb->box.max[2] - vb->box.min[2]) - lb->local.m[11];
            if (std::isfinite(a) && std::isfinite(b))
                h = std::min(a, b);
        }
    }
    if (nodeA) {
        YMatrix34 m;
        m.SetIdentity();
        m.m[11] = h;
        nodeA->SetTransform(m);
        nodeA->ShowSubtree(false);
    }
    if (nodeB) {
        // Half a turn about the second axis: upside down under the floor.
        YMatrix34 m;
        m.SetIdentity();
        // A point at height z in the model lands at -z - h. Wheel bottoms at -h therefore reach
        // height 0, as they do in nodeA, and the two cars touch at the floor.
        m.m[0] = -1.0f;
        m.m[8] = -1.0f;
        m.m[11] = -h;
        nodeB->SetTransform(m);
        nodeB->ShowSubtree(false);
    }
    owner->Textures()->EndBatch(1);
    Invalidate();
    Post(kEventPlaneChanged);
}

// Builds an orbit camera: d points from the centre to the camera, and right and up complete the
// axes. At yaw 0, pitch 0.05 pi, distance 17 and no height offset, the position is about (0, 16.8,
// 3.7). view and owner are used without a test, because Draw has checked them.
void YCarViewWidget::PlaceCamera()
{
    float d[3] = {std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch)};
    const auto normalise = [](float v[3]) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l > 0.0f && std::isfinite(l))
            for (int k = 0; k < 3; ++k)
                v[k] /= l;
    };
    normalise(d);
    // right has no third component, so the camera does not roll. It would have no length for a
    // vertical d, which the pitch limit in MoveBy stays clear of.
    float right[3] = {-d[1], d[0], 0.0f};
    normalise(right);
    float up[3];
    yvec3::Cross(d, right, up);
    normalise(up);
    YMatrix34 cam{};
    for (int k = 0; k < 3; ++k) {
        cam.m[k] = right[k];
        cam.m[3 + k] = up[k];
        cam.m[6 + k] = d[k];
        cam.m[9 + k] = d[k] * distance;
    }
    cam.m[11] += heightOffset + 1.0f;
    view->SetCameraMatrix(cam);
    view->SetPosition(cam.m[9], cam.m[10], cam.m[11]);
    if (!owner->Level().LightNode())
        return;
    float l[3] = {d[0] + 0.2f, d[1], d[2] + 0.2f};
    const float r = FastInverseSqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    for (int k = 0; k < 3; ++k)
        owner->Session().levelEnv.lightDir[k] = l[k] * r;
    for (YSceneNode* n : {nodeA, nodeB})
        if (n)
            n->UpdateWorldMatrix(nullptr);
}

int32_t YCarViewWidget::Draw()
{
    if (!visible || !view || !owner)
        return 0;
    YRend* r = owner->Renderer();
    YCanvas& canvas = owner->Canvas();
    // The widget's corners through the plane's transform, on the screen.
    const float* t = canvas.TopTransform().matrix;
    const auto map = [t](float x, float y, float* ox, float* oy) {
        *ox = t[0] * x + t[1] * y + t[3];
        *oy = t[4] * x + t[5] * y + t[7];
    };
    float x0, y0, x1, y1;
    map(float(rect.left), float(rect.top), &x0, &y0);
    map(float(rect.right), float(rect.bottom), &x1, &y1);
    // Keeps the viewport inside 800 by 600 and turns a non-finite coordinate into 0 before the
    // integer conversion. Edges at 500 and 900 become 500 and 800; a widget wholly outside
    // collapses to an empty rectangle and is skipped below.
    const auto clamp = [](float v, float hi) { return std::isfinite(v) ? std::min(hi, std::max(0.0f, v)) : 0.0f; };
    const int32_t left = int32_t(clamp(std::min(x0, x1), 800.0f)), right = int32_t(clamp(std::max(x0, x1), 800.0f));
    const int32_t top = int32_t(clamp(std::min(y0, y1), 600.0f)), bottom = int32_t(clamp(std::max(y0, y1), 600.0f));
    if (!r)
        return 1;
    r->SetRenderState(kStateMultisample, 1);
    if (right <= left || bottom <= top) {
        r->SetRenderState(kStateMultisample, 0);
        return 1;
    }
    // The 2D pass is finished before the scene is rendered and begun again after it, with the
    // canvas transform switched off in between, so that later widgets can go on drawing in 2D.
    r->Finish(0);
    canvas.SetUseTransform(0);
    for (YSceneNode* n : {nodeA, nodeB, modelNode})
        if (n)
            n->ShowSubtree(true);
    view->SetViewport(left, top, right, bottom);
    PlaceCamera();
    owner->Level().RenderPreview(view);
    for (YSceneNode* n : {nodeA, nodeB, modelNode})
        if (n)
            n->ShowSubtree(false);
    canvas.SetUseTransform(1);
    r->Begin2D(0);
    r->SetRenderState(kStateMultisample, 0);
    return 1;
}

void YCarViewWidget::RefreshMeshes(int32_t arg)
{
    if (!owner)
        return;
    owner->Textures()->BeginBatch();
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
    owner->Textures()->EndBatch(1);
    if (mode == kOrbit) {
        Invalidate();
        Post(kEventPlaneChanged);
    }
}

void YCarViewWidget::ResizeParts(int32_t n)
{
    if (n < 0)
        n = 0;
    // Capacity grows in steps of four: 5 parts reserve (5 + 3) / 4 * 4 = 8, so a sixth needs no
    // new allocation.
    if (size_t(n) > parts.capacity())
        parts.reserve((size_t(n) + kPartGrowStep - 1) / kPartGrowStep * kPartGrowStep);
    parts.resize(size_t(n));
}

// An unchanged flag returns early, because the mouse handlers also clear flags that are already
// clear, and each such call would restart the one-second wait. The pose is stamped once both drags
// have ended.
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

// Turns 0.01 radian per unit of motion, so 100 units give 1 radian. Pitch stops at 0.45 pi (81
// degrees) above and at 0 below, unless freePitch allows the same angle downwards. Yaw stays
// unwrapped until Animate runs.
void YCarViewWidget::MoveBy(int32_t dx, int32_t dy)
{
    if (!rotating || !view)
        return;
    yaw += float(dx) * 0.01f;
    pitch += float(dy) * 0.01f;
    const float top = 0.45f * kPi, bottom = freePitch ? -top : 0.0f;
    pitch = std::min(top, std::max(bottom, pitch));
}

// Scales the distance, so a step counts for more from far away: amount 10 takes 15 to 16.5, while
// 50 would give 22.5 and stops at 18.
void YCarViewWidget::Zoom(int32_t amount)
{
    if (!zooming || !view || amount == 0)
        return;
    distance = std::min(maxDistance, std::max(minDistance, (float(amount) * 0.01f + 1.0f) * distance));
}

// The strip lies 4 to 34 units above the widget. With left 100, width 400 and four parts, x 310
// gives 2.1 and so part 2; x 500 gives 4.0 and is held to part 3. part is written only when the
// result is true.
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

int32_t YCarViewWidget::OnMouseButton(YMousePointer* pointer, const YEvent* event, float x, float y, int32_t* handled)
{
    if (mode == kOrbit) {
        // A press starts the orbit only inside the widget and while the event is still free. Other
        // button events, such as a release outside the rectangle, end it.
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

// Moves value toward target by the smallest of three steps: to the target, to the smoothed value,
// or by maxStep. From 1.0 to 2.0 with smoothed 1.3 and maxStep 0.2 the result is 1.2. The falling
// case mirrors this with max.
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
    // A dt of 0.016 gives two slices and 0.025 gives three, so the smoothing keeps a similar pace
    // at different frame rates.
    const float h = dt > kSlice ? dt : kSlice;
    // Slices: one, then more while their time has not passed h (bounded).
    const int32_t slices = std::min(1000, static_cast<int32_t>(h / kSlice) + 1);
    const float step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    selectedPart = parts.empty() ? 0 : std::min(selectedPart, static_cast<int32_t>(parts.size()) - 1);

    if (mode == kCarousel) {
        for (int32_t s = 0; s < slices; ++s) {
            // Part 2 at spacing 2.5 wants an offset of -5.0. Each slice closes 4% of that gap,
            // while the weights close 2% of theirs, toward 1 for the chosen part and 0 for the
            // rest.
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
            // target may lie beyond pi: from yaw 3.0 to goal -3.0 the way is +0.28, so target is
            // 3.28, and the outer Wrap brings the result back into range.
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
    // Computed from the release pose, not added up per frame. Released at yaw 1.0 and clock 20,
    // the car rests until 21, and at 23 yaw is 1.0 + 0.3 * 2 = 1.6. Pitch and distance ease back
    // to their initial values meanwhile.
    yaw = Wrap(releaseYaw + 0.3f * e);
    ease(0.04f, kPi * 0.05f, 17.0f, nullptr);
    Invalidate();
    Post(kEventPlaneChanged);
}
