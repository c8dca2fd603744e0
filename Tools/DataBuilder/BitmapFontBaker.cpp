/*
 * Rasterises a set of characters with FreeType into one coverage page and hands the glyph table to
 * the kit's font. BakeBitmapFont works in passes: it renders each glyph into its own buffer,
 * places the rectangles in rows, sizes the page from the last row, copies the pixels in, and then
 * collects kerning. FillBitmapFont copies the metrics and kerning afterwards; the coverage, line
 * height and ascender stay in BakedFont for the caller to use.
 */
#include "Tools/DataBuilder/BitmapFontBaker.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kPageWidth = 256;
// A texel between glyphs, so that sampling at an edge never reads a neighbour.
constexpr int32_t kGap = 1;

// Releases FreeType on every return path. The face goes first, because FT_Done_FreeType also
// destroys the library's faces and would leave the pointer dangling.
struct FaceOwner
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FaceOwner()
    {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

// FreeType gives these metrics in 64ths of a pixel. Adding 32, half a pixel, before the shift
// rounds to nearest: 100 (1.56 pixels) gives 132 >> 6 = 2.
int32_t RoundedPixels(FT_Pos value)
{
    return int32_t((value + 32) >> 6);
}

int32_t NextPowerOfTwo(int32_t value)
{
    int32_t p = 1;
    while (p < value && p < (1 << 14))
        p <<= 1;
    return p;
}
} // namespace

uint8_t BakedFont::CoverageFromBottom(int32_t x, int32_t y) const
{
    // Anything outside the page counts as uncovered, which also covers a font not yet baked, whose
    // page is 0 by 0.
    if (x < 0 || y < 0 || x >= pageWidth || y >= pageHeight)
        return 0;
    return coverage[size_t(pageHeight - 1 - y) * size_t(pageWidth) + size_t(x)];
}

bool BakeBitmapFont(const char* path, int32_t pixelSize, const std::u16string& codes, BakedFont& out, std::string& error)
{
    // Glyphs are added only after the last check that can fail, so a refused bake leaves the list
    // empty and not holding an earlier font's.
    out = BakedFont{};
    if (pixelSize < 1 || pixelSize > 256)
    {
        error = "a bitmap font's pixel size must be 1 to 256, not " + std::to_string(pixelSize);
        return false;
    }
    FaceOwner owner;
    if (FT_Init_FreeType(&owner.library) != 0 || FT_New_Face(owner.library, path, 0, &owner.face) != 0)
    {
        error = std::string("FreeType cannot open the font face ") + path;
        return false;
    }
    FT_Face face = owner.face;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0)
    {
        error = std::string("FreeType cannot size the face ") + path + " to " + std::to_string(pixelSize) + " pixels";
        return false;
    }
    out.pixelSize = pixelSize;
    out.ascender = RoundedPixels(face->size->metrics.ascender);
    out.lineHeight = RoundedPixels(face->size->metrics.height);

    // Each glyph rendered once, then placed in rows.
    struct Rendered
    {
        BakedGlyph glyph;
        std::vector<uint8_t> pixels;
    };
    std::vector<Rendered> rendered;
    std::u16string baked;
    for (char16_t code : codes)
    {
        // A repeated character is baked once, at its first place in the set.
        if (baked.find(code) != std::u16string::npos)
            continue;
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 is the face's missing-glyph shape, which is left out and not drawn in the
        // character's place.
        if (index == 0)
            continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        {
            error = "FreeType cannot render the character " + std::to_string(int(code)) + " of " + path;
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Rendered r;
        // bitmap_top counts up from the baseline, while offsetY counts down from the line's top:
        // with an ascender of 15 and a top of 12, the glyph starts 3 rows down.
        r.glyph = {int32_t(code), 0, 0, int32_t(bitmap.width), int32_t(bitmap.rows), slot->bitmap_left, out.ascender - slot->bitmap_top,
                   RoundedPixels(slot->advance.x)};
        r.pixels.resize(size_t(bitmap.width) * bitmap.rows);
        // The slot's bitmap is overwritten by the next load, so it is copied now. It goes row by
        // row because FreeType's rows may be padded, while these are packed tight.
        for (unsigned row = 0; row < bitmap.rows; ++row)
            std::memcpy(r.pixels.data() + size_t(row) * bitmap.width, bitmap.buffer + ptrdiff_t(row) * bitmap.pitch, bitmap.width);
        // With a gap on each side the widest glyph that fits is 254 texels. The placement below
        // relies on this, since a new row must be able to take any glyph.
        if (r.glyph.width + 2 * kGap > kPageWidth)
        {
            error = "a glyph of " + std::string(path) + " is wider than its page at " + std::to_string(pixelSize) + " pixels";
            return false;
        }
        rendered.push_back(std::move(r));
        baked += code;
    }
    int32_t x = kGap, y = kGap, rowHeight = 0;
    for (Rendered& r : rendered)
    {
        // Glyphs keep their input order. Three of width 100 go to x = 1 and x = 102, and the
        // third, needing 203 + 100 + 1 = 304, opens a new row; after a row 12 high, y moves from 1
        // to 14.
        if (x + r.glyph.width + kGap > kPageWidth)
        {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        r.glyph.x = x;
        r.glyph.y = y;
        x += r.glyph.width + kGap;
        rowHeight = std::max(rowHeight, r.glyph.height);
    }
    out.pageWidth = kPageWidth;
    // rowHeight is that of the last, still open row. With y = 14 and a height of 12 the page needs
    // 27 rows and gets 32.
    out.pageHeight = NextPowerOfTwo(y + rowHeight + kGap);
    out.coverage.assign(size_t(out.pageWidth) * size_t(out.pageHeight), 0);
    for (const Rendered& r : rendered)
    {
        for (int32_t row = 0; row < r.glyph.height; ++row)
            std::memcpy(out.coverage.data() + size_t(r.glyph.y + row) * size_t(out.pageWidth) + size_t(r.glyph.x),
                        r.pixels.data() + size_t(row) * size_t(r.glyph.width), size_t(r.glyph.width));
        out.glyphs.push_back(r.glyph);
    }
    // Tries every ordered pair, as "AV" and "VA" may differ, so the lookups grow with the square
    // of the glyph count. Pairs that round to 0 pixels are not stored.
    if (FT_HAS_KERNING(face))
        for (char16_t previous : baked)
            for (char16_t code : baked)
            {
                FT_Vector delta{};
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, previous), FT_Get_Char_Index(face, code), FT_KERNING_DEFAULT, &delta) == 0)
                    if (const int32_t amount = RoundedPixels(delta.x); amount != 0)
                        out.kerning.push_back({int32_t(previous), int32_t(code), amount});
            }
    return true;
}

void FillBitmapFont(const BakedFont& baked, Oxbel::BitmapFont& font)
{
    font.charSize = baked.pixelSize;
    font.texWidth = baked.pageWidth;
    font.texHeight = baked.pageHeight;
    for (const BakedGlyph& b : baked.glyphs)
    {
        Oxbel::FontGlyph* g = font.GetGlyph(b.code, true);
        g->x = b.x;
        g->y = b.y;
        g->width = b.width;
        g->height = b.height;
        g->offsetX = b.offsetX;
        g->offsetY = b.offsetY;
        g->advance = b.advance;
    }
    // Runs after the glyphs are entered, because a pair is kept on the glyph of its second
    // character, keyed by the one before it.
    for (const BakedKerning& k : baked.kerning)
        if (Oxbel::FontGlyph* g = font.GetGlyph(k.code))
            g->SetKerning(k.previous, k.amount);
}
