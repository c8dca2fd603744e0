#pragma once
// Chunk-grid arithmetic the tile layers and the colour channel share. Sizes come from stored
// data: a size or chunk size that is not positive gives no chunks, and a grid past the kit's
// bounds (KitSizeBounds.h) is refused before anything is allocated.
#include <cstdint>
#include <limits>
#include <string>

namespace Pennaro
{
namespace TileGrid
{
// ceil(size / chunkSize), 0 for a non-positive size or chunk size.
inline int32_t ChunkCount(int32_t size, int32_t chunkSize)
{
    if (size <= 0 || chunkSize <= 0)
        return 0;
    return static_cast<int32_t>((int64_t(size) + chunkSize - 1) / chunkSize);
}

// A list index computed wide from stored sizes: an index past any list stays past it (and is
// refused by the list) instead of wrapping round.
inline int32_t Index(int64_t index)
{
    if (index < 0)
        return -1;
    return index > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(index);
}

// Empty when columns x rows chunks of chunkWidth x chunkHeight tiles stay within a layer's and a
// chunk's cells (a grid without chunks always does), else why not.
std::string GridRefusal(int32_t columns, int32_t rows, int32_t chunkWidth, int32_t chunkHeight);
// Empty when one chunk of chunkWidth x chunkHeight tiles can be given storage, else why not.
std::string ChunkRefusal(int32_t chunkWidth, int32_t chunkHeight);
// Raises ArgumentOutOfRangeException "<owner>: <refusal>" for a non-empty refusal.
void Require(const char* owner, const std::string& refusal);
} // namespace TileGrid
} // namespace Pennaro
