// Bitmap fonts: the platform variant, the material a font draws with (stored, a source
// collection's, a private copy), dropping the live state, the glyph map from stored lists
// (repeated codes and missing glyphs), and the source asset's stored-data upgrade.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/text/TextFontsTestSupport.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"

#include <gtest/gtest.h>

namespace PennaroFontDataTest
{
using namespace Pennaro;
using namespace PennaroTest;
using namespace PennaroTextTest;
using Tarnix::Collector;

// Each font sits on an object of its own and has its own material, so a test can tell by pointer
// which font or material was chosen.
class pnroFontDataTests : public PennaroFixture
{
protected:
    pnroFontData* NewFont(const char* name)
    {
        pnroFontData* font = NewWrapped(name)->AddComponent<pnroFontData>();
        Collector::StoreReference(&font->fontMaterial, NewMaterial(name));
        return font;
    }
    // Empty lists give arrays of length zero, not null ones. The two cases fail differently in
    // VariantKey: an empty key array raises an index error, a null one a null reference.
    pnroFontData* WithVariants(std::initializer_list<const char*> names, std::initializer_list<const char*> keys)
    {
        pnroFontData* font = NewFont("base");
        font->hasVariants = true;
        auto* nameArray = Tarnix::ArrayOf<Tarnix::String*>::New(int32_t(names.size()));
        auto* keyArray = Tarnix::ArrayOf<Tarnix::String*>::New(int32_t(keys.size()));
        int32_t i = 0;
        for (const char* name : names)
            Collector::StoreReference(&(*nameArray)[i++], Text(name));
        i = 0;
        for (const char* key : keys)
            Collector::StoreReference(&(*keyArray)[i++], Text(key));
        Collector::StoreReference(&font->variantNames, nameArray);
        Collector::StoreReference(&font->variantKeys, keyArray);
        return font;
    }
};

// With neither variants nor its own material copy, a font takes the shortest way through
// GetEffective, and liveMaterial is the same pointer as the stored material.
TEST_F(pnroFontDataTests, NewFontDefaults)
{
    pnroFontData* font = NewFont("plain");
    EXPECT_EQ(1, font->gradientCount);
    EXPECT_EQ(1.0f, font->pixelFitA);
    EXPECT_EQ(1.0f, font->pixelFitB);
    EXPECT_EQ(font, font->GetEffective()) << "no variants: itself";
    EXPECT_EQ(font->fontMaterial, font->liveMaterial) << "the stored material itself";
}

TEST_F(pnroFontDataTests, VariantOfTheCurrentPlatform)
{
    pnroFontData* small = NewFont("font 1x");
    pnroFontData* large = NewFont("font 2x");
    // Makes the two fonts loadable by key, which is how GetEffective reaches a variant.
    AddHeld("font1", small);
    AddHeld("font2", large);
    struct Case
    {
        const char* platform;
        pnroFontData* expected;
    };
    // Platform 2x matches index 1 and loads font2. 8x matches no name and 4x matches index 2,
    // whose key is empty; both then use key 0, font1.
    for (const Case& c : {Case{"2x", large}, Case{"1x", small}, Case{"8x", small}, Case{"4x", small}})
    {
        // A new font is needed in each round, because the cached variant would otherwise answer
        // for the earlier platform.
        pnroFontData* font = WithVariants({"1x", "2x", "4x"}, {"font1", "font2", ""});
        pnroSystem::SetCurrentPlatform(Text(c.platform));
        EXPECT_EQ(c.expected, font->GetEffective()) << c.platform << ": an unlisted platform or an empty key takes the first variant";
        EXPECT_EQ(c.expected->fontMaterial, c.expected->liveMaterial) << c.platform;
    }

    pnroFontData* font = WithVariants({"1x", "2x"}, {"font1", "font2"});
    pnroSystem::SetCurrentPlatform(Text("1x"));
    EXPECT_EQ(small, font->GetEffective());
    // A changed platform alone is not noticed: the cached variant still has a live material, so
    // the key is not looked up again.
    pnroSystem::SetCurrentPlatform(Text("2x"));
    EXPECT_EQ(small, font->GetEffective()) << "cached";
    // Only the base font's references are dropped. The small font keeps its own material, so the
    // change to the large one below comes from the cleared cache.
    font->DropLiveState();
    EXPECT_EQ(nullptr, font->liveMaterial);
    EXPECT_EQ(large, font->GetEffective()) << "resolved again";
}

TEST_F(pnroFontDataTests, VariantFailures)
{
    // Whatever platform is set, this sole key is used, either as the match or as the fallback.
    pnroFontData* missing = WithVariants({"1x"}, {"nothing here"});
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.", Raised([&] { missing->GetEffective(); }));
    pnroFontData* keyless = WithVariants({}, {});
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.", Raised([&] { keyless->GetEffective(); }));
}

// Covers the three results of PrepareMaterial for a font that wants its own material: found in the
// collection, absent from it, and no collection at all.
TEST_F(pnroFontDataTests, OwnMaterialFromTheSourceCollectionOrAPrivateCopy)
{
    pnroFontData* font = NewFont("shared");
    font->ownMaterialCopy = true;
    pnroSpriteCollectionData* collection = NewCollection("sheet");
    auto* materials = Tarnix::ArrayOf<TE::Material*>::New(2);
    Collector::StoreReference(&(*materials)[0], NewMaterial("other"));
    // The font's material is put in slot 1, so a lookup that simply took the first slot would fail
    // the test.
    Collector::StoreReference(&(*materials)[1], font->fontMaterial);
    Collector::StoreReference(&collection->atlasMaterials, materials);
    collection->cloneMaterials = true;
    Collector::StoreReference(&font->materialSource, collection);
    // The live materials are not set up by the test. They appear when PrepareMaterial asks the
    // collection for its effective data, so they can be checked only after this call.
    EXPECT_EQ(font, font->GetEffective());
    ASSERT_NE(nullptr, collection->liveMaterials);
    EXPECT_EQ((*collection->liveMaterials)[1], font->liveMaterial) << "the collection's live material at the same slot";

    // This font's material is in neither slot. The font is still cached as its own effective font,
    // but without a live material each later GetEffective prepares it again.
    pnroFontData* unmatched = NewFont("unmatched");
    unmatched->ownMaterialCopy = true;
    Collector::StoreReference(&unmatched->materialSource, collection);
    unmatched->GetEffective();
    EXPECT_EQ(nullptr, unmatched->liveMaterial) << "not in the collection: stays none";
    EXPECT_EQ(unmatched, unmatched->effectiveFont);

    // Having no materialSource is what leads to the private copy, and also what lets OnDestroy
    // free it.
    pnroFontData* own = NewFont("own");
    own->ownMaterialCopy = true;
    own->GetEffective();
    TE::Material* copy = own->liveMaterial;
    ASSERT_TRUE(Alive(copy));
    EXPECT_NE(own->fontMaterial, copy);
    EXPECT_EQ(TE::HideFlags(52), copy->GetHideFlags());
    // The second call must stop at the cache check; going on to PrepareMaterial would replace the
    // copy with another.
    EXPECT_EQ(own, own->GetEffective());
    EXPECT_EQ(copy, own->liveMaterial) << "made once";
    // Called directly, and the material is destroyed immediately, so its state can be checked on
    // the next line.
    own->OnDestroy();
    EXPECT_FALSE(Alive(copy)) << "the private copy is freed with the font";
    EXPECT_TRUE(Alive(own->fontMaterial));
}

TEST_F(pnroFontDataTests, GlyphMapFromStoredListsKeepsTheFirstOfACode)
{
    pnroFontData* font = NewFont("sparse");
    GiveGlyphMap(font, {'a', 'b'});
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(2, font->glyphMap->Count());
    GlyphMap* built = font->glyphMap;
    // The pointer is compared, not the content, because a rebuilt map would hold the same entries.
    font->BuildGlyphMap();
    EXPECT_EQ(built, font->glyphMap) << "built once";

    pnroFontData* broken = NewFont("broken font");
    auto* keys = Tarnix::List<int32_t>::New();
    auto* values = Tarnix::List<pnroGlyph*>::New();
    // Four codes meet three glyphs: a and b are added, the second a is a repeat, and c has no
    // glyph. That leaves two entries.
    for (int32_t code : {'a', 'b', 'a', 'c'})
        keys->Add(code);
    for (int32_t n = 0; n < 3; ++n)
        values->Add(MakeGlyph(n));
    Collector::StoreReference(&broken->glyphKeys, keys);
    Collector::StoreReference(&broken->glyphValues, values);
    broken->useGlyphMap = true;
    broken->BuildGlyphMap();
    EXPECT_EQ(2, broken->glyphMap->Count());
    EXPECT_EQ((*values)[0], broken->glyphMap->Get('a')) << "the first glyph of a repeated code";
    const std::vector<std::string> errors = Errors();
    // The repeat and the missing glyph share one error, which must name the font so that the bad
    // asset can be found.
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("'broken font'")) << errors[0];

    pnroFontData* table = NewFont("table");
    table->BuildGlyphMap();
    EXPECT_EQ(nullptr, table->glyphMap) << "a font without the map builds none";
}

TEST_F(pnroFontDataTests, SetGlyphMapStoresTheMapAsLists)
{
    pnroFontData* font = NewFont("tools");
    auto* map = GlyphMap::New();
    pnroGlyph* x = MakeGlyph(0);
    pnroGlyph* y = MakeGlyph(1);
    map->Add('x', x);
    map->Add('y', y);
    // Only the two stored lists change. glyphMap stays null, as building it is left to
    // BuildGlyphMap.
    font->SetGlyphMap(map);
    ASSERT_EQ(2, font->glyphKeys->Count());
    EXPECT_EQ('x', (*font->glyphKeys)[0]);
    EXPECT_EQ(y, (*font->glyphValues)[1]);
    EXPECT_EQ(nullptr, font->glyphMap);
    // The null check comes before either list is replaced.
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.", Raised([&] { font->SetGlyphMap(nullptr); }));
}

TEST_F(pnroFontDataTests, SourceAssetUpgradesOnce)
{
    pnroFont* source = NewWrapped("font source")->AddComponent<pnroFont>();
    EXPECT_EQ(640, source->legacyHeight);
    // This size comes from the constructor's default density, before any upgrade has run.
    EXPECT_EQ(100.0f, source->sizeSetting->pixelsPerUnit);
    // Both values differ from the constructor's 1 and 640, so finding them in the size setting
    // proves they were carried over.
    source->legacyOrthoSize = 5.0f;
    source->legacyHeight = 768;
    source->MigrateLegacyData();
    EXPECT_EQ(1, source->dataVersion);
    EXPECT_EQ(5.0f, source->sizeSetting->viewOrthoSize);
    EXPECT_EQ(768.0f, source->sizeSetting->referenceHeight);
    ASSERT_EQ(1u, log->Count());
    EXPECT_NE(std::string::npos, log->Messages()[0].find("'font source'")) << log->Messages()[0];
    // If the upgrade ran a second time, this 9 would end up in viewOrthoSize and another message
    // in the log.
    source->legacyOrthoSize = 9.0f;
    source->MigrateLegacyData();
    EXPECT_EQ(5.0f, source->sizeSetting->viewOrthoSize) << "current data is left alone";
    EXPECT_EQ(1u, log->Count());
}
} // namespace PennaroFontDataTest
