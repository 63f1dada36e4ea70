/*
 * Checks how a box is classed as visible, partly visible or hidden against a view's side planes
 * and a list of occluder volumes. The helpers build views and occluders from planes by one
 * convention: a point p is inside when the dot product of normal and p is at least d. The tests
 * then compare CullBoxInView's result for boxes placed inside, across and outside those planes.
 */
#include "scene/YViewCull.h"

#include <cmath>

#include <gtest/gtest.h>

#include "scene/YPlainSceneHost.h"
#include "scene/YView.h"
#include "scene/mesh/YClipVolume.h"

namespace {

// Fills all seven floats of a plane: the normal, its absolute values, then d. The absolute normal
// gives a box's reach along the plane's normal from its half size, so it must match the normal.
void SetPlane(YView& v, int i, float nx, float ny, float nz, float d)
{
    const float n[3] = {nx, ny, nz};
    for (int a = 0; a < 3; ++a) {
        v.planes[i][a] = n[a];
        v.planes[i][3 + a] = std::fabs(n[a]);
    }
    v.planes[i][6] = d;
}

// Sides at x = ±10 and z = ±10; near y >= 5, far y <= 100.
void MakeBoxView(YView& v)
{
    // Planes 0 and 3 are near and far; 1, 2, 4 and 5 are the sides. An upper limit is written with
    // both signs turned: x <= 10 becomes -x >= -10.
    SetPlane(v, 0, 0, 1, 0, 5);
    SetPlane(v, 1, 1, 0, 0, -10);
    SetPlane(v, 2, -1, 0, 0, -10);
    SetPlane(v, 3, 0, -1, 0, -100);
    SetPlane(v, 4, 0, 0, -1, -10);
    SetPlane(v, 5, 0, 0, 1, -10);
}

YBox Box(float x0, float y0, float z0, float x1, float y1, float z1) { return YBox{{x0, y0, z0}, {x1, y1, z1}}; }

// The cube lo..hi as six inward planes: what lies inside is hidden.
YClipVolume Occluder(float lo, float hi)
{
    YClipVolume v;
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i) {
        for (int a = 0; a < 3; ++a)
            v.planes[i].n[a] = n[i][a];
        // Even planes face up their axis and start at lo; odd ones face down it. With hi = 4, the
        // odd plane demands -x >= -4, so x <= 4.
        v.planes[i].d = (i % 2 == 0) ? lo : -hi;
    }
    v.planeCount = 6;
    v.UpdateAbsNormals();
    return v;
}

}  // namespace

TEST(CullBoxInView, SidePlanesOnly)
{
    YPlainSceneHost host;
    YView v(&host);
    MakeBoxView(v);
    struct Case {
        YBox box;
        int expected;
        const char* what;
    };
    const Case cases[] = {
        {Box(-1, 20, -1, 1, 22, 1), kBoxVisible, "inside every side"},
        {Box(8, 20, -1, 12, 22, 1), kBoxPartly, "across the right side"},
        {Box(-1, 20, 9.5f, 1, 22, 10.5f), kBoxPartly, "across the top by its extent only"},
        {Box(-1, 20, -13, 1, 22, -11), kBoxHidden, "below the bottom side"},
        {Box(-30, 20, -1, -11, 22, 1), kBoxHidden, "left of the left side"},
        {Box(-1, -50, -1, 1, -40, 1), kBoxVisible, "behind the near plane: not tested"},
        {Box(-1, 500, -1, 1, 600, 1), kBoxVisible, "beyond the far plane: not tested"},
        {Box(-10, 20, -10, 10, 22, 10), kBoxPartly, "touching the sides"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CullBoxInView(v, c.box), c.expected) << c.what;
}

TEST(CullBoxInView, Occluders)
{
    YPlainSceneHost host;
    YView v(&host);
    MakeBoxView(v);
    const YClipVolume wall = Occluder(0, 4);
    YClipVolume other = Occluder(-9, -8);
    // The null in the middle must be skipped for the wall behind it to count. The other volume
    // touches none of the boxes tested.
    const YClipVolume* list[] = {&other, nullptr, &wall};
    EXPECT_EQ(CullBoxInView(v, Box(1, 1, 1, 2, 2, 2), list, 3), kBoxHidden);   // wholly inside the wall
    EXPECT_EQ(CullBoxInView(v, Box(3, 1, 1, 5, 2, 2), list, 3), kBoxPartly);   // half behind it
    EXPECT_EQ(CullBoxInView(v, Box(6, 1, 1, 7, 2, 2), list, 3), kBoxVisible);  // beside it
    EXPECT_EQ(CullBoxInView(v, Box(8, 1, 1, 12, 2, 2), list, 3), kBoxPartly);  // a side still crosses
    EXPECT_EQ(CullBoxInView(v, Box(1, 1, 1, 2, 2, 2), list, 2), kBoxVisible);  // the wall not listed
    // An opening in the wall shows what lies inside it.
    YClipVolume wallWithWindow = Occluder(0, 4);
    YClipVolume window = Occluder(0.5f, 3.5f);
    // The window is linked by address, so it must outlive the query. It spans 0.5 to 3.5 and holds
    // the whole box from 1 to 2.
    wallWithWindow.firstChild = &window;
    const YClipVolume* open[] = {&wallWithWindow};
    EXPECT_NE(CullBoxInView(v, Box(1, 1, 1, 2, 2, 2), open, 1), kBoxHidden);
}
