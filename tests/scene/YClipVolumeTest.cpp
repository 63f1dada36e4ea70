/*
 * Checks boxes and spheres against a convex volume of inward planes, with and without an opening
 * cut into it, and then two small colour helpers. A shape wholly within the volume is hidden,
 * unless an active child volume, the opening, contains it or is crossed by it. The box test also
 * works on a caller's plane mask, where a cleared bit marks a plane already passed. A volume with
 * a negative shift owns no bits there and leaves the mask alone.
 */
#include "scene/mesh/YClipVolume.h"

#include <gtest/gtest.h>

#include "scene/YFlareElement.h"

namespace {

// The unit cube 0..10 as six inward planes.
YClipVolume Cube(int32_t shift)
{
    YClipVolume v;
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float d[6] = {0, -10, 0, -10, 0, -10};
    for (int i = 0; i < 6; ++i) {
        for (int a = 0; a < 3; ++a)
            v.planes[i].n[a] = n[i][a];
        // A point is inside when n·p >= d; the face x <= 10 is therefore stored as -x >= -10.
        v.planes[i].d = d[i];
    }
    v.planeCount = 6;
    v.UpdateAbsNormals();
    v.shift = shift;
    // Six planes take six bits from the shift on: shift 4 gives 0x3F0.
    v.maskBits = shift >= 0 ? 0x3Fu << shift : 0;
    return v;
}

}  // namespace

TEST(ClipVolumeTest, InsideOutsideAndCrossing)
{
    YClipVolume v = Cube(4);
    const float half[3] = {1, 1, 1};
    const float inside[3] = {5, 5, 5}, outside[3] = {5, 5, 20}, crossing[3] = {5, 5, 9.5f};
    uint32_t mask = 0x3F0 | 0x1;
    EXPECT_EQ(v.TestBox(inside, half, mask), YClipVolume::kHidden);
    EXPECT_EQ(mask, 0x1u);  // the volume's bits cleared, the others kept
    mask = 0x3F1;
    EXPECT_EQ(v.TestBox(outside, half, mask), YClipVolume::kOutside);
    // Planes tested before the failing one keep their cleared bits.
    EXPECT_EQ(mask & 0x3F0, 0x200u);  // only the failing plane (z <= 10, bit 9) keeps its bit
    mask = 0x3F1;
    EXPECT_EQ(v.TestBox(crossing, half, mask), YClipVolume::kCrossing);
}

TEST(ClipVolumeTest, OpeningsAndThePrivateMask)
{
    YClipVolume v = Cube(-1);
    YClipVolume opening = Cube(-1);
    // The opening starts as large as the volume itself, so the hidden box lies wholly in it and
    // counts as outside.
    v.firstChild = &opening;
    const float half[3] = {1, 1, 1}, centre[3] = {5, 5, 5};
    uint32_t mask = 0xABCD;
    EXPECT_EQ(v.TestBox(centre, half, mask), YClipVolume::kOutside);  // wholly inside the opening
    EXPECT_EQ(mask, 0xABCDu);
    for (auto& p : opening.planes)
        p.d += (p.n[0] + p.n[1] + p.n[2] > 0) ? 4.5f : 0.0f;  // opening 4.5..10: the box crosses it
    EXPECT_EQ(v.TestBox(centre, half, mask), YClipVolume::kCrossing);
    opening.active = 0;
    EXPECT_EQ(v.TestBox(centre, half, mask), YClipVolume::kHidden);
    EXPECT_EQ(mask, 0xABCDu);
}

TEST(ClipVolumeTest, SphereInsideCrossingOutsideAndThroughOpenings)
{
    YClipVolume v = Cube(-1);
    YClipVolume opening = Cube(-1);
    for (auto& p : opening.planes)
        p.d += (p.n[0] + p.n[1] + p.n[2] > 0) ? 6.0f : 0.0f;  // the opening 6..10 on every axis
    const struct {
        float c[3];
        float r;
        bool withOpening;
        int expected;
    } cases[] = {
        {{5, 5, 5}, 1, false, YClipVolume::kHidden},
        {{5, 5, 5}, 5, false, YClipVolume::kCrossing},  // touching the faces counts as crossing
        {{5, 5, 5}, 4.9f, false, YClipVolume::kHidden},
        {{5, 5, 12}, 2.5f, false, YClipVolume::kCrossing},
        {{5, 5, 12}, 1, false, YClipVolume::kOutside},
        {{8, 8, 8}, 1, true, YClipVolume::kOutside},      // wholly inside the opening: not hidden
        {{7, 7, 7}, 1.5f, true, YClipVolume::kCrossing},  // crossing the opening
        {{2, 2, 2}, 1, true, YClipVolume::kHidden},       // beside the opening
    };
    // The radius is compared with the distance to each face: at z = 12 the centre is 2 beyond the
    // face, so radius 2.5 crosses and radius 1 stays outside.
    for (const auto& c : cases) {
        v.firstChild = c.withOpening ? &opening : nullptr;
        EXPECT_EQ(v.TestSphere(c.c, c.r), c.expected) << c.c[0] << "," << c.c[1] << "," << c.c[2] << " r " << c.r;
    }
    v.firstChild = &opening;
    opening.active = 0;
    const float inOpening[3] = {8, 8, 8};
    EXPECT_EQ(v.TestSphere(inOpening, 1), YClipVolume::kHidden) << "an inactive opening is no opening";
}

TEST(ClipVolumeTest, PackColorBytes)
{
    const float c[4] = {1.0f, 0.5f, 0.0f, 2.0f};
    uint8_t out[4];
    EXPECT_EQ(PackColorBytes(out, c), 255);
    // The bytes come out blue, green, red, alpha: 0.5 rounds to 128, and 2.0 is cut at 255.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 128);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 255);
}

TEST(FlareElementTest, SetStoresPremultipliedColourAndStrength)
{
    YFlareElement e;
    e.texture = 9;
    SetFlareElement(e, "flare_ring", 0.5f, 2.0f, 0.2f, 0.8f, 0.4f, 0.5f);
    // The second call must replace the first: green is 0.8 x 0.5 = 0.4 again, not multiplied
    // twice, and the old texture handle is cleared.
    SetFlareElement(e, "flare_disc", 0.5f, 2.0f, 0.2f, 0.8f, 0.4f, 0.5f);
    EXPECT_STREQ(e.name, "flare_disc");
    EXPECT_FLOAT_EQ(e.color[1], 0.4f);
    EXPECT_FLOAT_EQ(e.strength, 0.8f);
    EXPECT_EQ(e.texture, 0);
}
