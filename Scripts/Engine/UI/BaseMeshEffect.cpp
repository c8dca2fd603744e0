/*
 * Finds the graphic beside an effect and runs the effect over a mesh by way of a vertex builder.
 * The component's enable, disable and animation messages lead to MarkGraphicDirty, which reaches
 * the graphic through the cache in GetGraphic. The mesh form of ModifyMesh copies nothing back
 * until the effect's own override has finished with the builder.
 */
#include "Scripts/Engine/UI/BaseMeshEffect.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UI/GraphicInterfaces.h"
#include "Scripts/Engine/UI/VertexHelper.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

Graphic* BaseMeshEffect::GetGraphic()
{
    // A field never set and a graphic already destroyed both fail this test, so either leads to a
    // new lookup. When the object has no graphic the result stays null and the next call searches
    // again.
    if (!IsAlive(m_Graphic))
        Tarnix::Collector::StoreReference(&m_Graphic, GetComponent<Graphic>());
    return m_Graphic;
}

void BaseMeshEffect::MarkGraphicDirty()
{
    if (Graphic* graphic = GetGraphic(); IsAlive(graphic))
        graphic->MarkVerticesDirty();
}

void BaseMeshEffect::ModifyMesh(TE::Mesh* mesh)
{
    // Taken outside the try block: if this raises there is no builder to release.
    VertexHelper* vertices = VertexHelper::New(mesh);
    try
    {
        // The argument's type selects the builder form, which the concrete effect overrides. Its
        // edits exist in the builder alone until FillMesh, so an effect that raises leaves
        // FillMesh uncalled.
        ModifyMesh(vertices);
        vertices->FillMesh(mesh);
    }
    catch (...)
    {
        vertices->Release();
        throw;
    }
    vertices->Release();
}

void RegisterBaseMeshEffect(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    using E = BaseMeshEffect;
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    ClassBuilder<E>(image, kNamespace, "BaseMeshEffect", TypeAttributes::Public | TypeAttributes::Abstract)
        .Interface<IMeshModifier>()
        .Field("m_Graphic", &E::m_Graphic, FieldAttributes::Private)
        .Method("get_graphic", &E::GetGraphic, RH::kAccessor)
        .Method("ModifyMesh", Member<E, void(TE::Mesh*)>(&E::ModifyMesh), RH::kOverride)
        .MemberAttribute([] { return ObsoleteAttribute::New(kMeshEffectObsolete); })
        .AbstractMethod<void(VertexHelper*)>("ModifyMesh", RH::kOverride | MethodAttributes::Abstract)
        .Method("OnEnable", &E::OnEnable, kMessage)
        .Method("OnDisable", &E::OnDisable, kMessage)
        .Method("OnDidApplyAnimationProperties", &E::OnDidApplyAnimationProperties, kMessage);
    ClassBuilder<BaseVertexEffect>(image, kNamespace, "BaseVertexEffect", TypeAttributes::Public | TypeAttributes::Abstract)
        .ClassAttribute([] { return ObsoleteAttribute::New(kOldMeshEffectObsolete); });
}
} // namespace CanvasUI
