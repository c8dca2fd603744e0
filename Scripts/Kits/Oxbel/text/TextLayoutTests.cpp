// The text layout engine over a font of known glyphs (TextTestSupport.h: cells 8 x 12 offset
// (1, 2), advance 10): glyph metrics and the derived values, dynamic fonts through a double of
// the seam, line breaking, printing (vertices, texture coordinates and colours compared
// exactly), alignment, measuring and hit testing.
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/TextTestSupport.h"

#include <string>
#include <vector>

namespace TextLayoutTest
{
using namespace Oxbel;
using OxbelTest::Text;
using OxbelTest::Utf8;
using T = OxbelText;

class TextLayoutTests : public OxbelTest::OxbelFixture
{
protected:
    // The installed seam, put back after a test installed its double.
    DynamicFontCalls m_SavedFontCalls = GetDynamicFontCalls();
    void SetUp() override
    {
        OxbelFixture::SetUp();
        font = OxbelTest::NewGridFont("grid");
        OxbelTest::ResetLayout();
        T::SetBitmapFont(FontRef::Of(font));
        T::Refresh();
        verts = VertexList::New();
        uvs = UVList::New();
        cols = ColorsList::New();
    }
    void TearDown() override
    {
        GetDynamicFontCalls() = m_SavedFontCalls;
        OxbelTest::ResetLayout();
        TE::Object::DestroyImmediate(font);
        OxbelFixture::TearDown();
    }
    static Tarnix::String* U16(const std::u16string& text) { return Tarnix::String::NewUtf16(text.data(), int32_t(text.size())); }
    std::string Broken(const char* text, bool& fits, bool keep = false, bool ellipsis = false)
    {
        Tarnix::String* out = nullptr;
        fits = T::BreakLines(Text(text), out, keep, false, ellipsis);
        return Utf8(out);
    }
    std::vector<float> Xs() const
    {
        std::vector<float> xs;
        for (int32_t i = 0; i < verts->Count(); ++i)
            xs.push_back((*verts)[i].x);
        return xs;
    }

    UIFontAsset* font = nullptr;
    VertexList* verts = nullptr;
    UVList* uvs = nullptr;
    ColorsList* cols = nullptr;
};

TEST_F(TextLayoutTests, GlyphMetricsFollowTheFontsTable)
{
    // A glyph's quadrangle: p0 lower-left, p1 upper-right, below the pen by its offset.
    GlyphQuad* g = T::FetchGlyph('A', 0, 1.0f);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->p0.x, 1.0f);
    EXPECT_EQ(g->p0.y, -14.0f);
    EXPECT_EQ(g->p1.x, 9.0f);
    EXPECT_EQ(g->p1.y, -2.0f);
    // 'A' is cell 33: (10, 32) on the page, its texel rows from the top.
    EXPECT_EQ(g->u0.x, 10.0f);
    EXPECT_EQ(g->u0.y, 44.0f);
    EXPECT_EQ(g->u2.x, 18.0f);
    EXPECT_EQ(g->u2.y, 32.0f);
    // Kerning moves the quadrangle and the advance; scale multiplies both.
    g = T::FetchGlyph('V', 'A', 2.0f);
    EXPECT_EQ(g->p0.x, -2.0f);
    EXPECT_EQ(g->advance, 16.0f);
    EXPECT_EQ(T::GlyphAdvance('V', 'A', 1.0f), 8.0f);
    // The thin space uses the space's glyph: always half in the quad, halved in the advance only
    // after another character.
    EXPECT_EQ(T::FetchGlyph(0x2009, 0, 1.0f)->advance, 5.0f);
    EXPECT_EQ(T::GlyphAdvance(0x2009, 0, 1.0f), 10.0f);
    EXPECT_EQ(T::GlyphAdvance(0x2009, 'a', 1.0f), 5.0f);
    // A missing glyph and no font answer nothing.
    EXPECT_EQ(T::FetchGlyph(0x4E00, 0, 1.0f), nullptr);
    EXPECT_EQ(T::GlyphAdvance(0x4E00, 0, 1.0f), 0.0f);
    T::SetBitmapFont(FontRef{});
    EXPECT_EQ(T::FetchGlyph('A', 0, 1.0f), nullptr);
    EXPECT_TRUE(T::UsesDynamicFont());
    for (int32_t ch : {0x20, 0x2009, 0x200A, 0x200B})
        EXPECT_TRUE(T::IsSpaceLike(ch)) << ch;
    EXPECT_FALSE(T::IsSpaceLike(0xA0));
}

TEST_F(TextLayoutTests, RefreshDerivesSizesAndSymbols)
{
    T::fontSize = 16;
    T::densityScale = 2.0f;
    T::fontScale = 0.5f;
    T::charSpacing = 2.0f;
    T::lineSpacing = 4.0f;
    T::symbolMode = SymbolMode::Plain;
    T::Refresh();
    EXPECT_EQ(T::pixelSize, 8);
    EXPECT_EQ(T::advanceGap, 1.0f);
    EXPECT_EQ(T::lineAdvance, 10.0f);
    EXPECT_FALSE(T::symbolsEnabled) << "symbols need markup on";
    T::parseMarkup = true;
    T::Refresh();
    EXPECT_TRUE(T::symbolsEnabled);
    // Halves to even: 18 / 4 = 4.5.
    T::fontSize = 18;
    T::densityScale = 4.0f;
    T::Refresh();
    EXPECT_EQ(T::pixelSize, 4);
}

// The seam's double: a dynamic font whose ')' sits at y 0 (so 'A' gives the baseline), glyphs
// 6 x 10 at y 2 advancing 7, requested sizes recorded.
namespace
{
TE::Object* g_DynamicFont = nullptr;
std::vector<int32_t> g_RequestedSizes;
}

TEST_F(TextLayoutTests, DynamicGlyphsComeThroughTheSeamAtThePixelSize)
{
    g_DynamicFont = font;
    g_RequestedSizes.clear();
    DynamicFontCalls& calls = GetDynamicFontCalls();
    calls.isDynamicFont = [](TE::Object* o) { return o == g_DynamicFont; };
    calls.requestCharacters = [](TE::Object*, Tarnix::String*, int32_t size, int32_t) { g_RequestedSizes.push_back(size); };
    calls.characterInfo = [](TE::Object*, char16_t ch, int32_t, int32_t, DynamicCharacter& out) {
        if (ch == u'?')
            return false;
        out = DynamicCharacter{0, 6, ch == u')' ? 0 : 2, 12, 7, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}};
        return true;
    };
    T::SetBitmapFont(FontRef{});
    T::SetDynamicFont(font);
    T::fontSize = 16;
    T::densityScale = 2.0f;
    T::Refresh();
    // 'A' (y0 2, y1 12) at pixel size 8: round(2 + (8 - 2 + 12) / 2) = 11.
    EXPECT_EQ(T::baselineOffset, 11.0f);
    EXPECT_EQ(g_RequestedSizes, (std::vector<int32_t>{8, 8}));
    GlyphQuad* g = T::FetchGlyph('x', 0, 1.0f);
    ASSERT_NE(g, nullptr);
    // Doubled back to layout units by the density.
    EXPECT_EQ(g->p0.x, 0.0f);
    EXPECT_EQ(g->p1.x, 12.0f);
    EXPECT_EQ(g->p0.y, -18.0f);
    EXPECT_EQ(g->p1.y, 2.0f);
    EXPECT_EQ(g->advance, 14.0f);
    EXPECT_EQ(g->channel, 0);
    EXPECT_EQ(T::GlyphAdvance('x', 0, 1.0f), 14.0f);
    EXPECT_EQ(T::FetchGlyph('?', 0, 1.0f), nullptr);
    // Without requesting the baseline stays.
    T::baselineOffset = 3.0f;
    T::Refresh(false);
    EXPECT_EQ(T::baselineOffset, 3.0f);
}

TEST_F(TextLayoutTests, BreakLinesWrapsCutsAndReports)
{
    struct Case
    {
        const char* what;
        std::u16string text;
        int32_t fitChars;
        int32_t lineLimit;
        bool keep;
        bool ellipsis;
        std::u16string expected;
        bool fits;
    };
    const Case cases[] = {
        {"two words in six characters", u"abc def", 6, 0, false, false, u"abc\ndef", true},
        {"keeping the character count", u"abc def", 6, 0, true, false, u"abc\ndef", true},
        {"a word wider than the region", u"abcdefgh", 5, 0, false, false, u"abcde\nfgh", false},
        {"Japanese without spaces breaks anywhere", u"\u65E5\u672C\u8A9E\u65E5", 3, 0, false, false, u"\u65E5\u672C\u8A9E\n\u65E5", true},
        {"one line of two: the first", u"ab\ncd", 10, 1, false, false, u"ab", true},
        {"one line that overflows is cut", u"abcdefgh", 5, 1, false, false, u"abcde", false},
        {"the ellipsis after the last fitting character", u"abcdefghij", 7, 1, false, true, u"abc...", true},
        {"a line feed on the last allowed line ends it", u"ab\ncd\nef", 10, 2, false, false, u"ab\ncd", true},
        {"spaces before a wrapped word are dropped", u"ab   cd", 4, 0, false, false, u"ab  \ncd", true},
        {"an empty text lays out as its stand-in", u"", 4, 0, false, false, u" ", true},
    };
    for (const Case& c : cases)
    {
        T::fitWidth = c.fitChars * OxbelTest::kGridAdvance;
        T::lineLimit = c.lineLimit;
        T::Refresh();
        Tarnix::String* out = nullptr;
        const bool fits = T::BreakLines(U16(c.text), out, c.keep, false, c.ellipsis);
        EXPECT_EQ(Utf8(out), Utf8(U16(c.expected))) << c.what;
        EXPECT_EQ(fits, c.fits) << c.what;
        if (c.keep)
            EXPECT_EQ(out->GetLength(), int32_t(c.text.size())) << c.what;
    }
    // No room at all: nothing, and false.
    bool fits = true;
    T::fitWidth = 0;
    EXPECT_EQ(Broken("abc", fits), "");
    EXPECT_FALSE(fits);
    T::fitWidth = 100;
    T::fitHeight = 10;
    EXPECT_EQ(Broken("abc", fits), "") << "less than one line high";
    EXPECT_FALSE(fits);
}

TEST_F(TextLayoutTests, BreakLinesCarriesColoursOverLines)
{
    T::parseMarkup = true;
    T::symbolMode = SymbolMode::Plain;
    T::fitWidth = 30;
    T::Refresh();
    Tarnix::String* out = nullptr;
    EXPECT_TRUE(T::BreakLines(Text("[FF0000]ab cd"), out, true));
    // Each line closes what is open and the next opens it again, bottom first.
    EXPECT_EQ(Utf8(out), "[FFFFFF][FF0000]ab[-][-]\n[FFFFFF][FF0000]cd[-]");
}

TEST_F(TextLayoutTests, FitOffsetFindsTheTailThatFits)
{
    T::fitWidth = 30;
    EXPECT_EQ(T::FitOffset(Text("ab")), 0);
    EXPECT_EQ(T::FitOffset(Text("abcdef")), 3);
    EXPECT_EQ(Utf8(T::TailThatFits(Text("abcdef"))), "def");
    EXPECT_EQ(T::FitOffset(Text("")), 0);
}

TEST_F(TextLayoutTests, PrintGlyphsWritesQuadrangles)
{
    T::PrintGlyphs(Text("Ab"), verts, uvs, cols);
    ASSERT_EQ(verts->Count(), 8);
    ASSERT_EQ(uvs->Count(), 8);
    ASSERT_EQ(cols->Count(), 8);
    // Bottom-left, top-left, top-right, bottom-right; the second glyph one advance on.
    const float expected[8][2] = {{1, -14}, {1, -2}, {9, -2}, {9, -14}, {11, -14}, {11, -2}, {19, -2}, {19, -14}};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ((*verts)[i].x, expected[i][0]) << i;
        EXPECT_EQ((*verts)[i].y, expected[i][1]) << i;
        EXPECT_EQ((*verts)[i].z, 0.0f) << i;
    }
    // Texels into the whole texture: 'A' at (10, 32) of 256, rows from the top.
    EXPECT_EQ((*uvs)[0].x, 10.0f / 256.0f);
    EXPECT_EQ((*uvs)[0].y, 1.0f - 44.0f / 256.0f);
    EXPECT_EQ((*uvs)[1].y, 1.0f - 32.0f / 256.0f);
    EXPECT_EQ((*uvs)[2].x, 18.0f / 256.0f);
    EXPECT_TRUE((*cols)[5] == (TE::Color{1, 1, 1, 1}));
    // A second line one line advance lower; an empty text adds nothing.
    verts->Clear();
    T::PrintGlyphs(Text("a\nb"), verts, nullptr, nullptr);
    ASSERT_EQ(verts->Count(), 8);
    EXPECT_EQ((*verts)[4].x, 1.0f);
    EXPECT_EQ((*verts)[4].y, -30.0f);
    T::PrintGlyphs(Text(""), verts, nullptr, nullptr);
    EXPECT_EQ(verts->Count(), 8);
}

TEST_F(TextLayoutTests, MarkupStylesBecomeGeometry)
{
    T::parseMarkup = true;
    T::Refresh();
    // Underline: the space gets a quadrangle and a bar, so the bar runs on.
    T::PrintGlyphs(Text("[u]a b"), verts, uvs, cols);
    ASSERT_EQ(verts->Count(), 24);
    EXPECT_EQ((*verts)[4].x, 0.0f) << "the bar under a from the pen";
    EXPECT_EQ((*verts)[6].x, 10.0f);
    EXPECT_EQ((*verts)[12].x, 10.0f) << "the bar under the space starts where the last ended";
    EXPECT_EQ((*verts)[14].x, 20.0f);
    EXPECT_EQ(uvs->Count(), 24);
    // [b]x[/b]: four offset copies.
    verts->Clear(), uvs->Clear(), cols->Clear();
    T::PrintGlyphs(Text("[b]x[/b]"), verts, uvs, cols);
    EXPECT_EQ(verts->Count(), 16);
    EXPECT_EQ(uvs->Count(), 16);
    EXPECT_EQ(cols->Count(), 16);
    EXPECT_EQ((*verts)[0].x, 1.0f + T::boldOffsets[0]);
    EXPECT_EQ((*verts)[12].y, -14.0f + T::boldOffsets[7]);
    // Sub- and superscript at size 20: 8 lower, 1 higher (at three quarters the size).
    T::fontSize = 20;
    T::Refresh();
    verts->Clear();
    T::PrintGlyphs(Text("[sub]a[/sub][sup]a"), verts, nullptr, nullptr);
    ASSERT_EQ(verts->Count(), 8);
    EXPECT_EQ((*verts)[1].y, -2.0f * 0.75f - 8.0f);
    EXPECT_EQ((*verts)[5].y, -2.0f * 0.75f + 1.0f);
    // Italic slants the top right and the bottom left by a tenth of the height.
    verts->Clear();
    T::PrintGlyphs(Text("[i]a"), verts, nullptr, nullptr);
    EXPECT_FLOAT_EQ((*verts)[0].x, 1.0f - 1.2f);
    EXPECT_FLOAT_EQ((*verts)[1].x, 1.0f + 1.2f);
}

TEST_F(TextLayoutTests, ColoursFromMarkupChannelsAndGradients)
{
    T::parseMarkup = true;
    T::baseColor = {1, 1, 1, 0.5f};
    T::Refresh();
    T::PrintGlyphs(Text("[FF0000]a[-]b"), verts, nullptr, cols);
    EXPECT_TRUE((*cols)[0] == (TE::Color{1, 0, 0, 0.5f}));
    EXPECT_TRUE((*cols)[4] == (TE::Color{1, 1, 1, 0.5f}));
    // A packed glyph on channel 4 (red).
    T::baseColor = {1, 1, 1, 1};
    cols->Clear();
    T::PrintGlyphs(U16(u"\u00A4"), verts, nullptr, cols);
    ASSERT_EQ(cols->Count(), 4);
    EXPECT_TRUE((*cols)[0] == (TE::Color{1.0f, 0.49f, 0.49f, 0.49f}));
    // A gradient by height: the glyph spans 14 .. 2 below the top of a 16 line.
    T::useGradient = true;
    T::bottomColor = {0, 0, 0, 1};
    T::topColor = {1, 1, 1, 1};
    cols->Clear();
    T::PrintGlyphs(Text("a"), verts, nullptr, cols);
    EXPECT_FLOAT_EQ((*cols)[0].r, 2.0f / 16.0f);
    EXPECT_FLOAT_EQ((*cols)[1].r, 14.0f / 16.0f);
    EXPECT_FLOAT_EQ((*cols)[3].r, 2.0f / 16.0f);
}

TEST_F(TextLayoutTests, AlignLinePlacesFinishedLines)
{
    auto line = [&](float printed) {
        verts->Clear();
        for (float x : {0.0f, 10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f})
            verts->Add({x, 0, 0});
        T::AlignLine(verts, 0, printed, 2);
    };
    T::boxWidth = 101;
    T::alignment = LineAlignment::Center;
    line(50.0f);
    EXPECT_EQ((*verts)[0].x, 25.5f) << "51 and 101 both odd: no half step";
    line(51.0f);
    EXPECT_EQ((*verts)[0].x, 25.0f + 0.5f) << "50 even, 101 odd: half a scale more";
    line(200.0f);
    EXPECT_EQ((*verts)[0].x, 0.0f) << "too wide to centre";
    T::alignment = LineAlignment::Right;
    line(40.0f);
    EXPECT_EQ((*verts)[0].x, 61.0f);
    T::alignment = LineAlignment::Justified;
    T::boxWidth = 100;
    line(60.0f);
    EXPECT_EQ(Xs(), (std::vector<float>{0, 10, 20, 30, 40, 50, 60, 70})) << "below 65 %: untouched";
    // Four glyphs 10 wide over 70 stretched to 100: the first stays, the last ends at the edge.
    line(70.0f);
    EXPECT_EQ(Xs(), (std::vector<float>{0, 10, 30, 40, 60, 70, 90, 100}));
}

TEST_F(TextLayoutTests, MeasureTextGivesThePrintedSize)
{
    EXPECT_EQ(T::MeasureText(Text("")).x, 0.0f);
    EXPECT_EQ(T::MeasureText(nullptr).y, 0.0f);
    T::lineSpacing = 4.0f;
    T::Refresh();
    TE::Vector2 size = T::MeasureText(Text("a"));
    EXPECT_EQ(size.x, 10.0f);
    EXPECT_EQ(size.y, 20.0f);
    // Two lines: the wider, with its trailing gap (only the last line's goes).
    T::charSpacing = 1.0f;
    T::Refresh();
    size = T::MeasureText(Text("abc\nd"));
    EXPECT_EQ(size.x, 33.0f);
    EXPECT_EQ(size.y, 40.0f);
    // A glyph past a full line moves to the next.
    T::charSpacing = 0.0f;
    T::fitWidth = 20;
    T::Refresh();
    size = T::MeasureText(Text("abc"));
    EXPECT_EQ(size.x, 20.0f);
    EXPECT_EQ(size.y, 40.0f);
}

TEST_F(TextLayoutTests, CharacterMapsAndHitTests)
{
    auto* indices = IndexList::New();
    T::MapCharactersCoarse(Text("ab"), verts, indices);
    ASSERT_EQ(verts->Count(), 4);
    EXPECT_EQ((*verts)[1].x, 10.0f);
    EXPECT_EQ((*verts)[1].y, -0.5f);
    EXPECT_EQ((*indices)[3], 2);
    // Two points at the same height: the nearer one across.
    EXPECT_EQ(T::FindCharacterNearest(verts, indices, 14.0f, -0.5f), 1);
    EXPECT_EQ(T::FindCharacterNearest(verts, indices, 16.0f, -0.5f), 2);
    verts->Clear(), indices->Clear();
    T::MapCharactersExact(Text("ab\nc"), verts, indices);
    ASSERT_EQ(indices->Count(), 3);
    EXPECT_EQ((*indices)[2], 3);
    EXPECT_EQ((*verts)[4].y, -32.0f);
    EXPECT_EQ(T::FindCharacterExact(verts, indices, 15.0f, -8.0f), 1);
    EXPECT_EQ(T::FindCharacterExact(verts, indices, 5.0f, -20.0f), 3);
    EXPECT_EQ(T::FindCharacterExact(verts, indices, 50.0f, 50.0f), 0);
}

TEST_F(TextLayoutTests, CaretAndSelection)
{
    auto* caret = VertexList::New();
    // No selection: one caret quad, 2 units wide around the pen.
    T::BuildCaretAndSelection(Text("abc"), 1, 1, caret, verts);
    ASSERT_EQ(caret->Count(), 4);
    EXPECT_EQ(verts->Count(), 0);
    EXPECT_EQ((*caret)[0].x, 9.0f);
    EXPECT_EQ((*caret)[2].x, 11.0f);
    EXPECT_EQ((*caret)[1].y, 0.0f);
    EXPECT_EQ((*caret)[0].y, -16.0f);
    // A selection of b and c.
    caret->Clear();
    T::BuildCaretAndSelection(Text("abc"), 1, 3, caret, verts);
    ASSERT_EQ(verts->Count(), 4);
    EXPECT_EQ((*verts)[0].x, 10.0f);
    EXPECT_EQ((*verts)[2].x, 30.0f);
    EXPECT_EQ((*caret)[0].x, 29.0f);
    // Ending at the text's end after a line feed: the 2-unit marker on the empty last line.
    verts->Clear();
    T::BuildCaretAndSelection(Text("ab\n"), 0, 3, nullptr, verts);
    ASSERT_EQ(verts->Count(), 8);
    EXPECT_EQ((*verts)[4].x, 0.0f);
    EXPECT_EQ((*verts)[6].x, 2.0f);
    EXPECT_EQ((*verts)[5].y, -16.0f);
}
} // namespace TextLayoutTest
