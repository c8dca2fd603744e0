/*
 * Checks the manager slots and the start-up loaders against a test persistent manager that holds
 * objects by file name and local identifier. A test adds the objects it wants found, calls a
 * loader, then compares the returned text and the slots that were filled. Slots are global state
 * that outlives a test, so the fixture empties them on the way out. Local identifiers run one
 * above slot numbers, so identifier 11 belongs to slot 10.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "TestSupport/ObjectModel/BaseClassesTestTypes.h"
#include "Runtime/BaseClasses/GameManagerLoading.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PreloadData.h"
#include "Runtime/BaseClasses/TagManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    const char* const kManagers = "globalgamemanagers";
    const char* const kAssets = "globalgamemanagers.assets";

    // The loaders' text is compared whole, so its \r\n breaks and the zero-based slot must match
    // exactly. For ("InputManager", 1) it begins "Failed to load InputManager (internal index
    // #1)."
    std::string FailedToLoad(const char* name, int slot)
    {
        return std::string("Failed to load ") + name + " (internal index #" + std::to_string(slot) +
            ").\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.";
    }

    // Empties every slot (destroying what the test loaded is the test double's job).
    class GameManagerTests : public ::testing::Test
    {
    protected:
        ~GameManagerTests() override
        {
            // A destructor body runs before the members are destroyed, so no slot still points at
            // a loaded object when m_Persistent goes.
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
                SetManagerBySlot(slot, nullptr);
        }

        void AddStartupManagers()
        {
            // The number is the local identifier, slot + 1: 1, 2, 7, 11, 12 and 17 serve slots 0,
            // 1, 6, 10, 11 and 16.
            m_Persistent.AddFileObject(kManagers, 1, TestPlayerSettings::GetTypeStatic());
            m_Persistent.AddFileObject(kManagers, 2, TestInputManager::GetTypeStatic());
            m_Persistent.AddFileObject(kManagers, 7, TestGraphicsSettings::GetTypeStatic());
            m_Persistent.AddFileObject(kManagers, 11, TestBuildSettings::GetTypeStatic());
            m_Persistent.AddFileObject(kManagers, 12, TestQualitySettings::GetTypeStatic());
            m_Persistent.AddFileObject(kManagers, 17, TestRuntimeInitializeOnLoadManager::GetTypeStatic());
        }

        TestPersistentManager m_Persistent;
    };
}

TEST_F(GameManagerTests, SlotTypesComeFromRegisteredClassNames)
{
    const ManagerContext& context = GetManagerSlotTable();
    EXPECT_STREQ("PlayerSettings", ManagerContext::GetSlotClassName(0));
    EXPECT_STREQ("NavMeshSettings", ManagerContext::GetSlotClassName(23));
    EXPECT_EQ(TagManager::GetTypeStatic(), context.m_ManagerTypes[ManagerContext::kTagManager]);
    EXPECT_EQ(TestInputManager::GetTypeStatic(), context.m_ManagerTypes[ManagerContext::kInputManager]);
    // Classes nobody registers leave their slot's type empty.
    EXPECT_EQ(nullptr, context.m_ManagerTypes[ManagerContext::kVFXManager]);
    EXPECT_EQ(nullptr, context.m_ManagerTypes[ManagerContext::kNavMeshSettings]);
    EXPECT_TRUE(GameManager::GetTypeStatic()->isAbstract);
    // A manager descends from the global or the level branch; the tag manager must be in the first
    // and not in the second.
    EXPECT_TRUE(TagManager::GetTypeStatic()->IsDerivedFrom(GlobalGameManager::GetTypeStatic()));
    EXPECT_FALSE(TagManager::GetTypeStatic()->IsDerivedFrom(LevelGameManager::GetTypeStatic()));
}

TEST_F(GameManagerTests, DestroyingAManagerEmptiesItsSlots)
{
    TagManager* tags = CreateObjectFromCode<TagManager>();
    EXPECT_STREQ("TagManager", tags->GetName());
    // Creating a manager does not register it; the slot stays empty until SetManagerBySlot.
    EXPECT_EQ(nullptr, GetTagManager());
    SetManagerBySlot(ManagerContext::kTagManager, tags);
    EXPECT_EQ(tags, GetTagManager());
    // The same object now sits in two slots, so destroying it has to clear every slot that holds
    // it, not just the first match.
    SetManagerBySlot(ManagerContext::kResourceManager, tags);
    TestInputManager* input = CreateObjectFromCode<TestInputManager>();
    SetManagerBySlot(ManagerContext::kInputManager, input);
    EXPECT_TRUE(IsManagerSlotFilled(ManagerContext::kTagManager));

    Object::DestroyObject(tags);
    EXPECT_FALSE(IsManagerSlotFilled(ManagerContext::kTagManager));
    EXPECT_EQ(nullptr, GetTagManager());
    EXPECT_EQ(nullptr, GetManagerFromContext(ManagerContext::kResourceManager));
    // Slots that hold another manager are left alone.
    EXPECT_EQ(input, GetManagerBySlot(ManagerContext::kInputManager));
    Object::DestroyObject(input);
    EXPECT_EQ(nullptr, GetManagerBySlot(ManagerContext::kInputManager));
}

TEST_F(GameManagerTests, LoadGlobalGameManagersFillsTheStartupSlotsInOrder)
{
    AddStartupManagers();
    EXPECT_EQ("", std::string(LoadGlobalGameManagers(kManagers).c_str()));
    // Listed in load order, which is not numeric: build settings (10) come before graphics
    // settings (6).
    const int slots[] = { 0, 1, 10, 6, 11, 16 };
    for (int slot : slots)
    {
        // A fatal check, because the next line calls through the pointer.
        ASSERT_NE(nullptr, GetManagerBySlot(slot)) << slot;
        EXPECT_TRUE(GetManagerBySlot(slot)->IsDerivedFrom(GetManagerSlotTable().m_ManagerTypes[slot]));
    }
    EXPECT_STREQ("PlayerSettings", GetManagerBySlot(0)->GetName());
}

TEST_F(GameManagerTests, LoadGlobalGameManagersStopsAtTheFirstMissingOrMistypedManager)
{
    // Nothing in the file at all.
    EXPECT_EQ(FailedToLoad("PlayerSettings", 0), std::string(LoadGlobalGameManagers(kManagers).c_str()));

    // Local identifier 2 holds a tag manager where the input manager belongs.
    m_Persistent.AddFileObject(kManagers, 1, TestPlayerSettings::GetTypeStatic());
    m_Persistent.AddFileObject(kManagers, 2, TagManager::GetTypeStatic());
    EXPECT_EQ(FailedToLoad("InputManager", 1), std::string(LoadGlobalGameManagers(kManagers).c_str()));
    // A failure does not undo earlier work: slot 0 was filled before slot 1 stopped the load.
    EXPECT_NE(nullptr, GetManagerBySlot(0));
}

// Build settings of an engine older than the player's oldest compatible one refuse their data.
TEST_F(GameManagerTests, LoadGlobalGameManagersFailsForAManagerThatRefusedItsData)
{
    AddStartupManagers();
    // The flag is static and would leak into later tests, so it is cleared straight after the
    // call, before any result is compared.
    TestBuildSettings::s_RefuseLoad = true;
    const std::string result = LoadGlobalGameManagers(kManagers).c_str();
    TestBuildSettings::s_RefuseLoad = false;
    EXPECT_EQ(FailedToLoad("BuildSettings", 10), result);
    EXPECT_NE(nullptr, GetManagerBySlot(ManagerContext::kInputManager));
    // Graphics settings are in the file, but their turn comes after build settings, so their slot
    // must still be empty.
    EXPECT_EQ(nullptr, GetManagerBySlot(ManagerContext::kGraphicsSettings));
}

TEST_F(GameManagerTests, LoadGameManagerAssetsNeedsPreloadDataAndTheAssetsFile)
{
    AddStartupManagers();
    // All 32 mask bits are set. The managers load before the preload data is looked for, so their
    // slots are filled although the call fails.
    EXPECT_EQ("PreloadData is missing. It should always be there.", std::string(LoadGameManagerAssets(kManagers, kAssets, ~0u).c_str()));
    // Slot 19's class does not exist: skipped even with every mask bit set.
    EXPECT_EQ(nullptr, GetManagerBySlot(ManagerContext::kVFXManager));
    EXPECT_NE(nullptr, GetManagerBySlot(ManagerContext::kPlayerSettings));

    const int32_t preloadID = m_Persistent.AddFileObject(kAssets, 1, PreloadData::GetTypeStatic());
    // The entries go into the loaded object itself, and the loader calls below must meet that same
    // object to batch 40 and 42.
    PreloadData* preload = static_cast<PreloadData*>(Object::LoadFromPersistentManager(preloadID));
    ASSERT_NE(nullptr, preload);
    preload->GetAssets().push_back(PPtr<Object>(40));
    preload->GetAssets().push_back(PPtr<Object>(42));

    // A non-zero result from the file load has to surface as an error text even though managers
    // and preload data were found.
    m_Persistent.loadFileResult = 1;
    EXPECT_EQ("PlayerInitEngineGraphics: Loading game manager assets failed", std::string(LoadGameManagerAssets(kManagers, kAssets, ~0u).c_str()));
    m_Persistent.loadFileResult = 0;
    EXPECT_EQ("", std::string(LoadGameManagerAssets(kManagers, kAssets, ~0u).c_str()));
    EXPECT_EQ((std::vector<int32_t>{ 40, 42 }), m_Persistent.batchLoaded);
    // Two entries for three calls: the first call stopped at the missing preload data and never
    // reached the assets file.
    EXPECT_EQ((std::vector<std::string>{ kAssets, kAssets }), m_Persistent.filesLoaded);
}

TEST_F(GameManagerTests, LoadManagerFromFileReadsLocalIdentifierSlotPlusOne)
{
    m_Persistent.AddFileObject(kManagers, ManagerContext::kTagManager + 1, TagManager::GetTypeStatic());
    Object* tags = LoadManagerFromFile(kManagers, ManagerContext::kTagManager);
    ASSERT_NE(nullptr, tags);
    EXPECT_TRUE(tags->IsDerivedFrom(TagManager::GetTypeStatic()));
    // Nothing is stored under that slot's identifier, which gives null and not an error text.
    EXPECT_EQ(nullptr, LoadManagerFromFile(kManagers, ManagerContext::kAudioManager));
}
