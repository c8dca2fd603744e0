/*
 * Fills a caller's buffer with six square faces of linear colour taken from the ambient settings.
 * The short overload looks up the active settings and hands them to the long one, which refuses
 * bad input before writing, then picks the trilight or the flat fill. The buffer must hold 6 * n *
 * n * 4 floats.
 */
#include "Runtime/Camera/SkyboxProcessor.h"

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"

#include <algorithm>

namespace
{
    void FillFace(float* face, int32_t faceSize, const float rgba[4])
    {
        // Widened before multiplying: a face size of 46341 squared would overflow 32-bit int.
        const size_t texels = size_t(faceSize) * size_t(faceSize);
        for (size_t i = 0; i < texels; ++i)
            std::copy(rgba, rgba + 4, face + i * 4);
    }

    // A trilight colour passes through an 8-bit image on its way: each channel clamped to 0..1.
    uint8_t ToByte(float value)
    {
        // Adding 0.5 rounds to nearest: 0.5 becomes 128, which reads back as about 0.502.
        return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    // Rounding happens before the conversion to linear; alpha is 1 whatever the colour's own
    // alpha.
    void FillTrilightFace(float* face, int32_t faceSize, const ColorRGBAf& color)
    {
        const float rgba[4] = {GammaToLinearSpace(ToByte(color.r) / 255.0f), GammaToLinearSpace(ToByte(color.g) / 255.0f),
                               GammaToLinearSpace(ToByte(color.b) / 255.0f), 1.0f};
        FillFace(face, faceSize, rgba);
    }
}

bool ProcessSkybox(int32_t faceSize, float* destination)
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr && ProcessSkybox(*settings, faceSize, destination);
}

bool ProcessSkybox(const RenderSettings& settings, int32_t faceSize, float* destination)
{
    if (destination == nullptr || faceSize < 1)
        return false;
    const size_t faceFloats = size_t(faceSize) * size_t(faceSize) * 4;
    const int32_t mode = settings.GetAmbientMode();
    // Mode 0 without a material goes on to the flat fill.
    if (mode == 0 && settings.GetSkyboxMaterial() != nullptr)
        return false;
    if (mode == 1)
    {
        // +Y sees the sky, -Y the ground, the sides the equator.
        const ColorRGBAf colors[6] = {settings.GetAmbientEquatorColor(), settings.GetAmbientEquatorColor(), settings.GetAmbientSkyColor(),
                                      settings.GetAmbientGroundColor(), settings.GetAmbientEquatorColor(), settings.GetAmbientEquatorColor()};
        for (int face = 0; face < 6; ++face)
            FillTrilightFace(destination + face * faceFloats, faceSize, colors[face]);
        return true;
    }
    const ColorRGBAf sky = settings.GetAmbientSkyColor();
    // No clamping or 8-bit step here, and the sky's alpha is kept.
    const float rgba[4] = {GammaToLinearSpace(sky.r), GammaToLinearSpace(sky.g), GammaToLinearSpace(sky.b), sky.a};
    for (int face = 0; face < 6; ++face)
        FillFace(destination + face * faceFloats, faceSize, rgba);
    return true;
}
