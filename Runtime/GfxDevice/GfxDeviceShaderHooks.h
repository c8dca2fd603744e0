#pragma once
// What a device asks the shader area above it: property sheets belong there. The shader area
// installs it at its registration. The thread that issues rendering.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;
struct GfxDisplayListPatches;

struct GfxDeviceShaderHooks
{
    // The stream of params holding only the values and textures the sheet has, for a device
    // applying a sheet to its bound program (SetShaderProperties). Null: a sheet changes nothing.
    void (*writeSheetValues)(const GpuProgramParameters& params, const ShaderPropertySheet& sheet,
        dynamic_array<uint8_t>& stream) = nullptr;
    // A pass's stage entry (what SetShadersMainThread receives per stage): its device program
    // and the program's parameter description; program null: the stage has none.
    void (*stageProgram)(const void* entry, GpuProgram*& program, GpuProgramParameters*& parameters) = nullptr;
    // The value stream of params from a material's sheet looked up before the global one; with
    // patches (a display list records), the slots whose values came from the global sheet.
    void (*prepareValues)(const GpuProgramParameters& params, const ShaderPropertySheet& local, const ShaderPropertySheet& global,
        dynamic_array<uint8_t>& stream, GfxDisplayListPatches* patches) = nullptr;
    // A display list's refreshed values of one patch table from the sheet it is called with,
    // over the defaults in block (DisplayListValues.h). Null: the defaults stay.
    void (*readDisplayListValues)(const ShaderPropertySheet& sheet, const GfxDisplayListPatches& patches, int table, uint8_t* block) = nullptr;
    // A sheet's flat form, the threaded client's copy of it in its stream: its size (0 for a
    // sheet without properties), written in place, and applied to a device from the bytes.
    size_t (*flatSheetSize)(const ShaderPropertySheet& sheet) = nullptr;
    void (*writeFlatSheet)(const ShaderPropertySheet& sheet, uint8_t* destination) = nullptr;
    void (*applyFlatSheet)(GfxDevice& device, const uint8_t* flat) = nullptr;
    // A shared sheet's reference, held while a command carries it (any thread; the last
    // release frees the sheet).
    void (*retainSheet)(const ShaderPropertySheet& sheet) = nullptr;
    void (*releaseSheet)(const ShaderPropertySheet& sheet) = nullptr;
    // A global texture property set to a device texture (a render pass's framebuffer inputs).
    void (*setGlobalTexture)(int32_t propertyID, uint32_t texture, int32_t dimension) = nullptr;
    // Skinning and blend shapes through the built-in compute shaders (GfxDevice::SkinOnGPU).
    void (*skinOnGPU)(GfxDevice& device, GfxBuffer* vertices, GfxBuffer* skin, GfxBuffer* bones, GfxBuffer* output, int vertexCount, int boneKind,
        uint32_t flags) = nullptr;
    void (*applyBlendShapesOnGPU)(GfxDevice& device, GfxBuffer* vertices, GfxBuffer* blendShapes, int firstVertex, int vertexCount, uint32_t flags,
        float weight) = nullptr;
};

void SetGfxDeviceShaderHooks(const GfxDeviceShaderHooks& hooks);
const GfxDeviceShaderHooks& GetGfxDeviceShaderHooks();
