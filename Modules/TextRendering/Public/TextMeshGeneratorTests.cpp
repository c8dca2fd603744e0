// The text-mesh cache over a static font of known metrics: matching, ageing, the anchor 9 rule,
// cursor and selection questions, and the draws (the dynamic buffer first, the entry's own
// buffers after, and never those past 65,536 vertices).
#include "Modules/TextRendering/Public/TextMeshGenerator.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/KnownMetricsFontTestSupport.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>

using namespace TextRendering;

namespace
{
// The cache is static and outlives each test, so the counts in these tests hold only because
// TearDown empties it again.
class TextMeshGeneratorTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeSource(&m_Clock);
        SetGfxDevice(&m_Device);
        InstallDynamicVBO();
        // Every glyph the tests use, the tag characters included, advances by 6, so "ab" is 12
        // wide.
        m_Font = MakeKnownMetricsFont({{'a', 6, 0, 6}, {'b', 6, 0, 6}, {'<', 6, 0, 6}, {'>', 6, 0, 6}, {'/', 6, 0, 6}}, Rectf(0, 0, 0.25f, 0.25f));
    }
    void TearDown() override
    {
        // The entries go first, while the font they were laid out with and the device their
        // buffers came from are both still there.
        TextMeshGenerator::FlushCache();
        Object::DestroyObject(m_Font);
        // The device and the clock are members of the fixture, so the globals must let go of them
        // before it is destroyed.
        SetGfxDevice(nullptr);
        SetTimeSource(nullptr);
    }

    TextMeshGenerator* Get(const std::u16string& text, const TextMeshSettings& settings)
    {
        // The length counts UTF-16 units and no terminator, so a newline or a tag character takes
        // up an index like any letter.
        return TextMeshGenerator::Get(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), m_Font, settings);
    }

    ManualClock m_Clock;
    RecordingGfxDevice m_Device;
    Font* m_Font = nullptr;
};
}

TEST_F(TextMeshGeneratorTests, SameSettingsShareAnEntryAndOneColourByteMakesAnother)
{
    TextMeshSettings settings;
    TextMeshGenerator* first = Get(u"ab", settings);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, Get(u"ab", settings));
    EXPECT_EQ(1u, TextMeshGenerator::GetCacheSize());
    settings.color.g = 254;
    EXPECT_NE(first, Get(u"ab", settings));
    EXPECT_EQ(2u, TextMeshGenerator::GetCacheSize());
    // Anchor 9 matches any anchor and alignment.
    TextMeshSettings any;
    // With the default colour this request cannot match the entry whose green is 254, which leaves
    // the first entry.
    any.anchor = kAnyTextAnchor;
    any.alignment = TextAlignment::Center;
    EXPECT_EQ(first, Get(u"ab", any));
    // FromAnchor follows the anchor's column.
    TextMeshSettings fromAnchor;
    // Anchors run in rows of three, so 5 is the last of the middle row: the right column.
    fromAnchor.anchor = 5;
    fromAnchor.alignment = TextAlignment::FromAnchor;
    TextMeshSettings right;
    right.anchor = 5;
    right.alignment = TextAlignment::Right;
    // Whichever of the two calls runs first makes the entry, and the other must find it.
    EXPECT_EQ(Get(u"ab", fromAnchor), Get(u"ab", right));
}

TEST_F(TextMeshGeneratorTests, EntriesOlderThanTheirAgeAreCollected)
{
    TextMeshSettings settings;
    Get(u"a", settings);
    Get(u"b", settings);
    for (int frame = 0; frame < 6; ++frame)
    {
        m_Clock.BeginFrame(0.02);
        // Asking for "b" before the collection renews it in each frame, while "a" was last asked
        // for before the loop and is six frames old at its end.
        Get(u"b", settings);
        TextMeshGenerator::GarbageCollect();
    }
    ASSERT_EQ(1u, TextMeshGenerator::GetCacheSize());
    EXPECT_EQ(Get(u"b", settings), Get(u"b", settings));
    EXPECT_EQ(1u, TextMeshGenerator::GetCacheSize());
}

TEST_F(TextMeshGeneratorTests, OverridesOnAStaticFontWarnAndUseItsOwnSize)
{
    // The capture has to exist before Get, because the warning comes while the text is laid out.
    TestLogCapture log;
    TextMeshSettings settings;
    settings.fontSize = 20;
    TextMeshGenerator* generator = Get(u"a", settings);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Font size and style overrides are only supported for dynamic fonts.", log.Messages()[0]);
    // One line at the font's own size is 10 high, so the 20 asked for has no effect on the layout.
    EXPECT_FLOAT_EQ(10, generator->GetBounds().height);
}

TEST_F(TextMeshGeneratorTests, CursorQuestions)
{
    TextMeshSettings settings;
    // Five units give the cursor indices 0 to 5: the newline is at 2, and the second line starts
    // at 3.
    TextMeshGenerator* generator = Get(u"ab\nab", settings);
    const Rectf rect(100, 50, 200, 100);
    // Clamped indices, plus the offset of the upper-left anchor.
    EXPECT_FLOAT_EQ(100, generator->GetCursorPosition(rect, -5).x);
    EXPECT_FLOAT_EQ(50, generator->GetCursorPosition(rect, -5).y);
    // 99 is clamped to 5, behind the second "ab": x = 100 + 2 x 6 = 112, and y = 50 + 12 = 62, as
    // the lines are 12 apart.
    EXPECT_FLOAT_EQ(112, generator->GetCursorPosition(rect, 99).x);
    EXPECT_FLOAT_EQ(62, generator->GetCursorPosition(rect, 99).y);
    // Left of a line: its first character; right of it: its last index.
    EXPECT_EQ(0, generator->GetCursorIndexAtPosition(rect, Vector2f(0, 55)));
    // The end of the first line is index 2, in front of the newline; 3 would already put the
    // cursor on the second line.
    EXPECT_EQ(2, generator->GetCursorIndexAtPosition(rect, Vector2f(500, 55)));
    EXPECT_EQ(3, generator->GetCursorIndexAtPosition(rect, Vector2f(0, 67)));
    EXPECT_EQ(5, generator->GetCursorIndexAtPosition(rect, Vector2f(500, 67)));
    // 105 is 5 units into the 6 wide "a", nearer to its end than to its start, so the index behind
    // it is the answer.
    EXPECT_EQ(1, generator->GetCursorIndexAtPosition(rect, Vector2f(105, 55)));
}

TEST_F(TextMeshGeneratorTests, SelectedTextSkipsTags)
{
    TextMeshSettings settings;
    TextMeshGenerator* generator = Get(u"a<b>b</b>a", settings);
    // Indices count the tags' characters too: the text has 10 units, and 99 stands for its end.
    EXPECT_EQ(std::string("aba"), std::string(generator->GetSelectedText(0, 99).c_str()));
    // The ends may come in either order: units 0 to 5 are "a<b>b", which leaves "ab" without the
    // tag.
    EXPECT_EQ(std::string("ab"), std::string(generator->GetSelectedText(5, 0).c_str()));
    // Without rich text the tags are text.
    settings.richText = false;
    EXPECT_EQ(std::string("a<b>"), std::string(Get(u"a<b>b</b>a", settings)->GetSelectedText(0, 4).c_str()));
}

TEST_F(TextMeshGeneratorTests, TheFirstDrawStreamsAndLaterDrawsUseTheEntrysBuffers)
{
    TextMeshSettings settings;
    TextMeshGenerator* generator = Get(u"ab", settings);
    ASSERT_EQ(1, generator->GetMaterialCount());
    EXPECT_EQ(2, generator->GetQuadCount(0));
    // Counting starts here, so that only the draws below are seen.
    m_Device.ClearCalls();
    generator->Render(m_Device, 0);
    // Both ways of drawing are counted as "DrawBuffers", so only HasGPUBuffers tells a streamed
    // draw from one out of the entry's own buffers.
    EXPECT_FALSE(generator->HasGPUBuffers());
    EXPECT_EQ(1, m_Device.Count("DrawBuffers"));
    // The second draw shows that the entry is being reused, and makes its buffers.
    generator->Render(m_Device, 0);
    EXPECT_TRUE(generator->HasGPUBuffers());
    EXPECT_EQ(2, m_Device.Count("DrawBuffers"));
    generator->Render(m_Device, 0);
    EXPECT_EQ(3, m_Device.Count("DrawBuffers"));
    // A material without quads draws nothing.
    generator->Render(m_Device, 1);
    EXPECT_EQ(3, m_Device.Count("DrawBuffers"));
}

TEST_F(TextMeshGeneratorTests, TextsPastTheVertexLimitAlwaysStream)
{
    // At four vertices a glyph this is 65,540 vertices; 16,384 letters would be exactly 65,536 and
    // not past the limit.
    std::u16string text(16385, u'a');
    TextMeshSettings settings;
    TextMeshGenerator* generator = Get(text, settings);
    ASSERT_GT(generator->GetVertices().size(), size_t(kMaxTextMeshVertices));
    // A shorter text would have its own buffers from the second draw on, so one draw would prove
    // nothing.
    for (int i = 0; i < 3; ++i)
        generator->Render(m_Device, 0);
    EXPECT_FALSE(generator->HasGPUBuffers());
}
