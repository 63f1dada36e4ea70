/*
 * Builds the direction table in three passes over one icosahedron: its 12 corners, then the points
 * inside its 30 edges, then those inside its 20 faces. Points are interpolated along the flat
 * chords with Lerp and pushed out to length 1 by Unit. The order of the appends gives each
 * direction its index, so the passes, the edge and face lists and the direction of each edge must
 * stay in this order. For k = 4 the passes append 12 + 90 + 60 = 162 entries.
 */
#include "core/YGeodesicSphere.h"

#include <cmath>

namespace {

using Vec = std::array<double, 3>;

Vec Lerp(const Vec& a, const Vec& b, double t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

std::array<float, 3> Unit(const Vec& v)
{
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector is kept as it is instead of being divided by zero.
    const double s = len > 0.0 ? 1.0 / len : 1.0;
    return {static_cast<float>(v[0] * s), static_cast<float>(v[1] * s), static_cast<float>(v[2] * s)};
}

}  // namespace

void BuildGeodesicSphere(YDirectionTable& table, int k)
{
    table.clear();
    if (k < 1)
        return;
    table.reserve(static_cast<size_t>(10) * k * k + 2);

    const double pi = 3.14159265358979323846;
    // s² + c² = 0.2 + 0.8 = 1, so the ring corners already lie on the unit sphere.
    const double s = std::sqrt(0.2), c = 2.0 * s;
    Vec v[12];
    v[0] = {0.0, 0.0, 1.0};
    for (int i = 1; i <= 5; ++i)
        v[i] = {c * std::cos(2.0 * pi * i / 5.0), c * std::sin(2.0 * pi * i / 5.0), s};
    for (int j = 1; j <= 5; ++j)
        v[5 + j] = {c * std::cos((2 * j - 1) * pi / 5.0), c * std::sin((2 * j - 1) * pi / 5.0), -s};
    v[11] = {0.0, 0.0, -1.0};
    for (const Vec& p : v)
        table.push_back(Unit(p));
    if (k < 2)
        return;

    // Upper point i (angle 72i degrees) sits between lower points i and
    // i+1 (72i -+ 36 degrees).
    auto up = [](int i) { return 1 + (i - 1) % 5; };   // i = 1..10 wraps onto 1..5
    // low(6) gives 6 and up(6) gives 1, so i = 5 closes both rings without a special case.
    auto low = [](int j) { return 6 + (j - 1) % 5; };  // j = 1..10 wraps onto 6..10

    int edges[30][2];
    int n = 0;
    for (int i = 1; i <= 5; ++i) {
        edges[n][0] = 0, edges[n][1] = up(i), ++n;
        edges[n][0] = up(i), edges[n][1] = up(i + 1), ++n;
        edges[n][0] = up(i), edges[n][1] = low(i), ++n;
        edges[n][0] = up(i), edges[n][1] = low(i + 1), ++n;
        edges[n][0] = low(i), edges[n][1] = low(i + 1), ++n;
        edges[n][0] = low(i), edges[n][1] = 11, ++n;
    }
    for (const auto& e : edges)
        for (int step = 1; step < k; ++step)
            table.push_back(Unit(Lerp(v[e[0]], v[e[1]], static_cast<double>(step) / k)));

    int faces[20][3];
    n = 0;
    for (int i = 1; i <= 5; ++i) {
        faces[n][0] = 0, faces[n][1] = up(i), faces[n][2] = up(i + 1), ++n;
        faces[n][0] = up(i), faces[n][1] = low(i), faces[n][2] = low(i + 1), ++n;
        faces[n][0] = low(i + 1), faces[n][1] = up(i), faces[n][2] = up(i + 1), ++n;
        faces[n][0] = 11, faces[n][1] = low(i), faces[n][2] = low(i + 1), ++n;
    }
    // Row r runs between the r-th points of the face's edges a-b and a-c
    // and holds r-1 inner points.
    for (const auto& f : faces) {
        // Row 1 has no inner point and row k is the edge b-c, already filled above, so both are
        // left out.
        for (int r = 2; r < k; ++r) {
            const Vec p = Lerp(v[f[0]], v[f[1]], static_cast<double>(r) / k);
            const Vec q = Lerp(v[f[0]], v[f[2]], static_cast<double>(r) / k);
            for (int j = 1; j < r; ++j)
                table.push_back(Unit(Lerp(p, q, static_cast<double>(j) / r)));
        }
    }
}
