// The text geometry builder over a 12-glyph map font made here: the caret codes (colours read
// from the written colour array), measuring against building, line breaks, anchors and texel
// snapping, kerning, the character limit, indices and callers' arrays that are too short.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Logging/LogRecord.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"
#include "Scripts/Kits/Pennaro/text/TextFontsTestSupport.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMeshBuilder.h"
#include "Scripts/Kits/Pennaro/text/pnroTextRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PennaroTextBuilderTest
{
using namespace Pennaro;
using namespace PennaroTextTest;
using PennaroTest::Raised;
using PennaroTest::Text;
using TE::Color32;
using TE::Vector2;
using TE::Vector3;
using Tarnix::Collector;
using Builder = pnroTextMeshBuilder;

// Given to both test fonts as their line step. Being odd, it puts half a line (1.5) between whole
// texels, so a snapped middle offset differs from an unsnapped one.
constexpr float kLine = 3.0f;

// Colours as compared and printed by the tests.
struct Rgba
{
    // Plain ints, so that PrintTo streams numbers.
    int r, g, b, a;
    Rgba(int r, int g, int b, int a) : r(r), g(g), b(b), a(a) {}
    // Implicit, so that Build can push a Color32 straight into a vector of Rgba.
    Rgba(Color32 c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Rgba's namespace;
// elsewhere a failure would print raw bytes.
void PrintTo(const Rgba& c, std::ostream* out)
{
    *out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

const Rgba kWhite = {255, 255, 255, 255};
const Rgba kError = {255, 0, 255, 255};

// What one build wrote, copied out of the arrays from firstVertex on, so index 0 is the first
// glyph's first vertex whatever the offset was. Glyph g owns vertices 4g to 4g + 3: upper left,
// upper right, lower left, lower right. The vectors cover the collapsed cells too; drawn tells
// where the glyphs end.
struct Built
{
    int32_t drawn = 0;
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Vector2> gradientUvs;
    std::vector<Rgba> colours;
};

class pnroTextMeshBuilderTests : public PennaroTest::PennaroFixture
{
protected:
    void SetUp() override
    {
        PennaroFixture::SetUp();
        font = NewWrapped("tiny font")->AddComponent<pnroFontData>();
        font->lineStep = kLine;
        // Below version 2, so anchor offsets are not snapped; the centring check that expects
        // exactly minus half the width relies on this.
        font->fontVersion = 1;
        GiveGlyphMap(font, kMapCodes);
        record = pnroTextRecord::New();
        record->colourCodes = true;
        record->alignment = pnroTextAlignment::AlignTopLeft;
        // The colour state is class-wide: each case starts from the initial values.
        Builder::StaticClass()->EnsureInitialized();
        // Called directly after EnsureInitialized, so colours left by an earlier test are
        // overwritten even when the class is already initialised.
        Builder::Cctor();
    }

    // Runs the calls in the order a caller needs: prepare the shared input, ask for the counts,
    // allocate, build. The arrays hold exactly firstVertex plus the counted vertices, so a count
    // that is too small shows up as a refused build.
    Built Build(const char16_t* text, int32_t firstVertex = 0)
    {
        pnroTextGeometryInput* input = Builder::PrepareInput(record, font, Tarnix::String::NewUtf16(text, int32_t(std::char_traits<char16_t>::length(text))));
        int32_t vertices = 0;
        int32_t indices = 0;
        // The count follows characters, not glyphs: "A^c00F8B" has 8 characters and gets 32
        // vertices if the limit allows it, though only 2 glyphs are drawn.
        Builder::GeometryCounts(input, vertices, indices);
        auto* positions = Tarnix::ArrayOf<Vector3>::New(firstVertex + vertices);
        auto* uvs = Tarnix::ArrayOf<Vector2>::New(firstVertex + vertices);
        auto* gradients = Tarnix::ArrayOf<Vector2>::New(firstVertex + vertices);
        auto* colours = Tarnix::ArrayOf<Color32>::New(firstVertex + vertices);
        Built built;
        built.drawn = Builder::BuildGlyphGeometry(positions, uvs, gradients, colours, firstVertex, input);
        for (int32_t v = firstVertex; v < firstVertex + vertices; ++v)
        {
            built.positions.push_back((*positions)[v]);
            built.uvs.push_back((*uvs)[v]);
            built.gradientUvs.push_back((*gradients)[v]);
            built.colours.push_back((*colours)[v]);
        }
        return built;
    }

    // The same string goes in as the argument and as the shared input's text, so both describe one
    // text.
    Vector2 Measure(const char16_t* text)
    {
        Tarnix::String* string = Tarnix::String::NewUtf16(text, int32_t(std::char_traits<char16_t>::length(text)));
        return Builder::MeasureText(string, Builder::PrepareInput(record, font, string));
    }

    // Messages whose mode matches the mask, in log order; Modes and Messages are read as parallel
    // lists. Tests pass the assert and error masks together because a refusal is an assertion
    // record in one build type and an error in the other.
    std::vector<std::string> Reported(int32_t mask) const
    {
        std::vector<std::string> found;
        for (size_t i = 0; i < log->Count(); ++i)
            if ((log->Modes()[i] & mask) != 0)
                found.push_back(log->Messages()[i]);
        return found;
    }

    pnroFontData* font = nullptr;
    pnroTextRecord* record = nullptr;
};

// The rows share one fixture with no reset between them, so they also show that a build starts
// from white: "A^c12" expects a white A although the row before it left red as the current colour.
TEST_F(pnroTextMeshBuilderTests, CaretCodesColourAndCountTheGlyphs)
{
    struct Case
    {
        const char16_t* text;
        bool codes;
        int32_t drawn;
        // Upper and lower colour of each drawn glyph.
        std::vector<std::pair<Rgba, Rgba>> colours;
        // The upper colour only; after a gradient code it is the first of the two colours.
        Rgba currentAfter;
    };
    // Four-digit colours widen each digit by 17, so 00F8 gives 0, 0, 15 * 17 = 255 and 8 * 17 =
    // 136.
    const Rgba blueAlpha = {0, 0, 255, 136};
    const Rgba red = {255, 0, 0, 255};
    const Rgba blue = {0, 0, 255, 255};
    // A malformed code still consumes its nominal length: "^cZZZZA" draws only the A, in the error
    // colour, and "A^c12" runs past the end of the text. A doubled caret draws one caret, a
    // trailing caret draws nothing, and an unknown letter loses its caret but is drawn itself, so
    // "^xab" gives 3 glyphs. With codes off, "^c0000" is 6 ordinary characters.
    const Case cases[] = {
        {u"A^c00F8B", true, 2, {{kWhite, kWhite}, {blueAlpha, blueAlpha}}, blueAlpha},
        {u"^gF00F00FFX", true, 1, {{red, blue}}, red},
        {u"^cZZZZA", true, 1, {{kError, kError}}, kError},
        {u"^C0000FF80B", true, 1, {{Rgba{0, 0, 255, 128}, Rgba{0, 0, 255, 128}}}, Rgba{0, 0, 255, 128}},
        {u"^GFF0000FF0000FFFFx", true, 1, {{red, blue}}, red},
        {u"A^c12", true, 1, {{kWhite, kWhite}}, kError},
        {u"a^^b", true, 3, {{kWhite, kWhite}, {kWhite, kWhite}, {kWhite, kWhite}}, kWhite},
        {u"ab^", true, 2, {{kWhite, kWhite}, {kWhite, kWhite}}, kWhite},
        {u"^xab", true, 3, {{kWhite, kWhite}, {kWhite, kWhite}, {kWhite, kWhite}}, kWhite},
        {u"^c0000", false, 6, {}, kWhite},
        {u"^3AB", true, 2, {}, kWhite},
    };
    for (const Case& c : cases)
    {
        record->colourCodes = c.codes;
        const Built built = Build(c.text);
        const std::string name(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(c.drawn, built.drawn) << name;
        // Rows with an empty colour list check only the glyph count and the colour left behind.
        for (size_t g = 0; g < c.colours.size(); ++g)
        {
            EXPECT_EQ(c.colours[g].first, built.colours[4 * g]) << name << " glyph " << g;
            EXPECT_EQ(c.colours[g].first, built.colours[4 * g + 1]) << name << " glyph " << g;
            EXPECT_EQ(c.colours[g].second, built.colours[4 * g + 2]) << name << " glyph " << g;
            EXPECT_EQ(c.colours[g].second, built.colours[4 * g + 3]) << name << " glyph " << g;
        }
        EXPECT_EQ(c.currentAfter, Rgba(Builder::currentTopColour)) << name;
    }
}

TEST_F(pnroTextMeshBuilderTests, GlyphQuadsFollowThePenWithTheirTextureCorners)
{
    const Built built = Build(u"AB");
    const float a = StepOf(GlyphOf('A'));
    const float b = StepOf(GlyphOf('B'));
    // Top-left: the first line's pen is one line below the origin.
    const std::vector<Vector3> expected = {{0, 2 - kLine, 0}, {a, 2 - kLine, 0}, {0, -kLine, 0}, {a, -kLine, 0},
                                           {a, 2 - kLine, 0}, {a + b, 2 - kLine, 0}, {a, -kLine, 0}, {a + b, -kLine, 0}};
    for (size_t v = 0; v < expected.size(); ++v)
        EXPECT_EQ(expected[v], built.positions[v]) << v;
    // The test fonts lay their glyphs out in 16 texture columns, so slot i spans i / 16 to (i + 1)
    // / 16.
    const float u0 = GlyphOf('A') / 16.0f;
    const float u1 = (GlyphOf('A') + 1) / 16.0f;
    EXPECT_EQ((std::vector<Vector2>{{u0, 0}, {u1, 0}, {u0, 1}, {u1, 1}}), std::vector<Vector2>(built.uvs.begin(), built.uvs.begin() + 4));

    (*font->glyphMap).Get('A')->turned = true;
    // A turned glyph is stored rotated by a quarter: along the quad's upper edge u stays at u1
    // while v runs from 1 to 0. Only the texture corners change places.
    const Built turned = Build(u"A");
    EXPECT_EQ((std::vector<Vector2>{{u1, 1}, {u1, 0}, {u0, 1}, {u0, 0}}), std::vector<Vector2>(turned.uvs.begin(), turned.uvs.begin() + 4));
}

TEST_F(pnroTextMeshBuilderTests, MeasuresLinesAndTheEmptyText)
{
    // An empty text still takes one line of height.
    EXPECT_EQ((Vector2{0, -kLine}), Measure(u""));
    const Vector2 twoLines = Measure(u"AB\nX");
    // The width is that of the widest line, here AB, not the sum of the lines.
    EXPECT_FLOAT_EQ(StepOf(GlyphOf('A')) + StepOf(GlyphOf('B')), twoLines.x);
    EXPECT_FLOAT_EQ(-2 * kLine, twoLines.y);
    record->lineGap = 1.0f;
    record->glyphScale = {2, 2, 1};
    // The gap is added to both lines, the last included, before the vertical scale: -2 * (3 + 1) *
    // 2 = -16.
    EXPECT_FLOAT_EQ(-2 * (kLine + 1) * 2, Measure(u"A\nB").y);
}

// A measured width is what the build lays out, whatever codes the text holds.
TEST_F(pnroTextMeshBuilderTests, MeasuredWidthIsTheBuiltWidth)
{
    record->alignment = pnroTextAlignment::AlignTopCentre;
    // One text for each way a caret is read: digit, short colour, doubled caret, trailing caret,
    // unknown letter and the long 17-character gradient.
    for (const char16_t* text : {u"^1AB", u"A^cF00FB", u"a^^b", u"ab^", u"^xab", u"^GFF0000FF0000FFFFAB"})
    {
        const std::string name(text, text + std::char_traits<char16_t>::length(text));
        const float measured = Measure(text).x;
        const Built built = Build(text);
        // An assertion that stops the test, because with no glyph drawn the index below would be
        // -1.
        ASSERT_GT(built.drawn, 0) << name;
        const float left = built.positions[0].x;
        // Lower right corner of the last drawn glyph. It matches the measured width only without a
        // letter gap, since measuring also counts the gap after the last glyph.
        const float right = built.positions[4 * built.drawn - 1].x;
        EXPECT_FLOAT_EQ(measured, right - left) << name;
        EXPECT_FLOAT_EQ(-0.5f * measured, left) << name << ": centred";
    }
}

TEST_F(pnroTextMeshBuilderTests, TheCodeSkipIsWhatTheBuildConsumes)
{
    for (const char16_t* rest : {u"c0123", u"C01234567", u"g01234567", u"G0123456789abcdef", u"7", u"x", u"^"})
    {
        Tarnix::String* text = Tarnix::String::NewUtf16(rest, int32_t(std::char_traits<char16_t>::length(rest)));
        // The two functions must agree: measuring skips by one and building advances by the other,
        // so a difference would shift the characters after the code.
        EXPECT_EQ(Builder::InlineCodeSkip(rest[0]), Builder::ApplyInlineCode(text)) << char(rest[0]);
    }
    // This is the case of a caret that ends the text.
    EXPECT_EQ(0, Builder::ApplyInlineCode(Text("")));
}

TEST_F(pnroTextMeshBuilderTests, CentredAndMiddleOffsetsSnapToTexelsFromVersionTwo)
{
    font->texelScale = {1.0f, 1.0f};
    record->alignment = pnroTextAlignment::AlignMiddleCentre;
    // Prepared once for the whole test: the input points at the font and the record, so the
    // changes below are seen through it.
    pnroTextGeometryInput* input = Builder::PrepareInput(record, font, Text("A"));
    struct Case
    {
        int32_t version;
        Vector2 texel;
        float x;
        float y;
    };
    // width 3 -> -1.5; height -3 with a line of 3 -> 1.5 - 3 = -1.5.
    for (const Case& c : {Case{1, {1, 1}, -1.5f, -1.5f}, Case{2, {1, 1}, -2.0f, -2.0f}, Case{2, {0.25f, 0.25f}, -1.5f, -1.5f},
                          Case{2, {0, 0}, -1.5f, -1.5f}})
    {
        font->fontVersion = c.version;
        font->texelScale = c.texel;
        EXPECT_FLOAT_EQ(c.x, Builder::HorizontalAnchorOffset(input, 3.0f)) << c.version << " " << c.texel.x;
        EXPECT_FLOAT_EQ(c.y, Builder::VerticalAnchorOffset(input, -3.0f)) << c.version << " " << c.texel.x;
    }
    record->alignment = pnroTextAlignment::AlignBottomRight;
    EXPECT_FLOAT_EQ(-3.0f, Builder::HorizontalAnchorOffset(input, 3.0f));
    // The first pen is raised by the full height less one line, 6 - 3 = 3, which puts the second
    // line's pen at 0.
    EXPECT_FLOAT_EQ(6.0f - kLine, Builder::VerticalAnchorOffset(input, -6.0f));
    record->alignment = pnroTextAlignment::AlignTopLeft;
    EXPECT_FLOAT_EQ(0.0f, Builder::HorizontalAnchorOffset(input, 3.0f));
    EXPECT_FLOAT_EQ(-kLine, Builder::VerticalAnchorOffset(input, -6.0f));
}

TEST_F(pnroTextMeshBuilderTests, EachLineIsPlacedForTheAlignment)
{
    record->alignment = pnroTextAlignment::AlignBottomRight;
    const Built built = Build(u"AB\nX");
    const float ab = StepOf(GlyphOf('A')) + StepOf(GlyphOf('B'));
    const float x = StepOf(GlyphOf('X'));
    EXPECT_FLOAT_EQ(-ab, built.positions[0].x);
    // Vertex 8 starts the third quad: the line break takes no quad of its own, so X follows B
    // directly. Each line is shifted by its own width, not by the widest.
    EXPECT_FLOAT_EQ(-x, built.positions[8].x);
    // Bottom row: the first line's pen at -height - L = 2L - L, the second a line lower.
    EXPECT_FLOAT_EQ(2 * kLine - kLine, built.positions[2].y);
    EXPECT_FLOAT_EQ(0.0f, built.positions[10].y);
}

TEST_F(pnroTextMeshBuilderTests, KerningAndLetterGapMoveTheNextGlyph)
{
    auto* pairs = Tarnix::ArrayOf<pnroKerningPair*>::New(2);
    for (int32_t k = 0; k < 2; ++k)
    {
        auto* pair = static_cast<pnroKerningPair*>(pnroKerningPair::StaticClass()->NewObject());
        pair->leftCode = 'A';
        pair->rightCode = 'B';
        // Both pairs match A then B; the large second value would show at once if a later entry
        // won or the two were added.
        pair->adjust = k == 0 ? -0.5f : -9.0f;
        Collector::StoreReference(&(*pairs)[k], pair);
    }
    Collector::StoreReference(&font->kerningPairs, pairs);
    const float a = StepOf(GlyphOf('A'));
    EXPECT_FLOAT_EQ(a, Build(u"AB").positions[4].x) << "kerning off";
    record->applyKerning = true;
    record->letterGap = 0.25f;
    EXPECT_FLOAT_EQ(a + 0.25f - 0.5f, Build(u"AB").positions[4].x) << "the first pair in table order";
    // The letter gap follows both glyphs, while the kerning counts once, between them.
    EXPECT_FLOAT_EQ(a + 0.25f - 0.5f + StepOf(GlyphOf('B')) + 0.25f, Measure(u"AB").x);
}

TEST_F(pnroTextMeshBuilderTests, TheCharacterLimitStopsTheTextAndCollapsesTheRest)
{
    record->characterLimit = 3;
    const Built longer = Build(u"ABABAB");
    EXPECT_EQ(3, longer.drawn);
    EXPECT_EQ(12u, longer.positions.size());
    // The limit counts drawn glyphs, not the characters of a code: B is the eighth character, yet
    // it is drawn under a limit of 5. The 5 cells give 20 vertices, of which 8 to 19 are left
    // over.
    record->characterLimit = 5;
    record->colourCodes = true;
    const Built shorter = Build(u"A^cF00FB");
    EXPECT_EQ(2, shorter.drawn);
    for (size_t v = 8; v < 20; ++v)
    {
        EXPECT_EQ((Vector3{0, 0, 0}), shorter.positions[v]) << v;
        EXPECT_EQ((Vector2{0, 0}), shorter.uvs[v]) << v;
        EXPECT_EQ(Rgba(255, 0, 0, 255), shorter.colours[v]) << v << ": the current colours";
    }
}

TEST_F(pnroTextMeshBuilderTests, ANewlineWithoutItsSlotIsDrawnAsGlyphZeroButBreaksTheMeasure)
{
    // A glyph table with slots 0 to 2 only. The newline's code, 10, has no slot, so its effective
    // code is 0 and the build draws glyph 0 instead of breaking the line; measuring tests the
    // character itself and still counts two lines.
    pnroFontData* small = NewWrapped("small font")->AddComponent<pnroFontData>();
    small->lineStep = kLine;
    GiveGlyphTable(small, 3);
    const char16_t text[] = {1, u'\n', 2, 0};
    Tarnix::String* string = Tarnix::String::NewUtf16(text, 3);
    pnroTextGeometryInput* input = Builder::PrepareInput(record, small, string);
    EXPECT_FLOAT_EQ(-2 * kLine, Builder::MeasureText(string, input).y);
    // Larger than the 12 vertices needed; arrays with room to spare are accepted.
    auto* positions = Tarnix::ArrayOf<Vector3>::New(64);
    auto* uvs = Tarnix::ArrayOf<Vector2>::New(64);
    auto* colours = Tarnix::ArrayOf<Color32>::New(64);
    // A null gradient array is accepted for this font.
    EXPECT_EQ(3, Builder::BuildGlyphGeometry(positions, uvs, nullptr, colours, 0, input));
    EXPECT_FLOAT_EQ(0.0f, (*uvs)[4].x) << "glyph 0's texture column";
    EXPECT_FLOAT_EQ(StepOf(1) + StepOf(0), (*positions)[8].x) << "one line";
}

TEST_F(pnroTextMeshBuilderTests, PackedChannelsAndTextureGradients)
{
    font->channelPacked = true;
    font->glyphMap->Get('A')->channelIndex = 2;
    font->glyphMap->Get('B')->channelIndex = 3;
    record->characterLimit = 3;
    Built packed = Build(u"A\nB");
    // In a packed font the vertex colour selects a texture channel instead of carrying the text
    // colour: index 2 gives the red mask, index 3 the alpha mask.
    EXPECT_EQ(Rgba(255, 0, 0, 0), packed.colours[0]);
    EXPECT_EQ(Rgba(0, 0, 0, 255), packed.colours[7]);
    EXPECT_EQ(Rgba(0, 0, 0, 0), packed.colours[8]) << "a collapsed cell of a packed font (the newline's)";

    font->channelPacked = false;
    font->hasGradients = true;
    font->gradientCount = 4;
    record->gradientIndex = 1;
    const Built gradients = Build(u"A^2B");
    EXPECT_FLOAT_EQ(0.25f, gradients.gradientUvs[0].x) << "gradientIndex / count";
    // The glyph's own gradient coordinate for vertex 3, 0.1875, plus the offset 1 / 4.
    EXPECT_FLOAT_EQ(0.0625f * 3 + 0.25f, gradients.gradientUvs[3].x);
    EXPECT_FLOAT_EQ(0.5f, gradients.gradientUvs[4].x) << "^2 of 4";
    // The limit of 3 is still set, and B is the fourth character: the two characters of ^2 do not
    // count towards it.
    EXPECT_EQ(2, gradients.drawn);

    // One coordinate short of a quad's four vertices, so reading the last one raises the script
    // exception.
    Collector::StoreReference(&font->glyphMap->Get('A')->gradientCoords, Tarnix::ArrayOf<Vector2>::New(3));
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.", Raised([&] { Build(u"A"); }));
}

TEST_F(pnroTextMeshBuilderTests, MissingGlyphsFallBackToCodeZero)
{
    // Starts at a value that is no character code, so a result left unwritten would be noticed.
    int32_t effective = -1;
    EXPECT_EQ(font->glyphMap->Get(0), Builder::LookupGlyph(font, 'Q', effective));
    EXPECT_EQ(0, effective);
    Builder::LookupGlyph(font, 'A', effective);
    EXPECT_EQ('A', effective);
    // Even without a slot the caret must keep its code, or the scanner would see 0 and stop
    // recognising caret codes.
    font->glyphMap->Remove('^');
    Builder::LookupGlyph(font, '^', effective);
    EXPECT_EQ('^', effective) << "a caret keeps its code";
    // With slot 0 empty there is no fallback left: LookupGlyph returns null and the build raises
    // the null reference exception.
    font->glyphMap->Set(0, nullptr);
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.", Raised([&] { Build(u"Q"); }));
}

TEST_F(pnroTextMeshBuilderTests, QuadIndicesAndOffsets)
{
    record->characterLimit = 2;
    pnroTextGeometryInput* input = Builder::PrepareInput(record, font, Text("AB"));
    // Two indices to skip plus 2 glyphs * 6.
    auto* indices = Tarnix::ArrayOf<int32_t>::New(14);
    Builder::BuildQuadIndices(indices, 2, 4, input);
    // The first two entries stay untouched. A quad from vertex 4 gives the triangles 4, 5, 7 and
    // 6, 4, 7, both wound the same way and sharing the edge from upper left to lower right.
    const std::vector<int32_t> expected = {0, 0, 4, 5, 7, 6, 4, 7, 8, 9, 11, 10, 8, 11};
    EXPECT_EQ(expected, std::vector<int32_t>(indices->begin(), indices->end()));

    const Built offset = Build(u"A", 4);
    EXPECT_FLOAT_EQ(StepOf(GlyphOf('A')), offset.positions[1].x) << "written from the first vertex";
}

// Geometry is sized by the text within the limit: a stored limit of 300,000,000 gives a
// two-glyph text two cells, and a text past what one mesh holds gets none, reported.
TEST_F(pnroTextMeshBuilderTests, CellsFollowTheTextWithinTheLimit)
{
    struct Case
    {
        int32_t limit;
        int32_t length;
        int32_t cells;
    };
    // Cells are the smaller of limit and length, with a negative limit taken as 0. 16384 is the
    // last accepted count; one more yields 0, not a shortened text.
    for (const Case c : {Case{300000000, 2, 2}, Case{1, 2, 1}, Case{-4, 2, 0}, Case{30, 0, 0}, Case{20000, 16384, 16384}, Case{20000, 16385, 0}})
    {
        record->characterLimit = c.limit;
        pnroTextGeometryInput* input = Builder::PrepareInput(record, font, Text(std::string(size_t(c.length), 'A').c_str()));
        // Starting at -1 proves that the rows expecting 0 really had their counts written.
        int32_t vertices = -1, indices = -1;
        Builder::GeometryCounts(input, vertices, indices);
        EXPECT_EQ(4 * c.cells, vertices) << c.limit << " over " << c.length;
        EXPECT_EQ(6 * c.cells, indices) << c.limit << " over " << c.length;
    }
    // One report for the six rows: a negative limit and an empty text give no cells silently.
    const std::vector<std::string> refused = Reported(LogMode::kAssertMask | LogMode::kErrorMask);
    EXPECT_EQ((std::vector<std::string>{"pnroTextMeshBuilder: a text of 16385 characters under a character limit of 20000 is more than the 16384 "
                                        "characters one mesh holds; it gets none"}),
              refused);
}

TEST_F(pnroTextMeshBuilderTests, ArraysTooShortAreRefusedAndLeftAlone)
{
    record->characterLimit = 2;
    pnroTextGeometryInput* input = Builder::PrepareInput(record, font, Text("AB"));
    auto* positions = Tarnix::ArrayOf<Vector3>::New(8);
    // One element short of the 8 vertices that two cells need.
    auto* shortUvs = Tarnix::ArrayOf<Vector2>::New(7);
    auto* colours = Tarnix::ArrayOf<Color32>::New(8);
    (*positions)[0] = {5, 5, 5};
    EXPECT_EQ(0, Builder::BuildGlyphGeometry(positions, shortUvs, nullptr, colours, 0, input));
    EXPECT_EQ((Vector3{5, 5, 5}), (*positions)[0]);
    // The arrays fit the text, but not from vertex 1: 1 + 8 is 9.
    EXPECT_EQ(0, Builder::BuildGlyphGeometry(positions, Tarnix::ArrayOf<Vector2>::New(8), nullptr, colours, 1, input));
    auto* indices = Tarnix::ArrayOf<int32_t>::New(11);
    Builder::BuildQuadIndices(indices, 0, 0, input);
    // Entry 1 is looked at because a written quad would hold 1 there, while entry 0 would be 0
    // either way.
    EXPECT_EQ(0, (*indices)[1]);
    // A negative first cell is refused as well, so the position keeps its 5.
    Builder::ShiftLine(positions, 0, -1, 1, 1.0f);
    EXPECT_EQ(5.0f, (*positions)[0].x);
    const std::vector<std::string> refused = Reported(LogMode::kAssertMask | LogMode::kErrorMask);
    // One report for each refused call: two builds, the indices and the line shift.
    ASSERT_EQ(4u, refused.size());
    EXPECT_EQ(0u, refused[0].find("pnroTextMeshBuilder.BuildGlyphGeometry: the texture coordinate array holds 7 elements")) << refused[0];
}

TEST_F(pnroTextMeshBuilderTests, ColourParsing)
{
    EXPECT_EQ(255, Builder::HexPair(u'F', u'f'));
    EXPECT_EQ(-1, Builder::HexPair(u'g', u'0'));
    EXPECT_EQ(170, Builder::HexDigit17(u'a'));
    // The slash is the character just before '0', the lower edge of the digit range.
    EXPECT_EQ(-1, Builder::HexDigit17(u'/'));
    Color32 colour = {1, 2, 3, 4};
    // True means failure. The digits before the G are valid, yet none of them reaches the colour,
    // and seven digits are too few for the long form's eight.
    EXPECT_TRUE(Builder::ParseColour(Text("12G4"), false, colour));
    EXPECT_TRUE(Builder::ParseColour(Text("1234567"), true, colour));
    EXPECT_EQ(Rgba(1, 2, 3, 4), Rgba(colour)) << "untouched on failure";
    EXPECT_FALSE(Builder::ParseColour(Text("10203040"), true, colour));
    EXPECT_EQ(Rgba(16, 32, 48, 64), Rgba(colour));
    // Two colours of four digits are 8, returned though only 3 characters are there, so the result
    // still matches InlineCodeSkip's 9 with the letter.
    EXPECT_EQ(8, Builder::ApplyColourCode(Text("F00"), true, false)) << "the nominal length, past the end";
    EXPECT_EQ(kError, Rgba(Builder::currentBottomColour));
}
} // namespace PennaroTextBuilderTest
