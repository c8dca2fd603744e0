// libFuzzer target: a texture packer's text read whole. Whatever the bytes, the read ends, a
// failure says why, and every sprite's anchor is half its source size. Built with TRELM_FUZZ;
// run by tools/fuzz.
#include "Scripts/Kits/Pennaro/tilemap/PackerText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Pennaro::PackedSheet sheet;
    std::string error;
    const bool read = Pennaro::ReadPackerText(std::string_view(reinterpret_cast<const char*>(data), size), sheet, error);
    if (!read && error.empty())
        __builtin_trap();
    for (const Pennaro::PackedSprite& sprite : sheet.sprites)
        if (sprite.anchorX != sprite.source.width / 2 || sprite.anchorY != sprite.source.height / 2)
            __builtin_trap();
    return 0;
}
