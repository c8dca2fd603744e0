/*
 * Keeps one static set of fallback texture records, which the read and write accessors both reach
 * through the same lookup, so a record written for a dimension and flag is the one later read for
 * them.
 */
#include "Runtime/Shaders/ShaderDefaultTextures.h"

#include "Runtime/Shaders/ShaderImpl/ShaderTextureRecord.h"

namespace ShaderDefaultTextureTable
{
    constexpr int32_t kDimensionCount = 7;
    constexpr int32_t kDimension2DArray = 5;

    struct Records
    {
        ShaderTextureRecord byDimension[kDimensionCount];
        ShaderTextureRecord flagged2D;
        ShaderTextureRecord flagged2DArray;
    };

    Records& Get()
    {
        static Records records;
        return records;
    }

    // The flag is tested first, so a flagged request never reaches byDimension: flagged 3 gives
    // flagged2D, while unflagged 7 or -1 gives record 0.
    ShaderTextureRecord& Find(int32_t dimension, bool flagged)
    {
        Records& records = Get();
        if (flagged)
            return dimension == kDimension2DArray ? records.flagged2DArray : records.flagged2D;
        return records.byDimension[dimension >= 0 && dimension < kDimensionCount ? dimension : 0];
    }
}

const ShaderTextureRecord& GetDefaultTextureForDimension(int32_t dimension, bool flagged)
{
    return ShaderDefaultTextureTable::Find(dimension, flagged);
}

ShaderTextureRecord& GetDefaultTextureForWriting(int32_t dimension, bool flagged)
{
    return ShaderDefaultTextureTable::Find(dimension, flagged);
}

void ResetDefaultTextureRecords()
{
    // Assigns over the records in place, so references handed out earlier stay valid and see the
    // start values.
    ShaderDefaultTextureTable::Get() = ShaderDefaultTextureTable::Records();
}
