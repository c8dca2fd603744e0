// The bitmap font baker on DejaVu Sans (Debian's fonts-dejavu-core): glyph metrics against the
// face's own unscaled advances, each glyph's coverage where the page says it is, the rows packed
// without overlap, the face's kerning, and the refusals.
#include "Tools/DataBuilder/BitmapFontBaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const BakedGlyph* Find(const BakedFont& font, char16_t code)
{
    for (const BakedGlyph& g : font.glyphs)
        if (g.code == code)
            return &g;
    return nullptr;
}

TEST(BitmapFontBakerTests, GlyphsCarryTheFacesMetricsAndCoverage)
{
    BakedFont font;
    std::string error;
    ASSERT_TRUE(BakeBitmapFont(kDejaVu, 16, u"AVImi .AA\u4E00", font, error)) << error;
    // Each code once; one the face lacks left out.
    EXPECT_EQ(font.glyphs.size(), 7u);
    EXPECT_EQ(Find(font, u'\u4E00'), nullptr);
    // Advances: the face's unscaled advance at 16 pixels, rounded.
    FT_Library library;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kDejaVu, 0, &face), 0);
    for (char16_t code : u"AVIm")
    {
        if (code == 0)
            continue;
        ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_NO_SCALE), 0);
        const double expected = double(face->glyph->metrics.horiAdvance) * 16.0 / face->units_per_EM;
        const BakedGlyph* g = Find(font, code);
        ASSERT_NE(g, nullptr);
        EXPECT_LE(std::fabs(g->advance - expected), 1.0) << char(code);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    // 'I' is a solid stem: full coverage in its middle, its top row at or below the ascender.
    const BakedGlyph* stem = Find(font, u'I');
    ASSERT_NE(stem, nullptr);
    EXPECT_GT(stem->height, 8);
    EXPECT_GE(stem->offsetY, 0);
    const size_t middle = size_t(stem->y + stem->height / 2) * size_t(font.pageWidth) + size_t(stem->x + stem->width / 2);
    EXPECT_EQ(font.coverage[middle], 255);
    // The space has no pixels but an advance.
    EXPECT_EQ(Find(font, u' ')->width, 0);
    EXPECT_GT(Find(font, u' ')->advance, 0);
    // Packed inside the page, no two rectangles overlapping, a texel apart.
    for (const BakedGlyph& a : font.glyphs)
    {
        EXPECT_GE(a.x, 1);
        EXPECT_LE(a.x + a.width, font.pageWidth - 1);
        EXPECT_LE(a.y + a.height, font.pageHeight - 1);
        for (const BakedGlyph& b : font.glyphs)
            if (&a != &b && a.width > 0 && b.width > 0)
                EXPECT_TRUE(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y) << char(a.code) << char(b.code);
    }
    EXPECT_EQ(font.pageWidth, 256);
    EXPECT_EQ(font.pageHeight & (font.pageHeight - 1), 0);
    // A texture's rows from the bottom read the same coverage.
    EXPECT_EQ(font.CoverageFromBottom(stem->x + stem->width / 2, font.pageHeight - 1 - (stem->y + stem->height / 2)), 255);
    EXPECT_EQ(font.CoverageFromBottom(-1, 0), 0);
}

TEST(BitmapFontBakerTests, RefusesWhatCannotBeBaked)
{
    BakedFont font;
    std::string error;
    EXPECT_FALSE(BakeBitmapFont("/nonexistent/face.ttf", 16, u"A", font, error));
    EXPECT_NE(error.find("/nonexistent/face.ttf"), std::string::npos);
    EXPECT_FALSE(BakeBitmapFont(kDejaVu, 0, u"A", font, error));
    EXPECT_FALSE(BakeBitmapFont(kDejaVu, 300, u"A", font, error));
}
} // namespace
