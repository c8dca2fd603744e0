/*
 * Allocates, frees and reloads the per-texel id array that keeps the albedo dilation inside
 * charts. Create and Destroy pair up on one memory label, while Read swaps the array of an
 * existing mask. After a failed Read the mask can have a size but null ids, so users test m_Ids
 * before they index it.
 */
#include "Runtime/GI/ChartMask.h"

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

ChartMask* ChartMask::Create(int32_t width, int32_t height)
{
    ChartMask* mask = static_cast<ChartMask*>(TRELM_MALLOC(kMemGI, sizeof(ChartMask)));
    if (!mask)
        return nullptr;
    mask->m_Ids = nullptr;
    mask->m_Width = width;
    mask->m_Height = height;
    const int64_t count = int64_t(width) * int64_t(height);
    if (width > 0 && height > 0 && count > 0)
    {
        mask->m_Ids = static_cast<uint32_t*>(TRELM_MALLOC(kMemGI, size_t(count) * sizeof(uint32_t)));
        if (!mask->m_Ids)
        {
            TRELM_FREE(kMemGI, mask);
            return nullptr;
        }
        memset(mask->m_Ids, 0, size_t(count) * sizeof(uint32_t));
    }
    return mask;
}

void ChartMask::Destroy(ChartMask* mask)
{
    if (!mask)
        return;
    TRELM_FREE(kMemGI, mask->m_Ids);
    TRELM_FREE(kMemGI, mask);
}

bool ChartMask::Read(Geo::IGeoStream& stream)
{
    int32_t width = 0, height = 0;
    if (stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1)
        return false;
    if (width < 0 || height < 0)
        return false;
    // Two non-negative int32 sizes give at most (2^31 - 1)^2, so even four times that, the byte
    // count tested below, fits in 64 bits.
    const uint64_t count = uint64_t(width) * uint64_t(height);
    TRELM_FREE(kMemGI, m_Ids);
    m_Ids = nullptr;
    m_Width = width;
    m_Height = height;
    if (count == 0)
        return true;
    // The ids the file claims must lie in it before they are allocated.
    if (count * sizeof(uint32_t) > stream.BytesLeft())
        return false;
    m_Ids = static_cast<uint32_t*>(TRELM_MALLOC(kMemGI, size_t(count) * sizeof(uint32_t)));
    return m_Ids && stream.Read(m_Ids, sizeof(uint32_t), size_t(count)) == size_t(count);
}
