/*
 * Implements the integer rectangle's derived edges, point test and equality, and registers the
 * type for scripts. The maximum edges are recomputed from corner and extent at each call, and
 * Contains relies on them, so both share the same wrapping sum.
 */
#include "Scripts/Engine/Core/RectInt.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace
{
// Adds as unsigned because signed overflow is undefined in C++: 2147483647 + 1 gives -2147483648
// here.
int32_t WrappingSum(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
} // namespace

int32_t RectInt::GetXMax() const { return WrappingSum(m_XMin, m_Width); }
int32_t RectInt::GetYMax() const { return WrappingSum(m_YMin, m_Height); }

bool RectInt::Contains(Vector2Int position) const
{
    // With m_XMin = 2 and m_Width = 3, x values 2 to 4 are inside and 5 is outside. If the sum
    // wraps, the maximum falls below the minimum and nothing is inside: 2147483640 + 10 gives
    // -2147483646.
    return position.x >= m_XMin && position.y >= m_YMin && position.x < GetXMax() && position.y < GetYMax();
}

bool RectInt::Equals(const RectInt& other) const
{
    // Compares the stored corner and extents, not the area covered: (0, 0, 4, 4) and (4, 4, -4,
    // -4) are unequal.
    return m_XMin == other.m_XMin && m_YMin == other.m_YMin && m_Width == other.m_Width && m_Height == other.m_Height;
}

bool RectInt::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

void RegisterRectInt(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    using Tarnix::FieldAttributes::Private;
    // The four fields are private to scripts. get_xMin and get_yMin reuse the getters of x and y,
    // since the corner is stored directly, while the maximum edges have getters that compute them.
    Tarnix::ClassBuilder<RectInt>(coreModule, "TrelmEngine", "RectInt", kValueType)
        .Field("m_XMin", &RectInt::m_XMin, Private)
        .Field("m_YMin", &RectInt::m_YMin, Private)
        .Field("m_Width", &RectInt::m_Width, Private)
        .Field("m_Height", &RectInt::m_Height, Private)
        .Method("get_x", &RectInt::GetX)
        .Method("set_x", &RectInt::SetX)
        .Method("get_y", &RectInt::GetY)
        .Method("set_y", &RectInt::SetY)
        .Method("get_width", &RectInt::GetWidth)
        .Method("set_width", &RectInt::SetWidth)
        .Method("get_height", &RectInt::GetHeight)
        .Method("set_height", &RectInt::SetHeight)
        .Method("get_xMin", &RectInt::GetX)
        .Method("get_yMin", &RectInt::GetY)
        .Method("get_xMax", &RectInt::GetXMax)
        .Method("get_yMax", &RectInt::GetYMax)
        .Method("get_position", &RectInt::GetPosition)
        .Method("get_size", &RectInt::GetSize)
        .Method("Contains", &RectInt::Contains)
        .Method("Equals", Member<RectInt, bool(const RectInt&) const>(&RectInt::Equals))
        .Method("Equals", Member<RectInt, bool(Tarnix::Object*) const>(&RectInt::Equals), kOverride);
}
} // namespace TrelmEngine
