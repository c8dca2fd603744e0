#pragma once
// Where a recorded display list keeps the shader values it must not freeze: the value stream
// writer notes, while a list records, each slot whose value came from the global property sheet
// (by its offset in the recorded bytes and the property's name), and every call of the list
// writes the current values of the sheet it is called with over those slots, found by name (the
// called sheet's layout may differ from the recording's). Offsets count from the start of the
// stream they were noted in; the recording moves them to the recorded bytes.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// A float, vector or matrix slot of arraySize elements.
struct GfxValuePatch
{
    uint64_t offset;
    int32_t propertyCode;   // the property's name id
    uint32_t arraySize;
};

// A texture binding of the value stream ({unit, sampler index, dimension, texture id}): the
// first three are the program's and kept, the texture id is the sheet's.
struct GfxTexturePatch
{
    uint64_t offset;
    int32_t propertyCode;
    int32_t binding[3];
};

// A buffer handle of the value stream.
struct GfxIntegerPatch
{
    uint64_t offset;
    int32_t propertyCode;
};

struct GfxDisplayListPatches
{
    enum Table { kFloats, kVectors, kMatrices, kTextures, kIntegers, kTableCount };
    static constexpr int kValueTableCount = 3;

    explicit GfxDisplayListPatches(MemLabelId label = kMemGfxThread);

    dynamic_array<GfxValuePatch> values[kValueTableCount]; // floats, vectors, matrices
    dynamic_array<GfxTexturePatch> textures;
    dynamic_array<GfxIntegerPatch> integers;
    uint64_t valueTotals[kValueTableCount] = {};            // the array sizes of each value table

    void Clear();
    // Appends other's records, their offsets moved by base.
    void Append(const GfxDisplayListPatches& other, uint64_t base);
    size_t GetRecordCount(int table) const;
    // The bytes one call's values of the table take: 4, 16 or 64 per element, 16 per texture,
    // 4 per integer.
    uint64_t GetValueBytes(int table) const;
    // The bytes a value slot of a value table takes.
    static uint32_t ElementSize(int table) { return table == kFloats ? 4u : table == kVectors ? 16u : 64u; }
};
