// A font's missing glyphs through the platform's font cascade (fontconfig over the fonts
// tools/setup installs, FontFallbackTestMain.cpp): Latin from the font's own family, Armenian
// from the first installed family that has it, CJK likewise, each the same pixels FreeType
// renders from that file; a code point no font has drawn as the replacement box.
#include "Modules/TextRendering/Public/DynamicFontFreeType.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

#include "TestSupport/TextRendering/NamedTestFonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using TextRendering::Font;
using TextRendering::GlyphBitmap;

namespace
{
class FontFallbackTests : public ::testing::Test
{
protected:
    Font& NamedFont(const char* name) { return m_Fonts.Named(name); }

    // The font holds an open face of the family, regular, that has the character.
    static bool HasFaceWith(Font& font, const char* family, int32_t character)
    {
        FT_FaceRec_* face = nullptr;
        return font.GetImpl().GetFaces().Find(TextRendering::FontFaceKey{family, 0}, face) && face != nullptr &&
               FT_Get_Char_Index(face, FT_ULong(character)) != 0;
    }

    NamedTestFonts m_Fonts;
};

// The glyph as FreeType renders it from the file itself at 16 pixels, unhinted: the reference.
std::vector<uint8_t> FreeTypeGlyph(const char* path, long faceIndex, uint32_t character, int& width, int& rows)
{
    std::vector<uint8_t> pixels;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return pixels;
    if (FT_New_Face(library, path, faceIndex, &face) == 0 && FT_Set_Char_Size(face, 0, 16 * 64, 72, 72) == 0 &&
        FT_Load_Char(face, character, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0)
    {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        width = int(bitmap.width);
        rows = int(bitmap.rows);
        for (int y = 0; y < rows; ++y)
            pixels.insert(pixels.end(), bitmap.buffer + y * bitmap.pitch, bitmap.buffer + y * bitmap.pitch + width);
    }
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return pixels;
}

std::vector<uint8_t> Pixels(const GlyphBitmap& glyph)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; glyph.pixels != nullptr && y < glyph.rows; ++y)
        pixels.insert(pixels.end(), glyph.pixels + y * glyph.pitch, glyph.pixels + y * glyph.pitch + glyph.width);
    return pixels;
}
} // namespace

TEST_F(FontFallbackTests, MissingGlyphsComeFromTheFirstInstalledFamilyThatHasThem)
{
    struct Case
    {
        uint32_t character;
        const char* family;
        const char* path;
    };
    // Liberation Sans has Latin but neither Armenian nor CJK; of the fonts here only DejaVu Sans
    // has Armenian, only WenQuanYi Micro Hei (face 0 of its collection) CJK.
    const Case cases[] = {
        {'a', "Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
        {0x0531, "DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {0x4E2D, "WenQuanYi Micro Hei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"},
    };
    Font& font = NamedFont("Liberation Sans");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.character);
        GlyphBitmap glyph;
        ASSERT_TRUE(TextRendering::RenderGlyphBitmap(font, int32_t(c.character), 16, 0, 1, glyph));
        EXPECT_FALSE(glyph.replacement);
        EXPECT_TRUE(HasFaceWith(font, c.family, int32_t(c.character)));
        int width = 0, rows = 0;
        const std::vector<uint8_t> reference = FreeTypeGlyph(c.path, 0, c.character, width, rows);
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(glyph.width, width);
        EXPECT_EQ(glyph.rows, rows);
        EXPECT_EQ(Pixels(glyph), reference);
        int inked = 0;
        for (uint8_t value : reference)
            inked += value > 128;
        EXPECT_GT(inked, 8);
        EXPECT_GT(glyph.advance, 4.0f);
    }
}

TEST_F(FontFallbackTests, ACodePointNoFontHasIsAReplacementBox)
{
    Font& font = NamedFont("Liberation Sans");
    // A private-use code point of plane 16: no font here has it.
    for (int32_t size : {16, 32})
    {
        SCOPED_TRACE(size);
        GlyphBitmap glyph;
        ASSERT_TRUE(TextRendering::RenderGlyphBitmap(font, 0x10FFFD, size, 0, 1, glyph));
        EXPECT_TRUE(glyph.replacement);
        ASSERT_NE(glyph.pixels, nullptr);
        EXPECT_EQ(glyph.width, size / 2);
        ASSERT_GE(glyph.rows, 8);
        const std::vector<uint8_t> box = Pixels(glyph);
        const int w = glyph.width, h = glyph.rows;
        // Ink all round the edge, none in the middle; the box stands on the base line.
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(box[x], 255) << "top " << x;
        for (int y = 0; y < h; ++y)
        {
            EXPECT_EQ(box[y * w], 255) << "left " << y;
            EXPECT_EQ(box[y * w + w - 1], 255) << "right " << y;
        }
        EXPECT_EQ(box[(h / 2) * w + w / 2], 0);
        EXPECT_FLOAT_EQ(glyph.vertY, float(h));
        EXPECT_GT(glyph.advance, float(w));
    }
    // A scale that is no number still gives the smallest box, not a huge or empty one.
    GlyphBitmap glyph;
    ASSERT_TRUE(TextRendering::RenderGlyphBitmap(font, 0x10FFFD, 16, 0, std::numeric_limits<float>::quiet_NaN(), glyph));
    EXPECT_TRUE(glyph.replacement);
    EXPECT_EQ(glyph.width, 3);
    EXPECT_EQ(glyph.rows, 3);
}
