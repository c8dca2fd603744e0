/*
 * Connects the shader classes with the rest of the engine: it registers the native types and hands
 * the graphics device and the render textures callbacks into shader code. The lower layers call
 * through these tables, so they need no knowledge of materials, sheets or variants.
 * RegisterShaderTypes does both steps in one call.
 */
#include "Runtime/Shaders/ShaderRegistration.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureShaderHooks.h"
#include "Runtime/Shaders/GpuPrograms/DisplayListValues.h"
#include "Runtime/Shaders/GpuPrograms/PrepareValuesFromSheet.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"
#include "Runtime/Shaders/ClearPass.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ComputeSkinning.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// Builds a new table on each call and changes no global state; installing it is left to the
// caller.
GfxDeviceShaderHooks MakeGfxDeviceShaderHooks()
{
    GfxDeviceShaderHooks device;
    device.writeSheetValues = &PrepareValuesFromSheet;
    // The entry arrives untyped and must point to a ShaderSubProgram. Both results belong to that
    // variant, so they are good only as long as it lives.
    device.stageProgram = [](const void* entry, GpuProgram*& program, GpuProgramParameters*& parameters) {
        ShaderSubProgram* variant = const_cast<ShaderSubProgram*>(static_cast<const ShaderSubProgram*>(entry));
        program = variant->GetDeviceProgram();
        parameters = &variant->GetParameters();
    };
    device.prepareValues = [](const GpuProgramParameters& params, const ShaderPropertySheet& local, const ShaderPropertySheet& global,
                              dynamic_array<uint8_t>& stream, GfxDisplayListPatches* patches) { PrepareValues(params, local, global, stream, patches); };
    device.readDisplayListValues = &ReadDisplayListValues;
    device.skinOnGPU = &SkinOnGPUHook;
    device.applyBlendShapesOnGPU = &ApplyBlendShapesOnGPUHook;
    // An empty sheet reports 0 instead of the 36 header bytes GetFlatSize would give, so a size of
    // 0 means that there is nothing to write or apply.
    device.flatSheetSize = [](const ShaderPropertySheet& sheet) { return sheet.GetEntryCount() == 0 ? size_t(0) : sheet.GetFlatSize(); };
    device.writeFlatSheet = [](const ShaderPropertySheet& sheet, uint8_t* destination) { sheet.WriteFlat(destination); };
    device.applyFlatSheet = [](GfxDevice& target, const uint8_t* flat) {
        // A temporary sheet that ends with this call, so the device has to take what it needs from
        // it before SetShaderProperties returns.
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.ReadFlatInPlace(flat);
        target.SetShaderProperties(sheet);
    };
    // Counts references on a sheet the device sees as const, hence the cast. Each retain needs one
    // releaseSheet, which may end the sheet's life.
    device.retainSheet = [](const ShaderPropertySheet& sheet) { const_cast<ShaderPropertySheet&>(sheet).AddRef(); };
    device.releaseSheet = [](const ShaderPropertySheet& sheet) {
        ShaderPropertySheet* shared = const_cast<ShaderPropertySheet*>(&sheet);
        SharedObject::Release(shared);
    };
    device.setGlobalTexture = [](int32_t propertyID, uint32_t texture, int32_t dimension) {
        // Global textures live in the sheet of the default pass context.
        GetDefaultPassContext().m_Properties.SetTextureById(propertyID, int32_t(texture), dimension, 0);
    };
    return device;
}

namespace
{
    // What the render targets and the devices below ask the shader area: their drawn clears, and
    // the per-draw sheets (a renderer's properties) a device applies to its bound program.
    void InstallShaderHooks()
    {
        RenderTextureShaderHooks renderTexture;
        renderTexture.drawClearPass = &DrawClearPass;
        SetRenderTextureShaderHooks(renderTexture);
        SetGfxDeviceShaderHooks(MakeGfxDeviceShaderHooks());
    }
}

void RegisterShaderTypes()
{
    Shader::RegisterClass("Core");
    ScriptMapper::RegisterClass("Core");
    Material::RegisterClass("Core");
    ComputeShader::RegisterClass("Core");
    InstallShaderHooks();
}
