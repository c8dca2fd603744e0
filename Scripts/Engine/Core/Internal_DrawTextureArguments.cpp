/*
 * Describes the draw-texture argument record to the script runtime as a value type, pairing each
 * field name scripts use with its member in the struct.
 */
#include "Scripts/Engine/Core/Internal_DrawTextureArguments.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"

namespace TrelmEngine
{
void RegisterInternalDrawTextureArguments(Tarnix::Image* core)
{
    using RegistrationHelpers::kValueType;
    typedef Internal_DrawTextureArguments A;
    // The fields follow the struct's declaration order. The header pins color at byte 48, pass at
    // 96 and texture at 104, so moving a field there breaks its static_assert.
    Tarnix::ClassBuilder<A>(core, "TrelmEngine", "Internal_DrawTextureArguments", kValueType)
        .Field("screenRect", &A::screenRect)
        .Field("sourceRect", &A::sourceRect)
        .Field("leftBorder", &A::leftBorder)
        .Field("rightBorder", &A::rightBorder)
        .Field("topBorder", &A::topBorder)
        .Field("bottomBorder", &A::bottomBorder)
        .Field("color", &A::color)
        .Field("borderWidths", &A::borderWidths)
        .Field("cornerRadiuses", &A::cornerRadiuses)
        .Field("pass", &A::pass)
        .Field("smoothCorners", &A::smoothCorners)
        .Field("texture", &A::texture)
        .Field("mat", &A::mat);
}
} // namespace TrelmEngine
