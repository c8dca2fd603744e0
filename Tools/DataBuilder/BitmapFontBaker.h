#pragma once
// BitmapFontBaker: a bitmap font baked from a TrueType (or any FreeType) face: each code point of
// a set rasterised at one pixel size into one glyph page (white, coverage as alpha), packed in
// rows into a page 256 texels wide (taller as needed, a power of two), with each glyph's
// rectangle (top-left, page pixels), offset from the pen at the line's top, rounded advance and
// the face's kerning pairs. The kit's bitmap font (BitmapFont of FontGlyphs) is filled from it.
#include <cstdint>
#include <string>
#include <vector>

namespace Oxbel
{
class BitmapFont;
}

struct BakedGlyph
{
    int32_t code;
    // Page pixels, rows from the top.
    int32_t x, y, width, height;
    // From the pen at the line's top: right, and down to the glyph's top row.
    int32_t offsetX, offsetY;
    int32_t advance;
};

struct BakedKerning
{
    int32_t previous, code, amount;
};

struct BakedFont
{
    int32_t pixelSize = 0;
    // Distance between baselines, and the baseline below the line's top (whole pixels).
    int32_t lineHeight = 0;
    int32_t ascender = 0;
    int32_t pageWidth = 0, pageHeight = 0;
    // pageWidth x pageHeight coverage bytes, rows from the top.
    std::vector<uint8_t> coverage;
    std::vector<BakedGlyph> glyphs;
    std::vector<BakedKerning> kerning;

    // The coverage at page texel (x, y) with rows from the bottom (a texture's order).
    uint8_t CoverageFromBottom(int32_t x, int32_t y) const;
};

// The code points (UTF-16, one unit each; a code the face lacks is left out) of the face in
// path at pixelSize (1..256) baked; false with error when FreeType cannot open or render it.
bool BakeBitmapFont(const char* path, int32_t pixelSize, const std::u16string& codes, BakedFont& out, std::string& error);
// The kit's glyph table filled from the baked font (charSize its pixel size, the page's size).
void FillBitmapFont(const BakedFont& baked, Oxbel::BitmapFont& font);
