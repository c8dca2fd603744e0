/*
 * Builds a textured quad from the snapped rect and m_UVRect. The setters only store a value and
 * mark what depends on it dirty; the mesh itself is made in OnPopulateMesh. Drawing and native
 * sizing both take their texture from GetMainTexture, so its fallbacks apply to both.
 */
#include "Scripts/Engine/UI/RawImage.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/VertexHelper.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

void RawImage::Ctor()
{
    // Selects the whole texture by default.
    m_UVRect = {0.0f, 0.0f, 1.0f, 1.0f};
    MaskedGraphic::Ctor();
    // Set after the base Ctor so that the base cannot overwrite it.
    useLegacyMeshGeneration = false;
}

void RawImage::SetTexture(TE::Texture* value)
{
    if (TE::Object::op_Equality(m_Texture, value))
        return;
    Tarnix::Collector::StoreReference(&m_Texture, value);
    // The vertices depend on the texture too, because the UVs are scaled by its size and texel
    // size.
    MarkVerticesDirty();
    MarkMaterialDirty();
}

void RawImage::SetUVRect(TE::Rect value)
{
    // The comparison is exact, field by field; the material does not depend on the rectangle, so
    // only the vertices are marked.
    if (m_UVRect.x == value.x && m_UVRect.y == value.y && m_UVRect.width == value.width && m_UVRect.height == value.height)
        return;
    m_UVRect = value;
    MarkVerticesDirty();
}

TE::Texture* RawImage::GetMainTexture()
{
    // A destroyed texture is treated like an unset one and falls through to the material's.
    if (IsAlive(m_Texture))
        return m_Texture;
    TE::Material* material = GetMaterial();
    if (material != nullptr && material->GetMainTexture() != nullptr)
        return material->GetMainTexture();
    return s_WhiteTexture;
}

void RawImage::OnPopulateMesh(VertexHelper* vertices)
{
    TE::Texture* texture = GetMainTexture();
    // Cleared before the texture check, so that a missing texture also removes the previous quad.
    vertices->Clear();
    if (texture == nullptr)
        return;
    const TE::Rect r = GetSnappedRect();
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const TE::Vector2 texel = texture->GetTexelSize();
    // 1 for textures whose texel is the reciprocal of their size.
    const float sx = static_cast<float>(texture->GetWidth()) * texel.x;
    const float sy = static_cast<float>(texture->GetHeight()) * texel.y;
    // With a scale of 1, a rectangle with x 0.25 and width 0.5 gives u from 0.25 to 0.75.
    const float uMin = m_UVRect.x * sx, uMax = (m_UVRect.x + m_UVRect.width) * sx;
    const float vMin = m_UVRect.y * sy, vMax = (m_UVRect.y + m_UVRect.height) * sy;
    const TE::Color32 color = TE::ToColor32(GetColor());
    // The corners go in as bottom left, top left, top right, bottom right. The triangles below
    // refer to them as 0 to 3, which holds because the helper was cleared first.
    vertices->AddVertex({x0, y0, 0.0f}, color, {uMin, vMin});
    vertices->AddVertex({x0, y1, 0.0f}, color, {uMin, vMax});
    vertices->AddVertex({x1, y1, 0.0f}, color, {uMax, vMax});
    vertices->AddVertex({x1, y0, 0.0f}, color, {uMax, vMin});
    vertices->AddTriangle(0, 1, 2);
    vertices->AddTriangle(2, 3, 0);
}

void RawImage::SnapToNativeSize()
{
    TE::Texture* texture = GetMainTexture();
    if (texture == nullptr)
        return;
    TE::RectTransform* transform = GetRectTransform();
    // Bringing the anchors together makes the size delta the full size, independent of the
    // parent's size.
    transform->SetAnchorMax(transform->GetAnchorMin());
    // A texture 256 wide with a UV width of 0.5 gives a width of 128; each side is rounded to a
    // whole number.
    transform->SetSizeDelta({static_cast<float>(TE::Mathf::RoundToInt(static_cast<float>(texture->GetWidth()) * m_UVRect.width)),
                             static_cast<float>(TE::Mathf::RoundToInt(static_cast<float>(texture->GetHeight()) * m_UVRect.height))});
}

void RegisterRawImage(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using R = RawImage;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kVirtualAccessor = kVirtual | MethodAttributes::SpecialName;
    // OnPopulateMesh is registered as Family although its C++ declaration is public.
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    ClassBuilder<R>(image, kNamespace, "RawImage")
        .Field("m_Texture", &R::m_Texture, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerRawTexture); })
        .Field("m_UVRect", &R::m_UVRect, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Constructor<&R::Ctor>()
        .Method("get_texture", &R::GetTexture, RH::kAccessor)
        .Method("set_texture", &R::SetTexture, RH::kAccessor)
        .Method("get_uvRect", &R::GetUVRect, RH::kAccessor)
        .Method("set_uvRect", &R::SetUVRect, RH::kAccessor)
        .Method("get_mainTexture", &R::GetMainTexture, kVirtualAccessor)
        .Method("OnPopulateMesh", RH::Member<R, void(VertexHelper*)>(&R::OnPopulateMesh), kMessage)
        .Method("SnapToNativeSize", &R::SnapToNativeSize, kVirtual);
}
} // namespace CanvasUI
