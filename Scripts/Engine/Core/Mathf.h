#pragma once
// TrelmEngine.Mathf, the script API's float math, and TrelmEngine.FloatLimits, the float limits
// Mathf takes its epsilon from. Everything is script-side arithmetic on 32-bit floats and
// integers except the two colour-space conversions, which are internal calls. The tie rules
// are part of the contract: the game computes grid cells with RoundToInt and FloorToInt.
// Functions marked "double" widen to 64 bits, call the standard function and narrow back.
#include "Platform/Tarnix/Array.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class FloatLimits : public Tarnix::Object
{
    TARNIX_CLASS(FloatLimits, Tarnix::Object)

public:
    // Constant-initialised to what the type initialiser stores, so C++ callers that never
    // trigger it see the same values.
    static inline volatile float MinNormal = 1.17549435e-38f; // bits 0x00800000
    static inline volatile float MinDenormal = 1.4e-45f; // bits 0x00000001
    static inline bool FlushToZero = true;

    // Each float store follows a full memory barrier.
    static void Cctor();
};

class Mathf : public Tarnix::Object
{
    TARNIX_CLASS(Mathf, Tarnix::Object)

public:
    // MinNormal when FlushToZero (always here), else MinDenormal: 1.17549435e-38.
    static inline float Epsilon = 1.17549435e-38f;
    static void Cctor();

    static float Sin(float f); // double
    static float Cos(float f); // double
    static float Tan(float f); // double
    static float Acos(float f); // double
    static float Atan2(float y, float x); // double
    static float Sqrt(float f);
    static float Abs(float f);
    // Negation below 0, so int.MinValue stays itself.
    static int32_t Abs(int32_t value);
    static float Min(float a, float b);
    static int32_t Min(int32_t a, int32_t b);
    static float Max(float a, float b);
    static int32_t Max(int32_t a, int32_t b);
    // Null raises NullReferenceException; empty gives 0; ties keep the earlier element.
    static float Min(Tarnix::ArrayOf<float>* values);
    static int32_t Min(Tarnix::ArrayOf<int32_t>* values);
    static float Max(Tarnix::ArrayOf<float>* values);
    static int32_t Max(Tarnix::ArrayOf<int32_t>* values);
    static float Pow(float f, float p); // double
    static float Log(float f, float p); // double, NaN rules of the base
    static float Log(float f); // double
    static float Ceil(float f);
    static float Floor(float f);
    // Nearest, ties to even, in double.
    static float Round(float f);
    // The conversions to int saturate; NaN gives 0.
    static int32_t CeilToInt(float f);
    static int32_t FloorToInt(float f);
    static int32_t RoundToInt(float f);
    // 1 for f >= 0 (so for -0 too), else -1.
    static float Sign(float f);
    // The minimum test wins when min > max.
    static float Clamp(float value, float min, float max);
    static int32_t Clamp(int32_t value, int32_t min, int32_t max);
    static float Clamp01(float value);
    static float Lerp(float a, float b, float t);
    static float LerpUnclamped(float a, float b, float t);
    static bool Approximately(float a, float b);
    // A critically damped spring step toward target; velocity is read and written.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed, float deltaTime);
    static float Repeat(float t, float length);
    static float InverseLerp(float a, float b, float value);
    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);
};

// FloatLimits, then Mathf.
void RegisterMathf(Tarnix::Image* coreModule);
} // namespace TrelmEngine
