/*
 * Checks that a sprite atlas finds its records by key, stores them in a fixed layout and gets them
 * back from stored bytes. Key and Record build small distinct values, and ExpectSameRecord
 * compares what an atlas returns with a freshly built copy. StoreObject turns a real atlas into
 * bytes; Store does so for StandInAtlas, which can hold what a real atlas refuses, such as equal
 * keys, or leave the map out. ReadInto then feeds the bytes to an atlas through one of two
 * readers. The fixture owns the atlases, so a test only borrows references.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Serialize/IdentifierSerializeTraits.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeMapField.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // The last three GUID words are fixed at 2, 3 and 4, so two keys made here differ only in the
    // first word, the number or both.
    SpriteRenderDataKey Key(uint32_t word, int64_t number) { return SpriteRenderDataKey{GUID(word, 2, 3, 4), number}; }

    // The alpha reference is the texture's id plus one: Record(10, 1) refers to 10 and 11. The ids
    // passed in lie ten or more apart, so a record mixed up with another shows in both references.
    // Only the x of the rectangle varies besides.
    SpriteAtlasData Record(int32_t texture, float x)
    {
        SpriteAtlasData data;
        data.texture = PPtr<Texture2D>(texture);
        data.alphaTexture = PPtr<Texture2D>(texture + 1);
        data.textureRect = Rectf(x, 2, 30, 40);
        data.textureRectOffset = Vector2f(5, 6);
        data.atlasRectOffset = Vector2f(7, 8);
        data.uvTransform = Vector4f(100, 9, 100, 10);
        data.downscaleMultiplier = 0.5f;
        data.settingsRaw = 0x41;
        return data;
    }

    // Compares one component of each vector and rectangle, picked from different positions, so a
    // field read at a shifted offset is likely to show without listing every float.
    void ExpectSameRecord(const SpriteAtlasData* read, const SpriteAtlasData& expected)
    {
        // A fatal assertion returns from this helper only, which keeps the lines below from
        // reading through null; the calling test runs on.
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->texture, expected.texture);
        EXPECT_EQ(read->alphaTexture, expected.alphaTexture);
        EXPECT_EQ(read->textureRect.x, expected.textureRect.x);
        EXPECT_EQ(read->textureRect.height, expected.textureRect.height);
        EXPECT_EQ(read->textureRectOffset.y, expected.textureRectOffset.y);
        EXPECT_EQ(read->atlasRectOffset.x, expected.atlasRectOffset.x);
        EXPECT_EQ(read->uvTransform.w, expected.uvTransform.w);
        EXPECT_EQ(read->downscaleMultiplier, expected.downscaleMultiplier);
        EXPECT_EQ(read->settingsRaw, expected.settingsRaw);
    }

    // The stored form as an older writer might lay it out: the record list as given (equal keys
    // allowed), and optionally without the map.
    struct StoredKey
    {
        GUID first;
        int64_t second = 0;
        // The type string and the two field names repeat what the expected type tree shows for the
        // map's key, "pair" with "first" and "second". The checked read compares the stored tree
        // with the class's own, so they must stay in step.
        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    typedef StoredPair<StoredKey, SpriteAtlasData> StoredRecord;

    // Writes the same type name, field names, order and alignment as the atlas, but from plain
    // lists. When the stored layout of SpriteAtlas changes, this Transfer has to change with it,
    // or the tests below feed the readers another layout.
    struct StandInAtlas
    {
        core::string name{"stand-in", kMemString};
        dynamic_array<PPtr<Sprite> > packed{kMemTempAlloc};
        dynamic_array<core::string> names{kMemTempAlloc};
        dynamic_array<StoredRecord> records{kMemTempAlloc};
        // When false, the map field is left out of the stored data altogether, which is not the
        // same as storing an empty map.
        bool withMap = true;
        core::string tag{"stand-in tag", kMemString};
        bool isVariant = true;

        static const char* GetTypeString() { return "SpriteAtlas"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(packed, "m_PackedSprites");
            transfer.Align();
            transfer.Transfer(names, "m_PackedSpriteNamesToIndex");
            transfer.Align();
            if (withMap)
            {
                // The field wraps the list by address and stores its entries under the map's name,
                // so two entries with an equal key both reach the bytes.
                MapField<StoredRecord> map{&records};
                transfer.Transfer(map, "m_RenderDataMap");
            }
            transfer.Transfer(tag, "m_Tag");
            transfer.Align();
            transfer.Transfer(isVariant, "m_IsVariant");
            transfer.Align();
        }
    };

    // Reads by position alone: no type tree is consulted, so the bytes must hold exactly the
    // fields that SpriteAtlas transfers, in that order. Data stored without the map can't go
    // through here.
    void StreamReadInto(SpriteAtlas& atlas, Stored& stored)
    {
        // Declared before the reader, and so destroyed after it, since the reader draws its bytes
        // from this source.
        MemoryCacheReader source(stored.bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, stored.bytes.size());
        atlas.TransferStreamRead(reader);
        // A read past the stored bytes would show here as a failure of the cached reader, before
        // the atlas is looked at.
        EXPECT_FALSE(reader.GetCachedReader().HasFailed());
        reader.GetCachedReader().End();
    }

    void ReadInto(SpriteAtlas& atlas, Stored& stored, bool checked)
    {
        if (checked)
            CheckedReadInto(atlas, stored);
        else
            StreamReadInto(atlas, stored);
    }

    // Keeps every atlas a test makes and destroys them together at the end. A test that stops
    // early at a fatal assertion still gets the clean-up, because the fixture's destructor runs
    // either way.
    class SpriteAtlasTests : public ::testing::Test
    {
    protected:
        ~SpriteAtlasTests() override
        {
            for (Object* object : m_Objects)
                Object::DestroyObject(object);
        }

        // The reference stays valid until the fixture is destroyed, and growing m_Objects doesn't
        // move the atlas, as the vector holds pointers only. Tests must not destroy the atlas
        // themselves.
        SpriteAtlas& MakeAtlas()
        {
            SpriteAtlas* atlas = CreateObjectFromCode<SpriteAtlas>();
            m_Objects.push_back(atlas);
            return *atlas;
        }

        std::vector<Object*> m_Objects;
    };

    TEST_F(SpriteAtlasTests, ANewAtlasIsEmptyAndFindsRecordsByTheWholeKey)
    {
        SpriteAtlas& atlas = MakeAtlas();
        EXPECT_EQ(atlas.GetRenderDataCount(), 0u);
        EXPECT_EQ(atlas.GetTag(), core::string(""));
        EXPECT_FALSE(atlas.IsVariant());
        EXPECT_FALSE(atlas.CanBindTo(Key(1, 7)));

        EXPECT_TRUE(atlas.AddRenderData(Key(1, 7), Record(10, 1)));
        EXPECT_TRUE(atlas.AddRenderData(Key(1, 8), Record(20, 2)));
        // An equal key keeps its first record.
        EXPECT_FALSE(atlas.AddRenderData(Key(1, 7), Record(30, 3)));
        // The refused third call passed Record(30, 3); finding 10 and 11 here shows that the
        // refusal left the first record untouched.
        ExpectSameRecord(atlas.FindRenderData(Key(1, 7)), Record(10, 1));
        ExpectSameRecord(atlas.FindRenderData(Key(1, 8)), Record(20, 2));
        // Each word of the GUID and the number take part.
        EXPECT_FALSE(atlas.CanBindTo(Key(2, 7)));
        // Differs from a present key in the last GUID word only, 5 instead of 4, which Key can't
        // express.
        EXPECT_FALSE(atlas.CanBindTo(SpriteRenderDataKey{GUID(1, 2, 3, 5), 7}));
        EXPECT_FALSE(atlas.CanBindTo(Key(1, 9)));
    }

    TEST_F(SpriteAtlasTests, TheTypeTreeFollowsTheStoredLayout)
    {
        // The names list is aligned inside its field and after it; the map is not; the 2- and
        // 4-vectors of a record carry the vector flag; the rectangle is version 2.
        const std::string expected =
            "SpriteAtlas Base -1 #0 v1 meta=8000\n"
            "  string m_Name -1 #1 v1 meta=8000\n"
            "    Array Array -1 #2 v1 array meta=4001\n"
            "      int size 4 #3 v1 meta=1\n"
            "      char data 1 #4 v1 meta=1\n"
            "  vector m_PackedSprites -1 #5 v1 meta=4000\n"
            "    Array Array -1 #6 v1 array meta=0\n"
            "      int size 4 #7 v1 meta=0\n"
            "      PPtr<Sprite> data 12 #8 v1 meta=0\n"
            "        int m_FileID 4 #9 v1 meta=0\n"
            "        SInt64 m_PathID 8 #10 v1 meta=0\n"
            "  vector m_PackedSpriteNamesToIndex -1 #11 v1 meta=c000\n"
            "    Array Array -1 #12 v1 array meta=c000\n"
            "      int size 4 #13 v1 meta=0\n"
            "      string data -1 #14 v1 meta=8000\n"
            "        Array Array -1 #15 v1 array meta=4001\n"
            "          int size 4 #16 v1 meta=1\n"
            "          char data 1 #17 v1 meta=1\n"
            "  map m_RenderDataMap -1 #18 v1 meta=0\n"
            "    Array Array -1 #19 v1 array meta=0\n"
            "      int size 4 #20 v1 meta=0\n"
            "      pair data 104 #21 v1 meta=0\n"
            "        pair first 24 #22 v1 meta=0\n"
            "          GUID first 16 #23 v1 meta=0\n"
            "            unsigned int data[0] 4 #24 v1 meta=0\n"
            "            unsigned int data[1] 4 #25 v1 meta=0\n"
            "            unsigned int data[2] 4 #26 v1 meta=0\n"
            "            unsigned int data[3] 4 #27 v1 meta=0\n"
            "          SInt64 second 8 #28 v1 meta=0\n"
            "        SpriteAtlasData second 80 #29 v1 meta=0\n"
            "          PPtr<Texture2D> texture 12 #30 v1 meta=0\n"
            "            int m_FileID 4 #31 v1 meta=0\n"
            "            SInt64 m_PathID 8 #32 v1 meta=0\n"
            "          PPtr<Texture2D> alphaTexture 12 #33 v1 meta=0\n"
            "            int m_FileID 4 #34 v1 meta=0\n"
            "            SInt64 m_PathID 8 #35 v1 meta=0\n"
            "          Rectf textureRect 16 #36 v2 meta=0\n"
            "            float x 4 #37 v1 meta=0\n"
            "            float y 4 #38 v1 meta=0\n"
            "            float width 4 #39 v1 meta=0\n"
            "            float height 4 #40 v1 meta=0\n"
            "          Vector2f textureRectOffset 8 #41 v1 meta=200000\n"
            "            float x 4 #42 v1 meta=200000\n"
            "            float y 4 #43 v1 meta=200000\n"
            "          Vector2f atlasRectOffset 8 #44 v1 meta=200000\n"
            "            float x 4 #45 v1 meta=200000\n"
            "            float y 4 #46 v1 meta=200000\n"
            "          Vector4f uvTransform 16 #47 v1 meta=200000\n"
            "            float x 4 #48 v1 meta=200000\n"
            "            float y 4 #49 v1 meta=200000\n"
            "            float z 4 #50 v1 meta=200000\n"
            "            float w 4 #51 v1 meta=200000\n"
            "          float downscaleMultiplier 4 #52 v1 meta=0\n"
            "          unsigned int settingsRaw 4 #53 v1 meta=0\n"
            "  string m_Tag -1 #54 v1 meta=c000\n"
            "    Array Array -1 #55 v1 array meta=4001\n"
            "      int size 4 #56 v1 meta=1\n"
            "      char data 1 #57 v1 meta=1\n"
            "  bool m_IsVariant 1 #58 v1 meta=4000\n";
        // The sizes in the tree add up by hand: a record is 12 + 12 + 16 + 8 + 8 + 16 + 4 + 4 = 80
        // bytes, its key 16 + 8 = 24, and the pair 104. A size of -1 stands on the nodes whose
        // length depends on their content. Adding, renaming or reordering a stored field changes
        // this text.
        EXPECT_EQ(DescribeObjectTypeTree(MakeAtlas()), expected);
    }

    TEST_F(SpriteAtlasTests, AWrittenAtlasReadsBackByBothReaders)
    {
        SpriteAtlas& written = MakeAtlas();
        written.SetName("characters");
        written.SetTag(core::string("heroes"));
        written.SetIsVariant(true);
        written.GetPackedSprites().push_back(PPtr<Sprite>(41));
        written.GetPackedSprites().push_back(PPtr<Sprite>(42));
        written.GetPackedSpriteNames().push_back(core::string("hero_idle"));
        written.GetPackedSpriteNames().push_back(core::string("hero_run"));
        written.AddRenderData(Key(1, 7), Record(10, 1));
        // The negative number checks that the sign of the 64-bit half of the key survives storing.
        written.AddRenderData(Key(5, -3), Record(20, 2));
        // Stored once and read twice, so a difference between the two passes comes from the reader
        // and not from the bytes.
        Stored stored = StoreObject(written);

        for (bool checked : {false, true})
        {
            // Names the reader in a failure message, since both passes run the same lines.
            SCOPED_TRACE(checked ? "checked read" : "stream read");
            SpriteAtlas& read = MakeAtlas();
            read.AddRenderData(Key(9, 9), Record(90, 9)); // cleared by the read
            ReadInto(read, stored, checked);
            EXPECT_STREQ(read.GetName(), "characters");
            EXPECT_EQ(read.GetTag(), core::string("heroes"));
            EXPECT_TRUE(read.IsVariant());
            // Fatal, because the next line indexes element 1; the names list is guarded the same
            // way.
            ASSERT_EQ(read.GetPackedSprites().size(), 2u);
            EXPECT_EQ(read.GetPackedSprites()[1].GetInstanceID(), 42);
            ASSERT_EQ(read.GetPackedSpriteNames().size(), 2u);
            EXPECT_EQ(read.GetPackedSpriteNames()[0], core::string("hero_idle"));
            EXPECT_EQ(read.GetRenderDataCount(), 2u);
            ExpectSameRecord(read.FindRenderData(Key(1, 7)), Record(10, 1));
            ExpectSameRecord(read.FindRenderData(Key(5, -3)), Record(20, 2));
            // The key added before the read has to be gone: a stored map replaces the old content
            // and isn't merged into it. The count of 2 above would be 3 otherwise.
            EXPECT_FALSE(read.CanBindTo(Key(9, 9)));
        }
    }

    TEST_F(SpriteAtlasTests, ARecordIsItsKeyAndTwoReferencesAndFourteenWords)
    {
        SpriteAtlas& atlas = MakeAtlas();
        // The baseline holds everything that doesn't depend on the record, including the map's own
        // count, so the difference of the two sizes is one record alone.
        const size_t empty = StoreObject(atlas).bytes.size();
        atlas.AddRenderData(Key(1, 7), Record(10, 1));
        // 16 + 8 key bytes, two references of 4 + 8 bytes, 14 four-byte values.
        EXPECT_EQ(StoreObject(atlas).bytes.size() - empty, 24u + 24u + 56u);
    }

    TEST_F(SpriteAtlasTests, OfEqualStoredKeysTheFirstRecordReadStays)
    {
        StandInAtlas stand;
        // The first two entries share a key with different records, and the third follows the
        // duplicate. Reading must drop the second entry yet still consume its bytes, or the third
        // record and the tag come out wrong.
        stand.records.push_back(StoredRecord{StoredKey{GUID(1, 2, 3, 4), 7}, Record(10, 1)});
        stand.records.push_back(StoredRecord{StoredKey{GUID(1, 2, 3, 4), 7}, Record(20, 2)});
        stand.records.push_back(StoredRecord{StoredKey{GUID(1, 2, 3, 4), 8}, Record(30, 3)});
        Stored stored = Store(stand);
        for (bool checked : {false, true})
        {
            SpriteAtlas& read = MakeAtlas();
            ReadInto(read, stored, checked);
            // Three stored entries become two, with Record(10, 1) kept for number 7, the same rule
            // that AddRenderData follows for an equal key.
            EXPECT_EQ(read.GetRenderDataCount(), 2u);
            ExpectSameRecord(read.FindRenderData(Key(1, 7)), Record(10, 1));
            ExpectSameRecord(read.FindRenderData(Key(1, 8)), Record(30, 3));
            EXPECT_EQ(read.GetTag(), core::string("stand-in tag"));
        }
    }

    // Only the checked reader can take this data, as it matches fields by name. The stream reader
    // would take the tag's bytes for the map's count.
    TEST_F(SpriteAtlasTests, ACheckedReadOfDataWithoutTheMapKeepsTheMap)
    {
        StandInAtlas stand;
        stand.withMap = false;
        Stored stored = Store(stand);
        SpriteAtlas& read = MakeAtlas();
        // Put in before the read: a field absent from the stored data leaves the member as it was,
        // whereas a stored empty map would clear it.
        read.AddRenderData(Key(1, 7), Record(10, 1));
        CheckedReadInto(read, stored);
        ExpectSameRecord(read.FindRenderData(Key(1, 7)), Record(10, 1));
        // The tag and the flag are stored after the place of the map, so they show that the reader
        // found its way past the gap.
        EXPECT_EQ(read.GetTag(), core::string("stand-in tag"));
        EXPECT_TRUE(read.IsVariant());
    }

    // Records each reference it is shown and answers it plus 1000.
    class RecordingRemap : public GenerateIDFunctor
    {
    public:
        int32_t RemapInstanceID(int32_t instanceID, uint32_t) override
        {
            // Kept in call order, which is what the test compares. The returned id is written back
            // into the reference, so 41 becomes 1041.
            seen.push_back(instanceID);
            return instanceID + 1000;
        }
        std::vector<int32_t> seen;
    };

    TEST_F(SpriteAtlasTests, TheRemapVisitsPackedSpritesThenEachRecordsTextures)
    {
        SpriteAtlas& atlas = MakeAtlas();
        atlas.GetPackedSprites().push_back(PPtr<Sprite>(41));
        atlas.GetPackedSprites().push_back(PPtr<Sprite>(42));
        // A single record keeps the expected order independent of how the map sorts its keys.
        atlas.AddRenderData(Key(1, 7), Record(10, 1));
        RecordingRemap remap;
        PPtrRemapper remapper(0, true);
        remapper.SetGenerateIDFunctor(&remap);
        atlas.TransferRemap(remapper);

        // Two sprites and the two textures of one record. Fatal, as the lines below index up to 3.
        ASSERT_EQ(remap.seen.size(), 4u);
        EXPECT_EQ(remap.seen[0], 41);
        EXPECT_EQ(remap.seen[1], 42);
        EXPECT_EQ(remap.seen[2], 10);
        EXPECT_EQ(remap.seen[3], 11);
        EXPECT_EQ(atlas.GetPackedSprites()[0].GetInstanceID(), 1041);
        const SpriteAtlasData* record = atlas.FindRenderData(Key(1, 7));
        ASSERT_NE(record, nullptr);
        // The texture references inside the map must be rewritten in place too, and the record
        // must still be found under its unchanged key.
        EXPECT_EQ(record->texture.GetInstanceID(), 1010);
        EXPECT_EQ(record->alphaTexture.GetInstanceID(), 1011);
    }
}
