#include "Runtime/Shaders/TrelmPropertySheet.h"

#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

bool TrelmPropertySheet::AddMissingFromSheet(const ShaderPropertySheet& sheet)
{
    bool added = false;
    const int32_t floats = sheet.GetKindStart(kShaderPropFloat);
    for (int32_t entry = floats; entry < floats + sheet.GetKindCount(kShaderPropFloat); ++entry)
        added = m_Floats.emplace(sheet.GetName(entry), sheet.GetFloat(entry)).second || added;
    const int32_t vectors = sheet.GetKindStart(kShaderPropVector);
    for (int32_t entry = vectors; entry < vectors + sheet.GetKindCount(kShaderPropVector); ++entry)
    {
        if ((sheet.GetDesc(entry) & kShaderPropDescTextureAux) != 0)
            continue;
        const Vector4f value = sheet.GetVector(entry);
        added = m_Colors.emplace(sheet.GetName(entry), ColorRGBAf(value.x, value.y, value.z, value.w)).second || added;
    }
    const int32_t textures = sheet.GetKindStart(kShaderPropTexture);
    for (int32_t entry = textures; entry < textures + sheet.GetKindCount(kShaderPropTexture); ++entry)
    {
        const int32_t id = sheet.GetName(entry);
        if (m_TexEnvs.count(id) != 0)
            continue;
        TrelmTexEnv env;
        const ShaderTextureValue* value = sheet.GetTextureValue(int32_t(ShaderPropertySheet::GetOffset(sheet.GetDesc(entry))));
        if (value->scaleOffsetIndex >= 0 && value->scaleOffsetIndex < sheet.GetKindCount(kShaderPropVector))
        {
            const Vector4f st = sheet.GetVector(vectors + value->scaleOffsetIndex);
            env.m_Scale = Vector2f(st.x, st.y);
            env.m_Offset = Vector2f(st.z, st.w);
        }
        m_TexEnvs.emplace(id, env);
        added = true;
    }
    return added;
}

void TrelmPropertySheet::AssignToSheet(ShaderPropertySheet& sheet) const
{
    for (const auto& entry : m_Floats)
        if (sheet.FindEntry(entry.first, kShaderPropFloat) != -1)
            sheet.SetFloat(entry.first, 0, entry.second);
    for (const auto& entry : m_Colors)
        if (sheet.FindEntry(entry.first, kShaderPropVector) != -1)
            sheet.SetVector(entry.first, Vector4f(entry.second.r, entry.second.g, entry.second.b, entry.second.a), 0);
    for (const auto& entry : m_TexEnvs)
    {
        if (sheet.FindEntry(entry.first, kShaderPropTexture) == -1)
            continue;
        ShaderTexturePropertyName name;
        name.name = entry.first;
        const float scale[2] = {entry.second.m_Scale.x, entry.second.m_Scale.y};
        const float offset[2] = {entry.second.m_Offset.x, entry.second.m_Offset.y};
        sheet.SetTextureScaleOffset(name, scale, offset);
        // A texture that is not loaded (or not there) leaves the shader's default.
        if (Texture* texture = entry.second.m_Texture)
            sheet.SetTextureWithDimension(name, texture);
    }
}

void TrelmPropertySheet::AddMissingFrom(const TrelmPropertySheet& other)
{
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
}
