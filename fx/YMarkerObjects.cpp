/*
 * Loads, copies and registers scene objects that mainly carry data. The volumes do the most work:
 * Load reads size and margin, Register turns them with a world matrix into an inverse frame and
 * links the volume into a shared list, and ShelterFactor measures points against that frame. The
 * list runs through the volumes themselves, so each registered one unlinks itself on destruction
 * and the list must outlive them. The remaining classes are mostly records whose Load, where they
 * have one here, reads a fixed number of words in file order.
 */
#include "fx/YMarkerObjects.h"

#include <cmath>

#include "core/YFileStream.h"
#include "core/YStr.h"
#include "render/YRendTypes.h"
#include "scene/YSceneHost.h"

namespace {

// Stops at the first failed read; elements before it keep their new values.
bool ReadFloats(YFileStream& s, float* v, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!s.Transfer32(&v[i]))
            return false;
    }
    return true;
}

bool ReadWords(YFileStream& s, uint32_t* v, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!s.Transfer32(static_cast<void*>(&v[i])))
            return false;
    }
    return true;
}

void SetBox(YBox& box, const float half[3])
{
    for (int a = 0; a < 3; ++a) {
        box.min[a] = -half[a];
        box.max[a] = half[a];
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Volumes

YVolumeNode::~YVolumeNode()
{
    if (!m_list || !m_registered)
        return;
    // Walking the addresses of the links lets the head be removed like any other entry.
    for (YVolumeNode** link = &m_list->head; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

YObject* YVolumeNode::Clone() const
{
    // The copy shares the list but is not in it; its extent, centre and inverse frame wait for its
    // own Register call.
    auto* v = new YVolumeNode(owner, m_list);
    for (int a = 0; a < 3; ++a)
        v->size[a] = size[a];
    v->margin = margin;
    v->SetInverseMargin();
    v->box = box;
    return v;
}

int YVolumeNode::Load(YFileStream& s)
{
    if (!ReadFloats(s, size, 3) || !ReadFloats(s, &margin, 1))
        return 0;
    if (!std::isfinite(size[0]) || !std::isfinite(size[1]) || !std::isfinite(size[2]) || !std::isfinite(margin))
        return 0;  // a NaN margin would shelter everything in view
    for (int a = 0; a < 3; ++a) {
        box.min[a] = 0.0f;
        box.max[a] = size[a];
    }
    SetInverseMargin();
    return 1;
}

void YVolumeNode::Register(const YMatrix34& m)
{
    float origin[3] = {m.m[9], m.m[10], m.m[11]};
    for (int a = 0; a < 3; ++a) {
        extent[a] = size[a];
        // A negative size describes the same region from its far side: -4 becomes extent 4 with
        // the origin moved 4 back along that axis.
        if (size[a] < 0.0f) {
            extent[a] = -size[a];
            // The origin moves along the frame's axis a by minus the extent.
            for (int j = 0; j < 3; ++j)
                origin[j] -= extent[a] * m.m[3 * a + j];
        }
    }
    const float half[3] = {extent[0] * 0.5f, extent[1] * 0.5f, extent[2] * 0.5f};
    for (int j = 0; j < 3; ++j)
        centre[j] = origin[j] + half[0] * m.m[j] + half[1] * m.m[3 + j] + half[2] * m.m[6 + j];
    // The frame uses the moved origin, so local coordinates inside the volume run from 0 to extent
    // on each axis.
    YMatrix34 frame = m;
    frame.m[9] = origin[0];
    frame.m[10] = origin[1];
    frame.m[11] = origin[2];
    YMatrix34::Inverse(inverseFrame, frame);
    // A repeated call refreshes the frame but must not link again, as that could close the list
    // into a loop.
    if (m_list && !m_registered) {
        next = m_list->head;
        m_list->head = this;
        m_registered = true;
    }
}

float YVolumeNode::ShelterFactor(const float p[3]) const
{
    float l[3];
    inverseFrame.TransformPoint(p, l);
    const float w = margin;
    for (int a = 0; a < 3; ++a) {
        if (l[a] < -w || l[a] > extent[a] + w)
            return 1.0f;
    }
    // Each axis on which the point lies in the margin scales k down. With margin 2, a point 0.5
    // past one face gives k = 0.75 and a result of 0.25; inside, k stays 1 and the result is 0.
    // With margin 0, points outside have already returned.
    float k = 1.0f;
    for (int a = 0; a < 3; ++a) {
        if (l[a] < 0.0f)
            k *= 1.0f - (-l[a]) * inverseMargin;
        else if (l[a] > extent[a])
            k *= 1.0f - (l[a] - extent[a]) * inverseMargin;
    }
    return 1.0f - k;
}

// ---------------------------------------------------------------------------
// Boxes

YBoxNode::YBoxNode(YSceneHost* ownerHost, const float h[3], int32_t v, const float c[3])
    : YObject(ownerHost), half{h[0], h[1], h[2]}, value(v), color{c[0], c[1], c[2]}
{
    SetBox(box, half);
    if (ownerHost && ownerHost->RendSettings().colorBytesRGB == 0)
        std::swap(color[0], color[2]);
}

YObject* YBoxNode::Clone() const
{
    auto* b = new YBoxNode(owner, half, value, color);
    // The constructor may exchange the stored colour's components a second time, so the stored
    // order is written back over its result.
    std::copy(color, color + 3, b->color);
    return b;
}

YNamedBoxNode::YNamedBoxNode(YSceneHost* ownerHost, const float h[3], int32_t v, const float c[3])
    : YObject(ownerHost), half{h[0], h[1], h[2]}, value(v), color{c[0], c[1], c[2]}
{
    SetBox(box, half);
    matrix.SetIdentity();
    if (ownerHost && ownerHost->RendSettings().colorBytesRGB == 0)
        std::swap(color[0], color[2]);
}

YNamedBoxNode::~YNamedBoxNode() { FreeOwnedString(&name); }

YObject* YNamedBoxNode::Clone() const
{
    const float one[3] = {1, 1, 1}, green[3] = {0.5f, 1.0f, 0.5f};
    // The arguments are placeholders; the real half sizes, value, colour and box are copied below,
    // past the constructor's colour exchange.
    auto* b = new YNamedBoxNode(owner, one, 1, green);
    b->SetName(name, matrix);
    std::copy(half, half + 3, b->half);
    b->value = value;
    std::copy(color, color + 3, b->color);
    b->box = box;
    return b;
}

void YNamedBoxNode::SetName(const char* text, const YMatrix34& m)
{
    // Duplicated before the old string is freed, so text may be the current name itself.
    char* copy = StrDup(text);
    FreeOwnedString(&name);
    name = copy;
    matrix = m;
}

// ---------------------------------------------------------------------------
// The rest

YObject* YGlobalLight::Clone() const
{
    auto* g = new YGlobalLight(owner);
    g->CopyAnimation(*this);
    g->mode = mode;
    std::copy(direction, direction + 3, g->direction);
    std::copy(colorA, colorA + 3, g->colorA);
    std::copy(colorB, colorB + 3, g->colorB);
    g->intensity = intensity;
    return g;
}

int YGlobalLight::Load(YFileStream& s)
{
    // The chunk is 1 + 3 + 3 + 3 + 1 = 11 words, and the chain stops at the first failed read.
    return ReadWords(s, &mode, 1) && ReadFloats(s, direction, 3) && ReadFloats(s, colorA, 3) &&
                   ReadFloats(s, colorB, 3) && ReadFloats(s, &intensity, 1)
               ? 1
               : 0;
}

YObject* YImagePanel::Clone() const
{
    // The image pointer and its ownership flag keep their defaults, so the copy never shares an
    // image with its source.
    auto* p = new YImagePanel(owner);
    p->size[0] = size[0];
    p->size[1] = size[1];
    return p;
}

YDataMarker::YDataMarker(YSceneHost* ownerHost) : YObject(ownerHost)
{
    const float half[3] = {10, 10, 10};
    SetBox(box, half);
}

YObject* YDataMarker::Clone() const
{
    auto* d = new YDataMarker(owner);
    // The box needs no copy, since the constructor builds the same one for every marker.
    std::copy(words, words + 14, d->words);
    return d;
}

int YDataMarker::Load(YFileStream& s) { return ReadWords(s, words, 14) ? 1 : 0; }

YObject* YFlickerEffect::Clone() const
{
    auto* f = new YFlickerEffect(owner);
    f->CopyAnimation(*this);
    std::copy(words, words + 15, f->words);
    return f;
}

// Only the words are read here; the animation state that Clone also copies is not touched.
int YFlickerEffect::Load(YFileStream& s) { return ReadWords(s, words, 15) ? 1 : 0; }
