// The glyph cache of a static font: lookups at the font's own size only, styles looked up as 0
// with their error bits, the size clamp, case folding, the last-used stamp and the cache built
// from the stored table.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/ManualClock.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

using TextRendering::Font;
using TextRendering::FontImpl;

namespace
{
CharacterInfo Glyph(uint32_t index, float advance)
{
    CharacterInfo info;
    info.index = index;
    info.uv = Rectf(0.25f, 0.5f, 0.125f, 0.0625f);
    info.vert = Rectf(1, 2, 3, -4);
    info.advance = advance;
    return info;
}

// Fonts are recorded in m_Fonts as soon as they are made and destroyed in TearDown: a failed
// ASSERT leaves the test body early, so cleanup at the end of a body could be skipped.
class FontGlyphCacheTests : public ::testing::Test
{
protected:
    void SetUp() override { SetTimeSource(&m_Clock); }
    void TearDown() override
    {
        // The time source points at m_Clock, a member that dies with the fixture, so the pointer
        // is dropped before then.
        SetTimeSource(nullptr);
        for (Font* font : m_Fonts)
            Object::DestroyObject(font);
    }

    // A static font of fontSize holding glyphs for the given indices; awoken.
    Font& StaticFont(int32_t fontSize, std::initializer_list<uint32_t> indices, int32_t convertCase = 0)
    {
        Font& font = *CreateObjectFromCode<Font>();
        m_Fonts.push_back(&font);
        font.SetFontSize(fontSize);
        font.GetImpl().m_ConvertCase = convertCase;
        for (uint32_t index : indices)
            font.GetImpl().m_CharacterRects.push_back(Glyph(index, float(index % 7 + 1)));
        // Awaking comes last because CacheRects copies the glyphs into the cache: a rectangle
        // pushed afterwards would not be found, and the font size must be known to fill in the
        // glyphs' own. Mode 1 on a static font sends the text meshes no notice.
        font.AwakeFromLoad(1);
        return font;
    }

    ManualClock m_Clock;
    std::vector<Font*> m_Fonts;
};
}

TEST_F(FontGlyphCacheTests, StaticFontAnswersAtItsOwnSizeAndLooksStylesUpAsZero)
{
    Font& font = StaticFont(16, {'a', 'b'});
    FontImpl& impl = font.GetImpl();
    impl.m_Tracking = 2;
    struct Case { int32_t size, style; bool found; int32_t errors; };
    // A wrong size is a miss, a wrong style is not: style 3 at size 16 is searched as style 0,
    // found, and reported with bit 2. Size 20 with style 2 sets both bits, 1 | 2 = 3, and the size
    // alone makes it miss.
    const Case cases[] = {
        {16, 0, true, 0},
        {0, 0, true, 0},
        {20, 0, false, 1},
        {16, 1, true, 2},
        {16, 3, true, 2},
        {20, 2, false, 3},
    };
    for (const Case& c : cases)
    {
        // Lookups OR their bits into errors and never clear it, so it restarts at 0 before each
        // call whose bits are checked.
        int32_t errors = 0;
        EXPECT_EQ(impl.HasCharacterInTexture('a', c.size, c.style, &errors, 1.5f), c.found) << c.size << " " << c.style;
        EXPECT_EQ(errors, c.errors) << c.size << " " << c.style;
        errors = 0;
        Rectf vert, uv;
        bool flipped = true;
        impl.GetCharacterRenderInfo('a', c.size, c.style, vert, uv, flipped, &errors, 1);
        EXPECT_EQ(errors, c.errors);
        EXPECT_FALSE(flipped);
        EXPECT_FLOAT_EQ(uv.x, c.found ? 0.25f : 0.0f);
        EXPECT_FLOAT_EQ(vert.height, c.found ? -4.0f : 0.0f);
        // 'a' is 97, and 97 % 7 + 1 = 7 is its stored advance; tracking 2 makes it 14.
        EXPECT_FLOAT_EQ(impl.GetCharacterAdvance('a', c.size, c.style, nullptr, 1), c.found ? 2.0f * float('a' % 7 + 1) : 0.0f);
    }
    EXPECT_FALSE(impl.HasCharacterInTexture('c', 16, 0, nullptr, 1));
    EXPECT_TRUE(font.HasCharacter('b'));
    EXPECT_FALSE(font.HasCharacter('z'));
}

TEST_F(FontGlyphCacheTests, SizesAreClampedTo500)
{
    FontImpl& impl = StaticFont(500, {'x'}).GetImpl();
    int32_t errors = 0;
    EXPECT_TRUE(impl.HasCharacterInTexture('x', 600, 0, &errors, 1));
    EXPECT_TRUE(impl.HasCharacterInTexture('x', 500, 0, &errors, 1));
    EXPECT_FALSE(impl.HasCharacterInTexture('x', 499, 0, &errors, 1));
    EXPECT_EQ(errors, 1);
}

TEST_F(FontGlyphCacheTests, CaseFoldingTouchesAsciiLettersOnly)
{
    // A lower-casing font: 'A' finds 'a'; codes whose low byte is 'A' keep their own code.
    FontImpl& lower = StaticFont(12, {'a', 0x141}, 2).GetImpl();
    EXPECT_EQ(lower.CharacterToIndex('A'), 'a');
    EXPECT_EQ(lower.CharacterToIndex(0x141), 0x141);
    EXPECT_EQ(lower.CharacterToIndex(0x4E41), 0x4E41);
    EXPECT_EQ(lower.CharacterToIndex(0xC1), 0xC1);
    EXPECT_TRUE(lower.HasCharacterInTexture('A', 12, 0, nullptr, 1));
    EXPECT_TRUE(lower.HasCharacterInTexture(0x141, 12, 0, nullptr, 1));
    // A fold on masked codes would turn 0x4E41 (8-bit mask) and 0xC1 (7-bit mask) into 'a', which
    // this font holds, and so give a false hit.
    EXPECT_FALSE(lower.HasCharacterInTexture(0x4E41, 12, 0, nullptr, 1));
    EXPECT_FALSE(lower.HasCharacterInTexture(0xC1, 12, 0, nullptr, 1));
    Rectf vert, uv;
    bool flipped;
    lower.GetCharacterRenderInfo(0x4E41, 12, 0, vert, uv, flipped, nullptr, 1);
    EXPECT_FLOAT_EQ(uv.width, 0.0f);

    FontImpl& upper = StaticFont(12, {'Q'}, 1).GetImpl();
    EXPECT_TRUE(upper.HasCharacterInTexture('q', 12, 0, nullptr, 1));
    EXPECT_EQ(upper.CharacterToIndex(0x171), 0x171);

    // The start offset applies after folding.
    FontImpl& offset = StaticFont(12, {'a' - 32}, 2).GetImpl();
    offset.m_AsciiStartOffset = 32;
    // 'A' folds to 97, and 97 - 32 = 65 is the index stored above. Subtracting first would give
    // 33, which is no letter, and the fold would be lost.
    EXPECT_EQ(offset.CharacterToIndex('A'), 'a' - 32);
    // A stored offset of any value wraps the index instead of overflowing.
    offset.m_AsciiStartOffset = int32_t(0x80000000u);
    EXPECT_EQ(uint32_t(offset.CharacterToIndex('a')), 0x80000061u);
    // 0x7FFFFFFF wraps to 0xFFFFFFFF, the value CacheRects takes for an unset index and replaces,
    // so this cache holds no such entry.
    EXPECT_FALSE(offset.HasCharacterInTexture(0x7FFFFFFF, 12, 0, nullptr, 1));
}

TEST_F(FontGlyphCacheTests, LookupsStampTheFrame)
{
    FontImpl& impl = StaticFont(12, {'a'}).GetImpl();
    m_Clock.Set(0, 0, 41);
    ASSERT_TRUE(impl.HasCharacterInTexture('a', 0, 0, nullptr, 1));
    ASSERT_EQ(impl.GetGlyphCache().size(), 1u);
    EXPECT_EQ(impl.GetGlyphCache()[0].lastUsedFrame, 41);
    m_Clock.Set(0, 0, 42);
    Rectf vert, uv;
    bool flipped;
    impl.GetCharacterRenderInfo('a', 0, 0, vert, uv, flipped, nullptr, 1);
    // Reading the render info in frame 42 leaves the stamp at 41: of the texture lookups,
    // HasCharacterInTexture is the one that marks a glyph as used.
    EXPECT_EQ(impl.GetGlyphCache()[0].lastUsedFrame, 41);
}

TEST_F(FontGlyphCacheTests, CacheIsBuiltFromTheTable)
{
    Font& font = *CreateObjectFromCode<Font>();
    m_Fonts.push_back(&font);
    font.SetFontSize(10);
    FontImpl& impl = font.GetImpl();
    // Unset indices take their position; a repeated key stays in the table, not the cache.
    impl.m_CharacterRects.push_back(Glyph(0xFFFFFFFFu, 1));
    impl.m_CharacterRects.push_back(Glyph(0xFFFFFFFFu, 2));
    impl.m_CharacterRects.push_back(Glyph(0, 3));
    impl.m_CharacterRects.push_back(Glyph(7, 4));
    font.AwakeFromLoad(1);
    ASSERT_EQ(impl.m_CharacterRects.size(), 4u);
    EXPECT_EQ(impl.m_CharacterRects[1].index, 1u);
    EXPECT_EQ(impl.m_CharacterRects[2].size, 10);
    // The first two glyphs take indices 0 and 1, so the third, which asks for 0, repeats a key.
    // The cache keeps 0, 1 and 7, and character 0 answers with the first glyph's advance 1, not
    // the third's 3.
    ASSERT_EQ(impl.GetGlyphCache().size(), 3u);
    EXPECT_FLOAT_EQ(impl.GetCharacterAdvance(0, 10, 0, nullptr, 1), 1.0f);

    // Glyphs added at run time join table and cache; size 0 is the font's.
    impl.AddCharacterInfo(Rectf(0, 0, 1, 1), Rectf(0, 0, 2, -2), 'k', true, 0, 0, 5, 1);
    EXPECT_EQ(impl.m_CharacterRects.size(), 5u);
    EXPECT_EQ(impl.m_CharacterRects.back().size, 10);
    Rectf vert, uv;
    bool flipped = false;
    impl.GetCharacterRenderInfo('k', 10, 0, vert, uv, flipped, nullptr, 1);
    EXPECT_TRUE(flipped);
    EXPECT_FLOAT_EQ(vert.width, 2.0f);
}

TEST(GlyphCacheKeyTests, OrderIsIndexSizeStyleDescendingScale)
{
    struct Case { GlyphCacheKey a, b; bool less; };
    // Index and style compare as unsigned, size as signed: 0xFFFFFFFF sorts after 1, style
    // 0x80000000 before 1 because larger styles come first, and -5 before 10. The last row checks
    // that a key is not less than itself, which the binary search relies on.
    const Case cases[] = {
        {{1, 50, 0, 1}, {2, 10, 0, 1}, true},
        {{0xFFFFFFFFu, 10, 0, 1}, {1, 10, 0, 1}, false},
        {{1, -5, 0, 1}, {1, 10, 0, 1}, true},
        {{1, 10, 2, 1}, {1, 10, 1, 1}, true},
        {{1, 10, 0x80000000u, 1}, {1, 10, 1, 1}, true},
        {{1, 10, 1, 0.5f}, {1, 10, 1, 2}, true},
        {{1, 10, 1, 2}, {1, 10, 1, 2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a < c.b, c.less) << c.a.index << " " << c.a.size << " " << c.a.style << " " << c.a.scale;
}

TEST_F(FontGlyphCacheTests, DynamicFontWithoutNamesUsesArial)
{
    Font& font = *CreateObjectFromCode<Font>();
    m_Fonts.push_back(&font);
    font.GetImpl().m_ConvertCase = TextRendering::kDynamicFontConvertCase;
    EXPECT_TRUE(font.GetDynamic());
    {
        TestLogCapture log;
        font.AwakeFromLoad(1);
        ASSERT_EQ(log.Messages(), std::vector<std::string>{"Font does not contain font names!"});
    }
    ASSERT_EQ(font.GetImpl().m_FontNames.size(), 1u);
    EXPECT_STREQ(font.GetImpl().m_FontNames[0].c_str(), "Arial");
    // A dynamic font accepts codes from 32 up without a lookup, so this is true although the test
    // added no glyph.
    EXPECT_TRUE(font.HasCharacter(32));
    EXPECT_FALSE(font.HasCharacter(31));
}
