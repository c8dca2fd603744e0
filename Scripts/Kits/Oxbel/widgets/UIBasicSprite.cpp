/*
 * Turns a widget's texture rectangles, border, colour and fill settings into quads. Setters store
 * a value and flag the widget as changed. Fill() then records the rectangles, works out
 * dimensions, texture edges and colour, copies the settings into a SpriteShape and hands it to
 * FillSprite(), which appends to the caller's lists. All sprites share two four-point scratch
 * arrays made by the type initializer, so one fill must end before another starts. The
 * registration function at the end publishes the class, its nested enums and its stored fields.
 */
#include "Scripts/Kits/Oxbel/widgets/UIBasicSprite.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Oxbel
{
using Tarnix::Collector;

void UIBasicSprite::Ctor()
{
    // The defaults go in before UIWidget::Ctor(), so whatever runs from there already sees a
    // complete sprite.
    fillDirection = int32_t(FillDirection::Radial360);
    fillAmount = 1.0f;
    // A white top keeps the widget's colour, the grey bottom takes it to 70 percent: a green of
    // 0.5 becomes 0.35 along the bottom row.
    gradientTop = TE::Color{1, 1, 1, 1};
    gradientBottom = TE::Color{0.7f, 0.7f, 0.7f, 1};
    centerType = leftType = rightType = bottomType = topType = int32_t(AdvancedType::Sliced);
    UIWidget::Ctor();
}

void UIBasicSprite::Cctor()
{
    // Static references go through the collector as well. Both arrays need four points, one per
    // corner of a quad, because Fill() passes on their bare data pointers.
    Collector::StoreReference(&tempPositions, Tarnix::ArrayOf<TE::Vector2>::New(4));
    Collector::StoreReference(&tempUVs, Tarnix::ArrayOf<TE::Vector2>::New(4));
}

void UIBasicSprite::SetType(int32_t value)
{
    if (type == value)
        return;
    type = value;
    MarkAsChanged();
}

void UIBasicSprite::SetFlip(int32_t value)
{
    if (flip == value)
        return;
    flip = value;
    MarkAsChanged();
}

// Raises only the changed flag, where SetType() and SetFlip() go through MarkAsChanged(). The same
// holds for the fill amount and the invert switch.
void UIBasicSprite::SetFillDirection(int32_t value)
{
    if (fillDirection == value)
        return;
    fillDirection = value;
    changed = true;
}

void UIBasicSprite::SetFillAmount(float value)
{
    // Clamped before the comparison, so setting 1.5 on a sprite already at 1 counts as no change
    // and causes no refill.
    const float held = TE::Mathf::Clamp01(value);
    if (fillAmount == held)
        return;
    fillAmount = held;
    changed = true;
}

void UIBasicSprite::SetInvert(bool value)
{
    if (invert == value)
        return;
    invert = value;
    changed = true;
}

// One side other than exactly 0 is enough, and a negative side counts too.
bool UIBasicSprite::GetHasBorder()
{
    const TE::Vector4 b = GetBorder();
    return b.x != 0.0f || b.y != 0.0f || b.z != 0.0f || b.w != 0.0f;
}

// Gives the smallest size along one axis from the two border sides a and b, scaled by the pixel
// size. It never goes below base, the widget's own minimum, and the other sprite types get base
// unchanged.
int32_t UIBasicSprite::MinimumFromBorder(float a, float b, int32_t base)
{
    const int32_t kind = GetType();
    if (kind != int32_t(SpriteType::Sliced) && kind != int32_t(SpriteType::Advanced))
        return base;
    const float s = GetPixelSize();
    // The scaled sides are added first and rounded once. Sides 3 and 4 at pixel size 1 give 7, and
    // the odd bit lifts that to 8; a sum of 10 stays 10.
    const int32_t m = TE::Mathf::RoundToInt(a * s + b * s);
    // (Up to even within the int range.)
    return std::max(base, m < INT32_MAX ? m + (m & 1) : m);
}

int32_t UIBasicSprite::GetMinWidth()
{
    // Borders are ordered left, bottom, right, top, so the width takes x and z and the height y
    // and w.
    const TE::Vector4 b = GetBorder();
    return MinimumFromBorder(b.x, b.z, UIWidget::GetMinWidth());
}

int32_t UIBasicSprite::GetMinHeight()
{
    const TE::Vector4 b = GetBorder();
    return MinimumFromBorder(b.y, b.w, UIWidget::GetMinHeight());
}

// Reads the outerUV member, not an argument, so the result belongs to the rectangle last stored by
// Fill().
TE::Vector4 UIBasicSprite::GetDrawingUVs()
{
    return DrawingUVs(outerUV, flip);
}

TE::Color UIBasicSprite::GetDrawingColor()
{
    // The cumulative alpha replaces the colour's own alpha, and must do so before ApplyPMA(),
    // which scales the colour channels by the alpha it finds.
    TE::Color c = color;
    c.a = effectiveAlpha;
    return GetPremultipliedAlpha() ? OxbelTools::ApplyPMA(c) : c;
}

void UIBasicSprite::Fill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols, TE::Rect outer,
                         TE::Rect inner)
{
    // A null array means the type initializer has not run yet. Running it here keeps the Data()
    // calls at the end from reading through null.
    if (tempPositions == nullptr)
        StaticClass()->EnsureInitialized();
    // Stored before GetDrawingUVs() is called below, since that reads outerUV. In the other order
    // a sprite would draw with the previous fill's texture edges.
    outerUV = outer;
    innerUV = inner;
    const TE::Vector4 v = GetDrawingDimensions();
    const TE::Vector4 u = GetDrawingUVs();
    const TE::Color c = GetDrawingColor();
    // FillSprite() sees only this snapshot and never the widget, so a setting that should affect
    // the geometry has to be copied here.
    SpriteShape shape;
    shape.type = GetType();
    shape.fillDirection = fillDirection;
    // Stored data may hold any amount: the fill shows 0..1 of the sprite.
    shape.fillAmount = std::min(fillAmount, 1.0f);
    shape.invert = invert;
    shape.flip = flip;
    shape.applyGradient = applyGradient;
    shape.gradientTop = gradientTop;
    shape.gradientBottom = gradientBottom;
    shape.centerType = centerType;
    shape.leftType = leftType;
    shape.rightType = rightType;
    shape.bottomType = bottomType;
    shape.topType = topType;
    // Border, padding and pixel size come from virtual getters, so a subclass's own values reach
    // the fill.
    shape.border = GetBorder();
    shape.padding = GetPadding();
    shape.pixelSize = GetPixelSize();
    shape.height = height;
    shape.outerUV = outer;
    shape.innerUV = inner;
    // Only these two types size their pieces by the texture, for example a quarter of 120 texels
    // for a 30-unit tile. The others leave hasTexture as SpriteShape sets it, and the texture is
    // not asked for.
    if (shape.type == int32_t(SpriteType::Tiled) || shape.type == int32_t(SpriteType::Advanced))
    {
        TE::Texture* texture = GetMainTexture();
        // A destroyed texture counts as none, and its size must not be read. Without one the tiled
        // and advanced fills add no vertices.
        shape.hasTexture = IsLive(texture);
        if (shape.hasTexture)
        {
            shape.textureWidth = texture->GetWidth();
            shape.textureHeight = texture->GetHeight();
        }
    }
    FillSprite(shape, v, u, c, SpriteBuffers{verts, uvs, cols}, tempPositions->Data(), tempUVs->Data());
}

bool UIBasicSprite::RadialCut(Tarnix::ArrayOf<TE::Vector2>* xy, Tarnix::ArrayOf<TE::Vector2>* uv, float fill, bool invert, int32_t corner)
{
    // The cut works on bare pointers and cannot check lengths itself, so short or null arrays are
    // turned away here. Longer arrays pass.
    if (xy == nullptr || uv == nullptr || xy->GetLength() < 4 || uv->GetLength() < 4)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "RadialCut takes two arrays of four points");
    // The namespace has to be spelled out: inside the class the plain name finds the member
    // overloads and hides the free function.
    return Oxbel::RadialCut(xy->Data(), uv->Data(), fill, invert, corner);
}

void UIBasicSprite::RadialCut(Tarnix::ArrayOf<TE::Vector2>* xy, float cos, float sin, bool invert, int32_t corner)
{
    // The same guard as above, for the form that takes the cut line's cosine and sine and has no
    // result to report.
    if (xy == nullptr || xy->GetLength() < 4)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "RadialCut takes an array of four points");
    Oxbel::RadialCut(xy->Data(), cos, sin, invert, corner);
}

void RegisterUIBasicSprite(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIBasicSprite;
    // Protected fields that are stored also carry SerializeField, while the two texture rectangles
    // are marked as not serialized because each Fill() sets them again.
    constexpr uint16_t kStored = FieldAttributes::Family;
    constexpr uint16_t kOwn = FieldAttributes::Family | FieldAttributes::NotSerialized;
    Class* sprite = ClassBuilder<Self>(game, "", "UIBasicSprite", TypeAttributes::Public | TypeAttributes::Abstract);
    // The enums are registered as nested types under shorter names than in C++: SpriteType is Type
    // and SpriteFlip is Flip there.
    ClassBuilder<SpriteType>(sprite, "Type");
    ClassBuilder<FillDirection>(sprite, "FillDirection");
    ClassBuilder<SpriteFlip>(sprite, "Flip");
    ClassBuilder<AdvancedType>(sprite, "AdvancedType");
    // The field and method names in quotes are the registered ones. Stored data and lookups by
    // name depend on them, so a renamed C++ member should keep its string.
    ClassBuilder<Self>::Extend(sprite)
        .Field("type", &Self::type, kStored).MemberAttribute<TE::SerializeField>()
        .Field("fillDirection", &Self::fillDirection, kStored).MemberAttribute<TE::SerializeField>()
        .Field("fillAmount", &Self::fillAmount, kStored).MemberAttribute<TE::SerializeField>()
        .Field("invert", &Self::invert, kStored).MemberAttribute<TE::SerializeField>()
        .Field("flip", &Self::flip, kStored).MemberAttribute<TE::SerializeField>()
        .Field("applyGradient", &Self::applyGradient, kStored).MemberAttribute<TE::SerializeField>()
        .Field("gradientTop", &Self::gradientTop, kStored).MemberAttribute<TE::SerializeField>()
        .Field("gradientBottom", &Self::gradientBottom, kStored).MemberAttribute<TE::SerializeField>()
        .Field("innerUV", &Self::innerUV, kOwn)
        .Field("outerUV", &Self::outerUV, kOwn)
        .Field("centerType", &Self::centerType)
        .Field("leftType", &Self::leftType)
        .Field("rightType", &Self::rightType)
        .Field("bottomType", &Self::bottomType)
        .Field("topType", &Self::topType)
        .StaticField("tempPositions", &Self::tempPositions, RH::kPrivateStatic)
        .StaticField("tempUVs", &Self::tempUVs, RH::kPrivateStatic)
        .TypeInitializer<&Self::Cctor>()
        .Constructor<&Self::Ctor>()
        .Method("get_type", &Self::GetType, RH::kAccessor)
        .Method("set_type", &Self::SetType, RH::kAccessor)
        .Method("get_premultipliedAlpha", &Self::GetPremultipliedAlpha, RH::kAccessor)
        .Method("get_pixelSize", &Self::GetPixelSize, RH::kAccessor)
        .Method("get_padding", &Self::GetPadding, RH::kAccessor)
        .Method("get_minWidth", &Self::GetMinWidth, RH::kAccessor)
        .Method("get_minHeight", &Self::GetMinHeight, RH::kAccessor)
        .Method("get_flip", &Self::GetFlip, RH::kAccessor)
        .Method("set_flip", &Self::SetFlip, RH::kAccessor)
        .Method("get_fillDirection", &Self::GetFillDirection, RH::kAccessor)
        .Method("set_fillDirection", &Self::SetFillDirection, RH::kAccessor)
        .Method("get_fillAmount", &Self::GetFillAmount, RH::kAccessor)
        .Method("set_fillAmount", &Self::SetFillAmount, RH::kAccessor)
        .Method("get_invert", &Self::GetInvert, RH::kAccessor)
        .Method("set_invert", &Self::SetInvert, RH::kAccessor)
        .Method("get_hasBorder", &Self::GetHasBorder, RH::kAccessor)
        .Method("get_drawingUVs", &Self::GetDrawingUVs, RH::kAccessor)
        .Method("get_drawingColor", &Self::GetDrawingColor, RH::kAccessor)
        .Method("Fill", &Self::Fill, MethodAttributes::Family)
        .Method("RadialCut", RH::Static<bool(ArrayOf<TE::Vector2>*, ArrayOf<TE::Vector2>*, float, bool, int32_t)>(&Self::RadialCut))
        .Method("RadialCut", RH::Static<void(ArrayOf<TE::Vector2>*, float, float, bool, int32_t)>(&Self::RadialCut));
}
} // namespace Oxbel
