/*
 * Does the work of the two colour types that is not inline in the header, and makes both types
 * known to the script runtime. Float colours become bytes through ToByte, one channel at a time,
 * and ToColor takes the bytes back by division, so the two must be changed together. Equality,
 * hashing and interpolation work on the floats as they stand, without limiting them to 0 to 1.
 * RegisterColor binds these functions, and the header's inline ones, to the names scripts call.
 */
#include "Scripts/Engine/Core/Color.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace
{
// Clamped, times 255, truncated toward zero; the low 8 bits kept. NaN fails every comparison
// of the clamp and comes through it, so it is caught first.
uint8_t ToByte(float channel)
{
    if (channel != channel)
        return 0;
    // 0.25 gives 63.75 and so 63; only 1.0 and above reach 255. The clamp has already bounded the
    // product to 0 to 255, which keeps the cast to int32_t defined.
    return static_cast<uint8_t>(static_cast<int32_t>(Mathf::Clamp01(channel) * 255.0f) & 0xFF);
}
} // namespace

Color Color::GetLinear() const
{
    return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
}

Color Color::GetGamma() const
{
    return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a};
}

float Color::GetMaxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

// Stricter than ==, which goes through Vector4 and its tolerance: alphas of 1 and 1.000001 are ==
// but not Equals.
bool Color::Equals(const Color& other) const
{
    return Tarnix::FloatingEquals(r, other.r) && Tarnix::FloatingEquals(g, other.g) && Tarnix::FloatingEquals(b, other.b) && Tarnix::FloatingEquals(a, other.a);
}

bool Color::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

// Hashing through Vector4 gives a colour and the vector it converts to the same code.
int32_t Color::GetHashCode() const { return ToVector4(*this).GetHashCode(); }

Tarnix::String* Color::ToString() const
{
    return InvariantText::Format("rgba({0}, {1}, {2}, {3})", {BoxFloat(r), BoxFloat(g), BoxFloat(b), BoxFloat(a)});
}

Color Color::Lerp(Color from, Color to, float t)
{
    // Without the clamp, t = 2 from 0 to 1 would give 2. NaN passes the clamp, so a NaN t makes
    // every channel NaN.
    t = Mathf::Clamp01(t);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Tarnix::String* Color32::ToString() const
{
    return InvariantText::Format("rgba({0}, {1}, {2}, {3})", {BoxByte(r), BoxByte(g), BoxByte(b), BoxByte(a)});
}

Color32 ToColor32(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// ToByte truncates, so a quotient that multiplied back to just under 235 would return as 234.
Color ToColor(Color32 c)
{
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f};
}

void RegisterColor(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // A name given twice is an overload; the signature in Static or Member picks the C++ function.
    // get_gray and get_grey share one getter.
    ClassBuilder<Color>(coreModule, "TrelmEngine", "Color", kValueType)
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a)
        .Method("op_Addition", Static<Color(Color, Color)>(&operator+))
        .Method("op_Subtraction", Static<Color(Color, Color)>(&operator-))
        .Method("op_Multiply", Static<Color(Color, Color)>(&operator*))
        .Method("op_Multiply", Static<Color(Color, float)>(&operator*))
        .Method("op_Equality", Static<bool(Color, Color)>(&operator==))
        .Method("op_Inequality", Static<bool(Color, Color)>(&operator!=))
        .Method("op_Implicit", Static<Vector4(Color)>(&ToVector4))
        .Method("op_Implicit", Static<Color(Vector4)>(&ToColor))
        .Method("Equals", Member<Color, bool(Tarnix::Object*) const>(&Color::Equals), kOverride)
        .Method("Equals", Member<Color, bool(const Color&) const>(&Color::Equals))
        .Method("GetHashCode", &Color::GetHashCode, kOverride)
        .Method("ToString", &Color::ToString, kOverride)
        .Method("Lerp", &Color::Lerp)
        .Method("get_linear", &Color::GetLinear)
        .Method("get_gamma", &Color::GetGamma)
        .Method("get_maxColorComponent", &Color::GetMaxColorComponent)
        .Method("get_red", &Color::GetRed)
        .Method("get_green", &Color::GetGreen)
        .Method("get_blue", &Color::GetBlue)
        .Method("get_white", &Color::GetWhite)
        .Method("get_black", &Color::GetBlack)
        .Method("get_yellow", &Color::GetYellow)
        .Method("get_cyan", &Color::GetCyan)
        .Method("get_gray", &Color::GetGray)
        .Method("get_grey", &Color::GetGray)
        .Method("get_clear", &Color::GetClear);
    // Both conversions between the two types are registered here, on Color32.
    ClassBuilder<Color32>(coreModule, "TrelmEngine", "Color32", kValueType)
        .Field("r", &Color32::r)
        .Field("g", &Color32::g)
        .Field("b", &Color32::b)
        .Field("a", &Color32::a)
        .Method("op_Implicit", Static<Color32(Color)>(&ToColor32))
        .Method("op_Implicit", Static<Color(Color32)>(&ToColor))
        .Method("ToString", &Color32::ToString, kOverride);
}
} // namespace TrelmEngine
