/*
 * Paints a palette into a texture, shows it on the object's texture widget and turns a position on
 * it into a colour, or a colour into the nearest position. Sample is the single source of colours:
 * Start paints with it, pointer and pan input read from it, and the colour search compares against
 * it. Input updates selectedPosition, moves the marker, sets value and then runs the onChange
 * callbacks. Start has to come first, as it finds the widget, transform and camera the other steps
 * need.
 */
#include "Scripts/Kits/Oxbel/interaction/UIColorPicker.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/GraphicsFormats.h"
#include "Scripts/Engine/Core/Keyframe.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"

#include <algorithm>
#include <cmath>

namespace Oxbel
{
using TE::Mathf;
using Tarnix::Collector;

namespace
{
// Red, yellow, green, cyan, blue, magenta, red, then grey at the right edge.
constexpr float kRed[] = {1, 1, 0, 0, 0, 1, 1, 0.5f};
// The tables are read by column: index 1 holds (1, 1, 0), yellow, and lies at x = 1/7.
constexpr float kGreen[] = {0, 1, 1, 1, 0, 0, 0, 0.5f};
constexpr float kBlue[] = {0, 0, 0, 1, 1, 1, 0, 0.5f};
constexpr TE::TextureFormat kRGB24 = TE::TextureFormat(3);

// Spreads eight keys evenly over 0 to 1. Zero tangents make the curve level at each key, so it
// eases between bands and does not overshoot them.
TE::AnimationCurve* NewBandCurve(const float (&values)[8])
{
    auto* keys = Tarnix::ArrayOf<TE::Keyframe>::New(8);
    for (int32_t k = 0; k < 8; ++k)
        keys->Data()[k] = TE::Keyframe::Make(float(k) / 7.0f, values[k], 0.0f, 0.0f);
    return TE::AnimationCurve::New(keys);
}

// NaN needs its own test, since std::clamp hands it back unchanged. It can come from 0/0 when the
// widget's corners coincide; an infinite value is clamped to an edge.
float Unit(float value)
{
    // A position that is no number is the first one.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// Squared, with no root taken, which is enough for comparing. Alpha is left out, so colours that
// differ only in alpha count as equal.
float Distance(TE::Color a, TE::Color b)
{
    const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
    return r * r + g * g + bl * bl;
}
} // namespace

void UIColorPicker::Ctor()
{
    value = TE::Color{1, 1, 1, 1};
    Collector::StoreReference(&onChange, EventDelegate::EntryList::New());
}

TE::Color UIColorPicker::Sample(float x, float y)
{
    // Built on first use and shared by later pickers; red stands for all three, which are made
    // together.
    if (red == nullptr)
    {
        Collector::StoreReference(&red, NewBandCurve(kRed));
        Collector::StoreReference(&green, NewBandCurve(kGreen));
        Collector::StoreReference(&blue, NewBandCurve(kBlue));
    }
    TE::Color c{red->Evaluate(x), green->Evaluate(x), blue->Evaluate(x), 1.0f};
    // The lower half fades to black and the upper to white, with the pure band at 0.5: y = 0.25
    // halves each channel, y = 0.75 goes halfway to white.
    if (y < 0.5f)
    {
        const float f = y * 2.0f;
        c = TE::Color{c.r * f, c.g * f, c.b * f, 1.0f};
    }
    else
    {
        const float t = Mathf::Clamp01(y * 2.0f - 1.0f);
        c = TE::Color{Mathf::Lerp(c.r, 1.0f, t), Mathf::Lerp(c.g, 1.0f, t), Mathf::Lerp(c.b, 1.0f, t), 1.0f};
    }
    return c;
}

void UIColorPicker::Start()
{
    Collector::StoreReference(&cachedTransform, GetTransform());
    Collector::StoreReference(&uiTexture, GetGameObject()->GetComponent<UITexture>());
    Collector::StoreReference(&eventCamera, UICamera::FindCameraForLayer(GetGameObject()->GetLayer()));
    // Without a texture widget there is nothing to draw into or to point at: the value stays.
    if (IsLive(uiTexture))
    {
        textureWidth = std::min(uiTexture->width, kLargestSide);
        textureHeight = std::min(uiTexture->height, kLargestSide);
        if (textureWidth >= 1 && textureHeight >= 1)
        {
            // Pixels are stored row by row. With a width of 100, column 26 is sampled at x =
            // 25/100.
            auto* pixels = Tarnix::ArrayOf<TE::Color>::New(textureWidth * textureHeight);
            for (int32_t y = 0; y < textureHeight; ++y)
            {
                const float v = float(y - 1) / float(textureHeight);
                for (int32_t x = 0; x < textureWidth; ++x)
                    pixels->Data()[x + y * textureWidth] = Sample(float(x - 1) / float(textureWidth), v);
            }
            TE::Texture2D* made = TE::Texture2D::New(textureWidth, textureHeight, kRGB24, false);
            made->SetPixels(pixels);
            made->SetFilterMode(TE::FilterMode::Trilinear);
            made->SetWrapMode(TE::TextureWrapMode::Clamp);
            made->Apply();
            Collector::StoreReference(&texture, made);
            uiTexture->SetMainTexture(made);
        }
    }
    // value is a colour, so this picks the colour overload: it finds the matching position and,
    // with a live widget, runs onChange once at start-up.
    if (IsLive(this))
        Select(value);
}

void UIColorPicker::OnDestroy()
{
    // The picker made this texture and destroys it itself; dropping the reference alone would not
    // destroy an engine object.
    if (IsLive(texture))
        TE::Object::Destroy(texture);
    Collector::StoreReference(&texture, static_cast<TE::Texture2D*>(nullptr));
}

bool UIColorPicker::SchemeAllowsPointer()
{
    return GetEnabled() && UICamera::GetCurrentScheme() != InputScheme::Controller;
}

void UIColorPicker::OnPress(bool pressed)
{
    if (pressed && SchemeAllowsPointer())
        SampleUnderPointer();
}

void UIColorPicker::OnDrag(TE::Vector2)
{
    if (SchemeAllowsPointer())
        SampleUnderPointer();
}

void UIColorPicker::OnPan(TE::Vector2 delta)
{
    if (!GetEnabled())
        return;
    Select(TE::Vector2{Unit(selectedPosition.x + delta.x), Unit(selectedPosition.y + delta.y)});
}

void UIColorPicker::SampleUnderPointer()
{
    if (!IsLive(uiTexture) || !IsLive(cachedTransform))
        return;
    const TE::Vector3 p = cachedTransform->InverseTransformPoint(UICamera::lastHitPoint);
    Tarnix::ArrayOf<TE::Vector3>* corners = uiTexture->GetLocalCorners();
    const TE::Vector3 c0 = corners->Data()[0], c2 = corners->Data()[2];
    // Corners 0 and 2 are opposite, so they span both axes: with x from -50 to 50, a hit at 25
    // gives 0.75.
    selectedPosition = TE::Vector2{Unit((p.x - c0.x) / (c2.x - c0.x)), Unit((p.y - c0.y) / (c2.y - c0.y))};
    PlaceMarker(p.z, false);
    if (!IsLive(this))
        return;
    value = Sample(selectedPosition.x, selectedPosition.y);
    Changed();
}

void UIColorPicker::PlaceMarker(float z, bool flatten)
{
    if (!IsLive(selectionWidget) || !IsLive(uiTexture) || !IsLive(cachedTransform))
        return;
    Tarnix::ArrayOf<TE::Vector3>* corners = uiTexture->GetLocalCorners();
    const TE::Vector3 c0 = corners->Data()[0], c2 = corners->Data()[2];
    // The inverse of the mapping in SampleUnderPointer: 0.75 between -50 and 50 gives 25.
    const TE::Vector3 local{Mathf::Lerp(c0.x, c2.x, selectedPosition.x), Mathf::Lerp(c0.y, c2.y, selectedPosition.y), z};
    TE::Vector3 world = cachedTransform->TransformPoint(local);
    if (flatten)
        world.z = 0.0f;
    // No event camera draws the picker's layer: the marker stays where it is.
    TE::Camera* camera = IsLive(eventCamera) ? eventCamera->GetCachedCamera() : nullptr;
    OxbelMath::PlaceOverlay(selectionWidget->GetTransform(), world, camera);
}

void UIColorPicker::Select(TE::Vector2 position)
{
    selectedPosition = TE::Vector2{Unit(position.x), Unit(position.y)};
    PlaceMarker(0.0f, true);
    if (!IsLive(this))
        return;
    value = Sample(selectedPosition.x, selectedPosition.y);
    Changed();
}

TE::Vector2 UIColorPicker::Select(TE::Color color)
{
    // Before Start has found the widget, or without one, the colour is only stored: no search,
    // marker or callback.
    if (!IsLive(uiTexture))
    {
        value = color;
        return selectedPosition;
    }
    float best = INFINITY;
    bool found = false;
    TE::Vector2 at = selectedPosition;
    for (int32_t y = 0; y < textureHeight; ++y)
    {
        const float v = float(y - 1) / float(textureHeight);
        for (int32_t x = 0; x < textureWidth; ++x)
        {
            // The same offset and divisor as in Start, so the search compares the colours that
            // were painted.
            const float u = float(x - 1) / float(textureWidth);
            const float d = Distance(Sample(u, v), color);
            // The strict test keeps the first of equal matches. found lets the first texel in even
            // if its distance is not below infinity, as with a NaN channel.
            if (!found || d < best)
            {
                found = true;
                best = d;
                at = TE::Vector2{u, v};
            }
        }
    }
    selectedPosition = at;
    PlaceMarker(0.0f, true);
    if (!IsLive(this))
        return selectedPosition;
    // Keeps the requested colour, alpha included, although the marker sits on the nearest painted
    // one.
    value = color;
    Changed();
    return selectedPosition;
}

void UIColorPicker::Changed()
{
    // A callback may change another picker; putting the previous value back lets the outer
    // callbacks still see their own picker in current.
    UIColorPicker* previous = current;
    Collector::StoreReference(&current, this);
    EventDelegate::Execute(onChange);
    Collector::StoreReference(&current, previous);
}

void RegisterUIColorPicker(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIColorPicker;
    // Start sets these fields anew, so they are left out of serialization. The casts below tell
    // the two Select overloads apart, as both are registered under one name.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Self>(game, "", "UIColorPicker")
        .StaticField("current", &Self::current)
        .Field("value", &Self::value)
        .Field("selectionWidget", &Self::selectionWidget)
        .Field("onChange", &Self::onChange)
        .Field("cachedTransform", &Self::cachedTransform, kRunTime)
        .Field("uiTexture", &Self::uiTexture, kRunTime)
        .Field("texture", &Self::texture, kRunTime)
        .Field("eventCamera", &Self::eventCamera, kRunTime)
        .Field("selectedPosition", &Self::selectedPosition, kRunTime)
        .Field("textureWidth", &Self::textureWidth, kRunTime)
        .Field("textureHeight", &Self::textureHeight, kRunTime)
        .StaticField("mRed", &Self::red, FieldAttributes::Private)
        .StaticField("mGreen", &Self::green, FieldAttributes::Private)
        .StaticField("mBlue", &Self::blue, FieldAttributes::Private)
        .Constructor<&Self::Ctor>()
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("OnDestroy", &Self::OnDestroy, MethodAttributes::Private)
        .Method("OnPress", &Self::OnPress, MethodAttributes::Private)
        .Method("OnDrag", &Self::OnDrag, MethodAttributes::Private)
        .Method("OnPan", &Self::OnPan, MethodAttributes::Private)
        .Method("Select", static_cast<TE::Vector2 (Self::*)(TE::Color)>(&Self::Select))
        .Method("Select", static_cast<void (Self::*)(TE::Vector2)>(&Self::Select))
        .Method("Sample", &Self::Sample);
}
} // namespace Oxbel
