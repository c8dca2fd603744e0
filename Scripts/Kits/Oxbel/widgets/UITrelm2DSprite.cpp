/*
 * Draws an engine sprite as a widget, and plays arrays of such sprites as an animation. TrimmedOf
 * measures the sprite for both the drawn rectangle and the fixed aspect; OnUpdate writes
 * drawRegion, GetDrawingDimensions reads it, and OnFill adds the texture coordinates. The
 * animation advances frameIndex in Update and passes the frame on in UpdateSprite, either straight
 * to a sprite renderer or into the widget's nextSprite. The widget takes nextSprite over at its
 * own next OnUpdate, so a frame reaches it through the same SetSprite2D as a direct change.
 */
#include "Scripts/Kits/Oxbel/widgets/UITrelm2DSprite.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"

#include <climits>
#include <cmath>
#include <string>

namespace Oxbel
{
using TE::Mathf;
using Tarnix::Collector;

namespace
{
// Raises an odd size by one; INT32_MAX is left alone because the sum would overflow.
int32_t SpriteEvenUp(int32_t value)
{
    return (value & 1) != 0 && value < INT32_MAX ? value + 1 : value;
}

// The sprite's size and the padding its texture rectangle was trimmed by (left, bottom, right,
// top), in texture pixels.
struct Trimmed
{
    // Passed by value, so GetDrawingDimensions can add to the padding of its own copy.
    int32_t w, h, left, bottom, right, top;
};

// The right and top padding are what remains after the texture rectangle and its offset. A sprite
// 40 wide whose texture rectangle is 30 wide at offset 4 has left 4 and right 40 - 30 - 4 = 6. The
// sprite must not be null; both callers check that it is live.
Trimmed TrimmedOf(TE::Sprite* sprite)
{
    const TE::Rect rect = sprite->GetRect(), texture = sprite->GetTextureRect();
    const TE::Vector2 offset = sprite->GetTextureRectOffset();
    return {Mathf::RoundToInt(rect.width), Mathf::RoundToInt(rect.height), Mathf::RoundToInt(offset.x), Mathf::RoundToInt(offset.y),
            Mathf::RoundToInt(rect.width - texture.width - offset.x), Mathf::RoundToInt(rect.height - texture.height - offset.y)};
}

bool SameSpriteBorder(TE::Vector4 a, TE::Vector4 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

void UITrelm2DSprite::Ctor()
{
    // At 1 a sprite pixel is one widget unit. The value scales the border in GetDrawingDimensions
    // and the size in MakePixelPerfect.
    pixelSize = 1.0f;
    // Not yet worked out; GetPremultipliedAlpha replaces it with 0 or 1.
    pmaState = -1;
    UIBasicSprite::Ctor();
}

void UITrelm2DSprite::SetSprite2D(TE::Sprite* value)
{
    if (sprite == value)
        return;
    RemoveFromPanel();
    Collector::StoreReference(&sprite, value);
    // Drops a frame still waiting in nextSprite, which would otherwise replace this sprite at the
    // next OnUpdate. pmaState can stay, since it depends on the shader and not on the sprite.
    Collector::StoreReference(&nextSprite, static_cast<TE::Sprite*>(nullptr));
    CreatePanel();
}

void UITrelm2DSprite::SetFixedAspect(bool value)
{
    if (fixedAspect == value)
        return;
    fixedAspect = value;
    // Clears the margins left by OnUpdate, which no longer touches the region once the aspect is
    // free.
    drawRegion = TE::Vector4{0, 0, 1, 1};
    MarkAsChanged();
}

TE::Material* UITrelm2DSprite::GetMaterial()
{
    return material;
}

void UITrelm2DSprite::SetMaterial(TE::Material* value)
{
    if (material == value)
        return;
    RemoveFromPanel();
    // The stored shader is kept here, so it applies again when the material is later set to null.
    Collector::StoreReference(&material, value);
    pmaState = -1;
    MarkAsChanged();
}

TE::Shader* UITrelm2DSprite::GetShader()
{
    if (IsLive(material))
        return material->GetShader();
    // Looked up once and then kept; a failed search is repeated at the next call.
    if (!IsLive(shader))
        Collector::StoreReference(&shader, TE::Shader::Find(Tarnix::String::New(Texts::kTextureWidgetShader)));
    return IsLive(shader) ? shader : nullptr;
}

void UITrelm2DSprite::SetShader(TE::Shader* value)
{
    if (shader == value)
        return;
    RemoveFromPanel();
    Collector::StoreReference(&shader, value);
    // Under a live material GetShader still returns the material's shader, so the cached pmaState
    // remains valid.
    if (!IsLive(material))
    {
        pmaState = -1;
        MarkAsChanged();
    }
}

// The sprite's texture comes first, even if the material has one of its own.
TE::Texture* UITrelm2DSprite::GetMainTexture()
{
    if (IsLive(sprite))
        return sprite->GetTexture();
    return IsLive(material) ? material->GetMainTexture() : nullptr;
}

bool UITrelm2DSprite::GetPremultipliedAlpha()
{
    if (pmaState == -1)
    {
        // Decided by whether the shader's name contains the marker text. The result is cached,
        // also when there is no live shader, until SetMaterial or SetShader resets it.
        TE::Shader* own = GetShader();
        pmaState = IsLive(own) && Tarnix::Utf8Of(own->GetName()).find(Texts::kPremultipliedMarker) != std::string::npos ? 1 : 0;
    }
    return pmaState == 1;
}

void UITrelm2DSprite::SetBorder(TE::Vector4 value)
{
    if (SameSpriteBorder(border, value))
        return;
    border = value;
    MarkAsChanged();
}

// Returns left, bottom, right and top relative to the pivot, with the trimmed padding taken off. A
// simple sprite 40 wide with padding 4 and 6, drawn at width 80, has a scale of 2, so its left
// edge moves in by 8 and its right edge by 12.
TE::Vector4 UITrelm2DSprite::GetDrawingDimensions()
{
    const TE::Vector2 po = GetPivotOffset();
    float x0 = -po.x * float(width), y0 = -po.y * float(height);
    float x1 = x0 + float(width), y1 = y0 + float(height);
    const int32_t kind = GetType();
    if (IsLive(sprite) && kind != int32_t(SpriteType::Tiled))
    {
        Trimmed t = TrimmedOf(sprite);
        float px = 1.0f, py = 1.0f;
        if (t.w > 0 && t.h > 0 && (kind == int32_t(SpriteType::Simple) || kind == int32_t(SpriteType::Filled)))
        {
            // An odd size counts as one more pixel of padding on the right or top, matching the
            // even size set by MakePixelPerfect. For a sprite 33 wide in a width of 100 that is
            // about 3.03 units.
            t.right += t.w & 1;
            t.top += t.h & 1;
            px = float(width) / float(t.w);
            py = float(height) / float(t.h);
        }
        // Flipping mirrors the image, so the paddings of opposite sides change places.
        const bool flipX = flip == int32_t(SpriteFlip::Horizontally) || flip == int32_t(SpriteFlip::Both);
        const bool flipY = flip == int32_t(SpriteFlip::Vertically) || flip == int32_t(SpriteFlip::Both);
        x0 += float(flipX ? t.right : t.left) * px;
        x1 -= float(flipX ? t.left : t.right) * px;
        y0 += float(flipY ? t.top : t.bottom) * py;
        y1 -= float(flipY ? t.bottom : t.top) * py;
    }
    float bx = 0.0f, by = 0.0f;
    // With a fixed aspect both sums stay 0, so the region's fractions apply to the rectangle
    // exactly as OnUpdate computed them.
    if (!fixedAspect)
    {
        const TE::Vector4 b{border.x * pixelSize, border.y * pixelSize, border.z * pixelSize, border.w * pixelSize};
        // Left plus right border in widget units: 10 and 6 at a pixelSize of 2 give 32. The
        // interpolation below keeps at least this width however small the region gets.
        bx = b.x + b.z;
        by = b.y + b.w;
    }
    const TE::Vector4 d = drawRegion;
    return {Mathf::Lerp(x0, x1 - bx, d.x), Mathf::Lerp(y0, y1 - by, d.y), Mathf::Lerp(x0 + bx, x1, d.z), Mathf::Lerp(y0 + by, y1, d.w)};
}

void UITrelm2DSprite::MakePixelPerfect()
{
    UIWidget::MakePixelPerfect();
    const int32_t kind = GetType();
    if (kind == int32_t(SpriteType::Tiled) || !IsLive(GetMainTexture()) || !IsLive(sprite))
        return;
    // A bordered image of these types can stretch between its borders, so its size is left as it
    // is.
    if ((kind == int32_t(SpriteType::Sliced) || kind == int32_t(SpriteType::Advanced)) && GetHasBorder())
        return;
    // The full rectangle including trimmed padding, because GetDrawingDimensions takes the padding
    // off again.
    const TE::Rect rect = sprite->GetRect();
    // Scaled first, then rounded and made even: 11 pixels at a pixelSize of 3 give 33, which
    // becomes 34.
    SetWidth(SpriteEvenUp(Mathf::RoundToInt(pixelSize * rect.width)));
    SetHeight(SpriteEvenUp(Mathf::RoundToInt(pixelSize * rect.height)));
}

void UITrelm2DSprite::OnUpdate()
{
    // Taken over before the base update and the aspect below, so both work with the new sprite.
    // Null means that nothing is waiting, so an empty entry in an animation's frames leaves the
    // current sprite on the widget.
    if (nextSprite != nullptr)
    {
        if (nextSprite != sprite)
            SetSprite2D(nextSprite);
        Collector::StoreReference(&nextSprite, static_cast<TE::Sprite*>(nullptr));
    }
    UIBasicSprite::OnUpdate();
    if (!fixedAspect || !IsLive(GetMainTexture()) || !IsLive(sprite))
        return;
    const Trimmed t = TrimmedOf(sprite);
    const float W = float(width), H = float(height);
    const float across = float(t.w + t.left + t.right), up = float(t.h + t.bottom + t.top);
    // (No aspect to keep for an empty sprite or widget.)
    if (!(across > 0.0f) || !(up > 0.0f) || !(W > 0.0f) || !(H > 0.0f))
        return;
    const float ratio = across / up;
    if (ratio < W / H)
    {
        // Too wide: equal margins left and right, as fractions of the width. With a ratio of 1 in
        // 200 x 100, p is 0.25 and the middle half is used.
        const float p = (W - ratio * H) / W * 0.5f;
        SetDrawRegion(TE::Vector4{p, 0, 1 - p, 1});
    }
    else
    {
        // Too tall or an exact fit: margins below and above. An untrimmed 64 x 32 sprite in 100 x
        // 100 has ratio 2, so p is (100 - 50) / 100 * 0.5 = 0.25 and the region runs from 0.25 to
        // 0.75.
        const float p = (H - W / ratio) / H * 0.5f;
        SetDrawRegion(TE::Vector4{0, p, 1, 1 - p});
    }
}

void UITrelm2DSprite::OnFill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols)
{
    TE::Texture* tex = GetMainTexture();
    if (!IsLive(tex))
        return;
    const float W = float(tex->GetWidth()), H = float(tex->GetHeight());
    // Without a live sprite the texture comes from the material and is shown whole.
    const TE::Rect outer = IsLive(sprite) ? sprite->GetTextureRect() : TE::Rect{0, 0, W, H};
    TE::Rect inner = outer;
    // The border is used in texture pixels here, without pixelSize, which only affects the size on
    // screen.
    inner.SetXMin(inner.x + border.x);
    inner.SetYMin(inner.y + border.y);
    inner.SetXMax(inner.GetXMax() - border.z);
    inner.SetYMax(inner.GetYMax() - border.w);
    // Pixels to fractions of the texture: 32 to 64 in a width of 128 become 0.25 to 0.5. A zero
    // size would divide by zero, so the pixels are returned unchanged.
    auto toTexture = [W, H](TE::Rect r) {
        if (W == 0.0f || H == 0.0f)
            return r;
        return TE::Rect::MinMaxRect(r.x / W, r.y / H, r.GetXMax() / W, r.GetYMax() / H);
    };
    // The index of the first vertex this call adds, for onPostFill.
    const int32_t offset = verts->Count();
    Fill(verts, uvs, cols, toTexture(outer), toTexture(inner));
    if (onPostFill != nullptr)
        onPostFill->Invoke(this, offset, verts, uvs, cols);
}

void UITrelm2DSpriteAnimation::Ctor()
{
    framerate = 20;
    // Runs on unscaled time, so the animation continues while the game's time scale is 0.
    ignoreTimeScale = true;
    loop = true;
}

// The clock that nextFrameTime is measured on. Update and UpdateSprite must both read it here, or
// the comparison would mix two time bases.
float UITrelm2DSpriteAnimation::Now()
{
    return ignoreTimeScale ? UnscaledClock::GetTime() : TE::Time::GetTime();
}

void UITrelm2DSpriteAnimation::Play()
{
    if (frames == nullptr || frames->GetLength() == 0)
        return;
    const int32_t last = frames->GetLength() - 1;
    if (!GetEnabled() && !loop)
    {
        // Widened to 64 bits so that the step cannot overflow. With three frames, stopping at
        // index 2 at a positive rate gives 3, past the end, and rewinds to 0; stopping at 0 at a
        // negative rate gives -1 and rewinds to 2. A pause in between resumes where it was.
        const int64_t next = framerate > 0 ? int64_t(frameIndex) + 1 : int64_t(frameIndex) - 1;
        if (next < 0 || next > last)
            frameIndex = framerate < 0 ? last : 0;
    }
    // Enabled before UpdateSprite, which disables the component again if the object has nothing to
    // show the frame on; the other order would undo that.
    SetEnabled(true);
    UpdateSprite();
}

void UITrelm2DSpriteAnimation::ResetToBeginning()
{
    // A negative rate plays backwards, so its beginning is the last frame. A paused animation
    // stays paused but shows that frame.
    frameIndex = framerate < 0 && frames != nullptr && frames->GetLength() > 0 ? frames->GetLength() - 1 : 0;
    UpdateSprite();
}

void UITrelm2DSpriteAnimation::Update()
{
    if (frames == nullptr || frames->GetLength() == 0)
    {
        SetEnabled(false);
        return;
    }
    // A rate of 0 holds the current frame while the component stays enabled.
    if (framerate == 0)
        return;
    const float now = Now();
    if (!(now > nextFrameTime))
        return;
    nextFrameTime = now;
    // One frame per call at most, however late it comes: half a second of delay at a rate of 10
    // still moves on by one, and UpdateSprite counts the next interval from now.
    const int64_t next = int64_t(frameIndex) + (framerate > 0 ? 1 : -1);
    if (!loop && (next < 0 || next >= frames->GetLength()))
    {
        // frameIndex stays on the last frame shown, which is how Play recognises an animation that
        // has ended.
        SetEnabled(false);
        return;
    }
    // Wraps in both directions: with three frames, 3 becomes 0 and -1 becomes 2.
    frameIndex = OxbelMath::RepeatIndex(int32_t(next), frames->GetLength());
    UpdateSprite();
}

void UITrelm2DSpriteAnimation::UpdateSprite()
{
    // The lookup runs only while neither target is live, so one that was found is reused, and a
    // destroyed one is searched for again.
    if (!IsLive(spriteRenderer) && !IsLive(uiSprite))
    {
        Collector::StoreReference(&spriteRenderer, GetGameObject()->GetComponent<TE::SpriteRenderer>());
        Collector::StoreReference(&uiSprite, GetGameObject()->GetComponent<UITrelm2DSprite>());
        if (!IsLive(spriteRenderer) && !IsLive(uiSprite))
        {
            SetEnabled(false);
            return;
        }
    }
    const float now = Now();
    // The absolute value keeps the interval positive for backward play: -10 also gives 0.1
    // seconds. A rate of 0 is left out, as it has no interval.
    if (framerate != 0)
        nextFrameTime = now + std::fabs(1.0f / float(framerate));
    // frameIndex is public and can be set to anything; outside the array, the frame already shown
    // stays.
    if (frames == nullptr || frameIndex < 0 || frameIndex >= frames->GetLength())
        return;
    // If both targets are live, the renderer gets the frame at once and the widget gets none.
    TE::Sprite* frame = frames->Data()[frameIndex];
    if (IsLive(spriteRenderer))
        spriteRenderer->SetSprite(frame);
    else
        Collector::StoreReference(&uiSprite->nextSprite, frame);
}

void RegisterUITrelm2DSprite(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kStored = FieldAttributes::Private;
    // For values found or derived while running: the premultiplied state, the animation's targets
    // and the time of its next frame.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    {
        using Self = UITrelm2DSprite;
        ClassBuilder<Self>(game, "", "UITrelm2DSprite")
            .Field("sprite", &Self::sprite, kStored).MemberAttribute<TE::SerializeField>()
            .Field("shader", &Self::shader, kStored).MemberAttribute<TE::SerializeField>()
            .Field("border", &Self::border, kStored).MemberAttribute<TE::SerializeField>()
            .Field("fixedAspect", &Self::fixedAspect, kStored).MemberAttribute<TE::SerializeField>()
            .Field("pixelSize", &Self::pixelSize, kStored).MemberAttribute<TE::SerializeField>()
            .Field("nextSprite", &Self::nextSprite, FieldAttributes::Public | FieldAttributes::NotSerialized)
            .Field("pmaState", &Self::pmaState, kRunTime)
            .Constructor<&Self::Ctor>()
            .Method("get_sprite2D", &Self::GetSprite2D, RH::kAccessor)
            .Method("set_sprite2D", &Self::SetSprite2D, RH::kAccessor)
            .Method("get_fixedAspect", &Self::GetFixedAspect, RH::kAccessor)
            .Method("set_fixedAspect", &Self::SetFixedAspect, RH::kAccessor)
            .Method("set_border", &Self::SetBorder, RH::kAccessor);
    }
    using Self = UITrelm2DSpriteAnimation;
    // frameIndex is public but not serialized, so the position is run-time state, while the rate,
    // the loop setting and the frames are stored.
    ClassBuilder<Self>(game, "", "UITrelm2DSpriteAnimation")
        .Field("frameIndex", &Self::frameIndex, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("framerate", &Self::framerate, FieldAttributes::Family).MemberAttribute<TE::SerializeField>()
        .Field("ignoreTimeScale", &Self::ignoreTimeScale, FieldAttributes::Public)
        .Field("loop", &Self::loop, FieldAttributes::Public)
        .Field("frames", &Self::frames, FieldAttributes::Public)
        .Field("spriteRenderer", &Self::spriteRenderer, kRunTime)
        .Field("uiSprite", &Self::uiSprite, kRunTime)
        .Field("nextFrameTime", &Self::nextFrameTime, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_isPlaying", &Self::GetIsPlaying, RH::kAccessor)
        .Method("get_framerate", &Self::GetFramerate, RH::kAccessor)
        .Method("set_framerate", &Self::SetFramerate, RH::kAccessor)
        .Method("Start", &Self::Start)
        .Method("Update", &Self::Update)
        .Method("Play", &Self::Play)
        .Method("Pause", &Self::Pause)
        .Method("ResetToBeginning", &Self::ResetToBeginning)
        .Method("UpdateSprite", &Self::UpdateSprite);
}
} // namespace Oxbel
