#include "Scripts/Engine/TextRendering/UIVertex.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
void RegisterUIVertex(Tarnix::Image* image)
{
    Tarnix::ClassBuilder<UIVertex>(image, "TrelmEngine", "UIVertex", RegistrationHelpers::kValueType)
        .Field("position", &UIVertex::position)
        .Field("normal", &UIVertex::normal)
        .Field("tangent", &UIVertex::tangent)
        .Field("color", &UIVertex::color)
        .Field("uv0", &UIVertex::uv0)
        .Field("uv1", &UIVertex::uv1)
        .Field("uv2", &UIVertex::uv2)
        .Field("uv3", &UIVertex::uv3);
}
} // namespace TrelmEngine
