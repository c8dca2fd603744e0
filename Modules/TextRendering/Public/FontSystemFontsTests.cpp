// Faces of installed fonts through the platform's font list and best match (the fake of
// FakeSystemFontsTestSupport.h): a family by name, the " Bold" retry finding the family's bold file, a
// substituted family refused, and a character no face has asking the fallback names through
// the language's to "LastResort", once per name, then the platform's cascade once.
#include "Modules/TextRendering/Public/DynamicFontFreeType.h"
#include "Modules/TextRendering/Public/FakeSystemFontsTestSupport.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

#include "TestSupport/TextRendering/NamedTestFonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

using TextRendering::Font;
using TextRendering::FontImpl;
using TextRendering::GlyphBitmap;

namespace
{
class FontSystemFontsTests : public ::testing::Test
{
protected:
    Font& NamedFont(const char* name) { return m_Fonts.Named(name); }

    static bool Asked(size_t from, const char* family, int style)
    {
        const std::vector<FakeFontQuestion>& questions = FakeFontQuestions();
        for (size_t i = from; i < questions.size(); ++i)
            if (questions[i].family == family && questions[i].style == style)
                return true;
        return false;
    }

    NamedTestFonts m_Fonts;
};
}

TEST_F(FontSystemFontsTests, InstalledFamilyIsFoundByName)
{
    Font& font = NamedFont("DejaVu Sans");
    TextRendering::SetupFontFacesFromMemory(font);
    EXPECT_GT(font.GetAscent(), 10.0f);
    EXPECT_GT(font.GetLineSpacing(), font.GetAscent());
    GlyphBitmap glyph;
    EXPECT_TRUE(TextRendering::RenderGlyphBitmap(font, 'Q', 16, 0, 1, glyph));
    EXPECT_GT(glyph.width, 0);
    FT_FaceRec_* face = nullptr;
    ASSERT_TRUE(font.GetImpl().GetFaces().Find(TextRendering::FontFaceKey{"DejaVu Sans", 0}, face));
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->family_name, "DejaVu Sans");
}

TEST_F(FontSystemFontsTests, BoldSuffixFindsTheFamilysBoldFace)
{
    Font& font = NamedFont("DejaVu Sans Bold");
    GlyphBitmap glyph;
    ASSERT_TRUE(TextRendering::RenderGlyphBitmap(font, 'A', 16, 0, 1, glyph));
    // The full name got a substitute of another family, refused; the family with style bold
    // got its bold file.
    EXPECT_TRUE(Asked(0, "DejaVu Sans Bold", 0));
    EXPECT_TRUE(Asked(0, "DejaVu Sans", 1));
    FT_FaceRec_* face = nullptr;
    EXPECT_FALSE(font.GetImpl().GetFaces().Find(TextRendering::FontFaceKey{"DejaVu Sans Bold", 0}, face) && face != nullptr);
    ASSERT_TRUE(font.GetImpl().GetFaces().Find(TextRendering::FontFaceKey{"DejaVu Sans", 1}, face));
    ASSERT_NE(face, nullptr);
    EXPECT_NE(face->style_flags & FT_STYLE_FLAG_BOLD, 0);
}

TEST_F(FontSystemFontsTests, MissingCharacterAsksEveryFallbackNameOnce)
{
    Font& font = NamedFont("Nowhere Sans");
    GlyphBitmap glyph;
    // DejaVu Sans has no CJK ideographs; neither has any face the names reach.
    EXPECT_TRUE(TextRendering::RenderGlyphBitmap(font, 0x4E00, 16, 0, 1, glyph));
    EXPECT_TRUE(glyph.replacement);
    EXPECT_TRUE(Asked(0, "Nowhere Sans", 0));
    EXPECT_TRUE(Asked(0, "Nirmala UI", 0));
    EXPECT_TRUE(Asked(0, "Fake Fallback", 0));
    EXPECT_TRUE(Asked(0, "LastResort", 0));
    const std::vector<FakeFontQuestion>& questions = FakeFontQuestions();
    size_t fake = questions.size(), last = questions.size();
    for (size_t i = 0; i < questions.size(); ++i)
    {
        if (questions[i].family == "Fake Fallback" && fake == questions.size())
            fake = i;
        if (questions[i].family == "LastResort" && last == questions.size())
            last = i;
    }
    EXPECT_LT(fake, last);
    // Then the cascade, once: what the first name's finds nowhere no other name's can find.
    size_t cascades = 0;
    for (const FakeFontQuestion& question : questions)
        cascades += question.family.rfind(kCascade, 0) == 0;
    EXPECT_EQ(cascades, 1u);
    EXPECT_TRUE(Asked(0, (std::string(kCascade) + "Arial").c_str(), 0));
    // Missing fonts are remembered: another character asks the cascade alone, once; the same
    // character again asks nothing.
    const size_t asked = questions.size();
    EXPECT_TRUE(TextRendering::RenderGlyphBitmap(font, 0x4E01, 16, 0, 1, glyph));
    EXPECT_TRUE(glyph.replacement);
    ASSERT_EQ(FakeFontQuestions().size(), asked + 1);
    EXPECT_EQ(FakeFontQuestions().back().family, std::string(kCascade) + "Arial");
    EXPECT_TRUE(TextRendering::RenderGlyphBitmap(font, 0x4E01, 16, 0, 1, glyph));
    EXPECT_EQ(FakeFontQuestions().size(), asked + 1);
}

TEST_F(FontSystemFontsTests, TheCascadesFontUnderAnotherNameOfItsFamilyIsFoundByItsFile)
{
    Font& font = NamedFont("Nowhere Sans");
    GlyphBitmap glyph;
    ASSERT_TRUE(TextRendering::RenderGlyphBitmap(font, int32_t(kCascadeCharacter), 16, 0, 1, glyph));
    EXPECT_FALSE(glyph.replacement);
    EXPECT_GT(glyph.width, 0);
    FT_FaceRec_* face = nullptr;
    ASSERT_TRUE(font.GetImpl().GetFaces().Find(TextRendering::FontFaceKey{"DejaVu Sans", 0}, face));
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(face->family_name, "DejaVu Sans");
}
