/*
 * Rounds a glyph's advance width and registers the glyph record, with its fields and derived
 * getters, with the script class system as a value type.
 */
#include "Scripts/Engine/TextRendering/CharacterInfo.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cmath>

namespace TrelmEngine
{
int32_t CharacterInfo::GetAdvance() const
{
    // std::round takes halves away from zero, so 7.5 gives 8 and -7.5 gives -8, where a bare cast
    // would give 7 and -7. Widening the float to double is exact and does not move the result.
    return static_cast<int32_t>(std::round(static_cast<double>(width)));
}

void RegisterCharacterInfo(Tarnix::Image* module)
{
    using namespace RegistrationHelpers;
    using C = CharacterInfo;
    // The min and max getters truncate toward zero instead of rounding: a vert.x of -0.5 gives a
    // get_minX of 0.
    Tarnix::ClassBuilder<C>(module, "TrelmEngine", "CharacterInfo", kValueType)
        .Field("index", &C::index)
        .Field("uv", &C::uv)
        .Field("vert", &C::vert)
        .Field("width", &C::width)
        .Field("size", &C::size)
        .Field("style", &C::style)
        .Field("flipped", &C::flipped)
        .Method("get_advance", &C::GetAdvance, kAccessor)
        .Method("get_minX", &C::GetMinX, kAccessor)
        .Method("get_maxX", &C::GetMaxX, kAccessor)
        .Method("get_minY", &C::GetMinY, kAccessor)
        .Method("get_maxY", &C::GetMaxY, kAccessor)
        .Method("get_rawUvBottomLeft", &C::GetRawUvBottomLeft, kAccessor)
        .Method("get_rawUvBottomRight", &C::GetRawUvBottomRight, kAccessor)
        .Method("get_rawUvTopRight", &C::GetRawUvTopRight, kAccessor)
        .Method("get_rawUvTopLeft", &C::GetRawUvTopLeft, kAccessor)
        .Method("get_uvBottomLeft", &C::GetUvBottomLeft, kAccessor)
        .Method("get_uvBottomRight", &C::GetUvBottomRight, kAccessor)
        .Method("get_uvTopRight", &C::GetUvTopRight, kAccessor)
        .Method("get_uvTopLeft", &C::GetUvTopLeft, kAccessor);
}
} // namespace TrelmEngine
