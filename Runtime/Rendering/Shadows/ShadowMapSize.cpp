/*
 * Turns a light's type, screen extent and resolution settings into the side of its shadow map, and
 * picks a format the device can render. CalculateShadowMapSize rounds the wanted size up with
 * NextShadowPowerOfTwo, then caps it with GetMaxShadowMapSize. ChooseShadowMapFormat works
 * independently of the size. The functions share the capability record and keep no state beyond a
 * flag for a message logged once.
 */
#include "Runtime/Rendering/Shadows/ShadowMapSize.h"

#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Math/Vector2.h"

#include <algorithm>
#include <atomic>

namespace ShadowMapSizeDetail
{
    constexpr int32_t kLargestMap = 16384;
    constexpr float kVideoMemoryThresholdMB = 480.0f;

    // Video memory has no query on OpenGL ES: the capability record keeps an estimate or 0,
    // and 0 takes the larger column (the phones this runs on have far more than 480 MB).
    bool HasLargeVideoMemory(float videoMemoryMB)
    {
        static std::atomic<bool> s_Logged{ false };
        const bool large = videoMemoryMB <= 0.0f || videoMemoryMB >= kVideoMemoryThresholdMB;
        // A note like the renderer's name at start-up, not a warning.
        if (!s_Logged.exchange(true))
            printf_console("Shadow map limits use %.0f MB of video memory (%s)\n", double(videoMemoryMB),
                      videoMemoryMB <= 0.0f ? "none reported: the 480 MB or more column" : (large ? "the 480 MB or more column" : "the below 480 MB column"));
        return large;
    }
}

int32_t NextShadowPowerOfTwo(int32_t n)
{
    if (n <= 0)
        return 0;
    // 64 bits let p pass the 32-bit range: for n = 2^30 + 1 the loop ends at 2^31, and the result
    // is then held to 2^30. An exact power stays as it is, so 1024 gives 1024 and 1000 also gives
    // 1024.
    int64_t p = 1;
    while (p < n)
        p <<= 1;
    return int32_t(std::min<int64_t>(p, int64_t(1) << 30));
}

int32_t GetMaxShadowMapSize(int32_t lightType, int32_t customResolution, int32_t resolutionShift)
{
    using namespace ShadowMapSizeDetail;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t limit = std::min(lightType == kLightPoint ? caps.maxCubeMapSize : caps.maxRenderTextureSize, kLargestMap);
    // A custom resolution skips the video memory tiers below and is bounded by the device alone.
    if (customResolution > 0)
        return limit;
    const bool large = HasLargeVideoMemory(caps.videoMemoryMB);
    switch (lightType)
    {
        case kLightPoint: return std::min(large ? 1024 : 512, limit);
        case kLightSpot: return std::min(large ? 2048 : 1024, limit);
        case kLightDirectional:
            if (resolutionShift == 0)
                return std::min(large ? 4096 : 2048, limit);
            return std::min(large ? 2048 : 1024, limit);
        default: return kLargestMap;
    }
}

int32_t CalculateShadowMapSize(int32_t cameraWidth, int32_t cameraHeight, int32_t lightType, const Vector2f& screenExtent, int32_t resolutionShift,
                               int32_t customResolution)
{
    const float w = float(cameraWidth), h = float(cameraHeight);
    // Shifting a 32-bit value by a negative amount or by 32 and more is undefined, so the level is
    // held to 0..30.
    const int32_t shift = std::clamp(resolutionShift, 0, 30);
    int32_t size = 0;
    int32_t minimum = 16;
    // Truncated as the table says; a NaN or huge extent is held to the largest map first.
    auto truncated = [](float value) { return int32_t(std::clamp(value, 0.0f, float(1 << 30))); };
    switch (lightType)
    {
        // For example, an extent of 0.5 x 0.25 on a 1920 x 1080 camera covers 960 x 270 pixels.
        // Twice the larger is 1920, rounded up to 2048, and a shift of 1 leaves 1024.
        case kLightSpot: size = NextShadowPowerOfTwo(truncated(2.0f * std::max(screenExtent.x * w, screenExtent.y * h))) >> shift; break;
        case kLightPoint: size = NextShadowPowerOfTwo(truncated(std::max(screenExtent.x * w, screenExtent.y * h))) >> shift; break;
        case kLightDirectional:
            // The extent plays no part here. A 1920-pixel side gives 7296, rounded up to 8192,
            // which at shift 0 is later capped to 4096 or 2048.
            size = NextShadowPowerOfTwo(truncated(3.8f * float(truncated(std::max(w, h))))) >> shift;
            minimum = 32;
            break;
        default: return 128;
    }
    // Replaces the computed size, shift included, but is still rounded up: 1500 becomes 2048.
    if (customResolution > 0)
        size = NextShadowPowerOfTwo(customResolution);
    if (size < minimum)
        return minimum;
    return std::min(size, GetMaxShadowMapSize(lightType, customResolution, resolutionShift));
}

uint32_t ChooseShadowMapFormat(int32_t lightType)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (lightType != kLightPoint)
        return caps.hasNativeShadowMap ? kFormatShadowAuto : kFormatDepthAuto;
    if (caps.hasNativeShadowMap && caps.hasRenderToDepthCube)
        return kFormatShadowAuto;
    // The capability record has no separate word for floating-point cube targets: each
    // format's render bit decides.
    for (const uint32_t format : { uint32_t(kFormatRGBA8_UNorm), uint32_t(kFormatR32_SFloat), uint32_t(kFormatRG32_SFloat), uint32_t(kFormatR16_SFloat) })
        if (caps.IsFormatSupported(format, kFormatUsageRender))
            return format;
    return 0;
}
