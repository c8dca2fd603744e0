#pragma once
// What instanced draws may do on this device: one word and two limits, computed once when the
// device is set up and read by every instancing batcher. Main thread writes, any thread reads
// after that.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

struct GraphicsCaps;

enum InstancingSettingsBits : uint32_t
{
    kInstancingSupported = 1u << 0,
    // The device may resize an instancing buffer for each draw.
    kInstancingVariableSizeBuffers = 1u << 1,
    // With variable sizes: instance counts rounded up to 32, buffer sizes to 2,048 bytes.
    kInstancingRoundedSizes = 1u << 2,
    // With variable sizes: each buffer gets exactly the bytes a chunk needs.
    kInstancingExactSizes = 1u << 3,
};

struct InstancingSettings
{
    uint32_t bits = 0;
    uint32_t maxBufferBytes = 0;          // the device's constant-buffer limit, at most 65,536
    uint32_t maxInstancesCap = 0xFFFFFFFFu; // instances per variable-size draw; all ones: no bound
};

InstancingSettings ComputeInstancingSettings(const GraphicsCaps& caps, GfxDeviceRenderer renderer);
const InstancingSettings& GetInstancingSettings();
void SetInstancingSettings(const InstancingSettings& settings);
