/*
 * Fills texture property records and turns them into bindings for a texture unit. Assign and
 * InitFromDefault write a record; ResolveBinding reads one and picks either its texture or a
 * default. Mismatches are logged but never stop the caller, which still gets a filled record or
 * binding. The decode values at the end are a separate lookup that uses no record.
 */
#include "Runtime/Shaders/ShaderTextureProperty.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderDefaultTextures.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#define TRELM_LOG_SOURCE "Runtime/Shaders/ShaderImpl/ShaderTextureProperty"

namespace ShaderTexturePropertyDetail
{
    const char* DimensionName(int32_t dimension)
    {
        // Both 0 and 1 read as "any", as does a number outside the table, so the log call gets a
        // valid string for every input.
        static const char* const kNames[] = { "any", "any", "2D", "3D", "CUBE", "2DArray", "CubeArray" };
        return dimension >= 0 && dimension < 7 ? kNames[dimension] : "any";
    }
}

void ShaderTextureProperty::Assign(ShaderTextureValue& record, int32_t textureID, int32_t dimension, int32_t xrUsage, int32_t multisampled, int32_t propertyID)
{
    record.textureID = textureID;
    record.dimension = dimension;
    // Clearing a property passes 0 for both id and dimension and is not checked. A declared
    // dimension of 1 accepts everything. A 2D texture (2) on a property declared as CUBE (4) is
    // logged, yet the values written above stay.
    if ((textureID != 0 || dimension != 0) && record.declaredDimension != 1 && record.declaredDimension != dimension)
    {
        FastPropertyName property;
        property.index = propertyID;
        TRELM_ERROR("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                                ShaderTexturePropertyDetail::DimensionName(dimension), ShaderTexturePropertyDetail::DimensionName(record.declaredDimension), property.GetName());
    }
    record.xrUsage = xrUsage;
    // Only exactly 1 counts as yes here, so a 2 is stored as 0.
    record.multisampled = multisampled == 1 ? 1 : 0;
}

void ShaderTextureProperty::InitFromDefault(ShaderTextureRecord& record, const SerializedTextureProperty& declaration)
{
    // With id 0, ResolveBinding falls back to a default texture.
    record.textureID = 0;
    record.declaredDimension = declaration.m_TexDim;
    record.multisampled = 0;
    FastPropertyName defaultName;
    defaultName.Init(declaration.m_DefaultName.c_str());
    record.defaultTextureName = defaultName.index;
}

ShaderTextureBinding ShaderTextureProperty::ResolveBinding(const ShaderTextureRecord& record, int32_t textureUnit, int32_t sampler, bool samplerMultisampled)
{
    // A stored flag may hold any byte: only zero means no multisampling.
    const bool textureMultisampled = record.multisampled != 0;
    // The flag is reduced to 1 or 0, so a stored 2 binds as 1.
    ShaderTextureBinding binding = {textureUnit, sampler, textureMultisampled ? 1 : 0, 0};
    if (textureMultisampled == samplerMultisampled)
    {
        binding.textureID = record.textureID != 0 ? record.textureID : GetDefaultTextureForDimension(record.dimension, false).textureID;
        return binding;
    }
    TRELM_ERROR("%s",
                            textureMultisampled
                                ? "A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid undefined behavior. Please use Texture2DMS in the shader."
                                : "A non-multisampled texture being bound to a multisampled sampler. Disabling in order to avoid undefined behavior. Please enable the bindMS flag on the texture.");
    binding.textureID = GetDefaultTextureForDimension(record.dimension, false).textureID;
    return binding;
}

void GetTextureDecodeValues(int32_t usage, int32_t colorSpaceValue, float out[4])
{
    // Modes not listed below return these values unchanged.
    float values[4] = { 1.0f, 1.0f, 0.0f, 0.0f };
    switch (usage)
    {
        case 2:
        case 5:
        case 9:
            // 34.493244 is 5 to the power 2.2, and 4.5947938 in the next group is 2 to the power
            // 2.2: the factors for colour space 0 raised to that exponent.
            if (colorSpaceValue == 0)
                values[0] = 5.0f, values[1] = 1.0f, values[2] = 0.0f, values[3] = 1.0f;
            else
                values[0] = 34.493244f, values[1] = 2.2f, values[2] = 0.0f, values[3] = 1.0f;
            break;
        case 1:
        case 7:
            values[0] = colorSpaceValue == 0 ? 2.0f : 4.5947938f;
            break;
        case 4:
            // Ignores the colour space and gives 2, 1, -1, 0.
            values[0] = 2.0f, values[2] = -1.0f;
            break;
        default:
            break;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = values[i];
}
