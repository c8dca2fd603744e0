#include "Scripts/Engine/UI/Shadow.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UI/SharedListPool.h"
#include "Scripts/Engine/UI/VertexHelper.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
using VertexPool = SharedListPool<TE::UIVertex>;

VertexHelper* Required(VertexHelper* vertices)
{
    if (vertices == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), nullptr);
    return vertices;
}
} // namespace

void Shadow::Ctor()
{
    m_EffectColor = {0.0f, 0.0f, 0.0f, 0.5f};
    m_EffectDistance = {1.0f, -1.0f};
    m_UseGraphicAlpha = true;
}

void Shadow::MarkGraphicVerticesDirty()
{
    if (Graphic* graphic = GetGraphic(); IsAlive(graphic))
        graphic->MarkVerticesDirty();
}

void Shadow::SetEffectColor(TE::Color value)
{
    m_EffectColor = value;
    MarkGraphicVerticesDirty();
}

void Shadow::SetEffectDistance(TE::Vector2 value)
{
    value.x = TE::Mathf::Clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance);
    value.y = TE::Mathf::Clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance);
    if (m_EffectDistance == value)
        return;
    m_EffectDistance = value;
    MarkGraphicVerticesDirty();
}

void Shadow::SetUseGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    MarkGraphicVerticesDirty();
}

void Shadow::ApplyShadow(VertexList* vertices, TE::Color32 color, int32_t start, int32_t end, float x, float y)
{
    const int32_t needed = vertices->Count() + end - start;
    if (vertices->Capacity() < needed)
        vertices->SetCapacity(needed);
    for (int32_t i = start; i < end; ++i)
    {
        const TE::UIVertex source = (*vertices)[i];
        vertices->Add(source);
        TE::UIVertex copy = source;
        copy.position.x += x;
        copy.position.y += y;
        copy.color = color;
        if (m_UseGraphicAlpha)
            copy.color.a = static_cast<uint8_t>(color.a * source.color.a / 255);
        (*vertices)[i] = copy;
    }
}

void Shadow::ModifyMesh(VertexHelper* vertices)
{
    if (!IsActive())
        return;
    VertexList* list = VertexPool::Get();
    Required(vertices)->GetTriangleStream(list);
    ApplyShadow(list, TE::ToColor32(m_EffectColor), 0, list->Count(), m_EffectDistance.x, m_EffectDistance.y);
    vertices->Clear();
    vertices->SetTriangleStream(list);
    VertexPool::Release(list);
}

void Outline::ModifyMesh(VertexHelper* vertices)
{
    if (!IsActive())
        return;
    VertexList* list = VertexPool::Get();
    Required(vertices)->GetTriangleStream(list);
    const int32_t n = list->Count();
    if (list->Capacity() < 5 * n)
        list->SetCapacity(5 * n);
    const TE::Color32 color = TE::ToColor32(m_EffectColor);
    const float dx = m_EffectDistance.x, dy = m_EffectDistance.y;
    // Each pass copies the source vertices the previous one moved to the end.
    const float offsets[4][2] = {{dx, dy}, {dx, -dy}, {-dx, dy}, {-dx, -dy}};
    for (int32_t pass = 0; pass < 4; ++pass)
        ApplyShadow(list, color, pass * n, (pass + 1) * n, offsets[pass][0], offsets[pass][1]);
    vertices->Clear();
    vertices->SetTriangleStream(list);
    VertexPool::Release(list);
}

void RegisterShadow(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    using S = Shadow;
    ClassBuilder<S>(image, kNamespace, "Shadow")
        .Field("m_EffectColor", &S::m_EffectColor, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_EffectDistance", &S::m_EffectDistance, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_UseGraphicAlpha", &S::m_UseGraphicAlpha, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Constructor<&S::Ctor>()
        .Method("get_effectColor", &S::GetEffectColor, RH::kAccessor)
        .Method("set_effectColor", &S::SetEffectColor, RH::kAccessor)
        .Method("get_effectDistance", &S::GetEffectDistance, RH::kAccessor)
        .Method("set_effectDistance", &S::SetEffectDistance, RH::kAccessor)
        .Method("get_useGraphicAlpha", &S::GetUseGraphicAlpha, RH::kAccessor)
        .Method("set_useGraphicAlpha", &S::SetUseGraphicAlpha, RH::kAccessor)
        .Method("ApplyShadow", &S::ApplyShadow, MethodAttributes::Family)
        .Method("ApplyShadowWithoutAllocation", &S::ApplyShadow, MethodAttributes::Family)
        .Method("ModifyMesh", Member<S, void(VertexHelper*)>(&S::ModifyMesh), RH::kOverride);
    ClassBuilder<Outline>(image, kNamespace, "Outline")
        .Method("ModifyMesh", Member<Outline, void(VertexHelper*)>(&Outline::ModifyMesh), RH::kOverride);
}
} // namespace CanvasUI
