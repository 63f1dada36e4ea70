/*
 * Checks the volume hidden behind a solid box, built anew from the faces that an eye can see.
 * Corners are set or loaded in the node's space, Register places them in the world, and
 * UpdateForEye then makes the planes and the outline, so the calls must come in that order. The
 * expected visibility comes from a separate segment test in local space, compared over a
 * repeatable cloud of points. An eye inside the box gives no volume, and a chunk that is too short
 * is refused.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "scene/YMemoryStream.h"
#include "scene/YPortals.h"
#include "tests/scene/PortalTestKit.h"

using namespace portaltest;

namespace {

constexpr float kSize[3] = {4, 3, 2};

/// A box of kSize from the node's origin, corners laid out as the faces
/// expect: 0..3 the bottom (x-y order 00, 01, 11, 10), 4..7 above them.
void SetBox(YCompoundPortal& c)
{
    const float xy[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 8; ++i) {
        c.localCorners[i][0] = xy[i % 4][0] * kSize[0];
        c.localCorners[i][1] = xy[i % 4][1] * kSize[1];
        c.localCorners[i][2] = i >= 4 ? kSize[2] : 0.0f;
    }
}

/// Whether the segment from e to p meets the box grown by g (local).
bool SegmentMeetsBox(const float e[3], const float p[3], float g)
{
    // Slab test: t0..t1 is the part of the segment within the slabs met so far, and the box is
    // missed once it is empty. A negative g shrinks the box.
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float d = p[k] - e[k];
        const float lo = -g, hi = kSize[k] + g;
        // A segment parallel to this slab cannot be divided by d; it either lies between the two
        // faces all along or misses the box.
        if (std::fabs(d) < 1e-9f) {
            if (e[k] < lo || e[k] > hi)
                return false;
            continue;
        }
        float a = (lo - e[k]) / d, b = (hi - e[k]) / d;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return false;
    }
    return true;
}

}  // namespace

TEST(CompoundPortalTest, FacesSeenGiveTheirPlanesAndOutline)
{
    const YMatrix34 m = Placement(-25, 3, 7, 0.5f);
    YMatrix34 inverse;
    YMatrix34::Inverse(inverse, m);
    struct Case {
        float eye[3];  // local
        int faces, planes, points;
    } cases[] = {
        {{12, 1.5f, 1}, 1, 5, 4},  {{-9, 1.5f, 1}, 1, 5, 4}, {{2, 1.5f, 9}, 1, 5, 4}, {{12, 10, 1}, 2, 8, 6},
        {{-8, 1.5f, -6}, 2, 8, 6}, {{2, -9, 7}, 2, 8, 6},    {{12, 10, 9}, 3, 9, 6},  {{-7, -6, -5}, 3, 9, 6},
        {{9, -8, 6}, 3, 9, 6},     {{-6, 9, -4}, 3, 9, 6},
    };
    // Planes are the seen faces plus one for each outline edge: one face gives 1 + 4 = 5, two give
    // 2 + 6 = 8, three give 3 + 6 = 9. A new list and box for each eye keep the cases apart.
    for (const Case& c : cases) {
        YPortalList list;
        YCompoundPortal box(nullptr, &list);
        SetBox(box);
        box.Register(m);
        float eye[3];
        // The eye is given in the box's space, where the faces it sees can be read off against 4 x
        // 3 x 2; the placement keeps distances, so the local answer also holds in the world.
        m.TransformPoint(c.eye, eye);
        ASSERT_EQ(box.UpdateForEye(eye), 1);
        int faces = 0;
        for (int f : box.faceSeen)
            faces += f;
        EXPECT_EQ(faces, c.faces);
        EXPECT_EQ(box.volume.planeCount, c.planes);
        EXPECT_EQ(box.volume.outlineCount, c.points);
        // Every outline point is a distinct corner.
        for (int i = 0; i < c.points; ++i)
            for (int j = 0; j < i; ++j) {
                const float* a = box.volume.outline[i];
                const float* b = box.volume.outline[j];
                EXPECT_GT(std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]), 0.1f);
            }
        // What is hidden is what the eye sees through the box.
        const float centre[3] = {2, 1.5f, 1};
        int hidden = 0, seen = 0;
        for (const auto& lp : PointCloud(centre, 12.0f, 3000)) {
            const bool inner = SegmentMeetsBox(c.eye, lp.data(), -0.03f);
            const bool outer = SegmentMeetsBox(c.eye, lp.data(), 0.03f);
            // Points whose line of sight passes within about 0.03 of the box's surface could fall
            // either way by rounding, so they are left out.
            if (inner != outer)
                continue;
            float p[3];
            m.TransformPoint(lp.data(), p);
            const bool got = box.volume.TestSphere(p, 0.001f) == YClipVolume::kHidden;
            EXPECT_EQ(got, inner) << "eye " << c.eye[0] << "," << c.eye[1] << "," << c.eye[2] << " point " << lp[0]
                                  << "," << lp[1] << "," << lp[2];
            (inner ? hidden : seen)++;
        }
        // Both kinds must occur, or the comparison above would prove nothing.
        EXPECT_GT(hidden, 20);
        EXPECT_GT(seen, 20);
    }
}

TEST(CompoundPortalTest, AnEyeInsideGivesNoVolume)
{
    YPortalList list;
    YCompoundPortal box(nullptr, &list);
    SetBox(box);
    box.Register(Placement(40, 1, 1, 1));
    float eye[3];
    const float local[3] = {2, 1.5f, 1};
    Placement(40, 1, 1, 1).TransformPoint(local, eye);
    // From inside, no face is turned toward the eye, so there is nothing to hide behind, and the
    // list must offer the walk no mask record.
    EXPECT_EQ(box.UpdateForEye(eye), 0);
    EXPECT_EQ(box.volumesInUse, 0);
    std::vector<YPortalMaskRecord*> records;
    list.CollectMaskRecords(nullptr, records);
    EXPECT_TRUE(records.empty());
}

TEST(CompoundPortalTest, RegistrationStoresInwardFacesAndLoadChecksLength)
{
    std::vector<uint8_t> bytes;
    // The chunk is 24 floats, the 8 corners of 3 floats, then 15 floats: 63 x 4 = 252 bytes.
    // Everything but the corners is zero, so the box limits checked below can come from the
    // corners alone.
    for (int i = 0; i < 24; ++i)
        PutF32(bytes, 0.0f);
    YCompoundPortal ref(nullptr, nullptr);
    SetBox(ref);
    for (const auto& corner : ref.localCorners)
        for (float f : corner)
            PutF32(bytes, f);
    for (int i = 0; i < 15; ++i)
        PutF32(bytes, 0.0f);
    ASSERT_EQ(bytes.size(), size_t(YCompoundPortal::kChunkBytes));
    YCompoundPortal c(nullptr, nullptr);
    YMemoryStream s(bytes.data(), bytes.size());
    ASSERT_EQ(c.Load(s), 1);
    EXPECT_FLOAT_EQ(c.box.max[0], 4.0f);
    EXPECT_FLOAT_EQ(c.box.max[2], 2.0f);
    c.Register(Placement(0, 10, 0, 0));
    // Faces 0, 2, 4 (y = 0, x = 0, z = 0) point into the box; their
    // opposites' distances are those of the inward normals' negations.
    EXPECT_FLOAT_EQ(c.normals[0][1], 1.0f);
    EXPECT_FLOAT_EQ(c.normals[1][0], 1.0f);
    EXPECT_FLOAT_EQ(c.normals[2][2], 1.0f);
    // Faces come in opposite pairs that share one normal. Moved by 10 in x, the box spans x
    // 10..14: face 2 keeps x >= 10, and face 3 keeps -x >= -14.
    const float d[6] = {0, -3, 10, -14, 0, -2};
    for (int f = 0; f < 6; ++f)
        EXPECT_NEAR(c.distances[f], d[f], 1e-5f) << f;

    YCompoundPortal cut(nullptr, nullptr);
    // One float less than the full chunk must make the load fail.
    YMemoryStream s2(bytes.data(), bytes.size() - 4);
    EXPECT_EQ(cut.Load(s2), 0);
}
