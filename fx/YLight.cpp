/*
 * Reads a light's parameters and optional name list from a stream, derives scales, angle terms and
 * a bounding box, and ties the light to the node that carries it. Load ends in Prepare, which ends
 * in ComputeBounds; that order matters because the bounds read angles Prepare has already
 * rewritten. GetLightLink gives a node one link attachment and enters it in the node's light
 * manager, and Update sends the animated level through that link. A clone copies the derived
 * values and is not prepared again.
 */
#include "fx/YLight.h"

#include <cmath>

#include "core/YFileStream.h"
#include "scene/YNodeAttachment.h"
#include "scene/YObjectClassRegistry.h"
#include "scene/YSceneHost.h"
#include "scene/YSceneLinks.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

namespace {

float Reciprocal(float low, float high) { return high != low ? 1.0f / (high - low) : 0.0f; }

}  // namespace

uint32_t YLight::NameHash(const char* text)
{
    uint32_t h = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        h = (h << 4) + *p;
        // The top four bits are folded into bits 4 to 7 and cleared, so h stays below 2^28 and the
        // next shift loses nothing.
        const uint32_t g = h & 0xF0000000u;
        if (g)
            h ^= g >> 24;
        h &= ~g;
    }
    return h;
}

YObject* YLight::Clone() const
{
    auto* l = new YLight(owner);
    l->CopyFrom(*this);
    return l;
}

void YLight::CopyFrom(const YLight& source)
{
    CopyAnimation(source);
    params = source.params;
    box = source.box;
    nameWord = source.nameWord;
    nameText = source.nameText;
    // Records hold offsets and indices, not pointers, so the copied chains stay valid.
    names = source.names;
    buckets = source.buckets;
}

int YLight::Load(YFileStream& s)
{
    uint32_t words[YLightParams::kWords];
    for (uint32_t& w : words) {
        if (!s.Transfer32(static_cast<void*>(&w)))
            return 0;
    }
    params.FromWords(words);
    nameText.clear();
    names.clear();
    buckets.assign(1, -1);
    if (params.flags & YLightParams::kFlagNames) {
        uint32_t n = 0, size = 0;
        if (!s.Transfer32(static_cast<void*>(&nameWord)) || !s.Transfer32(static_cast<void*>(&n)) ||
            !s.Transfer32(static_cast<void*>(&size)))
            return 0;
        // Checked before the counts size any allocation.
        if (n > kMaxNames || size > kMaxNameText)
            return 0;
        std::vector<uint32_t> offsets(n);
        for (uint32_t& o : offsets) {
            if (!s.Transfer32(static_cast<void*>(&o)))
                return 0;
        }
        nameText.assign(size, '\0');
        if (size > 0 && !s.Read(nameText.data(), static_cast<int32_t>(size)))
            return 0;
        // Every name starts inside the text and ends there.
        for (uint32_t o : offsets) {
            if (o >= size)
                return 0;
            bool terminated = false;
            for (uint32_t k = o; k < size && !terminated; ++k)
                terminated = nameText[k] == '\0';
            if (!terminated)
                return 0;
        }
        uint32_t bucketCount = 1;
        // Rounded up to a power of two for the mask below, then capped: n of 0 or 1 gives one
        // bucket, a larger n two.
        while (bucketCount < n)
            bucketCount *= 2;
        if (bucketCount > 2)
            bucketCount = 2;
        buckets.assign(bucketCount, -1);
        names.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            // Set first, because Name(i) reads it for the hash.
            names[i].offset = offsets[i];
            const uint32_t b = NameHash(Name(i)) & (bucketCount - 1);
            names[i].link = buckets[b];
            buckets[b] = static_cast<int32_t>(i);
        }
    }
    Prepare();
    return 1;
}

// Run once per load: the angles are replaced in place, and a second pass would convert them again.
void YLight::Prepare()
{
    params.rangeScale = Reciprocal(params.start, params.range);
    const uint32_t type = params.Type();
    if (type != 3 && type != 4) {
        // An angle of 60 degrees, in radians, becomes 1 - 0.5 = 0.5.
        for (float* a : {&params.angleA[0], &params.angleA[1], &params.angleB[0], &params.angleB[1]})
            *a = 1.0f - std::cos(*a);
        params.angleAScale = Reciprocal(params.angleA[0], params.angleA[1]);
        params.angleBScale = Reciprocal(params.angleB[0], params.angleB[1]);
    }
    ComputeBounds();
}

void YLight::ComputeBounds()
{
    const float r = params.range;
    auto set = [&](float x0, float y0, float z0, float x1, float y1, float z1) {
        box.min[0] = x0, box.min[1] = y0, box.min[2] = z0;
        box.max[0] = x1, box.max[1] = y1, box.max[2] = z1;
    };
    switch (params.Type()) {
    case 0:
        set(-r, -r, -r, r, r, r);
        break;
    case 1:
        set(0, 0, 0, 0, 0, 0);
        break;
    case 2: {
        // acos undoes Prepare's 1 - cos; an angle of 45 degrees at range 10 gives a half width of
        // 10.
        const float a = std::tan(std::acos(1.0f - params.angleA[1])) * r;
        const float b = std::tan(std::acos(1.0f - params.angleB[1])) * r;
        set(-a, -b, -r, a, b, 0);  // the cone opens along -z
        break;
    }
    // Type 3 keeps angleA[1] as a plain length: range 5 and length 8 span z from -5 to 13.
    case 3:
        set(-r, -r, -r, r, r, r + params.angleA[1]);
        break;
    default:
        break;
    }
}

YLightLinkAttachment* YLight::GetLightLink(YSceneNode* node)
{
    if (YNodeAttachment* a = node->FindAttachment(kAttachLightLink))
        return static_cast<YLightLinkAttachment*>(a);
    auto* link = new YLightLinkAttachment();
    link->node = node;
    // Without a manager the link is still attached, and later calls return it as it is.
    if (YLightManager* lights = node->Links().lights)
        lights->AddLight(this, link);
    node->AppendAttachment(link);
    return link;
}

YColorAttachment* YLight::GetColorAttachment(YSceneNode* node) { return GetLightLink(node); }

void YLight::Update(YView* view, YSceneNode* node)
{
    if (!view)
        return;
    // The cast relies on Animate answering the attachment from GetColorAttachment, which is the
    // light link here.
    auto* link = static_cast<YLightLinkAttachment*>(Animate(view->position, node));
    if (link->manager)
        link->manager->SetLightIntensity(link->lightIndex, link->color.level);
}

void RegisterLightClass(YObjectClassRegistry& registry)
{
    registry.Register(
        kClassLight, [](YSceneHost* h) { return new YLight(h); },
        [](YObject& v, YSceneNode& node, const YMatrix34&) { static_cast<YLight&>(v).GetLightLink(&node); });
}
