/*
 * Checks the tag, layer and sorting layer tables through the manager's public methods. The stored
 * form is exercised with TagManagerStoredData structures built by hand, passed to ReadStoredData
 * and taken from WriteStoredData, so no serialized bytes are involved. Tests of refused input also
 * capture the log and compare its messages. The fixture creates a new manager for each test, so a
 * test begins with the built-in entries alone.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/Logging/LogRecord.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    class TagManagerTests : public ::testing::Test
    {
    protected:
        TagManagerTests() : m_Tags(*CreateObjectFromCode<TagManager>()) {}
        // The manager's destructor is protected, so it is released through Object::DestroyObject.
        ~TagManagerTests() override { Object::DestroyObject(&m_Tags); }

        // Goes through a full read, so it also returns tags and layers to the built-in set and
        // adds "Default" when the entries lack it.
        void SetSortingLayers(std::vector<std::pair<const char*, uint32_t>> entries)
        {
            TagManagerStoredData data;
            for (const auto& entry : entries)
            {
                SortingLayerEntry& stored = data.sortingLayers.emplace_back();
                stored.name = entry.first;
                stored.uniqueID = entry.second;
            }
            m_Tags.ReadStoredData(data);
        }

        // Converts to standard types, so a whole list can be compared with one EXPECT_EQ.
        static std::vector<std::string> Texts(const dynamic_array<core::string>& texts)
        {
            std::vector<std::string> result;
            for (const core::string& text : texts)
                result.emplace_back(text.c_str());
            return result;
        }

        TagManager& m_Tags;
    };
}

TEST_F(TagManagerTests, ResetRegistersBuiltInTagsLayersAndDefaultSortingLayer)
{
    const struct { const char* name; uint32_t tag; } tags[] = {
        { "Untagged", 0 }, { "Respawn", 1 }, { "Finish", 2 }, { "EditorOnly", 3 },
        { "MainCamera", 5 }, { "Player", 6 }, { "GameController", 7 },
    };
    // Checks both directions, as names and numbers are kept in separate maps.
    for (const auto& tag : tags)
    {
        EXPECT_EQ(tag.tag, m_Tags.StringToTag(tag.name)) << tag.name;
        EXPECT_STREQ(tag.name, m_Tags.TagToString(tag.tag).c_str());
    }
    // Number 4 is a gap in the built-in tags, between "EditorOnly" (3) and "MainCamera" (5).
    EXPECT_STREQ("", m_Tags.TagToString(4).c_str());
    EXPECT_EQ(TagManager::kUnknownTag, m_Tags.StringToTag("Enemy"));

    const struct { const char* name; int32_t layer; } layers[] = {
        { "Default", 0 }, { "TransparentFX", 1 }, { "Ignore Raycast", 2 }, { "Water", 4 }, { "UI", 5 },
    };
    for (const auto& layer : layers)
    {
        EXPECT_EQ(layer.layer, m_Tags.NameToLayer(layer.name)) << layer.name;
        EXPECT_STREQ(layer.name, m_Tags.LayerToName(uint32_t(layer.layer)).c_str());
    }
    // Layer 3 is an unnamed built-in slot and 31 the last user slot; both are in range, so they
    // give empty text.
    EXPECT_STREQ("", m_Tags.LayerToName(3).c_str());
    EXPECT_STREQ("", m_Tags.LayerToName(31).c_str());
    EXPECT_EQ(-1, m_Tags.NameToLayer("Enemies"));

    ASSERT_EQ(1u, m_Tags.GetSortingLayerCount());
    EXPECT_STREQ("Default", m_Tags.GetSortingLayer(0).name.c_str());
    EXPECT_EQ(0u, m_Tags.GetSortingLayer(0).uniqueID);
}

TEST_F(TagManagerTests, DuplicateRegistrationsAreLoggedAndKeepTheFirst)
{
    TestLogCapture log;
    m_Tags.RegisterTag(6, "Hero");       // number taken
    m_Tags.RegisterTag(40, "Player");    // name taken
    m_Tags.RegisterLayer(4, "Lava");     // layer named
    m_Tags.RegisterLayer(9, "Water");    // name taken; layer 9 still gets it
    m_Tags.RegisterTag(41, "");          // an empty name is only logged for its number
    m_Tags.RegisterTag(42, "");

    // Six calls give four messages. Tags 41 and 42 are free numbers, and the empty name they share
    // is not reported.
    const std::vector<std::string> expected = {
        "Default GameObject Tag for name: Hero already registered",
        "Default GameObject Tag: Player already registered",
        "Default GameObject BitMask for name: Lava already registered",
        "Default GameObject BitMask: Water already registered",
    };
    EXPECT_EQ(expected, log.Messages());
    for (size_t i = 0; i < log.Count(); ++i)
    {
        EXPECT_EQ(LogMode::kLog, log.Modes()[i]);
        EXPECT_EQ(m_Tags.GetInstanceID(), log.InstanceIDs()[i]);
    }
    EXPECT_STREQ("Player", m_Tags.TagToString(6).c_str());
    EXPECT_EQ(6u, m_Tags.StringToTag("Player"));
    // The name half of a refused registration still goes in: both names lead to 6.
    EXPECT_EQ(6u, m_Tags.StringToTag("Hero"));
    // Number 40 was free, so it takes the name, while "Player" itself still leads to 6.
    EXPECT_STREQ("Player", m_Tags.TagToString(40).c_str());
    EXPECT_STREQ("Water", m_Tags.LayerToName(4).c_str());
    EXPECT_STREQ("Water", m_Tags.LayerToName(9).c_str());
    // Layers 4 and 9 now have the same name; the search by name gives the first one registered.
    EXPECT_EQ(4, m_Tags.NameToLayer("Water"));
}

TEST_F(TagManagerTests, LayerOutOfBoundsLogsAnErrorAndGivesEmptyText)
{
    TestLogCapture log;
    // 32 is the first number out of range; the next call uses the largest, which is what -1
    // becomes when converted to uint32_t.
    EXPECT_STREQ("", m_Tags.LayerToName(32).c_str());
    EXPECT_STREQ("", m_Tags.LayerToName(0xFFFFFFFFu).c_str());
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Layer index out of bounds", log.Messages()[0]);
    EXPECT_EQ(LogMode::kError, log.Modes()[0]);
}

TEST_F(TagManagerTests, SortingLayerValuesAreRelativeToDefault)
{
    // "Default" stands in the middle so that values of both signs occur.
    SetSortingLayers({ { "A", 7 }, { "Default", 0 }, { "B", 9 } });
    EXPECT_EQ(1, m_Tags.GetDefaultSortingLayerIndex());

    EXPECT_EQ(-1, m_Tags.GetSortingLayerValueFromUniqueID(7));
    EXPECT_EQ(0, m_Tags.GetSortingLayerValueFromUniqueID(0));
    EXPECT_EQ(1, m_Tags.GetSortingLayerValueFromUniqueID(9));
    // No entry has ID 12, so the result is 0, the value of "Default".
    EXPECT_EQ(0, m_Tags.GetSortingLayerValueFromUniqueID(12));

    // With "Default" at index 1, value -2 gives index -1, just before the list, and value 2 gives
    // index 3, just past its end. INT32_MAX plus 1 would not fit in 32 bits, so that row also
    // covers the wider sum.
    const struct { int32_t value; const char* name; uint32_t uniqueID; } byValue[] = {
        { -2, "<unknown layer>", 0 }, { -1, "A", 7 }, { 0, "Default", 0 }, { 1, "B", 9 },
        { 2, "<unknown layer>", 0 }, { 5, "<unknown layer>", 0 }, { INT32_MIN, "<unknown layer>", 0 }, { INT32_MAX, "<unknown layer>", 0 },
    };
    for (const auto& row : byValue)
    {
        EXPECT_STREQ(row.name, m_Tags.GetSortingLayerNameFromValue(row.value).c_str()) << row.value;
        EXPECT_EQ(row.uniqueID, m_Tags.GetSortingLayerUniqueIDFromValue(row.value)) << row.value;
    }

    EXPECT_EQ(7u, m_Tags.GetSortingLayerUniqueIDFromName("A"));
    EXPECT_EQ(9u, m_Tags.GetSortingLayerUniqueIDFromName("B"));
    EXPECT_EQ(0u, m_Tags.GetSortingLayerUniqueIDFromName(""));
    EXPECT_EQ(0u, m_Tags.GetSortingLayerUniqueIDFromName("C"));
    EXPECT_TRUE(m_Tags.IsSortingLayerUniqueIDValid(0));
    EXPECT_TRUE(m_Tags.IsSortingLayerUniqueIDValid(9));
    // Validity is the one query here that separates an unknown ID from "Default".
    EXPECT_FALSE(m_Tags.IsSortingLayerUniqueIDValid(8));
}

TEST_F(TagManagerTests, ReadingSortingLayersWithoutDefaultPutsDefaultFirst)
{
    SetSortingLayers({ { "Back", 3 }, { "Front", 4 } });
    // Two entries went in; the third is the added "Default", which pushes "Back" to index 1 and
    // "Front" to index 2.
    ASSERT_EQ(3u, m_Tags.GetSortingLayerCount());
    EXPECT_STREQ("Default", m_Tags.GetSortingLayer(0).name.c_str());
    EXPECT_EQ(0, m_Tags.GetDefaultSortingLayerIndex());
    EXPECT_EQ(1, m_Tags.GetSortingLayerValueFromUniqueID(3));
    EXPECT_EQ(2, m_Tags.GetSortingLayerValueFromUniqueID(4));
}

TEST_F(TagManagerTests, ProjectTagsAreNumberedInStoredOrderAndWrittenBack)
{
    TagManagerStoredData data;
    data.hasTags = true;
    data.tags.push_back(core::string("Enemy"));
    // The empty entry uses up number 20001, which is why "Pickup" becomes 20002.
    data.tags.push_back(core::string(""));
    data.tags.push_back(core::string("Pickup"));
    m_Tags.ReadStoredData(data);
    EXPECT_EQ(20000u, m_Tags.StringToTag("Enemy"));
    EXPECT_EQ(20002u, m_Tags.StringToTag("Pickup"));
    EXPECT_STREQ("", m_Tags.TagToString(20001).c_str());

    // Tags outside 20000-30000 are not stored.
    m_Tags.RegisterTag(30001, "Beyond");

    TagManagerStoredData written;
    m_Tags.WriteStoredData(written, TagManager::kWriteSkipEmptyTags);
    EXPECT_EQ(2, written.version);
    EXPECT_EQ((std::vector<std::string>{ "Enemy", "Pickup" }), Texts(written.tags));
    // Writes into the same structure again, which also shows that the earlier lists are replaced
    // and not appended to.
    m_Tags.WriteStoredData(written, 0);
    EXPECT_EQ((std::vector<std::string>{ "Enemy", "", "Pickup" }), Texts(written.tags));
    // The full 32 names are written although the data read held no layers; the built-in ones come
    // from Reset.
    ASSERT_EQ(32u, written.layers.size());
    EXPECT_STREQ("Water", written.layers[4].c_str());
    ASSERT_EQ(1u, written.sortingLayers.size());

    // A second read starts from the built-in state.
    m_Tags.ReadStoredData(TagManagerStoredData());
    EXPECT_EQ(TagManager::kUnknownTag, m_Tags.StringToTag("Enemy"));
    EXPECT_EQ(6u, m_Tags.StringToTag("Player"));
}

TEST_F(TagManagerTests, StoredLayersNeverRenameBuiltInLayers)
{
    TagManagerStoredData separate;
    separate.version = 1;
    separate.separateLayers[3] = "Hidden";
    separate.separateLayers[4] = "Lava";
    separate.separateLayers[8] = "Enemies";
    separate.separateLayers[9] = "Ignored";      // field absent
    // Bits 3, 4 and 8 are set. The first two are below the first user layer and are ignored
    // despite being present, so only layer 8 is taken.
    separate.separateLayerPresentMask = (1u << 3) | (1u << 4) | (1u << 8);
    m_Tags.ReadStoredData(separate);
    EXPECT_STREQ("", m_Tags.LayerToName(3).c_str());
    EXPECT_STREQ("Water", m_Tags.LayerToName(4).c_str());
    EXPECT_STREQ("Enemies", m_Tags.LayerToName(8).c_str());
    EXPECT_EQ(8, m_Tags.NameToLayer("Enemies"));
    // The structure holds a name for layer 9, but its mask bit is clear, so the name is not used.
    EXPECT_STREQ("", m_Tags.LayerToName(9).c_str());

    // The same rule for the version 2 list: of its ten names only those at positions 8 and 9 are
    // registered.
    TagManagerStoredData vector;
    vector.hasLayers = true;
    for (const char* name : { "Default", "X", "Y", "Z", "Lava", "UI", "", "", "Enemies", "Walls" })
        vector.layers.push_back(core::string(name));
    m_Tags.ReadStoredData(vector);
    EXPECT_STREQ("TransparentFX", m_Tags.LayerToName(1).c_str());
    EXPECT_STREQ("", m_Tags.LayerToName(3).c_str());
    EXPECT_STREQ("Walls", m_Tags.LayerToName(9).c_str());
    // The list ended at position 9, so layer 10 stays unnamed.
    EXPECT_STREQ("", m_Tags.LayerToName(10).c_str());
    // The ignored name must be missing from the search by name as well, not just from slot 4.
    EXPECT_EQ(-1, m_Tags.NameToLayer("Lava"));
}
