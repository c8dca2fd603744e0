#include "Runtime/Geometry/Polygon2D.h"

#include "Runtime/Logging/LogTiers.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#define TRELM_LOG_SOURCE "Runtime/Geometry/Polygon2D"

namespace
{
    const int kLineSetPathOutOfBounds = 27;

    // All eight exponent bits set: an infinity or a NaN.
    bool IsNonFinite(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return (bits & 0x7F800000u) == 0x7F800000u;
    }
}

void Polygon2D::SetPathCount(size_t count)
{
    m_Paths.resize_initialized(count, NewPath());
}

void Polygon2D::SetPathCount(size_t count, const TPath& prototype)
{
    TPath copy = NewPath();
    copy.assign(prototype);
    m_Paths.resize_initialized(count, copy);
}

void Polygon2D::SetPath(int index, const TPath& points)
{
    if (index == 0 && m_Paths.empty())
        SetPathCount(1);
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        TRELM_ERROR_AT_LINE(kLineSetPathOutOfBounds, 0, "Failed setting path. Index is out of bounds.");
        return;
    }
    // Copied before the old path goes: points may be that very path.
    TPath replacement = NewPath();
    replacement.assign(points);
    m_Paths[index] = std::move(replacement);
}

void Polygon2D::SetSinglePath(const Vector2f* points, size_t count)
{
    TPath replacement = NewPath();
    replacement.reserve(count, true);
    for (size_t i = 0; i < count; ++i)
        replacement.push_back(points[i]);
    SetPathCount(1);
    m_Paths[0] = std::move(replacement);
}

void Polygon2D::MakeRegularPolygon(int pointCount, const Vector2f& radius, const Vector2f& center)
{
    SetPathCount(1);
    TPath& path = m_Paths[0];
    path.resize_uninitialized(pointCount > 0 ? size_t(pointCount) : 0, true);
    if (pointCount < 1)
        return;
    // Advanced by repeated addition, so rounding accumulates along the path.
    const float step = 6.2831855f / float(pointCount);
    float angle = 0.0f;
    for (int i = 0; i < pointCount; ++i)
    {
        path[i] = Vector2f(center.x - radius.x * std::sin(angle), center.y + radius.y * std::cos(angle));
        angle += step;
    }
}

void Polygon2D::MakeDefaultSquare()
{
    SetPathCount(1);
    TPath& path = m_Paths[0];
    if (path.capacity() < 4)
        path.reserve(4, true);
    path.push_back(Vector2f(-1.0f, -1.0f));
    path.push_back(Vector2f(1.0f, -1.0f));
    path.push_back(Vector2f(1.0f, 1.0f));
    path.push_back(Vector2f(-1.0f, 1.0f));
}

void Polygon2D::ScrubNonFinitePoints()
{
    for (TPath& path : m_Paths)
    {
        for (Vector2f& point : path)
        {
            if (IsNonFinite(point.x) || IsNonFinite(point.y))
                point = Vector2f(0.0f, 0.0f);
        }
    }
}
