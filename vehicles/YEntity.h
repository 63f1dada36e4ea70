#pragma once
// YEntity (type id 0): the base of everything the race world steps: cars,
// rigid bodies, projectiles, defences. It keeps the application (its
// physics host), the entity flags word, its scene node and the race
// world's entity id, and it is the owner side that its node calls
// (scene/YNodeOwner.h).
//
// Entity flags: 0x1 dormant (in none of the race world's stepped lists; set
// after construction), 0x2 rest request (the race world drops the entity
// from its stepped lists at the end of the step and sets 0x1), 0x8 set by
// network play for a departed player's car and kept locally when a net
// state is read, 0x10 no rest test, 0x40 no node updates and no collision
// of its nodes.
//
// Network states are written and read through a byte cursor that every
// operation advances, base part first, little-endian 32-bit words. A read
// is given the bytes left; it refuses a short or non-finite state and then
// changes nothing. Main thread only.

#include <cstddef>
#include <cstdint>

#include "scene/YNodeOwner.h"

class YPhysicsHost;
class YSceneNode;
struct YMatrix34;

class YEntity : public YNodeOwner {
public:
    static constexpr int32_t kTypeId = 0;
    static constexpr uint32_t kDormant = 0x1;
    static constexpr uint32_t kRestRequest = 0x2;
    static constexpr uint32_t kDeparted = 0x8;
    static constexpr uint32_t kNoRestTest = 0x10;
    static constexpr uint32_t kNoNodeUpdates = 0x40;

    explicit YEntity(YPhysicsHost* app);
    /// Clears the node's owner.
    virtual ~YEntity();
    YEntity(const YEntity&) = delete;
    YEntity& operator=(const YEntity&) = delete;

    virtual void Reset() {}
    /// Keeps the node and makes the entity its owner (null: the node is gone).
    void AttachNode(YSceneNode* node) override;
    bool IsKindOf(int32_t type) const override { return type == TypeId(); }
    virtual int32_t TypeId() const { return kTypeId; }
    /// The update slot with the race world's step arguments.
    virtual void Update(int32_t step, int32_t first, int32_t last, int32_t mode);
    virtual void UpdateVisual() {}
    virtual bool IsReady() const { return true; }
    virtual void GetPoseMatrix(YMatrix34& out) const;
    void SetPoseMatrix(const YMatrix34&) override {}
    virtual size_t NetStateSize() const { return 4; }
    virtual void WriteNetState(uint8_t*& cursor) const;
    /// Flags = (flags AND 0x8) OR the stored word. False (nothing read)
    /// when fewer than NetStateSize bytes are left or a float is not finite.
    virtual bool ReadNetState(const uint8_t*& cursor, size_t& left);
    virtual void Deactivate() {}
    virtual void Activate() {}
    /// The sound pass with the 3x4 listener transform.
    virtual void UpdateSound(const YMatrix34&) {}
    virtual void RegisterSounds() {}
    virtual size_t SizeOf() const { return sizeof(YEntity); }

    uint32_t EntityFlags() const override { return flags; }
    bool ShadowClip(float*, float*) const override { return false; }

    YPhysicsHost* app;
    uint32_t flags = kDormant;
    YSceneNode* node = nullptr;
    int32_t id = 0;
};

/// Little-endian words at a byte cursor, advancing it.
namespace netstate {
void PutU32(uint8_t*& cursor, uint32_t v);
void PutF32(uint8_t*& cursor, float f);
uint32_t GetU32(const uint8_t*& cursor);
float GetF32(const uint8_t*& cursor);
/// True when the n words at p read as finite floats.
bool WordsFinite(const uint8_t* p, size_t n);
}  // namespace netstate
