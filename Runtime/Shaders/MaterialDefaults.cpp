// The materials the engine keeps for itself: the built-in default and stencil-write materials,
// made on first request, and the fallback material made when the engine's graphics start.

#include "Runtime/Shaders/Material.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace MaterialDefaults
{
    // Shared by all three kept materials: CreateMaterial receives it for the two made from a named
    // shader, and the fallback has it set directly.
    constexpr uint32_t kKeptHideFlags = 61;

    // By reference: the object model may destroy a kept material, which is then made again.
    PPtr<Material> g_BuiltinDefault;
    PPtr<Material> g_StencilWrite;
    PPtr<Material> g_Fallback;

    // Assigns no shader, so the fallback's shader reference has instance id 0.
    void CreateFallbackMaterial()
    {
        Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
        material->SetHideFlags(kKeptHideFlags);
        g_Fallback = PPtr<Material>(material);
    }
}

// Returns the live material behind the reference, or makes one and stores it there. When no shader
// is found it returns null and stores nothing, so the next call tries again.
Material* Material::GetOrMakeKeptMaterial(PPtr<Material>& kept, const char* shaderName, const char* name)
{
    if (Material* material = kept)
        return material;
    const ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(shaderName)) : nullptr;
    // A material made with the error shader is kept like any other, so a shader registered later
    // under the name is not picked up while that material lives.
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, MaterialDefaults::kKeptHideFlags);
    if (name != nullptr)
        material->SetName(name);
    kept = PPtr<Material>(material);
    return material;
}

Material* Material::GetBuiltinDefaultMaterial()
{
    return GetOrMakeKeptMaterial(MaterialDefaults::g_BuiltinDefault, "Standard");
}

Material* Material::GetStencilWriteMaterial()
{
    return GetOrMakeKeptMaterial(MaterialDefaults::g_StencilWrite, "Hidden/Internal-StencilWrite");
}

// Unlike the other two getters this makes nothing: it gives null before the callback has run and
// after the material is destroyed.
Material* Material::GetFallbackMaterial()
{
    return MaterialDefaults::g_Fallback;
}

void Material::InitializeKeptMaterials()
{
    GlobalCallbacks::Get().AfterEngineGraphics().Register(&MaterialDefaults::CreateFallbackMaterial);
}

void Material::CleanupKeptMaterials()
{
    // Must name the same function that InitializeKeptMaterials registered.
    GlobalCallbacks::Get().AfterEngineGraphics().Unregister(&MaterialDefaults::CreateFallbackMaterial);
    MaterialDefaults::g_BuiltinDefault = PPtr<Material>();
    MaterialDefaults::g_StencilWrite = PPtr<Material>();
    MaterialDefaults::g_Fallback = PPtr<Material>();
}
