/*
 * Implements the script-side float and integer helpers and publishes them to the scripting
 * runtime. Most of the functions are independent one-liners. The rounding family shares
 * RoundHalfToEven and ToInt32, the array overloads share Extreme, and the interpolation and spring
 * functions build on Clamp, Clamp01 and Max. The only shared state is Epsilon, which Approximately
 * reads and the type initialiser derives from FloatLimits. RegisterMathf binds the C++ functions
 * and statics to their script names.
 */
#include "Scripts/Engine/Core/Mathf.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace TrelmEngine
{
namespace
{
// The template argument and the signature string describe the same call, so change them together.
Tarnix::InternalCallSite<float(float)> s_GammaToLinearSpace("TrelmEngine.Mathf::GammaToLinearSpace(System.Single)");
Tarnix::InternalCallSite<float(float)> s_LinearToGammaSpace("TrelmEngine.Mathf::LinearToGammaSpace(System.Single)");

// Saturating, NaN to 0: the narrowing never has undefined behaviour.
int32_t ToInt32(double value)
{
    // NaN must be caught first: it fails both range comparisons below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    // Only values strictly inside the int range get here. The cast truncates toward zero, which
    // loses nothing because the callers pass whole numbers.
    return static_cast<int32_t>(value);
}

// Splits x into whole and fractional parts and treats an exact half separately. 2.5 splits into 2
// and 0.5, and the even 2 is kept; 3.5 has the odd 3 and becomes 4. NaN takes the negative branch
// and comes out as NaN.
double RoundHalfToEven(double x)
{
    double integer = 0.0;
    const double fraction = std::modf(x, &integer);
    if (x >= 0.0)
    {
        // Working in double matters here: 0.49999997f + 0.5 stays below 1 and floors to 0, while a
        // float sum would round up to 1.
        if (fraction != 0.5)
            return std::floor(x + 0.5);
        return std::fmod(integer, 2.0) == 0.0 ? integer : integer + 1.0;
    }
    // modf gives the fraction the sign of x, so the negative tie is -0.5. For -1.5 the whole part
    // is -1, fmod yields -1 rather than 0, and the result is -2.
    if (fraction != -0.5)
        return std::ceil(x - 0.5);
    return std::fmod(integer, 2.0) == 0.0 ? integer : integer - 1.0;
}

// Strictly less (Min) or greater (Max) replaces; an empty array gives 0.
template<class T, bool kMin>
T Extreme(Tarnix::ArrayOf<T>* values)
{
    if (!values)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "values");
    const int32_t count = values->GetLength();
    // Must come before the first element is read, since an empty array has none.
    if (count == 0)
        return 0;
    T result = values->Data()[0];
    for (int32_t i = 1; i < count; ++i)
    {
        const T value = values->Data()[i];
        // Comparisons with NaN are false, so a NaN after the first element is skipped.
        if (kMin ? value < result : value > result)
            result = value;
    }
    return result;
}
} // namespace

void FloatLimits::Cctor()
{
    // Keep each fence ahead of its store; the flag at the end has no fence of its own.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    MinNormal = 1.17549435e-38f;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    MinDenormal = 1.4e-45f;
    FlushToZero = true;
}

void Mathf::Cctor()
{
    // Reads the FloatLimits statics directly, so if their values change, FloatLimits::Cctor has to
    // run before this.
    Epsilon = FloatLimits::FlushToZero ? FloatLimits::MinNormal : FloatLimits::MinDenormal;
}

float Mathf::Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
float Mathf::Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
float Mathf::Tan(float f) { return static_cast<float>(std::tan(static_cast<double>(f))); }
float Mathf::Acos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
float Mathf::Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
float Mathf::Sqrt(float f) { return std::sqrt(f); }
float Mathf::Abs(float f) { return std::fabs(f); }
// Negates in unsigned arithmetic, where wrapping is defined; negating the smallest int as a signed
// value would be undefined behaviour.
int32_t Mathf::Abs(int32_t value) { return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value; }
// With a NaN on either side the comparison is false and b is returned, so Min(NaN, 1) is 1 but
// Min(1, NaN) is NaN. The float Max behaves the same way.
float Mathf::Min(float a, float b) { return a < b ? a : b; }
int32_t Mathf::Min(int32_t a, int32_t b) { return a < b ? a : b; }
float Mathf::Max(float a, float b) { return a > b ? a : b; }
int32_t Mathf::Max(int32_t a, int32_t b) { return a > b ? a : b; }
float Mathf::Min(Tarnix::ArrayOf<float>* values) { return Extreme<float, true>(values); }
int32_t Mathf::Min(Tarnix::ArrayOf<int32_t>* values) { return Extreme<int32_t, true>(values); }
float Mathf::Max(Tarnix::ArrayOf<float>* values) { return Extreme<float, false>(values); }
int32_t Mathf::Max(Tarnix::ArrayOf<int32_t>* values) { return Extreme<int32_t, false>(values); }
float Mathf::Pow(float f, float p) { return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p))); }

// Divides natural logarithms, after sorting out the bases for which the quotient would not be NaN
// by itself. Log(8, 2) is 2.0794 / 0.6931, or 3.
float Mathf::Log(float f, float p)
{
    const double a = f;
    const double newBase = p;
    if (std::isnan(a))
        return f;
    if (std::isnan(newBase))
        return p;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // ln 1 is 0, so without this test base 1 would give an infinity for f = 8.
    if (newBase == 1.0)
        return static_cast<float>(nan);
    // These bases have an infinite logarithm, and the quotient would quietly become zero.
    if (a != 1.0 && (newBase == 0.0 || newBase == std::numeric_limits<double>::infinity()))
        return static_cast<float>(nan);
    return static_cast<float>(std::log(a) / std::log(newBase));
}

float Mathf::Log(float f) { return static_cast<float>(std::log(static_cast<double>(f))); }
float Mathf::Ceil(float f) { return std::ceil(f); }
float Mathf::Floor(float f) { return std::floor(f); }
float Mathf::Round(float f) { return static_cast<float>(RoundHalfToEven(f)); }
int32_t Mathf::CeilToInt(float f) { return ToInt32(std::ceil(f)); }
int32_t Mathf::FloorToInt(float f) { return ToInt32(std::floor(f)); }
int32_t Mathf::RoundToInt(float f) { return ToInt32(RoundHalfToEven(f)); }
float Mathf::Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

// A NaN value fails both tests and is returned unchanged; Clamp01 does the same.
float Mathf::Clamp(float value, float min, float max)
{
    if (value < min)
        return min;
    return value > max ? max : value;
}

int32_t Mathf::Clamp(int32_t value, int32_t min, int32_t max)
{
    if (value < min)
        return min;
    return value > max ? max : value;
}

float Mathf::Clamp01(float value)
{
    if (value < 0.0f)
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

float Mathf::Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float Mathf::LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// The tolerance is one millionth of the larger magnitude, but at least eight times Epsilon, about
// 9.4e-38. Without that floor the strict comparison would fail even for 0 against 0.
bool Mathf::Approximately(float a, float b)
{
    return std::fabs(b - a) < Max(1e-06f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
{
    // A paused frame (time scale 0) moves nothing; the settling step below would divide by it.
    if (deltaTime == 0.0f)
        return current;
    // Keeps the divisor of omega above zero when the caller passes a zero or negative time.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float factor = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float requestedTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // The spring aims at a point no further away than maxChange. From 0 to 100 with maxSpeed and
    // smoothTime 1, change is cut from -100 to -1 and the temporary target is 1.
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * factor;
    float output = target + (change + temp) * factor;
    // True when the step reached or passed the caller's target from either side, and also when
    // current began on it. It compares with requestedTarget because target may have been shortened
    // above.
    if ((requestedTarget - current > 0.0f) == (output > requestedTarget))
    {
        output = requestedTarget;
        // output was just set to requestedTarget, so for a finite target this stores 0 and the
        // next step starts at rest.
        currentVelocity = (output - requestedTarget) / deltaTime;
    }
    return output;
}

// Floor rounds downward, so negative input wraps up: for t = -1 and length 3 it gives -1, and -1 +
// 3 = 2. The clamp catches results that rounding pushes just outside the range.
float Mathf::Repeat(float t, float length) { return Clamp(t - Floor(t / length) * length, 0.0f, length); }

float Mathf::InverseLerp(float a, float b, float value)
{
    // Equal ends would make the divisor below zero.
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Mathf::GammaToLinearSpace(float value) { return s_GammaToLinearSpace(value); }
float Mathf::LinearToGammaSpace(float value) { return s_LinearToGammaSpace(value); }

void RegisterMathf(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // The const_cast strips volatile from the field addresses, which are registered as plain float
    // pointers.
    ClassBuilder<FloatLimits>(coreModule, "TrelmEngine", "FloatLimits", kStaticClass)
        .StaticField("MinNormal", const_cast<float*>(&FloatLimits::MinNormal))
        .StaticField("MinDenormal", const_cast<float*>(&FloatLimits::MinDenormal))
        .StaticField("FlushToZero", &FloatLimits::FlushToZero)
        .TypeInitializer<&FloatLimits::Cctor>();
    // Overloads share one script name, so each needs a cast to its exact signature to tell the
    // compiler which function is meant. A new overload needs its own entry.
    ClassBuilder<Mathf>(coreModule, "TrelmEngine", "Mathf", kStaticClass)
        .StaticField("Epsilon", &Mathf::Epsilon)
        .TypeInitializer<&Mathf::Cctor>()
        .Method("Sin", &Mathf::Sin)
        .Method("Cos", &Mathf::Cos)
        .Method("Tan", &Mathf::Tan)
        .Method("Acos", &Mathf::Acos)
        .Method("Atan2", &Mathf::Atan2)
        .Method("Sqrt", &Mathf::Sqrt)
        .Method("Abs", static_cast<float (*)(float)>(&Mathf::Abs))
        .Method("Abs", static_cast<int32_t (*)(int32_t)>(&Mathf::Abs))
        .Method("Min", static_cast<float (*)(float, float)>(&Mathf::Min))
        .Method("Min", static_cast<float (*)(ArrayOf<float>*)>(&Mathf::Min))
        .Method("Min", static_cast<int32_t (*)(int32_t, int32_t)>(&Mathf::Min))
        .Method("Min", static_cast<int32_t (*)(ArrayOf<int32_t>*)>(&Mathf::Min))
        .Method("Max", static_cast<float (*)(float, float)>(&Mathf::Max))
        .Method("Max", static_cast<float (*)(ArrayOf<float>*)>(&Mathf::Max))
        .Method("Max", static_cast<int32_t (*)(int32_t, int32_t)>(&Mathf::Max))
        .Method("Max", static_cast<int32_t (*)(ArrayOf<int32_t>*)>(&Mathf::Max))
        .Method("Pow", &Mathf::Pow)
        .Method("Log", static_cast<float (*)(float, float)>(&Mathf::Log))
        .Method("Log", static_cast<float (*)(float)>(&Mathf::Log))
        .Method("Ceil", &Mathf::Ceil)
        .Method("Floor", &Mathf::Floor)
        .Method("Round", &Mathf::Round)
        .Method("CeilToInt", &Mathf::CeilToInt)
        .Method("FloorToInt", &Mathf::FloorToInt)
        .Method("RoundToInt", &Mathf::RoundToInt)
        .Method("Sign", &Mathf::Sign)
        .Method("Clamp", static_cast<float (*)(float, float, float)>(&Mathf::Clamp))
        .Method("Clamp", static_cast<int32_t (*)(int32_t, int32_t, int32_t)>(&Mathf::Clamp))
        .Method("Clamp01", &Mathf::Clamp01)
        .Method("Lerp", &Mathf::Lerp)
        .Method("LerpUnclamped", &Mathf::LerpUnclamped)
        .Method("Approximately", &Mathf::Approximately)
        .Method("SmoothDamp", &Mathf::SmoothDamp)
        .Method("Repeat", &Mathf::Repeat)
        .Method("InverseLerp", &Mathf::InverseLerp)
        .Method("GammaToLinearSpace", &Mathf::GammaToLinearSpace)
        .Method("LinearToGammaSpace", &Mathf::LinearToGammaSpace);
}
} // namespace TrelmEngine
