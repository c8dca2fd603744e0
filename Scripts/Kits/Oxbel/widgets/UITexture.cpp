/*
 * Shows one texture as a widget: it decides which texture, shader and material the panel batches
 * it by, works out the rectangle it covers, and fills in its geometry. Setters ignore an equal
 * value. A change of texture, shader or material normally takes the widget out of the panel,
 * stores the value and marks it changed, while uvRect, border and aspect changes only mark it.
 * OnUpdate turns the fixed aspect into drawRegion, which GetDrawingDimensions then applies to the
 * rectangle. OnFill supplies the matching texture coordinates to the inherited Fill.
 */
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/AtlasSprites.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/widgets/UIDrawCall.h"

#include <climits>
#include <cmath>

namespace Oxbel
{
using TE::Mathf;
using Tarnix::Collector;

namespace
{
// Raises an odd size to the next even one: 33 becomes 34, 34 stays. INT32_MAX is odd but is
// returned as it is, since adding 1 would overflow.
int32_t UpToEven(int32_t value)
{
    return (value & 1) != 0 && value < INT32_MAX ? value + 1 : value;
}

// Exact comparison with no tolerance, so the smallest change counts; a NaN component never equals
// itself and also counts as a change.
bool Same(TE::Vector4 a, TE::Vector4 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

void UITexture::Ctor()
{
    // The whole texture, in fractions of its size.
    uvRect = TE::Rect{0, 0, 1, 1};
    // pmaState caches the answer of GetPremultipliedAlpha: -1 not yet worked out, 0 no, 1 yes.
    pmaState = -1;
    UIBasicSprite::Ctor();
}

bool UITexture::AloneInDrawCall()
{
    // A material rules the short cut out, because SetMainTexture and SetShader then write only the
    // texture or shader of the draw call.
    return IsLive(drawCall) && drawCall->widgetCount == 1 && material == nullptr;
}

// The widget's own texture wins; a material's texture is used only when there is none.
TE::Texture* UITexture::GetMainTexture()
{
    if (IsLive(texture))
        return texture;
    return IsLive(material) ? material->GetMainTexture() : nullptr;
}

void UITexture::SetMainTexture(TE::Texture* value)
{
    if (texture == value)
        return;
    if (AloneInDrawCall())
    {
        Collector::StoreReference(&texture, value);
        drawCall->SetMainTexture(value);
        return;
    }
    // The widget leaves the panel while it still holds the old texture; the new one is stored only
    // afterwards.
    RemoveFromPanel();
    Collector::StoreReference(&texture, value);
    pmaState = -1;
    MarkAsChanged();
}

TE::Material* UITexture::GetMaterial()
{
    return material;
}

void UITexture::SetMaterial(TE::Material* value)
{
    if (material == value)
        return;
    RemoveFromPanel();
    // The stored shader is dropped, so setting the material back to null later gives the kit's
    // default shader and not the one set before.
    Collector::StoreReference(&shader, static_cast<TE::Shader*>(nullptr));
    Collector::StoreReference(&material, value);
    pmaState = -1;
    MarkAsChanged();
}

TE::Shader* UITexture::GetShader()
{
    if (IsLive(material))
        return material->GetShader();
    // The shader found is kept for later calls. If the search finds nothing, the next call
    // searches again.
    if (!IsLive(shader))
        Collector::StoreReference(&shader, TE::Shader::Find(Tarnix::String::New(Texts::kTextureWidgetShader)));
    return IsLive(shader) ? shader : nullptr;
}

void UITexture::SetShader(TE::Shader* value)
{
    if (shader == value)
        return;
    if (AloneInDrawCall())
    {
        Collector::StoreReference(&shader, value);
        drawCall->SetShader(value);
        return;
    }
    RemoveFromPanel();
    Collector::StoreReference(&shader, value);
    pmaState = -1;
    // GetShader asks a live material first, so a material left here would hide the new shader. The
    // short cut above needs no such step, as AloneInDrawCall already requires a null material.
    Collector::StoreReference(&material, static_cast<TE::Material*>(nullptr));
    MarkAsChanged();
}

bool UITexture::GetPremultipliedAlpha()
{
    if (pmaState == -1)
        pmaState = AtlasSprites::IsPremultiplied(GetMaterial()) ? 1 : 0;
    return pmaState == 1;
}

void UITexture::SetUVRect(TE::Rect value)
{
    if (uvRect.x == value.x && uvRect.y == value.y && uvRect.width == value.width && uvRect.height == value.height)
        return;
    uvRect = value;
    MarkAsChanged();
}

void UITexture::SetBorder(TE::Vector4 value)
{
    if (Same(border, value))
        return;
    border = value;
    MarkAsChanged();
}

void UITexture::SetFixedAspect(bool value)
{
    if (fixedAspect == value)
        return;
    fixedAspect = value;
    // Back to the full rectangle. OnUpdate narrows it again while the aspect is fixed, but returns
    // early once it is not, so without this the last narrowed region would stay.
    drawRegion = TE::Vector4{0, 0, 1, 1};
    MarkAsChanged();
}

// Returns left, bottom, right and top relative to the pivot. A centred widget 100 wide starts from
// -50 to 50, before padding and drawRegion are applied.
TE::Vector4 UITexture::GetDrawingDimensions()
{
    const TE::Vector2 offset = GetPivotOffset();
    float x0 = -offset.x * float(width), y0 = -offset.y * float(height);
    float x1 = x0 + float(width), y1 = y0 + float(height);
    const int32_t kind = GetType();
    if (IsLive(texture) && kind != int32_t(SpriteType::Tiled))
    {
        const int32_t w = texture->GetWidth(), h = texture->GetHeight();
        int32_t padX = 0, padY = 0;
        float px = 1.0f, py = 1.0f;
        if (w > 0 && h > 0 && (kind == int32_t(SpriteType::Simple) || kind == int32_t(SpriteType::Filled)))
        {
            // An odd texture size leaves one pixel of padding, scaled to widget units. A 33 pixel
            // texture in a width of 100 gives up 100/33, about 3.03 units. At the width of 34 that
            // MakePixelPerfect sets, it is drawn about 33 units wide.
            padX = w & 1;
            padY = h & 1;
            px = float(width) / float(w);
            py = float(height) / float(h);
        }
        // The padding lies on the right and top; a flip moves it to the opposite side along with
        // the image.
        if (flip == int32_t(SpriteFlip::Horizontally) || flip == int32_t(SpriteFlip::Both))
            x0 += float(padX) * px;
        else
            x1 -= float(padX) * px;
        if (flip == int32_t(SpriteFlip::Vertically) || flip == int32_t(SpriteFlip::Both))
            y0 += float(padY) * py;
        else
            y1 -= float(padY) * py;
    }
    // The borders limit how far drawRegion can shrink the rectangle. With edges 0 and 100, borders
    // adding up to 20 and both fractions at 0.5, left is 40 and right is 60, so the borders still
    // fit. With a fixed aspect they count as 0, so the fractions from OnUpdate apply exactly.
    const float bx = fixedAspect ? 0.0f : border.x + border.z;
    const float by = fixedAspect ? 0.0f : border.y + border.w;
    const TE::Vector4 d = drawRegion;
    return {Mathf::Lerp(x0, x1 - bx, d.x), Mathf::Lerp(y0, y1 - by, d.y), Mathf::Lerp(x0 + bx, x1, d.z), Mathf::Lerp(y0 + by, y1, d.w)};
}

void UITexture::MakePixelPerfect()
{
    UIWidget::MakePixelPerfect();
    const int32_t kind = GetType();
    if (kind == int32_t(SpriteType::Tiled))
        return;
    TE::Texture* tex = GetMainTexture();
    if (!IsLive(tex))
        return;
    // A sliced or advanced image with a border is meant to stretch, so it keeps its size.
    if ((kind == int32_t(SpriteType::Sliced) || kind == int32_t(SpriteType::Advanced)) && GetHasBorder())
        return;
    SetWidth(UpToEven(tex->GetWidth()));
    SetHeight(UpToEven(tex->GetHeight()));
}

void UITexture::OnUpdate()
{
    UIBasicSprite::OnUpdate();
    if (!fixedAspect)
        return;
    TE::Texture* tex = GetMainTexture();
    if (!IsLive(tex))
        return;
    // The same even sizes as in MakePixelPerfect, so a widget sized there has the ratio computed
    // here and keeps its full region.
    const int32_t w = UpToEven(tex->GetWidth()), h = UpToEven(tex->GetHeight());
    const float W = float(width), H = float(height);
    // (No aspect to keep for an empty texture or widget.)
    if (w <= 0 || h <= 0 || W <= 0.0f || H <= 0.0f)
        return;
    const float ratio = float(w) / float(h);
    if (ratio < W / H)
    {
        // The widget is too wide, so equal margins go left and right. A 50 x 100 texture in 200 x
        // 100 has ratio 0.5, p is (200 - 50) / 200 * 0.5 = 0.375, and the region runs from 0.375
        // to 0.625, which is 50 units.
        const float p = (W - ratio * H) / W * 0.5f;
        SetDrawRegion(TE::Vector4{p, 0, 1 - p, 1});
    }
    else
    {
        // The widget is too tall or fits exactly; the margins go below and above, and are 0 for an
        // exact fit.
        const float p = (H - W / ratio) / H * 0.5f;
        SetDrawRegion(TE::Vector4{0, p, 1, 1 - p});
    }
}

void UITexture::OnFill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols)
{
    TE::Texture* tex = GetMainTexture();
    if (!IsLive(tex))
        return;
    const float W = float(tex->GetWidth()), H = float(tex->GetHeight());
    // uvRect holds fractions but the border is in texture pixels, so the inner rectangle is cut in
    // pixels and both are converted back. In a texture 128 wide, a left border of 32 puts the
    // inner edge at 0.25.
    TE::Rect outer{uvRect.x * W, uvRect.y * H, W * uvRect.width, H * uvRect.height};
    TE::Rect inner = outer;
    inner.SetXMin(inner.x + border.x);
    inner.SetYMin(inner.y + border.y);
    inner.SetXMax(inner.GetXMax() - border.z);
    inner.SetYMax(inner.GetYMax() - border.w);
    // Back to texture coordinates (an empty texture keeps the pixels).
    auto toTexture = [W, H](TE::Rect r) {
        if (W == 0.0f || H == 0.0f)
            return r;
        return TE::Rect::MinMaxRect(r.x / W, r.y / H, r.GetXMax() / W, r.GetYMax() / H);
    };
    // Taken before Fill adds anything, so onPostFill learns the index of this widget's first
    // vertex.
    const int32_t offset = verts->Count();
    Fill(verts, uvs, cols, toTexture(outer), toTexture(inner));
    if (onPostFill != nullptr)
        onPostFill->Invoke(this, offset, verts, uvs, cols);
}

void RegisterUITexture(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UITexture;
    constexpr uint16_t kStored = FieldAttributes::Private;
    // For pmaState, which is derived from the material and can be worked out again at any time.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Self>(game, "", "UITexture")
        .Field("uvRect", &Self::uvRect, kStored).MemberAttribute<TE::SerializeField>()
        .Field("texture", &Self::texture, kStored).MemberAttribute<TE::SerializeField>()
        .Field("shader", &Self::shader, kStored).MemberAttribute<TE::SerializeField>()
        .Field("border", &Self::border, kStored).MemberAttribute<TE::SerializeField>()
        .Field("fixedAspect", &Self::fixedAspect, kStored).MemberAttribute<TE::SerializeField>()
        .Field("pmaState", &Self::pmaState, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_uvRect", &Self::GetUVRect, RH::kAccessor)
        .Method("set_uvRect", &Self::SetUVRect, RH::kAccessor)
        .Method("set_border", &Self::SetBorder, RH::kAccessor)
        .Method("get_fixedAspect", &Self::GetFixedAspect, RH::kAccessor)
        .Method("set_fixedAspect", &Self::SetFixedAspect, RH::kAccessor);
}
} // namespace Oxbel
