// The text layout over a static font of known metrics (size 10, ascent 8, descent -2, line
// spacing 12, advances from a table, kerning a-b of -1): lines, tags, quads, materials, tabs,
// wrapping, the cut at the extents' height, alignment and kerning.
#include "Modules/TextRendering/Public/TextLayoutBuilder.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/KnownMetricsFontTestSupport.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/ManualClock.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

using namespace TextRendering;

namespace
{

// One run and everything it wrote. The builder holds a reference to vertices, so vertices is
// declared first: members are destroyed in reverse order, and the list outlives the builder that
// points at it.
struct LaidOut
{
    dynamic_array<TextVertex> vertices{kMemTempAlloc};
    std::unique_ptr<TextLayoutBuilder> builder;
    bool fitted = false;
    Rectf bounds;

    // The index counts UTF-16 units of the source text, tag characters included, and isn't checked
    // against the number of positions here.
    const Vector2f& Cursor(size_t i) const { return builder->GetCursorPositions()[i]; }
};

class TextLayoutTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global time source points into this fixture from here on, so TearDown has to clear
        // it before m_Clock is destroyed.
        SetTimeSource(&m_Clock);
        // Advance and quad (x, width) of each glyph; kerning a-b of -1.
        m_Font = MakeKnownMetricsFont({{'a', 6, 1, 3}, {'b', 7, 0, 7}, {'c', 5, 2, 4}, {'w', 10, 0, 10}, {'x', 6, 0, 6}, {' ', 4, 0, 0},
                                          {'<', 5, 0, 5}, {'>', 5, 0, 5}, {'/', 3, 0, 3}, {'i', 2, 0, 2}},
            Rectf(0.5f, 0.25f, 0.125f, 0.25f), {{'a', 'b', -1}});
    }
    void TearDown() override
    {
        // The font goes while the manual clock is still installed; only then is the time source
        // cleared.
        Object::DestroyObject(m_Font);
        SetTimeSource(nullptr);
    }

    // Width 0 turns wrapping off and a height of FLT_MAX leaves no line past the height, so a test
    // sees only the effect of the settings it changes itself.
    static TextLayoutSettings Unbounded()
    {
        TextLayoutSettings settings;
        settings.extents = Vector2f(0, FLT_MAX);
        return settings;
    }

    // Takes a run through the order the builder needs: construct, Prepare, Layout, optional
    // compaction, bounds. The builder copies the text, so a temporary string is enough. The result
    // lives on the heap because the builder keeps a reference to its vertex list, whose address
    // must not change when the run is returned.
    std::unique_ptr<LaidOut> Lay(const std::u16string& text, const TextLayoutSettings& settings, bool compact = false)
    {
        auto run = std::make_unique<LaidOut>();
        run->builder = std::make_unique<TextLayoutBuilder>(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), *m_Font,
            settings, run->vertices, kMemTempAlloc);
        run->builder->Prepare();
        run->fitted = run->builder->Layout();
        // Without compaction each laid-out character keeps four vertices, tag characters too, so
        // character i starts at vertex 4 * i. Compaction gives that up: afterwards only glyphs and
        // quads remain, grouped by material.
        if (compact)
            run->builder->CompactByMaterial();
        run->bounds = run->builder->GetBounds();
        return run;
    }

    ManualClock m_Clock;
    Font* m_Font = nullptr;
};
}

// The cursor list has one position more than the text has characters, hence one for no text. The
// line is 12 high, of which ascent and descent take 8 + 2 = 10, leaving a leading of 2. The bounds
// leave the leading out and are 10 high.
TEST_F(TextLayoutTests, AnEmptyTextIsOneLineWithOneCursorPosition)
{
    auto run = Lay(u"", Unbounded());
    EXPECT_TRUE(run->fitted);
    ASSERT_EQ(1u, run->builder->GetLines().size());
    EXPECT_EQ(1u, run->builder->GetCursorPositions().size());
    EXPECT_EQ(0, run->Cursor(0).y);
    EXPECT_FLOAT_EQ(0, run->bounds.y);
    EXPECT_FLOAT_EQ(10, run->bounds.height);
    const UILineInfo& line = run->builder->GetLines()[0];
    EXPECT_EQ(0, line.startCharIdx);
    EXPECT_EQ(12, line.height);
    EXPECT_FLOAT_EQ(0, line.topY);
    EXPECT_FLOAT_EQ(2, line.leading);
}

TEST_F(TextLayoutTests, TagsHideTheirCharactersAndQuadsTakeTheirMaterial)
{
    struct Case
    {
        const char16_t* text;
        int32_t materials;
        int32_t material0, material1;
        size_t hidden;
    };
    // In the first row the tags take 3 + 4 = 7 characters, leaving a and c. The quad tag is 56
    // characters long and hides 55, because one of them carries the quad's four vertices. Its
    // material 1 makes the count 2 although material 0 has no characters.
    const Case cases[] = {
        {u"a<b>c</b>", 1, 2, 0, 7},
        // Unbalanced: laid out literally.
        {u"a<b>c", 1, 5, 0, 0},
        {u"<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>", 2, 0, 1, 55},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(&c - cases);
        auto run = Lay(c.text, Unbounded(), true);
        EXPECT_EQ(c.materials, run->builder->GetMaterialCount());
        EXPECT_EQ(c.material0, run->builder->GetMaterialCharacterCount(0));
        // The first two rows have a single material, so this also asks for an index past the count
        // and expects 0.
        EXPECT_EQ(c.material1, run->builder->GetMaterialCharacterCount(1));
        EXPECT_EQ(c.hidden, run->builder->GetHiddenCharacters().size());
        // Holds only for a compacted run; otherwise the hidden characters would still have their
        // vertices in the list.
        EXPECT_EQ(size_t(c.material0 + c.material1) * 4, run->vertices.size());
    }
    // The quad: 20 high, 20 wide (the aspect of its 0.5 x 0.5 rectangle), its uv from the tag.
    auto quad = Lay(u"<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>", Unbounded(), true);
    ASSERT_EQ(4u, quad->vertices.size());
    EXPECT_FLOAT_EQ(20, quad->vertices[1].position.x - quad->vertices[0].position.x);
    EXPECT_FLOAT_EQ(20, quad->vertices[3].position.y - quad->vertices[0].position.y);
    // Vertices run top-left, top-right, bottom-right, bottom-left. Texture v grows upwards while
    // position y grows downwards, so the top-left vertex has v = 0 + 0.5 and the bottom-right one
    // v = 0.
    EXPECT_FLOAT_EQ(0.5f, quad->vertices[0].uv.x);
    EXPECT_FLOAT_EQ(0.5f, quad->vertices[0].uv.y);
    EXPECT_FLOAT_EQ(1.0f, quad->vertices[2].uv.x);
    EXPECT_FLOAT_EQ(0.0f, quad->vertices[2].uv.y);
}

// The opening and closing tags together give one warning. The rejected index adds no material, and
// x is counted under material 0.
TEST_F(TextLayoutTests, AMaterialPastTheLimitWarnsAndUsesMaterialZero)
{
    TestLogCapture log;
    auto run = Lay(u"<material=9>x</material>", Unbounded());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Only 8 materials are allowed per TextMesh.", log.Messages()[0]);
    EXPECT_EQ(1, run->builder->GetMaterialCount());
    EXPECT_EQ(1, run->builder->GetMaterialCharacterCount(0));
}

// Zero-height quads and tab size 0 would put NaN or infinity into every later position.
TEST_F(TextLayoutTests, TabStopsAndTheDegenerateTabAndQuad)
{
    struct Case
    {
        const char16_t* text;
        int32_t tabSize;
        // Index of the character after the tab or the tag, whose cursor x is checked. "<quad
        // height=0>" is 15 characters long, so its x has index 15.
        size_t probe;
        float x;
    };
    // A space is 4 wide, so tab size 10 puts a stop every 40. Four w end exactly on the stop at 40
    // and the tab still moves on, to 80; two w end at 20 and go to 40. With tab size 0, a gives 6
    // + 4 = 10. A quad of zero height doesn't move the pen.
    const Case cases[] = {
        {u"\tx", 10, 1, 40},
        {u"wwww\tx", 10, 5, 80},
        {u"ww\tx", 10, 3, 40},
        // One space width, as a space.
        {u"a\tx", 0, 2, 10},
        {u"<quad height=0>x", 4, 15, 0},
        {u"<quad width=1 height=0>x", 4, 23, 0},
    };
    for (const Case& c : cases)
    {
        TextLayoutSettings settings = Unbounded();
        settings.tabSize = c.tabSize;
        auto run = Lay(c.text, settings);
        EXPECT_FLOAT_EQ(c.x, run->Cursor(c.probe).x) << (&c - cases);
        // The run isn't compacted, so the vertices of the hidden tag characters are checked as
        // well.
        for (const TextVertex& v : run->vertices)
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
    }
}

TEST_F(TextLayoutTests, WrappingBreaksBeforeTheWordThatPassesTheWidth)
{
    // "aaa c" is 27 wide, "aaa cc" 32.
    TextLayoutSettings settings = Unbounded();
    // The second c would take the line to 32, past 30, so the whole word moves down and the new
    // line starts at its first character, index 4.
    settings.extents.x = 30;
    auto left = Lay(u"aaa ccc", settings);
    EXPECT_TRUE(left->fitted);
    ASSERT_EQ(2u, left->builder->GetLines().size());
    EXPECT_EQ(4, left->builder->GetLines()[1].startCharIdx);
    EXPECT_FLOAT_EQ(0, left->Cursor(4).x);
    EXPECT_FLOAT_EQ(left->Cursor(0).y + 12, left->Cursor(4).y);
    // The measured width holds the trailing space (22), the alignment ignores it (18).
    EXPECT_FLOAT_EQ(22, left->bounds.width);
    // The first line moves by half of 18, to -9. The second is 15 wide, and its -7.5 ends on the
    // whole pixel -7. The bounds use the measured width, so they start at -22 / 2 = -11.
    settings.alignment = TextAlignment::Center;
    auto centred = Lay(u"aaa ccc", settings);
    EXPECT_FLOAT_EQ(-9, centred->Cursor(0).x);
    EXPECT_FLOAT_EQ(-7, centred->Cursor(4).x);
    EXPECT_FLOAT_EQ(-11, centred->bounds.x);

    // A word wider than the extents is broken where it overflows and does not fit.
    settings.alignment = TextAlignment::Left;
    // Three a are 18 wide and a fourth would make 24, so the break falls before index 3.
    settings.extents.x = 20;
    auto broken = Lay(u"aaaaaa", settings);
    EXPECT_FALSE(broken->fitted);
    ASSERT_EQ(2u, broken->builder->GetLines().size());
    EXPECT_EQ(3, broken->builder->GetLines()[1].startCharIdx);
    EXPECT_FLOAT_EQ(0, broken->Cursor(3).x);
}

TEST_F(TextLayoutTests, LinesBelowTheHeightAreCutWhenOutOfBoundsIsOff)
{
    // Baselines 8, 20, 32; the lines reach 10, 22 and 34.
    TextLayoutSettings settings = Unbounded();
    // 25 lies between the bottoms of the second and third lines, so exactly the third is past the
    // height.
    settings.extents.y = 25;
    settings.generateOutOfBounds = false;
    auto cut = Lay(u"a\na\na", settings);
    EXPECT_FALSE(cut->fitted);
    EXPECT_EQ(2u, cut->builder->GetLines().size());
    // Two lines hold four characters, the line breaks included, and each has a cursor position and
    // four vertices. The cut run has no closing position, while the full one below has 5 + 1.
    EXPECT_EQ(4u, cut->builder->GetCursorPositions().size());
    EXPECT_EQ(16u, cut->vertices.size());
    EXPECT_FLOAT_EQ(22, cut->bounds.height);

    settings.generateOutOfBounds = true;
    auto kept = Lay(u"a\na\na", settings);
    // Keeping the lines past the height doesn't change the verdict: the text still counts as not
    // fitting.
    EXPECT_FALSE(kept->fitted);
    EXPECT_EQ(3u, kept->builder->GetLines().size());
    EXPECT_EQ(6u, kept->builder->GetCursorPositions().size());
    // The third line's baseline.
    EXPECT_FLOAT_EQ(32, kept->Cursor(4).y + 8);
}

TEST_F(TextLayoutTests, AlignByGeometryCentresTheGlyphQuads)
{
    // 'c': advance 5, quad from 2 to 6.
    TextLayoutSettings settings = Unbounded();
    // By advance, half of 5 moves the glyph by -2 after rounding, so its quad spans 0 to 4. By
    // geometry, the quad's own middle, (2 + 6) / 2 = 4, goes to the origin and it spans -2 to 2.
    settings.alignment = TextAlignment::Center;
    auto boxes = Lay(u"c", settings);
    EXPECT_FLOAT_EQ(0, boxes->vertices[0].position.x);
    EXPECT_FLOAT_EQ(4, boxes->vertices[1].position.x);
    settings.alignByGeometry = true;
    auto quads = Lay(u"c", settings);
    EXPECT_FLOAT_EQ(-2, quads->vertices[0].position.x);
    EXPECT_FLOAT_EQ(2, quads->vertices[1].position.x);
    // Vertical bounds from the quads: ascent to descent.
    EXPECT_FLOAT_EQ(0, quads->bounds.y);
    EXPECT_FLOAT_EQ(10, quads->bounds.height);
}

TEST_F(TextLayoutTests, KerningIsScaledByTheFormatSize)
{
    // a (6) kerned by -1, b's quad from 0.
    auto plain = Lay(u"ab", Unbounded());
    EXPECT_FLOAT_EQ(5, plain->vertices[4].position.x);
    // At twice the font's size the static font finds no glyphs (advance 0, error bit 1) but the
    // pair still applies, doubled.
    auto doubled = Lay(u"<size=20>ab</size>", Unbounded());
    // "<size=20>" takes indices 0 to 8, so b is character 10 and its vertices start at 40. With
    // a's advance 0, only the kerning of -1 * 20 / 10 = -2 moves it.
    EXPECT_FLOAT_EQ(-2, doubled->vertices[10 * 4].position.x);
    EXPECT_EQ(kFontErrorSizeOverride, doubled->builder->GetErrors() & kFontErrorSizeOverride);
}

TEST_F(TextLayoutTests, GlyphQuadsSitOnTheBaselineWithTheirUVs)
{
    auto run = Lay(u"b", Unbounded());
    // Baseline 8: the quad spans 0..10, uv (0.5, 0.25) + (0.125, 0.25), vertex 0 top-left.
    EXPECT_FLOAT_EQ(0, run->vertices[0].position.y);
    EXPECT_FLOAT_EQ(10, run->vertices[3].position.y);
    EXPECT_FLOAT_EQ(7, run->vertices[1].position.x);
    EXPECT_FLOAT_EQ(0.5f, run->vertices[0].uv.y);
    EXPECT_FLOAT_EQ(0.625f, run->vertices[1].uv.x);
    EXPECT_FLOAT_EQ(0.25f, run->vertices[3].uv.y);
    EXPECT_EQ(255, run->vertices[0].color.a);
}

TEST_F(TextLayoutTests, LinkRectanglesCoverEachLineOfALink)
{
    TextLayoutSettings settings = Unbounded();
    auto run = Lay(u"<a href=x>ab</a>\nb", settings);
    // Lay doesn't compute the link rectangles, so this has to run after it. The link ends before
    // the line break, which gives one rectangle, as high as the full line (12) and not just ascent
    // plus descent (10).
    run->builder->ComputeLinkRects();
    ASSERT_EQ(1u, run->builder->GetLinkRects().size());
    const Rectf& rect = run->builder->GetLinkRects()[0];
    EXPECT_FLOAT_EQ(0, rect.x);
    EXPECT_FLOAT_EQ(12, rect.height);
}

// A NaN or infinite line spacing or scale factor (a script's settings) lays the text out as 1
// would, with one warning each, instead of putting the lines after the first at NaN.
TEST_F(TextLayoutTests, NonFiniteLineSpacingAndScaleLayOutAsOne)
{
    // The line breaks bring the line spacing into play and the size tag the scale factor; without
    // them a bad value could go unnoticed.
    const std::u16string text = u"a\n<size=12>b</size>\nc";
    const auto reference = Lay(text, Unbounded());
    struct Case
    {
        float lineSpacing, scaleFactor;
        const char* warning;
    };
    const Case cases[] = {
        {std::nanf(""), 1, "Text layout: the line spacing is not finite (NaN or infinity); 1 is used"},
        {INFINITY, 1, "Text layout: the line spacing is not finite (NaN or infinity); 1 is used"},
        {1, std::nanf(""), "Text layout: the scale factor is not finite (NaN or infinity); 1 is used"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.warning);
        TextLayoutSettings settings = Unbounded();
        settings.lineSpacing = c.lineSpacing;
        settings.scaleFactor = c.scaleFactor;
        // A new capture for each row, so the count of one covers this row's run alone.
        TestLogCapture log;
        const auto run = Lay(text, settings);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(c.warning, log.Messages()[0]);
        // Stops the test on a size mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(reference->vertices.size(), run->vertices.size());
        for (size_t i = 0; i < run->vertices.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(run->vertices[i].position.x) && std::isfinite(run->vertices[i].position.y)) << i;
            EXPECT_EQ(reference->vertices[i].position.y, run->vertices[i].position.y) << i;
        }
    }
}
