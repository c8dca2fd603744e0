/*
 * Rewrites each vertex of the mesh in place, copying its x and y position into uv1 and leaving its
 * other fields as they were.
 */
#include "Scripts/Engine/UI/PositionAsUV1.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/VertexHelper.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

void PositionAsUV1::ModifyMesh(VertexHelper* vertices)
{
    // A null helper raises the runtime's NullReferenceException before any vertex is touched.
    if (vertices == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), nullptr);
    TE::UIVertex vertex;
    for (int32_t i = 0; i < vertices->GetVertexCount(); ++i)
    {
        // The vertex is a local copy, so the change takes effect only through WriteVertex.
        vertices->ReadVertex(vertex, i);
        vertex.uv1 = {vertex.position.x, vertex.position.y};
        vertices->WriteVertex(vertex, i);
    }
}

void RegisterPositionAsUV1(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<PositionAsUV1>(image, kNamespace, "PositionAsUV1")
        .Method("ModifyMesh", RH::Member<PositionAsUV1, void(VertexHelper*)>(&PositionAsUV1::ModifyMesh), RH::kOverride);
}
} // namespace CanvasUI
