#pragma once
// The 4 x 4 float matrices of the canvas's 2D transforms: row-major, a point
// (x, y) maps to (m[0] x + m[1] y + m[3], m[4] x + m[5] y + m[7]). Angles in
// radians. Pure functions.

#include <cstdint>

/// Zeros with 1.0 on the diagonal.
void SetIdentity4x4(float* m);
/// Multiplies rows 0, 1 and 2 by sx, sy and sz.
void ScaleMatrix4x4Rows(float* m, float sx, float sy, float sz);
/// The rotation by angle about the unit axis (x, y, z).
void MakeRotationMatrix(float* out, const float* axis, float angle);
/// Rows (c sx, s sx, 0, x), (-s sy, c sy, 0, y), (0, 0, 1, 0), (0, 0, 0, 1)
/// for c = cos angle, s = sin angle. Answers 1.
int32_t MakeTransformMatrix(float* out, float x, float y, float angle, float scaleX, float scaleY);
/// out = a x b; out may alias a or b.
void Multiply4x4(float* out, const float* a, const float* b);
/// Gauss-Jordan inverse with partial pivoting; answers the determinant, 0
/// for a singular matrix (out is then not an inverse).
float InvertMatrix4x4(float* out, const float* m);
/// Four factors (red, green, blue, alpha in 0..1) as a packed colour, blue
/// in the low byte; each byte the truncation of factor x 255 + 0.5, clamped.
uint32_t ColorFloatsToBytes(const float* factors);
