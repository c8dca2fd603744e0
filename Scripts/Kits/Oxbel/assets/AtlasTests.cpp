// Atlases: the replacement rules (itself, the two-atlas loop, forwarding), the pixel size's
// range, look-ups through the name index as the list changes under it, the name lists and the
// keyword search, the premultiplied-alpha answer by the shader's name, References, the sprite
// records' own operations, and the users an atlas's change reaches.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlas.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <cmath>
#include <string>
#include <vector>

namespace AtlasTest
{
using namespace Oxbel;
using OxbelTest::Text;
using OxbelTest::Utf8;
using Tarnix::Collector;

// Keeps hold of what the helpers make outside any game object, the atlas assets and the built
// shader, so that the tear-down can destroy them before the base's own runs. Atlas components are
// not listed here.
class AtlasTests : public OxbelTest::WidgetFixture
{
protected:
    void TearDown() override
    {
        for (TE::Object* atlas : m_Atlases)
            if (IsLive(atlas))
                TE::Object::DestroyImmediate(atlas);
        if (m_Premultiplied != nullptr)
            ::Object::DestroyObject(m_Premultiplied);
        // (The base's tear-down walks the panels' list, made with the first panel.)
        UIPanel::StaticClass()->EnsureInitialized();
        WidgetFixture::TearDown();
    }

    UIAtlasAsset* NewAtlas(std::initializer_list<const char*> names)
    {
        auto* atlas = TE::ScriptableObject::CreateInstance<UIAtlasAsset>();
        m_Atlases.push_back(atlas);
        for (const char* name : names)
            atlas->sprites->Add(Sprite(name));
        return atlas;
    }
    // An atlas of either class through the interface: 0 the asset, 1 the component.
    AtlasRef NewAtlasOf(int kind, std::initializer_list<const char*> names)
    {
        if (kind == 0)
            return AtlasRef::Of(NewAtlas(names));
        auto* atlas = NewComponent<UIAtlas>("atlas");
        for (const char* name : names)
            atlas->sprites->Add(Sprite(name));
        return AtlasRef::Of(atlas);
    }
    static UISpriteData* Sprite(const char* name, int32_t x = 0)
    {
        UISpriteData* sprite = UISpriteData::New();
        // A new record already bears the name "Sprite", so the wanted name is always stored over
        // it.
        Collector::StoreReference(&sprite->name, Text(name));
        sprite->x = x;
        return sprite;
    }
    // A material whose shader's name holds the premultiplied-alpha marker.
    TE::Material* PremultipliedMaterial()
    {
        // The ordinary sprite shader serves as the base because only the name matters:
        // IsPremultiplied() looks at nothing else in the shader.
        ShaderDescription description = DescribeSpriteShader();
        description.name = description.assetName = "Oxbel/Unlit/Premultiplied Colored";
        ShaderAssetRecord record;
        EXPECT_TRUE(BuildShaderAsset(description, record));
        m_Premultiplied = CreateObjectFromCode<::Shader>();
        *m_Premultiplied->GetParsedForm() = record.parsed;
        m_Premultiplied->GetProgramData() = record.programData;
        // The parsed form and the program data must both be in place before the shader is built
        // from them.
        m_Premultiplied->EnsureBuilt();
        m_Premultiplied->SetName("Oxbel/Unlit/Premultiplied Colored");
        // Script code sees the native shader through its wrapper, which is what the material
        // takes.
        return TE::Material::New(static_cast<TE::Shader*>(Scripting::ScriptingWrapperFor(m_Premultiplied)));
    }
    static std::string Names(NameList* names)
    {
        std::string text;
        // The elements are held as shared references and are turned back into strings here. A
        // missing list gives the same empty text as an empty one.
        for (int32_t i = 0; names != nullptr && i < names->size; ++i)
            text += (i ? "," : "") + Utf8(static_cast<Tarnix::String*>(Tarnix::ToObject(names->buffer->Data()[i])));
        return text;
    }

    std::vector<TE::Object*> m_Atlases;
    ::Shader* m_Premultiplied = nullptr;
};

// Indexed by the kind passed to NewAtlasOf(), to name the class in a failure message.
const char* const kKinds[] = {"the asset", "the component"};

TEST_F(AtlasTests, ReplacementsForwardAndNeverLoop)
{
    for (int kind : {0, 1})
    {
        const std::string what = kKinds[kind];
        // Each atlas holds one sprite named after itself, so the name list tells which atlas
        // answered.
        AtlasRef a = NewAtlasOf(kind, {"a"}), b = NewAtlasOf(kind, {"b"}), c = NewAtlasOf(kind, {"c"});
        a.SetReplacement(a.GetObject());
        EXPECT_FALSE(a.GetReplacement()) << what << ": itself counts as none";
        a.SetReplacement(b.GetObject());
        EXPECT_TRUE(a.GetReplacement().Is(b.GetObject())) << what;
        EXPECT_EQ(Names(a.GetListOfSprites()), "b") << what << ": every operation forwards";
        // At this point A forwards to B, so the setter clears A's link before storing B's. Only B
        // to A remains, which the References checks below confirm in both directions.
        b.SetReplacement(a.GetObject());
        EXPECT_FALSE(a.GetReplacement()) << what << ": A's replacement is cleared first";
        EXPECT_TRUE(b.GetReplacement().Is(a.GetObject())) << what;
        EXPECT_TRUE(b.References(a.GetObject())) << what;
        EXPECT_FALSE(a.References(b.GetObject())) << what;
        EXPECT_FALSE(a.References(nullptr)) << what;
        EXPECT_TRUE(a.References(a.GetObject())) << what;
        // A loop of three is not broken by the setter: it forwards nowhere.
        a.SetReplacement(c.GetObject());
        // B forwards to A and A to C, so this closes the loop. The setter asks only whether B
        // forwards straight to C, finds A instead, and stores the link.
        c.SetReplacement(b.GetObject());
        EXPECT_EQ(Names(b.GetListOfSprites()), "b") << what;
        EXPECT_FALSE(b.References(c.GetObject())) << what;
        // An object of another class reads as none, and so does a destroyed replacement.
        AtlasRef d = NewAtlasOf(kind, {"d"});
        // The material reads as no atlas, which equals the current state, so the setter returns
        // without storing anything.
        d.SetReplacement(NewMaterial("not an atlas"));
        EXPECT_FALSE(d.GetReplacement()) << what;
        d.SetReplacement(NewAtlasOf(kind, {"e"}).GetObject());
        TE::Object::DestroyImmediate(d.GetReplacement().GetObject());
        EXPECT_FALSE(d.GetReplacement()) << what;
        // With its replacement destroyed the atlas answers from its own sprites again.
        EXPECT_EQ(Names(d.GetListOfSprites()), "d") << what;
    }
}

TEST_F(AtlasTests, ThePixelSizeIsHeldToItsRange)
{
    for (int kind : {0, 1})
    {
        AtlasRef atlas = NewAtlasOf(kind, {});
        // The order matters: 0 follows 0.1 and is held to the 0.25 already stored, which takes the
        // early return. NaN follows 2, so 0.25 can only come from a fresh store.
        const std::pair<float, float> cases[] = {{10, 4}, {0.1f, 0.25f}, {0, 0.25f}, {2, 2}, {NAN, 0.25f}};
        for (auto [value, stored] : cases)
        {
            atlas.SetPixelSize(value);
            EXPECT_EQ(atlas.GetPixelSize(), stored) << kKinds[kind] << ": set to " << value;
        }
    }
}

TEST_F(AtlasTests, OldEntriesBecomeSpriteRecordsOnce)
{
    auto* atlas = NewComponent<UIAtlas>("legacy");
    TE::Material* material = NewMaterial("page", 1);
    // The entries below are fractions of the texture, and 256 by 128 turns them into whole pixels
    // that differ between the axes.
    material->SetMainTexture(TE::Texture2D::New(256, 128));
    atlas->SetSpriteMaterial(material);
    atlas->coordinates = int32_t(UIAtlas::Coordinates::TextureCoordinates);
    LegacySprite* old = LegacySprite::New();
    // The width is 0.25 of 256 and the height 0.5 of 128, both 64. The rectangle spans 0.5 to 1
    // upwards, so it touches the top edge and the record's y, counted from the top, is 0.
    old->outer = {0, 0.5f, 0.25f, 0.5f};
    // Left border: 0.0625 of 256 is 16. Right: the inner edge is at 0.1875 and the outer at 0.25,
    // again 16. Top: from 0.75 to 1 is 0.25 of 128, or 32. The bottom edges coincide, giving 0.
    old->inner = {0.0625f, 0.5f, 0.125f, 0.25f};
    // Padding is a fraction of the sprite and not of the texture: half of 64 is 32.
    old->paddingLeft = 0.5f;
    LegacySprite* broken = LegacySprite::New();
    broken->outer = {NAN, NAN, NAN, NAN};
    atlas->legacySprites->Add(old);
    atlas->legacySprites->Add(broken);
    atlas->legacySprites->Add(nullptr);
    // Reading the list is what sets off the conversion. The entry of NaNs still becomes a record
    // and the null one is skipped, hence two.
    SpriteList* list = atlas->GetSpriteList();
    ASSERT_EQ(list->Count(), 2);
    UISpriteData* sprite = (*list)[0];
    EXPECT_EQ(sprite->x, 0);
    EXPECT_EQ(sprite->y, 0);
    EXPECT_EQ(sprite->width, 64);
    EXPECT_EQ(sprite->height, 64);
    EXPECT_EQ(sprite->paddingLeft, 32);
    EXPECT_EQ(sprite->borderLeft, 16);
    EXPECT_EQ(sprite->borderRight, 16);
    EXPECT_EQ(sprite->borderTop, 32);
    EXPECT_EQ(sprite->borderBottom, 0);
    // The converted entries are removed, which leaves a second Upgrade() nothing to do.
    EXPECT_EQ(atlas->legacySprites->Count(), 0);
    EXPECT_FALSE(atlas->Upgrade()) << "once";
}

TEST_F(AtlasTests, LookUpsFollowTheListThroughItsIndex)
{
    UIAtlasAsset* atlas = NewAtlas({"one", "twin", "two", "twin"});
    (*atlas->sprites)[3]->x = 7;
    // The index holds 3 names against 4 records and is rebuilt; position 3 is set after position 1
    // and overwrites it.
    EXPECT_EQ(atlas->GetSprite(Text("twin"))->x, 7) << "a name held twice: the later record";
    EXPECT_EQ(atlas->GetSprite(nullptr), nullptr);
    EXPECT_EQ(atlas->GetSprite(Text("")), nullptr);
    EXPECT_EQ(atlas->GetSprite(Text("three")), nullptr);
    // Renamed in place: the counts agree but the index lacks the name; the scan finds it and
    // rebuilds the index.
    UIAtlasAsset* renamed = NewAtlas({"one", "two"});
    // This look-up fills the index with "one" at 0 and "two" at 1, so the rename below meets an
    // index that is already in use.
    EXPECT_NE(renamed->GetSprite(Text("two")), nullptr);
    Collector::StoreReference(&(*renamed->sprites)[1]->name, Text("deux"));
    EXPECT_EQ(renamed->GetSprite(Text("deux")), (*renamed->sprites)[1]);
    EXPECT_TRUE(renamed->spriteIndex->ContainsKey(Text("deux")));
    EXPECT_FALSE(renamed->spriteIndex->ContainsKey(Text("two")));
    // Removed: the counts differ, the index is rebuilt before the look-up.
    renamed->sprites->RemoveAt(0);
    // One record stands against two index entries, so the rebuild drops "one" and moves "deux" to
    // 0.
    EXPECT_EQ(renamed->GetSprite(Text("one")), nullptr);
    EXPECT_EQ(renamed->GetSprite(Text("deux")), (*renamed->sprites)[0]);
    EXPECT_EQ(renamed->spriteIndex->Count(), 1);
    // Null records of stored data are skipped.
    renamed->sprites->Add(nullptr);
    // The null record makes the list 2 long against 1 index entry; the rebuild skips it and "deux"
    // keeps position 0.
    EXPECT_EQ(renamed->GetSprite(Text("deux")), (*renamed->sprites)[0]);
    EXPECT_EQ(Names(renamed->GetListOfSprites()), "deux");
}

TEST_F(AtlasTests, SearchesMatchAWholeNameOrEveryKeywordIgnoringCase)
{
    // The match of three spaces is not empty, so it goes through the keyword search and passes
    // every name for want of keywords, while the empty match lists the names directly.
    const std::pair<const char*, const char*> cases[] = {
        {"btn red", "Btn-Red,red-btn"}, {"arrow", "Arrow"}, {"left arr", "arrow-left"}, {"ARROW-LEFT", "arrow-left"},
        {"   ", "Arrow,arrow-left,bow,Btn-Red,btn-blue,red-btn"}, {"", "Arrow,arrow-left,bow,Btn-Red,btn-blue,red-btn"}, {"zebra", ""},
    };
    for (int kind : {0, 1})
    {
        // The last record has an empty name and must turn up in no result, not even where every
        // name is asked for.
        AtlasRef atlas = NewAtlasOf(kind, {"Arrow", "arrow-left", "bow", "Btn-Red", "btn-blue", "red-btn", ""});
        for (auto [match, names] : cases)
            EXPECT_EQ(Names(atlas.GetListOfSprites(Text(match))), names) << kKinds[kind] << ": match \"" << match << "\"";
        EXPECT_EQ(Names(atlas.GetListOfSprites(nullptr)), "Arrow,arrow-left,bow,Btn-Red,btn-blue,red-btn");
    }
    UIAtlasAsset* asset = NewAtlas({"bow", "Arrow", "btn-blue", "arrow-left"});
    asset->SortAlphabetically();
    // Compared in lower case, "arrow" comes before the longer "arrow-left", and "bow" before
    // "btn-blue" since o precedes t.
    EXPECT_EQ(Names(asset->GetListOfSprites()), "Arrow,arrow-left,bow,btn-blue");
}

TEST_F(AtlasTests, PremultipliedAlphaComesFromTheShaderNameOnceAMaterialIsReplaced)
{
    UIAtlasAsset* atlas = NewAtlas({});
    atlas->SetSpriteMaterial(PremultipliedMaterial());
    EXPECT_FALSE(atlas->GetPremultipliedAlpha()) << "a first material is taken without a look";
    // The atlas already has a material, so the cached state goes back to unknown and the next
    // question reads the shader's name.
    atlas->SetSpriteMaterial(PremultipliedMaterial());
    EXPECT_TRUE(atlas->GetPremultipliedAlpha()) << "a replaced one is looked at afresh";
    // The cached answer is true here, so false below shows that each replacement resets it.
    atlas->SetSpriteMaterial(NewMaterial("plain", 1));
    EXPECT_FALSE(atlas->GetPremultipliedAlpha());
}

TEST_F(AtlasTests, SpriteRecordsTakeTheirSidesInTheOrderLeftBottomRightTop)
{
    UISpriteData* sprite = UISpriteData::New();
    EXPECT_FALSE(sprite->GetHasBorder());
    EXPECT_FALSE(sprite->GetHasPadding());
    EXPECT_EQ(Utf8(sprite->name), "Sprite");
    // Four different values show up any two sides that are swapped.
    sprite->SetPadding(1, 2, 3, 4);
    EXPECT_EQ(sprite->paddingLeft, 1);
    EXPECT_EQ(sprite->paddingBottom, 2);
    EXPECT_EQ(sprite->paddingRight, 3);
    EXPECT_EQ(sprite->paddingTop, 4);
    // One side other than 0 is enough to count as a border.
    sprite->SetBorder(0, 0, 0, 1);
    EXPECT_EQ(sprite->borderTop, 1);
    EXPECT_TRUE(sprite->GetHasBorder());
    sprite->SetRect(5, 6, 7, 8);
    UISpriteData* copy = UISpriteData::New();
    copy->CopyFrom(sprite);
    // 5 + 6 + 7 + 8 is 26, so one sum covers the whole rectangle.
    EXPECT_EQ(copy->x + copy->y + copy->width + copy->height, 26);
    EXPECT_EQ(copy->paddingTop, 4);
    EXPECT_EQ(copy->borderTop, 1);
    UISpriteData* borders = UISpriteData::New();
    borders->CopyBorderFrom(sprite);
    EXPECT_EQ(borders->borderTop, 1);
    // The source has padding, so this shows that only the borders were copied.
    EXPECT_FALSE(borders->GetHasPadding());
    // Copying from null leaves the record as it was, with the width still 7.
    copy->CopyFrom(nullptr);
    EXPECT_EQ(copy->width, 7);
}

TEST_F(AtlasTests, AChangeReachesTheSpritesOfRelatedAtlasesAndAReplaceOnlyActiveOnes)
{
    UIAtlasAsset* a = NewAtlas({"x"});
    UIAtlasAsset* b = NewAtlas({"x"});
    UIAtlasAsset* other = NewAtlas({"x"});
    a->SetReplacement(b);
    auto* onA = NewComponent<UISprite>("on a");
    auto* onOther = NewComponent<UISprite>("on other");
    onA->SetAtlas(a);
    onOther->SetAtlas(other);
    // Both sprites must hold a record before the change, or a cleared flag afterwards would say
    // nothing.
    EXPECT_NE(onA->GetAtlasSprite(), nullptr);
    EXPECT_NE(onOther->GetAtlasSprite(), nullptr);
    // b is related to a (a references it): a's sprite drops its record; other's keeps it.
    b->MarkAsChanged();
    EXPECT_FALSE(onA->spriteSet);
    EXPECT_TRUE(onOther->spriteSet);
    // The relation holds in either direction although only a forwards to b; null is related to
    // nothing.
    EXPECT_TRUE(OxbelTools::AreRelated(a, b));
    EXPECT_TRUE(OxbelTools::AreRelated(b, a));
    EXPECT_FALSE(OxbelTools::AreRelated(a, other));
    EXPECT_FALSE(OxbelTools::AreRelated(a, nullptr));
    // ReplaceAtlas: active sprites of exactly that atlas; an inactive one keeps it.
    auto* inactive = NewComponent<UISprite>("inactive");
    inactive->SetAtlas(other);
    inactive->GetGameObject()->SetActive(false);
    OxbelTools::ReplaceAtlas(other, a);
    EXPECT_EQ(onOther->GetAtlas(), a);
    EXPECT_EQ(inactive->GetAtlas(), other);
    // This sprite was on a from the start, and replacing the other atlas leaves it there.
    EXPECT_EQ(onA->GetAtlas(), a);
}
} // namespace AtlasTest
