#pragma once
// YMatrix34: the engine's 3x4 transform.
//
// Twelve floats: elements 0-8 are the rotation, row by row (row r is
// elements 3r..3r+2), elements 9-11 the translation. Points are row
// vectors: p maps to p·R + t, so row r is the image of axis r. Everything
// works on plain float arrays; a 3x3 argument is nine floats row by row.
// No state, no locks.

#include <cstdint>

struct YMatrix34 {
    float m[12];

    /// Rotation identity, translation 0.
    void SetIdentity();
    /// Rotation identity; translation unchanged.
    void SetIdentityRotation();
    /// Copy all twelve floats (two names for one operation).
    void Assign(const YMatrix34& src);
    void Copy(const YMatrix34& src) { Assign(src); }
    /// Copy the nine rotation floats; translation unchanged.
    void Copy3x3(const YMatrix34& src);

    /// out3x3 = transpose of the rotation, outT = translation.
    void GetTransposed(float out3x3[9], float outT[3]) const;
    /// Rotation = transpose of r3x3, translation = t.
    void SetTransposed(const float r3x3[9], const float t[3]);

    /// Every rotation element times s.
    void Scale3x3(float s);
    /// Divides each rotation column by its length and answers the lengths
    /// in out; a column of length 0 is left as it is.
    void ExtractScale(float out[3]);
    /// The lengths of the three rotation columns; the matrix is unchanged.
    void ColumnLengths(float out[3]) const;
    /// Divides each rotation row by its length; a row of length 0 is left
    /// as it is. The rows are not made orthogonal to each other.
    void NormalizeRows();
    /// The name the scene code uses for NormalizeRows.
    void Orthonormalize() { NormalizeRows(); }

    /// Inverse of m's rotation into out's rotation (out's translation
    /// unchanged); answers the determinant. When |det| <= 1e-5 the answer
    /// is 0 and out's rotation is zero. out may be m.
    static float Inverse3x3(YMatrix34& out, const YMatrix34& m);
    /// Inverse of the whole transform; answers the determinant. When
    /// |det| <= 1e-5 the answer is 0 and all of out is zero. out may be m.
    static float Inverse(YMatrix34& out, const YMatrix34& m);
    /// out = b followed by a: rotation b.R·a.R, translation b.t·a.R + a.t.
    /// out may be a or b.
    static void Multiply(YMatrix34& out, const YMatrix34& a, const YMatrix34& b);

    /// Rotation from three angles in radians (a about x, b about y, c about
    /// z; the product Ry(b)·Rx(a)·Rz(c) for row vectors); translation
    /// unchanged.
    void RotationFromEuler(const float angles[3]);
    void RotationFromEuler(float a, float b, float c);
    /// Translation 0 and rotation from the angles.
    void FromEuler(const float angles[3]);
    void FromEuler(float a, float b, float c);

    /// out = p·R + t (out may be p).
    void TransformPoint(const float p[3], float out[3]) const;
};

/// Copies four words.
void CopyVec4(float dst[4], const float src[4]);

/// Copies the three rows of a 3x3 matrix into a, b and c.
void GetMatrixRows(const float m3x3[9], float a[3], float b[3], float c[3]);
