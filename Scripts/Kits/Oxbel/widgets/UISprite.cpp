/*
 * Turns a sprite name and an atlas into the geometry, texture and size limits of one widget.
 * GetAtlasSprite is the hub: drawing size, borders, padding, minimum size and fill read the record
 * it returns, and it looks the record up again once cachedSprite is null or spriteSet is down.
 * Changing the atlas, the name or the fixed aspect drops that cache; OnUpdate drops it again after
 * a change and works out the draw region for a fixed aspect. OnFill then passes texture
 * coordinates to the basic sprite's Fill. Two helpers entered in the atlas user table re-apply or
 * swap the atlas of active sprites.
 */
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/AtlasUsers.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Oxbel
{
using TE::Mathf;
using Tarnix::Collector;

namespace
{
bool SameText(Tarnix::String* a, Tarnix::String* b)
{
    // Null and empty count as the same text, so a null name never differs from an empty one; the
    // character compare below needs both strings to exist.
    if (a == nullptr || b == nullptr)
        return Tarnix::IsNullOrEmpty(a) && Tarnix::IsNullOrEmpty(b);
    return a->EqualsUtf16(b->GetChars(), b->GetLength());
}

// For these types the padding is scaled with the widget's size; the other types take it in pixels
// or, when tiled, not at all.
bool TakesPadding(int32_t type)
{
    return type == int32_t(SpriteType::Simple) || type == int32_t(SpriteType::Filled);
}

// Stored records may hold any numbers: sums of them are taken wide and held to the int range.
int32_t Sum(int64_t a, int64_t b, int64_t c = 0)
{
    return int32_t(std::clamp<int64_t>(a + b + c, INT32_MIN, INT32_MAX));
}

// Cuts the rectangle x0..x1, y0..y1 down to the draw region d, given as left, bottom, right, top
// fractions. The low edge stops short of the high end by the border and the high edge starts past
// the low end by it, so a region of no width still leaves room for both borders. With 0..100, a
// border sum of 20 and d.x = d.z = 0.5, the edges are 40 and 60.
TE::Vector4 RegionLerp(TE::Vector4 d, float x0, float y0, float x1, float y1, float bx, float by)
{
    return {Mathf::Lerp(x0, x1 - bx, d.x), Mathf::Lerp(y0, y1 - by, d.y), Mathf::Lerp(x0 + bx, x1, d.z), Mathf::Lerp(y0 + by, y1, d.w)};
}

void RefreshSprites(TE::Object* changedAtlas)
{
    Tarnix::ArrayOf<UISprite*>* sprites = OxbelTools::FindActive<UISprite>();
    for (int32_t i = 0; sprites != nullptr && i < sprites->GetLength(); ++i)
    {
        UISprite* sprite = sprites->Data()[i];
        if (!IsLive(sprite))
            continue;
        // Read before the field is cleared below, since GetAtlas answers from that field.
        TE::Object* own = sprite->GetAtlas();
        if (OxbelTools::AreRelated(changedAtlas, own))
        {
            // SetAtlas returns at once for the value it already holds, so the atlas is taken off
            // first to make the second call do its work. The sprite name survives both calls, as
            // SetAtlas re-applies a name that is set.
            sprite->SetAtlas(nullptr);
            sprite->SetAtlas(own);
        }
    }
}

void ReplaceSpriteAtlas(TE::Object* before, TE::Object* after)
{
    Tarnix::ArrayOf<UISprite*>* sprites = OxbelTools::FindActive<UISprite>();
    for (int32_t i = 0; sprites != nullptr && i < sprites->GetLength(); ++i)
    {
        UISprite* sprite = sprites->Data()[i];
        // Compares the exact object, unlike RefreshSprites, which also takes in related atlases.
        if (IsLive(sprite) && sprite->GetAtlas() == before)
            sprite->SetAtlas(after);
    }
}
} // namespace

void UISprite::Ctor()
{
    // True means there is nothing for OnInit to convert; a stored false is turned into an
    // invisible centre there.
    fillCenter = true;
    Collector::StoreReference(&spriteName, Tarnix::String::Empty());
    UIBasicSprite::Ctor();
}

void UISprite::DropSprite()
{
    // Both go together: a null record sends GetAtlasSprite to the atlas, and the lowered flag
    // makes OnUpdate treat the sprite as changed.
    Collector::StoreReference(&cachedSprite, static_cast<UISpriteData*>(nullptr));
    spriteSet = false;
}

TE::Object* UISprite::GetAtlas()
{
    return AtlasRef::Of(atlas).GetObject();
}

void UISprite::SetAtlas(TE::Object* value)
{
    if (value == atlas)
        return;
    // The widget leaves its panel while the old atlas is still stored, so GetMaterial and
    // GetMainTexture still answer for the old one during the removal.
    RemoveFromPanel();
    Collector::StoreReference(&atlas, value);
    DropSprite();
    const AtlasRef next = AtlasRef::Of(value);
    // With no name chosen yet, the first record of the new atlas supplies one; an empty list or a
    // null first record leaves the name empty.
    if (Tarnix::IsNullOrEmpty(spriteName) && next)
    {
        SpriteList* list = next.GetSpriteList();
        if (list != nullptr && list->Count() > 0 && (*list)[0] != nullptr)
        {
            SetAtlasSprite((*list)[0]);
            Collector::StoreReference(&spriteName, (*list)[0]->name);
        }
    }
    if (!Tarnix::IsNullOrEmpty(spriteName))
    {
        Tarnix::String* name = spriteName;
        // SetSpriteName ignores a name equal to the current one, so the field is emptied first and
        // the name kept in a local. The call then drops the record, including one just taken from
        // the list above, and the next lookup goes to the new atlas.
        Collector::StoreReference(&spriteName, Tarnix::String::Empty());
        SetSpriteName(name);
        MarkAsChanged();
    }
}

void UISprite::SetSpriteName(Tarnix::String* value)
{
    // Null and empty both clear the name, and clearing an empty name changes nothing. Any real
    // change falls through to the end, where the flag is raised for OnUpdate without calling
    // MarkAsChanged.
    if (Tarnix::IsNullOrEmpty(value))
    {
        if (Tarnix::IsNullOrEmpty(spriteName))
            return;
        Collector::StoreReference(&spriteName, Tarnix::String::Empty());
    }
    else
    {
        if (SameText(spriteName, value))
            return;
        Collector::StoreReference(&spriteName, value);
    }
    DropSprite();
    changed = true;
}

void UISprite::SetFixedAspect(bool value)
{
    if (fixedAspect == value)
        return;
    fixedAspect = value;
    // Back to the full rectangle in both directions: switching on lets OnUpdate work out a new
    // region, and switching off must not leave the last narrowed one behind.
    drawRegion = TE::Vector4{0, 0, 1, 1};
    MarkAsChanged();
}

// A plain lookup by name in the atlas: neither the cached record nor spriteName is touched.
UISpriteData* UISprite::GetSprite(Tarnix::String* name)
{
    return AtlasRef::Of(atlas).GetSprite(name);
}

bool UISprite::GetFillCenter()
{
    // Answers from centerType, not from the fillCenter field, which serves just as a stored
    // setting for OnInit to convert.
    return centerType != int32_t(AdvancedType::Invisible);
}

void UISprite::SetFillCenter(bool value)
{
    // Any centre type other than Invisible already counts as filled, so passing true keeps it and
    // turns just an invisible centre into a sliced one.
    if (value == GetFillCenter())
        return;
    centerType = int32_t(value ? AdvancedType::Sliced : AdvancedType::Invisible);
    MarkAsChanged();
}

void UISprite::SetApplyGradient(bool value)
{
    if (applyGradient == value)
        return;
    applyGradient = value;
    MarkAsChanged();
}

void UISprite::SetGradientTop(TE::Color value)
{
    if (gradientTop.r == value.r && gradientTop.g == value.g && gradientTop.b == value.b && gradientTop.a == value.a)
        return;
    gradientTop = value;
    // The colour is stored either way, but while the gradient is off it has no effect on the
    // vertices, so no refill is asked for.
    if (applyGradient)
        MarkAsChanged();
}

void UISprite::SetGradientBottom(TE::Color value)
{
    if (gradientBottom.r == value.r && gradientBottom.g == value.g && gradientBottom.b == value.b && gradientBottom.a == value.a)
        return;
    gradientBottom = value;
    if (applyGradient)
        MarkAsChanged();
}

UISpriteData* UISprite::GetAtlasSprite()
{
    // A lowered flag outranks a record still held: it is thrown away and looked up again.
    if (!spriteSet)
        Collector::StoreReference(&cachedSprite, static_cast<UISpriteData*>(nullptr));
    else if (cachedSprite != nullptr)
        return cachedSprite;
    const AtlasRef own = AtlasRef::Of(atlas);
    // The cached record is null by this point, so having no atlas yields null.
    if (!own)
        return cachedSprite;
    if (!Tarnix::IsNullOrEmpty(spriteName))
    {
        UISpriteData* sprite = own.GetSprite(spriteName);
        // A name the atlas lacks is not cached as a failure: each call searches again, and the
        // name is kept, so the sprite appears once the atlas has a record for it.
        if (sprite == nullptr)
            return nullptr;
        // Caches the record and also raises the changed flag, so a plain getter can mark the
        // widget as changed.
        SetAtlasSprite(sprite);
        return sprite;
    }
    SpriteList* list = own.GetSpriteList();
    if (list == nullptr || list->Count() == 0)
        return nullptr;
    UISpriteData* first = (*list)[0];
    if (first == nullptr)
        return nullptr;
    SetAtlasSprite(first);
    // The first record's name becomes the sprite's own, so later lookups go by that name and not
    // by position in the list.
    Collector::StoreReference(&spriteName, first->name);
    return first;
}

void UISprite::SetAtlasSprite(UISpriteData* sprite)
{
    changed = true;
    spriteSet = true;
    if (sprite != nullptr)
    {
        Collector::StoreReference(&cachedSprite, sprite);
        Collector::StoreReference(&spriteName, sprite->name != nullptr ? sprite->name : Tarnix::String::Empty());
        return;
    }
    // Passing null lets go of the record but keeps its name, so the next GetAtlasSprite can find
    // it again. The name has to be read before the cache is cleared. If nothing was cached, the
    // name becomes empty and the atlas's first record is taken next.
    Tarnix::String* kept = cachedSprite != nullptr && cachedSprite->name != nullptr ? cachedSprite->name : Tarnix::String::Empty();
    Collector::StoreReference(&spriteName, kept);
    Collector::StoreReference(&cachedSprite, static_cast<UISpriteData*>(nullptr));
}

void UISprite::OnInit()
{
    // Converts a stored fillCenter of false into an invisible centre. Setting the field back to
    // true makes this happen once, so a centre type chosen later is not overwritten at the next
    // init.
    if (!fillCenter)
    {
        fillCenter = true;
        centerType = int32_t(AdvancedType::Invisible);
    }
    UIBasicSprite::OnInit();
}

void UISprite::OnUpdate()
{
    UIBasicSprite::OnUpdate();
    if (changed || !spriteSet)
    {
        // The flag goes up with a null record, which GetAtlasSprite takes as a reason to search
        // the atlas afresh.
        spriteSet = true;
        Collector::StoreReference(&cachedSprite, static_cast<UISpriteData*>(nullptr));
        changed = true;
    }
    if (!fixedAspect)
        return;
    UISpriteData* sprite = GetAtlasSprite();
    if (sprite == nullptr)
        return;
    const float w = float(sprite->width), h = float(sprite->height);
    // The aspect counts the padding: a 90 by 50 record with 5 pixels of padding left and right
    // gives 100 / 50 = 2. A zero height makes this infinite or NaN, and the test below turns both
    // away before they reach the region.
    const float a = (float(sprite->paddingLeft) + float(sprite->paddingRight) + w) / (float(sprite->paddingTop) + float(sprite->paddingBottom) + h);
    const float W = float(width), H = float(height);
    // (A sprite or widget of no height has no aspect to keep.)
    if (!(a > 0.0f) || H <= 0.0f || W <= 0.0f || !std::isfinite(a))
        return;
    if (a < W / H)
    {
        // The widget is too wide, so equal strips are cut from the left and right. For an aspect
        // of 2 in a 200 by 50 widget, v = (200 - 100) / 200 * 0.5 = 0.25, leaving the middle 100
        // units.
        const float v = (W - a * H) / W * 0.5f;
        SetDrawRegion(TE::Vector4{v, 0, 1 - v, 1});
    }
    else
    {
        // The widget is too tall, or fits exactly and gets u = 0. For an aspect of 2 in a 100 by
        // 100 widget, u = (100 - 50) / 100 * 0.5 = 0.25, leaving 50 units of height.
        const float u = (H - W / a) / H * 0.5f;
        SetDrawRegion(TE::Vector4{0, u, 1, 1 - u});
    }
}

TE::Vector4 UISprite::GetDrawingDimensions()
{
    const TE::Vector2 offset = GetPivotOffset();
    // The rectangle is laid around the pivot at the origin: a pivot of 0.5 and a width of 100 give
    // -50..50.
    float x0 = -offset.x * float(width), y0 = -offset.y * float(height);
    float x1 = x0 + float(width), y1 = y0 + float(height);
    UISpriteData* sprite = GetAtlasSprite();
    const int32_t kind = GetType();
    if (sprite != nullptr && kind != int32_t(SpriteType::Tiled))
    {
        int32_t left = sprite->paddingLeft, bottom = sprite->paddingBottom, right = sprite->paddingRight, top = sprite->paddingTop;
        const float ps = GetPixelSize();
        if (kind != int32_t(SpriteType::Simple) && ps != 1.0f)
        {
            left = Mathf::RoundToInt(ps * float(left));
            bottom = Mathf::RoundToInt(ps * float(bottom));
            right = Mathf::RoundToInt(ps * float(right));
            top = Mathf::RoundToInt(ps * float(top));
        }
        const int32_t fw = Sum(left, right, sprite->width), fh = Sum(bottom, top, sprite->height);
        float sx = 1.0f, sy = 1.0f;
        if (fw > 0 && fh > 0 && TakesPadding(kind))
        {
            // An odd padded size gets one more pixel of padding on the right or top, while the
            // scale still uses the odd sum. With paddings 2 and 2 around 45 pixels, fw is 49 and
            // right becomes 3; at a width of 98 the scale is 2, so the edges move in by 4 and 6.
            if ((fw & 1) != 0)
                right = Sum(right, 1);
            if ((fh & 1) != 0)
                top = Sum(top, 1);
            sx = (1.0f / float(fw)) * float(width);
            sy = (1.0f / float(fh)) * float(height);
        }
        // Swapped after the odd pixel is added, so that pixel moves to the other side with its
        // padding.
        if (flip == int32_t(SpriteFlip::Horizontally) || flip == int32_t(SpriteFlip::Both))
            std::swap(left, right);
        if (flip == int32_t(SpriteFlip::Vertically) || flip == int32_t(SpriteFlip::Both))
            std::swap(bottom, top);
        x0 += float(left) * sx;
        x1 -= float(right) * sx;
        y0 += float(bottom) * sy;
        y1 -= float(top) * sy;
    }
    const TE::Vector4 d = drawRegion;
    if (d.x == 0.0f && d.y == 0.0f && d.z == 1.0f && d.w == 1.0f)
        return {x0, y0, x1, y1};
    float bx = 0.0f, by = 0.0f;
    // With a fixed aspect the region from OnUpdate is applied exactly; otherwise the scaled
    // borders on both sides are held back so that the region cannot squeeze them.
    if (!fixedAspect && AtlasRef::Of(atlas))
    {
        const TE::Vector4 b = GetBorder();
        const float ps = GetPixelSize();
        bx = b.x * ps + b.z * ps;
        by = b.y * ps + b.w * ps;
    }
    return RegionLerp(d, x0, y0, x1, y1, bx, by);
}

TE::Material* UISprite::GetMaterial()
{
    // A live material set on the widget wins over the atlas's. GetMainTexture does not look at it
    // and takes the texture from the atlas's material.
    if (IsLive(material))
        return material;
    TE::Material* own = AtlasRef::Of(atlas).GetSpriteMaterial();
    return IsLive(own) ? own : nullptr;
}

TE::Texture* UISprite::GetMainTexture()
{
    TE::Material* own = AtlasRef::Of(atlas).GetSpriteMaterial();
    return IsLive(own) ? own->GetMainTexture() : nullptr;
}

void UISprite::MarkAsChanged()
{
    // Dropped before the base marks the widget, so whatever reads the sprite from then on gets a
    // fresh lookup.
    DropSprite();
    UIBasicSprite::MarkAsChanged();
}

void UISprite::MakePixelPerfect()
{
    UISpriteData* sprite = GetAtlasSprite();
    if (sprite == nullptr)
        return;
    UIWidget::MakePixelPerfect();
    const int32_t kind = GetType();
    if (kind == int32_t(SpriteType::Tiled) || !IsLive(GetMainTexture()))
        return;
    // A sliced or advanced sprite with borders is meant to stretch, so its size is left alone;
    // without borders it is sized like a simple one.
    if (!TakesPadding(kind) && sprite->GetHasBorder())
        return;
    const float ps = GetPixelSize();
    int32_t w = Mathf::RoundToInt(ps * float(Sum(sprite->width, sprite->paddingLeft, sprite->paddingRight)));
    int32_t h = Mathf::RoundToInt(ps * float(Sum(sprite->height, sprite->paddingTop, sprite->paddingBottom)));
    // Sizes are rounded up to even so that half of one, as a centred pivot needs, is a whole
    // number: 45 pixels with paddings 2 and 2 at pixel size 1 give 49, then 50.
    if ((w & 1) != 0)
        w = Sum(w, 1);
    if ((h & 1) != 0)
        h = Sum(h, 1);
    SetWidth(w);
    SetHeight(h);
}

// Works for either axis: the caller passes the two borders and paddings of that axis. Borders 10
// and 11 with paddings 2 and 2 at pixel size 1 give 21 + 4 = 25, raised to an even 26; the base
// minimum wins if it is larger.
int32_t UISprite::MinimumWithPadding(float borderA, float borderB, int32_t paddingA, int32_t paddingB, int32_t base)
{
    const int32_t kind = GetType();
    if (kind != int32_t(SpriteType::Sliced) && kind != int32_t(SpriteType::Advanced))
        return base;
    const float s = GetPixelSize();
    int32_t m = Mathf::RoundToInt(borderA * s + borderB * s);
    if (GetAtlasSprite() != nullptr)
        m = Sum(m, Mathf::RoundToInt(s * float(Sum(paddingA, paddingB))));
    if ((m & 1) != 0)
        m = Sum(m, 1);
    return std::max(base, m);
}

int32_t UISprite::GetMinWidth()
{
    // Border vectors run left, bottom, right, top, so the width uses x and z and the height y and
    // w.
    const TE::Vector4 b = GetBorder();
    UISpriteData* sprite = GetAtlasSprite();
    return MinimumWithPadding(b.x, b.z, sprite ? sprite->paddingLeft : 0, sprite ? sprite->paddingRight : 0, UIBasicSprite::GetMinWidth());
}

int32_t UISprite::GetMinHeight()
{
    const TE::Vector4 b = GetBorder();
    UISpriteData* sprite = GetAtlasSprite();
    return MinimumWithPadding(b.y, b.w, sprite ? sprite->paddingTop : 0, sprite ? sprite->paddingBottom : 0, UIBasicSprite::GetMinHeight());
}

TE::Vector4 UISprite::GetBorder()
{
    UISpriteData* sprite = GetAtlasSprite();
    if (sprite == nullptr)
        return UIBasicSprite::GetBorder();
    return {float(sprite->borderLeft), float(sprite->borderBottom), float(sprite->borderRight), float(sprite->borderTop)};
}

TE::Vector4 UISprite::GetPadding()
{
    UISpriteData* sprite = GetAtlasSprite();
    if (sprite == nullptr)
        return {0, 0, 0, 0};
    return {float(sprite->paddingLeft), float(sprite->paddingBottom), float(sprite->paddingRight), float(sprite->paddingTop)};
}

bool UISprite::GetPremultipliedAlpha()
{
    return AtlasRef::Of(atlas).GetPremultipliedAlpha();
}

float UISprite::GetPixelSize()
{
    return AtlasRef::Of(atlas).GetPixelSize();
}

void UISprite::OnFill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols)
{
    TE::Texture* texture = GetMainTexture();
    if (!IsLive(texture))
        return;
    // An already cached record is used as it is, so an ordinary refill needs no atlas lookup.
    UISpriteData* sprite = spriteSet && cachedSprite != nullptr ? cachedSprite : GetAtlasSprite();
    if (sprite == nullptr)
        return;
    const float x = float(sprite->x), y = float(sprite->y), w = float(sprite->width), h = float(sprite->height);
    const TE::Rect outer{x, y, w, h};
    // The y offset uses the top border because record rectangles are measured from the top. A
    // record at 10, 20 of 64 by 32 with borders of 4 gives an inner rectangle at 14, 24 of 56 by
    // 24.
    const TE::Rect inner{x + float(sprite->borderLeft), y + float(sprite->borderTop), w - float(sprite->borderLeft) - float(sprite->borderRight),
                         h - float(sprite->borderBottom) - float(sprite->borderTop)};
    const int32_t W = texture->GetWidth(), H = texture->GetHeight();
    // The lists may already hold vertices; the callback gets this index to tell where this
    // sprite's begin.
    const int32_t offset = verts->Count();
    Fill(verts, uvs, cols, OxbelMath::ConvertToTexCoords(outer, W, H), OxbelMath::ConvertToTexCoords(inner, W, H));
    if (onPostFill != nullptr)
        onPostFill->Invoke(this, offset, verts, uvs, cols);
}

void RegisterUISprite(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UISprite;
    constexpr uint16_t kStored = FieldAttributes::Private;
    // The cached record and its flag are not stored with the object; they are found again from the
    // atlas and spriteName.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Self>(game, "", "UISprite")
        .Field("atlas", &Self::atlas, kStored).MemberAttribute<TE::SerializeField>()
        .Field("spriteName", &Self::spriteName, kStored).MemberAttribute<TE::SerializeField>()
        .Field("fixedAspect", &Self::fixedAspect, kStored).MemberAttribute<TE::SerializeField>()
        .Field("fillCenter", &Self::fillCenter, kStored).MemberAttribute<TE::SerializeField>()
        .Field("cachedSprite", &Self::cachedSprite, kRunTime)
        .Field("spriteSet", &Self::spriteSet, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_atlas", &Self::GetAtlas, RH::kAccessor)
        .Method("set_atlas", &Self::SetAtlas, RH::kAccessor)
        .Method("get_spriteName", &Self::GetSpriteName, RH::kAccessor)
        .Method("set_spriteName", &Self::SetSpriteName, RH::kAccessor)
        .Method("get_fixedAspect", &Self::GetFixedAspect, RH::kAccessor)
        .Method("set_fixedAspect", &Self::SetFixedAspect, RH::kAccessor)
        .Method("GetSprite", &Self::GetSprite)
        .Method("get_isValid", &Self::GetIsValid, RH::kAccessor)
        .Method("get_fillCenter", &Self::GetFillCenter, RH::kAccessor)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use 'centerType' instead"); })
        .Method("set_fillCenter", &Self::SetFillCenter, RH::kAccessor)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use 'centerType' instead"); })
        .Method("get_applyGradient", &Self::GetApplyGradient, RH::kAccessor)
        .Method("set_applyGradient", &Self::SetApplyGradient, RH::kAccessor)
        .Method("get_gradientTop", &Self::GetGradientTop, RH::kAccessor)
        .Method("set_gradientTop", &Self::SetGradientTop, RH::kAccessor)
        .Method("get_gradientBottom", &Self::GetGradientBottom, RH::kAccessor)
        .Method("set_gradientBottom", &Self::SetGradientBottom, RH::kAccessor)
        .Method("GetAtlasSprite", &Self::GetAtlasSprite)
        .Method("SetAtlasSprite", &Self::SetAtlasSprite);
    // Lets atlas code reach active sprites through the table without knowing this class.
    GetAtlasUserRow(AtlasUser::Sprites) = {&RefreshSprites, &ReplaceSpriteAtlas};
}
} // namespace Oxbel
