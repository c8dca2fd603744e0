#pragma once
// TrelmEngine.RectInt, the integer rectangle: the minimum corner and the extents, four 32-bit
// integers in the engine's layout. Contains takes the minimum edges as inside and the maximum
// edges as outside, as Rect does. Sums wrap as 32-bit script arithmetic. Any thread.
#include "Scripts/Engine/Core/VectorInt.h"

namespace TrelmEngine
{
struct RectInt
{
    TARNIX_VALUE_TYPE(RectInt)
    int32_t m_XMin;
    int32_t m_YMin;
    int32_t m_Width;
    int32_t m_Height;

    int32_t GetX() const { return m_XMin; }
    int32_t GetY() const { return m_YMin; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    void SetX(int32_t value) { m_XMin = value; }
    void SetY(int32_t value) { m_YMin = value; }
    void SetWidth(int32_t value) { m_Width = value; }
    void SetHeight(int32_t value) { m_Height = value; }
    int32_t GetXMax() const;
    int32_t GetYMax() const;
    Vector2Int GetPosition() const { return {m_XMin, m_YMin}; }
    Vector2Int GetSize() const { return {m_Width, m_Height}; }
    bool Contains(Vector2Int position) const;
    bool Equals(const RectInt& other) const;
    bool Equals(Tarnix::Object* other) const;
};
static_assert(sizeof(RectInt) == 16 && offsetof(RectInt, m_Height) == 12);

void RegisterRectInt(Tarnix::Image* coreModule);
} // namespace TrelmEngine
