// Points, quaternions and 4 × 3 matrices in the row-vector convention.

#include "max/geometry.h"

#include <cmath>

// Does affine arithmetic on points as row vectors: a transformed point is the sum of rows 0 to 2
// weighted by x, y and z, plus row 3, the translation. In a product a * b, a therefore acts first,
// and PreRotateMatrix and ApplyScaling put their factor on the left so that it acts before what
// the matrix already does. Inverse and ApplyScaling are built from these same products. Inverse of
// a singular matrix and QuatMatrix of a zero quaternion give the identity instead of dividing by
// zero.
Point3 operator+(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 operator-(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 operator*(const Point3& a, float f) { return {a.x * f, a.y * f, a.z * f}; }
float DotProd(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const Point3& p) { return std::sqrt(DotProd(p, p)); }

Point3 Normalize(const Point3& p) {
    float length = Length(p);
    return length == 0 ? p : p * (1 / length);
}

namespace {

Point3 CrossProd(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

Quat QFromAngAxis(float angle, const Point3& axis) {
    Point3 unit = Normalize(axis);
    // Normalize returns a zero axis unchanged, so a length of 0 here means there is no direction
    // to turn about.
    if (Length(unit) == 0) return Quat{};
    float s = std::sin(angle / 2);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(angle / 2)};
}

// ---- Matrix3 ----

Matrix3::Matrix3() { IdentityMatrix(); }

Matrix3::Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& row3)
    : m_{row0, row1, row2, row3} {}

void Matrix3::IdentityMatrix() {
    m_[0] = {1, 0, 0};
    m_[1] = {0, 1, 0};
    m_[2] = {0, 0, 1};
    m_[3] = {0, 0, 0};
}

void Matrix3::Zero() {
    for (Point3& row : m_) row = {0, 0, 0};
}

// Moves along the matrix's own axes, as TransMatrix(p) * m would. With axes scaled by 2, {1, 0, 0}
// adds {2, 0, 0} to row 3, where Translate would add just {1, 0, 0}.
void Matrix3::PreTranslate(const Point3& p) { m_[3] = m_[0] * p.x + m_[1] * p.y + m_[2] * p.z + m_[3]; }

void Matrix3::Translate(const Point3& p) { m_[3] = m_[3] + p; }

// The translation plays no part. A negative result means the axes are mirrored: ScaleMatrix({-1,
// 1, 1}) gives -1, hence Parity 1.
float Matrix3::Determinant() const { return DotProd(CrossProd(m_[0], m_[1]), m_[2]); }

int Matrix3::Parity() const { return Determinant() < 0 ? 1 : 0; }

Point3 operator*(const Point3& p, const Matrix3& m) {
    return m.GetRow(0) * p.x + m.GetRow(1) * p.y + m.GetRow(2) * p.z + m.GetRow(3);
}

Matrix3 operator*(const Matrix3& a, const Matrix3& b) {
    // Axis rows turn without the translation; the translation row moves with it.
    Point3 origin{0, 0, 0};
    // Multiplying the origin leaves just b's translation row, which the point product adds to its
    // result; subtracting it turns an axis row as a direction.
    Point3 shift = origin * b;
    return Matrix3(a.GetRow(0) * b - shift, a.GetRow(1) * b - shift, a.GetRow(2) * b - shift, a.GetRow(3) * b);
}

// Compares exactly, without tolerance, so equal transforms reached through different rounding may
// differ.
bool operator==(const Matrix3& a, const Matrix3& b) {
    for (int i = 0; i < 4; i++) {
        Point3 p = a.GetRow(i), q = b.GetRow(i);
        if (p.x != q.x || p.y != q.y || p.z != q.z) return false;
    }
    return true;
}

Matrix3 Inverse(const Matrix3& m) {
    float det = m.Determinant();
    if (det == 0) return Matrix3();
    // The inverse of the 3 × 3 part has the cross products of pairs of
    // rows as its columns, divided by the determinant.
    Point3 c0 = CrossProd(m.GetRow(1), m.GetRow(2)) * (1 / det);
    Point3 c1 = CrossProd(m.GetRow(2), m.GetRow(0)) * (1 / det);
    Point3 c2 = CrossProd(m.GetRow(0), m.GetRow(1)) * (1 / det);
    Matrix3 inverse({c0.x, c1.x, c2.x}, {c0.y, c1.y, c2.y}, {c0.z, c1.z, c2.z}, {0, 0, 0});
    // The translation of inverse is still zero here, so the product uses its axes alone. For a
    // scale of 2 with translation {4, 0, 0} this gives {-2, 0, 0}: the point {1, 0, 0} goes to 6,
    // then back to 3 - 2 = 1.
    inverse.SetTrans((m.GetTrans() * inverse) * -1);
    return inverse;
}

Matrix3 TransMatrix(const Point3& p) {
    Matrix3 m;
    m.SetTrans(p);
    return m;
}

Matrix3 ScaleMatrix(const Point3& s) { return Matrix3({s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}, {0, 0, 0}); }

Matrix3 RotateXMatrix(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix3({1, 0, 0}, {0, c, s}, {0, -s, c}, {0, 0, 0});
}

Matrix3 RotateYMatrix(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix3({c, 0, -s}, {0, 1, 0}, {s, 0, c}, {0, 0, 0});
}

Matrix3 RotateZMatrix(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return Matrix3({c, s, 0}, {-s, c, 0}, {0, 0, 1}, {0, 0, 0});
}

Matrix3 QuatMatrix(const Quat& q) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n == 0) return Matrix3();
    // Dividing by n lets a quaternion of another length give a pure rotation too: {0, 0, 1, 1} has
    // n = 2 and f = 1, so row 0 becomes {0, 1, 0}, a quarter turn about z.
    float f = 2 / n;  // 2 for a unit quaternion
    float xx = q.x * q.x * f, yy = q.y * q.y * f, zz = q.z * q.z * f;
    float xy = q.x * q.y * f, xz = q.x * q.z * f, yz = q.y * q.z * f;
    float xw = q.x * q.w * f, yw = q.y * q.w * f, zw = q.z * q.w * f;
    return Matrix3({1 - (yy + zz), xy + zw, xz - yw}, {xy - zw, 1 - (xx + zz), yz + xw},
                   {xz + yw, yz - xw, 1 - (xx + yy)}, {0, 0, 0});
}

void PreRotateMatrix(Matrix3& tm, const Quat& q) { tm = QuatMatrix(q) * tm; }

void ApplyScaling(Matrix3& m, const ScaleValue& v) {
    Matrix3 axes = QuatMatrix(v.q);
    // Read left to right: turn the scaling axes onto x, y and z, scale, turn back, then apply m.
    m = Inverse(axes) * ScaleMatrix(v.s) * axes * m;
}
