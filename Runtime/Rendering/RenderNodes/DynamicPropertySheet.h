#pragma once
// DynamicPropertySheet: a property sheet that also records values added while drawing, in an
// append-only list beside the sheet's own type-sorted entries. The built-in override writer
// pairs one with the device, so that each per-draw override lands in the device's built-in
// values and in the sheet. One thread (the loop that draws).

#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;

class DynamicPropertySheet : public ShaderPropertySheet
{
public:
    // A built-in vector's name in the dynamic list.
    static constexpr int32_t kBuiltinVectorName = 0x40000000;
    // Packed word: the value's byte offset, the dynamic bit, the colour bit.
    static constexpr uint32_t kDynamicBit = 1u << 20;
    static constexpr uint32_t kColorBit = 1u << 30;

    struct DynamicEntry
    {
        int32_t kind;
        int32_t name;
        uint32_t packed;
    };

    explicit DynamicPropertySheet(MemLabelId label);

    // The value's byte offset; entry is the index in the sheet's own list, -1 for a dynamic
    // entry. Flags bit 1 (kShaderPropFlagIsNew) always appends.
    uint32_t FindOrAddProperty(int32_t name, int32_t kind, uint32_t size, uint32_t flags, int32_t& entry);
    // Colour-flagged values are linearised in linear colour space; flags 2 store as given.
    void SetVector(int32_t name, const Vector4f& value, uint32_t flags);
    bool HasDynamicProperties() const { return !m_Dynamic.empty(); }
    const dynamic_array<DynamicEntry>& GetDynamicEntries() const { return m_Dynamic; }
    // Both lists and the values emptied.
    void ClearAll();

private:
    dynamic_array<DynamicEntry> m_Dynamic;
};

// Writes built-in vectors into the device's built-in values and, as dynamic entries, into the
// sheet (every write appends).
class BuiltinOverrideWriter
{
public:
    explicit BuiltinOverrideWriter(GfxDevice& device, MemLabelId label);
    void SetBuiltinVector(int index, const Vector4f& value);
    DynamicPropertySheet& GetSheet() { return m_Sheet; }
    const DynamicPropertySheet& GetSheet() const { return m_Sheet; }

private:
    GfxDevice& m_Device;
    DynamicPropertySheet m_Sheet;
};
