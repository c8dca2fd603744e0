#pragma once
// A GI system's chart id per texel, from its "ecm" file: int32 width, int32 height, then
// width × height uint32 ids. The dilation keeps colours inside their chart with it.

#include <cstdint>

namespace Geo { class IGeoStream; }

struct ChartMask
{
    uint32_t* m_Ids;
    int32_t m_Width;
    int32_t m_Height;

    // Ids allocated when width × height > 0 (GI memory label). Null when that fails.
    static ChartMask* Create(int32_t width, int32_t height);
    static void Destroy(ChartMask* mask);
    // Replaces the contents. A size of 0 texels reads with no ids; a negative size, or more
    // ids than the stream holds, fails before anything is allocated.
    bool Read(Geo::IGeoStream& stream);
};
