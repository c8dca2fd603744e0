// The Resources-folder manager and the methods-run-on-load manager as the data builder writes
// them into "globalgamemanagers", read back by the player's reader; and the built-in resource
// file reached through the lower-case remap that start-up installs.
#include "Platform/Tarnix/GameImage.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/GlobalGameManagersWriter.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Fills both managers with a few recognisable values, writes them into one file image in memory,
// then reads that image into two fresh objects and compares.
TEST(ResourceAndLoadManagersRoundTripTests, BothManagersReadBackThePlainWay)
{
    ResourceManager* resources = CreateObjectFromCode<ResourceManager>();
    // The same key is added twice with different objects, because the container has to keep both
    // entries and not let the second replace the first.
    resources->AddResource("prefabs/enemy", PPtr<Object>(8));
    resources->AddResource("prefabs/enemy", PPtr<Object>(4));
    // The key holds two-byte UTF-8 characters, which have to come back byte for byte.
    resources->AddResource("music/\xc3\xa9t\xc3\xa9", PPtr<Object>(6));
    ResourceManager_Dependency dependency;
    dependency.m_Object = PPtr<Object>(8);
    dependency.m_Dependencies.push_back(PPtr<Object>(6));
    resources->AddDependency(dependency);

    RuntimeInitializeOnLoadManager* onLoad = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
    onLoad->GetAssemblyNames().push_back(core::string(Tarnix::kGameImageFileName));
    onLoad->GetNamespaceNames().push_back(core::string("Game"));
    onLoad->GetClassInfos().push_back(ClassInfo { 0, 0, core::string("Boot"), 1, 0, false });
    onLoad->GetClassMethodInfos().push_back(ClassMethodInfo { 0, core::string("Prepare"), 3 });
    onLoad->GetMethodList(kPhaseBeforeSceneLoad, false)->push_back(0);

    GlobalGameManagersWriter managers("/data/Data");
    ASSERT_TRUE(managers.SetManager(ManagerContext::kResourceManager, *resources));
    ASSERT_TRUE(managers.SetManager(ManagerContext::kRuntimeInitializeOnLoadManager, *onLoad));
    WrittenFile file;
    ASSERT_TRUE(managers.Write(file.bytes));
    // The originals are destroyed before reading, so the values checked below can only come from
    // the written bytes.
    Object::DestroyObject(onLoad);
    Object::DestroyObject(resources);

    // Capturing starts before the file is opened, so the check at the end covers the opening as
    // well as both reads.
    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    ResourceManager* readResources = CreateObjectFromCode<ResourceManager>();
    RuntimeInitializeOnLoadManager* readOnLoad = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
    // Each at its slot + 1.
    ASSERT_EQ(2u, file->GetObjects().size());
    // Starts as true so that the false expected afterwards must have been set by ReadObject; it is
    // set to true again before the second read for the same reason.
    bool withTypeTree = true;
    file->ReadObject(ManagerContext::kResourceManager + 1, 0, false, nullptr, &withTypeTree, *readResources);
    EXPECT_FALSE(withTypeTree);
    withTypeTree = true;
    file->ReadObject(ManagerContext::kRuntimeInitializeOnLoadManager + 1, 0, false, nullptr, &withTypeTree, *readOnLoad);
    EXPECT_FALSE(withTypeTree);

    std::vector<std::string> keys;
    for (const auto& entry : readResources->GetContainer())
        keys.push_back(entry.first.c_str());
    // Entries come back in key order and not in the order they were added: "music/..." was added
    // last and is listed first, followed by both "prefabs/enemy" entries.
    EXPECT_EQ((std::vector<std::string> { "music/\xc3\xa9t\xc3\xa9", "prefabs/enemy", "prefabs/enemy" }), keys);
    // Sizes are asserted, not just expected, wherever an element is indexed next, since going on
    // with an empty list would read out of bounds.
    ASSERT_EQ(1u, readResources->GetDependentAssets().size());
    ASSERT_EQ(1u, readResources->GetDependentAssets()[0].m_Dependencies.size());

    ASSERT_EQ(1u, readOnLoad->GetClassMethodInfos().size());
    EXPECT_STREQ("Prepare", readOnLoad->GetClassMethodInfos()[0].m_MethodName.c_str());
    EXPECT_EQ(3, readOnLoad->GetClassMethodInfos()[0].m_OrderNumber);
    EXPECT_STREQ("Boot", readOnLoad->GetClassInfos()[0].m_ClassName.c_str());
    EXPECT_EQ(1u, readOnLoad->GetMethodList(kPhaseBeforeSceneLoad, false)->size());
    ExpectNothingLogged(log);
    Object::DestroyObject(readOnLoad);
    Object::DestroyObject(readResources);
}

namespace
{
    // Adds nothing to PersistentFileTest, whose scratch folder and persistent manager it uses; it
    // only gives these tests a suite name of their own.
    class BuiltinResourceFileTests : public PersistentFileTest {};
}

// Writes a file under an unrelated name, remaps the lower-case built-in path to it, and then
// reaches its object through the table's own spelling.
TEST_F(BuiltinResourceFileTests, TheTablesSpellingReachesTheFileRemappedUnderTheLowerCaseOne)
{
    // One entry is added so that the object loaded at the end can be told from a freshly made,
    // empty manager.
    ResourceManager* stored = CreateObjectFromCode<ResourceManager>();
    stored->AddResource("marker", PPtr<Object>(2));
    SerializedFileWriter writer(m_Scratch.Path().c_str());
    writer.AddObject(*stored);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    m_Scratch.Write("defaults", std::string(bytes.begin(), bytes.end()));
    Object::DestroyObject(stored);

    // Start-up remaps the lower-case name; the table registers under "Library/...".
    m_Manager.SetPathRemap("library/trelm default resources", (m_Scratch / "defaults").c_str());
    // A table local to the test, so the resource registered here does not enter the global one.
    BuiltinResourceManager table(kMemResource);
    table.RegisterBuiltinResources();
    const int32_t id = table.RegisterResource(1, "marker", ResourceManager::GetTypeStatic(), 0);
    // Equal IDs show that both spellings lead to the same file: the table registered the object
    // under its own path, while this lookup uses the lower-case one.
    EXPECT_EQ(id, m_Manager.GetInstanceIDFromPathAndLocalID("library/trelm default resources", 1));
    // The ID alone does not prove the remap works; loading the object has to open the file
    // "defaults" in the scratch folder.
    ResourceManager* loaded = dynamic_cast<ResourceManager*>(Object::LoadFromPersistentManager(id));
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(1u, loaded->GetContainer().size());
    Object::DestroyObject(loaded);
}
