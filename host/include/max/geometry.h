// The stand-in geometry library: points, quaternions, scale values and
// 4 × 3 transform matrices, as the core exports them.
//
// Matrices follow the row-vector convention of the platform's scripts: a
// point is a row and is transformed by multiplying it on the left,
//     p' = p * M = p.x * row0 + p.y * row1 + p.z * row2 + row3,
// so rows 0 to 2 are the images of the x, y and z axes and row 3 is the
// translation. A * B applies A first, then B. Angles are in radians.
#pragma once

#ifdef CORE_BUILDING_DLL
#define GEOM_API __declspec(dllexport)
#else
#define GEOM_API __declspec(dllimport)
#endif

struct Point2 {
    float x = 0, y = 0;
};

struct Point3 {
    float x = 0, y = 0, z = 0;
};

GEOM_API Point3 operator+(const Point3& a, const Point3& b);
GEOM_API Point3 operator-(const Point3& a, const Point3& b);
GEOM_API Point3 operator*(const Point3& a, float f);
GEOM_API float DotProd(const Point3& a, const Point3& b);
GEOM_API float Length(const Point3& p);
// p divided by its length; the zero point stays zero.
GEOM_API Point3 Normalize(const Point3& p);

// A rotation quaternion (x, y, z: the vector part; w: the scalar part).
// The quaternion (axis · sin(θ/2), cos(θ/2)) turns points by θ about the
// axis, counter-clockwise as seen from the axis tip looking at the
// origin: the same sense as RotateZMatrix(θ) for the z axis.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;  // the identity rotation
};

// The rotation by angle about axis (normalised here; a zero axis gives
// the identity).
GEOM_API Quat QFromAngAxis(float angle, const Point3& axis);

// Scale factors along three axes, and the rotation that turns the x, y
// and z axes into those axes.
struct ScaleValue {
    Point3 s{1, 1, 1};
    Quat q;
};

class GEOM_API Matrix3 {
public:
    Matrix3();  // the identity
    Matrix3(const Point3& row0, const Point3& row1, const Point3& row2, const Point3& row3);

    Point3 GetRow(int i) const { return m_[i]; }
    void SetRow(int i, const Point3& p) { m_[i] = p; }
    Point3 GetTrans() const { return m_[3]; }
    void SetTrans(const Point3& p) { m_[3] = p; }

    void IdentityMatrix();
    void Zero();  // every row zero

    // this = TransMatrix(p) * this: the translation by p comes before the
    // matrix, so row3 becomes p * (3 × 3 part) + row3.
    void PreTranslate(const Point3& p);
    // this = this * TransMatrix(p): row3 becomes row3 + p.
    void Translate(const Point3& p);

    // The determinant of the 3 × 3 part: the triple product of rows 0 to 2.
    float Determinant() const;
    // Non-zero when the determinant is negative, that is, when the matrix mirrors.
    int Parity() const;

private:
    Point3 m_[4];
};

// Row-vector product: A * B applies A, then B.
GEOM_API Matrix3 operator*(const Matrix3& a, const Matrix3& b);
GEOM_API bool operator==(const Matrix3& a, const Matrix3& b);
// The point transformed by the matrix: p * M.
GEOM_API Point3 operator*(const Point3& p, const Matrix3& m);
// The inverse, such that m * Inverse(m) is the identity. A singular matrix
// (determinant 0) has none: the result is then the identity.
GEOM_API Matrix3 Inverse(const Matrix3& m);

GEOM_API Matrix3 TransMatrix(const Point3& p);
GEOM_API Matrix3 ScaleMatrix(const Point3& s);  // diagonal s.x, s.y, s.z
// Counter-clockwise about the axis, seen from its tip: RotateZMatrix turns
// x towards y, so its rows are (cos, sin, 0), (-sin, cos, 0), (0, 0, 1).
GEOM_API Matrix3 RotateXMatrix(float angle);
GEOM_API Matrix3 RotateYMatrix(float angle);
GEOM_API Matrix3 RotateZMatrix(float angle);

// The rotation matrix of a quaternion (any length but zero: it is
// normalised; the zero quaternion gives the identity). With q = (x, y, z, w)
// of unit length the rows are
//     (1 - 2(y² + z²), 2(xy + zw),     2(xz - yw))
//     (2(xy - zw),     1 - 2(x² + z²), 2(yz + xw))
//     (2(xz + yw),     2(yz - xw),     1 - 2(x² + y²))
GEOM_API Matrix3 QuatMatrix(const Quat& q);

// tm = QuatMatrix(q) * tm: the rotation comes before the matrix.
GEOM_API void PreRotateMatrix(Matrix3& tm, const Quat& q);
// m = Inverse(R) * ScaleMatrix(v.s) * R * m with R = QuatMatrix(v.q): the
// scaling along v's axes comes before the matrix.
GEOM_API void ApplyScaling(Matrix3& m, const ScaleValue& v);
