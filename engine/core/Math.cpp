/*
 * Builds 4x4 transforms and projections, multiplies and inverts them, and applies them to points
 * and directions. Vectors are treated as columns, so in a product the right-hand matrix acts
 * first, and translation sits in the fourth column, at m[12] to m[14]. The builders write only the
 * cells they need and rely on a default-constructed Matrix4 being the identity.
 */
#include "engine/core/Math.h"

namespace Velm {

Matrix4 Matrix4::Translation(Vector3 t) {
    Matrix4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Matrix4 Matrix4::Scale(Vector3 s) {
    Matrix4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// Angles are in degrees. The product turns a point about z first, then x, then y; changing the
// order changes the result whenever more than one angle is set. With z = 90 alone, (1, 0, 0)
// becomes (0, 1, 0).
Matrix4 Matrix4::RotationEuler(Vector3 degrees) {
    const float cx = std::cos(degrees.x * Deg2Rad), sx = std::sin(degrees.x * Deg2Rad);
    const float cy = std::cos(degrees.y * Deg2Rad), sy = std::sin(degrees.y * Deg2Rad);
    const float cz = std::cos(degrees.z * Deg2Rad), sz = std::sin(degrees.z * Deg2Rad);
    Matrix4 rx, ry, rz;
    rx.At(1, 1) = cx; rx.At(1, 2) = -sx; rx.At(2, 1) = sx; rx.At(2, 2) = cx;
    ry.At(0, 0) = cy; ry.At(0, 2) = sy; ry.At(2, 0) = -sy; ry.At(2, 2) = cy;
    rz.At(0, 0) = cz; rz.At(0, 1) = -sz; rz.At(1, 0) = sz; rz.At(1, 1) = cz;
    return ry * rx * rz;
}

// Scales first, then rotates, then translates. With scale 2, a z rotation of 90 and a translation
// of (5, 0, 0), the point (1, 0, 0) goes to (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
Matrix4 Matrix4::TRS(Vector3 t, Vector3 eulerDegrees, Vector3 s) {
    if (eulerDegrees == Vector3{}) {
        // The common case for 2D content: no trigonometry needed.
        Matrix4 r;
        r.m[0] = s.x; r.m[5] = s.y; r.m[10] = s.z;
        r.m[12] = t.x; r.m[13] = t.y; r.m[14] = t.z;
        return r;
    }
    return Translation(t) * RotationEuler(eulerDegrees) * Scale(s);
}

// Maps the box to -1..1 on each axis, with the view looking down negative z: z = -nearZ gives -1
// and z = -farZ gives 1. For left 0 and right 800 the x scale is 0.0025 and the offset -1, so 800
// lands on 1. Opposite planes must differ, or the divisions are by zero.
Matrix4 Matrix4::Orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Matrix4 r;
    r.At(0, 0) = 2.0f / (right - left);
    r.At(1, 1) = 2.0f / (top - bottom);
    r.At(2, 2) = -2.0f / (farZ - nearZ);
    r.At(0, 3) = -(right + left) / (right - left);
    r.At(1, 3) = -(top + bottom) / (top - bottom);
    r.At(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Matrix4 Matrix4::Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    // The cotangent of half the vertical angle: 90 degrees gives 1, so a point as high as it is
    // deep lands on the top edge.
    const float f = 1.0f / std::tan(fovYDegrees * Deg2Rad * 0.5f);
    Matrix4 r;
    r.At(0, 0) = f / aspect;
    r.At(1, 1) = f;
    r.At(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    r.At(2, 3) = 2.0f * farZ * nearZ / (nearZ - farZ);
    // Puts -z into w, so that MultiplyPoint's division shrinks distant points. With nearZ 1 and
    // farZ 3, z = -3 gives 3 before the division and w = 3, hence a depth of 1.
    r.At(3, 2) = -1.0f;
    // Clears the identity's 1, which would otherwise be added to w.
    r.At(3, 3) = 0.0f;
    return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += At(row, k) * o.At(k, c);
            r.At(row, c) = sum;
        }
    return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
    const float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
    const float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
    const float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
    const float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
    // A w this close to zero has no finite projected point, so the undivided coordinates are
    // returned.
    if (std::fabs(w) < 1e-12f) return {x, y, z};
    return {x / w, y / w, z / w};
}

// Leaves out w and its division, so it matches MultiplyPoint only when the last row is 0, 0, 0, 1,
// as in a TRS matrix.
Vector3 Matrix4::MultiplyPoint3x4(Vector3 p) const {
    return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
            At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
            At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

// Ignores the translation column, as suits directions, but still applies scale, so a unit vector
// may not stay one.
Vector3 Matrix4::MultiplyVector(Vector3 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z,
            At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

Matrix4 Matrix4::Inverse() const {
    // General 4x4 inverse by cofactors; good enough for transforms and projections.
    const float* a = m;
    float inv[16];
    // Each entry is a signed 3x3 cofactor, already transposed into place. Inversion and
    // transposition can be swapped, so these flat indices hold for row or column storage alike.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses the four cofactors that belong to a[0] to a[3]. For Scale(2, 4, 5), inv[0] is 20 and
    // the determinant 40, so the final cell is 0.5.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4 r;
    // A matrix that counts as singular yields the untouched default matrix, with no error
    // signalled. The limit is absolute: a uniform scale of 1e-7 has a determinant of 1e-21 and
    // falls below it.
    if (std::fabs(det) < 1e-20f) return r;
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
    return r;
}

}  // namespace Velm
