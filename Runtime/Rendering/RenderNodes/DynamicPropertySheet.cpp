/*
 * Stores values added during drawing at the end of the base sheet's value bytes, with a small
 * entry beside them holding name, kind and packed offset. Setting a vector first obtains an
 * offset, from an existing property or by appending, and then copies the value there. The override
 * writer sends each vector to the device and also appends it to its sheet.
 */
#include "Runtime/Rendering/RenderNodes/DynamicPropertySheet.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <cstring>

DynamicPropertySheet::DynamicPropertySheet(MemLabelId label)
    : ShaderPropertySheet(label)
    , m_Dynamic(label)
{
}

uint32_t DynamicPropertySheet::FindOrAddProperty(int32_t name, int32_t kind, uint32_t size, uint32_t flags, int32_t& entry)
{
    if ((flags & kShaderPropFlagIsNew) == 0)
    {
        if (GetEntryCount() > 0)
        {
            const int32_t own = FindEntry(name, kind);
            if (own >= 0)
            {
                entry = own;
                return GetOffset(GetDesc(own));
            }
        }
        else
        {
            for (const DynamicEntry& dynamic : m_Dynamic)
                if (dynamic.name == name && dynamic.kind == kind)
                {
                    entry = -1;
                    return dynamic.packed & kShaderPropOffsetMask;
                }
        }
    }
    dynamic_array<uint8_t>& values = GetValueStorage();
    // The old size becomes the new value's offset: with 32 bytes stored, a 16-byte vector goes to
    // offset 32 and the storage grows to 48.
    const uint32_t offset = uint32_t(values.size());
    DynamicEntry added;
    added.kind = kind;
    added.name = name;
    added.packed = offset | kDynamicBit | ((flags & kShaderPropFlagColor) != 0 ? kColorBit : 0u);
    m_Dynamic.push_back(added);
    // The new bytes are uninitialised, so the caller must write them. Growing may also move the
    // storage, so pointers into it do not survive this call.
    values.resize_uninitialized(values.size() + size);
    entry = -1;
    return offset;
}

void DynamicPropertySheet::SetVector(int32_t name, const Vector4f& value, uint32_t flags)
{
    int32_t entry = -1;
    const uint32_t offset = FindOrAddProperty(name, kShaderPropVector, sizeof(Vector4f), flags, entry);
    const bool ownColor = entry >= 0 && (GetDesc(entry) & kShaderPropDescColor) != 0;
    Vector4f stored = value;
    // Only x, y and z are converted; w is stored as given.
    if (((flags & kShaderPropFlagColor) != 0 || ownColor) && (flags & kShaderPropFlagIsNew) == 0 && GetActiveColorSpaceOrNone() == ColorSpace::Linear)
    {
        stored.x = GammaToLinearSpace(value.x);
        stored.y = GammaToLinearSpace(value.y);
        stored.z = GammaToLinearSpace(value.z);
    }
    std::memcpy(GetValueStorage().data() + offset, &stored, sizeof(stored));
}

void DynamicPropertySheet::ClearAll()
{
    Clear(true);
    // The entries hold offsets into the values, so they are emptied along with them.
    m_Dynamic.clear();
}

BuiltinOverrideWriter::BuiltinOverrideWriter(GfxDevice& device, MemLabelId label)
    : m_Device(device)
    , m_Sheet(label)
{
}

void BuiltinOverrideWriter::SetBuiltinVector(int index, const Vector4f& value)
{
    m_Device.SetBuiltinVector(index, value);
    m_Sheet.SetVector(DynamicPropertySheet::kBuiltinVectorName + index, value, kShaderPropFlagIsNew);
}
