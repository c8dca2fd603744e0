// The kit's settings asset: the default asset, the platform in use and lookups, and loads of
// held assets by key and by name through the resource table.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/TextAsset.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"

#include <gtest/gtest.h>

namespace PennaroSystemTest
{
using namespace Pennaro;
using namespace PennaroTest;

using Tarnix::Collector;

// Each test sets up resources first and then asks pnroSystem, because a live settings instance,
// once held, is returned without another look at the resources.
class pnroSystemTests : public PennaroFixture
{
protected:
    // Builds a row by hand: Ctor fills all three strings with empty ones, then name and key are
    // replaced, leaving sourceRef empty.
    pnroResourceIndexEntry* IndexRow(const char* name, const char* key)
    {
        auto* row = static_cast<pnroResourceIndexEntry*>(pnroResourceIndexEntry::StaticClass()->NewObject());
        row->Ctor();
        Collector::StoreReference(&row->assetName, Text(name));
        Collector::StoreReference(&row->loadKey, Text(key));
        return row;
    }
    // The settings asset as the resource, with these index rows.
    pnroSystem* StoredSettings(std::initializer_list<pnroResourceIndexEntry*> rows)
    {
        auto* settings = NewAsset<pnroSystem>();
        auto* index = Tarnix::ArrayOf<pnroResourceIndexEntry*>::New(int32_t(rows.size()));
        int32_t i = 0;
        // A null in the list stays an empty slot in the index, which lets tests cover rows that
        // must be skipped.
        for (pnroResourceIndexEntry* row : rows)
            Collector::StoreReference(&(*index)[i++], row);
        // Replaces the empty index from the constructor; the three default platforms remain.
        Collector::StoreReference(&settings->resourceIndex, index);
        AddResource(kSettingsResourcePath, settings);
        return settings;
    }
};

TEST_F(pnroSystemTests, WithoutASettingsResourceAFreshAssetIsMadeOnceWithThreePlatforms)
{
    // Must come before get_inst: it shows that the non-creating form answers null while no asset
    // exists.
    EXPECT_EQ(nullptr, pnroSystem::GetInstanceIfLoaded());
    pnroSystem* settings = pnroSystem::get_inst();
    ASSERT_TRUE(Alive(settings));
    ASSERT_EQ(3u, settings->platforms->GetLength());
    const char* names[] = {kPlatformName1x, kPlatformName2x, kPlatformName4x};
    const float scales[] = {1.0f, 2.0f, 4.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(names[i], Utf8((*settings->platforms)[i]->platformName));
        EXPECT_EQ(scales[i], (*settings->platforms)[i]->platformScale);
    }
    EXPECT_EQ(0u, settings->resourceIndex->GetLength());
    // Both accessors now return the same object, so the fresh asset was kept and not made again.
    EXPECT_EQ(settings, pnroSystem::get_inst());
    EXPECT_EQ(settings, pnroSystem::GetInstanceIfLoaded());
    EXPECT_TRUE(Errors().empty());
    // Nothing is listed, so nothing loads by name.
    EXPECT_EQ(nullptr, pnroSystem::LoadByName<TE::TextAsset>(Text("anything")));
}

TEST_F(pnroSystemTests, TheStoredSettingsAreLoadedFromTheirResourcePath)
{
    pnroSystem* stored = StoredSettings({});
    // The non-creating form is asked first, so it is the one that performs the load; get_inst then
    // returns the held asset.
    EXPECT_EQ(stored, pnroSystem::GetInstanceIfLoaded());
    EXPECT_EQ(stored, pnroSystem::get_inst());
}

TEST_F(pnroSystemTests, SetCurrentPlatformChangesOnlyTheCurrentName)
{
    EXPECT_EQ("", Utf8(pnroSystem::CurrentPlatform()));
    // Kept in a variable because the checks below compare string identity, not just text.
    Tarnix::String* first = Text("2x");
    pnroSystem::SetCurrentPlatform(first);
    EXPECT_EQ(first, pnroSystem::CurrentPlatform());
    // The same name keeps the stored string.
    pnroSystem::SetCurrentPlatform(Text("2x"));
    // The second "2x" is a different string object with equal text, so a pointer match proves that
    // the store was skipped.
    EXPECT_EQ(first, pnroSystem::CurrentPlatform());
    pnroSystem::SetCurrentPlatform(Text("4x"));
    EXPECT_EQ("4x", Utf8(pnroSystem::CurrentPlatform()));
    // Reading and setting the platform name works without a settings asset and has not created
    // one.
    EXPECT_EQ(nullptr, pnroSystem::GetInstanceIfLoaded());
}

TEST_F(pnroSystemTests, FindPlatformSkipsEmptySlotsAndTakesTheFirstMatch)
{
    EXPECT_EQ(nullptr, pnroSystem::FindPlatform(Text("2x"))) << "no settings asset";
    // The miss above left no live instance held, so the next lookup goes back to the resources and
    // finds this asset.
    pnroSystem* settings = StoredSettings({});
    // Slot 0 is left empty on purpose. Slots 1 and 2 share the name "2x" with scales 2 and 3, so
    // returning slot 1 shows both that the empty slot is passed over and that the first match
    // wins.
    auto* platforms = Tarnix::ArrayOf<pnroPlatformEntry*>::New(4);
    Collector::StoreReference(&(*platforms)[1], pnroPlatformEntry::New(Text("2x"), 2.0f));
    Collector::StoreReference(&(*platforms)[2], pnroPlatformEntry::New(Text("2x"), 3.0f));
    Collector::StoreReference(&(*platforms)[3], pnroPlatformEntry::New(Text("4x"), 4.0f));
    Collector::StoreReference(&settings->platforms, platforms);
    EXPECT_EQ((*platforms)[1], pnroSystem::FindPlatform(Text("2x")));
    EXPECT_EQ((*platforms)[3], pnroSystem::FindPlatform(Text("4x")));
    EXPECT_EQ(nullptr, pnroSystem::FindPlatform(Text("8x")));
    EXPECT_EQ(nullptr, pnroSystem::FindPlatform(Text("2X"))) << "ordinal";
}

TEST_F(pnroSystemTests, HeldAssetsLoadByKeyOnlyAsTheirOwnClass)
{
    TE::Texture* atlas = NewTexture("atlas");
    AddHeld("atlas-2x", atlas);
    EXPECT_EQ(atlas, pnroSystem::LoadByKey<TE::Texture>(Text("atlas-2x")));
    // A base class is enough: the held texture is assignable to TE::Object.
    EXPECT_EQ(atlas, pnroSystem::LoadByKey<TE::Object>(Text("atlas-2x")));
    // A holder of another class of asset than the one asked for gives none.
    EXPECT_EQ(nullptr, pnroSystem::LoadByKey<TE::TextAsset>(Text("atlas-2x")));
    EXPECT_EQ(nullptr, pnroSystem::LoadByKey<TE::Texture>(Text("missing")));
    // A holder that exists but holds nothing must answer like a missing key, with null and no
    // logged error.
    AddHeld("empty", nullptr);
    EXPECT_EQ(nullptr, pnroSystem::LoadByKey<TE::Texture>(Text("empty")));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(pnroSystemTests, LoadByNameTakesTheFirstIndexRowOfTheNameAndSkipsEmptySlots)
{
    TE::TextAsset* first = NewTextAsset("first");
    TE::TextAsset* second = NewTextAsset("second");
    AddHeld("a", first);
    AddHeld("b", second);
    // "font" is listed twice, with key "a" before key "b", and "other" leads to "b". Looking up
    // "font" therefore gives the first asset and "other" the second, after the empty slot at the
    // front is skipped.
    StoredSettings({nullptr, IndexRow("other", "b"), IndexRow("font", "a"), IndexRow("font", "b")});
    EXPECT_EQ(first, pnroSystem::LoadByName<TE::TextAsset>(Text("font")));
    EXPECT_EQ(second, pnroSystem::LoadByName<TE::TextAsset>(Text("other")));
    EXPECT_EQ(nullptr, pnroSystem::LoadByName<TE::TextAsset>(Text("unlisted")));
}
} // namespace PennaroSystemTest
