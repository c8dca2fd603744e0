/*
 * Finds the value a shader reads for a property id and returns a pointer to it with its index,
 * element count and source. The id picks the path: -1 stands for no property, ids below 2^30 are
 * searched in the first sheet and then the second, and the rest index the device's built-in state.
 * Textures also have to fit the wanted dimension and may fall back on a declared default, while
 * buffers go straight to the sheets. A lookup that finds nothing still points at zeros, the
 * identity or a default texture. The pointers lead into sheet or device storage, so a sheet that
 * grows can leave them dangling.
 */
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderDefaultTextures.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureRecord.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

namespace ShaderPropertyLookupDetail
{
    // An id keeps its kind in the top two bits and its index in the low 30. Kind 3 with index 10
    // is 0xC000000A: shifting right by 30 gives 3 and masking gives 10. Kind 0 marks an ordinary
    // id.
    constexpr uint32_t kBuiltinKindShift = 30;
    constexpr uint32_t kBuiltinIndexMask = (1u << kBuiltinKindShift) - 1;
    constexpr uint32_t kBuiltinTextureKind = 3;
    // Sixteen floats, enough for a whole matrix, so a float, vector, matrix or buffer can be read
    // in full from here after a miss.
    const float kZeros[16] = {};

    // The unsigned cast turns a negative id into a large number, so one comparison rejects -1 and
    // the built-in kinds together.
    bool IsOrdinary(int32_t id) { return uint32_t(id) < (1u << kBuiltinKindShift); }
    // -1 has all bits set and would read as kind 3, so it is ruled out by hand.
    bool IsBuiltin(int32_t id) { return id != -1 && !IsOrdinary(id); }
    int32_t BuiltinIndex(int32_t id) { return int32_t(uint32_t(id) & kBuiltinIndexMask); }
    bool Fits(int32_t dimension, int32_t wanted) { return wanted == 1 || dimension == wanted; }

    ShaderLookupResult Static(const void* value, int32_t source) { return {value, -1, 1, source}; }

    // The index is checked against the size of its kind's table before it is used, so an id past
    // the end answers with zeros, as a missing device does.
    ShaderLookupResult LookupBuiltin(int32_t id)
    {
        const GfxDevice* device = GetUncheckedGfxDevice();
        const uint32_t kind = uint32_t(id) >> kBuiltinKindShift;
        const int32_t index = BuiltinIndex(id);
        if (device == nullptr)
            return Static(kZeros, kLookupNotFound);
        const GfxBuiltinState& state = device->GetBuiltinState();
        if (kind == 1 && index < kBuiltinVectorParamCount)
            return {&state.vectors[index], index, GetBuiltinVectorArraySize(index), kLookupBuiltin};
        if (kind == 2 && index < kBuiltinMatrixParamCount)
            return {&state.matrices[index], index, GetBuiltinMatrixArraySize(index), kLookupBuiltin};
        if (kind == kBuiltinTextureKind && index < kBuiltinTextureParamCount)
            return {&state.textures[index], index, 1, kLookupBuiltin};
        return Static(kZeros, kLookupNotFound);
    }

    // The entry's value in the first sheet that has id in kind's run, with its source.
    bool FindInSheet(const ShaderPropertySheet* sheet, int32_t id, int kind, int32_t source, ShaderLookupResult& out)
    {
        if (sheet == nullptr)
            return false;
        const int32_t entry = sheet->FindEntry(id, kind);
        if (entry == -1)
            return false;
        const uint32_t desc = sheet->GetDesc(entry);
        const int32_t arraySize = ShaderPropertySheet::GetArraySize(desc);
        const int32_t offset = int32_t(ShaderPropertySheet::GetOffset(desc));
        // The index is the byte offset, which LookupSheetTexture hands back to GetTextureValue. An
        // entry whose stored array size is 0 counts as one element.
        out = {sheet->GetValueBytes() + offset, offset, arraySize > 0 ? arraySize : 1, source};
        return true;
    }

    // The test for -1 has to come first, as -1 is not ordinary either and would otherwise reach
    // LookupBuiltin. The second sheet is asked when the first has no entry; an entry in the first
    // wins whatever its value.
    ShaderLookupResult Lookup(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id, int kind, const void* notFound)
    {
        if (id == -1)
            return Static(kZeros, kLookupNoProperty);
        if (!IsOrdinary(id))
            return LookupBuiltin(id);
        ShaderLookupResult result;
        if (FindInSheet(first, id, kind, kLookupFirstSheet, result) || FindInSheet(second, id, kind, kLookupSecondSheet, result))
            return result;
        return Static(notFound, kLookupNotFound);
    }

    // Constant buffers and buffers: an entry holding buffer 0 does not count.
    ShaderLookupResult LookupBound(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id, int kind)
    {
        if (id == -1)
            return Static(kZeros, kLookupNoProperty);
        // The loop index below doubles as the source, which works because kLookupFirstSheet is 0
        // and kLookupSecondSheet is 1.
        const ShaderPropertySheet* sheets[2] = {first, second};
        for (int32_t i = 0; i < 2; ++i)
        {
            ShaderLookupResult result;
            if (!FindInSheet(sheets[i], id, kind, i, result))
                continue;
            // The first word of either kind of entry is the buffer handle, so one read serves
            // both.
            int32_t buffer;
            std::memcpy(&buffer, result.value, sizeof(buffer));
            if (buffer != 0)
                return result;
        }
        return Static(kZeros, kLookupNotFound);
    }

    // A sheet's answer for a texture: its own record, its built-in default, or nothing.
    bool LookupSheetTexture(const ShaderPropertySheet* sheet, int32_t id, int32_t wanted, int32_t source, ShaderLookupResult& out)
    {
        if (!FindInSheet(sheet, id, kShaderPropTexture, source, out))
            return false;
        const ShaderTextureRecord* record = sheet->GetTextureValue(out.index);
        if (record->textureID != 0 && Fits(record->dimension, wanted))
        {
            out.value = record;
            return true;
        }
        // Returning false sends the caller on to the next sheet. A default that the device can
        // serve ends the search here, even if the second sheet holds a bound texture.
        if (!IsBuiltin(record->defaultTextureName))
            return false;
        const ShaderTextureRecord* builtin = GetBuiltinTexture(record->defaultTextureName, wanted);
        if (builtin == nullptr)
            return false;
        // The record now comes from the device, so the index and source that FindInSheet filled in
        // are replaced.
        out = {builtin, BuiltinIndex(record->defaultTextureName), 1, kLookupBuiltin};
        return true;
    }
}

ShaderLookupResult LookupFloatProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id)
{
    return ShaderPropertyLookupDetail::Lookup(first, second, id, kShaderPropFloat, ShaderPropertyLookupDetail::kZeros);
}

ShaderLookupResult LookupVectorProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id)
{
    return ShaderPropertyLookupDetail::Lookup(first, second, id, kShaderPropVector, ShaderPropertyLookupDetail::kZeros);
}

ShaderLookupResult LookupMatrixProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id)
{
    return ShaderPropertyLookupDetail::Lookup(first, second, id, kShaderPropMatrix, &Matrix4x4f::identity);
}

float ReadFloatProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id)
{
    const ShaderLookupResult result = LookupFloatProperty(first, second, id);
    float value;
    std::memcpy(&value, result.value, sizeof(value));
    return value;
}

const ShaderTextureRecord* GetBuiltinTexture(int32_t id, int32_t wantedDimension)
{
    using namespace ShaderPropertyLookupDetail;
    if (!IsBuiltin(id) || (uint32_t(id) >> kBuiltinKindShift) != kBuiltinTextureKind)
        return nullptr;
    const int32_t index = BuiltinIndex(id);
    const GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || index >= kBuiltinTextureParamCount)
        return nullptr;
    const ShaderTextureRecord& record = device->GetBuiltinState().textures[index];
    // A built-in slot holding texture 0 counts as absent, so callers go on to their own fallback.
    if (record.textureID == 0 || !Fits(record.dimension, wantedDimension))
        return nullptr;
    return &record;
}

ShaderLookupResult LookupTextureProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                                         int32_t wantedDimension, bool flaggedDefault)
{
    using namespace ShaderPropertyLookupDetail;
    // A built-in id does not reach the sheets: if the device cannot serve it, the default texture
    // at the end answers.
    if (IsBuiltin(id))
    {
        if (const ShaderTextureRecord* builtin = GetBuiltinTexture(id, wantedDimension))
            return {builtin, BuiltinIndex(id), 1, kLookupBuiltin};
    }
    else if (id != -1)
    {
        ShaderLookupResult result;
        if (LookupSheetTexture(first, id, wantedDimension, kLookupFirstSheet, result) ||
            LookupSheetTexture(second, id, wantedDimension, kLookupSecondSheet, result))
            return result;
    }
    return Static(&GetDefaultTextureForDimension(wantedDimension, flaggedDefault), kLookupNotFound);
}

const ShaderTextureRecord* LookupMaterialTexture(const ShaderPropertySheet& sheet, int32_t id, int32_t wantedDimension)
{
    using namespace ShaderPropertyLookupDetail;
    const int32_t offset = sheet.FindPropertyOffset(id, kShaderPropTexture);
    if (offset == -1)
        return nullptr;
    const ShaderTextureRecord* record = sheet.GetTextureValue(offset);
    // A misfit without a built-in default is returned as it is, so a 2-D texture asked for as 3-D
    // comes back unchanged. With such a default the answer is GetBuiltinTexture's, even when that
    // is null.
    if ((record->textureID == 0 || !Fits(record->dimension, wantedDimension)) && IsBuiltin(record->defaultTextureName))
        return GetBuiltinTexture(record->defaultTextureName, wantedDimension);
    return record;
}

ShaderLookupResult LookupConstantBufferProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id)
{
    return ShaderPropertyLookupDetail::LookupBound(first, second, id, kShaderPropConstantBuffer);
}

ShaderLookupResult LookupBufferProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id)
{
    return ShaderPropertyLookupDetail::LookupBound(first, second, id, kShaderPropBuffer);
}
