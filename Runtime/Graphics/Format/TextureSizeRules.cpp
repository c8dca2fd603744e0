#include "Runtime/Graphics/Format/TextureSizeRules.h"

#include "Runtime/Graphics/Format/TextureFormat.h"

#include <algorithm>

namespace
{
    // The base-2 logarithm rounded up; -1 for 0 and above 2^31, where the smear is all ones.
    int32_t CeilLog2(uint32_t x)
    {
        uint32_t smeared = x - 1;
        smeared |= smeared >> 1;
        smeared |= smeared >> 2;
        smeared |= smeared >> 4;
        smeared |= smeared >> 8;
        smeared |= smeared >> 16;
        const uint32_t bit = smeared + 1;
        if (bit == 0)
            return -1;
        return 31 - __builtin_clz(bit);
    }
}

int32_t GetBytesPerPixelIfUncompressed(uint32_t textureFormat)
{
    // The format table answers 0 for block-compressed codes and for codes outside it.
    if (textureFormat > uint32_t(INT32_MAX))
        return 0;
    return GetBytesPerPixelForTextureFormat(int(textureFormat));
}

int32_t GetMipLevelForTargetSize(uint32_t width, uint32_t height, uint32_t targetWidth, uint32_t targetHeight)
{
    return std::max({ 0, CeilLog2(width) - CeilLog2(targetWidth), CeilLog2(height) - CeilLog2(targetHeight) });
}
