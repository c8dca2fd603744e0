#include "Runtime/Geometry/AABB.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cmath>

namespace
{
    float RowExtent(const Matrix4x4f& m, int row, const Vector3f& e)
    {
        return std::fabs(m.Get(row, 0) * e.x) + std::fabs(m.Get(row, 1) * e.y) + std::fabs(m.Get(row, 2) * e.z);
    }
}

void TransformBoxAbs(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    const Vector3f& e = box.m_Extent;
    const Vector3f extent(RowExtent(matrix, 0, e), RowExtent(matrix, 1, e), RowExtent(matrix, 2, e));
    out.m_Center = matrix.MultiplyPoint3x4(box.m_Center);
    out.m_Extent = extent;
}
