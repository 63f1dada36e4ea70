/*
 * Loads a pick-up item from its record, places it in the world, gives it a model, then animates it
 * and tests points against it. Load fills the record and the box, RegisterNodeByKind stores the
 * placement with its inverse and joins the list of the item's kind, and CreateVisual hangs the
 * model under the node that Init has set. Update moves only what hangs under the node. Contains
 * works from the stored inverse, so a node moved after registration is still tested at its
 * registered place.
 */
#include "race/YItemNode.h"

#include <cmath>
#include <cstring>

#include "core/YFileStream.h"
#include "core/YLog.h"
#include "core/YVec3.h"
#include "platform/PlatRand.h"
#include "race/YDefencePlaces.h"
#include "race/YItemLists.h"
#include "scene/YLevel.h"
#include "scene/YSceneNode.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kPickRadius = 7.0f;

// The record's 32 name bytes, always terminated.
void CopyName(char (&dst)[YItemRecord::kNameBytes], const char* src)
{
    std::memcpy(dst, src, YItemRecord::kNameBytes);
    dst[YItemRecord::kNameBytes - 1] = '\0';
}

void ScaleMatrix(YMatrix34& m, float s)
{
    m.SetIdentity();
    m.m[0] = m.m[4] = m.m[8] = s;
}

}  // namespace

const char* YItemNode::ModelName(int32_t kind)
{
    switch (kind) {
    case kItemCheckpoint:
        return "sv_item_normal";
    case kItemTurbo:
        return "sv_item_turbo";
    case kItemHealth:
        return "sv_item_health";
    case kItemDamageSphere:
        return "sv_item_damage";
    case kItemPick:
        return "sv_item_wreck";
    case kItemGun:
        return "sv_item_kesh_gun";
    case kItemRocket:
        return "sv_item_kesh_rocket";
    case kItemAutoRocket:
        return "sv_item_kesh_auto_rocket";
    case kItemBomb:
        return "sv_item_kesh_bomb";
    case kItemInvisibility:
        return "sv_item_transparent";
    case kItemElectric:
        return "sv_item_kesh_electro";
    case kItemArena:
        return "sv_item_arena";
    default:
        return nullptr;
    }
}

YItemNode::YItemNode(YSceneHost* owner, YItemLists* lists) : YObject(owner), m_lists(lists)
{
    world.SetIdentity();
    invWorld.SetIdentity();
}

YItemNode::YItemNode(YSceneHost* owner, const YItemNode& source) : YItemNode(owner, source.m_lists)
{
    CopyRecord(source);
    world = source.world;
    invWorld = source.invWorld;
    routeLink = source.routeLink;
    box = source.box;
}

YItemNode::~YItemNode()
{
    // The list is found by rec.kind, so the kind must not change after registration, or the old
    // list would keep a pointer to a dead item. The lists object has to outlive its items.
    if (m_lists && rec.kind >= 0 && rec.kind < kItemKindCount)
        YItemLists::UnlinkFromKindList(m_lists->heads[rec.kind], this);
}

YObject* YItemNode::Clone() const { return new YItemNode(owner, *this); }

void YItemNode::CopyRecord(const YItemNode& s)
{
    rec.kind = s.rec.kind;
    rec.shape = s.rec.shape;
    CopyName(rec.name, s.rec.name);
    rec.number = s.rec.number;
    rec.number2 = s.rec.number2;
    rec.radius = s.rec.radius;
    for (int i = 0; i < 3; ++i)
        rec.halfExtents[i] = s.rec.halfExtents[i];
    CopyName(rec.name2, s.rec.name2);
}

int YItemNode::Load(YFileStream& s)
{
    uint8_t bytes[YItemRecord::kBytes];
    if (!s.Transfer(bytes, YItemRecord::kBytes))
        return 0;
    // Parsed into a local first, so a short read or a rejected record leaves rec and box as they
    // were.
    YItemRecord r;
    r.Read(bytes);
    // A radius that is not a number would make the distance comparison in Contains false, and a
    // sphere would then hold every point.
    if (!std::isfinite(r.radius) || !std::isfinite(r.halfExtents[0]) || !std::isfinite(r.halfExtents[1]) ||
        !std::isfinite(r.halfExtents[2]))
        return 0;
    rec = r;
    if (rec.kind == kItemPick)
        rec.radius = kPickRadius;
    for (int a = 0; a < 3; ++a) {
        const float e = rec.shape == 0 ? rec.radius : rec.halfExtents[a];
        box.min[a] = -e;
        box.max[a] = e;
    }
    return 1;
}

void YItemNode::RegisterNodeByKind(const YMatrix34& m)
{
    world = m;
    YMatrix34::Inverse(invWorld, m);
    if (rec.shape != 0) {
        // Half the box's diagonal: half extents 3, 4 and 12 give 13. Contains rejects by this
        // radius first, so a smaller one would cut into the box.
        rec.radius = yvec3::Length(rec.halfExtents);
    }
    if (!m_lists)
        return;
    if (rec.kind < 0 || rec.kind >= kItemKindCount) {
        YLog("item", "item \"%s\" of kind %d: no such kind, not registered", rec.name, rec.kind);
        return;
    }
    m_lists->Push(this);
}

int YItemNode::CreateVisual()
{
    // Drawn on every call, for every kind.
    spinPhase = static_cast<float>(plat::Rand() & 1023) * kPi / 1023.0f;
    // The masked draw is 0..1023, which puts spinRate in 0.4..0.6 and both bob values in 0.8..1.2.
    // Update multiplies the rates by pi, so a spinRate of 0.5 turns the model once in 4 seconds.
    spinRate = 0.4f + static_cast<float>(plat::Rand() & 1023) * 0.4f / 2046.0f;
    bobPhase = 0.8f + static_cast<float>(plat::Rand() & 1023) * 0.4f / 1023.0f;
    bobRate = 0.8f + static_cast<float>(plat::Rand() & 1023) * 0.4f / 1023.0f;
    if (rec.kind == kItemPick) {
        rec.radius = kPickRadius;
        for (float& h : rec.halfExtents)
            h = kPickRadius;
    }
    if (!node || node->firstChild)
        return 1;
    if (rec.kind == kItemGunTurret || rec.kind == kItemRocketTurret || rec.kind == kItemEnergyStation) {
        // The defence stands at the place, not under the item's node.
        if (m_lists && m_lists->defencePlaces)
            m_lists->defencePlaces->Place(rec.kind, *node);
        return 1;
    }
    const char* model = ModelName(rec.kind);
    YLevel* level = m_lists ? m_lists->Level() : nullptr;
    if (!model || !level)
        return 1;
    YSceneNode* look = level->LoadObjectInstance(model, 0, true);
    if (!look)
        return 1;
    node->AttachChild(look, false);
    if (rec.kind == kItemDamageSphere || rec.kind == kItemArena) {
        YMatrix34 s;
        // The model's size follows the record's radius. Returning from this branch leaves flareId
        // at -1, so a fade of these kinds shows no flare.
        ScaleMatrix(s, rec.radius);
        look->SetTransform(s);
        look->radius = rec.radius;
        node->radius = rec.radius;
        return 1;
    }
    look->AddToWorld(nullptr, nullptr, true);
    node->radius = look->radius;
    if (rec.kind == kItemCheckpoint)
        return 1;
    flareId = static_cast<int32_t>(level->NextUniqueId());
    CreateSparkles();
    // Starts the sparkle clock at the present: left at 0, the first MoveSparkles of an item built
    // at race time 60 would take one step of 180.
    lastSparkleTime = m_lists->RaceTime();
    return 1;
}

void YItemNode::Update(YView*, YSceneNode* n)
{
    if (!n || !n->firstChild)
        return;
    const int32_t k = rec.kind;
    if (k == kItemCheckpoint || k == kItemGunTurret || k == kItemRocketTurret || k == kItemEnergyStation)
        return;
    YSceneNode* look = n->firstChild;
    YMatrix34 m;
    if (k == kItemDamageSphere || k == kItemArena) {
        const float clock = m_lists ? m_lists->AppClock() : 0.0f;
        // With radius 10 the model swings between 9.5 and 10.5, one pulse in about 1.26 seconds.
        // rec.radius itself stays, so the answer of Contains does not pulse.
        ScaleMatrix(m, rec.radius + 0.5f * std::sin(5.0f * clock));
        look->SetTransform(m);
        return;
    }
    const float t = m_lists ? m_lists->RaceTime() : 0.0f;
    // Angle and height come from the absolute race time, not from a step, so the pose does not
    // depend on the frame rate. The height runs from 0 to 0.6.
    const float a = spinRate * t * kPi + spinPhase;
    const float h = 0.3f * (std::cos(bobRate * t * kPi + bobPhase) + 1.0f);
    m.FromEuler(0.0f, 0.0f, a);
    m.m[9] = 0.0f;
    m.m[10] = 0.0f;
    m.m[11] = h;
    look->SetTransform(m);
    look->flags &= ~YSceneNode::kBoxValid;
    // With its parent's placement: a helper node may hang under a group.
    n->UpdateWorldMatrix(n->parent ? &n->parent->world : nullptr);
    if (sparkleNodes[0] || sparkleNodes[1])
        MoveSparkles(t);
}

void YItemNode::SetActive(int32_t show)
{
    if (!node)
        return;
    node->ShowSubtree(show != 0);
    if (node->firstChild)
        node->firstChild->ShowSubtree(show != 0);
    active = show;
    fadingOut = fadingIn = 0;
    SetSparkleIntensity(show ? kSparkleIntensity : 0.0f);
}

// The point is first taken into the item's own axes. The sphere's surface counts as outside, the
// box's faces as inside. With half extents 3, 4, 12 and margin 1, the grown corner (4, 5, 13) is
// outside: 210 is not below 14 squared, 196.
int32_t YItemNode::Contains(const float p[3], float margin) const
{
    float q[3];
    invWorld.TransformPoint(p, q);
    const float s = margin + rec.radius;
    if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] >= s * s)
        return 0;
    if (rec.shape == 0)
        return 1;
    for (int a = 0; a < 3; ++a) {
        const float h = rec.halfExtents[a];
        if (!(q[a] - margin <= h && q[a] + margin >= -h))
            return 0;
    }
    return 1;
}
