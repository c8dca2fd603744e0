// libFuzzer target: launch images from the bundle (PNG bytes) through the decoder. A decoded
// image holds exactly width x height RGBA pixels within the side limit. Built with TRELM_FUZZ;
// run by tools/fuzz.
#include "Platform/UIKit/UIImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIImage* image = UIImage::imageWithPNGData(data, size);
    if (image == nullptr)
        return 0;
    const int width = image->pixelWidth(), height = image->pixelHeight();
    if (width < 1 || height < 1 || width > 16384 || height > 16384 || image->pixels().size() != size_t(width) * size_t(height) * 4u)
        __builtin_trap();
    image->release();
    return 0;
}
