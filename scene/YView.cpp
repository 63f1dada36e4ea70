/*
 * Holds one camera with its field of view and viewport, and derives from them the clip planes for
 * culling and the view matrix for drawing. Update builds the planes, from the camera or from a
 * matrix passed in; Setup inverts the camera into viewMatrix, picks the near plane and empties the
 * glow list. PlaceOverlayNode and DrawOverlay read viewMatrix, so Setup has to come first after a
 * camera change, and glows are added after it. Flares live longer: they sit in a fixed set of
 * records that move between an active and a free list until they are retired.
 */
#include "scene/YView.h"

#include <cmath>

#include "core/YVec3.h"
#include "render/YRend.h"
#include "scene/YNodePool.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneNode.h"
#include "scene/YViewOwner.h"

namespace {

constexpr float kPi = 3.14159265358979f;

/// out = a·b of the 3x3 rotations, row-major; translation of out unchanged.
void MultiplyRotation3(YMatrix34& out, const YMatrix34& a, const YMatrix34& b)
{
    // The product is gathered in a local array because out may be one of the operands, as in
    // MoveCamera, where m is both.
    float r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = a.m[3 * i] * b.m[j] + a.m[3 * i + 1] * b.m[3 + j] + a.m[3 * i + 2] * b.m[6 + j];
    for (int i = 0; i < 9; ++i)
        out.m[i] = r[i];
}

// For a pure rotation the transpose is the inverse, so this turns the other way; the translation
// is copied unchanged.
YMatrix34 Transposed(const YMatrix34& m)
{
    YMatrix34 t = m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.m[3 * i + j] = m.m[3 * j + i];
    return t;
}

bool Finite(const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

void SetRows(YMatrix34& m, float a0, float a1, float a2, float b0, float b1, float b2, float c0, float c1, float c2)
{
    const float r[9] = {a0, a1, a2, b0, b1, b2, c0, c1, c2};
    for (int i = 0; i < 9; ++i)
        m.m[i] = r[i];
}

/// Cosine and sine of a 16-bit angle, exact at the quarter turns.
void AngleCosSin(int angle, float& c, float& s)
{
    // A full turn is 65536 units and the mask wraps negative angles: -16384 becomes 49152. The top
    // two bits pick the quadrant and the low 14 the angle within it. Here that is quadrant 3 with
    // remainder 0, giving cosine 0 and sine -1 without rounding error.
    const int a = angle & 0xffff;
    const double r = (a & 0x3fff) * (2.0 * 3.14159265358979323846 / 65536.0);
    const float cr = static_cast<float>(std::cos(r)), sr = static_cast<float>(std::sin(r));
    switch (a >> 14) {
    case 0:
        c = cr;
        s = sr;
        break;
    case 1:
        c = -sr;
        s = cr;
        break;
    case 2:
        c = -cr;
        s = -sr;
        break;
    default:
        c = sr;
        s = -cr;
        break;
    }
}

}  // namespace

// a0 turns about x, a1 about y and a2 about z, combined as the product z·x·y of row-major
// matrices. With only a2 = 16384 the rows become (0, 1, 0), (-1, 0, 0), (0, 0, 1).
YMatrix34 RotationFromAngles(int a0, int a1, int a2)
{
    float c0, s0, c1, s1, c2, s2;
    AngleCosSin(a0, c0, s0);
    AngleCosSin(a1, c1, s1);
    AngleCosSin(a2, c2, s2);
    YMatrix34 m{};
    SetRows(m, s1 * s0 * s2 + c2 * c1, s2 * c0, c1 * s0 * s2 - c2 * s1,  //
            s1 * s0 * c2 - s2 * c1, c2 * c0, c1 * s0 * c2 + s2 * s1,     //
            s1 * c0, -s0, c1 * c0);
    return m;
}

// The axis must have unit length, or the result is no rotation. Theta is in radians, unlike the
// 16-bit angles of RotationFromAngles, but the sense of turning is the same: about z the first row
// is (cos, sin, 0).
YMatrix34 AxisAngleRotation(const float axis[3], float theta)
{
    const float x = axis[0], y = axis[1], z = axis[2];
    const float c = std::cos(theta), s = std::sin(theta), k = 1.0f - c;
    YMatrix34 m{};
    SetRows(m, x * x + (1 - x * x) * c, x * y * k + z * s, x * z * k - y * s,  //
            x * y * k - z * s, y * y + (1 - y * y) * c, y * z * k + x * s,     //
            x * z * k + y * s, y * z * k - x * s, z * z + (1 - z * z) * c);
    return m;
}

// The starting camera looks along -z, since forward is the negated third row. Update gives the
// planes valid values before the first test, and InitFlares has to run before AddFlare can find a
// free record.
YView::YView(YSceneHost* h) : host(h)
{
    camera = RotationFromAngles(0, 0, 16384);
    Update(0.0f, 750.0f, nullptr);
    InitFlares();
}

// The view owns its overlay node; setting null detaches it and frees it through its pool.
YView::~YView() { SetOverlayNode(nullptr); }

bool YView::SetFov(float degrees)
{
    if (!std::isfinite(degrees))
        return false;
    fov = degrees;
    return true;
}

void YView::SetViewport(int left, int top, int right, int bottom) { viewport = {left, top, right, bottom}; }

// A position that is not finite is refused and the old one kept. A valid one also overwrites
// lastPosition, so the two agree after a jump.
bool YView::SetPosition(float x, float y, float z)
{
    const float p[3] = {x, y, z};
    if (!Finite(p, 3))
        return false;
    for (int k = 0; k < 3; ++k)
        camera.m[9 + k] = lastPosition[k] = p[k];
    weatherReset = 1;
    return true;
}

float* YView::GetPosition(float out[3]) const
{
    for (int k = 0; k < 3; ++k)
        out[k] = camera.m[9 + k];
    return out;
}

// Replaces rotation and position together, but unlike SetPosition leaves lastPosition and
// weatherReset as they are.
bool YView::SetCameraMatrix(const YMatrix34& m)
{
    if (!Finite(m.m, 12))
        return false;
    camera = m;
    return true;
}

// Modes 0, 7 and 14 also reset the pose and field of view; other modes keep the current camera.
// Mode 0 looks along +y from height 20, modes 7 and 14 straight down -z.
void YView::SetCameraMode(int mode)
{
    cameraMode = mode;
    weatherReset = 1;
    switch (mode) {
    case 7:
    case 14:
        camera.SetIdentity();
        camera.m[11] = mode == 7 ? 20.0f : 0.0f;
        fov = 90.0f;
        break;
    case 0:
        SetRows(camera, 1, 0, 0, 0, 0, 1, 0, -1, 0);
        camera.m[9] = camera.m[10] = 0.0f;
        camera.m[11] = 20.0f;
        fov = 90.0f;
        break;
    default:
        break;
    }
}

void YView::MoveCamera(float a, float b)
{
    if (a == 0.0f && b == 0.0f)
        return;
    if (!std::isfinite(a) || !std::isfinite(b))
        return;
    a *= 0.2f;
    b *= 0.2f;
    // The move is worked out on copies, so a result that is not finite can be dropped with the
    // camera untouched. r0, r1 and r2 point into the old camera and keep its axes while m changes.
    YMatrix34 m = camera;
    float f = fov;
    const float* r0 = &camera.m[0];
    const float* r1 = &camera.m[3];
    const float* r2 = &camera.m[6];
    float* t = &m.m[9];
    switch (cameraMode) {
    case 1: {
        const float zAxis[3] = {0, 0, 1}, xAxis[3] = {1, 0, 0};
        const YMatrix34 rz = AxisAngleRotation(zAxis, a * 0.01f);
        const YMatrix34 rx = AxisAngleRotation(xAxis, b * 0.01f);
        // A factor on the left turns about the camera's own axis, one on the right about the
        // world's. So b pitches around the camera's x axis while a swings around the world's
        // vertical.
        MultiplyRotation3(m, Transposed(rx), m);
        MultiplyRotation3(m, m, Transposed(rz));
        break;
    }
    case 3: {
        float h[3] = {r0[0], r0[1], 0.0f};
        float n[3] = {r2[0], r2[1], r2[2]};
        yvec3::Normalize(h);
        yvec3::Normalize(n);
        for (int k = 0; k < 3; ++k)
            t[k] += 2.0f * a * h[k] + 2.0f * b * n[k];
        break;
    }
    case 4:
        t[2] += 3.0f * b;
        break;
    case 5:
    case 12:
        // The input acts as a percentage, ten times finer here than in mode 19: a raw a of 50 is
        // scaled to 10 and takes 90 degrees to 90.9 here, but to 99 there.
        f = fov * (100.0f + 0.1f * a) * 0.01f;
        break;
    case 19:
        f = fov * (100.0f + a) * 0.01f;
        break;
    case 8:
    case 15:
    case 9:
    case 16: {
        // Inputs become 16-bit angle units: a raw a of 5 is scaled to 1 and turns by 100 units,
        // about 0.55 degrees. The cast drops fractions, so a raw 0.04 turns nothing.
        const bool tilt = cameraMode == 8 || cameraMode == 15;
        const YMatrix34 turn = tilt
                                   ? RotationFromAngles(static_cast<int>(-100.0f * b), static_cast<int>(-100.0f * a), 0)
                                   : RotationFromAngles(0, 0, static_cast<int>(100.0f * a));
        MultiplyRotation3(m, turn, camera);
        break;
    }
    case 10:
        for (int k = 0; k < 3; ++k)
            t[k] = a * r0[k] + b * r2[k];
        break;
    case 11:
        for (int k = 0; k < 3; ++k)
            t[k] = b * r1[k];
        break;
    case 17:
        for (int k = 0; k < 3; ++k)
            t[k] = a * r0[k] - b * r1[k];
        break;
    case 18:
        for (int k = 0; k < 3; ++k)
            t[k] = b * r2[k];
        break;
    default:
        return;
    }
    if (!Finite(m.m, 12) || !std::isfinite(f))
        return;
    camera = m;
    fov = f;
}

void YView::SetOverlayOffset(float x, float y, float z)
{
    overlayOffset[0] = x;
    overlayOffset[1] = y;
    overlayOffset[2] = z;
}

// Takes ownership of the node and frees the one before it; passing the current node again only
// resets its state. The node stays hidden until DrawOverlay shows it for its own pass.
void YView::SetOverlayNode(YSceneNode* node)
{
    if (overlayNode && overlayNode != node) {
        overlayNode->Detach(false);
        YNodePool* pool = overlayNode->Pool();
        pool->Free(overlayNode);
    }
    overlayNode = node;
    overlayState = 0;
    if (node) {
        node->flags |= YSceneNode::kOverlay;
        node->ShowSubtree(false);
    }
}

// A view without an owner index is active whenever it is enabled. Otherwise a special camera wins
// over the mirror checks, and a mirror view on camera 3 follows the partner's setting where there
// is one.
int YView::IsActive()
{
    if (!enabled)
        return 0;
    if (ownerIndex < 0)
        return 1;
    if (playerView && playerView->IsSpecialCamera())
        return 1;
    if (!playerView || !playerView->IsMirrorView() || playerView->CurrentCamera() != 3)
        return 0;
    int show = 0;
    if (playerView->PartnerRearViewShow(&show))
        return show;
    return 1;
}

void YView::Update(float nearOffset, float farDistance, const YMatrix34* matrix)
{
    const YMatrix34& m = matrix ? *matrix : camera;
    const float* r0 = &m.m[0];
    const float* r1 = &m.m[3];
    const float* r2 = &m.m[6];
    const float* pos = &m.m[9];
    const float far = farDistance * inverseZoom;
    // Half the horizontal angle in radians: fov * pi / 360. At 90 degrees t is 1, and a 640 by 480
    // viewport gives tv = 0.75.
    const float t = std::tan(fov * kPi / 360.0f);
    // A viewport without width would divide by zero: square pixels then.
    const int width = viewport.right - viewport.left;
    const float tv =
        width != 0 ? t * static_cast<float>(viewport.bottom - viewport.top) / static_cast<float>(width) : t;

    // q[1] to q[4] run along the frustum's edges: lower left, upper left, upper right, lower
    // right. Crossing neighbours in this order makes the side normals point inward, which
    // TestSphere relies on; swapping a pair would turn its plane inside out.
    float fwd[3], q[5][3];
    for (int k = 0; k < 3; ++k) {
        fwd[k] = -r2[k];
        q[1][k] = fwd[k] - t * r0[k] - tv * r1[k];
        q[2][k] = fwd[k] - t * r0[k] + tv * r1[k];
        q[3][k] = fwd[k] + t * r0[k] + tv * r1[k];
        q[4][k] = fwd[k] + t * r0[k] - tv * r1[k];
    }
    for (int k = 0; k < 3; ++k) {
        clip[kNear].normal[k] = fwd[k];
        clip[kFar].normal[k] = -fwd[k];
    }
    yvec3::Cross(q[1], q[2], clip[kLeft].normal);
    yvec3::Cross(q[3], q[4], clip[kRight].normal);
    yvec3::Cross(q[2], q[3], clip[kTop].normal);
    yvec3::Cross(q[4], q[1], clip[kBottom].normal);
    for (int i : {kLeft, kRight, kTop, kBottom})
        yvec3::Normalize(clip[i].normal);
    for (YClipPlane& p : clip) {
        for (int k = 0; k < 3; ++k)
            p.absNormal[k] = std::fabs(p.normal[k]);
        p.d = yvec3::Dot(p.normal, pos);
    }
    // The far distance counts from the shifted near plane, so the near d must be final first. With
    // the camera at the origin, nearOffset 5 and far 750, the far plane lies 755 ahead and its d
    // is -755.
    clip[kNear].d += nearOffset;
    clip[kFar].d = -(far + clip[kNear].d);

    // What the renderer reads.
    for (int k = 0; k < 3; ++k)
        position[k] = pos[k];
    for (int i = 0; i < kPlaneCount; ++i) {
        for (int k = 0; k < 3; ++k) {
            planes[i][k] = clip[i].normal[k];
            planes[i][3 + k] = clip[i].absNormal[k];
        }
        planes[i][6] = clip[i].d;
    }
}

// Returns 0 for inside, 1 for crossing and 2 for outside; the plane at index 0 is not tested. With
// d = 10 and radius 5, a projection of 4 is outside, 12 crosses and 16 is inside. A crossing does
// not end the loop, since a later plane may still exclude the sphere.
int YView::TestSphere(const float centre[3], float radius) const
{
    int result = 0;
    for (int i = 1; i < kPlaneCount; ++i) {
        const float s = yvec3::Dot(clip[i].normal, centre);
        if (s < clip[i].d - radius)
            return 2;
        if (s <= clip[i].d + radius)
            result = 1;
    }
    return result;
}

void YView::Setup(int flag)
{
    YRend* rend = host ? host->Renderer() : nullptr;
    if (rend)
        rend->DrawOverlay2D(&viewport, flag, 0, screenEffect);
    YMatrix34::Inverse(viewMatrix, camera);
    nearPlane = 0.2f;
    if (host && host->RendSettings().depth16 && host->IsRaceRunning()) {
        // A farther near plane leaves more depth precision for the distance, but would cut into a
        // car close to the camera. It therefore starts at 2.0 and moves in for the nearest car:
        // one 5 units away gives 1.0, one at 4.1 is held at 0.2.
        nearPlane = 2.0f;
        float cars[8][3];
        const int n = host->PlayerCarOrigins(cars, 8);
        for (int i = 0; i < n && i < 8; ++i) {
            float p[3];
            viewMatrix.TransformPoint(cars[i], p);
            float d = std::sqrt(yvec3::Dot(p, p)) - 4.0f;
            d = d < 0.2f ? 0.2f : d > 2.0f ? 2.0f : d;  // a NaN distance keeps 2.0
            if (d < nearPlane)
                nearPlane = d;
        }
    }
    if (rend)
        rend->SetView3D(&viewport, fov, nearPlane, &viewMatrix);
    glowCount = 0;
}

void YView::PlaceOverlayNode()
{
    if (!overlayNode)
        return;
    // The anchor is in camera space, where -z is ahead: 160 up and 1000 in front. The split-screen
    // layouts change its height and distance.
    float anchor[3] = {0.0f, 160.0f, -1000.0f};
    switch (host ? host->SplitScreenLayout() : -1) {
    case 0:
        anchor[1] = 320.0f;
        break;
    case 1:
        anchor[1] = 80.0f;
        anchor[2] = -1200.0f;
        break;
    default:
        break;
    }
    float world[3];
    camera.TransformPoint(anchor, world);

    float d[3] = {0.0f, 0.0f, 0.0f};
    if (playerView)
        playerView->TargetDirection(d);
    yvec3::Normalize(d);
    if (d[0] == 0.0f || d[1] == 0.0f) {
        d[0] = 1.0f;
        d[1] = d[2] = 0.0f;
    }
    // side is horizontal and perpendicular to the target direction, and up completes the frame.
    // For d = (1, 0, 0) the rows come out as (0, 1, 0), (1, 0, 0), (0, 0, -1).
    float side[3] = {d[1], -d[0], 0.0f}, up[3];
    yvec3::Cross(side, d, up);
    yvec3::Normalize(side);
    yvec3::Normalize(up);
    YMatrix34 frame{};
    SetRows(frame, -side[0], -side[1], -side[2], d[0], d[1], d[2], -up[0], -up[1], -up[2]);

    YMatrix34 tilt{};
    tilt.FromEuler(host ? host->ArrowAngle() : 0.0f, 0.0f, 0.0f);

    // frame, then the view matrix, then the tilt, then the camera.
    YMatrix34 local{};
    // The tilt is applied in view space and so follows the screen, not the world. The camera then
    // cancels viewMatrix, provided Setup ran for this camera; without tilt the rotation is just
    // frame.
    YMatrix34::Multiply(local, viewMatrix, frame);
    YMatrix34::Multiply(local, tilt, local);
    YMatrix34::Multiply(local, camera, local);
    // Replaces the translation left by the products, so the node sits at the anchor. The vertical
    // offset counts only a tenth.
    local.m[9] = world[0] + overlayOffset[0];
    local.m[10] = world[1] + overlayOffset[1];
    local.m[11] = world[2] + 0.1f * overlayOffset[2];
    overlayNode->SetTransform(local);
    overlayNode->UpdateWorldMatrix(nullptr);
}

int YView::DrawOverlay()
{
    if (!overlayNode || !overlayShown)
        return 0;
    YRend* rend = host ? host->Renderer() : nullptr;
    // A fixed 30 degree projection keeps the overlay's size independent of the camera's fov. It
    // stays set in the renderer afterwards, until the next SetView3D.
    if (rend)
        rend->SetView3D(&viewport, 30.0f, 100.0f, &viewMatrix);
    // The ambient colour is shared through the host, so it is raised for this pass and put back
    // below. (0.3, 0.6, 0.2) becomes (0.5, 0.6, 0.5).
    float* ambient = host ? host->AmbientColorRef() : nullptr;
    float saved[3] = {};
    if (ambient) {
        for (int k = 0; k < 3; ++k) {
            saved[k] = ambient[k];
            if (ambient[k] < 0.5f)
                ambient[k] = 0.5f;
        }
    }
    // The overlay node is kept hidden from the level's passes; it is shown
    // for its own pass only, since the walks skip hidden nodes.
    YSceneNode* node = overlayNode;
    node->ShowSubtree(true);
    if (rend)
        rend->SetModelMatrix(node->local, node->flags);
    node->PrepareSubtree(this, true);
    if (rend)
        rend->PopTransform();
    node->UpdateForView(this, true);
    node->flags &= ~YSceneNode::kOverlay;
    node->DrawSubtree(this, true);
    node->flags |= YSceneNode::kOverlay | YSceneNode::kBackground;
    node->ShowSubtree(false);
    if (ambient) {
        for (int k = 0; k < 3; ++k)
            ambient[k] = saved[k];
    }
    return 1;
}

void YView::DrawScreenEffects()
{
    if (YRend* rend = host ? host->Renderer() : nullptr)
        rend->DrawScreenQuad(&viewport, screenTexture);
}

// Glows beyond kMaxGlows are dropped without notice until Setup empties the list.
void YView::AddGlow(const float pos[3], float red, float green, float blue, float size, int pass, float alpha)
{
    if (glowCount >= kMaxGlows)
        return;
    YViewGlow& g = glows[glowCount++];
    g.size = size;
    for (int k = 0; k < 3; ++k)
        g.position[k] = pos[k];
    g.red = red;
    g.green = green;
    g.blue = blue;
    g.alpha = alpha;
    g.pass = pass;
}

void YView::AddFlare(float x, float y, float z, float vx, float vy, float vz, int key, int kind, float intensity,
                     float red, float green, float blue, float scale, YSceneNode* skip)
{
    if (!host || host->RendSettings().lens == 0)
        return;
    if (!(intensity >= 0.0f))  // negative or not a number
        return;
    if (intensity > kMaxFlareIntensity)
        intensity = kMaxFlareIntensity;
    const float now = host->AppClock();
    // The key identifies a flare between calls: a match is updated in place and keeps its created
    // time, while refreshed moves on.
    YFlareRequest* r = flareHead;
    while (r && r->key != key)
        r = r->next;
    if (!r) {
        // With every record in use a new flare is dropped; active ones are not pushed out.
        if (!flareFree)
            return;
        r = flareFree;
        flareFree = r->next;
        r->prev = nullptr;
        r->next = flareHead;
        if (flareHead)
            flareHead->prev = r;
        else
            flareTail = r;
        flareHead = r;
        r->created = now;
    }
    r->refreshed = now;
    r->position[0] = x;
    r->position[1] = y;
    r->position[2] = z;
    r->vector[0] = vx;
    r->vector[1] = vy;
    r->vector[2] = vz;
    r->intensity = intensity;
    r->scale = scale;
    r->skip = skip;
    r->key = key;
    r->kind = kind & 0xff;
    r->color[0] = red;
    r->color[1] = green;
    r->color[2] = blue;
}

// The record must be in the active list, since its links are used to close the gap and to correct
// head or tail. Only then is next reused for the free list, which has no prev links.
void YView::RetireFlare(YFlareRequest* r)
{
    if (r->prev)
        r->prev->next = r->next;
    else
        flareHead = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else
        flareTail = r->prev;
    r->prev = nullptr;
    r->next = flareFree;
    flareFree = r;
}

// Drops all flares and glows and strings every record into the free list. Going from the last down
// leaves flares[0] as the first to be taken.
void YView::InitFlares()
{
    flareHead = flareTail = nullptr;
    glowCount = 0;
    flareFree = nullptr;
    for (int i = kFlareRecords - 1; i >= 0; --i) {
        flares[i].prev = nullptr;
        flares[i].next = flareFree;
        flareFree = &flares[i];
    }
}
