#include "Modules/UI/Canvas.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    // Kept for the run, never saved or shown.
    constexpr uint32_t kDefaultMaterialHideFlags = 61;

    PPtr<Material> s_DefaultMaterial;
    PPtr<Material> s_ETC1SupportedMaterial;

    // The material made earlier, else one of the named shader (the error shader when the data
    // has no such shader), named and kept. A material destroyed since is made again.
    Material* GetKeptMaterial(PPtr<Material>& kept, const char* shaderName, const char* materialName)
    {
        if (Material* material = kept.Get())
            return material;
        const ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(shaderName)) : nullptr;
        if (shader == nullptr)
            shader = Shader::GetErrorShader();
        if (shader == nullptr)
            return nullptr;
        Material* material = Material::CreateMaterial(*shader, kDefaultMaterialHideFlags);
        material->SetName(materialName);
        kept = PPtr<Material>(material);
        return material;
    }
}

namespace UI
{
    Material* Canvas::GetDefaultCanvasMaterial()
    {
        return GetKeptMaterial(s_DefaultMaterial, "UI/Default", "Default UI Material");
    }

    Material* Canvas::GetETC1SupportedCanvasMaterial()
    {
        return GetKeptMaterial(s_ETC1SupportedMaterial, "UI/DefaultETC1", "ETC1 Supported UI Material");
    }
}
