// Fonts: the glyph table (creation on demand, the first of a repeated character, kerning pairs
// of any length, trimming), the font asset's texture rectangle from its padded atlas sprite and
// the fallbacks of a missing sprite, replacement chains, symbols (the first listed wins, one
// without a sprite is passed over), both font classes through the interface, dynamic fonts
// through a double of the seam, and the atlas's users among the fonts.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/DynamicFontCalls.h"
#include "Scripts/Kits/Oxbel/assets/FontSymbol.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UIFont.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <array>
#include <climits>
#include <string>
#include <vector>

namespace FontTest
{
using namespace Oxbel;
using OxbelTest::Text;
using OxbelTest::Utf8;
using Tarnix::Collector;

class FontTests : public OxbelTest::WidgetFixture
{
protected:
    // The installed seam, put back after a test installed its double.
    DynamicFontCalls m_SavedFontCalls = GetDynamicFontCalls();
    void TearDown() override
    {
        GetDynamicFontCalls() = m_SavedFontCalls;
        for (TE::Object* object : m_Assets)
            if (IsLive(object))
                TE::Object::DestroyImmediate(object);
        UIPanel::StaticClass()->EnsureInitialized();
        WidgetFixture::TearDown();
    }
    template<class T>
    T* NewAsset(const char* name)
    {
        T* asset = TE::ScriptableObject::CreateInstance<T>();
        asset->SetName(Text(name));
        m_Assets.push_back(asset);
        return asset;
    }
    // An atlas over a page of the size holding the sprites (name, x, y, width, height, padding
    // on every side).
    UIAtlasAsset* NewAtlas(int32_t size, std::initializer_list<std::pair<const char*, std::array<int32_t, 5>>> sprites)
    {
        auto* atlas = NewAsset<UIAtlasAsset>("atlas");
        TE::Material* material = NewMaterial("page", 1);
        material->SetMainTexture(TE::Texture2D::New(size, size));
        atlas->SetSpriteMaterial(material);
        for (const auto& [name, r] : sprites)
        {
            UISpriteData* sprite = UISpriteData::New();
            Collector::StoreReference(&sprite->name, Text(name));
            sprite->SetRect(r[0], r[1], r[2], r[3]);
            sprite->SetPadding(r[4], r[4], r[4], r[4]);
            atlas->sprites->Add(sprite);
        }
        return atlas;
    }
    // A font of either class through the interface: 0 the asset, 1 the component.
    FontRef NewFont(int kind, const char* name)
    {
        if (kind == 0)
            return FontRef::Of(NewAsset<UIFontAsset>(name));
        return FontRef::Of(NewComponent<UIFont>(name));
    }

    std::vector<TE::Object*> m_Assets;
};

const char* const kKinds[] = {"the asset", "the component"};

TEST_F(FontTests, TheGlyphTableMakesFindsKernsAndTrimsGlyphs)
{
    BitmapFont* font = BitmapFont::New();
    EXPECT_FALSE(font->GetIsValid());
    EXPECT_EQ(font->GetGlyph(65), nullptr);
    FontGlyph* a = font->GetGlyph(65, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->index, 65);
    EXPECT_TRUE(font->GetIsValid());
    EXPECT_EQ(font->GetGlyphCount(), 1);
    EXPECT_EQ(font->GetGlyph(65), a);
    // Kerning pairs (32, -2), (65, 1).
    a->SetKerning(32, -2);
    a->SetKerning(65, 1);
    EXPECT_EQ(a->GetKerning(65), 1);
    EXPECT_EQ(a->GetKerning(32), -2);
    EXPECT_EQ(a->GetKerning(66), 0);
    EXPECT_EQ(a->GetKerning(0), 0);
    a->SetKerning(65, 3);
    EXPECT_EQ(a->GetKerning(65), 3);
    EXPECT_EQ(a->kerning->Count(), 4);
    // A stored list of odd length: its last character has no adjustment.
    a->kerning->Add(70);
    EXPECT_EQ(a->GetKerning(70), 0);
    a->SetKerning(70, 5);
    EXPECT_EQ(a->GetKerning(70), 5);
    EXPECT_EQ(a->kerning->Count(), 6);
    // Trim (10, 10, 50, 50) of a glyph at (5, 8), 50 x 50.
    FontGlyph* g = FontGlyph::New();
    g->x = 5, g->y = 8, g->width = 50, g->height = 50;
    g->Trim(10, 10, 50, 50);
    EXPECT_EQ(g->x, 10);
    EXPECT_EQ(g->y, 10);
    EXPECT_EQ(g->width, 40);
    EXPECT_EQ(g->height, 40);
    EXPECT_EQ(g->offsetX, 5);
    EXPECT_EQ(g->offsetY, 2);
    // Stored glyphs of one character twice: the first; a glyph far outside is trimmed to nothing
    // without a fault.
    BitmapFont* stored = BitmapFont::New();
    for (int32_t x : {1, 2})
    {
        FontGlyph* twin = FontGlyph::New();
        twin->index = 66;
        twin->x = x;
        stored->glyphs->Add(twin);
    }
    stored->glyphs->Add(nullptr);
    EXPECT_EQ(stored->GetGlyph(66)->x, 1);
    FontGlyph* far = FontGlyph::New();
    far->x = INT32_MAX - 1, far->y = INT32_MIN, far->width = INT32_MAX, far->height = INT32_MAX;
    far->Trim(0, 0, 0, 0);
    EXPECT_LE(far->width, 0);
    stored->Clear();
    EXPECT_FALSE(stored->GetIsValid());
}

TEST_F(FontTests, TheTextureRectangleComesFromThePaddedAtlasSprite)
{
    UIAtlasAsset* atlas = NewAtlas(100, {{"glyphs", {10, 10, 20, 20, 2}}, {"named after the font", {40, 40, 10, 10, 0}}});
    for (int kind : {0, 1})
    {
        const std::string what = kKinds[kind];
        FontRef font = NewFont(kind, "named after the font");
        EXPECT_EQ(font.GetUVRect().width, 1.0f) << what << ": no atlas, the whole texture";
        font.GetFontData()->GetGlyph(65, true)->width = 30;
        Collector::StoreReference(&font.GetFontData()->spriteName, Text("glyphs"));
        font.SetAtlas(atlas);
        EXPECT_EQ(font.GetMaterial(), atlas->material) << what;
        ASSERT_NE(font.GetSprite(), nullptr) << what;
        const TE::Rect r = font.GetUVRect();
        EXPECT_FLOAT_EQ(r.x, 0.08f) << what;
        EXPECT_FLOAT_EQ(r.y, 0.68f) << what;
        EXPECT_FLOAT_EQ(r.width, 0.24f) << what;
        EXPECT_FLOAT_EQ(r.height, 0.24f) << what;
        // Padded: the glyphs are trimmed to the sprite's pixels, 2 to 22 of the padded rectangle.
        EXPECT_EQ(font.GetFontData()->GetGlyph(65)->x, 2) << what;
        EXPECT_EQ(font.GetFontData()->GetGlyph(65)->width, 20) << what;
        // A name the atlas lacks falls back to the font's own name...
        font.SetSpriteName(Text("missing"));
        ASSERT_NE(font.GetSprite(), nullptr) << what;
        EXPECT_EQ(font.GetSprite()->x, 40) << what;
        // ...and found neither way the name is cleared and the rectangle is the whole texture.
        FontRef lost = NewFont(kind, "nameless");
        Collector::StoreReference(&lost.GetFontData()->spriteName, Text("missing"));
        lost.SetAtlas(atlas);
        EXPECT_EQ(lost.GetSprite(), nullptr) << what;
        EXPECT_EQ(lost.GetSpriteName(), nullptr) << what;
        EXPECT_EQ(lost.GetUVRect().width, 1.0f) << what;
        // An atlas reference to an object of another class reads as none.
        lost.SetAtlas(NewMaterial("not an atlas"));
        EXPECT_EQ(lost.GetAtlas(), nullptr) << what;
    }
}

TEST_F(FontTests, ReplacementChainsForwardEndAndNeverLoop)
{
    for (int kind : {0, 1})
    {
        const std::string what = kKinds[kind];
        std::vector<FontRef> chain;
        for (int i = 0; i < 12; ++i)
            chain.push_back(NewFont(kind, ("font " + std::to_string(i)).c_str()));
        EXPECT_TRUE(chain[0].GetFinalFont().Is(chain[0].GetObject())) << what;
        for (int i = 0; i + 1 < 12; ++i)
            chain[size_t(i)].SetReplacement(chain[size_t(i) + 1].GetObject());
        EXPECT_TRUE(chain[0].GetFinalFont().Is(chain[10].GetObject())) << what << ": ten steps reach the eleventh";
        EXPECT_EQ(chain[0].GetFontData(), chain[11].GetFontData()) << what << ": forwarded";
        EXPECT_TRUE(chain[0].References(chain[11].GetObject())) << what;
        // B naming A while A names B: A's is cleared first.
        FontRef a = NewFont(kind, "a"), b = NewFont(kind, "b");
        a.SetReplacement(b.GetObject());
        b.SetReplacement(a.GetObject());
        EXPECT_FALSE(a.GetReplacement()) << what;
        EXPECT_TRUE(b.GetReplacement().Is(a.GetObject())) << what;
        // A loop of three forwards nowhere.
        FontRef c = NewFont(kind, "c");
        a.SetReplacement(c.GetObject());
        c.SetReplacement(b.GetObject());
        EXPECT_EQ(b.GetDefaultSize(), 16) << what;
        EXPECT_FALSE(b.References(c.GetObject())) << what;
    }
}

TEST_F(FontTests, TheFirstListedSymbolWinsAndOneWithoutASpriteIsPassedOver)
{
    UIAtlasAsset* atlas = NewAtlas(64, {{"smile", {0, 0, 8, 8, 0}}, {"colon", {8, 0, 8, 8, 1}}});
    for (int kind : {0, 1})
    {
        const std::string what = kKinds[kind];
        FontRef font = NewFont(kind, "symbols");
        font.SetAtlas(atlas);
        font.AddSymbol(Text(":"), Text("nothing"));
        font.AddSymbol(Text(":)"), Text("smile"));
        font.AddSymbol(Text(""), Text("smile"));
        Tarnix::String* text = Text("a :) b");
        EXPECT_EQ(font.MatchSymbol(text, 2, 6), font.GetSymbol(Text(":)"), false)) << what << ": the first has no sprite";
        font.RenameSymbol(Text(":"), Text("x"));
        font.AddSymbol(Text(":"), Text("colon"));
        EXPECT_EQ(font.MatchSymbol(text, 2, 6), font.GetSymbol(Text(":)"), false)) << what << ": still listed first";
        font.RemoveSymbol(Text(":)"));
        FontSymbol* colon = font.MatchSymbol(text, 2, 6);
        ASSERT_EQ(colon, font.GetSymbol(Text(":"), false)) << what;
        EXPECT_EQ(colon->advance, 10) << what;
        EXPECT_EQ(colon->offsetX, 1) << what;
        EXPECT_EQ(font.MatchSymbol(text, 2, 2), nullptr) << what << ": past the length asked";
        EXPECT_EQ(font.MatchSymbol(text, 5, 100), nullptr) << what;
        EXPECT_TRUE(font.UsesSprite(Text("colon"))) << what;
        EXPECT_FALSE(font.UsesSprite(Text(""))) << what;
        EXPECT_FALSE(font.UsesSprite(Text("smile "))) << what;
    }
}

TEST_F(FontTests, DynamicFontsComeThroughTheSeamAndAreRelatedByTheirFirstName)
{
    FontRef a = NewFont(0, "a"), b = NewFont(1, "b");
    TE::Material* first = NewMaterial("dynamic one");
    TE::Material* second = NewMaterial("dynamic two");
    a.SetDynamicFont(first);
    b.SetDynamicFont(second);
    EXPECT_FALSE(a.GetIsDynamic()) << "not installed: nothing is a dynamic font";
    EXPECT_FALSE(a.GetIsValid());
    EXPECT_FALSE(OxbelTools::AreRelated(a.GetObject(), b.GetObject()));
    // The double: materials named "dynamic..." are dynamic fonts, all named "Serif".
    DynamicFontCalls& calls = GetDynamicFontCalls();
    calls.isDynamicFont = [](TE::Object* object) { return Utf8(object->GetName()).rfind("dynamic", 0) == 0; };
    calls.firstFontName = [](TE::Object*) { return Text("Serif"); };
    EXPECT_TRUE(a.GetIsDynamic());
    EXPECT_TRUE(a.GetIsValid());
    EXPECT_TRUE(OxbelTools::AreRelated(a.GetObject(), b.GetObject())) << "same first name";
    EXPECT_FALSE(OxbelTools::AreRelated(a.GetObject(), nullptr));
    a.SetDefaultSize(24);
    EXPECT_EQ(a.GetDefaultSize(), 24) << "a dynamic font's size";
}

TEST_F(FontTests, AReplacedAtlasReachesEveryFontActiveOrNot)
{
    UIAtlasAsset* before = NewAtlas(32, {{"glyphs", {0, 0, 8, 8, 0}}});
    UIAtlasAsset* after = NewAtlas(32, {{"glyphs", {8, 8, 8, 8, 0}}});
    auto* asset = NewAsset<UIFontAsset>("asset");
    auto* component = NewComponent<UIFont>("component");
    component->GetGameObject()->SetActive(false);
    asset->SetAtlas(before);
    component->SetAtlas(before);
    OxbelTools::ReplaceAtlas(before, after);
    EXPECT_EQ(asset->GetAtlas(), after);
    EXPECT_EQ(component->GetAtlas(), after);
    EXPECT_TRUE(OxbelTools::AreRelated(asset, asset));
    EXPECT_FALSE(OxbelTools::AreRelated(asset, component));
    component->SetReplacement(asset);
    EXPECT_TRUE(OxbelTools::AreRelated(asset, component));
}
} // namespace FontTest
