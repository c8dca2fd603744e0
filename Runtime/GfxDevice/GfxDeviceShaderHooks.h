#pragma once
// What a device asks the shader area above it: property sheets belong there. The shader area
// installs it at its registration. The thread that issues rendering.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GpuProgramParameters;
class ShaderPropertySheet;

struct GfxDeviceShaderHooks
{
    // The stream of params holding only the values and textures the sheet has, for a device
    // applying a sheet to its bound program (SetShaderProperties). Null: a sheet changes nothing.
    void (*writeSheetValues)(const GpuProgramParameters& params, const ShaderPropertySheet& sheet,
        dynamic_array<uint8_t>& stream) = nullptr;
};

void SetGfxDeviceShaderHooks(const GfxDeviceShaderHooks& hooks);
const GfxDeviceShaderHooks& GetGfxDeviceShaderHooks();
