/*
 * Computes six vectors from the time and the two deltas and writes them to consecutive slots of
 * the current device, or does nothing without a device.
 */
#include "Runtime/Shaders/ShaderTimeValues.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector4.h"

#include <cmath>

namespace
{
    // Positions of the time vectors in the device's built-in vector table.
    constexpr int kBuiltinVectorTime = 75;
    constexpr float kPi = 3.1415927f;

    // Keeps the inverse finite: a delta of 0 becomes 0.005, whose inverse is 200.
    float ClampDelta(float value)
    {
        return value < 0.005f ? 0.005f : (value > 0.2f ? 0.2f : value);
    }

    Vector4f TimeVector(float t) { return Vector4f(t * 0.05f, t, 2.0f * t, 3.0f * t); }
}

void SetShaderTimeValues(float t, float deltaTime, float smoothDeltaTime)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const float c = ClampDelta(deltaTime);
    const float s = ClampDelta(smoothDeltaTime);
    // The order fixes the slots, 75 to 80. The previous time subtracts the raw delta; only the
    // last vector uses the clamped ones.
    const Vector4f values[6] = {
        TimeVector(t),
        TimeVector(t - deltaTime),
        Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)),
        Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)),
        Vector4f(std::fmod(t, kPi), std::fmod(2.0f * t, kPi), std::fmod(3.0f * t, kPi), std::fmod(4.0f * t, kPi)),
        Vector4f(c, 1.0f / c, s, 1.0f / s),
    };
    for (int i = 0; i < 6; ++i)
        device->SetBuiltinVector(kBuiltinVectorTime + i, values[i]);
}
