// Sprite collections: lookups by name and index, the platform variant, the materials' set-up
// (shared, cloned, stored slots beyond the list), slot resolution, and release of what a
// collection owns.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Mono/TextAsset.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/TextAsset.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace PennaroCollectionTest
{
using namespace Pennaro;
using namespace PennaroTest;


using Tarnix::Collector;

// The element type is given at the call, as in ArrayOf<TE::Material>({a, nullptr}), because it
// cannot be deduced from a list that contains nullptr. Null elements are kept, and several tests
// use them as gaps.
template<class T>
Tarnix::ArrayOf<T*>* ArrayOf(std::initializer_list<T*> items)
{
    auto* array = Tarnix::ArrayOf<T*>::New(int32_t(items.size()));
    int32_t i = 0;
    for (T* item : items)
        Collector::StoreReference(&(*array)[i++], item);
    return array;
}

// Helpers that give a collection entries and platform variants. NewCollection takes the name that
// later shows up in error messages.
class pnroSpriteCollectionDataTests : public PennaroFixture
{
protected:
    // Entries of these names (null: an entry left without a name).
    void SetEntries(pnroSpriteCollectionData* collection, std::initializer_list<const char*> names)
    {
        // Replaces entries alone and leaves nameIndex and liveMaterials as they are, so call it
        // before the first lookup on the collection.
        auto* list = Tarnix::ArrayOf<pnroSpriteEntry*>::New(int32_t(names.size()));
        int32_t i = 0;
        for (const char* name : names)
        {
            pnroSpriteEntry* entry = pnroSpriteEntry::New();
            if (name != nullptr)
                Collector::StoreReference(&entry->spriteName, Text(name));
            Collector::StoreReference(&(*list)[i++], entry);
        }
        Collector::StoreReference(&collection->entries, list);
    }
    pnroSpriteEntry* Entry(pnroSpriteCollectionData* collection, int32_t i) { return (*collection->entries)[i]; }
    // A collection of one named entry, held under the key.
    pnroSpriteCollectionData* HeldVariant(const char* key, const char* entryName)
    {
        // The key doubles as the collection's name. AddHeld makes the collection available to the
        // load by key, so no stored asset is needed.
        pnroSpriteCollectionData* variant = NewCollection(key);
        SetEntries(variant, {entryName});
        AddHeld(key, variant);
        return variant;
    }
    pnroSpriteCollectionData* WithVariants(std::initializer_list<Tarnix::String*> names, std::initializer_list<Tarnix::String*> keys)
    {
        // Names and keys pair up by position. The collection gets no entries of its own, so a name
        // found through it must come from a variant.
        pnroSpriteCollectionData* collection = NewCollection("variants");
        collection->hasPlatformVariants = true;
        Collector::StoreReference(&collection->platformNames, ArrayOf<Tarnix::String>(names));
        Collector::StoreReference(&collection->platformKeys, ArrayOf<Tarnix::String>(keys));
        return collection;
    }
};

TEST_F(pnroSpriteCollectionDataTests, LookupsByNameAndIndex)
{
    pnroSpriteCollectionData* collection = NewCollection("sheet");
    // Index 0 and 3 have empty names and "twin" stands at 2 and 5, which covers duplicates and
    // free slots in one list.
    SetEntries(collection, {"", "ball", "twin", "", "wall", "twin"});
    struct Case
    {
        const char* name;
        int32_t fallback;
        int32_t index;
    };
    // The later of two equal names wins: "twin" gives 5 and the empty name gives 3. "missing" is
    // asked with two fallbacks to show that the fallback itself comes back.
    for (const Case& c : {Case{"twin", -1, 5}, Case{"ball", -1, 1}, Case{"missing", 0, 0}, Case{"missing", -1, -1}, Case{"", -1, 3}})
        EXPECT_EQ(c.index, collection->FindEntryIndex(Text(c.name), c.fallback)) << c.name << " " << c.fallback;
    // The one-argument form falls back to 0, so a missing name yields the first entry's index,
    // while FindEntry reports the same name as null.
    EXPECT_EQ(0, collection->FindEntryIndex(Text("missing")));
    EXPECT_EQ(Entry(collection, 5), collection->FindEntry(Text("twin")));
    EXPECT_EQ(nullptr, collection->FindEntry(Text("missing")));
    EXPECT_EQ(6, collection->get_EntryCount());
    EXPECT_EQ(1, collection->FirstUsableIndex());
    EXPECT_EQ(Entry(collection, 1), collection->FirstUsableEntry());
    // -1, 6 and 7 lie outside the six entries; 0 and 3 are inside but have no name.
    for (int32_t id : {-1, 0, 3, 6, 7})
        EXPECT_FALSE(collection->IsUsableIndex(id)) << id;
    for (int32_t id : {1, 2, 4, 5})
        EXPECT_TRUE(collection->IsUsableIndex(id)) << id;

    pnroSpriteCollectionData* blank = NewCollection("blank");
    // An empty name and an absent one both make an entry unusable.
    SetEntries(blank, {"", nullptr});
    EXPECT_EQ(-1, blank->FirstUsableIndex());
    EXPECT_EQ(nullptr, blank->FirstUsableEntry());
    pnroSpriteCollectionData* none = NewCollection("none");
    EXPECT_EQ(0, none->get_EntryCount()) << "null entries become an empty list";
}

TEST_F(pnroSpriteCollectionDataTests, TheVariantOfTheCurrentPlatformElseTheFirstKey)
{
    // The two variants carry differently named entries, so a lookup by name shows which one was
    // reached.
    pnroSpriteCollectionData* low = HeldVariant("sheet-1x", "low");
    pnroSpriteCollectionData* high = HeldVariant("sheet-2x", "high");
    struct Case
    {
        const char* platform;
        Tarnix::String* secondKey;
        pnroSpriteCollectionData* expected;
    };
    // The collection lists 1x and 2x. A platform that matches neither, or matches 2x without a
    // usable key, ends at the first key and so at the low variant.
    const Case cases[] = {
        {"2x", Text("sheet-2x"), high},
        {"4x", Text("sheet-2x"), low},  // no platform of that name
        {"2x", Text(""), low},          // its key is empty
        {"2x", nullptr, low},
    };
    for (const Case& c : cases)
    {
        pnroSystem::SetCurrentPlatform(Text(c.platform));
        // A new collection for each case, because effective is cached and would keep the variant
        // chosen for the case before.
        pnroSpriteCollectionData* collection = WithVariants({Text("1x"), Text("2x")}, {Text("sheet-1x"), c.secondKey});
        EXPECT_EQ(c.expected, collection->GetEffective()) << c.platform;
        // Only the high variant has an entry "high", at index 0, so -1 proves that the lookup ran
        // on the low one.
        EXPECT_EQ(c.expected == high ? 0 : -1, collection->FindEntryIndex(Text("high"), -1)) << c.platform;
        ASSERT_NE(nullptr, c.expected->liveMaterials) << "the variant is set up";
        // Set-up happens on the variant; the collection that points to it gets no live materials.
        EXPECT_EQ(nullptr, collection->liveMaterials);
    }
}

TEST_F(pnroSpriteCollectionDataTests, AVariantThatCannotLoadFailsAndIsTriedAgain)
{
    // Nothing is held under "later" yet, so the load by key finds no collection.
    pnroSpriteCollectionData* collection = WithVariants({Text("1x")}, {Text("later")});
    EXPECT_EQ("TrelmEngine.TrelmException: Sprite collection 'variants': its platform collection 'later' could not be loaded",
              Raised([&] { collection->GetEffective(); }));
    // The exception comes before effective is stored, which is why the same call succeeds once the
    // variant is held.
    EXPECT_EQ(nullptr, collection->effective);
    pnroSpriteCollectionData* later = HeldVariant("later", "late");
    EXPECT_EQ(later, collection->GetEffective());

    // Both arrays exist but are empty: no name is compared, and reading the first key raises the
    // index error. A null platformKeys would raise a null reference instead.
    pnroSpriteCollectionData* keyless = WithVariants({}, {});
    EXPECT_EQ("System.IndexOutOfRangeException: Index was outside the bounds of the array.", Raised([&] { keyless->GetEffective(); }));
}

TEST_F(pnroSpriteCollectionDataTests, SharedMaterialsAreTheStoredOnesAndSetUpOnce)
{
    TE::Material* a = NewMaterial("a");
    TE::Material* b = NewMaterial("b");
    pnroSpriteCollectionData* collection = NewCollection("shared");
    SetEntries(collection, {"first", "second"});
    Collector::StoreReference(&collection->atlasMaterials, ArrayOf<TE::Material>({a, b}));
    // The materials are assigned crosswise, b to entry 0 and a to entry 1, so the checks below
    // fail if shared entries were served by position instead of by their own atlasMaterial.
    Collector::StoreReference(&Entry(collection, 0)->atlasMaterial, b);
    Collector::StoreReference(&Entry(collection, 1)->atlasMaterial, a);
    EXPECT_EQ(collection, collection->GetEffective());
    Tarnix::ArrayOf<TE::Material*>* live = collection->liveMaterials;
    ASSERT_EQ(2u, live->GetLength());
    EXPECT_EQ(a, (*live)[0]);
    EXPECT_EQ(b, (*live)[1]);
    EXPECT_EQ(b, Entry(collection, 0)->liveMaterial);
    EXPECT_EQ(a, Entry(collection, 1)->liveMaterial);
    collection->GetEffective();
    // Comparing the array itself, not its contents, shows that the second call did not build a new
    // list.
    EXPECT_EQ(live, collection->liveMaterials) << "set up once";
    collection->ResetLive();
    EXPECT_EQ(nullptr, collection->liveMaterials);
    // cloneMaterials is off, so ResetLive drops the list without destroying what it holds.
    EXPECT_TRUE(Alive(a) && Alive(b)) << "shared materials are not the collection's";
    collection->GetEffective();
    EXPECT_NE(nullptr, collection->liveMaterials);
    EXPECT_NE(live, collection->liveMaterials) << "set up again";
}

TEST_F(pnroSpriteCollectionDataTests, ClonedMaterialsFollowTheSlotsAndASlotBeyondThemTakesSlotZero)
{
    TE::Material* a = NewMaterial("a");
    TE::Material* b = NewMaterial("b");
    pnroSpriteCollectionData* collection = NewCollection("cloned");
    collection->cloneMaterials = true;
    SetEntries(collection, {"zero", "one", "beyond", "negative"});
    Collector::StoreReference(&collection->atlasMaterials, ArrayOf<TE::Material>({a, b}));
    // Two valid slots, one just past the two materials and one negative.
    const int32_t slots[] = {0, 1, 2, -1};
    for (int32_t i = 0; i < 4; ++i)
        Entry(collection, i)->materialSlot = slots[i];
    collection->GetEffective();
    Tarnix::ArrayOf<TE::Material*>* live = collection->liveMaterials;
    ASSERT_EQ(2u, live->GetLength());
    // Instantiate appends "(Clone)" to the name, which tells the clones from the stored a and b.
    EXPECT_EQ("a(Clone)", Utf8((*live)[0]->GetName()));
    EXPECT_EQ("b(Clone)", Utf8((*live)[1]->GetName()));
    // Slots 2 and -1 both end at 0, and the two of them share one log line with the count 2.
    const int32_t used[] = {0, 1, 0, 0};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ((*live)[used[i]], Entry(collection, i)->liveMaterial) << i;
    EXPECT_EQ(std::vector<std::string>{"Sprite collection 'cloned': 2 entries name a material slot beyond its 2 materials; they use slot 0"},
              Errors());

    // The clones are the collection's: a reset destroys them, and a new set-up makes new ones.
    collection->ResetLive();
    // ResetLive does not clear liveMaterial on the entries, so the destroyed clones can still be
    // reached through them here. The next set-up overwrites these references.
    EXPECT_FALSE(Alive(Entry(collection, 0)->liveMaterial));
    EXPECT_FALSE(Alive(Entry(collection, 1)->liveMaterial));
    EXPECT_TRUE(Alive(a) && Alive(b));
    collection->GetEffective();
    TE::Material* clone = (*collection->liveMaterials)[0];
    EXPECT_TRUE(Alive(clone));
    // Destroying the collection's object destroys its clones with it.
    TE::Object::DestroyImmediate(collection->GetGameObject());
    EXPECT_FALSE(Alive(clone));
}

TEST_F(pnroSpriteCollectionDataTests, CloningAMissingMaterialFailsAndLeavesNoClone)
{
    TE::Material* a = NewMaterial("a");
    pnroSpriteCollectionData* collection = NewCollection("gap");
    collection->cloneMaterials = true;
    SetEntries(collection, {"only"});
    // The gap comes second, so a clone of a already exists when cloning the null material raises.
    Collector::StoreReference(&collection->atlasMaterials, ArrayOf<TE::Material>({a, nullptr}));
    // Counted after a is created, so an equal count at the end means that the clone of a is gone
    // and a itself is still there.
    const uint32_t materials = TE::Resources::FindObjectsOfTypeAll<TE::Material>()->GetLength();
    EXPECT_EQ("System.ArgumentException: The Object you want to instantiate is null.", Raised([&] { collection->GetEffective(); }));
    // liveMaterials is stored only once all the clones exist, so after the failure the collection
    // still counts as not set up.
    EXPECT_EQ(nullptr, collection->liveMaterials);
    EXPECT_EQ(materials, TE::Resources::FindObjectsOfTypeAll<TE::Material>()->GetLength()) << "the clone of a was destroyed";
}

TEST_F(pnroSpriteCollectionDataTests, AMissingEntryFailsTheSetUpBeforeAnyCloneIsMade)
{
    TE::Material* a = NewMaterial("a");
    pnroSpriteCollectionData* collection = NewCollection("holed");
    collection->cloneMaterials = true;
    Collector::StoreReference(&collection->atlasMaterials, ArrayOf<TE::Material>({a}));
    // The null entry follows a good one and the material list is valid, so the check of the
    // entries alone can stop the set-up before cloning.
    Collector::StoreReference(&collection->entries, ArrayOf<pnroSpriteEntry>({pnroSpriteEntry::New(), nullptr}));
    const uint32_t materials = TE::Resources::FindObjectsOfTypeAll<TE::Material>()->GetLength();
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.", Raised([&] { collection->GetEffective(); }));
    EXPECT_EQ(nullptr, collection->liveMaterials) << "not set up";
    EXPECT_EQ(materials, TE::Resources::FindObjectsOfTypeAll<TE::Material>()->GetLength()) << "no clone made";
}

namespace
{
    // A PNG of width x 1 grey pixels, as an encoded atlas's bytes.
    std::string GreyPng(uint32_t width)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = 1;
        image.format = PNG_FORMAT_GRAY;
        // PNG_FORMAT_GRAY takes one byte per pixel, so a row of the given width needs exactly
        // width bytes.
        const std::vector<uint8_t> pixels(width, 128);
        png_alloc_size_t size = 0;
        // This macro encodes once without output to learn the size. The row stride of 0 means
        // tightly packed rows.
        EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr));
        std::string bytes(size, '\0');
        EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
        // size now holds the number of bytes written, so the string is cut to the actual file.
        bytes.resize(size);
        return bytes;
    }
}

// Cloned materials take the decoded atlas their index names (the index list bounded by the
// atlases); shared materials need no decoding.
TEST_F(pnroSpriteCollectionDataTests, EncodedAtlasesAreDecodedForTheClonesTheirIndicesName)
{
    // A device that samples RGBA8 for the decoded atlases.
    RecordingGfxDevice device(GfxDeviceRenderer::kNull);
    SetGfxDevice(&device);
    const GraphicsCaps saved = GetGraphicsCaps();
    // Both the linear and the sRGB form are enabled, so the decoded textures find support in
    // either colour space. The bits are added to the caps already there.
    for (uint32_t format : {uint32_t(kFormatRGBA8_UNorm), uint32_t(kFormatRGBA8_SRGB)})
        GetGraphicsCaps().formatCaps[format] |= 1u | 2u;
    // Locals are destroyed in reverse order, so this restores the caps and detaches the device
    // before the device itself goes away. It also runs when a failing ASSERT leaves the test
    // early.
    struct Restore
    {
        const GraphicsCaps& caps;
        ~Restore()
        {
            GetGraphicsCaps() = caps;
            SetGfxDevice(nullptr);
        }
    } restore{saved};
    TE::Material* a = NewMaterial("a");
    TE::Material* b = NewMaterial("b");
    // Materials with a main texture slot (no shader here to declare it).
    for (TE::Material* material : {a, b})
        AddMainTextureSlot(material);
    // The entries stay null and become an empty list, as this test is about materials and textures
    // alone.
    pnroSpriteCollectionData* collection = NewCollection("encoded");
    collection->cloneMaterials = true;
    TE::TextAsset* narrow = NewTextAsset("narrow");
    TE::TextAsset* wide = NewTextAsset("wide");
    // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
    // string would end. GreyPng gives the same bytes on both calls, so pointer and size agree.
    static_cast<::TextAsset*>(narrow->GetNativePointer())->SetScriptText(core::string(GreyPng(8).c_str(), GreyPng(8).size()));
    static_cast<::TextAsset*>(wide->GetNativePointer())->SetScriptText(core::string(GreyPng(16).c_str(), GreyPng(16).size()));
    Collector::StoreReference(&collection->atlasMaterials, ArrayOf<TE::Material>({a, b}));
    Collector::StoreReference(&collection->encodedAtlases, ArrayOf<TE::TextAsset>({narrow, wide}));
    // The indices are crossed, 1 for material a and 0 for b, so assigning atlases by position
    // would fail the checks below.
    Tarnix::ArrayOf<int32_t>* indices = Tarnix::ArrayOf<int32_t>::New(2);
    (*indices)[0] = 1;
    (*indices)[1] = 0;
    Collector::StoreReference(&collection->materialAtlasIndex, indices);
    ASSERT_EQ(collection, collection->GetEffective());
    ASSERT_EQ(2, collection->decodedTextures->GetLength());
    // Widths 8 and 16 tell the two atlases apart and show that each texture took its image's size
    // instead of the 4 by 4 it was created with.
    EXPECT_EQ(8, (*collection->decodedTextures)[0]->GetWidth());
    EXPECT_EQ(16, (*collection->decodedTextures)[1]->GetWidth());
    // Follows from the second argument of Apply in DecodeAtlases, which gives up the readable copy
    // after the upload.
    EXPECT_FALSE((*collection->decodedTextures)[0]->GetIsReadable()) << "the pixel copy is released";
    EXPECT_EQ((*collection->decodedTextures)[1], (*collection->liveMaterials)[0]->GetMainTexture());
    EXPECT_EQ((*collection->decodedTextures)[0], (*collection->liveMaterials)[1]->GetMainTexture());

    // An index beyond the atlases takes atlas 0, with one error naming the collection.
    collection->ResetLive();
    (*indices)[0] = 7;
    // Capturing starts after the first set-up, so the count of 1 belongs to the second one, where
    // index 7 lies beyond the two atlases.
    TestLogCapture log;
    ASSERT_EQ(collection, collection->GetEffective());
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("encoded")) << log.Messages()[0];
    EXPECT_EQ((*collection->decodedTextures)[0], (*collection->liveMaterials)[0]->GetMainTexture());

    // Shared materials need no decoding.
    collection->ResetLive();
    // Changed only after ResetLive, because the flag tells the release whether the live materials
    // are clones to destroy.
    collection->cloneMaterials = false;
    EXPECT_EQ(collection, collection->GetEffective());
    // The stored material itself and not a clone, although encodedAtlases is still filled.
    EXPECT_EQ(a, (*collection->liveMaterials)[0]);
}

TEST_F(pnroSpriteCollectionDataTests, ResolvedSlotsPointAtTheLastListedMaterialElseTheFirstLiveOne)
{
    TE::Material* a = NewMaterial("a");
    TE::Material* b = NewMaterial("b");
    TE::Material* foreign = NewMaterial("foreign");
    pnroSpriteCollectionData* collection = NewCollection("slots");
    SetEntries(collection, {"a", "b", "foreign", "none"});
    // a is listed at 1 and 3, and slot 0 is a gap, so the first live material is at 1.
    Collector::StoreReference(&collection->atlasMaterials, ArrayOf<TE::Material>({nullptr, a, b, a}));
    Collector::StoreReference(&Entry(collection, 0)->atlasMaterial, a);
    Collector::StoreReference(&Entry(collection, 1)->atlasMaterial, b);
    Collector::StoreReference(&Entry(collection, 2)->atlasMaterial, foreign);
    collection->ResolveMaterialSlots();
    // a takes its last position 3 and b takes 2. "foreign" is not listed and "none" has no
    // material, so both take 1; "none" is not matched to the gap at 0.
    const int32_t expected[] = {3, 2, 1, 1};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], Entry(collection, i)->materialSlot) << i;
    EXPECT_TRUE(collection->materialSlotsResolved);

    pnroSpriteCollectionData* bare = NewCollection("bare");
    SetEntries(bare, {"x"});
    // A value that resolving could not produce here, so finding it again afterwards proves that
    // the slot was not touched.
    Entry(bare, 0)->materialSlot = 7;
    Collector::StoreReference(&bare->atlasMaterials, ArrayOf<TE::Material>({nullptr}));
    bare->ResolveMaterialSlots();
    EXPECT_FALSE(bare->materialSlotsResolved);
    EXPECT_EQ(7, Entry(bare, 0)->materialSlot);
    // Exactly one error: with shared materials the set-up does not check slots, so the stored 7
    // adds no message of its own.
    EXPECT_EQ(std::vector<std::string>{"Sprite collection 'bare' has no material to give its sprites"}, Errors());
}

TEST_F(pnroSpriteCollectionDataTests, EntriesStartAsOneQuadWithEmptyLists)
{
    pnroSpriteEntry* entry = pnroSpriteEntry::New();
    EXPECT_EQ(nullptr, entry->spriteName);
    EXPECT_FALSE(entry->IsUsable());
    ASSERT_EQ(6u, entry->triangleIndices->GetLength());
    // Two triangles over four corners, 0 3 1 and 2 3 0, sharing the edge between corners 0 and 3.
    const int32_t quad[] = {0, 3, 1, 2, 3, 0};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(quad[i], (*entry->triangleIndices)[i]);
    EXPECT_EQ(0u, entry->unitUvs->GetLength());
    EXPECT_EQ(0u, entry->polygonOutlines->GetLength());
    EXPECT_EQ(nullptr, entry->vertexPositions);
    // The array of full bounds has not been assigned on a new entry, so reading it raises instead
    // of giving an empty box.
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              Raised([&] { entry->GetFullBounds(); }));
    // Element 0 is the centre and element 1 the full size. Extents are half the size, so a size of
    // 4 by 2 gives extents of 2 and 1.
    auto* bounds = Tarnix::ArrayOf<TE::Vector3>::New(2);
    (*bounds)[0] = TE::Vector3{1.0f, 2.0f, 0.0f};
    (*bounds)[1] = TE::Vector3{4.0f, 2.0f, 0.0f};
    Collector::StoreReference(&entry->trimmedBounds, bounds);
    const TE::Bounds trimmed = entry->GetTrimmedBounds();
    EXPECT_EQ(1.0f, trimmed.center.x);
    EXPECT_EQ(2.0f, trimmed.extents.x);
    EXPECT_EQ(1.0f, trimmed.extents.y);
}
} // namespace PennaroCollectionTest
