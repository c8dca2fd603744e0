/*
 * Holds one widget's mesh between its fill and its draw call. The public lists are filled from
 * outside, ApplyTransform derives transformedVerts from verts, and WriteToBuffers copies from the
 * derived list, so the order is fill, transform, write. An empty transformedVerts means there is
 * nothing to write.
 */
#include "Scripts/Kits/Oxbel/widgets/UIGeometry.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace Oxbel
{
void UIGeometryOnCustomWrite::Invoke(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols,
                                     Tarnix::List<TE::Vector3>* normals, Tarnix::List<TE::Vector4>* tangents, Tarnix::List<TE::Vector4>* uv2)
{
    // The slots must follow the handler's parameter order, since the base call sees only untyped
    // pointers. No result comes back.
    void* arguments[] = {verts, uvs, cols, normals, tangents, uv2};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UIGeometry::Ctor()
{
    using Tarnix::Collector;
    Collector::StoreReference(&verts, Tarnix::List<TE::Vector3>::New());
    Collector::StoreReference(&uvs, Tarnix::List<TE::Vector2>::New());
    Collector::StoreReference(&cols, Tarnix::List<TE::Color>::New());
    Collector::StoreReference(&transformedVerts, Tarnix::List<TE::Vector3>::New());
}

UIGeometry* UIGeometry::New()
{
    auto* geometry = static_cast<UIGeometry*>(StaticClass()->NewObject());
    geometry->Ctor();
    return geometry;
}

bool UIGeometry::GetHasVertices()
{
    return verts->Count() > 0;
}

bool UIGeometry::GetHasTransformed()
{
    // An empty copy counts as no transform, even when verts is empty too. With 4 vertices
    // transformed and 4 more added since, 4 against 8 gives false.
    return transformedVerts->Count() > 0 && transformedVerts->Count() == verts->Count();
}

void UIGeometry::Clear()
{
    verts->Clear();
    uvs->Clear();
    cols->Clear();
    transformedVerts->Clear();
}

void UIGeometry::ApplyTransform(TE::Matrix4x4 widgetToPanel, bool generateNormals)
{
    // Emptied before the count test, so a widget that lost its vertices leaves no old copy behind.
    transformedVerts->Clear();
    const int32_t count = verts->Count();
    if (count == 0)
        return;
    for (int32_t i = 0; i < count; ++i)
        transformedVerts->Add(widgetToPanel.MultiplyPoint3x4((*verts)[i]));
    if (!generateNormals)
        return;
    // One normal and one tangent serve every vertex. They keep their last values when
    // generateNormals is false, so request them here before passing a normal list to
    // WriteToBuffers.
    transformedNormal = TE::Vector3::Normalize(widgetToPanel.MultiplyVector(TE::Vector3{0, 0, -1}));
    const TE::Vector3 tangent = TE::Vector3::Normalize(widgetToPanel.MultiplyVector(TE::Vector3{1, 0, 0}));
    transformedTangent = TE::Vector4{tangent.x, tangent.y, tangent.z, -1.0f};
}

void UIGeometry::WriteToBuffers(Tarnix::List<TE::Vector3>* v, Tarnix::List<TE::Vector2>* u, Tarnix::List<TE::Color>* c, Tarnix::List<TE::Vector3>* n,
                                Tarnix::List<TE::Vector4>* t, Tarnix::List<TE::Vector4>* u2)
{
    const int32_t count = transformedVerts->Count();
    if (count == 0)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        // uvs and cols are indexed by the transformed count, so both must hold at least that many
        // entries.
        v->Add((*transformedVerts)[i]);
        u->Add((*uvs)[i]);
        c->Add((*cols)[i]);
        // The test on n covers t as well: the two lists are given together or not at all.
        if (n != nullptr)
        {
            n->Add(transformedNormal);
            t->Add(transformedTangent);
        }
    }
    if (u2 != nullptr)
        for (int32_t i = 0; i < verts->Count(); ++i)
        {
            // Takes the untransformed vertex: (10, 20, 0) gives (10, 20, 0, 0) wherever the widget
            // sits in the panel.
            const TE::Vector3 local = (*verts)[i];
            u2->Add(TE::Vector4{local.x, local.y, 0.0f, 0.0f});
        }
    // Runs last, so a handler sees the lists with this widget's vertices already appended.
    if (onCustomWrite != nullptr)
        onCustomWrite->Invoke(v, u, c, n, t, u2);
}

void RegisterUIGeometry(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIGeometry;
    Class* geometry = ClassBuilder<Self>(game, "", "UIGeometry");
    ClassBuilder<UIGeometryOnCustomWrite>(geometry, "OnCustomWrite", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UIGeometryOnCustomWrite::Invoke);
    ClassBuilder<Self>::Extend(geometry)
        .Field("verts", &Self::verts)
        .Field("uvs", &Self::uvs)
        .Field("cols", &Self::cols)
        .Field("onCustomWrite", &Self::onCustomWrite)
        .Field("transformedVerts", &Self::transformedVerts, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("transformedNormal", &Self::transformedNormal, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("transformedTangent", &Self::transformedTangent, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&Self::Ctor>()
        .Method("get_hasVertices", &Self::GetHasVertices, RH::kAccessor)
        .Method("get_hasTransformed", &Self::GetHasTransformed, RH::kAccessor)
        .Method("Clear", &Self::Clear)
        .Method("ApplyTransform", &Self::ApplyTransform)
        .Method("WriteToBuffers", &Self::WriteToBuffers);
}
} // namespace Oxbel
