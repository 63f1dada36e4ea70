#pragma once
// YLight (class 37): a point, spot or elongated light placed on a node.
// Its effect on the level's meshes is baked into the light cache; at run
// time the light only registers in the light manager when its node enters
// the world and hands its animated level to it as the light's intensity
// factor (scene/YLightManager.h).
//
// The object-file chunk holds the 17-word parameter block and, with flag
// 0x20, a name list: three u32 (unused, name count n, text size s), n u32
// offsets into the text, then the s bytes of zero-terminated names. The
// names are chained by their hash into at most two buckets; nothing looks
// them up, they are kept and copied with the light.

#include <cstdint>
#include <string>
#include <vector>

#include "fx/YEffect.h"
#include "scene/YLightManager.h"

class YLightLinkAttachment;
class YObjectClassRegistry;

class YLight : public YEffect, public YLightSource {
public:
    /// Limits of a name list read from a file.
    static constexpr uint32_t kMaxNames = 65536;
    static constexpr uint32_t kMaxNameText = 1u << 20;

    struct NameRecord {
        uint32_t offset = 0;  ///< into the text
        int32_t link = -1;    ///< next record of the bucket, -1 none
    };

    explicit YLight(YSceneHost* owner) : YEffect(owner) {}

    int32_t ClassId() const override { return kClassLight; }
    bool IsA(int32_t id) const override { return id == kClassLight || YEffect::IsA(id); }
    YObject* Clone() const override;
    int Load(YFileStream& s) override;
    /// Animates the level into the link and hands it to the light list.
    void Update(YView* view, YSceneNode* node) override;
    /// Slot 21: the light's link instead of a colour attachment.
    YColorAttachment* GetColorAttachment(YSceneNode* node) override;

    /// The node's link, made and registered in the light list when missing.
    YLightLinkAttachment* GetLightLink(YSceneNode* node);
    void CopyFrom(const YLight& source);
    /// The derived words and the bounds from the loaded ones.
    void Prepare();
    void ComputeBounds();

    const YLightParams& LightParams() const override { return params; }
    int32_t WaveKind() const override { return flicker.kind; }

    /// The common ELF string hash.
    static uint32_t NameHash(const char* text);
    const char* Name(uint32_t i) const { return nameText.data() + names[i].offset; }

    YLightParams params;
    uint32_t nameWord = 0;  ///< the list header's unused word
    std::vector<char> nameText;
    std::vector<NameRecord> names;
    std::vector<int32_t> buckets;  ///< head record of each bucket, -1 empty
};

/// Enters class 37 into the registry; its nodes register their lights as
/// they enter the world.
void RegisterLightClass(YObjectClassRegistry& registry);
