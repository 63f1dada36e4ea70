/*
 * Points the inherited particle set at the entry matching the emitter kind and the current ground
 * material, then hands over to the base update. The set is borrowed from the effects manager's
 * table, so that table has to outlive the system, and without a manager the set is left as it was.
 */
#include "fx/YWheelParticles.h"

#include "fx/YEffectsManager.h"
#include "fx/YTerrainMaterials.h"

YWheelParticles::YWheelParticles(YSceneHost* ownerHost, YEffectsManager* effects) : YParticleSystem(ownerHost, effects)
{
    // The table holds the built-in defaults from the start of the run: the
    // configured values of material 0 are not reset here.
    if (m_effects)
        set = &m_effects->Materials().Material(0).sets[kSetSmoke];
}

YObject* YWheelParticles::Clone() const
{
    auto* c = new YWheelParticles(owner, m_effects);
    c->CopyFrom(*this);
    c->wheelContact = wheelContact;
    return c;
}

int YWheelParticles::Load(YFileStream& s)
{
    YParticleSystem::Load(s);
    return 0;
}

int YWheelParticles::Update(YViewerList& viewers)
{
    if (m_effects) {
        // Material numbers above 25 share entry 25.
        const YTerrainMaterial& m =
            m_effects->Materials().Material(wheelContact.material > 25 ? 25 : wheelContact.material);
        const bool ground = wheelContact.onGround != 0;
        switch (shape.kind) {
        case kEmitSmoke:
            set = &m.sets[kSetSmoke];
            break;
        case kEmitStones:
            set = &m.sets[kSetStone];
            // Bit 0 follows the ground contact and the other bits are kept.
            shape.flags = ground ? (shape.flags | 1u) : (shape.flags & ~1u);
            break;
        case kEmitSparks:
            set = &m.sets[kSetSpark];
            shape.flags = ground ? (shape.flags | 1u) : (shape.flags & ~1u);
            break;
        case kEmitDust:
            set = &m.sets[kSetDust];
            // Dust also takes its size from the material.
            shape.size = m.sets[kSetDust].params[kPartSize];
            break;
        default:
            break;
        }
    }
    return YParticleSystem::Update(viewers);
}
