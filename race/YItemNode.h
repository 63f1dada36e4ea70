#pragma once
// YItemNode: the pick-up item, class 27 of the scene objects. One class for
// the level's invisible places (start places, trigger volumes, rescue
// zones, the arena centre) and its visible pick-ups (turbo, health,
// ammunition, checkpoints). The object-file reader makes it from its
// 92-byte record; entering the level registers it in the item list of its
// kind (race/YItemLists.h); the mission item set-up gives the pick-ups
// their look and chooses the ones in play.
//
// The model of a pick-up is always the first child of the item's node.
// Spin and bob follow the race time, the pulse of damage spheres and the
// arena centre the application clock. Main thread only.

#include <cstdint>

#include "core/YMatrix34.h"
#include "race/YItemRecord.h"
#include "scene/YObject.h"

class YItemLists;
class YParticleEmitter;
class YSceneNode;

class YTriggerAttachment;

class YItemNode : public YObject {
public:
    /// A sparkle's emission while the item is shown.
    static constexpr float kSparkleIntensity = 20.0f;
    /// Seconds of a fade.
    static constexpr float kFadeSeconds = 0.5f;

    /// Model object of a kind's look, or null for kinds without one.
    static const char* ModelName(int32_t kind);

    YItemNode(YSceneHost* owner, YItemLists* lists);
    /// The record, world, invWorld and routeLink of the source; every other
    /// field as the plain constructor sets it.
    YItemNode(YSceneHost* owner, const YItemNode& source);
    /// Leaves its kind list.
    ~YItemNode() override;

    int32_t ClassId() const override { return kClassItemNode; }
    bool IsA(int32_t id) const override { return id == kClassItemNode || YObject::IsA(id); }
    YObject* Clone() const override;
    /// Reads the 92-byte record; kind 8 takes radius 7.
    int Load(YFileStream& s) override;
    /// Per-frame spin and bob, or the pulse of kinds 6 and 20; the
    /// sparkles wander over their sphere.
    void Update(YView* view, YSceneNode* node) override;
    /// The draw pass's visit (once per view): a running fade advances (it
    /// is stamped at its first draw with a race time) and, with a flare id,
    /// flashes the item's flare; 1 when no fade runs or there is no flare.
    int Draw(YView* view, YSceneNode* node) override;
    /// Two bytes: the low bytes of state and active.
    int32_t StateSize() const override { return 2; }
    void WriteState(uint8_t*& cursor) override;
    /// Takes state and active back and shows or hides the item (any fade
    /// ends).
    void ReadState(const uint8_t*& cursor) override;
    int Init(YSceneNode* n) override
    {
        node = n;
        return 1;
    }

    void CopyRecord(const YItemNode& source);
    /// Registration with the node's world matrix: the inverse kept, a box's
    /// radius made to enclose it, the item pushed on its kind list. Kinds
    /// outside 0..20 stay off the lists (logged).
    void RegisterNodeByKind(const YMatrix34& worldMatrix);
    /// Builds the kind's look under the node (once); answers 1.
    int CreateVisual();
    /// Shows or hides the node and its model at once; ends a fade.
    void SetActive(int32_t show);
    /// A taken item: the model goes at once, the node and sparkles fade
    /// out over 0.5 s of race time from the next draw.
    void BeginHide();
    /// An item coming back: shown at once, the sparkles rising over 0.5 s.
    void BeginShow();
    /// Both sparkle emitters' emission (INTENSITY).
    void SetSparkleIntensity(float intensity);
    int32_t SetState(int32_t s) { return state = s; }
    int32_t GetState() const { return state; }
    /// 1 when the point, grown by margin, touches the item.
    int32_t Contains(const float point[3], float margin) const;

    YItemRecord rec;
    YItemNode* nextInKind = nullptr;
    YParticleEmitter* sparkleEmitters[2] = {nullptr, nullptr};  ///< owned by the sparkle nodes
    YSceneNode* sparkleNodes[2] = {nullptr, nullptr};
    float sparklePos[2][3] = {};
    float sparkleVel[2][3] = {};
    float lastSparkleTime = 0.0f;
    YTriggerAttachment* linkedTriggers = nullptr;  ///< kind 3: the records it drives
    YMatrix34 world{};
    YMatrix34 invWorld{};
    YSceneNode* node = nullptr;
    float spinPhase = 0.0f, spinRate = 0.0f, bobPhase = 0.0f, bobRate = 0.0f;
    int32_t flareId = -1;
    int32_t state = 0;
    int32_t active = 1;
    int32_t fadingOut = 0, fadingIn = 0;
    float fadeStart = 0.0f;
    int32_t routeLink = -1;

    YItemLists* lists() const { return m_lists; }

private:
    /// The two sparkles under the node (the lists' effects manager makes
    /// their emitters; none without one).
    void CreateSparkles();
    void MoveSparkles(float raceTime);

    YItemLists* m_lists;
};
