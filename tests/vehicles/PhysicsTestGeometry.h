#pragma once
// Small geometry helpers of the physics tests: a triangle from its corners
// and normal, and how far a rotation is from orthonormal.

#include <array>
#include <cmath>

#include "vehicles/YPhysicsMath.h"
#include "vehicles/YTrianglePair.h"

/// The triangle a, b, c with the normal n (as given, not normalised).
inline YTriangle Tri(const std::array<float, 3>& a, const std::array<float, 3>& b, const std::array<float, 3>& c,
                     const std::array<float, 3>& n)
{
    YTriangle t{};
    const std::array<float, 3>* v[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            t.v[i][k] = (*v[i])[k];
    for (int k = 0; k < 3; ++k)
        t.n[k] = n[k];
    return t;
}

/// The largest element of RᵀR − I.
inline float OrthoError(const float r[9])
{
    float rt[9], p[9];
    Transpose3x3(r, rt);
    Mul3x3(rt, r, p);
    float worst = 0.0f;
    for (int i = 0; i < 9; ++i)
        worst = std::fmax(worst, std::fabs(p[i] - (i % 4 == 0 ? 1.0f : 0.0f)));
    return worst;
}
