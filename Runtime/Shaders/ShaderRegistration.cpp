#include "Runtime/Shaders/ShaderRegistration.h"

#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Shaders/GpuPrograms/PrepareValuesFromSheet.h"
#include "Runtime/Shaders/ClearPass.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

void RegisterShaderTypes()
{
    Shader::RegisterClass("Core");
    ScriptMapper::RegisterClass("Core");
    Material::RegisterClass("Core");
    // Render targets sit below the shaders: their drawn clears come back through this.
    SetClearPassDrawer(&DrawClearPass);
    // Devices read no sheets themselves: per-draw sheets (a renderer's properties) reach the
    // bound program through this.
    SetSheetValueStreamWriter(&PrepareValuesFromSheet);
}
