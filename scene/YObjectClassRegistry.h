#pragma once
// YObjectClassRegistry: the scene-object classes that layers above the scene
// add (effects, markers, later the race's items and portals). The
// object-file reader asks it for every class chunk it does not build
// itself; AddToWorld asks it how a visual enters the level's structures;
// the reader hands the animation block of an effect chunk through it.
// Filled once at start-up; read only afterwards.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/YMath.h"

class YObject;
class YSceneHost;
class YSceneNode;
struct YMatrix34;

class YObjectClassRegistry {
public:
    using CreateFn = std::function<YObject*(YSceneHost*)>;
    using EnterWorldFn = std::function<void(YObject&, YSceneNode&, const YMatrix34&)>;
    using AnimationFn = std::function<void(YObject&, const YEffectWave&)>;
    /// A trigger definition block of an object file's node record (the
    /// record's tail 0x80, at most `available` bytes): the bytes it used,
    /// 0 for a bad block. A null node only checks the block.
    using ObjectTriggerFn = std::function<uint32_t(YSceneNode*, const uint8_t* block, size_t available)>;
    /// A trigger definition block of a level file (count and size from its
    /// record, `available` bytes at data): 1, or 0 for a short or bad block.
    using LevelTriggerFn =
        std::function<int(YSceneNode&, int32_t count, int32_t size, const uint8_t* data, size_t available)>;

    /// Adds or replaces the class of an id; enterWorld may be empty.
    void Register(int32_t classId, CreateFn create, EnterWorldFn enterWorld = {});
    /// How an effect takes the animation block of its object-file record.
    void SetAnimationHook(AnimationFn fn) { m_animation = std::move(fn); }
    /// The light object a visual asks for at its node (a beam or an electric
    /// beam with its light option), or null.
    using BeamLightFn = std::function<YObject*(YObject& visual)>;
    void SetBeamLightHook(BeamLightFn fn) { m_beamLight = std::move(fn); }
    YObject* MakeBeamLight(YObject& visual) const { return m_beamLight ? m_beamLight(visual) : nullptr; }
    /// Where the trigger blocks go (the race's trigger list).
    void SetTriggerHooks(ObjectTriggerFn objectBlock, LevelTriggerFn levelBlock)
    {
        m_objectTrigger = std::move(objectBlock);
        m_levelTrigger = std::move(levelBlock);
    }
    bool TakesTriggers() const { return static_cast<bool>(m_objectTrigger); }
    /// 0 also when nothing takes trigger blocks.
    uint32_t ObjectTriggerBlock(YSceneNode* node, const uint8_t* block, size_t available) const
    {
        return m_objectTrigger ? m_objectTrigger(node, block, available) : 0;
    }
    /// 1 when nothing takes trigger blocks (the block is passed over).
    int LevelTriggerBlock(YSceneNode& node, int32_t count, int32_t size, const uint8_t* data, size_t available) const
    {
        return m_levelTrigger ? m_levelTrigger(node, count, size, data, available) : 1;
    }

    bool Has(int32_t classId) const { return Find(classId) != nullptr; }
    /// A new object of the class, or null when the id has no class here.
    YObject* Create(int32_t classId, YSceneHost* host) const;
    /// The class's entry into the level's structures (nothing for most).
    void EnterWorld(YObject& visual, YSceneNode& node, const YMatrix34& placement) const;
    /// Copies the block into an effect (an object with IsA 39).
    void SetAnimation(YObject& effect, const YEffectWave& block) const;

private:
    struct Entry {
        int32_t id;
        CreateFn create;
        EnterWorldFn enterWorld;
    };
    const Entry* Find(int32_t id) const;

    std::vector<Entry> m_entries;
    AnimationFn m_animation;
    BeamLightFn m_beamLight;
    ObjectTriggerFn m_objectTrigger;
    LevelTriggerFn m_levelTrigger;
};
