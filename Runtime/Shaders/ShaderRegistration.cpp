#include "Runtime/Shaders/ShaderRegistration.h"

#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureShaderHooks.h"
#include "Runtime/Shaders/GpuPrograms/PrepareValuesFromSheet.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"
#include "Runtime/Shaders/ClearPass.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    // What the render targets and the devices below ask the shader area: their drawn clears, and
    // the per-draw sheets (a renderer's properties) a device applies to its bound program.
    void InstallShaderHooks()
    {
        RenderTextureShaderHooks renderTexture;
        renderTexture.drawClearPass = &DrawClearPass;
        SetRenderTextureShaderHooks(renderTexture);
        GfxDeviceShaderHooks device;
        device.writeSheetValues = &PrepareValuesFromSheet;
        device.stageProgram = [](const void* entry, GpuProgram*& program, GpuProgramParameters*& parameters) {
            ShaderSubProgram* variant = const_cast<ShaderSubProgram*>(static_cast<const ShaderSubProgram*>(entry));
            program = variant->GetDeviceProgram();
            parameters = &variant->GetParameters();
        };
        device.prepareValues = &PrepareValues;
        SetGfxDeviceShaderHooks(device);
    }
}

void RegisterShaderTypes()
{
    Shader::RegisterClass("Core");
    ScriptMapper::RegisterClass("Core");
    Material::RegisterClass("Core");
    InstallShaderHooks();
}
