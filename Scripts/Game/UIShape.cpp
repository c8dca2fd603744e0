/*
 * Builds the mesh of a masked graphic, either through the base class or as a triangle fan around
 * the rect's centre. The constructor and the mesh override are both bound at registration.
 */
#include "Scripts/Game/UIShape.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/VertexHelper.h"

#include <cmath>
#include <numbers>

namespace Game
{
namespace TE = TrelmEngine;

void UIShape::Ctor()
{
    // The base constructor runs first, so that nothing it sets can replace the flag below.
    MaskedGraphic::Ctor();
    useLegacyMeshGeneration = false;
}

void UIShape::OnPopulateMesh(CanvasUI::VertexHelper* vertices)
{
    if (!disc)
    {
        MaskedGraphic::OnPopulateMesh(vertices);
        return;
    }
    const TE::Rect r = GetSnappedRect();
    const TE::Color32 color = TE::ToColor32(GetColor());
    const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
    vertices->Clear();
    vertices->AddVertex({cx, cy, 0.0f}, color, {0.5f, 0.5f});
    // Runs to 48 inclusive: the 49th rim vertex lies on the first, which closes the fan without
    // wrapping an index.
    for (int32_t i = 0; i <= kDiscSegments; ++i)
    {
        const float angle = 2.0f * std::numbers::pi_v<float> * float(i) / float(kDiscSegments);
        const float u = 0.5f + 0.5f * std::cos(angle), v = 0.5f + 0.5f * std::sin(angle);
        vertices->AddVertex({r.x + u * r.width, r.y + v * r.height, 0.0f}, color, {u, v});
        // The centre is vertex 0 and rim point i is vertex i + 1, so i = 1 gives (0, 1, 2) and i =
        // 48 gives (0, 48, 49).
        if (i > 0)
            vertices->AddTriangle(0, i, i + 1);
    }
}

void RegisterUIShape(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<UIShape>(game, "Game", "UIShape")
        .Field("disc", &UIShape::disc)
        .Constructor<&UIShape::Ctor>()
        .Method("OnPopulateMesh", RH::Member<UIShape, void(CanvasUI::VertexHelper*)>(&UIShape::OnPopulateMesh),
                MethodAttributes::Family | MethodAttributes::Virtual);
}
} // namespace Game
