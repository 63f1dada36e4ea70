#pragma once
// Node attachments: per-node data that instances must not share (renderer
// buffers, colours, lighting, a shadow caster, physical parameters, the
// entries of a switch). A node owns a singly linked list of them; each has
// a kind 1..11 and code finds the one it needs by kind.
//
// Clone copies a whole list from this attachment on: a kind that is copied
// answers its copy followed by the clone of the rest; a kind that is not
// copied answers the clone of the rest; the switch answers null.

#include <cstdint>
#include <vector>

class YLightManager;
class YShadowManager;
class YSceneHost;
class YSceneNode;
struct YLightListEntry;
struct YLightReach;

enum YAttachmentKind : int32_t {
    kAttachAny = 0,
    kAttachMeshInstance = 1,
    kAttachShadowCaster = 2,
    kAttachTexture = 3,
    kAttachColor = 4,
    kAttachLightLink = 5,
    kAttachStaticLight = 6,
    kAttachGroupCull = 7,
    kAttachParams = 8,
    kAttachSwitch = 9,
    kAttachTrigger = 10,
    kAttachIndexList = 11,
};

class YNodeAttachment {
public:
    YNodeAttachment() = default;
    YNodeAttachment(const YNodeAttachment&) = delete;
    YNodeAttachment& operator=(const YNodeAttachment&) = delete;

    virtual ~YNodeAttachment() = default;  // slot 0
    /// The clone of the list from here on (see above).
    virtual YNodeAttachment* Clone() const;  // slot 1
    /// Gives back renderer or manager resources before deletion.
    virtual void ReleaseResources(YSceneHost*) {}  // slot 2
    /// True for the own kind and for 0.
    virtual bool IsKind(int32_t kind) const { return kind == kAttachAny || kind == Kind(); }  // slot 3
    virtual int32_t Kind() const = 0;                                                         // slot 4

    /// A copy of this attachment alone, or null for kinds that are not copied.
    virtual YNodeAttachment* CopyOne() const { return nullptr; }
    /// Told the node a copy made by CopyOne was appended to (node copies).
    virtual void BindCopy(YSceneNode*) {}

    YNodeAttachment* next = nullptr;

protected:
    YNodeAttachment* CloneRest() const { return next ? next->Clone() : nullptr; }
};

/// Deletes a list of attachments.
void DeleteAttachmentList(YNodeAttachment* head);

/// Kind 1: the renderer's per-node array and buffers of a mesh or strip.
class YMeshInstanceAttachment : public YNodeAttachment {
public:
    int32_t Kind() const override { return kAttachMeshInstance; }
    uint32_t flags = 6;
    int32_t arrayHandle = -1;
    uint32_t vertexCount = 0;
    std::vector<float> envCoords;    ///< 2 per vertex, or empty
    std::vector<float> floatColors;  ///< red, green, blue, alpha per vertex (float colours), or empty
    std::vector<uint8_t> colors;     ///< 4 bytes per vertex (byte colours), or empty
    /// A colour array the renderer can draw from, or null.
    const void* ColorData() const
    {
        return !floatColors.empty() ? static_cast<const void*>(floatColors.data())
                                    : (!colors.empty() ? static_cast<const void*>(colors.data()) : nullptr);
    }
};

/// Kind 2: a shadow caster from object-file chunk 1: the 48-byte caster
/// header and its image rectangles, with the shadow manager's fields.
class YShadowCasterAttachment : public YNodeAttachment {
public:
    static constexpr int kHeaderBytes = 48;
    static constexpr uint32_t kMaxLevel = 9;

    /// Releases its caster record.
    ~YShadowCasterAttachment() override;
    int32_t Kind() const override { return kAttachShadowCaster; }
    /// The copy shares the caster record (its reference raised).
    YNodeAttachment* CopyOne() const override;
    /// Registers the caster with the manager (the object's load).
    void Register(YShadowManager* manager);

    uint8_t header[kHeaderBytes] = {};
    std::vector<float> rects;           ///< 4 floats per image rectangle
    int32_t casterSlot = -1;            ///< the shadow manager's record, -1 none
    YShadowManager* manager = nullptr;  ///< where casterSlot belongs, or null
    uint32_t generation = 0;            ///< the manager's caster generation of casterSlot
    struct Link {
        int32_t direction;
        int32_t next;
    };
    std::vector<Link> links;
    int32_t listHead = 0;
    YSceneNode* node = nullptr;
    float direction[3] = {1e11f, 1e11f, 1e11f};
    float position[3] = {1e11f, 1e11f, 1e11f};
    int32_t viewCounter = -10;
    int32_t firstStream = 0, streamCount = 0, firstVertex = 0, vertexCount = 0;
    float strength = -1.0f;

    /// The header's sphere level (u32 at 36).
    uint32_t SphereLevel() const;
    /// The header's rectangle count (u32 at 44).
    uint32_t RectCountFromHeader() const;
    uint32_t RectCount() const;
};

/// Four colour factors: level, red, green, blue.
struct YColorFactors {
    float level = 1.0f, red = 1.0f, green = 1.0f, blue = 1.0f;
};

/// Kind 4: colour factors written by effects.
class YColorAttachment : public YNodeAttachment {
public:
    int32_t Kind() const override { return kAttachColor; }
    YColorFactors color;
};

/// Kind 3: colour factors and a texture (sparks, beams); also answers kind 4.
class YTextureAttachment : public YColorAttachment {
public:
    int32_t Kind() const override { return kAttachTexture; }
    bool IsKind(int32_t kind) const override
    {
        return kind == kAttachAny || kind == kAttachTexture || kind == kAttachColor;
    }
    int32_t texture = -1;
};

/// Kind 5: a light object's link to the light manager: the colour factors
/// (the first is the animated level the light's animation writes), the
/// node and the light's index in the manager's list (-1 when not listed).
/// Releasing it, or deleting it, takes the light out of the list.
class YLightLinkAttachment : public YColorAttachment {
public:
    ~YLightLinkAttachment() override;
    int32_t Kind() const override { return kAttachLightLink; }
    void ReleaseResources(YSceneHost*) override;

    YSceneNode* node = nullptr;
    YLightManager* manager = nullptr;  ///< the list it is in, or null
    int32_t lightIndex = -1;
};

/// Kind 6: static lighting of a mesh node from the light cache: its base
/// colours and the lights that reach it, each with the node's record in
/// that light's reached-node list. Made by the light manager; deleting it
/// unlinks its records from the lights.
class YStaticLightAttachment : public YNodeAttachment {
public:
    ~YStaticLightAttachment() override;
    int32_t Kind() const override { return kAttachStaticLight; }
    struct Link {
        YLightListEntry* lightEntry;
        YLightReach* linkRecord;
    };
    YSceneNode* node = nullptr;
    YLightManager* manager = nullptr;
    int32_t linksUsed = 0;
    std::vector<Link> links;
    YStaticLightAttachment* chain = nullptr;  ///< used while colours are rebuilt
    std::vector<uint8_t> baseColors;          ///< 3 bytes per vertex, blue, green, red; or none
    uint32_t vertexCount = 0;
};

/// Kind 7: per-node group culling of a mesh.
class YGroupCullAttachment : public YNodeAttachment {
public:
    int32_t Kind() const override { return kAttachGroupCull; }
    YNodeAttachment* CopyOne() const override;
    int32_t treeNodeCount = 0;
    std::vector<uint8_t> groupTree;  ///< 26-byte records
    std::vector<uint8_t> visibleBits;
    std::vector<uint8_t> preTransformBits;
    std::vector<float> fades;
};

/// Kind 8: the 12-word physical parameter block of object-file chunk 2.
struct YBodyParams {
    static constexpr uint32_t kFlagBody = 0x1;  ///< the node gets a physics body
    static constexpr uint32_t kFlagNotDrawn = 0x2;
    float mass = 500.0f;
    float w1 = 1.0f, w2 = 1.0f, w3 = 1.0f, w4 = 1.0f;
    float w5 = 0.8f;
    float w6 = 0.0f;
    float w7 = 1.0f;
    uint32_t flags = 0;
    float w9 = 1000.0f;
    float w10 = 1.0f;
    uint32_t w11 = 0;
};

class YParamAttachment : public YNodeAttachment {
public:
    int32_t Kind() const override { return kAttachParams; }
    YNodeAttachment* CopyOne() const override;
    YBodyParams params;
};

/// Kind 11: a list of 16-bit indices.
class YIndexListAttachment : public YNodeAttachment {
public:
    int32_t Kind() const override { return kAttachIndexList; }
    YNodeAttachment* CopyOne() const override;
    std::vector<uint16_t> indices;
};
