// The build settings: level names, scene lookup by name or path, the stored form and the refusal
// of data from engines older than "5.0.0a1".
#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/IdentifierSerializeTraits.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
    // Produces the two things the readers need from one object: the bytes, and the type tree that
    // the checked reader compares them with. Both come from the same Transfer, so they describe
    // the same layout.
    Stored StoreBuildSettings(BuildSettings& settings)
    {
        Stored stored;
        TypeTreeBuilder builder(0, stored.tree, &settings, settings.GetType()->size);
        // Opens the root node; the fields that TransferTypeTree reports become its children, and
        // CloseField has to balance it.
        builder.OpenField("Base", "BuildSettings", &settings, 0);
        settings.TransferTypeTree(builder);
        builder.CloseField();
        SerializeObjectToBytes(settings, stored.bytes, 0);
        return stored;
    }

    Hash128 MakeHash(uint64_t first, uint64_t second)
    {
        Hash128 hash;
        hash.first = first;
        hash.second = second;
        return hash;
    }

    // Owns every object a test makes, and leaves the manager slot empty for the next test.
    class BuildSettingsTests : public ::testing::Test
    {
    protected:
        ~BuildSettingsTests() override
        {
            // The slot is emptied before the objects go, otherwise the manager context would keep
            // a pointer to a destroyed one.
            SetManagerBySlot(ManagerContext::kBuildSettings, nullptr);
            for (BuildSettings* settings : m_Made)
                Object::DestroyObject(settings);
        }

        // Scenes are added before AwakeFromLoad so that the level names match them. Without
        // arguments it gives an object with default values, which the tests also use as the target
        // of a read.
        BuildSettings* Make(std::initializer_list<const char*> scenes = {})
        {
            BuildSettings* settings = CreateObjectFromCode<BuildSettings>();
            for (const char* scene : scenes)
                settings->scenes.push_back(core::string(scene));
            settings->AwakeFromLoad(kDidLoadFromDisk);
            m_Made.push_back(settings);
            return settings;
        }

        // Destroyed by the fixture's destructor; a test must not destroy these itself.
        std::vector<BuildSettings*> m_Made;
    };

    // A record of version 2 without any field.
    struct NoVersion
    {
        // Declares the same record version as BuildSettings, so the missing fields are the only
        // difference.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.SetVersion(2); }
    };
}

TEST_F(BuildSettingsTests, RegisteredInSlot10WithItsDefaults)
{
    EXPECT_EQ(BuildSettings::GetTypeStatic(), GetTypeManager().FindTypeByName("BuildSettings"));
    EXPECT_EQ(BuildSettings::GetTypeStatic(), GetManagerSlotTable().m_ManagerTypes[ManagerContext::kBuildSettings]);
    EXPECT_EQ(GlobalGameManager::GetTypeStatic(), BuildSettings::GetTypeStatic()->base);
    BuildSettings* settings = Make();
    // Creating the object does not put it into the slot; only the SetManagerBySlot call below
    // does.
    EXPECT_EQ(nullptr, GetBuildSettingsPtr());
    SetManagerBySlot(ManagerContext::kBuildSettings, settings);
    EXPECT_EQ(settings, &GetBuildSettings());
    EXPECT_STREQ("1.6.0", settings->m_Version.c_str());
    EXPECT_TRUE(settings->enableDynamicBatching && settings->hasShadows && settings->hasSoftShadows);
    EXPECT_TRUE(settings->hasLocalLightShadows && settings->isDebugBuild && settings->usesOnMouseEvents);
    EXPECT_FALSE(settings->hasClusterRendering);
    EXPECT_TRUE(settings->IsLoadAccepted());
}

TEST_F(BuildSettingsTests, LevelNamesFollowTheScenes)
{
    // With no scenes even index 0 is out of range, and a lookup finds nothing.
    BuildSettings* none = Make();
    EXPECT_TRUE(none->m_LevelNames.empty());
    EXPECT_EQ("", std::string(none->GetLevelFileName(0).c_str()));
    EXPECT_EQ(-1, none->FindSceneIndex(core::string("Menu")));

    BuildSettings* settings = Make({ "Assets/Menu.trelm", "Assets/Game.trelm", "Assets/Credits.trelm" });
    ASSERT_EQ(3u, settings->m_LevelNames.size());
    EXPECT_EQ(3, settings->GetSceneCount());
    EXPECT_EQ("level0", std::string(settings->GetLevelFileName(0).c_str()));
    EXPECT_EQ("level2", std::string(settings->GetLevelFileName(2).c_str()));
    // 3 equals the scene count and is the first index past the end; the next line covers the
    // negative side.
    EXPECT_EQ("", std::string(settings->GetLevelFileName(3).c_str()));
    EXPECT_EQ("", std::string(settings->GetLevelFileName(-1).c_str()));
    // Changing scenes alone would leave three level names; the repeated AwakeFromLoad shrinks the
    // list to two.
    settings->scenes.pop_back();
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(2u, settings->m_LevelNames.size());
}

TEST_F(BuildSettingsTests, FindSceneIndexByNameOrPath)
{
    // Two scenes are named Menu, at 0 and 2, so a bare name must give the first while a path can
    // still reach the second. The last scene has a dot in its folder and no extension of its own.
    BuildSettings* settings = Make({ "Assets/Scenes/Menu.trelm", "Assets/Game.trelm", "Assets/Extra/Menu.trelm", "Assets/My.Folder/Scene" });
    // "Scenes/Menu.trelm" and "Assets/Scenes/Menu" each drop only one of the two parts that the
    // shortened form lacks, so both fail. "My" would match if the extension were cut before the
    // file name was isolated, since 'Assets/My.Folder/Scene' could then end at the folder's dot.
    // "Gam" guards against prefix matches.
    const struct { const char* query; int32_t index; } cases[] = {
        { "menu", 0 },
        { "Game", 1 },
        { "GAME", 1 },
        { "Scenes/Menu", 0 },
        { "assets/scenes/menu.trelm", 0 },
        { "Scenes/Menu.trelm", -1 },
        { "Assets/Scenes/Menu", -1 },
        { "Extra/Menu", 2 },
        { "Menu.trelm", -1 },
        { "Scene", 3 },
        { "My.Folder/Scene", 3 },
        { "My", -1 },
        { "", -1 },
        { "Gam", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.index, settings->FindSceneIndex(core::string(c.query))) << c.query;
}

TEST_F(BuildSettingsTests, StripAssetsFolderAndExtension)
{
    // The folder matches in any letter case but only as a whole component, so 'AssetsX' stays. A
    // dot inside a folder name is not an extension. 'Assets' alone counts as the folder itself and
    // leaves nothing.
    const struct { const char* path; const char* stripped; } cases[] = {
        { "Assets/Scenes/Menu.trelm", "Scenes/Menu" },
        { "assets/Game.trelm", "Game" },
        { "Assets/My.Folder/Scene", "My.Folder/Scene" },
        { "Other/Menu.trelm", "Other/Menu" },
        { "AssetsX/Menu.trelm", "AssetsX/Menu" },
        { "Menu.trelm", "Menu" },
        { "Assets", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.stripped), std::string(StripAssetsFolderAndExtension(core::string(c.path)).c_str())) << c.path;
}

TEST_F(BuildSettingsTests, TypeTreeAndRoundTripOfEveryField)
{
    BuildSettings* settings = Make({ "Assets/Menu.trelm", "Assets/Game.trelm" });
    settings->preloadedPlugins.push_back(core::string("libnative"));
    settings->enabledVRDevices.push_back(core::string("cardboard"));
    settings->buildTags.push_back(core::string("release"));
    settings->buildGUID = GUID(9, 8, 7, 6);
    // Already in the order every read sorts to (null first), so the bytes compare below.
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash { nullptr, MakeHash(1, 2) });
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash { BuildSettings::GetTypeStatic(), MakeHash(5, 6) });
    settings->scriptHashes.push_back(BuildSettings::ScriptHashPair { MakeHash(1, 2), MakeHash(3, 4) });
    // From here each flag gets the opposite of its constructor default, so a flag that was not
    // read back would show.
    settings->enableDynamicBatching = false;
    settings->hasShadows = false;
    settings->hasSoftShadows = false;
    settings->hasLocalLightShadows = false;
    settings->isDebugBuild = false;
    settings->usesOnMouseEvents = false;
    settings->hasClusterRendering = true;
    settings->m_AuthToken = "token";
    // Must not be older than "5.0.0a1", or the reads below would stop before the hashes and
    // graphics APIs.
    settings->m_Version = "2019.1.12f1";
    settings->m_GraphicsAPIs.push_back(16);
    settings->m_GraphicsAPIs.push_back(8);
    Stored stored = StoreBuildSettings(*settings);

    const TypeTreeIterator root = stored.tree.Root();
    EXPECT_EQ(2, root.GetNode().m_Version);
    std::vector<std::string> names;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    // Compares names and order together, because the order of the fields is the order of the
    // bytes: swapping two transfers in BuildSettings::Transfer changes the format and fails here.
    EXPECT_EQ((std::vector<std::string> { "scenes", "preloadedPlugins", "enabledVRDevices", "buildTags", "buildGUID", "hasShadows",
                  "hasSoftShadows", "hasLocalLightShadows", "enableDynamicBatching", "isDebugBuild", "usesOnMouseEvents",
                  "hasClusterRendering", "m_Version", "m_AuthToken", "runtimeClassHashes", "scriptHashes", "m_GraphicsAPIs" }),
        names);
    // The hashes are stored as a map of pairs although the member is an array of structs. The
    // first half is the 4-byte class ID, and the hash is made of single bytes, the last being
    // bytes[15].
    EXPECT_STREQ("map", FindNodeByPath(root, "runtimeClassHashes").Type());
    EXPECT_STREQ("pair", FindNodeByPath(root, "runtimeClassHashes.Array.data").Type());
    const TypeTreeIterator first = FindNodeByPath(root, "runtimeClassHashes.Array.data.first");
    EXPECT_STREQ("Type*", first.Type());
    EXPECT_EQ(4, first.GetNode().m_ByteSize);
    EXPECT_STREQ("UInt8", FindNodeByPath(root, "runtimeClassHashes.Array.data.second.bytes[15]").Type());
    EXPECT_STREQ("Hash128", FindNodeByPath(root, "scriptHashes.Array.data.second").Type());
    // An Align call marks the field transferred just before it. hasClusterRendering is the last of
    // the flags and carries the mark, while usesOnMouseEvents, one before it, does not.
    EXPECT_EQ(0x4000u, FindNodeByPath(root, "hasClusterRendering").GetNode().m_MetaFlag);
    EXPECT_EQ(0u, FindNodeByPath(root, "usesOnMouseEvents").GetNode().m_MetaFlag);
    // Masked because only the alignment bit matters here; the node may carry others.
    EXPECT_EQ(0x4000u, FindNodeByPath(root, "scenes").GetNode().m_MetaFlag & 0x4000u);
    EXPECT_EQ(1u, FindNodeByPath(root, "scenes.Array.data.Array.data").GetNode().m_MetaFlag);

    TestLogCapture log;
    // The first pass uses the plain stream reader, the second the checked reader with the stored
    // tree; both must give the same object.
    for (int checked = 0; checked < 2; ++checked)
    {
        BuildSettings* read = Make();
        // The returned size has to equal the whole record, so that no bytes are left over.
        if (checked != 0)
            EXPECT_EQ(stored.bytes.size(), CheckedReadInto(*read, stored));
        else
            DeserializeObjectFromBytes(*read, stored.bytes, 0);
        // Level names are not part of the record; without this call GetLevelFileName would still
        // answer from the empty list that Make built.
        read->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_EQ(2u, read->scenes.size()) << checked;
        EXPECT_STREQ("Assets/Game.trelm", read->scenes[1].c_str());
        EXPECT_EQ("level1", std::string(read->GetLevelFileName(1).c_str()));
        EXPECT_STREQ("libnative", read->preloadedPlugins[0].c_str());
        EXPECT_STREQ("cardboard", read->enabledVRDevices[0].c_str());
        EXPECT_STREQ("release", read->buildTags[0].c_str());
        EXPECT_EQ(GUID(9, 8, 7, 6), read->buildGUID);
        ASSERT_EQ(2u, read->runtimeClassHashes.size());
        // A null type was written as -1 and has to come back as null, not as a placeholder.
        EXPECT_EQ(nullptr, read->runtimeClassHashes[0].type);
        EXPECT_EQ(MakeHash(1, 2), read->runtimeClassHashes[0].hash);
        EXPECT_EQ(BuildSettings::GetTypeStatic(), read->runtimeClassHashes[1].type);
        ASSERT_EQ(1u, read->scriptHashes.size());
        EXPECT_EQ(MakeHash(3, 4), read->scriptHashes[0].second);
        EXPECT_FALSE(read->enableDynamicBatching || read->hasShadows || read->hasSoftShadows || read->hasLocalLightShadows);
        EXPECT_FALSE(read->isDebugBuild || read->usesOnMouseEvents);
        EXPECT_TRUE(read->hasClusterRendering);
        EXPECT_STREQ("token", read->m_AuthToken.c_str());
        EXPECT_STREQ("2019.1.12f1", read->m_Version.c_str());
        ASSERT_EQ(2u, read->m_GraphicsAPIs.size());
        // 16 was stored before 8; the list is an order of preference, so a read must not reorder
        // it.
        EXPECT_EQ(8, read->m_GraphicsAPIs[1]);
        EXPECT_TRUE(read->IsLoadAccepted());
        // Writing the object again must reproduce the record byte for byte, which also covers
        // fields without an expectation of their own. The sizes are compared first so that memcmp
        // stays within both buffers.
        dynamic_array<uint8_t> again(kMemTempAlloc);
        SerializeObjectToBytes(*read, again, 0);
        ASSERT_EQ(stored.bytes.size(), again.size());
        EXPECT_EQ(0, memcmp(stored.bytes.data(), again.data(), again.size()));
    }
    // An accepted version must not log anything with either reader.
    EXPECT_EQ(0u, log.Count());
}

// Reference: the layout table worked through by hand (the fuzz seed TestData/BuildSettingsFuzz/settings,
// written field by field with each alignment step).
TEST_F(BuildSettingsTests, StreamHasTheLayoutTablesLength)
{
    BuildSettings* settings = Make({ "Assets/Scenes/Menu.trelm", "Assets/Scenes/Game.trelm" });
    settings->buildTags.push_back(core::string("release"));
    settings->buildGUID = GUID(1, 2, 3, 4);
    settings->m_Version = "2019.1.12f1";
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash { BuildSettings::GetTypeStatic(), MakeHash(1, 2) });
    // Stands for a class this program does not know; only its classID reaches the bytes. The
    // settings keep a pointer to this local record, so they must not be written after the test
    // body ends.
    TypeRecord unknown = TRELM_UNREGISTERED_TYPE_RECORD;
    unknown.classID = 987654;
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash { &unknown, MakeHash(3, 4) });
    settings->scriptHashes.push_back(BuildSettings::ScriptHashPair {});
    settings->m_GraphicsAPIs.push_back(16);
    settings->m_GraphicsAPIs.push_back(8);
    // The parts in stored order: scenes 4 + 2 * (4 + 24) = 60, two empty lists 4 + 4, buildTags 4
    // + 4 + 7 + 1 padding = 16, buildGUID 16, flags 7 + 1 = 8, m_Version 4 + 11 + 1 = 16, the
    // empty m_AuthToken 4, class hashes 4 + 2 * (4 + 16) = 44, script hashes 4 + 32 = 36, graphics
    // APIs 4 + 2 * 4 = 12. Together that is 220.
    EXPECT_EQ(220u, StoreBuildSettings(*settings).bytes.size());
}

// Unknown IDs become the registry's placeholder for that ID, made once; -1 is no type.
TEST_F(BuildSettingsTests, UnknownClassIDsReadAsPlaceholdersAndEveryReadSorts)
{
    BuildSettings* settings = Make();
    // The default "1.6.0" would be refused, and the read would end before the class hashes.
    settings->m_Version = "5.6.0f3";
    TypeRecord unknown = TRELM_UNREGISTERED_TYPE_RECORD;
    unknown.classID = 987654;
    TypeRecord other = TRELM_UNREGISTERED_TYPE_RECORD;
    other.classID = 987655;
    // The entries are added unsorted on purpose: equal types are apart, and the two BuildSettings
    // entries have the same first half with second halves 9 and 1, so only the last comparison can
    // order them.
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash { &unknown, MakeHash(4, 0) });
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash { BuildSettings::GetTypeStatic(), MakeHash(2, 9) });
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash { BuildSettings::GetTypeStatic(), MakeHash(2, 1) });
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash { &other, MakeHash(3, 0) });
    settings->runtimeClassHashes.push_back(BuildSettings::ClassHash { &unknown, MakeHash(1, 0) });
    Stored stored = StoreBuildSettings(*settings);

    // Fetched before the reads; each of them has to find this same record instead of making a
    // second one for the ID.
    const TypeRecord* placeholder = GetTypeManager().ClassIDToPlaceholderType(987654);
    for (int checked = 0; checked < 2; ++checked)
    {
        BuildSettings* read = Make();
        if (checked != 0)
            CheckedReadInto(*read, stored);
        else
            DeserializeObjectFromBytes(*read, stored.bytes, 0);
        const dynamic_array<BuildSettings::ClassHash>& hashes = read->runtimeClassHashes;
        ASSERT_EQ(5u, hashes.size());
        for (size_t i = 1; i < hashes.size(); ++i)
        {
            // Spells out the expected order independently of the code under test. The final <=
            // lets equal neighbours pass. Pointers go through std::less, as in the sort itself.
            const bool ordered = std::less<const TypeRecord*>()(hashes[i - 1].type, hashes[i].type)
                || (hashes[i - 1].type == hashes[i].type && hashes[i - 1].hash.first < hashes[i].hash.first)
                || (hashes[i - 1].type == hashes[i].type && hashes[i - 1].hash.first == hashes[i].hash.first && hashes[i - 1].hash.second <= hashes[i].hash.second);
            EXPECT_TRUE(ordered) << i;
        }
        int placeholders = 0;
        for (const BuildSettings::ClassHash& entry : hashes)
        {
            // No entry was stored with -1, so a null type here would mean that an unknown ID was
            // lost.
            ASSERT_NE(nullptr, entry.type);
            if (entry.type->classID == 987654)
            {
                EXPECT_EQ(placeholder, entry.type);
                EXPECT_STREQ("[UNREGISTERED]", entry.type->className);
                ++placeholders;
            }
        }
        // 987654 was stored twice; the third unknown entry has the ID 987655 and is not counted.
        EXPECT_EQ(2, placeholders);
    }
}

TEST_F(BuildSettingsTests, DataOlderThan5_0_0a1IsRefused)
{
    // "5.0.0a1" is the boundary and is accepted. The empty text and "4.9.9x", which has no regular
    // suffix, must compare as older instead of slipping through.
    const struct { const char* version; bool accepted; } cases[] = {
        { "4.6.1f1", false },
        { "", false },
        { "4.9.9x", false },
        { "5.0.0a1", true },
        { "5.6.0f3", true },
        { "2019.1.12f1", true },
    };
    for (const auto& c : cases)
    {
        BuildSettings* full = Make({ "Assets/Menu.trelm" });
        // Writing does not judge the version, so records with refused versions can be produced
        // with the same code.
        full->m_Version = c.version;
        full->m_GraphicsAPIs.push_back(16);
        Stored stored = StoreBuildSettings(*full);
        for (int checked = 0; checked < 2; ++checked)
        {
            // Created anew in each pass, so a refusal logged for one version or reader is not
            // counted for the next.
            TestLogCapture log;
            BuildSettings* read = Make();
            if (checked != 0)
                CheckedReadInto(*read, stored);
            else
                DeserializeObjectFromBytes(*read, stored.bytes, 0);
            EXPECT_EQ(c.accepted, read->IsLoadAccepted()) << c.version;
            // Nothing after the version is read from refused data.
            EXPECT_EQ(c.accepted ? 1u : 0u, read->m_GraphicsAPIs.size()) << c.version;
            // Searches for the refusal among all captured messages, so other log output does not
            // fail the test.
            bool logged = false;
            for (size_t i = 0; i < log.Count(); ++i)
            {
                if (log.Messages()[i] != "Incompatible build settings.")
                    continue;
                logged = true;
                EXPECT_EQ("Runtime/Misc/BuildSettings", log.Files()[i]);
                // The reported line is a fixed number passed with the message, so edits that move
                // the code must not change it.
                EXPECT_EQ(211, log.Lines()[i]);
                EXPECT_NE(0, log.Modes()[i] & LogMode::kError);
            }
            // Checks both directions: refused data must log the message, and accepted data must
            // not.
            EXPECT_EQ(!c.accepted, logged) << c.version;
        }
    }

    // A record that lacks the version keeps the default "1.6.0": refused as well.
    NoVersion stored;
    // Gives a tree whose root is named BuildSettings but has no fields, which is how the checked
    // reader sees a record without m_Version.
    Stored nothing = Store(stored, "BuildSettings");
    TestLogCapture log;
    BuildSettings* read = Make();
    // Only the checked reader fits here: it finds fields through the tree and leaves missing ones
    // alone, whereas the plain reader expects the bytes of every field to be present.
    CheckedReadInto(*read, nothing);
    EXPECT_FALSE(read->IsLoadAccepted());
}
