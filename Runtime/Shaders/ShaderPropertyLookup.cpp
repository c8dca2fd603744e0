#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

namespace
{
    constexpr uint32_t kBuiltinKindShift = 30;
    constexpr uint32_t kBuiltinIndexMask = (1u << kBuiltinKindShift) - 1;
    const float kZeros[16] = {};

    bool IsOrdinary(int32_t id) { return uint32_t(id) < (1u << kBuiltinKindShift); }

    ShaderLookupResult Static(const void* value, int32_t source) { return {value, -1, 1, source}; }

    ShaderLookupResult LookupBuiltin(int32_t id)
    {
        const GfxDevice* device = GetUncheckedGfxDevice();
        const uint32_t kind = uint32_t(id) >> kBuiltinKindShift;
        const int32_t index = int32_t(uint32_t(id) & kBuiltinIndexMask);
        if (device == nullptr)
            return Static(kZeros, kLookupNotFound);
        const GfxBuiltinState& state = device->GetBuiltinState();
        if (kind == 1 && index < kBuiltinVectorParamCount)
            return {&state.vectors[index], index, GetBuiltinVectorArraySize(index), kLookupBuiltin};
        if (kind == 2 && index < kBuiltinMatrixParamCount)
            return {&state.matrices[index], index, GetBuiltinMatrixArraySize(index), kLookupBuiltin};
        if (kind == 3 && index < kBuiltinTextureParamCount)
            return {&state.textures[index], index, 1, kLookupBuiltin};
        return Static(kZeros, kLookupNotFound);
    }

    ShaderLookupResult Lookup(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id, int kind, const void* notFound)
    {
        if (id == -1)
            return Static(kZeros, kLookupNoProperty);
        if (!IsOrdinary(id))
            return LookupBuiltin(id);
        const ShaderPropertySheet* sheets[2] = {first, second};
        for (int i = 0; i < 2; ++i)
        {
            if (sheets[i] == nullptr)
                continue;
            const int32_t entry = sheets[i]->FindEntry(id, kind);
            if (entry == -1)
                continue;
            const uint32_t desc = sheets[i]->GetDesc(entry);
            const int32_t arraySize = ShaderPropertySheet::GetArraySize(desc);
            const int32_t offset = int32_t(ShaderPropertySheet::GetOffset(desc));
            return {sheets[i]->GetValueBytes() + offset, offset, arraySize > 0 ? arraySize : 1, i == 0 ? kLookupFirstSheet : kLookupSecondSheet};
        }
        return Static(notFound, kLookupNotFound);
    }
}

ShaderLookupResult LookupFloatProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id)
{
    return Lookup(first, second, id, kShaderPropFloat, kZeros);
}

ShaderLookupResult LookupVectorProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id)
{
    return Lookup(first, second, id, kShaderPropVector, kZeros);
}

ShaderLookupResult LookupMatrixProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id)
{
    return Lookup(first, second, id, kShaderPropMatrix, &Matrix4x4f::identity);
}

float ReadFloatProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id)
{
    const ShaderLookupResult result = LookupFloatProperty(first, second, id);
    float value;
    std::memcpy(&value, result.value, sizeof(value));
    return value;
}
