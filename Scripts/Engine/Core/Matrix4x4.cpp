/*
 * Provides the 4x4 float matrix of the script API: element access, products, point and direction
 * transforms, comparison, text and registration. Elements are stored column by column, so row r of
 * column c is at index r + c * 4, and the indexers, GetColumn and the product all rely on this.
 * Comparison and hashing work on whole columns through Vector4. Building a matrix from position,
 * rotation and scale is left to an internal call; the rest of the arithmetic is done here.
 */
#include "Scripts/Engine/Core/Matrix4x4.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace
{
// The script signature's by-reference parameters are passed as pointers, and the last one receives
// the result. Its order must match the arguments in TRS_Injected.
Tarnix::InternalCallSite<void(const Vector3*, const Quaternion*, const Vector3*, Matrix4x4*)> s_TRS(
    "TrelmEngine.Matrix4x4::TRS_Injected(TrelmEngine.Vector3&,TrelmEngine.Quaternion&,TrelmEngine.Vector3&,TrelmEngine.Matrix4x4&)");

constexpr int32_t kElementCount = 16;

// The fields are one float array in storage order (checked by the layout asserts).
float* Elements(Matrix4x4& matrix) { return &matrix.m00; }
// Read-only counterpart, which lets const members and the product index their operands without
// casting const away.
const float* Elements(const Matrix4x4& matrix) { return &matrix.m00; }
} // namespace

// Lists the values in storage order, one column after another, so c3.x lands in element 12, which
// is m03.
Matrix4x4 Matrix4x4::FromColumns(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
{
    return {c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w};
}

float Matrix4x4::GetItem(int32_t index) const
{
    // Valid indices are 0 to 15. The test precedes the access because the pointer from Elements
    // carries no bounds of its own.
    if (index < 0 || index >= kElementCount)
        Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), "Invalid matrix index!");
    return Elements(*this)[index];
}

void Matrix4x4::SetItem(int32_t index, float value)
{
    // Same range as the getter, checked before anything is written, so a bad index leaves the
    // matrix unchanged.
    if (index < 0 || index >= kElementCount)
        Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), "Invalid matrix index!");
    Elements(*this)[index] = value;
}

Vector4 Matrix4x4::GetColumn(int32_t index) const
{
    if (index < 0 || index > 3)
        Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), "Invalid column index!");
    // Each column takes four consecutive floats: index 3 starts at element 12 and yields m03, m13,
    // m23 and m33, the translation column of an affine matrix.
    const float* column = Elements(*this) + index * 4;
    return {column[0], column[1], column[2], column[3]};
}

// The parameters are copies, so the non-const references handed to TRS_Injected refer to locals
// and never to the caller's values.
Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale)
{
    Matrix4x4 result{};
    TRS_Injected(position, rotation, scale, result);
    return result;
}

// Replaces the whole matrix; nothing of its former contents is kept.
void Matrix4x4::SetTRS(Vector3 position, Quaternion rotation, Vector3 scale) { *this = TRS(position, rotation, scale); }

void Matrix4x4::TRS_Injected(Vector3& position, Quaternion& rotation, Vector3& scale, Matrix4x4& result)
{
    s_TRS(&position, &rotation, &scale, &result);
}

// Full projective transform: the point is treated as (x, y, z, 1) and the result is divided by the
// fourth component. With a bottom row of (0, 0, 1, 0) and z = 2 the results are halved. A fourth
// component of 0 gives infinities or NaN, not an exception.
Vector3 Matrix4x4::MultiplyPoint(Vector3 point) const
{
    const float px = m00 * point.x + m01 * point.y + m02 * point.z + m03;
    const float py = m10 * point.x + m11 * point.y + m12 * point.z + m13;
    const float pz = m20 * point.x + m21 * point.y + m22 * point.z + m23;
    const float w = 1.0f / (m30 * point.x + m31 * point.y + m32 * point.z + m33);
    return {px * w, py * w, pz * w};
}

// Leaves out the bottom row and the division, so it agrees with MultiplyPoint only when that row
// is (0, 0, 0, 1), as in a plain move, rotate and scale matrix.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 point) const
{
    return {m00 * point.x + m01 * point.y + m02 * point.z + m03,
            m10 * point.x + m11 * point.y + m12 * point.z + m13,
            m20 * point.x + m21 * point.y + m22 * point.z + m23};
}

// Also leaves out the fourth column, so translation has no effect. With an identity matrix moved
// by 5 along x, the vector (1, 2, 3) stays as it is, while MultiplyPoint3x4 gives (6, 2, 3).
Vector3 Matrix4x4::MultiplyVector(Vector3 vector) const
{
    return {m00 * vector.x + m01 * vector.y + m02 * vector.z,
            m10 * vector.x + m11 * vector.y + m12 * vector.z,
            m20 * vector.x + m21 * vector.y + m22 * vector.z};
}

// The product applies rhs first and lhs second when it transforms a point, so swapping the
// operands generally changes the result.
Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    // The result is built in a separate local, so multiplying a matrix by itself never reads an
    // element already overwritten.
    Matrix4x4 product{};
    const float* a = Elements(lhs);
    const float* b = Elements(rhs);
    float* out = Elements(product);
    // Each output element is a row of lhs times a column of rhs. For row 1, column 2, element 9
    // becomes a[1]*b[8] + a[5]*b[9] + a[9]*b[10] + a[13]*b[11].
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            out[row + column * 4] = a[row] * b[column * 4] + a[row + 4] * b[1 + column * 4] + a[row + 8] * b[2 + column * 4] +
                                    a[row + 12] * b[3 + column * 4];
    return product;
}

// Stops at the first column that differs. What counts as different is decided by Vector4's
// operator, so a change there changes matrix equality too.
bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    for (int column = 0; column < 4; ++column)
        if (lhs.GetColumn(column) != rhs.GetColumn(column))
            return false;
    return true;
}

// Uses Vector4::Equals for each column where operator== uses the vector operator, so keep the two
// apart when editing.
bool Matrix4x4::Equals(const Matrix4x4& other) const
{
    for (int column = 0; column < 4; ++column)
        if (!GetColumn(column).Equals(other.GetColumn(column)))
            return false;
    return true;
}

bool Matrix4x4::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

// Combines the column hashes in a fixed order. It covers the same columns that Equals compares, so
// equal matrices share a hash as long as Vector4 keeps its own Equals and hash consistent.
int32_t Matrix4x4::GetHashCode() const
{
    return CombineHashes(GetColumn(0).GetHashCode(), GetColumn(1).GetHashCode(), GetColumn(2).GetHashCode(), GetColumn(3).GetHashCode());
}

Tarnix::String* Matrix4x4::ToString() const
{
    // The arguments go row by row, across the storage order, so each printed line is a matrix row.
    // Values have five decimals with tabs between them, and the last row also ends with a newline.
    return InvariantText::Format(
        "{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n",
        {BoxFloat(m00), BoxFloat(m01), BoxFloat(m02), BoxFloat(m03), BoxFloat(m10), BoxFloat(m11), BoxFloat(m12), BoxFloat(m13),
         BoxFloat(m20), BoxFloat(m21), BoxFloat(m22), BoxFloat(m23), BoxFloat(m30), BoxFloat(m31), BoxFloat(m32), BoxFloat(m33)});
}

void RegisterMatrix4x4(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    // The fields are registered in storage order, column by column. Member and Static spell out a
    // signature to pick one overload, as with the one-index and two-index get_Item. The op_ names
    // are the ones .NET uses for operators.
    Tarnix::ClassBuilder<Matrix4x4>(coreModule, "TrelmEngine", "Matrix4x4", kValueType)
        .Field("m00", &Matrix4x4::m00)
        .Field("m10", &Matrix4x4::m10)
        .Field("m20", &Matrix4x4::m20)
        .Field("m30", &Matrix4x4::m30)
        .Field("m01", &Matrix4x4::m01)
        .Field("m11", &Matrix4x4::m11)
        .Field("m21", &Matrix4x4::m21)
        .Field("m31", &Matrix4x4::m31)
        .Field("m02", &Matrix4x4::m02)
        .Field("m12", &Matrix4x4::m12)
        .Field("m22", &Matrix4x4::m22)
        .Field("m32", &Matrix4x4::m32)
        .Field("m03", &Matrix4x4::m03)
        .Field("m13", &Matrix4x4::m13)
        .Field("m23", &Matrix4x4::m23)
        .Field("m33", &Matrix4x4::m33)
        .StaticField("zeroMatrix", Mutable(&Matrix4x4::s_Zero), kStaticData)
        .StaticField("identityMatrix", Mutable(&Matrix4x4::s_Identity), kStaticData)
        .Method("get_identity", &Matrix4x4::GetIdentity)
        .Method("get_zero", &Matrix4x4::GetZero)
        .Method("get_Item", Member<Matrix4x4, float(int32_t) const>(&Matrix4x4::GetItem))
        .Method("set_Item", Member<Matrix4x4, void(int32_t, float)>(&Matrix4x4::SetItem))
        .Method("get_Item", Member<Matrix4x4, float(int32_t, int32_t) const>(&Matrix4x4::GetItem))
        .Method("set_Item", Member<Matrix4x4, void(int32_t, int32_t, float)>(&Matrix4x4::SetItem))
        .Method("GetColumn", &Matrix4x4::GetColumn)
        .Method("TRS", &Matrix4x4::TRS)
        .Method("SetTRS", &Matrix4x4::SetTRS)
        .Method("MultiplyPoint", &Matrix4x4::MultiplyPoint)
        .Method("MultiplyPoint3x4", &Matrix4x4::MultiplyPoint3x4)
        .Method("MultiplyVector", &Matrix4x4::MultiplyVector)
        .Method("op_Multiply", Static<Matrix4x4(const Matrix4x4&, const Matrix4x4&)>(&operator*))
        .Method("op_Equality", Static<bool(const Matrix4x4&, const Matrix4x4&)>(&operator==))
        .Method("op_Inequality", Static<bool(const Matrix4x4&, const Matrix4x4&)>(&operator!=))
        .Method("Equals", Member<Matrix4x4, bool(const Matrix4x4&) const>(&Matrix4x4::Equals))
        .Method("Equals", Member<Matrix4x4, bool(Tarnix::Object*) const>(&Matrix4x4::Equals), kOverride)
        .Method("GetHashCode", &Matrix4x4::GetHashCode, kOverride)
        .Method("ToString", &Matrix4x4::ToString, kOverride)
        .Method("TRS_Injected", &Matrix4x4::TRS_Injected, kInternal);
}
} // namespace TrelmEngine
