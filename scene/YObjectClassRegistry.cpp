/*
 * Keeps creation and world-entry callbacks in a list searched by class id, and passes animation
 * blocks to effects through one optional hook.
 */
#include "scene/YObjectClassRegistry.h"

#include "scene/YObject.h"

void YObjectClassRegistry::Register(int32_t classId, CreateFn create, EnterWorldFn enterWorld)
{
    // Replacing in place keeps one entry per id, so Find's first match is the only one.
    for (Entry& e : m_entries) {
        if (e.id == classId) {
            e.create = std::move(create);
            e.enterWorld = std::move(enterWorld);
            return;
        }
    }
    m_entries.push_back({classId, std::move(create), std::move(enterWorld)});
}

const YObjectClassRegistry::Entry* YObjectClassRegistry::Find(int32_t id) const
{
    for (const Entry& e : m_entries) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

YObject* YObjectClassRegistry::Create(int32_t classId, YSceneHost* host) const
{
    const Entry* e = Find(classId);
    return (e && e->create) ? e->create(host) : nullptr;
}

void YObjectClassRegistry::EnterWorld(YObject& visual, YSceneNode& node, const YMatrix34& placement) const
{
    // The lookup uses the object's own ClassId, not its ancestors'; an unregistered class or an
    // empty callback does nothing.
    const Entry* e = Find(visual.ClassId());
    if (e && e->enterWorld)
        e->enterWorld(visual, node, placement);
}

void YObjectClassRegistry::SetAnimation(YObject& effect, const YEffectWave& block) const
{
    if (m_animation && effect.IsA(kClassEffect))
        m_animation(effect, block);
}
