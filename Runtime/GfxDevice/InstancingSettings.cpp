/*
 * Derives the instancing word and its limits from the caps and the renderer, and separately holds
 * the one copy that batchers read; computing stores nothing, so the result must be handed to
 * SetInstancingSettings.
 */
#include "Runtime/GfxDevice/InstancingSettings.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>

namespace
{
    InstancingSettings s_Settings;

    // Renderer codes (0 to 23) whose devices resize instancing buffers per draw.
    constexpr uint32_t kVariableSizeRenderers = 0xE76804u;
    constexpr uint32_t kMaxBufferBytes = 65536;
}

InstancingSettings ComputeInstancingSettings(const GraphicsCaps& caps, GfxDeviceRenderer renderer)
{
    InstancingSettings settings;
    if (caps.instancingSupport == 0)
        return settings;
    settings.bits = kInstancingSupported;
    // A negative limit becomes 0 and 100,000 becomes 65,536.
    settings.maxBufferBytes = uint32_t(std::clamp<int64_t>(caps.maxConstantBufferSize, 0, kMaxBufferBytes));
    const int32_t code = int32_t(renderer);
    // The range of code is tested before the shift, because shifting by a negative or too large
    // count is undefined. Devices that stop here keep fixed-size buffers.
    if (caps.maxConstantBufferSize <= 0 || code < 0 || code > 23 || ((kVariableSizeRenderers >> code) & 1) == 0)
        return settings;
    settings.bits |= kInstancingVariableSizeBuffers;
    if (code == 16 || code == 21 || code == 22)
        settings.bits |= kInstancingExactSizes;
    if (renderer == GfxDeviceRenderer::kOpenGLES3x || renderer == GfxDeviceRenderer::kOpenGLCore)
    {
        settings.bits |= kInstancingRoundedSizes;
        if (caps.gles.adrenoLimit > 0)
            settings.maxInstancesCap = uint32_t(caps.gles.adrenoLimit);
    }
    return settings;
}

const InstancingSettings& GetInstancingSettings() { return s_Settings; }
void SetInstancingSettings(const InstancingSettings& settings) { s_Settings = settings; }
