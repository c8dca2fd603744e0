#pragma once
// What a device asks the texture layer above it: converting a level it cannot sample into a
// format it can (decompressing a block format, changing a layout). The texture layer installs
// it at start-up; without it a device uploads only data already in its upload format. Set on
// the main thread before a device uploads.

#include <cstdint>

struct GfxDeviceTextureHooks
{
    // Converts one level (width x height x depth pixels) from sourceFormat to destinationFormat;
    // false when it cannot (nothing is uploaded then).
    bool (*convertLevel)(const void* source, uint32_t sourceFormat, void* destination, uint32_t destinationFormat, int width,
        int height, int depth) = nullptr;
};

void SetGfxDeviceTextureHooks(const GfxDeviceTextureHooks& hooks);
const GfxDeviceTextureHooks& GetGfxDeviceTextureHooks();
