/*
 * Base behaviour of stepped entities: the link between entity and scene node, and the byte-cursor
 * network state. AttachNode and the destructor maintain the node's owner pointer, and derived
 * states build on the netstate helpers at the end.
 */
#include "vehicles/YEntity.h"

#include <cmath>
#include <cstring>

#include "core/YMatrix34.h"
#include "scene/YSceneNode.h"

YEntity::YEntity(YPhysicsHost* app_) : app(app_) {}

YEntity::~YEntity()
{
    // The node may belong to another owner by now, so only this entity's own claim is cleared.
    if (node && node->ownerEntity == this)
        node->SetOwner(nullptr);
    node = nullptr;
}

void YEntity::AttachNode(YSceneNode* n)
{
    node = n;
    if (n)
        n->SetOwner(this);
}

void YEntity::Update(int32_t, int32_t, int32_t, int32_t) {}

void YEntity::GetPoseMatrix(YMatrix34& out) const
{
    if (node)
        out = node->world;
    else
        out.SetIdentity();
}

void YEntity::WriteNetState(uint8_t*& cursor) const { netstate::PutU32(cursor, flags); }

bool YEntity::ReadNetState(const uint8_t*& cursor, size_t& left)
{
    if (left < 4)
        return false;
    const uint32_t w = netstate::GetU32(cursor);
    left -= 4;
    // A stored word can set kDeparted but not clear it: flags 0x8 and word 0x1 give 0x9.
    flags = (flags & kDeparted) | w;
    return true;
}

namespace netstate {

void PutU32(uint8_t*& cursor, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        *cursor++ = static_cast<uint8_t>(v >> (8 * i));
}

void PutF32(uint8_t*& cursor, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(cursor, v);
}

uint32_t GetU32(const uint8_t*& cursor)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(*cursor++) << (8 * i);
    return v;
}

float GetF32(const uint8_t*& cursor)
{
    const uint32_t v = GetU32(cursor);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// p is a copy, so the caller's cursor stays put while the words are checked.
bool WordsFinite(const uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(GetF32(p)))
            return false;
    }
    return true;
}

}  // namespace netstate
