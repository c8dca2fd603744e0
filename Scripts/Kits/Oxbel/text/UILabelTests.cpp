// The label over the grid font (TextTestSupport.h: advance 10, 16 pixels nominal): its setters'
// bounds, processing by each overflow rule (shrinking in steps of 2, the size of a text that
// never fits, resizing to even sizes), alignment by pivot, the fill with its effect copies and
// pivot offset, the character queries, its atlas's changes, and hostile stored values.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/DynamicFontCalls.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/TextTestSupport.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace UILabelTest
{
using namespace Oxbel;
using OxbelTest::Text;
using OxbelTest::Utf8;

class UILabelTests : public OxbelTest::WidgetFixture
{
protected:
    // The installed seam, put back after a test installed its double.
    DynamicFontCalls m_SavedFontCalls = GetDynamicFontCalls();
    void SetUp() override
    {
        WidgetFixture::SetUp();
        font = OxbelTest::NewGridFont("grid");
        OxbelTest::ResetLayout();
        verts = VertexList::New();
        uvs = UVList::New();
        cols = ColorsList::New();
    }
    void TearDown() override
    {
        GetDynamicFontCalls() = m_SavedFontCalls;
        OxbelTest::ResetLayout();
        TE::Object::DestroyImmediate(font);
        UIPanel::StaticClass()->EnsureInitialized();
        WidgetFixture::TearDown();
    }
    UILabel* NewLabel(const char* shown, int32_t width = 200, int32_t height = 40, int32_t overflow = 1)
    {
        auto* label = NewComponent<UILabel>("label");
        label->width = width;
        label->height = height;
        label->overflowMethod = overflow;
        label->pivot = int32_t(UIWidget::Pivot::TopLeft);
        label->SetBitmapFont(font);
        label->SetText(Text(shown));
        return label;
    }
    void Fill(UILabel* label)
    {
        verts->Clear(), uvs->Clear(), cols->Clear();
        label->OnFill(verts, uvs, cols);
    }

    UIFontAsset* font = nullptr;
    VertexList* verts = nullptr;
    UVList* uvs = nullptr;
    ColorsList* cols = nullptr;
};

TEST_F(UILabelTests, SettersCompareFirstAndHoldTheirBounds)
{
    UILabel* label = NewComponent<UILabel>("empty");
    EXPECT_EQ(Utf8(label->GetText()), "");
    label->changed = false;
    label->SetText(nullptr);
    EXPECT_FALSE(label->changed) << "null on an empty text changes nothing";
    label->SetText(Text("abc"));
    EXPECT_TRUE(label->changed);
    label->changed = false;
    label->SetText(Text("abc"));
    EXPECT_FALSE(label->changed) << "the same text again";
    label->SetFontSize(300);
    EXPECT_EQ(label->fontSize, 256);
    label->SetFontSize(-5);
    EXPECT_EQ(label->fontSize, 0);
    label->SetMaxLineCount(-3);
    EXPECT_EQ(label->maxLineCount, 0);
    label->SetOverflowWidth(INT32_MIN);
    EXPECT_EQ(label->overflowWidth, 0);
    label->SetOverflowHeight(INT32_MAX);
    EXPECT_EQ(label->overflowHeight, INT32_MAX);
    EXPECT_FALSE(label->GetIsValid());
    // Setting a font clears the other kind.
    label->dynamicFontRef = font;
    label->SetBitmapFont(font);
    EXPECT_EQ(label->dynamicFontRef, nullptr);
    EXPECT_TRUE(label->GetIsValid());
    EXPECT_EQ(label->GetCopiesPerGlyph(), 1);
    // No progress bar or popup list is current: the value setters leave the text.
    label->SetCurrentProgress();
    label->SetCurrentPercent();
    label->SetCurrentSelection();
    EXPECT_EQ(Utf8(label->GetText()), "abc");
    label->SetEffectStyle(int32_t(LabelEffect::Outline8));
    EXPECT_EQ(label->GetCopiesPerGlyph(), 9);
}

TEST_F(UILabelTests, ProcessingFollowsTheOverflowRule)
{
    // Shrinking a bitmap font: the size stays, the scale goes N-2/N, N-4/N... until it fits.
    UILabel* shrunk = NewLabel("abcdefgh", 50, 20, int32_t(LabelOverflow::ShrinkContent));
    shrunk->maxLineCount = 1;
    shrunk->ProcessText(false, true);
    EXPECT_EQ(Utf8(shrunk->processedText), "abcdefgh");
    EXPECT_EQ(shrunk->printedFontSize, 16);
    EXPECT_EQ(shrunk->scale, 10.0f / 16.0f);
    EXPECT_EQ(shrunk->GetFinalFontSize(), 10);
    // Clamped to half the width by the draw region.
    UILabel* clamped = NewLabel("abcdefgh", 100, 20, int32_t(LabelOverflow::ClampContent));
    clamped->maxLineCount = 1;
    clamped->drawRegion = {0, 0, 0.5f, 1};
    clamped->ProcessText(false, true);
    EXPECT_EQ(Utf8(clamped->processedText), "abcde");
    // ResizeFreely: a printed 51 x 17 makes the widget 52 x 18.
    UILabel* free = NewLabel("abcd", 10, 10, int32_t(LabelOverflow::ResizeFreely));
    free->fontSize = 17;
    free->useFloatSpacing = true;
    free->floatSpacingX = 2.6f;
    free->ProcessText(false, true);
    EXPECT_EQ(free->calculatedSize.x, 51.0f);
    EXPECT_EQ(free->calculatedSize.y, 17.0f);
    EXPECT_EQ(free->width, 52);
    EXPECT_EQ(free->height, 18);
    // ResizeHeight grows only the height.
    UILabel* tall = NewLabel("abc def ghi", 40, 10, int32_t(LabelOverflow::ResizeHeight));
    tall->ProcessText(false, true);
    EXPECT_EQ(Utf8(tall->processedText), "abc\ndef\nghi");
    EXPECT_EQ(tall->width, 40);
    EXPECT_EQ(tall->height, 48);
    // The engine's fonts are cleared after each pass.
    EXPECT_FALSE(OxbelText::bitmapFont);
}

TEST_F(UILabelTests, ATextThatNeverFitsReportsItsOwnSize)
{
    UILabel* label = NewLabel("ab", 30, 16, int32_t(LabelOverflow::ShrinkContent));
    EXPECT_EQ(label->GetPrintedSize().x, 20.0f);
    // A word far too long at any size: the smallest size's clamped text, and its size.
    label->SetText(Text(std::string(300, 'a').c_str()));
    const TE::Vector2 size = label->GetPrintedSize();
    EXPECT_EQ(label->scale, 2.0f / 16.0f);
    EXPECT_EQ(size.x, 30.0f);
    EXPECT_EQ(size.y, 16.0f);
    EXPECT_LT(label->processedText->GetLength(), 300);
}

TEST_F(UILabelTests, AutomaticAlignmentFollowsThePivot)
{
    struct Case
    {
        UIWidget::Pivot pivot;
        float firstX;
    };
    // "ab" is 20 wide in 100: centred 40 on, right-aligned 80 on; the pivot offset moves it back.
    for (Case c : {Case{UIWidget::Pivot::TopLeft, 1.0f}, Case{UIWidget::Pivot::Top, 1.0f + 40.0f - 50.0f}, Case{UIWidget::Pivot::Right, 1.0f + 80.0f - 100.0f}})
    {
        UILabel* label = NewLabel("ab", 100, 20);
        label->pivot = int32_t(c.pivot);
        Fill(label);
        ASSERT_EQ(verts->Count(), 8);
        EXPECT_EQ((*verts)[0].x, c.firstX) << int32_t(c.pivot);
    }
}

TEST_F(UILabelTests, FillAddsEffectCopiesUnderTheGlyphs)
{
    UILabel* plain = NewLabel("abcdefghij", 200, 20);
    Fill(plain);
    ASSERT_EQ(verts->Count(), 40);
    std::vector<TE::Vector3> glyphs;
    for (int32_t i = 0; i < 40; ++i)
        glyphs.push_back((*verts)[i]);
    UILabel* outlined = NewLabel("abcdefghij", 200, 20);
    outlined->effectStyle = int32_t(LabelEffect::Outline8);
    outlined->effectDistance = {1, 2};
    Fill(outlined);
    ASSERT_EQ(verts->Count(), 9 * 40);
    for (int32_t i = 0; i < 40; ++i)
    {
        EXPECT_EQ((*verts)[320 + i].x, glyphs[size_t(i)].x) << "the glyphs last, untouched: " << i;
        EXPECT_EQ((*verts)[320 + i].y, glyphs[size_t(i)].y) << i;
    }
    // Pass order: (+dx, -dy) first, (0, -dy) last before the glyphs.
    EXPECT_EQ((*verts)[0].x, glyphs[0].x + 1.0f);
    EXPECT_EQ((*verts)[0].y, glyphs[0].y - 2.0f);
    EXPECT_EQ((*verts)[280].x, glyphs[0].x);
    EXPECT_EQ((*verts)[280].y, glyphs[0].y - 2.0f);
    EXPECT_TRUE((*cols)[0] == (TE::Color{0, 0, 0, 1}));
    EXPECT_TRUE((*cols)[359] == (TE::Color{1, 1, 1, 1}));
}

TEST_F(UILabelTests, ShadowAlphaAndPivotOffset)
{
    UILabel* label = NewLabel("", 100, 40);
    label->effectColor = {0, 0, 1, 0.5f};
    label->effectiveAlpha = 0.5f;
    verts->Add({0, 0, 0});
    verts->Add({1, 1, 0});
    uvs->Add({0, 0});
    uvs->Add({0, 0});
    cols->Add({1, 1, 1, 1});
    cols->Add({1, 1, 1, 0.5f});
    label->ApplyShadow(verts, uvs, cols, 0, 2, 1, -1);
    ASSERT_EQ(verts->Count(), 4);
    EXPECT_EQ((*cols)[0].a, 0.25f);
    EXPECT_EQ((*cols)[1].a, 0.125f);
    EXPECT_EQ((*verts)[0].x, 1.0f);
    EXPECT_EQ((*cols)[2].a, 1.0f) << "the copy keeps the glyph's colour";
    // Centre pivot, 100 x 40 with a printed height of 30: (-50, 20 - 5).
    label->pivot = int32_t(UIWidget::Pivot::Center);
    label->calculatedSize = {0, 30};
    verts->Clear();
    const TE::Vector2 offset = label->ApplyOffset(verts, 0);
    EXPECT_EQ(offset.x, -50.0f);
    EXPECT_EQ(offset.y, 15.0f);
}

TEST_F(UILabelTests, CharacterQueries)
{
    UILabel* label = NewLabel("see [url=abc]here[/url] now", 400, 40);
    EXPECT_EQ(Utf8(label->GetUrlAtCharacterIndex(14)), "abc") << "inside the link's text";
    EXPECT_EQ(label->GetUrlAtCharacterIndex(25), nullptr) << "behind the closed link";
    EXPECT_EQ(label->GetUrlAtCharacterIndex(-1), nullptr);
    EXPECT_EQ(Utf8(label->GetWordAtCharacterIndex(25)), "now");
    EXPECT_EQ(label->GetWordAtCharacterIndex(99), nullptr);
    UILabel* words = NewLabel("abc def", 400, 40);
    // Home on the second character: the line's first; End: the last.
    EXPECT_EQ(words->GetCharacterIndex(2, 278), 0);
    EXPECT_EQ(words->GetCharacterIndex(2, 279), 7);
    EXPECT_EQ(words->GetCharacterAtPosition(TE::Vector2{15, -8}, true), 1);
    EXPECT_EQ(words->GetCharacterAtPosition(TE::Vector2{31, -8}, false), 3);
    EXPECT_EQ(label->tempVerts->Count(), 0) << "the scratch lists are left empty";
    EXPECT_EQ(NewComponent<UILabel>("no font")->GetCharacterIndex(4, 278), 4);
}

TEST_F(UILabelTests, AnAtlasChangeReachesItsLabels)
{
    UILabel* label = NewLabel("ab", 100, 20);
    label->shouldBeProcessed = false;
    // The font's change makes its labels take the font afresh.
    font->MarkAsChanged();
    EXPECT_TRUE(label->shouldBeProcessed);
    EXPECT_EQ(label->fontRef, font);
    // So does a change of the atlas the font draws from, and a replacement moves it.
    auto* atlas = TE::ScriptableObject::CreateInstance<UIAtlasAsset>();
    auto* other = TE::ScriptableObject::CreateInstance<UIAtlasAsset>();
    font->SetAtlas(atlas);
    label->shouldBeProcessed = false;
    atlas->MarkAsChanged();
    EXPECT_TRUE(label->shouldBeProcessed);
    EXPECT_EQ(label->GetAtlas(), atlas);
    OxbelTools::ReplaceAtlas(atlas, other);
    EXPECT_EQ(label->GetAtlas(), other);
    TE::Object::DestroyImmediate(atlas);
    TE::Object::DestroyImmediate(other);
}

TEST_F(UILabelTests, HostileStoredValuesLayOutBounded)
{
    // A long text: at most one quadrangle per character.
    std::string longText(100000, 'x');
    for (size_t i = 0; i < longText.size(); i += 97)
        longText[i] = ' ';
    UILabel* label = NewLabel(longText.c_str(), 2000, 2000, int32_t(LabelOverflow::ClampContent));
    Fill(label);
    EXPECT_GT(verts->Count(), 0);
    EXPECT_LE(verts->Count(), 4 * 100000);
    // Unbalanced markup.
    label->SetText(Text("[b][i][FF0000]a[-][-][-][/u][sub][url=x"));
    Fill(label);
    EXPECT_LE(verts->Count(), 4 * 4 * 40);
    // A font of no size: scale 1 and one warning naming the font; glyphs of negative size.
    font->GetFontData()->charSize = 0;
    font->GetFontData()->GetGlyph('a')->width = -50;
    font->GetFontData()->GetGlyph('a')->height = INT32_MIN;
    UILabel* sizeless = NewLabel("aab", 200, 40);
    Fill(sizeless);
    NewLabel("ab", 200, 40)->ProcessText(false, true);
    ASSERT_EQ(verts->Count(), 12);
    for (int32_t i = 0; i < verts->Count(); ++i)
        EXPECT_TRUE(std::isfinite((*verts)[i].x) && std::isfinite((*verts)[i].y)) << i;
    EXPECT_EQ((*verts)[8].x, 21.0f) << "scale 1";
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("'grid'"), std::string::npos);
    ClearLog();
    // Stored overflow sizes of the int range's ends.
    UILabel* resized = NewLabel("abc", 10, 10, int32_t(LabelOverflow::ResizeFreely));
    resized->overflowWidth = INT32_MAX;
    resized->overflowHeight = INT32_MIN;
    resized->ProcessText(false, true);
    EXPECT_EQ(resized->width, 30);
    resized->maxLineCount = -3;
    resized->ProcessText(false, true);
    EXPECT_EQ(Utf8(resized->processedText), "abc");
}
TEST_F(UILabelTests, AnchorsAndLineCountsChangeTheRule)
{
    // Both vertical anchors targeted: ResizeHeight becomes ShrinkContent at the anchor update.
    UILabel* anchored = NewLabel("abc", 40, 20, int32_t(LabelOverflow::ResizeHeight));
    TE::GameObject* target = NewWrapped("target");
    anchored->anchorTop->target = target->GetTransform();
    anchored->anchorBottom->target = target->GetTransform();
    anchored->OnAnchor();
    EXPECT_EQ(anchored->overflowMethod, int32_t(LabelOverflow::ShrinkContent));
    // A line count set while shrinking makes the label pixel-perfect: at least its text's size.
    UILabel* shrinking = NewLabel("abcdef", 10, 4, int32_t(LabelOverflow::ShrinkContent));
    shrinking->SetMaxLineCount(1);
    EXPECT_EQ(shrinking->width, 60);
    EXPECT_EQ(shrinking->height, 16);
}

// The seam's double: one dynamic font whose glyphs are 8 x 10 cells advancing 10 at any size.
namespace
{
TE::Object* g_Dynamic = nullptr;
std::vector<int32_t> g_Sizes;
} // namespace

TEST_F(UILabelTests, ACrispDynamicFontShrinksBySize)
{
    g_Dynamic = NewMaterial("dynamic font");
    g_Sizes.clear();
    DynamicFontCalls& calls = GetDynamicFontCalls();
    calls.isDynamicFont = [](TE::Object* o) { return o != nullptr && o == g_Dynamic; };
    calls.requestCharacters = [](TE::Object*, Tarnix::String*, int32_t size, int32_t) { g_Sizes.push_back(size); };
    calls.characterInfo = [](TE::Object*, char16_t, int32_t size, int32_t, DynamicCharacter& out) {
        out = DynamicCharacter{0, 8, 0, 10, size * 10 / 16, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}};
        return true;
    };
    auto* label = NewComponent<UILabel>("dynamic");
    label->width = 50;
    label->height = 20;
    label->maxLineCount = 1;
    label->crispness = int32_t(LabelCrispness::Always);
    label->SetDynamicFont(g_Dynamic);
    label->SetText(Text("abcdefgh"));
    // Rasterised smaller instead of scaled: 16, 14, 12, 10 (8 glyphs of 6 fit 50).
    EXPECT_EQ(label->printedFontSize, 10);
    EXPECT_EQ(label->scale, 1.0f);
    EXPECT_TRUE(label->GetKeepCrisp());
    Fill(label);
    EXPECT_EQ(verts->Count(), 32);
}

TEST_F(UILabelTests, AnUndrawableDynamicFontDrawsNothingAndSaysSoOnce)
{
    auto* label = NewComponent<UILabel>("no binding");
    label->width = 100;
    label->height = 20;
    Tarnix::Collector::StoreReference(&label->dynamicFontRef, static_cast<TE::Object*>(NewMaterial("stored font")));
    label->text = Text("abc");
    Fill(label);
    Fill(label);
    EXPECT_EQ(verts->Count(), 0);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("no binding"), std::string::npos);
    ClearLog();
}
TEST_F(UILabelTests, SymbolsPrintAsTheirSpritesColouredByMode)
{
    // An atlas of the font's glyph page and a 12 x 12 smiley at (0, 0) of a 64 x 64 page.
    auto* atlas = TE::ScriptableObject::CreateInstance<UIAtlasAsset>();
    TE::Material* material = NewMaterial("symbol page", 1);
    material->SetMainTexture(TE::Texture2D::New(64, 64));
    atlas->SetSpriteMaterial(material);
    UISpriteData* smiley = UISpriteData::New();
    Tarnix::Collector::StoreReference(&smiley->name, Text("smiley"));
    smiley->SetRect(0, 0, 12, 12);
    atlas->sprites->Add(smiley);
    font->SetAtlas(atlas);
    font->AddSymbol(Text(":)"), Text("smiley"));
    struct Case
    {
        SymbolMode mode;
        TE::Color colour;
    };
    using T = OxbelText;
    for (Case c : {Case{SymbolMode::Plain, {1, 1, 1, 0.5f}}, Case{SymbolMode::Tinted, {1, 0, 0, 0.5f}}, Case{SymbolMode::Unoutlined, {-1, 1, 1, 0}}})
    {
        OxbelTest::ResetLayout();
        T::SetBitmapFont(FontRef::Of(font));
        T::parseMarkup = true;
        T::symbolMode = c.mode;
        T::baseColor = {1, 0, 0, 0.5f};
        T::Refresh();
        verts->Clear(), uvs->Clear(), cols->Clear();
        T::PrintGlyphs(Text("a:)b"), verts, uvs, cols);
        // a, the smiley (12 wide, advancing 12) and b after it.
        ASSERT_EQ(verts->Count(), 12) << int32_t(c.mode);
        EXPECT_EQ((*verts)[4].x, 10.0f);
        EXPECT_EQ((*verts)[6].x, 22.0f);
        EXPECT_EQ((*verts)[5].y, 0.0f);
        EXPECT_EQ((*verts)[4].y, -12.0f);
        EXPECT_EQ((*verts)[8].x, 23.0f);
        EXPECT_EQ((*uvs)[6].x, 12.0f / 64.0f);
        EXPECT_TRUE((*cols)[4] == c.colour) << int32_t(c.mode);
    }
    // The label's fill turns the marker colour of Unoutlined symbols white.
    UILabel* label = NewLabel("a:)b", 200, 20);
    label->symbolStyle = int32_t(SymbolMode::Unoutlined);
    Fill(label);
    ASSERT_EQ(cols->Count(), 12);
    EXPECT_TRUE((*cols)[4] == (TE::Color{1, 1, 1, 1}));
    TE::Object::DestroyImmediate(atlas);
}
} // namespace UILabelTest
