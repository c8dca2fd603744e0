#pragma once
// Chunk-grid arithmetic the tile layers and the colour channel share. Sizes come from stored
// data: a size or chunk size that is not positive gives no chunks, and a count that does not fit
// a signed 32-bit value raises ArgumentOutOfRangeException naming the value, before anything is
// allocated.
#include "Platform/Tarnix/Exception.h"

#include <cstdint>
#include <limits>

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

inline int32_t CheckedProduct(int32_t a, int32_t b, const char* name)
{
    const int64_t product = int64_t(a) * int64_t(b);
    if (a < 0 || b < 0 || product > std::numeric_limits<int32_t>::max())
        Tarnix::RaiseNew(Tarnix::ArgumentOutOfRangeException::StaticClass(), name);
    return static_cast<int32_t>(product);
}
} // namespace TileGrid
} // namespace Pennaro
