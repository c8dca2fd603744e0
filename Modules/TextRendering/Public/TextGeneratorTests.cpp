// The script text generator over a static font of known metrics (size 10, ascent 8, descent -2,
// line spacing 12): the best-fit search, overflow modes, the anchor and pivot placement, the
// published bounds and the records' layout.
#include "Modules/TextRendering/Public/TextGenerator.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/KnownMetricsFontTestSupport.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/ManualClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace TextRendering;

namespace
{
// Each test gets a font, a manual clock and a generator of its own. The letters 'a' and 'w' are 6
// and 10 wide at the font's own size, which makes the expected positions whole numbers.
class TextGeneratorTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeSource(&m_Clock);
        m_Font = MakeKnownMetricsFont({{'a', 6, 0, 6}, {'w', 10, 0, 10}}, Rectf(0, 0, 0.25f, 0.25f));
    }
    void TearDown() override
    {
        // The font goes while the clock is still installed. The time source must then be reset,
        // because the clock is a member and dies with the fixture.
        Object::DestroyObject(m_Font);
        SetTimeSource(nullptr);
    }

    bool Populate(const std::string& text, const TextGenerationSettings& settings)
    {
        return m_Generator.Populate(text.data(), text.size(), m_Font, settings, m_Errors);
    }

    ManualClock m_Clock;
    Font* m_Font = nullptr;
    TextGenerator m_Generator;
    uint32_t m_Errors = 0;
};
}

// One line at size F reaches F down (ascent 0.8 F, descent 0.2 F): a height of 25 fits 25.
TEST_F(TextGeneratorTests, BestFitPublishesTheLargestSizeThatFits)
{
    TextGenerationSettings settings;
    settings.fontSize = 10;
    settings.resizeTextForBestFit = true;
    settings.resizeTextMinSize = 10;
    settings.resizeTextMaxSize = 40;
    settings.horizontalOverflow = HorizontalWrapMode::kOverflow;
    settings.generationExtents = Vector2f(100, 25);
    EXPECT_TRUE(Populate("a", settings));
    // The passes run at 10, 25, 33, 29, 27, 26 and 25 again. At 26 the ascent of 20.8 rounds to 21
    // and the descent of -5.2 to -5, so the line reaches 26 and is too tall.
    EXPECT_EQ(25, m_Generator.GetFontSizeUsedForBestFit());
    // Both overflow modes 1: the requested size.
    settings.verticalOverflow = VerticalWrapMode::kOverflow;
    EXPECT_TRUE(Populate("a", settings));
    EXPECT_EQ(10, m_Generator.GetFontSizeUsedForBestFit());
    // Nothing fits: the smallest size is published all the same.
    settings.verticalOverflow = VerticalWrapMode::kTruncate;
    settings.generationExtents = Vector2f(100, 5);
    EXPECT_TRUE(Populate("a", settings));
    // The line needs 10 and has 5, so the text is cut entirely, yet Populate still succeeds.
    EXPECT_EQ(10, m_Generator.GetFontSizeUsedForBestFit());
}

TEST_F(TextGeneratorTests, LinesPastTheHeightAreDroppedAndTheVerticesKeptInTextOrder)
{
    TextGenerationSettings settings;
    settings.generationExtents = Vector2f(100, 25);
    EXPECT_TRUE(Populate("a\na\na", settings));
    // The baselines are at 8, 20 and 32 and the lines reach down to 10, 22 and 34, so the third
    // one passes 25. The cut leaves the units "a\na\n", which are the four characters below.
    EXPECT_EQ(2, m_Generator.GetLineCount());
    EXPECT_EQ(4, m_Generator.GetCharacterCount());
    // Not compacted: four vertices for each laid-out character, line breaks included.
    EXPECT_EQ(16u, m_Generator.GetVertices().size());
    // A text that fits keeps its glyphs only, and one character record per unit plus one.
    settings.generationExtents = Vector2f(100, 100);
    EXPECT_TRUE(Populate("a\na\na", settings));
    EXPECT_EQ(12u, m_Generator.GetVertices().size());
    // Five code units and the closing line break the layout adds.
    EXPECT_EQ(6, m_Generator.GetCharacterCount());
}

TEST_F(TextGeneratorTests, AnchorAndPivotPlaceTheText)
{
    TextGenerationSettings settings;
    settings.generationExtents = Vector2f(100, 50);
    settings.textAnchor = 4;
    settings.pivot = Vector2f(0.5f, 0.5f);
    ASSERT_TRUE(Populate("ww", settings));
    const dynamic_array<UIVertex>& centred = m_Generator.GetVertices();
    ASSERT_EQ(8u, centred.size());
    // The line is 20 wide and 10 high. Anchor 4 centres it in the rectangle and the pivot puts the
    // rectangle's centre at the origin, so it spans -10 to 10 in x and 5 to -5 in y. Vertex 5 is
    // the top right corner of the second glyph.
    EXPECT_FLOAT_EQ(-10, centred[0].position.x);
    EXPECT_FLOAT_EQ(10, centred[5].position.x);
    EXPECT_FLOAT_EQ(5, centred[0].position.y);
    EXPECT_FLOAT_EQ(-5, centred[3].position.y);

    settings.textAnchor = 0;
    // A pivot y of 1 is the rectangle's top edge, so the upper left corner of the text lands on
    // the origin.
    settings.pivot = Vector2f(0, 1);
    ASSERT_TRUE(Populate("ww", settings));
    EXPECT_FLOAT_EQ(0, m_Generator.GetVertices()[0].position.x);
    EXPECT_FLOAT_EQ(0, m_Generator.GetVertices()[0].position.y);
    // The first character's cursor: the top of the line, y up.
    EXPECT_FLOAT_EQ(0, m_Generator.GetCharacters()[0].cursorPos.y);
    EXPECT_FLOAT_EQ(0, m_Generator.GetLines()[0].topY);
}

TEST_F(TextGeneratorTests, UpdateBoundsReportsTheTextsOwnWidthWhenItOverflows)
{
    TextGenerationSettings settings;
    settings.generationExtents = Vector2f(100, 50);
    settings.updateBounds = true;
    settings.horizontalOverflow = HorizontalWrapMode::kOverflow;
    ASSERT_TRUE(Populate("ww", settings));
    // Two glyphs of 10. The height still comes from the rectangle, slack included, because the
    // vertical mode truncates.
    EXPECT_FLOAT_EQ(20, m_Generator.GetExtents().x);
    EXPECT_FLOAT_EQ(50.0001f, m_Generator.GetExtents().y);
    settings.horizontalOverflow = HorizontalWrapMode::kWrap;
    settings.scaleFactor = 2;
    ASSERT_TRUE(Populate("ww", settings));
    // With wrapping on, the rectangle's width is reported even though updateBounds is still set:
    // 100 x 2 plus the slack.
    EXPECT_FLOAT_EQ(200.0001f, m_Generator.GetExtents().x);
}

TEST_F(TextGeneratorTests, SizeZeroOnAStaticFontIsItsOwnSizeAndOtherSizesReportTheOverride)
{
    TextGenerationSettings settings;
    settings.generationExtents = Vector2f(100, 50);
    ASSERT_TRUE(Populate("a", settings));
    EXPECT_EQ(0u, m_Errors);
    EXPECT_FLOAT_EQ(6, m_Generator.GetCharacters()[0].charWidth);
    settings.fontSize = 20;
    ASSERT_TRUE(Populate("a", settings));
    EXPECT_EQ(uint32_t(kFontErrorSizeOverride), m_Errors);
    EXPECT_FALSE(m_Generator.Populate("a", 1, nullptr, settings, m_Errors));
    // Populate resets the error bits first, so the override bit of the call before is gone.
    EXPECT_EQ(kTextGeneratorErrorNoFont, m_Errors);
    EXPECT_FALSE(m_Generator.IsPopulated());
    EXPECT_EQ(0, m_Generator.GetCharacterCount());
}

TEST_F(TextGeneratorTests, TheRecordsAreTheScriptStructsByteForByte)
{
    TextGenerationSettings settings;
    settings.generationExtents = Vector2f(100, 50);
    settings.color = ColorRGBA32(10, 20, 30, 40);
    ASSERT_TRUE(Populate("a", settings));
    const UIVertex& v = m_Generator.GetVertices()[0];
    float words[19];
    // Position 3, normal 3, tangent 4, colour 1 and four texture coordinates of 2 make 19 words of
    // four bytes.
    static_assert(sizeof(words) == sizeof(UIVertex), "76 bytes");
    memcpy(words, &v, sizeof(words));
    const float normalAndTangent[7] = {0, 0, -1, 1, 0, 0, -1};
    // A byte comparison tells -0 from 0, which a float comparison would not.
    EXPECT_EQ(0, memcmp(words + 3, normalAndTangent, sizeof(normalAndTangent)));
    uint8_t color[4];
    // The colour follows ten floats, hence byte 40.
    memcpy(color, reinterpret_cast<const uint8_t*>(&v) + 40, 4);
    EXPECT_EQ(10, color[0]);
    EXPECT_EQ(40, color[3]);
    // Words 11 and 12 hold the first texture coordinate; the three after it are zero.
    for (int i = 13; i < 19; ++i)
        EXPECT_EQ(0.0f, words[i]);
    EXPECT_EQ(12u, sizeof(UICharInfo));
    EXPECT_EQ(16u, sizeof(UILineInfo));
}
