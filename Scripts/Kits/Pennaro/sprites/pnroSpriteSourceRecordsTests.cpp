// The source collection's records: island usability, deep copies, equality that ignores flag 1
// and compares island lists by content, the other records' names and tests, and the upgrade of
// older stored sources to version 4.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/TextAsset.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollection.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteSourceRecords.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace PennaroSourceRecordsTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::ArrayOf;
using Tarnix::Collector;
using TE::Vector2;

// Builds source records by hand, copies or changes them, and reads the outcome from the records'
// own equality and usability tests. The helpers stack: Make gives a record in its constructor
// state, Island and Islands fill outlines, and Filled combines them into a sprite source with an
// element in each of its four lists. Each call allocates new lists, so two Filled records are
// equal by content while sharing no list, which the equality and deep copy tests depend on. The
// last test leaves these helpers aside and runs a whole pnroSpriteCollection through its upgrade
// twice, so its second half depends on the state left by the first.
class pnroSpriteSourceRecordsTests : public PennaroFixture
{
protected:
    // A record as its constructor leaves it.
    template<class T>
    static T* Make()
    {
        T* made = static_cast<T*>(T::StaticClass()->NewObject());
        // Ctor is a separate step here, and the defaults checked further down, such as a closed
        // island, refIndex -1 or cutSetting4 4, are those it leaves.
        made->Ctor();
        return made;
    }
    // Keeps the points in the given order, which SameIsland compares. An empty vector gives a list
    // of length 0, unlike a bare record, whose list is missing and makes IsUsable raise.
    static pnroColliderIsland* Island(bool closed, const std::vector<Vector2>& points)
    {
        auto* island = Make<pnroColliderIsland>();
        island->islandClosed = closed;
        auto* list = ArrayOf<Vector2>::New(int32_t(points.size()));
        int32_t i = 0;
        for (Vector2 point : points)
            (*list)[i++] = point;
        Collector::StoreReference(&island->islandPoints, list);
        return island;
    }
    static ArrayOf<pnroColliderIsland*>* Islands(std::initializer_list<pnroColliderIsland*> islands)
    {
        auto* list = ArrayOf<pnroColliderIsland*>::New(int32_t(islands.size()));
        int32_t i = 0;
        for (pnroColliderIsland* island : islands)
            Collector::StoreReference(&(*list)[i++], island);
        return list;
    }
    // A record with something in every list.
    static pnroSpriteSourceRecord* Filled()
    {
        pnroSpriteSourceRecord* record = pnroSpriteSourceRecord::New();
        Collector::StoreReference(&record->sourceName, Text("hero"));
        // Both outlines have the smallest usable number of points: three for the closed one, two
        // for the open one.
        Collector::StoreReference(&record->islandsA, Islands({Island(true, {{0, 0}, {1, 0}, {1, 1}})}));
        Collector::StoreReference(&record->islandsB, Islands({Island(false, {{2, 2}, {3, 3}})}));
        auto* region = Make<pnroSourceRegionRecord>();
        Collector::StoreReference(&region->regionName, Text("head"));
        region->regionB = {4, 5};
        // The region and attach point lists must exist, because SameSource raises on a missing one
        // instead of reporting a difference.
        auto* regions = ArrayOf<pnroSourceRegionRecord*>::New(1);
        Collector::StoreReference(&(*regions)[0], region);
        Collector::StoreReference(&record->regionRecords, regions);
        auto* point = Make<pnroAttachPointEntry>();
        Collector::StoreReference(&point->pointName, Text("hand"));
        point->pointAngle = 15;
        auto* points = ArrayOf<pnroAttachPointEntry*>::New(1);
        Collector::StoreReference(&(*points)[0], point);
        Collector::StoreReference(&record->sourceAttachPoints, points);
        return record;
    }
    // Starts from a constructed record, so a field that CopySourceFrom skipped would keep its
    // default and show up as a difference from a source that had changed it.
    static pnroSpriteSourceRecord* CopyOf(pnroSpriteSourceRecord* source)
    {
        pnroSpriteSourceRecord* copy = pnroSpriteSourceRecord::New();
        copy->CopySourceFrom(source);
        return copy;
    }
};

TEST_F(pnroSpriteSourceRecordsTests, IslandsNeedEnoughPointsForTheirShape)
{
    struct Case
    {
        bool closed;
        std::vector<Vector2> points;
        bool usable;
    };
    // One case on each side of both limits: an open chain passes with 2 points and fails with 1, a
    // closed loop passes with 3 and fails with 2.
    const Case cases[] = {
        {false, {{0, 0}, {1, 1}}, true},
        {false, {{0, 0}}, false},
        {true, {{0, 0}, {1, 0}, {1, 1}}, true},
        {true, {{0, 0}, {1, 0}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.usable, Island(c.closed, c.points)->IsUsable()) << (c.closed ? "closed " : "open ") << c.points.size();
    // The constructor sets the closed flag but makes no point list, so the count cannot be read.
    // Raised hands back the exception as text, which is searched for the type name.
    auto* bare = Make<pnroColliderIsland>();
    EXPECT_TRUE(bare->islandClosed) << "a new island is closed";
    EXPECT_NE(std::string::npos, Raised([&] { bare->IsUsable(); }).find("NullReferenceException"));

    pnroColliderIsland* a = Island(true, {{0, 0}, {1, 0}, {1, 1}});
    EXPECT_TRUE(a->SameIsland(Island(true, {{0, 0}, {1, 0}, {1.000001f, 1}}))) << "within the engine's tolerance";
    // Each of the next three differs from a in one respect: the closed flag, the number of points,
    // then only their order. An outline is an ordered path, so the same three points in another
    // order are another island.
    EXPECT_FALSE(a->SameIsland(Island(false, {{0, 0}, {1, 0}, {1, 1}})));
    EXPECT_FALSE(a->SameIsland(Island(true, {{0, 0}, {1, 0}})));
    EXPECT_FALSE(a->SameIsland(Island(true, {{0, 0}, {1, 1}, {1, 0}})));
    auto* copied = Make<pnroColliderIsland>();
    copied->CopyIslandFrom(a);
    EXPECT_TRUE(copied->SameIsland(a));
    EXPECT_NE(a->islandPoints, copied->islandPoints) << "a list of its own";
}

TEST_F(pnroSpriteSourceRecordsTests, EqualityIgnoresFlagOneAndComparesIslandListsByContent)
{
    pnroSpriteSourceRecord* a = Filled();
    pnroSpriteSourceRecord* b = Filled();
    // Guards the next check: with one shared list, equality by reference would pass as well and
    // prove nothing about content.
    ASSERT_NE(a->islandsA, b->islandsA);
    EXPECT_TRUE(a->SameSource(b)) << "distinct lists of equal islands";
    b->flag1 = true;
    EXPECT_TRUE(a->SameSource(b)) << "flag 1 is not compared";

    struct Case
    {
        const char* what;
        void (*change)(pnroSpriteSourceRecord*);
    };
    // Each entry changes one thing, so a field left out of the comparison fails under its own
    // name. "Hero" against "hero" shows that names compare by case, and 1.01 against 1 lies well
    // outside the vector tolerance. The missing island list counts as empty, which differs from
    // the one island in a.
    const Case cases[] = {
        {"flag 2", [](pnroSpriteSourceRecord* r) { r->flag2 = true; }},
        {"name", [](pnroSpriteSourceRecord* r) { Collector::StoreReference(&r->sourceName, Text("Hero")); }},
        {"scale", [](pnroSpriteSourceRecord* r) { r->sourceScale.y = 1.01f; }},
        {"setting 7", [](pnroSpriteSourceRecord* r) { r->setting7 = 1; }},
        {"setting 16", [](pnroSpriteSourceRecord* r) { r->setting16 = 0.5f; }},
        {"an island point", [](pnroSpriteSourceRecord* r) { (*(*r->islandsB)[0]->islandPoints)[1].x = 9; }},
        {"a region", [](pnroSpriteSourceRecord* r) { (*r->regionRecords)[0]->regionTag = 2; }},
        {"an attach point", [](pnroSpriteSourceRecord* r) { (*r->sourceAttachPoints)[0]->pointAngle = 16; }},
        {"one island list missing", [](pnroSpriteSourceRecord* r) { Collector::StoreReference(&r->islandsA, static_cast<ArrayOf<pnroColliderIsland*>*>(nullptr)); }},
    };
    for (const Case& c : cases)
    {
        // A new record for each case keeps an earlier change from hiding a field that is not
        // compared.
        pnroSpriteSourceRecord* changed = Filled();
        c.change(changed);
        EXPECT_FALSE(a->SameSource(changed)) << c.what;
    }
    // Until here b differs from a in flag 1 alone, which is ignored, so no other difference can
    // end the comparison before it reaches the missing region list.
    Collector::StoreReference(&b->regionRecords, static_cast<ArrayOf<pnroSourceRegionRecord*>*>(nullptr));
    EXPECT_NE(std::string::npos, Raised([&] { a->SameSource(b); }).find("NullReferenceException"));
}

TEST_F(pnroSpriteSourceRecordsTests, CopiesAreDeepAndEqualToTheirSource)
{
    pnroSpriteSourceRecord* source = Filled();
    // SameSource skips this flag, so the copy needs a check of its own; equality alone would not
    // notice if it were lost.
    source->flag1 = true;
    source->setting12 = 3.5f;
    pnroSpriteSourceRecord* copy = CopyOf(source);
    EXPECT_TRUE(copy->flag1) << "flag 1 is copied";
    EXPECT_TRUE(copy->SameSource(source));
    EXPECT_NE(source->regionRecords, copy->regionRecords);
    // New lists are not enough: the elements must be new too, or a change made through the copy
    // would reach the source, as the attach point angle tests next.
    EXPECT_NE((*source->islandsB)[0], (*copy->islandsB)[0]);
    (*copy->sourceAttachPoints)[0]->pointAngle = 90;
    EXPECT_EQ(15.0f, (*source->sourceAttachPoints)[0]->pointAngle) << "the source keeps its own points";

    // A record without a second island list copies to an empty one, and still equals its source.
    pnroSpriteSourceRecord* fresh = pnroSpriteSourceRecord::New();
    EXPECT_EQ(nullptr, fresh->islandsB);
    pnroSpriteSourceRecord* copied = CopyOf(fresh);
    // The copy turns the missing list into one of length 0, so the two records differ in this
    // field by reference, yet SameSource treats both forms as equal.
    ASSERT_NE(nullptr, copied->islandsB);
    EXPECT_EQ(0u, copied->islandsB->GetLength());
    EXPECT_TRUE(copied->SameSource(fresh));
    // Clearing returns the filled record to what New gives, lists included. Flag 1 is checked
    // apart because the comparison with fresh ignores it.
    source->ClearSource();
    EXPECT_TRUE(source->SameSource(fresh));
    EXPECT_FALSE(source->flag1);
    // Not every default is zero: clearing has to restore values such as 64 and anchor 4, not just
    // wipe the fields.
    EXPECT_EQ(64, source->setting2);
    EXPECT_EQ(int32_t(4), source->sourceAnchor);
}

TEST_F(pnroSpriteSourceRecordsTests, TheSmallerRecordsNameAndTestTheirAssets)
{
    TE::Texture* texture = NewTexture("glyphs");
    TE::TextAsset* description = NewTextAsset("bitmap font");
    auto* font = Make<pnroFontSourceRecord>();
    EXPECT_EQ(1, font->fontSetting2);
    EXPECT_EQ(kFontSourcePlaceholder, Utf8(font->DisplayName()));
    Collector::StoreReference(&font->fontDescription, static_cast<TE::Object*>(description));
    Collector::StoreReference(&font->fontTexture, static_cast<TE::Object*>(texture));
    // Description and texture are enough for a real name, but builtFontData is still missing, so
    // the text is "bitmap font (not built)".
    EXPECT_EQ(std::string("bitmap font") + kFontSourceNotBuilt, Utf8(font->DisplayName()));
    // Only the presence of the asset counts for the name, so the description can serve as the
    // built data too.
    Collector::StoreReference(&font->builtFontData, static_cast<TE::Object*>(description));
    EXPECT_EQ("bitmap font", Utf8(font->DisplayName()));
    EXPECT_FALSE(font->IsInUse());
    // The fourth asset. IsInUse needs it together with the active flag, while DisplayName was
    // already complete without either.
    Collector::StoreReference(&font->builtFont, static_cast<TE::Object*>(texture));
    font->fontActive = true;
    EXPECT_TRUE(font->IsInUse());

    auto* platform = Make<pnroPlatformSourceRecord>();
    Collector::StoreReference(&platform->platformCollection, static_cast<TE::Object*>(texture));
    EXPECT_FALSE(platform->IsUsable()) << "no label";
    Collector::StoreReference(&platform->platformLabel, Text("2x"));
    EXPECT_TRUE(platform->IsUsable());

    auto* cut = Make<pnroTextureSourceRecord>();
    EXPECT_EQ(4, cut->cutSetting4);
    EXPECT_EQ(kTextureCutWithoutTexture, Utf8(cut->CutName()));
    auto* other = Make<pnroTextureSourceRecord>();
    Collector::StoreReference(&cut->cutTexture, static_cast<TE::Object*>(texture));
    // The 7 serves two checks: the copy keeps 0, and SameCut still holds with 7 on one side and 0
    // on the other.
    cut->cutByteFlag = 7;
    cut->cutSetting14 = 3;
    other->CopyCutFrom(cut);
    EXPECT_EQ("glyphs", Utf8(other->CutName()));
    EXPECT_EQ(0, other->cutByteFlag) << "the byte flag is not copied";
    EXPECT_TRUE(other->SameCut(cut));
    other->cutSetting9 = 1;
    EXPECT_FALSE(other->SameCut(cut));

    auto* named = Make<pnroNamedAssetRef>();
    EXPECT_EQ(-1, named->refIndex);
    auto* same = Make<pnroNamedAssetRef>();
    // Neither record was given a name or an asset, so copying and comparing must also work on
    // constructor values.
    same->CopyRefFrom(named);
    EXPECT_TRUE(same->SameRef(named));

    // Kind 0 reads from the point list and New leaves that list empty, so FirstPoint raises for
    // the missing element 0. FirstValue looks at its list for kind 1 only and returns 0 here.
    pnroShapeRecord* point = pnroShapeRecord::New(0, 1, 2, 3, 4);
    EXPECT_EQ(4.0f, point->shapeNumber4);
    EXPECT_EQ(0.0f, point->FirstValue());
    EXPECT_NE(std::string::npos, Raised([&] { point->FirstPoint(); }).find("IndexOutOfRangeException"));
    auto* defaults = Make<pnroSourceDefaults>();
    EXPECT_EQ(4, defaults->defaultAnchor);
}

TEST_F(pnroSpriteSourceRecordsTests, OlderSourcesAreUpgradedToVersionFour)
{
    TE::GameObject* object = NewWrapped("source");
    auto* source = object->AddComponent<pnroSpriteCollection>();
    // A new collection starts with 100 pixels per unit. Both upgrades below replace this size, so
    // the values checked after them come from the legacy fields or from the upgrade itself.
    EXPECT_EQ(pnroSizeKind::PixelDensity, source->sourceSize->sizeKind);
    EXPECT_EQ(100.0f, source->sourceSize->pixelsPerUnit);

    // Version 2 with one legacy texture for two sprites: the textures stay where they are.
    source->sourceVersion = 2;
    source->legacyHeight = 768;
    source->legacyOrthoSize = 5;
    // One texture against two sprites gives no pairing by index, so the upgrade leaves the list in
    // place and the sprites without textures. The size and version still move on.
    auto* legacy = ArrayOf<TE::Texture*>::New(1);
    Collector::StoreReference(&(*legacy)[0], NewTexture("old"));
    source->set_legacyTextures(legacy);
    auto* sprites = ArrayOf<pnroSpriteSourceRecord*>::New(2);
    Collector::StoreReference(&(*sprites)[0], pnroSpriteSourceRecord::New());
    Collector::StoreReference(&(*sprites)[1], pnroSpriteSourceRecord::New());
    Collector::StoreReference(&source->spriteSources, sprites);
    source->UpgradeSource();
    EXPECT_EQ(legacy, source->get_legacyTextures());
    EXPECT_EQ(nullptr, (*sprites)[0]->sourceTexture);
    // Without the density flag the old height 768 and ortho size 5 become a fixed ortho size.
    EXPECT_EQ(pnroSizeKind::FixedOrtho, source->sourceSize->sizeKind);
    EXPECT_EQ(5.0f, source->sourceSize->viewOrthoSize);
    EXPECT_EQ(768.0f, source->sourceSize->referenceHeight);
    EXPECT_EQ(4, source->sourceVersion);
    EXPECT_EQ(1, source->migratedSetting) << "only version 0 moves the flag";

    // Version 0, lists of one length, the density flag set.
    source->sourceVersion = 0;
    source->legacyFlag = true;
    source->legacyUseDensity = true;
    // Slot 0 stays null and only slot 1 is filled, so the check on sprite 1 shows that textures
    // move by index. The local pointer keeps the array at hand after the collection has dropped
    // it.
    auto* textures = ArrayOf<TE::Texture*>::New(2);
    Collector::StoreReference(&(*textures)[1], NewTexture("second"));
    source->set_legacyTextures(textures);
    source->UpgradeSource();
    EXPECT_EQ(nullptr, source->get_legacyTextures());
    EXPECT_EQ((*textures)[1], (*sprites)[1]->sourceTexture);
    EXPECT_EQ(0, source->migratedSetting);
    EXPECT_TRUE(source->migratedFlag);
    EXPECT_EQ(pnroSizeKind::PixelDensity, source->sourceSize->sizeKind);
    // The upgrade writes 1 pixel per unit, not the 100 of a new collection.
    EXPECT_EQ(1.0f, source->sourceSize->pixelsPerUnit);

    // Current data is left alone.
    source->legacyUseDensity = false;
    source->UpgradeSource();
    EXPECT_EQ(pnroSizeKind::PixelDensity, source->sourceSize->sizeKind);
    EXPECT_FALSE(source->HasPlatformSources());
}
} // namespace PennaroSourceRecordsTest
