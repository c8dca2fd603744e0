/*
 * Checks stored grid sizes against the kit's cell bounds and words the reason when they do not
 * fit. The refusal functions only return text, empty for an acceptable size; Require turns a
 * non-empty one into an exception.
 */
#include "Scripts/Kits/Pennaro/tilemap/TileGridMath.h"

#include "Platform/Tarnix/Exception.h"
#include "Scripts/Kits/Pennaro/core/KitSizeBounds.h"

namespace Pennaro
{
namespace TileGrid
{
std::string ChunkRefusal(int32_t chunkWidth, int32_t chunkHeight)
{
    const std::string size = std::to_string(chunkWidth) + " x " + std::to_string(chunkHeight);
    if (chunkWidth <= 0 || chunkHeight <= 0)
        return "a chunk of " + size + " tiles holds no cells";
    // Widened before multiplying, as two 32-bit sizes can exceed 32 bits.
    const int64_t cells = int64_t(chunkWidth) * chunkHeight;
    if (cells > kMaxChunkCells)
        return "a chunk of " + size + " tiles is " + std::to_string(cells) + " cells, more than the " + std::to_string(kMaxChunkCells) +
               " one chunk mesh can index";
    return {};
}

std::string GridRefusal(int32_t columns, int32_t rows, int32_t chunkWidth, int32_t chunkHeight)
{
    if (columns <= 0 || rows <= 0)
        return {};
    // Must come before the division below: past this point a chunk has at least one cell.
    if (std::string refused = ChunkRefusal(chunkWidth, chunkHeight); !refused.empty())
        return refused;
    const int64_t chunks = int64_t(columns) * rows;
    const int64_t chunkCells = int64_t(chunkWidth) * chunkHeight;
    // Past the bound in chunks is past it in cells (every chunk holds one); the exact count
    // unless it overflows.
    if (chunks <= kMaxLayerCells && chunks * chunkCells <= kMaxLayerCells)
        return {};
    // Dividing the limit tests for overflow without causing it. For 2147483647 x 2147483647 chunks
    // of 4 cells the product does not fit, so the message gives the chunk count as a lower bound.
    const bool exact = chunks <= std::numeric_limits<int64_t>::max() / chunkCells;
    return std::to_string(columns) + " x " + std::to_string(rows) + " chunks of " + std::to_string(chunkWidth) + " x " + std::to_string(chunkHeight) +
           " tiles are " + (exact ? std::to_string(chunks * chunkCells) : "at least " + std::to_string(chunks)) + " cells, more than the " +
           std::to_string(kMaxLayerCells) + " a layer holds";
}

void Require(const char* owner, const std::string& refusal)
{
    if (!refusal.empty())
        Tarnix::RaiseNew(Tarnix::ArgumentOutOfRangeException::StaticClass(), (std::string(owner) + ": " + refusal).c_str());
}
} // namespace TileGrid
} // namespace Pennaro
