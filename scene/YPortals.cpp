/*
 * Turns flat quads and eight-cornered compound portals into clip volumes, the space behind them as
 * seen from the eye, and tracks which volumes hold culling mask bits. Register places a portal in
 * the world and links it into its YPortalList. For each view, CollectMaskRecords rebuilds the
 * volumes and hands out records; once these are sorted and given bits, TakeMaskBits copies the
 * bits back and Occluders lists the volumes served. A quad may enclose other quads as openings,
 * which are updated through it and get no record. Portals unlink themselves when destroyed, so the
 * list must outlive them.
 */
#include "scene/YPortals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YFileStream.h"
#include "core/YMatrix34.h"
#include "core/YVec3.h"
#include "scene/YByteIO.h"
#include "scene/YObjectClassRegistry.h"
#include "scene/YSceneNode.h"
#include "scene/YView.h"

namespace {

void Sub(const float a[3], const float b[3], float out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] - b[k];
}

void SetPlane(YClipVolume::Plane& p, const float n[3], float d)
{
    for (int k = 0; k < 3; ++k)
        p.n[k] = n[k];
    p.d = d;
}

/// The edge plane through the eye and the outline edge from prev to at.
void EdgePlane(YClipVolume::Plane& p, const float eye[3], const float at[3], const float along[3])
{
    float w[3], n[3];
    // The normal's side follows the sign of along. For eye (0,0,1), at (1,-1,0) and along (2,0,0)
    // it points along (0,1,-1), which puts the origin on the positive side. The eye must not lie
    // on the edge's own line, where the cross product is zero.
    Sub(eye, at, w);
    yvec3::Cross(w, along, n);
    yvec3::FastNormalizeUnchecked(n);
    SetPlane(p, n, yvec3::Dot(n, eye));
}

/// Reads n floats, little-endian.
void ReadFloats(YByteReader& r, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = r.F32();
}

/// Reads a chunk of exactly n bytes; false on a short read.
bool ReadChunk(YFileStream& s, std::vector<uint8_t>& bytes, int32_t n)
{
    // n must not be negative, as the cast would turn it into a huge size.
    bytes.assign(static_cast<size_t>(n), 0);
    return s.Read(bytes.data(), n);
}

void EyeOf(const YView& view, float eye[3])
{
    // Elements 9 to 11 of the camera matrix hold its position.
    for (int k = 0; k < 3; ++k)
        eye[k] = view.camera.m[9 + k];
}

}  // namespace

// ---------------------------------------------------------------------------
// The list

void YPortalList::Clear()
{
    // Only the heads are dropped. The portals live on with their old next pointers, which Register
    // overwrites when it links them again.
    quadHead = nullptr;
    compoundHead = nullptr;
    m_collected.clear();
    m_occluders.clear();
}

// Appends to out without clearing it. The records sit inside the portals, so the portals must stay
// alive until TakeMaskBits has run and the occluders have been read.
void YPortalList::CollectMaskRecords(YView* view, std::vector<YPortalMaskRecord*>& out)
{
    m_collected.clear();
    m_occluders.clear();
    if (!view || !enabled)
        return;
    for (YQuadPortal* q = quadHead; q; q = q->next) {
        // Reset ahead of the parent test, so that openings too lose the bits of an earlier view.
        q->volume.shift = -1;
        q->volume.maskBits = 0;
        if (q->parent)
            continue;  // openings are updated by their parents
        if (q->UpdateForView(*view)) {
            q->record = YPortalMaskRecord{q->volume.sizeKey, q->volume.planeCount, -1, 0};
            out.push_back(&q->record);
            // The caller may reorder out, so the pair keeps the way back from a record to its
            // volume.
            m_collected.emplace_back(&q->record, &q->volume);
        }
    }
    for (YCompoundPortal* c = compoundHead; c; c = c->next) {
        c->volume.shift = -1;
        c->volume.maskBits = 0;
        // An eye that is outside none of the faces gives 0, and the compound then asks for no
        // bits.
        if (c->UpdateForView(*view) > 0) {
            c->record = YPortalMaskRecord{c->volume.sizeKey, c->volume.planeCount, -1, 0};
            out.push_back(&c->record);
            m_collected.emplace_back(&c->record, &c->volume);
        }
    }
}

void YPortalList::TakeMaskBits(const std::vector<YPortalMaskRecord*>& sorted, int32_t served)
{
    m_occluders.clear();
    // A negative count is caught before the cast, which would make it huge. With four records and
    // served 2, the first two in sorted order become occluders.
    const size_t n = served < 0 ? 0 : std::min(static_cast<size_t>(served), sorted.size());
    for (size_t i = 0; i < n; ++i) {
        for (const auto& entry : m_collected) {
            if (entry.first != sorted[i])
                continue;
            entry.second->shift = sorted[i]->shift;
            entry.second->maskBits = sorted[i]->mask;
            m_occluders.push_back(entry.second);
            break;
        }
    }
}

// The array belongs to m_occluders and holds until the next Clear, CollectMaskRecords or
// TakeMaskBits.
const YClipVolume* const* YPortalList::Occluders(int* count) const
{
    *count = static_cast<int>(m_occluders.size());
    return m_occluders.empty() ? nullptr : m_occluders.data();
}

// ---------------------------------------------------------------------------
// Quad portal

YQuadPortal::~YQuadPortal()
{
    // The openings and the parent keep no pointer to a deleted portal.
    if (parent)
        parent->RemoveChild(this);
    // RemoveChild moves firstOpening on, which ends the loop. The openings are not deleted; those
    // still in the list count as portals of their own from then on.
    while (firstOpening)
        RemoveChild(firstOpening);
    if (!m_list)
        return;
    // Walking by the address of each link removes the head like any other entry. A portal that was
    // never registered is not found, and the list stays as it was.
    for (YQuadPortal** link = &m_list->quadHead; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

YObject* YQuadPortal::Clone() const
{
    // Only the shape is copied here, not the parent, openings, volume or list link. The copy joins
    // the list when it is registered itself.
    auto* q = new YQuadPortal(owner, m_list);
    q->word = word;
    std::memcpy(q->worldCorners, worldCorners, sizeof worldCorners);
    std::memcpy(q->localCorners, localCorners, sizeof localCorners);
    std::memcpy(q->normal, normal, sizeof normal);
    q->distance = distance;
    q->box = box;
    return q;
}

int YQuadPortal::Load(YFileStream& s)
{
    std::vector<uint8_t> bytes;
    if (!ReadChunk(s, bytes, kChunkBytes))
        return 0;
    // The fields take 4 + 48 + 48 + 12 + 4 = 116 bytes. They are stored before the reader's state
    // is checked, so they mean nothing after an answer of 0.
    YByteReader r(bytes.data(), bytes.size());
    word = r.U32();
    ReadFloats(r, &worldCorners[0][0], 12);
    ReadFloats(r, &localCorners[0][0], 12);
    ReadFloats(r, normal, 3);
    distance = r.F32();
    SetBoundsFromPoints(&localCorners[0][0], 4);
    return r.Ok() ? 1 : 0;
}

void YQuadPortal::AddChild(YQuadPortal* child)
{
    if (!child || child->parent || child == this)
        return;
    // If A encloses B, adding A to B stops here. A loop of parents would make UpdateForEye recurse
    // without end.
    for (const YQuadPortal* p = parent; p; p = p->parent)
        if (p == child)
            return;  // it would enclose itself
    // Each opening hangs in two lists, one of portals and one of their volumes. Both must change
    // together, here and in RemoveChild.
    child->nextOpening = firstOpening;
    firstOpening = child;
    child->volume.nextSibling = volume.firstChild;
    volume.firstChild = &child->volume;
    child->parent = this;
}

void YQuadPortal::RemoveChild(YQuadPortal* child)
{
    if (!child || child->parent != this)
        return;
    for (YQuadPortal** link = &firstOpening; *link; link = &(*link)->nextOpening) {
        if (*link == child) {
            *link = child->nextOpening;
            break;
        }
    }
    for (YClipVolume** link = &volume.firstChild; *link; link = &(*link)->nextSibling) {
        if (*link == &child->volume) {
            *link = child->volume.nextSibling;
            break;
        }
    }
    // A cleared parent lets AddChild accept the portal again.
    child->nextOpening = nullptr;
    child->volume.nextSibling = nullptr;
    child->parent = nullptr;
}

void YQuadPortal::Register(const YMatrix34& m)
{
    if (m_list) {
        // A second registration moves the portal to the head.
        for (YQuadPortal** link = &m_list->quadHead; *link; link = &(*link)->next) {
            if (*link == this) {
                *link = next;
                break;
            }
        }
        // This needs the unlinking above: with a list of A then B, registering B again would
        // otherwise link B to A and A back to B, and no walk would end.
        next = m_list->quadHead;
        m_list->quadHead = this;
    }
    // World corners always come from the local ones, so registering again does not add one
    // placement to another.
    for (int i = 0; i < 4; ++i) {
        m.TransformPoint(localCorners[i], worldCorners[i]);
        std::memcpy(volume.outline[i], worldCorners[i], sizeof worldCorners[i]);
    }
    volume.outlineCount = 4;
    float a[3], b[3];
    // Corners 0, 1 and 2 alone fix the plane. The normal points to the side from which they run
    // counter-clockwise.
    Sub(worldCorners[1], worldCorners[0], a);
    Sub(worldCorners[2], worldCorners[1], b);
    yvec3::Cross(a, b, normal);
    yvec3::Normalize(normal);
    distance = yvec3::Dot(normal, worldCorners[0]);
}

int YQuadPortal::UpdateForView(const YView& view)
{
    float eye[3];
    EyeOf(view, eye);
    return UpdateForEye(eye);
}

int YQuadPortal::UpdateForEye(const float eye[3])
{
    volume.active = 1;
    // Plane 0 is turned so that the eye is never on its positive side, which makes the quad work
    // from both sides. An eye exactly on the plane counts as in front.
    const bool behind = yvec3::Dot(normal, eye) < distance;
    if (behind) {
        SetPlane(volume.planes[0], normal, distance);
    } else {
        const float n[3] = {-normal[0], -normal[1], -normal[2]};
        SetPlane(volume.planes[0], n, -distance);
    }
    for (int k = 1; k <= 4; ++k) {
        const float* c = worldCorners[k - 1];
        // This is the corner before c: k = 1 pairs corner 0 with corner 3, and k = 2 pairs corner
        // 1 with corner 0. Seen from behind, the loop runs the other way, so the edge is reversed
        // to keep the planes facing inward.
        const float* p = worldCorners[(k + 2) % 4];
        float e[3];
        if (behind)
            Sub(p, c, e);
        else
            Sub(c, p, e);
        EdgePlane(volume.planes[k], eye, c, e);
    }
    const float* n1 = volume.planes[1].n;
    const float* n2 = volume.planes[2].n;
    const float* n3 = volume.planes[3].n;
    const float* n4 = volume.planes[4].n;
    // Planes 1 and 3 belong to opposite edges, as do 2 and 4. The key nears 1 for an eye close to
    // the quad and 3 for one far off; a 2 by 2 quad seen from 1 in front of its centre gives 2.
    // Taking the larger value ranks a long thin quad by its narrow side.
    volume.sizeKey = std::max(2.0f - yvec3::Dot(n1, n3), 2.0f - yvec3::Dot(n2, n4));
    volume.planeCount = 5;
    for (int i = 0; i < 4; ++i)
        std::memcpy(volume.outline[i], worldCorners[i], sizeof worldCorners[i]);
    volume.outlineCount = 4;
    volume.UpdateAbsNormals();
    // Openings get their planes for the same eye here, since CollectMaskRecords passes over them.
    for (YQuadPortal* o = firstOpening; o; o = o->nextOpening)
        o->UpdateForEye(eye);
    return 1;
}

// ---------------------------------------------------------------------------
// Compound portal

const int YCompoundPortal::kFaces[6][4] = {{3, 7, 4, 0}, {2, 1, 5, 6}, {0, 4, 5, 1},
                                           {2, 6, 7, 3}, {0, 1, 2, 3}, {6, 5, 4, 7}};

YCompoundPortal::~YCompoundPortal()
{
    if (!m_list)
        return;
    for (YCompoundPortal** link = &m_list->compoundHead; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

YObject* YCompoundPortal::Clone() const
{
    auto* c = new YCompoundPortal(owner, m_list);
    std::memcpy(c->worldCorners, worldCorners, sizeof worldCorners);
    std::memcpy(c->localCorners, localCorners, sizeof localCorners);
    std::memcpy(c->normals, normals, sizeof normals);
    std::memcpy(c->distances, distances, sizeof distances);
    c->box = box;
    return c;
}

int YCompoundPortal::Load(YFileStream& s)
{
    std::vector<uint8_t> bytes;
    if (!ReadChunk(s, bytes, kChunkBytes))
        return 0;
    // The chunk's fields are 24 + 24 + 9 + 6 = 63 floats, 252 bytes.
    YByteReader r(bytes.data(), bytes.size());
    ReadFloats(r, &worldCorners[0][0], 24);
    ReadFloats(r, &localCorners[0][0], 24);
    ReadFloats(r, &normals[0][0], 9);
    ReadFloats(r, distances, 6);
    SetBoundsFromPoints(&localCorners[0][0], 8);
    return r.Ok() ? 1 : 0;
}

void YCompoundPortal::Register(const YMatrix34& m)
{
    if (m_list) {
        for (YCompoundPortal** link = &m_list->compoundHead; *link; link = &(*link)->next) {
            if (*link == this) {
                *link = next;
                break;
            }
        }
        next = m_list->compoundHead;
        m_list->compoundHead = this;
    }
    for (int i = 0; i < 8; ++i)
        m.TransformPoint(localCorners[i], worldCorners[i]);
    // Faces 2k and 2k + 1 in kFaces are opposite each other. With loops counter-clockwise from
    // outside, every normal computed here points into the box.
    for (int f = 0; f < 6; ++f) {
        const float* q0 = worldCorners[kFaces[f][0]];
        const float* q1 = worldCorners[kFaces[f][1]];
        const float* q3 = worldCorners[kFaces[f][3]];
        float a[3], b[3], n[3];
        Sub(q1, q0, a);
        Sub(q0, q3, b);
        yvec3::Cross(a, b, n);
        yvec3::Normalize(n);
        distances[f] = yvec3::Dot(n, q0);
        // Only the even face's normal is kept; the odd one is taken as its negative, which needs
        // opposite faces to be parallel. All six distances are kept.
        if (f % 2 == 0)
            std::memcpy(normals[f / 2], n, sizeof n);
    }
}

int YCompoundPortal::UpdateForView(const YView& view)
{
    float eye[3];
    EyeOf(view, eye);
    return UpdateForEye(eye);
}

int YCompoundPortal::UpdateForEye(const float eye[3])
{
    volumesInUse = 0;
    for (int32_t& f : faceSeen)
        f = 0;
    volume.active = 0;
    volume.planeCount = 0;
    volume.outlineCount = 0;
    int seen[3];
    int seenCount = 0;
    for (int k = 0; k < 3; ++k) {
        // For a box from x = 0 to 2, the pair has normal +x and distances 0 and -2. An eye at x =
        // 3 fails 3 < 0 but passes -3 < -2, so the odd face is seen; at x = 1 neither is. One face
        // per pair at most keeps seenCount within 3.
        const float s = yvec3::Dot(normals[k], eye);
        int face = -1;
        if (s < distances[2 * k])
            face = 2 * k;
        else if (-s < distances[2 * k + 1])
            face = 2 * k + 1;
        if (face >= 0) {
            seen[seenCount++] = face;
            faceSeen[face] = 1;
        }
    }
    if (seenCount == 0)
        return 0;

    // Outline corners.
    int outline[6];
    int points = 0;
    if (seenCount == 1) {
        for (int i = 0; i < 4; ++i)
            outline[i] = kFaces[seen[0]][i];
        points = 4;
    } else {
        // Counts how many seen faces share each corner, which tells outer corners from shared
        // ones.
        int count[8] = {};
        for (int s = 0; s < seenCount; ++s)
            for (int i = 0; i < 4; ++i)
                ++count[kFaces[seen[s]][i]];
        // Wraps positions round the loop, so -1 gives 3.
        const auto corner = [](int face, int pos) { return kFaces[face][((pos % 4) + 4) % 4]; };
        points = 6;
        if (seenCount == 3) {
            // Each face's own corner: the first in the order 3, 0, 1, 2
            // that no other seen face holds.
            int own[3];
            for (int s = 0; s < 3; ++s) {
                own[s] = 0;
                for (int pos : {3, 0, 1, 2}) {
                    if (count[corner(seen[s], pos)] == 1) {
                        own[s] = pos;
                        break;
                    }
                }
            }
            outline[0] = corner(seen[0], own[0]);
            outline[1] = corner(seen[0], own[0] + 1);
            // Each face adds its own corner and the next in its loop; this test finds which face
            // closes the ring. Faces 0, 2 and 4 give 7, 4, then 5, 1, then 2, 3, leaving out the
            // nearest corner 0 and the hidden corner 6.
            const bool secondLast = corner(seen[1], own[1] + 1) == corner(seen[0], own[0] - 1);
            const int second = secondLast ? 4 : 2;
            const int third = secondLast ? 2 : 4;
            outline[second] = corner(seen[1], own[1]);
            outline[second + 1] = corner(seen[1], own[1] + 1);
            outline[third] = corner(seen[2], own[2]);
            outline[third + 1] = corner(seen[2], own[2] + 1);
        } else {
            int q = 0;
            for (int pos : {0, 1, 2, 3}) {
                // Finds where the first face leaves the shared edge. For faces 0 and 2, which
                // share corners 0 and 4, its whole loop is taken as 0, 3, 7, 4.
                if (count[corner(seen[0], pos - 1)] == 2 && count[corner(seen[0], pos)] == 1) {
                    q = pos;
                    break;
                }
            }
            for (int i = 0; i < 4; ++i)
                outline[i] = corner(seen[0], q - 1 + i);
            q = 0;
            for (int pos : {0, 1, 2, 3}) {
                // The second face adds its two unshared corners, 5 and 1 in the same example,
                // which closes the ring back to corner 0.
                if (count[corner(seen[1], pos - 1)] == 1 && count[corner(seen[1], pos)] == 1) {
                    q = pos;
                    break;
                }
            }
            outline[4] = corner(seen[1], q - 1);
            outline[5] = corner(seen[1], q);
        }
    }

    // Planes: the seen faces, then one edge plane per outline point.
    int planes = 0;
    // A volume needs room for up to nine planes, three faces and six edges; a single seen face
    // gives 1 + 4 = 5.
    for (int s = 0; s < seenCount; ++s) {
        const int face = seen[s];
        const float* n = normals[face / 2];
        if (face % 2 == 0) {
            SetPlane(volume.planes[planes++], n, distances[face]);
        } else {
            const float m[3] = {-n[0], -n[1], -n[2]};
            SetPlane(volume.planes[planes++], m, distances[face]);
        }
    }
    const int firstEdge = planes;
    // The faces' loops run counter-clockwise as the eye sees them, so the
    // edge runs from the point to the previous one for the planes to face
    // into the outline.
    for (int j = 0; j < points; ++j) {
        const float* p = worldCorners[outline[j]];
        const float* prev = worldCorners[outline[(j + points - 1) % points]];
        float e[3];
        Sub(p, prev, e);
        EdgePlane(volume.planes[planes++], eye, p, e);
        std::memcpy(volume.outline[j], p, sizeof volume.outline[j]);
    }
    volume.planeCount = planes;
    volume.outlineCount = points;

    // Size key from opposite edge planes.
    const int h = points / 2;
    float v[3];
    for (int i = 0; i < h; ++i)
        v[i] = 2.0f - yvec3::Dot(volume.planes[firstEdge + i].n, volume.planes[firstEdge + i + h].n);
    if (h == 3) {
        // Keeps the two smallest of the three values: 2.5, 1.5 and 2.0 give 1.5 * 2.0 = 3.
        float lo = std::min(v[0], v[1]), hi = std::max(v[0], v[1]);
        if (v[2] < lo) {
            hi = lo;
            lo = v[2];
        } else if (v[2] < hi) {
            hi = v[2];
        }
        volume.sizeKey = lo * hi;
    } else {
        volume.sizeKey = v[0] * v[1];
    }
    volume.active = 1;
    volume.UpdateAbsNormals();
    volumesInUse = 1;
    return 1;
}

// ---------------------------------------------------------------------------
// Classes

void RegisterPortalClasses(YObjectClassRegistry& registry, YPortalList* list)
{
    // The factories capture the list pointer, so the list must outlive the portals made through
    // them. With a null list, portals are still placed but never linked.
    registry.Register(
        kClassQuadPortal, [list](YSceneHost* h) { return new YQuadPortal(h, list); },
        [](YObject& v, YSceneNode& node, const YMatrix34& placement) {
            auto& quad = static_cast<YQuadPortal&>(v);
            quad.Register(placement);
            // A quad whose parent node also shows a quad becomes an opening of it. Placing it
            // again is harmless to that link, since AddChild ignores a portal that already has a
            // parent.
            YObject* around = node.parent ? node.parent->visual : nullptr;
            if (around && around->IsA(kClassQuadPortal))
                static_cast<YQuadPortal*>(around)->AddChild(&quad);
        });
    registry.Register(
        kClassCompoundPortal, [list](YSceneHost* h) { return new YCompoundPortal(h, list); },
        [](YObject& v, YSceneNode&, const YMatrix34& placement) {
            static_cast<YCompoundPortal&>(v).Register(placement);
        });
}
