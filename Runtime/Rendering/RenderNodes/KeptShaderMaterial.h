#pragma once
// A process-wide material of one built-in shader for a render step, kept through scene clean-up
// (not saved, not shown) and made again when the settings name another shader.

#include <cstdint>

class Material;
class Shader;

class KeptShaderMaterial
{
public:
    // The material of shader: the kept one, or a new one (the old destroyed) for another shader.
    Material* For(Shader& shader);
    // Destroys the kept material.
    void Release();

private:
    int32_t m_MaterialID = 0;
    int32_t m_ShaderID = 0;
};
