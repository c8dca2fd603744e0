#include "Runtime/Shaders/ShaderRegistration.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

void RegisterShaderTypes()
{
    Shader::RegisterClass("Core");
    ScriptMapper::RegisterClass("Core");
    Material::RegisterClass("Core");
}
