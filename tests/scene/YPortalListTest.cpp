/*
 * Registers six parallel walls and one box portal, then follows them from the portal list to the
 * occluders that hide a box from the camera. The order of calls matters: records are collected for
 * a view, bits are shared out among them, and TakeMaskBits hands the result to the list before its
 * occluders are read.
 */
#include <memory>

#include <gtest/gtest.h>

#include "scene/YPortals.h"
#include "scene/YView.h"
#include "tests/scene/PortalTestKit.h"

using namespace portaltest;

TEST(PortalListTest, NearestVolumesTakeBitsAndBecomeTheOccluders)
{
    // Six walls at growing distances along +y, 5 bits each, and a box of 8
    // or 9 planes: bits 5..30 hold the five smallest keys' volumes.
    YPortalList list;
    // The list is declared before the portals, so it is destroyed after the portals that were
    // given its address.
    std::vector<std::unique_ptr<YQuadPortal>> walls;
    for (int i = 0; i < 6; ++i) {
        auto q = std::make_unique<YQuadPortal>(nullptr, &list);
        const float c[4][3] = {{-4, 0, 0}, {4, 0, 0}, {4, 0, 4}, {-4, 0, 4}};
        std::memcpy(q->localCorners, c, sizeof c);
        // i = 0 stands at y = 60 and i = 5 at y = 10, so registration runs from far to near, the
        // reverse of the expected order.
        q->Register(Placement(0, 0, 10.0f + 10.0f * static_cast<float>(5 - i), 0));
        walls.push_back(std::move(q));
    }
    YCompoundPortal box(nullptr, &list);
    const float xy[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 8; ++i) {
        box.localCorners[i][0] = xy[i % 4][0] * 6 - 3;
        box.localCorners[i][1] = xy[i % 4][1] * 2;
        box.localCorners[i][2] = i >= 4 ? 3.0f : 0.0f;
    }
    box.Register(Placement(0, 0, 4, 0));

    YView view(nullptr);
    view.camera.SetIdentity();
    view.camera.m[11] = 1.5f;
    std::vector<YPortalMaskRecord*> records;
    list.CollectMaskRecords(&view, records);
    ASSERT_EQ(records.size(), 7u);
    const int32_t served = AssignPortalMaskBits(records);
    list.TakeMaskBits(records, served);
    int count = 0;
    const YClipVolume* const* occ = list.Occluders(&count);
    ASSERT_EQ(count, served);
    ASSERT_GE(count, 2);
    int32_t next = 5;
    for (int i = 0; i < count; ++i) {
        // Bit ranges follow each other without gaps: 5 planes at shift 5 give the mask 31 << 5 =
        // 0x3E0, and the next volume starts at 10.
        EXPECT_EQ(occ[i]->shift, next);
        EXPECT_EQ(occ[i]->maskBits, ((1u << occ[i]->planeCount) - 1u) << next);
        next += occ[i]->planeCount;
        if (i > 0) {
            EXPECT_LE(occ[i - 1]->sizeKey, occ[i]->sizeKey);
        }
    }
    EXPECT_LE(next, 31);
    // The farthest wall got no bits and is no occluder.
    EXPECT_EQ(walls[0]->volume.shift, -1);
    for (int i = 0; i < count; ++i)
        EXPECT_NE(occ[i], &walls[0]->volume);

    // A box behind the nearest wall, tested with the caller's mask, is hidden.
    const float centre[3] = {0, 30, 1}, half[3] = {0.5f, 0.5f, 0.5f};
    uint32_t mask = ~0u;
    bool hidden = false;
    // The test stops asking once one volume hides the box, as a single occluder is enough.
    for (int i = 0; i < count; ++i)
        hidden = hidden || occ[i]->TestBox(centre, half, mask) == YClipVolume::kHidden;
    EXPECT_TRUE(hidden);
    const float beside[3] = {20, 30, 1};
    mask = ~0u;
    hidden = false;
    for (int i = 0; i < count; ++i)
        hidden = hidden || occ[i]->TestBox(beside, half, mask) == YClipVolume::kHidden;
    EXPECT_FALSE(hidden);

    list.Clear();
    EXPECT_EQ(list.quadHead, nullptr);
    // The count is an output of this call, so it has to be fetched again after Clear.
    list.Occluders(&count);
    EXPECT_EQ(count, 0);
}
