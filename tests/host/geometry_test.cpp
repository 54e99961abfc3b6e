// The core's geometry, string class, app data and scene nodes, against
// matrices worked out by hand.

#include "max/scene.h"
#include "max/strclass.h"
#include "maxscript/maxscript.h"
#include "tests/kept_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Radians in one degree; the rotation functions take radians.
const float degrees = 3.14159265358979f / 180;
// The sine and cosine of 45 degrees, which is the half angle a quaternion stores for a quarter
// turn.
const float half_root2 = 0.70710678f;

// The tolerance is absolute because rotations in float leave tiny remainders where the exact entry
// is 0, which a relative comparison would reject.
void expect_point(const Point3& actual, const Point3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Rows 0 to 2 are where the x, y and z axes go, and row 3 is the translation. The row's name in a
// failure message tells which part is wrong.
void expect_matrix(const Matrix3& m, const Matrix3& expected) {
    const char* rows[] = {"row 0", "row 1", "row 2", "row 3"};
    for (int i = 0; i < 4; i++) expect_point(m.GetRow(i), expected.GetRow(i), rows[i]);
}

Matrix3 matrix(Point3 r0, Point3 r1, Point3 r2, Point3 r3) { return Matrix3(r0, r1, r2, r3); }

TEST(Matrix3, ProductAppliesTheLeftMatrixFirst) {
    Matrix3 a = matrix({1, 2, 0}, {0, 1, 0}, {0, 0, 2}, {1, 1, 1});
    Matrix3 b = matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 0, 0});
    // Points are row vectors, so each row of the left matrix passes through the right one. Row 0
    // gives 1 * (0,1,0) + 2 * (-1,0,0) = (-2,1,0). Row 3 also picks up the right translation:
    // (-1,1,1) + (5,0,0) = (4,1,1).
    expect_matrix(a * b, matrix({-2, 1, 0}, {-1, 0, 0}, {0, 0, 2}, {4, 1, 1}));
    // One of each axis row plus the translation: (1,2,0) + (0,1,0) + (0,0,2) + (1,1,1) = (2,4,3).
    expect_point(Point3{1, 1, 1} * a, {2, 4, 3}, "point times matrix");
    // Translate, then turn a quarter about z: the offset turns too.
    Matrix3 turn = RotateZMatrix(90 * degrees);
    expect_point((TransMatrix({1, 2, 3}) * turn).GetTrans(), {-2, 1, 3}, "translate then turn");
    // With the turn first there is no offset yet to be turned, so the translation arrives
    // unchanged.
    expect_point((turn * TransMatrix({1, 2, 3})).GetTrans(), {1, 2, 3}, "turn then translate");
}

TEST(Matrix3, IdentityZeroAndTranslations) {
    Matrix3 m = matrix({2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {1, 1, 1});
    // The offset is measured along the matrix's own scaled axes: 1 * 2 + 1 = 3, 2 * 3 + 1 = 7 and
    // 3 * 4 + 1 = 13.
    m.PreTranslate({1, 2, 3});
    expect_matrix(m, matrix({2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {3, 7, 13}));
    // Here the offset is added to row 3 as it stands, so 3, 7, 13 become 4, 9, 16.
    m.Translate({1, 2, 3});
    expect_matrix(m, matrix({2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {4, 9, 16}));
    m.IdentityMatrix();
    expect_matrix(m, Matrix3());
    m.Zero();
    expect_matrix(m, matrix({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}));
}

// In the last case row 1 is twice row 0, so the determinant is 0. The result is then the full
// identity, with the translation of 7, 7, 7 dropped as well.
TEST(Matrix3, InverseUndoesTheMatrix) {
    Matrix3 m = matrix({2, 0, 0}, {0, 4, 0}, {0, 0, 0.5f}, {2, 4, 6});
    // The inverse translation is the old one taken through the inverted axes and negated: 2 * 0.5,
    // 4 * 0.25 and 6 * 2 give -1, -1, -12.
    expect_matrix(Inverse(m), matrix({0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 2}, {-1, -1, -12}));
    Matrix3 general = matrix({1, 2, 0}, {0, 1, 3}, {1, 0, 2}, {4, -5, 6});
    // The determinant is 8, so an inverse exists. Multiplying in both orders also checks the
    // translation from either side.
    expect_matrix(general * Inverse(general), Matrix3());
    expect_matrix(Inverse(general) * general, Matrix3());
    // No inverse: the identity.
    expect_matrix(Inverse(matrix({1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {7, 7, 7})), Matrix3());
}

// Parity follows the sign of the determinant. Mirroring two axes cancels out, mirroring three does
// not, the translation has no say, and a determinant of 0 counts as not mirrored.
TEST(Matrix3, ParityIsNegativeWhenTheMatrixMirrors) {
    struct Case {
        Matrix3 m;
        float determinant;
        int parity;
    } cases[] = {
        {Matrix3(), 1, 0},
        {matrix({-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}), -1, 1},
        {matrix({1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 0}), 1, 0},
        {matrix({-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 0}), -1, 1},
        {ScaleMatrix({2, 3, 4}), 24, 0},
        {matrix({0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}), -1, 1},  // x and y swapped
        {matrix({1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.m.Determinant(), c.determinant);
        // Only zero or nonzero is compared, so Parity may report a mirror with any nonzero number.
        EXPECT_EQ(c.m.Parity() != 0, c.parity != 0) << "determinant " << c.determinant;
    }
}

TEST(Matrix3, RotationsTurnCounterClockwiseAboutTheirAxis) {
    // The turns run in a cycle: about x, y goes to z; about y, z goes to x; about z, x goes to y.
    // The remaining axis of each pair lands on a negative one.
    expect_matrix(RotateXMatrix(90 * degrees), matrix({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 0}));
    expect_matrix(RotateYMatrix(90 * degrees), matrix({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}));
    expect_matrix(RotateZMatrix(90 * degrees), matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}));
    expect_matrix(ScaleMatrix({2, 3, 4}), matrix({2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {0, 0, 0}));
}

TEST(Quat, AngleAxisAndItsMatrix) {
    // The axis has length 2 on purpose. It must be brought to unit length, or z would come out as
    // 2 * 0.7071 = 1.4142.
    Quat q = QFromAngAxis(90 * degrees, {0, 0, 2});
    EXPECT_NEAR(q.x, 0, 1e-6f);
    EXPECT_NEAR(q.y, 0, 1e-6f);
    EXPECT_NEAR(q.z, half_root2, 1e-6f);
    EXPECT_NEAR(q.w, half_root2, 1e-6f);
    // A zero axis gives no direction to turn about, so the angle is ignored and the result is no
    // rotation.
    Quat none = QFromAngAxis(1, {0, 0, 0});
    EXPECT_EQ(none.w, 1);
    expect_matrix(QuatMatrix(q), RotateZMatrix(90 * degrees));
    expect_matrix(QuatMatrix({0, 0, 2, 2}), RotateZMatrix(90 * degrees));  // normalised
    // A zero quaternion cannot be normalised by dividing by its length; it must yield the
    // identity.
    expect_matrix(QuatMatrix({0, 0, 0, 0}), Matrix3());
    // Angles other than a quarter turn check entries besides 0 and 1, and the negative one below
    // checks the direction.
    expect_matrix(QuatMatrix(QFromAngAxis(30 * degrees, {1, 0, 0})), RotateXMatrix(30 * degrees));
    expect_matrix(QuatMatrix(QFromAngAxis(-50 * degrees, {0, 1, 0})), RotateYMatrix(-50 * degrees));
}

TEST(Matrix3, PreRotationAndScalingComeBeforeTheMatrix) {
    Matrix3 tm = TransMatrix({1, 2, 3});
    PreRotateMatrix(tm, QFromAngAxis(90 * degrees, {0, 0, 1}));
    // The translation stays at 1, 2, 3 because the turn comes before it. A turn applied afterwards
    // would have moved it to -2, 1, 3.
    expect_matrix(tm, matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}));

    // Factor 2 along an x axis turned a quarter about z: along world y.
    ScaleValue along_y;
    along_y.s = {2, 1, 1};
    along_y.q = QFromAngAxis(90 * degrees, {0, 0, 1});
    Matrix3 m = TransMatrix({1, 2, 3});
    // The quaternion sets the axes in which the factors apply, so the factor 2 ends up in row 1.
    // The scaling precedes the matrix and leaves its translation alone.
    ApplyScaling(m, along_y);
    expect_matrix(m, matrix({1, 0, 0}, {0, 2, 0}, {0, 0, 1}, {1, 2, 3}));

    ScaleValue plain;
    plain.s = {2, 3, 4};
    Matrix3 turned = RotateZMatrix(90 * degrees);
    // With no rotation given, the factors apply to the matrix's own axes, scaling whole rows: row
    // 0 by 2 and row 1 by 3. Scaling after the turn would give (0,3,0) and (-2,0,0) instead.
    ApplyScaling(turned, plain);
    expect_matrix(turned, matrix({0, 2, 0}, {-3, 0, 0}, {0, 0, 4}, {0, 0, 0}));
}

TEST(CStr, ChangesTheCaseOfAsciiLettersOnly) {
    struct Case {
        const char *text, *lower, *upper;
    } cases[] = {
        {"Hello World 123", "hello world 123", "HELLO WORLD 123"},
        {"", "", ""},
        {"a-Z_[`]{@}", "a-z_[`]{@}", "A-Z_[`]{@}"},
        {"\xC4pfel \xE4", "\xC4pfel \xE4", "\xC4PFEL \xE4"},  // bytes above 127 stay
    };
    // The third case holds characters next to the letter ranges, @ and [ around A to Z, and ` and
    // { around a to z, which catches a bound that is off by one.
    for (const Case& c : cases) {
        EXPECT_STREQ(CStr(c.text).toLower().data(), c.lower);
        EXPECT_STREQ(CStr(c.text).toUpper().data(), c.upper);
    }
    EXPECT_STREQ(CStr(nullptr).data(), "");
}

// Copies the bytes without a closing zero, so the length must be passed along separately. The node
// data takes the block over, so the tests do not free it.
void* block_of(const char* bytes) {
    size_t n = std::strlen(bytes);
    void* block = std::malloc(n ? n : 1);
    std::memcpy(block, bytes, n);
    return block;
}

// Builds the text from the stored length because the data has no closing zero. A missing chunk
// becomes readable text, so a failed lookup shows as a mismatch rather than a null read.
std::string bytes_of(AppDataChunk* chunk) {
    return chunk ? std::string(static_cast<const char*>(chunk->data), chunk->length) : "(none)";
}

TEST(AppData, ChunksAreAddressedByAllThreeIds) {
    Animatable a;
    Class_ID cid(1, 2);
    // The three chunks after this one each differ from it in a single id, so a lookup that ignored
    // any of the ids would find the wrong bytes.
    a.AddAppDataChunk(cid, 10, 0, 3, block_of("abc"));
    a.AddAppDataChunk(cid, 10, 1, 2, block_of("de"));
    a.AddAppDataChunk(Class_ID(1, 3), 10, 0, 1, block_of("f"));
    a.AddAppDataChunk(cid, 11, 0, 1, block_of("g"));
    EXPECT_EQ(a.AppDataChunkCount(), 4);
    EXPECT_EQ(bytes_of(a.GetAppDataChunk(cid, 10, 0)), "abc");
    EXPECT_EQ(bytes_of(a.GetAppDataChunk(cid, 10, 1)), "de");
    EXPECT_EQ(bytes_of(a.GetAppDataChunk(Class_ID(1, 3), 10, 0)), "f");
    EXPECT_EQ(bytes_of(a.GetAppDataChunk(cid, 11, 0)), "g");
    EXPECT_EQ(a.GetAppDataChunk(cid, 10, 2), nullptr);
    // The two halves of the class id are swapped here; their order matters.
    EXPECT_EQ(a.GetAppDataChunk(Class_ID(2, 1), 10, 0), nullptr);
}

TEST(AppData, AddingUnderHeldIdsReplacesTheChunk) {
    Animatable a;
    a.AddAppDataChunk(Class_ID(1, 2), 10, 0xFFFFFFFF, 3, block_of("old"));
    a.AddAppDataChunk(Class_ID(1, 2), 10, 0xFFFFFFFF, 5, block_of("newer"));
    EXPECT_EQ(a.AppDataChunkCount(), 1);
    EXPECT_EQ(bytes_of(a.GetAppDataChunk(Class_ID(1, 2), 10, 0xFFFFFFFF)), "newer");
    // The block it already owns, given again with a new length.
    AppDataChunk* chunk = a.GetAppDataChunk(Class_ID(1, 2), 10, 0xFFFFFFFF);
    // The new data is the block already held, so replacing must not free it before keeping it. The
    // chunk is looked up again afterwards rather than read through the old pointer.
    a.AddAppDataChunk(Class_ID(1, 2), 10, 0xFFFFFFFF, 2, chunk->data);
    EXPECT_EQ(bytes_of(a.GetAppDataChunk(Class_ID(1, 2), 10, 0xFFFFFFFF)), "ne");
    EXPECT_TRUE(a.RemoveAppDataChunk(Class_ID(1, 2), 10, 0xFFFFFFFF));
    // The second removal finds nothing and must say so by returning false.
    EXPECT_FALSE(a.RemoveAppDataChunk(Class_ID(1, 2), 10, 0xFFFFFFFF));
    EXPECT_EQ(a.AppDataChunkCount(), 0);
}

TEST(Scene, NodesAreNamedFoundAndDeleted) {
    // With a null name the node gets a generated one, checked below as the prefix and a length of
    // 5 + 3 characters.
    INode* first = CreateDummyNode(nullptr, {1, 2, 3});
    INode* named = CreateDummyNode("Box Helper", {0, 0, 0});
    EXPECT_EQ(std::strncmp(first->GetName(), "Dummy", 5), 0);
    EXPECT_EQ(std::strlen(first->GetName()), 8u);  // Dummy001
    EXPECT_STREQ(first->ObjectClassName(), "Dummy");
    expect_point(first->GetNodeTM(0).GetTrans(), {1, 2, 3}, "position");
    EXPECT_NE(first->GetHandle(), named->GetHandle());
    EXPECT_EQ(GetINodeByHandle(named->GetHandle()), named);
    EXPECT_EQ(GetINodeByName("box HELPER"), named);
    // The handle is read while the node still exists, since the pointer must not be followed after
    // the deletion.
    unsigned long handle = named->GetHandle();
    // Counts are compared with this one rather than with a fixed number, as the other node is in
    // the scene too.
    int before = SceneNodeCount();
    DeleteNode(named);
    EXPECT_EQ(GetINodeByHandle(handle), nullptr);
    EXPECT_EQ(GetINodeByName("Box Helper"), nullptr);
    EXPECT_EQ(SceneNodeCount(), before - 1);
    DeleteNode(first);
}

TEST(Scene, TheObjectTransformIsTheOffsetThenTheNode) {
    INode* node = CreateDummyNode("offset", {10, 0, 0});
    expect_matrix(node->GetObjectTM(0), TransMatrix({10, 0, 0}));
    node->SetObjOffsetPos({1, 2, 3});
    node->SetObjOffsetRot(QFromAngAxis(90 * degrees, {0, 0, 1}));
    ScaleValue scale;
    scale.s = {2, 3, 4};
    node->SetObjOffsetScale(scale);
    // Starting from an interval of a single time shows that the call really widens it to FOREVER.
    Interval valid{0, 0};
    // The offset scales, turns and then moves, before the node's own transform: x scaled by 2
    // turns onto y, y scaled by 3 onto -x. The offset position is neither scaled nor turned, so
    // the translation is (1,2,3) + (10,0,0).
    expect_matrix(node->GetObjectTM(0, &valid), matrix({0, 2, 0}, {-3, 0, 0}, {0, 0, 4}, {11, 2, 3}));
    EXPECT_EQ(valid.start, FOREVER.start);
    EXPECT_EQ(valid.end, FOREVER.end);
    DeleteNode(node);
}

TEST(SceneValues, NodeValuesNameTheirNodeByHandle) {
    INode* node = CreateDummyNode("valued", {1, 2, 3});
    auto* first = kept(new (GC_IN_HEAP) MAXNode(node));
    auto* second = kept(new (GC_IN_HEAP) MAXNode(node));
    // These are two separate values, so equality has to come from the node they name and not from
    // their addresses.
    EXPECT_TRUE(first->equals(second));
    EXPECT_EQ(first->to_node(), node);
    EXPECT_EQ(first->to_reftarg(), static_cast<ReferenceTarget*>(node));
    EXPECT_THROW(first->to_matrix3(), ConversionError);
    EXPECT_EQ(printed_form(first), "$Dummy:valued @ [1,2,3]");
    DeleteNode(node);
    // The values outlive their node. They must notice the deletion when asked, instead of
    // following a pointer to a node that is gone.
    EXPECT_TRUE(first->is_deleted());
    EXPECT_THROW(first->to_node(), RuntimeError);
    EXPECT_EQ(printed_form(second), "<Deleted scene node>");
}

TEST(SceneValues, OtherValuesConvertToNoSceneValue) {
    for (Value* v : {static_cast<Value*>(Integer::intern(5)), undefined,
                     static_cast<Value*>(kept(new (GC_IN_HEAP) QuatValue(Quat{})))}) {
        EXPECT_THROW(v->to_node(), ConversionError);
        EXPECT_THROW(v->to_matrix3(), ConversionError);
        EXPECT_THROW(v->to_reftarg(), ConversionError);
    }
    Matrix3 m = TransMatrix({4, 5, 6});
    // The value needs no root because it is read before anything else is allocated. The comparison
    // is exact, since storing a matrix involves no arithmetic.
    EXPECT_TRUE((new (GC_IN_HEAP) Matrix3Value(m))->to_matrix3() == m);
}

}  // namespace
