// The widget kit's dynamic-font seam as RegisterOxbelScripts installs it over the script Font: a
// font is a dynamic font to the kit and nothing else is, its glyphs come as Font.GetCharacterInfo
// gives them, and a rebuilt font texture reaches each of the kit's callbacks once.
#include "Scripts/Kits/Oxbel/assets/DynamicFontCalls.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Player/Export/TextRendering/TextRenderingTestScripts.h"
#include "Scripts/Engine/Core/Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace DynamicFontBindingTest
{
namespace TE = TrelmEngine;
using Calls = std::vector<std::string>;

Calls s_Heard;
TE::Object* s_Expected = nullptr;
void (*s_Removes)(void (*)(TE::Object*)) = nullptr;

void First(TE::Object* font) { s_Heard.push_back(font == s_Expected ? "first: the font" : "first: another"); }
void Second(TE::Object*) { s_Heard.push_back("second"); }
// Takes the second callback off from inside the relay, before its turn.
void RemovesSecond(TE::Object*)
{
    s_Heard.push_back("remover");
    s_Removes(&Second);
}

class DynamicFontBindingTests : public TextRenderingTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        s_Heard.clear();
        ASSERT_NE(nullptr, calls.isDynamicFont) << "installed where the kit registers";
        s_Removes = calls.removeTextureRebuilt;
    }
    void TearDown() override
    {
        for (auto* callback : {&First, &Second, &RemovesSecond})
            calls.removeTextureRebuilt(callback);
        Fixture::TearDown();
    }
    TE::Font* Script(TextRendering::Font& font) { return static_cast<TE::Font*>(WrapperOf(&font)); }

    const Oxbel::DynamicFontCalls& calls = Oxbel::GetDynamicFontCalls();
};


TEST_F(DynamicFontBindingTests, AFontIsADynamicFontAndNothingElseIs)
{
    TE::Font* font = Script(DynamicFont());
    EXPECT_TRUE(Oxbel::IsDynamicFont(font));
    EXPECT_TRUE(Oxbel::IsDynamicFont(Script(StaticFont()))) << "a fixed font too: it answers no characters on demand";
    EXPECT_FALSE(Oxbel::IsDynamicFont(font->GetMaterial()));
    EXPECT_FALSE(Oxbel::IsDynamicFont(static_cast<TE::Object*>(WrapperOf(&NewGameObject("not a font")))));
    EXPECT_FALSE(Oxbel::IsDynamicFont(nullptr));
    EXPECT_EQ(font->GetMaterial(), Oxbel::DynamicFontMaterial(font));
    EXPECT_EQ("Liberation Sans", Tarnix::Utf8Of(Oxbel::DynamicFontFirstName(font)));
    EXPECT_EQ(nullptr, Oxbel::DynamicFontFirstName(Script(StaticFont()))) << "a font without names";
}

// The record after a request: the edges and the advance as Font.GetCharacterInfo gives them.
TEST_F(DynamicFontBindingTests, ARequestedCharacterComesAsTheFontsRecord)
{
    TE::Font* font = Script(DynamicFont());
    const int32_t bold = int32_t(TE::FontStyle::Bold);
    Oxbel::DynamicCharacter none{};
    EXPECT_FALSE(Oxbel::GetDynamicCharacter(font, u'Q', 20, bold, none)) << "not requested yet";
    Oxbel::RequestDynamicCharacters(font, Tarnix::String::New("Qj"), 20, bold);
    for (char16_t character : {u'Q', u'j'})
    {
        TE::CharacterInfo info{};
        ASSERT_TRUE(font->GetCharacterInfo(character, info, 20, TE::FontStyle::Bold));
        Oxbel::DynamicCharacter seen{};
        ASSERT_TRUE(Oxbel::GetDynamicCharacter(font, character, 20, bold, seen));
        EXPECT_EQ((std::vector<int32_t>{info.GetMinX(), info.GetMaxX(), info.GetMinY(), info.GetMaxY(), info.GetAdvance()}),
                  (std::vector<int32_t>{seen.minX, seen.maxX, seen.minY, seen.maxY, seen.advance}))
            << char(character);
        EXPECT_GT(seen.advance, 0);
        EXPECT_EQ(info.GetUvTopRight().x, seen.uvs[2][0]);
        EXPECT_EQ(info.GetUvTopRight().y, seen.uvs[2][1]);
    }
}

// The corners in the seam's order (bottom-left, top-left, top-right, bottom-right) over the
// texture rectangle (0.25, 0.5, 0.125, 0.25); a glyph stored turned trades its top-left and
// bottom-right.
TEST_F(DynamicFontBindingTests, TheCornersFollowTheFlippedFlag)
{
    TextRendering::Font& native = StaticFont();
    for (::CharacterInfo& info : native.GetImpl().m_CharacterRects)
        info.flipped = info.index == u'b';
    native.GetImpl().CacheRects();
    TE::Font* font = Script(native);
    const struct
    {
        char16_t character;
        float uvs[4][2];
    } rows[] = {
        {u'a', {{0.25f, 0.5f}, {0.25f, 0.75f}, {0.375f, 0.75f}, {0.375f, 0.5f}}},
        {u'b', {{0.25f, 0.5f}, {0.375f, 0.5f}, {0.375f, 0.75f}, {0.25f, 0.75f}}},
    };
    for (const auto& row : rows)
    {
        Oxbel::DynamicCharacter seen{};
        ASSERT_TRUE(Oxbel::GetDynamicCharacter(font, row.character, 0, 0, seen)) << char(row.character);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(row.uvs[i][0], seen.uvs[i][0]) << char(row.character) << " corner " << i;
            EXPECT_EQ(row.uvs[i][1], seen.uvs[i][1]) << char(row.character) << " corner " << i;
        }
    }
}

TEST_F(DynamicFontBindingTests, ARebuiltTextureReachesEachCallbackOnce)
{
    TextRendering::Font& native = DynamicFont();
    s_Expected = Script(native);
    calls.addTextureRebuilt(&First);
    calls.addTextureRebuilt(&First);
    native.GetImpl().InvokeTextureRebuilt();
    EXPECT_EQ((Calls{"first: the font"}), s_Heard);

    // A callback that takes a later one off: that one is not called.
    s_Heard.clear();
    calls.addTextureRebuilt(&RemovesSecond);
    calls.addTextureRebuilt(&Second);
    native.GetImpl().InvokeTextureRebuilt();
    EXPECT_EQ((Calls{"first: the font", "remover"}), s_Heard);

    s_Heard.clear();
    calls.removeTextureRebuilt(&First);
    calls.removeTextureRebuilt(&RemovesSecond);
    EXPECT_EQ(nullptr, TE::Font::s_FontTextureRebuilt) << "the relay leaves the event with the last callback";
    native.GetImpl().InvokeTextureRebuilt();
    EXPECT_TRUE(s_Heard.empty());
}
} // namespace DynamicFontBindingTest
