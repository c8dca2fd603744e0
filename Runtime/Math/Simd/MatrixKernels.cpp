/*
 * Transposes matrices with SSE shuffles and forwards the products, single or per array element, to
 * MultiplyMatrices4x4, so their results match a direct call bit for bit.
 */
#include "Runtime/Math/Simd/MatrixKernels.h"

#include "Runtime/Math/Matrix4x4.h"

#include <immintrin.h>

namespace MatrixKernels
{
    void Transpose(const Matrix4x4f& source, Matrix4x4f& destination)
    {
        __m128 c0 = _mm_loadu_ps(source.m_Data);
        __m128 c1 = _mm_loadu_ps(source.m_Data + 4);
        __m128 c2 = _mm_loadu_ps(source.m_Data + 8);
        __m128 c3 = _mm_loadu_ps(source.m_Data + 12);
        // All four vectors are loaded before the first store, so source and destination may be the
        // same matrix.
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        _mm_storeu_ps(destination.m_Data, c0);
        _mm_storeu_ps(destination.m_Data + 4, c1);
        _mm_storeu_ps(destination.m_Data + 8, c2);
        _mm_storeu_ps(destination.m_Data + 12, c3);
    }

    void Product(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
    {
        MultiplyMatrices4x4(a, b, out);
    }

    void ProductArray(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            MultiplyMatrices4x4(a[i], b[i], out[i]);
    }

    void ProductArrayWithBase(const Matrix4x4f& base, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            // The intermediate product needs its own storage: written to out[i], it would destroy
            // c[i] before the second multiply when the two are the same matrix.
            Matrix4x4f baseTimesB;
            MultiplyMatrices4x4(base, b[i], baseTimesB);
            MultiplyMatrices4x4(baseTimesB, c[i], out[i]);
        }
    }
}
