#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <utility>

// ---------------------------------------------------------------------------------------------
// construction

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromMatrix3x3(const Matrix3x3f& m)
{
    *this = identity;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    *this = identity;
    const Vector3f* rows[3] = {&x, &y, &z};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Get(row, column) = rows[row]->GetPtr()[column];
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f* columns[4] = {&x, &y, &z, &position};
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = columns[column]->GetPtr()[row];
        Get(3, column) = column == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    *this = identity;
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    *this = identity;
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix(rotation, *this);
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix(rotation, *this);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) *= scale.GetPtr()[column];
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix(Conjugate(rotation), *this);
    return Translate(-position);
}

// ---------------------------------------------------------------------------------------------
// in-place operations

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            Get(row, column) *= s.GetPtr()[column];
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int row = 0; row < 4; ++row)
        Get(row, 3) += Get(row, 0) * t.x + Get(row, 1) * t.y + Get(row, 2) * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    MultiplyMatrices4x4(*this, b, *this);
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
            std::swap(Get(row, column), Get(column, row));
    return *this;
}

// ---------------------------------------------------------------------------------------------
// products

namespace
{
    // Two builds of the product, chosen once at load time by the processor's features: with
    // FMA each column is one multiply and three fused multiply-adds four rows wide; without it
    // the same arithmetic goes through fmaf element by element. Both give identical results.
#if defined(TRELM_THREAD_SANITIZER)
    // ThreadSanitizer cannot run a load-time resolver before its own start-up: one build only.
    #define TRELM_PRODUCT_DEFAULT
#else
    #define TRELM_PRODUCT_DEFAULT __attribute__((target("default")))
    // Only the load-time resolver calls this version, which clang takes for unused.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#endif
    __attribute__((target("fma"))) void Product(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
    {
        const __m128 a0 = _mm_loadu_ps(a.m_Data);
        const __m128 a1 = _mm_loadu_ps(a.m_Data + 4);
        const __m128 a2 = _mm_loadu_ps(a.m_Data + 8);
        const __m128 a3 = _mm_loadu_ps(a.m_Data + 12);
        __m128 result[4];
        for (int column = 0; column < 4; ++column)
        {
            const float* bc = b.m_Data + column * 4;
            __m128 sum = _mm_mul_ps(a0, _mm_set1_ps(bc[0]));
            sum = _mm_fmadd_ps(a1, _mm_set1_ps(bc[1]), sum);
            sum = _mm_fmadd_ps(a2, _mm_set1_ps(bc[2]), sum);
            result[column] = _mm_fmadd_ps(a3, _mm_set1_ps(bc[3]), sum);
        }
        for (int column = 0; column < 4; ++column)
            _mm_storeu_ps(out.m_Data + column * 4, result[column]);
    }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#endif

    TRELM_PRODUCT_DEFAULT void Product(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
    {
        Matrix4x4f result;
        for (int column = 0; column < 4; ++column)
        {
            for (int row = 0; row < 4; ++row)
            {
                float sum = a.Get(row, 0) * b.Get(0, column);
                sum = std::fmaf(a.Get(row, 1), b.Get(1, column), sum);
                sum = std::fmaf(a.Get(row, 2), b.Get(2, column), sum);
                result.Get(row, column) = std::fmaf(a.Get(row, 3), b.Get(3, column), sum);
            }
        }
        out = result;
    }
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Product(a, b, out);
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    Matrix4x4f result;
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 3; ++row)
        {
            float sum = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) + a.Get(row, 2) * b.Get(2, column);
            if (column == 3)
                sum += a.Get(row, 3);
            result.Get(row, column) = sum;
        }
        result.Get(3, column) = column == 3 ? 1.0f : 0.0f;
    }
    out = result;
}

// ---------------------------------------------------------------------------------------------
// inverses

namespace
{
    // A row of the working array [m | I]: columns 0-3 and 4-7.
    struct EliminationRow
    {
        __m128 left;
        __m128 right;
    };

    template<int Lane>
    inline __m128 Splat(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane)); }

    inline __m128 Abs(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }

    // Exchanges a and b where mask is set, lane by lane.
    inline void SwapWhere(__m128 mask, __m128& a, __m128& b)
    {
        const __m128 difference = _mm_and_ps(_mm_xor_ps(a, b), mask);
        a = _mm_xor_ps(a, difference);
        b = _mm_xor_ps(b, difference);
    }

    // The pivot bubble for column Column, bottom up: a lower row moves up when strictly larger
    // in magnitude (a NaN never wins). magnitudes[k] holds |row k's entry| in every lane. The
    // magnitude that climbs is a running max (maxps keeps the upper operand unless the lower
    // one is strictly larger, as the bubble does), so all masks are known before the first
    // exchange and the exchanges do not wait on one another's compares.
    template<int Column>
    inline void BubblePivotUp(EliminationRow* rows, const __m128* magnitudes)
    {
        __m128 exchange[3];
        __m128 climbing = magnitudes[3];
        for (int row = 2; row >= Column; --row)
        {
            exchange[row] = _mm_cmpgt_ps(climbing, magnitudes[row]);
            climbing = _mm_max_ps(climbing, magnitudes[row]);
        }
        for (int row = 2; row >= Column; --row)
        {
            SwapWhere(exchange[row], rows[row].left, rows[row + 1].left);
            SwapWhere(exchange[row], rows[row].right, rows[row + 1].right);
        }
    }

    // Subtracts multiples of the pivot row from the rows below it. Left columns up to Column
    // become meaningless and are never read again; a right column whose pivot entry is exactly
    // 0 is left as it is (subtracting +0 would still turn -0 into +0). A zero pivot only makes
    // garbage here: the caller tests all pivots once at the end.
    template<int Column>
    inline void EliminateBelow(EliminationRow* rows)
    {
        const EliminationRow& pivot = rows[Column];
        const __m128 pivotValue = Splat<Column>(pivot.left);
        const __m128 pivotRightZero = _mm_cmpeq_ps(pivot.right, _mm_setzero_ps());
        for (int row = Column + 1; row < 4; ++row)
        {
            const __m128 factor = _mm_div_ps(Splat<Column>(rows[row].left), pivotValue);
            rows[row].left = _mm_sub_ps(rows[row].left, _mm_mul_ps(factor, pivot.left));
            rows[row].right = _mm_sub_ps(rows[row].right, _mm_andnot_ps(pivotRightZero, _mm_mul_ps(factor, pivot.right)));
        }
    }

    template<int Column>
    inline void EliminateColumn(EliminationRow* rows)
    {
        __m128 magnitudes[4];
        for (int row = Column; row < 4; ++row)
            magnitudes[row] = Abs(Splat<Column>(rows[row].left));
        BubblePivotUp<Column>(rows, magnitudes);
        EliminateBelow<Column>(rows);
    }

    // Scales the pivot row by its diagonal's reciprocal and removes its column from the rows
    // above.
    template<int Column>
    inline void SubstituteBack(EliminationRow* rows, __m128 reciprocal)
    {
        EliminationRow& pivot = rows[Column];
        pivot.right = _mm_mul_ps(pivot.right, reciprocal);
        for (int row = 0; row < Column; ++row)
            rows[row].right = _mm_sub_ps(rows[row].right, _mm_mul_ps(pivot.right, Splat<Column>(rows[row].left)));
    }
}

bool Matrix4x4f::Invert_Full(const Matrix4x4f& m, Matrix4x4f& out)
{
    // Gauss-Jordan elimination with partial pivoting, a row of [m | I] in two registers. Each
    // lane performs the scalar elimination's operations in the scalar order, so results are
    // the same bit for bit; row exchanges are selects, not branches. The work is one long
    // dependency chain, so the code is arranged for latency: column 0's magnitudes come from
    // the loaded column before the transpose, and the zero-pivot tests wait until the end
    // (a zero pivot fails whatever follows it).
    __m128 r0 = _mm_loadu_ps(m.m_Data);
    __m128 r1 = _mm_loadu_ps(m.m_Data + 4);
    __m128 r2 = _mm_loadu_ps(m.m_Data + 8);
    __m128 r3 = _mm_loadu_ps(m.m_Data + 12);
    const __m128 column0 = Abs(r0);
    const __m128 magnitudes0[4] = {Splat<0>(column0), Splat<1>(column0), Splat<2>(column0), Splat<3>(column0)};
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    EliminationRow rows[4] = {
        {r0, _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f)},
        {r1, _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f)},
        {r2, _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f)},
        {r3, _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f)},
    };
    BubblePivotUp<0>(rows, magnitudes0);
    EliminateBelow<0>(rows);
    EliminateColumn<1>(rows);
    EliminateColumn<2>(rows);

    // The diagonal holds the pivots. The last one starts the back-substitution, so its
    // reciprocal is a division of its own straight from row 3; one more gives the others.
    const __m128 pivot3 = Splat<3>(rows[3].left);
    const __m128 lane0 = _mm_castsi128_ps(_mm_setr_epi32(-1, 0, 0, 0));
    const __m128 lane1 = _mm_castsi128_ps(_mm_setr_epi32(0, -1, 0, 0));
    const __m128 lane2 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, 0));
    const __m128 lane3 = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    const __m128 pivots = _mm_or_ps(_mm_or_ps(_mm_and_ps(rows[0].left, lane0), _mm_and_ps(rows[1].left, lane1)),
        _mm_or_ps(_mm_and_ps(rows[2].left, lane2), _mm_and_ps(pivot3, lane3)));
    if (_mm_movemask_ps(_mm_cmpeq_ps(pivots, _mm_setzero_ps())) != 0)
    {
        std::memset(out.m_Data, 0, sizeof(out.m_Data));
        return false;
    }
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 reciprocal3 = _mm_div_ps(one, pivot3);
    const __m128 reciprocals = _mm_div_ps(one, pivots);
    SubstituteBack<3>(rows, reciprocal3);
    SubstituteBack<2>(rows, Splat<2>(reciprocals));
    SubstituteBack<1>(rows, Splat<1>(reciprocals));
    SubstituteBack<0>(rows, Splat<0>(reciprocals));

    // The right half holds the inverse's rows; the matrix stores columns.
    r0 = rows[0].right;
    r1 = rows[1].right;
    r2 = rows[2].right;
    r3 = rows[3].right;
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(out.m_Data, r0);
    _mm_storeu_ps(out.m_Data + 4, r1);
    _mm_storeu_ps(out.m_Data + 8, r2);
    _mm_storeu_ps(out.m_Data + 12, r3);
    return true;
}

bool Matrix4x4f::Invert_Affine(const Matrix4x4f& m, Matrix4x4f& out)
{
    auto e = [&m](int row, int column) { return m.Get(row, column); };

    // Positive and negative terms summed apart, which loses less to cancellation.
    const float terms[6] = {
        e(0, 0) * e(1, 1) * e(2, 2), e(1, 0) * e(2, 1) * e(0, 2), e(2, 0) * e(0, 1) * e(1, 2),
        -e(2, 0) * e(1, 1) * e(0, 2), -e(1, 0) * e(0, 1) * e(2, 2), -e(0, 0) * e(2, 1) * e(1, 2)};
    float positive = 0.0f;
    float negative = 0.0f;
    for (float term : terms)
    {
        if (term >= 0.0f)
            positive += term;
        else
            negative += term;
    }
    const float det = positive + negative;
    if (static_cast<double>(det) * static_cast<double>(det) < 1e-25)
    {
        std::memset(out.m_Data, 0, sizeof(out.m_Data));
        return false;
    }

    const float invDet = 1.0f / det;
    float r[3][3];
    r[0][0] = (e(1, 1) * e(2, 2) - e(2, 1) * e(1, 2)) * invDet;
    r[0][1] = -(e(0, 1) * e(2, 2) - e(2, 1) * e(0, 2)) * invDet;
    r[0][2] = (e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2)) * invDet;
    r[1][0] = -(e(1, 0) * e(2, 2) - e(2, 0) * e(1, 2)) * invDet;
    r[1][1] = (e(0, 0) * e(2, 2) - e(2, 0) * e(0, 2)) * invDet;
    r[1][2] = -(e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2)) * invDet;
    r[2][0] = (e(1, 0) * e(2, 1) - e(2, 0) * e(1, 1)) * invDet;
    r[2][1] = -(e(0, 0) * e(2, 1) - e(2, 0) * e(0, 1)) * invDet;
    r[2][2] = (e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1)) * invDet;
    const float t[3] = {e(0, 3), e(1, 3), e(2, 3)};

    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            out.Get(row, column) = r[row][column];
        out.Get(row, 3) = -(r[row][0] * t[0] + r[row][1] * t[1] + r[row][2] * t[2]);
    }
    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
    return true;
}

// ---------------------------------------------------------------------------------------------
// queries

float Matrix4x4f::GetDeterminant() const
{
    // Laplace expansion over the 2x2 minors of rows 0-1 and 2-3: the 24 signed products of
    // four elements, grouped. In double, so the sum survives cancellation.
    double a[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            a[row][column] = Get(row, column);
    auto top = [&a](int i, int j) { return a[0][i] * a[1][j] - a[0][j] * a[1][i]; };
    auto bottom = [&a](int i, int j) { return a[2][i] * a[3][j] - a[2][j] * a[3][i]; };
    const double det = top(0, 1) * bottom(2, 3) - top(0, 2) * bottom(1, 3) + top(0, 3) * bottom(1, 2)
                     + top(1, 2) * bottom(0, 3) - top(1, 3) * bottom(0, 2) + top(2, 3) * bottom(0, 1);
    return static_cast<float>(det);
}

MatrixScaleClass Matrix4x4f::ClassifyScale(float epsilon) const
{
    const float lengths[3] = {SqrMagnitude(GetAxisX()), SqrMagnitude(GetAxisY()), SqrMagnitude(GetAxisZ())};
    const float minimum = std::min({lengths[0], lengths[1], lengths[2]});
    const float maximum = std::max({lengths[0], lengths[1], lengths[2]});
    // The squared lengths against 1 +- epsilon: a cheap, slightly loose test for "no scale".
    if (minimum >= 1.0f - epsilon && maximum <= 1.0f + epsilon)
        return kNoScale;
    if (minimum == 0.0f)
        return kNonUniformScale;
    if (std::sqrt(maximum) / std::sqrt(minimum) < 1.0f + epsilon)
        return kUniformScale;
    return kNonUniformScale;
}

Vector3f Matrix4x4f::GetLossyScale() const
{
    Vector3f scale(Magnitude(GetAxisX()), Magnitude(GetAxisY()), Magnitude(GetAxisZ()));
    Matrix3x3f rotationScale;
    rotationScale.SetFromMatrix4x4(*this);
    // A mirror cannot be told apart per axis from the matrix alone: it is put on x.
    if (rotationScale.GetDeterminant() < 0.0f)
        scale.x = -scale.x;
    return scale;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= epsilon))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// bulk transforms

namespace
{
    // Byte strides need not keep the elements aligned: read and write through memcpy.
    template<typename Transform>
    void TransformStrided(const Vector3f* input, size_t inputStride, Vector3f* output, size_t outputStride, size_t count, Transform transform)
    {
        const unsigned char* in = reinterpret_cast<const unsigned char*>(input);
        unsigned char* out = reinterpret_cast<unsigned char*>(output);
        for (size_t i = 0; i < count; ++i, in += inputStride, out += outputStride)
        {
            Vector3f v;
            std::memcpy(&v, in, sizeof(v));
            v = transform(v);
            std::memcpy(out, &v, sizeof(v));
        }
    }
}

void Matrix4x4f::TransformPoints3x4(const Vector3f* input, size_t inputStride, Vector3f* output, size_t outputStride, size_t count) const
{
    TransformStrided(input, inputStride, output, outputStride, count, [this](const Vector3f& p) { return MultiplyPoint3x4(p); });
}

void Matrix4x4f::TransformVectors3x3(const Vector3f* input, size_t inputStride, Vector3f* output, size_t outputStride, size_t count) const
{
    TransformStrided(input, inputStride, output, outputStride, count, [this](const Vector3f& v) { return MultiplyVector3x3(v); });
}

// ---------------------------------------------------------------------------------------------
// projections

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = 2.0f / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovyDegrees, float aspect, float zNear, float zFar)
{
    const float angle = ((fovyDegrees * 0.5f) / 360.0f) * 2.0f * kPI;
    const float cotangent = std::cos(angle) / std::sin(angle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / (zNear - zFar);
    Get(2, 3) = (2.0f * zNear) * zFar / (zNear - zFar);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = 2.0f * zNear / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(0, 2) = (left + right) / (right - left);
    Get(1, 2) = (bottom + top) / (top - bottom);
    Get(2, 2) = -(zFar + zNear) / (zFar - zNear);
    Get(2, 3) = -(2.0f * zFar * zNear) / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

namespace
{
    bool IsPerspective(const Matrix4x4f& m)
    {
        return m.Get(3, 0) != 0.0f || m.Get(3, 1) != 0.0f || m.Get(3, 2) != 0.0f || m.Get(3, 3) != 1.0f;
    }
}

Matrix4x4f& Matrix4x4f::AdjustDepthRange(float zNear, float zFar)
{
    if (IsPerspective(*this))
    {
        Get(2, 2) = -(zNear + zFar) / (zFar - zNear);
        Get(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    }
    else
    {
        Get(2, 2) = -2.0f / (zFar - zNear);
        Get(2, 3) = -(zNear + zFar) / (zFar - zNear);
    }
    return *this;
}

ProjectionPlanes DecomposeProjection(const Matrix4x4f& p)
{
    ProjectionPlanes planes;
    if (!IsPerspective(p))
    {
        planes.zNear = (p.Get(2, 3) + 1.0f) / p.Get(2, 2);
        planes.zFar = (p.Get(2, 3) - 1.0f) / p.Get(2, 2);
        planes.left = (-1.0f - p.Get(0, 3)) / p.Get(0, 0);
        planes.right = (1.0f - p.Get(0, 3)) / p.Get(0, 0);
        planes.bottom = (-1.0f - p.Get(1, 3)) / p.Get(1, 1);
        planes.top = (1.0f - p.Get(1, 3)) / p.Get(1, 1);
    }
    else
    {
        planes.zNear = p.Get(2, 3) / (p.Get(2, 2) - 1.0f);
        planes.zFar = p.Get(2, 3) / (p.Get(2, 2) + 1.0f);
        planes.left = (p.Get(0, 2) - 1.0f) * planes.zNear / p.Get(0, 0);
        planes.right = (p.Get(0, 2) + 1.0f) * planes.zNear / p.Get(0, 0);
        planes.bottom = (p.Get(1, 2) - 1.0f) * planes.zNear / p.Get(1, 1);
        planes.top = (p.Get(1, 2) + 1.0f) * planes.zNear / p.Get(1, 1);
    }
    return planes;
}
