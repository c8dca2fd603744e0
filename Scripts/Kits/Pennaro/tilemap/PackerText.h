#pragma once
// The texture packer's line-based text: a header ("w" width, "h" height, "~" ends it), then one
// block per sprite ("n" name, "s" region, "o" source rectangle, "r" turned, "~" ends it). Pure
// text handling; the run-time collection builder makes the entries. Any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Pennaro
{
struct PackedRect
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct PackedSprite
{
    std::string name;
    PackedRect region;
    // The "o" rectangle, else the region's size (swapped when turned) at (0, 0).
    PackedRect source;
    bool turned = false;
    // Half the source size in whole pixels, toward zero.
    int32_t anchorX = 0, anchorY = 0;
};

struct PackedSheet
{
    // 0 when the header gives none.
    int32_t width = 0, height = 0;
    std::vector<PackedSprite> sprites;
};

// False, with the reason in error, for a number that is not a whole 32-bit number or an "s" or
// "o" line with fewer than four numbers. Lines end at "\n" (a "\r" before it is dropped); empty
// lines and unknown keys are skipped.
bool ReadPackerText(std::string_view text, PackedSheet& sheet, std::string& error);
} // namespace Pennaro
