/*
 * Walks one patch table in order and overwrites slots of a packed block with what a property sheet
 * holds under the same name and kind. The table number picks the slot layout: value tables come
 * first, then textures, and whatever remains is read as integers. The write position moves on
 * whether or not a property was found, so later slots stay aligned.
 */
#include "Runtime/Shaders/GpuPrograms/DisplayListValues.h"

#include "Runtime/GfxDevice/GfxDisplayListPatches.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace
{
    // The value of a record in the sheet: its bytes and the elements they hold, or null.
    const uint8_t* FindValue(const ShaderPropertySheet& sheet, int kind, int32_t propertyCode, int32_t& count)
    {
        const int32_t entry = sheet.FindEntry(propertyCode, kind);
        if (entry == -1)
            return nullptr;
        const uint32_t desc = sheet.GetDesc(entry);
        // An array size of 0 still means one element.
        count = std::max<int32_t>(ShaderPropertySheet::GetArraySize(desc), 1);
        return sheet.GetValueBytes() + ShaderPropertySheet::GetOffset(desc);
    }
}

void ReadDisplayListValues(const ShaderPropertySheet& sheet, const GfxDisplayListPatches& patches, int table, uint8_t* block)
{
    if (table < GfxDisplayListPatches::kValueTableCount)
    {
        static const int kKinds[GfxDisplayListPatches::kValueTableCount] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix};
        const size_t size = GfxDisplayListPatches::ElementSize(table);
        for (const GfxValuePatch& patch : patches.values[table])
        {
            int32_t count = 0;
            if (const uint8_t* value = FindValue(sheet, kKinds[table], patch.propertyCode, count))
                memcpy(block, value, size_t(std::min<uint32_t>(uint32_t(count), patch.arraySize)) * size);
            // Steps by the declared size, not the copied one: a sheet array of 2 in a slot of 4
            // fills two elements, and the next slot still starts after four.
            block += size_t(patch.arraySize) * size;
        }
        return;
    }
    if (table == GfxDisplayListPatches::kTextures)
    {
        for (const GfxTexturePatch& patch : patches.textures)
        {
            int32_t count = 0;
            // Bytes 0 to 11 of the 16-byte texture record stay as they were.
            if (const uint8_t* value = FindValue(sheet, kShaderPropTexture, patch.propertyCode, count))
                memcpy(block + 12, &reinterpret_cast<const ShaderTextureValue*>(value)->textureID, 4);
            block += 16;
        }
        return;
    }
    for (const GfxIntegerPatch& patch : patches.integers)
    {
        int32_t count = 0;
        if (const uint8_t* value = FindValue(sheet, kShaderPropBuffer, patch.propertyCode, count))
            memcpy(block, value, 4);
        block += 4;
    }
}
