/*
 * Stores patch records in one array per table and keeps a running element total beside each value
 * table. Append merges another set while rebasing its offsets, and the size queries then work from
 * the record counts and totals without walking the records.
 */
#include "Runtime/GfxDevice/GfxDisplayListPatches.h"

GfxDisplayListPatches::GfxDisplayListPatches(MemLabelId label)
    : values{dynamic_array<GfxValuePatch>(label), dynamic_array<GfxValuePatch>(label), dynamic_array<GfxValuePatch>(label)}
    , textures(label)
    , integers(label)
{
}

void GfxDisplayListPatches::Clear()
{
    for (int table = 0; table < kValueTableCount; ++table)
    {
        values[table].clear();
        valueTotals[table] = 0;
    }
    textures.clear();
    integers.clear();
}

void GfxDisplayListPatches::Append(const GfxDisplayListPatches& other, uint64_t base)
{
    for (int table = 0; table < kValueTableCount; ++table)
    {
        for (GfxValuePatch patch : other.values[table])
        {
            // The loop variable is a copy, so other keeps its own offsets: a record at 32 appended
            // with base 100 lands at 132.
            patch.offset += base;
            values[table].push_back(patch);
        }
        valueTotals[table] += other.valueTotals[table];
    }
    for (GfxTexturePatch patch : other.textures)
    {
        patch.offset += base;
        textures.push_back(patch);
    }
    for (GfxIntegerPatch patch : other.integers)
    {
        patch.offset += base;
        integers.push_back(patch);
    }
}

size_t GfxDisplayListPatches::GetRecordCount(int table) const
{
    if (table < kValueTableCount)
        return values[table].size();
    return table == kTextures ? textures.size() : integers.size();
}

uint64_t GfxDisplayListPatches::GetValueBytes(int table) const
{
    // The total counts array elements, not records: two vector slots of array sizes 1 and 3 take 4
    // * 16 = 64 bytes.
    if (table < kValueTableCount)
        return valueTotals[table] * ElementSize(table);
    return table == kTextures ? uint64_t(textures.size()) * 16u : uint64_t(integers.size()) * 4u;
}
