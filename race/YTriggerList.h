#pragma once
// Level triggers: nodes of the level that short key-framed motions move.
// The level data carry, for a node, a definition block of one or more
// alternative motions (variants). YTriggerList keeps every block read
// (YTriggerDefinition), hangs a record (YTriggerAttachment, attachment kind
// 10) on the node and draws one variant and its duration, pause and start
// phase for it. After the level is read, LinkToObjects chains the records
// that wait for cars to the trigger volumes (items of kind 3) named like
// their node or one of its ancestors.
//
// Definition block: u32 offset of each variant, then the variants, each a
// 102-byte variant header, an 84-byte motion record and the keys of its
// x, y and z tracks (4 bytes a key) and of its rotation track (8 bytes a
// key), as many as the motion's counts say; packed little-endian, no gaps.
// A block is checked whole before it is kept: at least one variant, every
// offset where the layout puts its variant, every key inside the block, a
// track that its mask names holding at least one key, finite values,
// durations above 0 and pauses of 0 or more.
//
// The records belong to their nodes' attachment lists; a record that dies
// empties its slot, and the list never compacts, so a slot number stays
// valid. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ai/YKeyTrack.h"
#include "core/YMatrix34.h"
#include "scene/YNodeAttachment.h"

class YItemLists;
class YTriggerList;

/// A rotation track: keys of (u16 time, u16 qx, qy, qz); the motion of
/// the race rules evaluates it.
struct YRotationTrack {
    static constexpr int32_t kKeySize = 8;
    const uint8_t* keys = nullptr;  ///< inside the definition block
    int32_t count = 0;

    /// The quaternion (x, y, z, w) at t in 0..1: the last key at or after
    /// it, else the shorter-way blend of the two keys around t (spherical,
    /// or linear when they lie within 0.01 in dot product); not normalised.
    /// A track without keys gives the identity.
    void Evaluate(float t, float out[4]) const;
    /// Key i decoded: (v - 32767) / 32767 each, w rebuilt (0 when the sum
    /// of squares passes 1).
    void DecodeKey(int32_t i, float out[4]) const;
};

/// One motion variant of a definition block, decoded.
struct YTriggerVariant {
    static constexpr int32_t kHeaderBytes = 102;
    static constexpr int32_t kMotionBytes = 84;

    enum Mode : uint8_t { kOneShot = 0, kLoop = 1, kThereAndBack = 2, kFollowPresence = 3 };
    enum Mask : uint8_t { kTrackX = 1, kTrackY = 2, kTrackZ = 4, kTrackRotation = 8 };

    float durationMin = 0, durationMax = 0;  ///< seconds
    float pauseMin = 0, pauseMax = 0;        ///< seconds; also a one-shot's start delay
    float phaseMin = 0, phaseMax = 0;        ///< fractions of a cycle
    uint8_t motionMode = 0;
    uint8_t trackMask = 0;
    // The motion record.
    float motionCentre[3] = {};
    float motionHalfExtent[3] = {};  ///< x exactly 0: no volume given
    YKeyTrack track[3];              ///< x, y, z
    YRotationTrack rotationTrack;
};

/// A definition block as read, with its variants decoded.
struct YTriggerDefinition {
    int32_t variantCount = 0;
    int32_t byteSize = 0;
    std::vector<uint8_t> buffer;
    std::vector<YTriggerVariant> variants;  ///< empty until the block is complete

    /// Decodes and checks the buffer; false with a reason in why.
    bool Decode(const char** why);
};

/// Kind 10: a trigger record on the node it moves.
class YTriggerAttachment : public YNodeAttachment {
public:
    // triggerFlags bits.
    static constexpr uint32_t kWorldPlaced = 1;
    static constexpr uint32_t kTakeRestPose = 2;
    static constexpr uint32_t kTouched = 8;
    static constexpr uint32_t kRunning = 16;

    explicit YTriggerAttachment(YTriggerList* list) : m_list(list) { restMatrix.SetIdentity(); }
    /// Empties its slot of the list.
    ~YTriggerAttachment() override;

    int32_t Kind() const override { return kAttachTrigger; }
    /// A new record for the same definition, with its own draw.
    YNodeAttachment* CopyOne() const override;
    /// A copied node binds its record and marks it for the rest pose.
    void BindCopy(YSceneNode* dest) override;

    /// Binds the record to its node and places the volume it sweeps: the
    /// motion's volume when it gives one, else the box of the node's
    /// positions along the tracks, grown by the node's radius and 1.0.
    void SetNode(YSceneNode* n);

    YTriggerList* List() const { return m_list; }
    const YTriggerVariant* Variant() const;

    YSceneNode* node = nullptr;
    float lastUpdateClock = 0.0f;
    float cycleTime = 0.0f;
    int32_t listIndex = -1;
    float duration = 0.0f;
    float pause = 0.0f;
    uint32_t triggerFlags = 0;
    YMatrix34 restMatrix{};
    int32_t definitionIndex = 0;
    int32_t drawnVariant = 0;
    /// Centre and half extents of the swept volume, then six more values.
    float volumeBounds[12] = {};
    YTriggerAttachment* nextLinked = nullptr;

private:
    friend class YTriggerList;
    YTriggerList* m_list;
};

class YTriggerList {
public:
    /// Shows a message (the unlinked trigger volumes).
    using MessageFn = std::function<void(const char* text)>;

    /// seed: the application's random seed, advanced by every draw.
    /// items: the kind-3 list for LinkToObjects (may be null).
    /// raceClock: the race clock in seconds that Update follows (may be
    /// null: it stands at 0).
    YTriggerList(uint32_t* seed, YItemLists* items, const float* raceClock = nullptr)
        : m_seed(seed), m_items(items), m_clock(raceClock)
    {}
    /// Where the seed, the item lists and the race clock are, for a list
    /// built before them.
    void SetSources(uint32_t* seed, YItemLists* items, const float* raceClock)
    {
        m_seed = seed;
        m_items = items;
        m_clock = raceClock;
    }
    /// Records still listed are let go (their nodes own them); the blocks
    /// are freed.
    ~YTriggerList();
    YTriggerList(const YTriggerList&) = delete;
    YTriggerList& operator=(const YTriggerList&) = delete;

    void SetMessageSink(MessageFn fn) { m_message = std::move(fn); }

    /// A block of an object file's node record: u32 variant count, u32 size
    /// (with these 8 bytes), then the definition bytes; at most available
    /// bytes are read. Answers the bytes taken, or 0 for a bad block
    /// (nothing kept, no record made).
    uint32_t AddDefinitionsA(YSceneNode* node, const uint8_t* chunk, size_t available);
    /// A block of the level hierarchy file: byteSize bytes at data, of which
    /// available are there. 1, or 0 when the data end early or the block is
    /// bad (a short block stays among the definitions without a record).
    int AddDefinitionsB(YSceneNode* node, int32_t variantCount, int32_t byteSize, const uint8_t* data,
                        size_t available);
    /// Draws the record's variant and values for definition d and lists it.
    void CreateInstance(YTriggerAttachment* record, int32_t d);
    /// Chains the records of modes 0 and 3 to the trigger volumes named
    /// like their node or an ancestor; reports every volume left without one.
    void LinkToObjects();
    void ClearSlot(int32_t index);

    // Motion (YTriggerList_motion.cpp).
    /// Once per rendered frame: every listed record's node moved to its
    /// phase at the race clock.
    void Update();
    /// One record at the given clock (seconds).
    void UpdateRecord(YTriggerAttachment& record, float clock);
    /// The phase (0..1) of a record after dt seconds; wrapped is set when
    /// a loop or a there-and-back cycle wrapped.
    static float AdvancePhase(YTriggerAttachment& record, const YTriggerVariant& v, float dt, bool* wrapped);
    /// Start of a simulation step: the touched mark (8) of every record on
    /// a trigger volume's chain cleared.
    void ClearTouched();
    /// A car at p: every trigger volume holding p (margin 0) marks its
    /// records touched; an idle one-shot starts with a fresh start delay.
    void TouchVolumesAt(const float p[3]);
    /// The records of one volume, as TouchVolumesAt.
    void TouchChain(YTriggerAttachment* head);

    /// 24 bytes per listed record: flags, drawn variant, last clock, cycle
    /// time, duration, pause (u32, i32, 4 x f32, little-endian).
    int32_t StateSize() const;
    void WriteState(uint8_t*& cursor) const;
    /// Reads back what WriteState wrote into the same records; false (and
    /// nothing changed) when fewer than StateSize bytes are left.
    bool ReadState(const uint8_t*& cursor, size_t available);

    int32_t DefinitionCount() const { return static_cast<int32_t>(m_definitions.size()); }
    const YTriggerDefinition* Definition(int32_t i) const { return m_definitions[static_cast<size_t>(i)].get(); }
    int32_t SlotCount() const { return static_cast<int32_t>(m_instances.size()); }
    YTriggerAttachment* Slot(int32_t i) const { return m_instances[static_cast<size_t>(i)]; }

private:
    /// seed = seed * 214013 + 2531011; answers the new seed.
    uint32_t Draw();
    /// Makes the node's record for the last definition.
    void AttachRecord(YSceneNode* node);

    std::vector<std::unique_ptr<YTriggerDefinition>> m_definitions;
    std::vector<YTriggerAttachment*> m_instances;
    uint32_t* m_seed;
    uint32_t m_ownSeed = 0;
    YItemLists* m_items;
    const float* m_clock = nullptr;
    MessageFn m_message;
};
