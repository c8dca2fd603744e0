#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

namespace Oxbel
{
namespace
{
using TE::Mathf;

// Angles this far out are wrapped by division, not by steps of 360 (which would never end).
constexpr float kSteppedAngleLimit = 100000.0f;
// The players that report no density: iPhone and Android.
constexpr int32_t kIPhonePlatform = 8;
constexpr int32_t kAndroidPlatform = 11;
constexpr const char* kBinaryGroupSeparator = " ";

Tarnix::String* NewText(const char* utf8)
{
    Tarnix::String* text = Tarnix::String::New(utf8);
    if (!text)
        throw std::bad_alloc();
    return text;
}

Tarnix::String* Hex(uint32_t value, int digits)
{
    char text[12];
    std::snprintf(text, sizeof(text), "%0*X", digits, value);
    return NewText(text);
}

// One channel as a byte: rounded, then held to 0..255; NaN is 0.
uint32_t ChannelByte(float channel)
{
    const float scaled = channel * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint32_t>(Mathf::RoundToInt(scaled));
}

// The damping step of a millisecond and the factor over the whole step. Strength 0 or below
// keeps the velocity and travels velocity × milliseconds (the limit of the formula at 1); 1000 or
// above stops it at once.
struct Damping
{
    float total;     // what the velocity is multiplied by
    float travelled; // what the velocity is multiplied by for the distance
};

Damping DampingFor(float strength, float deltaTime)
{
    const float dt = deltaTime > 1.0f ? 1.0f : deltaTime > 0.0f ? deltaTime : 0.0f;
    const int32_t ms = Mathf::RoundToInt(dt * 1000.0f);
    if (!(strength < 1000.0f))
        return {0.0f, 0.0f};
    if (!(strength > 0.0f))
        return {1.0f, static_cast<float>(ms)};
    const double f = 1.0 - 0.001 * static_cast<double>(strength);
    const double total = std::pow(f, ms);
    return {static_cast<float>(total), static_cast<float>((total - 1.0) / std::log(f))};
}

int32_t Milliseconds(float deltaTime)
{
    return Mathf::RoundToInt((deltaTime > 1.0f ? 1.0f : deltaTime) * 1000.0f);
}
} // namespace

float OxbelMath::Lerp(float from, float to, float factor)
{
    return from * (1.0f - factor) + to * factor;
}

int32_t OxbelMath::ClampIndex(int32_t value, int32_t count)
{
    return value < 0 ? 0 : value < count ? value : count - 1;
}

int32_t OxbelMath::RepeatIndex(int32_t value, int32_t count)
{
    if (count < 1)
        return 0;
    // What adding or subtracting the count until it fits gives, in one step.
    const int32_t rest = value % count;
    return rest < 0 ? rest + count : rest;
}

float OxbelMath::WrapAngle(float degrees)
{
    if (!(std::fabs(degrees) < kSteppedAngleLimit))
    {
        if (!std::isfinite(degrees))
            return std::nanf("");
        float wrapped = std::fmod(degrees, 360.0f);
        if (wrapped > 180.0f)
            wrapped -= 360.0f;
        else if (wrapped < -180.0f)
            wrapped += 360.0f;
        return wrapped;
    }
    while (degrees > 180.0f)
        degrees -= 360.0f;
    while (degrees < -180.0f)
        degrees += 360.0f;
    return degrees;
}

float OxbelMath::Wrap01(float value)
{
    return value - std::floor(value);
}

float OxbelMath::RotateTowards(float from, float to, float maxAngle)
{
    const float difference = WrapAngle(to - from);
    if (std::fabs(difference) <= maxAngle)
        return from + difference;
    return from + maxAngle * Mathf::Sign(difference);
}

int32_t OxbelMath::HexToDecimal(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'A' && ch <= u'E')
        return ch - u'A' + 10;
    if (ch >= u'a' && ch <= u'e')
        return ch - u'a' + 10;
    return 15;
}

char16_t OxbelMath::DecimalToHexChar(int32_t value)
{
    if (value > 15)
        return u'F';
    if (value > 9)
        return static_cast<char16_t>(u'A' + (value - 10));
    return static_cast<char16_t>(static_cast<int64_t>(u'0') + value);
}

Tarnix::String* OxbelMath::DecimalToHex8(int32_t value)
{
    return Hex(static_cast<uint32_t>(value) & 0xFFu, 2);
}

Tarnix::String* OxbelMath::DecimalToHex24(int32_t value)
{
    return Hex(static_cast<uint32_t>(value) & 0xFFFFFFu, 6);
}

Tarnix::String* OxbelMath::DecimalToHex32(int32_t value)
{
    return Hex(static_cast<uint32_t>(value), 8);
}

int32_t OxbelMath::ColorToInt(TE::Color color)
{
    const uint32_t packed = ChannelByte(color.r) << 24 | ChannelByte(color.g) << 16 | ChannelByte(color.b) << 8 | ChannelByte(color.a);
    return static_cast<int32_t>(packed);
}

TE::Color OxbelMath::IntToColor(int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    constexpr float kByte = 0.003921569f;
    return {float((bits >> 24) & 0xFF) * kByte, float((bits >> 16) & 0xFF) * kByte, float((bits >> 8) & 0xFF) * kByte, float(bits & 0xFF) * kByte};
}

TE::Color OxbelMath::HexToColor(uint32_t value)
{
    return IntToColor(static_cast<int32_t>(value));
}

Tarnix::String* OxbelMath::IntToBinary(int32_t value, int32_t bits)
{
    const uint32_t pattern = static_cast<uint32_t>(value);
    std::string text;
    for (int32_t i = (bits > 32 ? 32 : bits) - 1; i >= 0; --i)
    {
        if (i + 1 == 24 || i + 1 == 16 || i + 1 == 8)
            text += kBinaryGroupSeparator;
        text += (pattern >> i) & 1u ? '1' : '0';
    }
    return NewText(text.c_str());
}

TE::Rect OxbelMath::ConvertToPixels(TE::Rect rect, int32_t width, int32_t height, bool round)
{
    float xMin = rect.x * width;
    float xMax = rect.GetXMax() * width;
    float yMin = (1.0f - rect.GetYMax()) * height;
    float yMax = (1.0f - rect.y) * height;
    if (round)
    {
        xMin = float(Mathf::RoundToInt(xMin));
        xMax = float(Mathf::RoundToInt(xMax));
        yMin = float(Mathf::RoundToInt(yMin));
        yMax = float(Mathf::RoundToInt(yMax));
    }
    return TE::Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

TE::Rect OxbelMath::ConvertToTexCoords(TE::Rect rect, int32_t width, int32_t height)
{
    if (width == 0 || height == 0)
        return rect;
    const float w = float(width);
    const float h = float(height);
    return TE::Rect::MinMaxRect(rect.x / w, 1.0f - rect.GetYMax() / h, rect.GetXMax() / w, 1.0f - rect.y / h);
}

TE::Rect OxbelMath::SnapRectToPixels(TE::Rect rect)
{
    return TE::Rect::MinMaxRect(float(Mathf::RoundToInt(rect.x)), float(Mathf::RoundToInt(rect.y)),
                                float(Mathf::RoundToInt(rect.GetXMax())), float(Mathf::RoundToInt(rect.GetYMax())));
}

TE::Rect OxbelMath::SnapRectToPixels(TE::Rect rect, int32_t width, int32_t height)
{
    return ConvertToTexCoords(SnapRectToPixels(ConvertToPixels(rect, width, height, true)), width, height);
}

TE::Vector2 OxbelMath::ConstrainRect(TE::Vector2 minRect, TE::Vector2 maxRect, TE::Vector2 minArea, TE::Vector2 maxArea)
{
    auto axis = [](float contentMin, float contentMax, float areaMin, float areaMax) {
        const float difference = (contentMax - contentMin) - (areaMax - areaMin);
        if (difference > 0.0f)
        {
            areaMin -= difference;
            areaMax += difference;
        }
        float offset = 0.0f;
        if (contentMin < areaMin)
            offset += areaMin - contentMin;
        if (contentMax > areaMax)
            offset -= contentMax - areaMax;
        return offset;
    };
    return {axis(minRect.x, maxRect.x, minArea.x, maxArea.x), axis(minRect.y, maxRect.y, minArea.y, maxArea.y)};
}

TE::Vector3 OxbelMath::DampenVelocity(TE::Vector3& velocity, float strength, float deltaTime)
{
    const Damping damping = DampingFor(strength, deltaTime);
    const TE::Vector3 travelled = velocity * damping.travelled;
    velocity = velocity * damping.total;
    return travelled * 0.06f;
}

TE::Vector2 OxbelMath::DampenVelocity(TE::Vector2& velocity, float strength, float deltaTime)
{
    const Damping damping = DampingFor(strength, deltaTime);
    const TE::Vector2 travelled = velocity * damping.travelled;
    velocity = velocity * damping.total;
    return travelled * 0.06f;
}

float OxbelMath::SpringFactor(float strength, float deltaTime)
{
    const int32_t ms = Milliseconds(deltaTime);
    const float step = 0.001f * strength;
    float covered = 0.0f;
    for (int32_t i = 0; i < ms; ++i)
        covered = Mathf::Lerp(covered, 1.0f, step);
    return covered;
}

float OxbelMath::SpringTowards(float from, float to, float strength, float deltaTime)
{
    const int32_t ms = Milliseconds(deltaTime);
    const float step = 0.001f * strength;
    for (int32_t i = 0; i < ms; ++i)
        from = Mathf::Lerp(from, to, step);
    return from;
}

TE::Vector2 OxbelMath::SpringTowards(TE::Vector2 from, TE::Vector2 to, float strength, float deltaTime)
{
    return TE::Vector2::Lerp(from, to, SpringFactor(strength, deltaTime));
}

TE::Vector3 OxbelMath::SpringTowards(TE::Vector3 from, TE::Vector3 to, float strength, float deltaTime)
{
    return TE::Vector3::Lerp(from, to, SpringFactor(strength, deltaTime));
}

TE::Quaternion OxbelMath::SpringTowards(TE::Quaternion from, TE::Quaternion to, float strength, float deltaTime)
{
    return TE::Quaternion::Slerp(from, to, SpringFactor(strength, deltaTime));
}

float OxbelMath::DistancePointToLineSegment(TE::Vector2 point, TE::Vector2 start, TE::Vector2 end)
{
    const TE::Vector2 along = end - start;
    const float length = along.GetSqrMagnitude();
    if (length == 0.0f)
        return (point - start).GetMagnitude();
    const float t = TE::Vector2::Dot(point - start, along) / length;
    if (t < 0.0f)
        return (point - start).GetMagnitude();
    if (t > 1.0f)
        return (point - end).GetMagnitude();
    return (point - (start + along * t)).GetMagnitude();
}

float OxbelMath::DistanceToRectangle(Tarnix::ArrayOf<TE::Vector2>* screenCorners, TE::Vector2 point)
{
    if (!screenCorners)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    Tarnix::ArrayOf<TE::Vector2>& corners = *screenCorners;
    bool inside = false;
    for (int32_t i = 0, j = 4; i < 5; j = i++)
    {
        const TE::Vector2 a = corners[i % 4];
        const TE::Vector2 b = corners[j % 4];
        if ((a.y > point.y) != (b.y > point.y) && point.x < a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    if (inside)
        return 0.0f;
    float nearest = -1.0f;
    for (int32_t i = 0; i < 4; ++i)
    {
        const float distance = DistancePointToLineSegment(point, corners[i], corners[(i + 1) % 4]);
        if (distance < nearest || nearest < 0.0f)
            nearest = distance;
    }
    return nearest;
}

float OxbelMath::DistanceToRectangle(Tarnix::ArrayOf<TE::Vector3>* worldCorners, TE::Vector2 point, TE::Camera* camera)
{
    if (!worldCorners || !camera)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object.");
    auto* screen = Tarnix::ArrayOf<TE::Vector2>::New(4);
    if (!screen)
        throw std::bad_alloc();
    for (int32_t i = 0; i < 4; ++i)
    {
        const TE::Vector3 projected = camera->WorldToScreenPoint((*worldCorners)[i]);
        screen->Data()[i] = {projected.x, projected.y};
    }
    return DistanceToRectangle(screen, point);
}

TE::Vector2 OxbelMath::GetPivotOffset(int32_t pivot)
{
    static constexpr float kX[] = {0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f}; // codes 1..8
    static constexpr float kY[] = {1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f};             // codes 0..5
    return {pivot >= 1 && pivot <= 8 ? kX[pivot - 1] : 0.0f, pivot >= 0 && pivot <= 5 ? kY[pivot] : 0.0f};
}

int32_t OxbelMath::GetPivot(TE::Vector2 offset)
{
    const int32_t column = offset.x == 0.0f ? 0 : offset.x == 1.0f ? 2 : 1;
    const int32_t row = offset.y == 1.0f ? 0 : offset.y == 0.0f ? 2 : 1;
    return row * 3 + column;
}

int32_t OxbelMath::ScaleHeightByDpi(float height)
{
    float dpi = TE::Screen::GetDpi();
    if (dpi == 0.0f)
    {
        const int32_t platform = TE::Application::GetPlatform();
        dpi = platform == kIPhonePlatform || platform == kAndroidPlatform ? 160.0f : 96.0f;
    }
    const int32_t scaled = Mathf::RoundToInt(96.0f / dpi * height);
    return scaled + (scaled & 1);
}

void RegisterOxbelMath(Tarnix::Image* game)
{
    using Self = OxbelMath;
    namespace RH = TE::RegistrationHelpers;
    Tarnix::ClassBuilder<Self>(game, "", "OxbelMath", RH::kStaticClass)
        .Method("Lerp", &Self::Lerp)
        .Method("ClampIndex", &Self::ClampIndex)
        .Method("RepeatIndex", &Self::RepeatIndex)
        .Method("WrapAngle", &Self::WrapAngle)
        .Method("Wrap01", &Self::Wrap01)
        .Method("RotateTowards", &Self::RotateTowards)
        .Method("HexToDecimal", &Self::HexToDecimal)
        .Method("DecimalToHexChar", &Self::DecimalToHexChar)
        .Method("DecimalToHex8", &Self::DecimalToHex8)
        .Method("DecimalToHex24", &Self::DecimalToHex24)
        .Method("DecimalToHex32", &Self::DecimalToHex32)
        .Method("ColorToInt", &Self::ColorToInt)
        .Method("IntToColor", &Self::IntToColor)
        .Method("HexToColor", &Self::HexToColor)
        .Method("IntToBinary", &Self::IntToBinary)
        .Method("ConvertToPixels", &Self::ConvertToPixels)
        .Method("ConvertToTexCoords", &Self::ConvertToTexCoords)
        .Method("SnapRectToPixels", RH::Static<TE::Rect(TE::Rect)>(&Self::SnapRectToPixels))
        .Method("SnapRectToPixels", RH::Static<TE::Rect(TE::Rect, int32_t, int32_t)>(&Self::SnapRectToPixels))
        .Method("ConstrainRect", &Self::ConstrainRect)
        .Method("DampenVelocity", RH::Static<TE::Vector3(TE::Vector3&, float, float)>(&Self::DampenVelocity))
        .Method("DampenVelocity", RH::Static<TE::Vector2(TE::Vector2&, float, float)>(&Self::DampenVelocity))
        .Method("SpringFactor", &Self::SpringFactor)
        .Method("SpringTowards", RH::Static<float(float, float, float, float)>(&Self::SpringTowards))
        .Method("SpringTowards", RH::Static<TE::Vector2(TE::Vector2, TE::Vector2, float, float)>(&Self::SpringTowards))
        .Method("SpringTowards", RH::Static<TE::Vector3(TE::Vector3, TE::Vector3, float, float)>(&Self::SpringTowards))
        .Method("SpringTowards", RH::Static<TE::Quaternion(TE::Quaternion, TE::Quaternion, float, float)>(&Self::SpringTowards))
        .Method("DistancePointToLineSegment", &Self::DistancePointToLineSegment)
        .Method("DistanceToRectangle", RH::Static<float(Tarnix::ArrayOf<TE::Vector2>*, TE::Vector2)>(&Self::DistanceToRectangle))
        .Method("DistanceToRectangle",
                RH::Static<float(Tarnix::ArrayOf<TE::Vector3>*, TE::Vector2, TE::Camera*)>(&Self::DistanceToRectangle))
        .Method("GetPivotOffset", &Self::GetPivotOffset)
        .Method("GetPivot", &Self::GetPivot)
        .Method("ScaleHeightByDpi", &Self::ScaleHeightByDpi)
        .Method("ScreenToLocal", &Self::ScreenToLocal)
        .Method("ScreenToParentLocal", &Self::ScreenToParentLocal)
        .Method("WorldToOverlayPoint", &Self::WorldToOverlayPoint)
        .Method("PlaceOverlay", RH::Static<void(TE::Transform*, TE::Vector3, TE::Camera*, TE::Camera*)>(&Self::PlaceOverlay))
        .Method("PlaceOverlay", RH::Static<void(TE::Transform*, TE::Vector3, TE::Camera*)>(&Self::PlaceOverlay))
        .Method("PlaceOverlay", RH::Static<void(TE::Transform*, TE::Transform*)>(&Self::PlaceOverlay))
        .Method("CalculateAbsoluteWidgetBounds", &Self::CalculateAbsoluteWidgetBounds)
        .Method("CalculateRelativeWidgetBounds", &Self::CalculateRelativeWidgetBounds)
        .Method("CalculateRelativeWidgetBoundsSelf", RH::Static<TE::Bounds(TE::Transform*)>(&Self::CalculateRelativeWidgetBoundsSelf))
        .Method("CalculateRelativeWidgetBoundsSelf", RH::Static<TE::Bounds(TE::Transform*, bool)>(&Self::CalculateRelativeWidgetBoundsSelf))
        .Method("CalculateRelativeWidgetBoundsActive", &Self::CalculateRelativeWidgetBoundsActive)
        .Method("MoveRect", &Self::MoveRect)
        .Method("MoveWidget", &Self::MoveWidget)
        .Method("AdjustWidget", RH::Static<void(UIWidget*, float, float, float, float)>(&Self::AdjustWidget))
        .Method("AdjustWidget", RH::Static<void(UIWidget*, float, float, float, float, int32_t, int32_t)>(&Self::AdjustWidget))
        .Method("AdjustWidget", RH::Static<void(UIWidget*, float, float, float, float, int32_t, int32_t, int32_t, int32_t)>(&Self::AdjustWidget))
        .Method("ResizeWidget", RH::Static<void(UIWidget*, int32_t, float, float)>(&Self::ResizeWidget))
        .Method("ResizeWidget", RH::Static<void(UIWidget*, int32_t, float, float, int32_t, int32_t, int32_t, int32_t)>(&Self::ResizeWidget));
}
} // namespace Oxbel
