#pragma once
// Occluders placed by level designers: the quad portal (class 15), a flat
// four-cornered shape, and the compound portal (class 30), an oriented box.
// For every view each builds, from the eye, a clip volume whose inside is
// the region hidden behind it. Quad portals on the child nodes of a quad
// portal's node are openings in it (a window in a wall): what is seen
// through an opening is not hidden.
//
// The application keeps both lists (YPortalList); the objects push
// themselves at registration and unlink themselves when deleted. Each view
// the frame render asks the list for the mask records of the volumes,
// hands out culling-mask bits and gives the result back; the volumes that
// received bits are then the culling code's occluders. Main thread only.

#include <cstdint>
#include <utility>
#include <vector>

#include "scene/YObject.h"
#include "scene/YPortalMask.h"
#include "scene/mesh/YClipVolume.h"

class YCompoundPortal;
class YObjectClassRegistry;
class YQuadPortal;
struct YMatrix34;

/// The application's quad- and compound-portal lists and the occluders of
/// the current view.
class YPortalList {
public:
    /// Empties both lists (level load); the portals themselves stay.
    void Clear();
    /// Updates every root quad portal and every compound portal for the
    /// view and appends the mask record of each volume in use: the quad
    /// portals first, then the compound portals, in list order.
    void CollectMaskRecords(YView* view, std::vector<YPortalMaskRecord*>& out);
    /// Takes the hand-out: the first `served` sorted records' volumes take
    /// their bits and become the occluders, nearest first.
    void TakeMaskBits(const std::vector<YPortalMaskRecord*>& sorted, int32_t served);
    /// The occluders of the last hand-out; writes their count.
    const YClipVolume* const* Occluders(int* count) const;
    /// Occluders given by hand instead of a hand-out (tools and tests that
    /// have no portals); the next hand-out replaces them.
    void SetOccluders(std::vector<const YClipVolume*> occluders) { m_occluders = std::move(occluders); }

    YQuadPortal* quadHead = nullptr;
    YCompoundPortal* compoundHead = nullptr;
    bool enabled = true;  ///< false: no records, so nothing is hidden

private:
    std::vector<std::pair<const YPortalMaskRecord*, YClipVolume*>> m_collected;
    std::vector<const YClipVolume*> m_occluders;
};

/// 1/|v| for x = |v|^2 by the bit-pattern estimate and one refinement step.
float ApproxInverseLength(float x);

/// Class 15: a flat quad; its chunk holds a word, four world corners,
/// four local corners (in order around the quad), the plane's normal and
/// distance.
class YQuadPortal : public YObject {
public:
    static constexpr int32_t kChunkBytes = 116;

    YQuadPortal(YSceneHost* owner, YPortalList* list) : YObject(owner), m_list(list) {}
    /// Unlinks the portal from the list, from its parent and from its
    /// openings.
    ~YQuadPortal() override;

    int32_t ClassId() const override { return kClassQuadPortal; }
    bool IsA(int32_t id) const override { return id == kClassQuadPortal || YObject::IsA(id); }
    /// Same owner and list, a copy of the chunk; the volume starts empty.
    YObject* Clone() const override;
    /// The 116-byte chunk; the box from the local corners. 0 on a short read.
    int Load(YFileStream& s) override;

    /// Adds an opening: nothing when the child already has a parent (or is
    /// this portal); else it goes at the head of the openings and its
    /// volume at the head of this volume's children.
    void AddChild(YQuadPortal* child);
    /// Takes an opening out of both chains and clears its parent.
    void RemoveChild(YQuadPortal* child);
    /// World corners and plane from the node's world matrix; joins the list.
    void Register(const YMatrix34& m);
    /// Builds the volume for the view's eye, then the openings' volumes.
    /// Answers 1.
    int UpdateForView(const YView& view);
    /// The same from an eye position.
    int UpdateForEye(const float eye[3]);

    uint32_t word = 0;
    float worldCorners[4][3] = {};
    float localCorners[4][3] = {};
    float normal[3] = {};
    float distance = 0.0f;
    YClipVolume volume;
    YPortalMaskRecord record;
    YQuadPortal* parent = nullptr;
    YQuadPortal* firstOpening = nullptr;
    YQuadPortal* nextOpening = nullptr;
    YQuadPortal* next = nullptr;  ///< the list's next portal

private:
    YPortalList* m_list;
};

/// Class 30: an oriented box; its chunk holds eight world corners, eight
/// local corners, the normals of faces 0, 2 and 4 and the six face
/// distances. The box is where n_k . p >= d_2k and -n_k . p >= d_2k+1.
class YCompoundPortal : public YObject {
public:
    static constexpr int32_t kChunkBytes = 252;
    /// Corner indices of the six faces in loop order; faces 2k and 2k + 1
    /// are opposite.
    static const int kFaces[6][4];

    YCompoundPortal(YSceneHost* owner, YPortalList* list) : YObject(owner), m_list(list) {}
    /// Unlinks the portal from the list.
    ~YCompoundPortal() override;

    int32_t ClassId() const override { return kClassCompoundPortal; }
    bool IsA(int32_t id) const override { return id == kClassCompoundPortal || YObject::IsA(id); }
    YObject* Clone() const override;
    /// The 252-byte chunk; the box from the local corners. 0 on a short read.
    int Load(YFileStream& s) override;

    /// World corners, face normals and distances; joins the list.
    void Register(const YMatrix34& m);
    /// Builds the volume for the view's eye; answers the volumes in use
    /// (0 with the eye inside the box, else 1).
    int UpdateForView(const YView& view);
    int UpdateForEye(const float eye[3]);

    float worldCorners[8][3] = {};
    float localCorners[8][3] = {};
    float normals[3][3] = {};
    float distances[6] = {};
    YClipVolume volume;
    YPortalMaskRecord record;
    int32_t volumesInUse = 0;
    int32_t faceSeen[6] = {};
    YCompoundPortal* next = nullptr;  ///< the list's next portal

private:
    YPortalList* m_list;
};

/// Registers classes 15 and 30 with their entry into the world: the portal
/// registers with the node's placement, and a quad portal whose node's
/// parent shows a quad portal becomes an opening of it.
void RegisterPortalClasses(YObjectClassRegistry& registry, YPortalList* list);
