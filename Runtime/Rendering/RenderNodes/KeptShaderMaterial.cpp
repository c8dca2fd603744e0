/*
 * Keeps one material by instance ID and resolves it at each call, so a material destroyed
 * elsewhere is found missing and made again.
 */
#include "Runtime/Rendering/RenderNodes/KeptShaderMaterial.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    // Not saved, not shown, kept through scene clean-up.
    constexpr uint32_t kKeptHideFlags = 61;
}

Material* KeptShaderMaterial::For(Shader& shader)
{
    Material* material = static_cast<Material*>(Object::IDToPointer(m_MaterialID));
    if (material != nullptr && m_ShaderID == shader.GetInstanceID())
        return material;
    if (material != nullptr)
        Object::DestroyObject(material);
    material = Material::CreateMaterial(shader, kKeptHideFlags);
    // A failed creation stores 0 and the caller receives null, so callers must check the result.
    m_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    m_ShaderID = shader.GetInstanceID();
    return material;
}

void KeptShaderMaterial::Release()
{
    // Resolving the ID first makes a repeated call harmless.
    if (Object* material = Object::IDToPointer(m_MaterialID))
        Object::DestroyObject(material);
    m_MaterialID = 0;
    m_ShaderID = 0;
}
