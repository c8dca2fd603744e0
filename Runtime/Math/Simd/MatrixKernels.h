#pragma once
// Matrix kernels for the renderer's hot paths. Products use one multiply then three fused
// multiply-adds per element (as MultiplyMatrices4x4); every output may alias its inputs.
// Re-entrant, no allocation, any thread. Copy is Matrix4x4f::Copy.

#include <cstddef>

class Matrix4x4f;

namespace MatrixKernels
{
    void Transpose(const Matrix4x4f& source, Matrix4x4f& destination);
    // out = a * b.
    void Product(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
    // out[i] = a[i] * b[i] for i < count.
    void ProductArray(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
    // out[i] = (base * b[i]) * c[i]: skin matrices from the root, bind poses and bone transforms.
    void ProductArrayWithBase(const Matrix4x4f& base, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out, size_t count);
}
