/*
 * Defines the default vertex values and describes the vertex to the script runtime as a value
 * type. Scripts see the defaults as static fields that refer to these same native constants.
 */
#include "Scripts/Engine/TextRendering/UIVertex.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
const Color32 UIVertex::s_DefaultColor{255, 255, 255, 255};
const Vector4 UIVertex::s_DefaultTangent{1, 0, 0, -1};
// Tangent and colour are written out again here, not taken from the two constants above, so a
// change to either default has to be made in both places.
const UIVertex UIVertex::s_DefaultVertex{{0, 0, 0}, {0, 0, -1}, {1, 0, 0, -1}, {255, 255, 255, 255}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};

void RegisterUIVertex(Tarnix::Image* image)
{
    using namespace RegistrationHelpers;
    // Written once before any script runs.
    constexpr uint16_t kPublicConstant = Tarnix::FieldAttributes::Public | Tarnix::FieldAttributes::InitOnly;
    // InitOnly marks the three defaults as read-only for scripts, which matters because the fields
    // point at the C++ constants themselves.
    Tarnix::ClassBuilder<UIVertex>(image, "TrelmEngine", "UIVertex", kValueType)
        .Field("position", &UIVertex::position)
        .Field("normal", &UIVertex::normal)
        .Field("tangent", &UIVertex::tangent)
        .Field("color", &UIVertex::color)
        .Field("uv0", &UIVertex::uv0)
        .Field("uv1", &UIVertex::uv1)
        .Field("uv2", &UIVertex::uv2)
        .Field("uv3", &UIVertex::uv3)
        .StaticField("defaultColor", Mutable(&UIVertex::s_DefaultColor), kPublicConstant)
        .StaticField("defaultTangent", Mutable(&UIVertex::s_DefaultTangent), kPublicConstant)
        .StaticField("defaultVertex", Mutable(&UIVertex::s_DefaultVertex), kPublicConstant);
}
} // namespace TrelmEngine
