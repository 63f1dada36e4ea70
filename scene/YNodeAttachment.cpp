/*
 * Copies and deletes attachment lists and keeps their ties to the shadow and light managers. Clone
 * walks the list recursively and asks each element's CopyOne for a copy. A shadow caster holds a
 * reference on its manager's record, taken by Register or CopyOne and given back by the
 * destructor; light attachments report their own removal.
 */
#include "scene/YNodeAttachment.h"

#include <algorithm>

#include "scene/YLightManager.h"
#include "scene/YShadowManager.h"

void DeleteAttachmentList(YNodeAttachment* head)
{
    while (head) {
        YNodeAttachment* next = head->next;
        delete head;
        head = next;
    }
}

YNodeAttachment* YNodeAttachment::Clone() const
{
    YNodeAttachment* copy = CopyOne();
    // The rest is cloned even when this kind gives no copy, so kinds 1, 2, 8 become 2, 8 in the
    // same order.
    YNodeAttachment* rest = CloneRest();
    if (!copy)
        return rest;
    copy->next = rest;
    return copy;
}

YNodeAttachment* YShadowCasterAttachment::CopyOne() const
{
    auto* c = new YShadowCasterAttachment();
    std::copy(header, header + kHeaderBytes, c->header);
    c->rects = rects;
    c->casterSlot = casterSlot;
    c->manager = manager;
    c->generation = generation;
    // The copy's destructor releases this slot too, so it needs a reference of its own.
    if (manager)
        manager->AddCasterRef(casterSlot, generation);
    c->listHead = listHead;
    c->links = links;
    std::copy(direction, direction + 3, c->direction);
    std::copy(position, position + 3, c->position);
    c->viewCounter = viewCounter;
    c->strength = -1.0f;
    return c;
}

namespace {
uint32_t HeaderWord(const uint8_t* h, int at)
{
    // Low byte first, whatever the host's byte order: 2C 01 00 00 gives 300.
    return static_cast<uint32_t>(h[at]) | (static_cast<uint32_t>(h[at + 1]) << 8) |
           (static_cast<uint32_t>(h[at + 2]) << 16) | (static_cast<uint32_t>(h[at + 3]) << 24);
}
}  // namespace

YShadowCasterAttachment::~YShadowCasterAttachment()
{
    if (manager)
        manager->ReleaseCaster(casterSlot, generation);
}

void YShadowCasterAttachment::Register(YShadowManager* m)
{
    // Must come before the fields are overwritten, as they identify the old record. A null m only
    // unregisters.
    if (manager)
        manager->ReleaseCaster(casterSlot, generation);
    manager = m;
    casterSlot = m ? m->RegisterCaster(header, rects.data(), RectCount()) : -1;
    generation = m ? m->Generation() : 0;
}

uint32_t YShadowCasterAttachment::SphereLevel() const { return HeaderWord(header, 36); }

uint32_t YShadowCasterAttachment::RectCountFromHeader() const { return HeaderWord(header, 44); }

// Counts the floats held, not the header's figure: 8 floats are 2 rectangles.
uint32_t YShadowCasterAttachment::RectCount() const { return static_cast<uint32_t>(rects.size() / 4); }

YNodeAttachment* YGroupCullAttachment::CopyOne() const
{
    auto* c = new YGroupCullAttachment();
    c->treeNodeCount = treeNodeCount;
    c->groupTree = groupTree;
    return c;
}

YNodeAttachment* YParamAttachment::CopyOne() const
{
    auto* c = new YParamAttachment();
    c->params = params;
    return c;
}

YNodeAttachment* YIndexListAttachment::CopyOne() const
{
    auto* c = new YIndexListAttachment();
    c->indices = indices;
    return c;
}

YLightLinkAttachment::~YLightLinkAttachment()
{
    if (manager)
        manager->RemoveLight(this);
}

void YLightLinkAttachment::ReleaseResources(YSceneHost*)
{
    if (manager)
        manager->RemoveLight(this);
}

YStaticLightAttachment::~YStaticLightAttachment()
{
    // Runs while links still exists; the manager holds raw pointers to its static lights.
    if (manager)
        manager->ForgetStaticLight(this);
}
