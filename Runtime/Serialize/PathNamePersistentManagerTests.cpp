// The persistent manager over files the data builder writes into a scratch data folder.
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include "TestSupport/Core/TestClassIDs.h"
#include "TestSupport/ObjectModel/BaseClassesTestTypes.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/ObjectModel/ObjectModelTestMain.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"
#include "TestSupport/ObjectModel/SerializeTestTypes.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// Asks for its target from inside its own read when given a way to.
class TestDereferencingObject : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(TestDereferencingObject, NamedObject)
    TRELM_DECLARE_SERIALIZE(TestDereferencingObject)
public:
    explicit TestDereferencingObject(MemLabelId label) : NamedObject(label) {}

    PPtr<Object> m_Target;
    int m_Awakes = 0;
    void AwakeFromLoad(int mode) override;

    static bool s_DestroyTargetOnAwake;
    static Object* (*s_AskWhileReading)(int32_t instanceID);
    static Object* s_SeenWhileReading;
    static std::atomic<int> s_AwakesOffMainThread;
};

bool TestDereferencingObject::s_DestroyTargetOnAwake = false;
Object* (*TestDereferencingObject::s_AskWhileReading)(int32_t) = nullptr;
Object* TestDereferencingObject::s_SeenWhileReading = nullptr;
std::atomic<int> TestDereferencingObject::s_AwakesOffMainThread{ 0 };

TRELM_IMPLEMENT_OBJECT_CLASS(TestDereferencingObject)

template<class TransferFunction>
void TestDereferencingObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Target, "m_Target");
    if (s_AskWhileReading != nullptr)
        s_SeenWhileReading = s_AskWhileReading(m_Target.GetInstanceID());
}
TRELM_IMPLEMENT_SERIALIZE(TestDereferencingObject)

void TestDereferencingObject::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    ++m_Awakes;
    if (!IsMainThread())
        ++s_AwakesOffMainThread;
    if (s_DestroyTargetOnAwake)
    {
        Object* target = Object::IDToPointer(m_Target.GetInstanceID());
        if (target != nullptr)
            Object::DestroyObject(target);
    }
}

namespace
{
    // Runs body on another thread while the main thread runs mainWork; when both have not ended
    // within a minute, the watchdog fails the program instead of letting it hang.
    template<class Body, class MainWork>
    void RunOnOtherThreadWithWatchdog(Body body, MainWork mainWork)
    {
        TestWatchdog watchdog("the loads on two threads did not end");
        std::thread other(body);
        mainWork();
        other.join();
    }

    // Holds the registry lock on another thread, starts offMainWork on a third thread while it
    // is held, and runs mainStep on the main thread once it is held: a main-thread step that
    // registers objects stops just before registering while offMainWork asks for them.
    template<class OffMainWork, class MainStep>
    void RaceWithRegistrationHeld(OffMainWork offMainWork, MainStep mainStep)
    {
        std::atomic<bool> registryHeld{ false };
        RunOnOtherThreadWithWatchdog([&] {
            Object::LockObjectRegistry();
            registryHeld = true;
            // Long enough for the main thread to reach the registration.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::thread other(offMainWork);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Object::UnlockObjectRegistry();
            other.join();
        }, [&] {
            while (!registryHeld)
                std::this_thread::yield();
            mainStep();
        });
    }

    bool Logged(const TestLogCapture& log, const std::string& text)
    {
        for (const std::string& message : log.Messages())
        {
            if (message.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    class PathNamePersistentManagerTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            CreateAsyncReadManager();
            m_PreviousDirectory = GetCurrentDirectory().c_str();
            SetCurrentDirectory(m_Scratch.Path().c_str());
            m_Manager = new PathNamePersistentManager();
            SetPersistentManager(m_Manager);
        }
        void TearDown() override
        {
            SetPersistentManager(nullptr);
            delete m_Manager;
            SetCurrentDirectory(m_PreviousDirectory.c_str());
            DestroyAsyncReadManager();
            FileSystemTest::TearDown();
        }

        // Writes the objects of each file in the scratch folder under its name, each object to
        // the file given beside it, and destroys the originals.
        void WriteFiles(const std::vector<std::pair<Object*, const char*>>& objects)
        {
            WriteRemapper remapper;
            std::vector<std::string> names;
            for (const auto& entry : objects)
            {
                const int32_t file = remapper.AddFile(entry.second);
                remapper.Assign(entry.first->GetInstanceID(), file);
                if (size_t(file) == names.size())
                    names.push_back(entry.second);
            }
            for (size_t file = 0; file < names.size(); ++file)
            {
                SerializedFileWriter writer(m_Scratch.Path().c_str());
                {
                    WriteReferenceScope scope(remapper, int32_t(file), writer);
                    for (const auto& entry : objects)
                    {
                        if (names[file] == entry.second)
                            writer.AddObject(*entry.first);
                    }
                }
                dynamic_array<uint8_t> bytes(kMemSerialization);
                ASSERT_TRUE(writer.Write(bytes));
                m_Scratch.Write(names[file], std::string(bytes.begin(), bytes.end()));
            }
            for (const auto& entry : objects)
                Object::DestroyObject(entry.first);
        }

        // Writes `count` dereferencing objects to one file and returns their instance IDs, in
        // file order.
        std::vector<int32_t> WriteDereferencingObjects(const char* path, int count)
        {
            std::vector<std::pair<Object*, const char*>> objects;
            for (int i = 0; i < count; ++i)
                objects.push_back({ CreateObjectFromCode<TestDereferencingObject>(), path });
            WriteFiles(objects);
            std::vector<int32_t> ids;
            for (int local = 1; local <= count; ++local)
                ids.push_back(m_Manager->GetInstanceIDFromPathAndLocalID(path, local));
            return ids;
        }

        // level0: 1 = B (referencing A); shared.assets: 1 = A (m_Count 7).
        void WriteTwoFiles()
        {
            TestReferencingObject* a = CreateObjectFromCode<TestReferencingObject>();
            a->SetName("A");
            a->m_Count = 7;
            TestReferencingObject* b = CreateObjectFromCode<TestReferencingObject>();
            b->SetName("B");
            b->m_Strong = PPtr<Object>(a);
            WriteFiles({ { b, "level0" }, { a, "shared.assets" } });
        }

        PathNamePersistentManager* m_Manager = nullptr;
        std::string m_PreviousDirectory;
    };
}

TEST_F(PathNamePersistentManagerTests, LoadsByInstanceIDAcrossFilesThroughAnExternalReference)
{
    WriteTwoFiles();
    TestLogCapture log;
    const int32_t idB = m_Manager->GetInstanceIDFromPathAndLocalID("level0", 1);
    EXPECT_TRUE(m_Manager->IsObjectAvailable(idB));
    // The class is read from the file's object table; nothing is loaded for it.
    EXPECT_EQ(TestReferencingObject::GetTypeStatic(), m_Manager->GetClassOfInstanceID(idB));
    EXPECT_EQ(nullptr, Object::IDToPointer(idB));
    EXPECT_EQ(nullptr, m_Manager->GetClassOfInstanceID(m_Manager->GetInstanceIDFromPathAndLocalID("level0", 99)));
    TestReferencingObject* b = dynamic_cast<TestReferencingObject*>(Object::LoadFromPersistentManager(idB));
    ASSERT_NE(nullptr, b);
    EXPECT_STREQ("B", b->GetName());
    EXPECT_TRUE(b->IsPersistent());
    EXPECT_EQ(b, Object::IDToPointer(idB));

    // The reference names the other file's object; dereferencing it loads that file.
    const int32_t idA = b->m_Strong.GetInstanceID();
    EXPECT_NE(0, idA);
    EXPECT_EQ(idA, m_Manager->GetInstanceIDFromPathAndLocalID("SHARED.assets", 1));
    TestReferencingObject* a = dynamic_cast<TestReferencingObject*>(b->m_Strong.Get());
    ASSERT_NE(nullptr, a);
    EXPECT_STREQ("A", a->GetName());
    EXPECT_EQ(7, a->m_Count);
    EXPECT_EQ(0u, m_Manager->GetQueuedObjectCount());
    // No active name space: no file to be local to.
    const LocalSerializedObjectIdentifier local = m_Manager->InstanceIDToFileAndLocalID(idA);
    EXPECT_EQ(0, local.localSerializedFileIndex);
    EXPECT_EQ(0, local.localIdentifierInFile);
    for (const std::string& message : log.Messages())
        ADD_FAILURE() << message;
    Object::DestroyObject(a);
    Object::DestroyObject(b);
}

TEST_F(PathNamePersistentManagerTests, UnknownMissingAndRemovedObjectsGiveNull)
{
    WriteTwoFiles();
    TestLogCapture log;
    EXPECT_EQ(nullptr, m_Manager->LoadObject(123456));
    EXPECT_FALSE(m_Manager->IsObjectAvailable(123456));
    // A missing file stays closed without a message.
    const int32_t missing = m_Manager->GetInstanceIDFromPathAndLocalID("nothing-here", 1);
    EXPECT_EQ(nullptr, m_Manager->LoadObject(missing));
    EXPECT_EQ(0u, log.Count());
    // A local identifier the file does not hold.
    EXPECT_EQ(nullptr, m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndLocalID("level0", 99)));

    // A removed object is never read again, even after its stream is reopened.
    const int32_t idA = m_Manager->GetInstanceIDFromPathAndLocalID("shared.assets", 1);
    m_Manager->AddRemovedLocalID(idA);
    EXPECT_FALSE(m_Manager->IsObjectAvailable(idA));
    EXPECT_EQ(nullptr, m_Manager->LoadObject(idA));
    m_Manager->UnloadStream("shared.assets", false);
    EXPECT_EQ(nullptr, m_Manager->LoadObject(idA));
    // Streams with removed objects survive the unused-stream pass.
    m_Manager->UnloadUnusedStreams();
    EXPECT_NE(nullptr, m_Manager->GetSerializedFile(m_Manager->InsertPathName("shared.assets", false)));
    m_Manager->UnloadStream("shared.assets", true);
    Object* a = m_Manager->LoadObject(idA);
    EXPECT_NE(nullptr, a);
    Object::DestroyObject(a);
}

// Asked for a later object of the file while reading an earlier one: a dereference (a load)
// is refused with the recursion message and gives null; a read (how a script field's reference
// asks) makes the object then, unread, and the same load reads it after. Either way the outer
// load goes on and reads the target in the same pass.
TEST_F(PathNamePersistentManagerTests, AskingForALaterObjectWhileReading)
{
    struct Case
    {
        const char* name;
        Object* (*ask)(int32_t instanceID);
        bool refused;
    };
    const Case cases[] = {
        { "dereference", &Object::LoadFromPersistentManager, true },
        { "read", [](int32_t id) { return GetPersistentManager().ReadObject(id, 0); }, false },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TestReferencingObject* target = CreateObjectFromCode<TestReferencingObject>();
        target->m_Count = 7;
        TestDereferencingObject* reader = CreateObjectFromCode<TestDereferencingObject>();
        reader->m_Target = PPtr<Object>(target);
        WriteFiles({ { reader, "level0" }, { target, "level0" } });

        TestLogCapture log;
        TestDereferencingObject::s_AskWhileReading = test.ask;
        TestDereferencingObject::s_SeenWhileReading = reinterpret_cast<Object*>(1);
        Object* loaded = m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndLocalID("level0", 1));
        TestDereferencingObject::s_AskWhileReading = nullptr;
        ASSERT_NE(nullptr, loaded);
        auto* loadedTarget = static_cast<TestReferencingObject*>(static_cast<TestDereferencingObject*>(loaded)->m_Target.Get());
        ASSERT_NE(nullptr, loadedTarget);
        EXPECT_EQ(7, loadedTarget->m_Count);
        if (test.refused)
        {
            EXPECT_EQ(nullptr, TestDereferencingObject::s_SeenWhileReading);
            EXPECT_TRUE(Logged(log, "Recursive Serialization is not supported. You can't dereference a PPtr while loading."));
        }
        else
        {
            EXPECT_EQ(loadedTarget, TestDereferencingObject::s_SeenWhileReading) << "the object made during the read is the one read after";
            EXPECT_EQ(0u, log.Count());
        }
        Object::DestroyObject(loaded);
        Object::DestroyObject(loadedTarget);
        m_Manager->UnloadStream("level0", true);
    }
}

TEST_F(PathNamePersistentManagerTests, WholeFileLoadWithAReservedRangeThenUnload)
{
    std::vector<std::pair<Object*, const char*>> objects;
    for (int i = 0; i < 3; ++i)
    {
        TestDereferencingObject* object = CreateObjectFromCode<TestDereferencingObject>();
        object->SetName(("O" + std::to_string(i)).c_str());
        objects.push_back({ object, "level1" });
    }
    static_cast<TestDereferencingObject*>(objects[2].first)->m_Target = PPtr<Object>(objects[0].first);
    WriteFiles(objects);

    int32_t ids[3] = {};
    const int32_t before = m_Manager->GetRemapperForTests().GetHighestID();
    EXPECT_FALSE(m_Manager->LoadFileCompletely("level1", nullptr, ids, -1, PathNamePersistentManager::kLoadReserveInstanceIDs, 0));
    // first = before + 2 is local identifier 0; local k is first + 2k.
    EXPECT_EQ(before + 4, ids[0]);
    EXPECT_EQ(before + 6, ids[1]);
    EXPECT_EQ(before + 8, ids[2]);
    EXPECT_EQ(-1, m_Manager->GetRemapperForTests().GetReservedFileIndex());
    EXPECT_EQ(3u, m_Manager->GetQueuedObjectCount());
    m_Manager->IntegrateAllQueuedObjects();
    TestDereferencingObject* third = dynamic_cast<TestDereferencingObject*>(Object::IDToPointer(ids[2]));
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(1, third->m_Awakes);
    EXPECT_STREQ("O2", third->GetName());
    EXPECT_EQ(ids[0], third->m_Target.GetInstanceID());
    EXPECT_FALSE(third->IsPersistent());

    m_Manager->UnloadStream("level1", true);
    EXPECT_EQ(nullptr, m_Manager->GetSerializedFile(-5));
    for (int32_t id : ids)
        Object::DestroyObject(Object::IDToPointer(id));
}

namespace
{
    std::vector<int64_t> ToVector(const dynamic_array<int64_t>& ids)
    {
        return std::vector<int64_t>(ids.begin(), ids.end());
    }
}

// Removed and excluded objects, added in any order and more than once, are left out of a whole-
// file load and of the listings.
TEST_F(PathNamePersistentManagerTests, AWholeFileLoadAndTheListingsLeaveOutRemovedObjectsInAnyOrder)
{
    std::vector<std::pair<Object*, const char*>> objects;
    for (int i = 0; i < 6; ++i)
        objects.push_back({ CreateObjectFromCode<TestReferencingObject>(), "removals.assets" });
    WriteFiles(objects);
    int32_t ids[7] = {};
    for (int64_t local = 1; local <= 6; ++local)
        ids[local] = m_Manager->GetInstanceIDFromPathAndLocalID("removals.assets", local);
    for (int64_t local : { 5, 2, 4, 2 })
        m_Manager->AddRemovedLocalID(ids[local]);

    EXPECT_FALSE(m_Manager->LoadFileCompletely("removals.assets", nullptr, nullptr, -1, 0, 0));
    EXPECT_EQ(3u, m_Manager->GetQueuedObjectCount());
    m_Manager->IntegrateAllQueuedObjects();
    for (int64_t local = 1; local <= 6; ++local)
        EXPECT_EQ(local == 1 || local == 3 || local == 6, Object::IDToPointer(ids[local]) != nullptr) << local;
    dynamic_array<int64_t> creatable(kMemTempAlloc);
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    ASSERT_TRUE(m_Manager->ListCreatableObjects("removals.assets", creatable, types));
    EXPECT_EQ((std::vector<int64_t> { 1, 3, 6 }), ToVector(creatable));

    // Destroying a loaded object excludes it from the listings: the later one first.
    Object::DestroyObject(Object::IDToPointer(ids[6]));
    Object::DestroyObject(Object::IDToPointer(ids[1]));
    dynamic_array<int64_t> listed(kMemTempAlloc);
    m_Manager->GetLocalIDsInFile("removals.assets", listed);
    EXPECT_EQ((std::vector<int64_t> { 2, 3, 4, 5 }), ToVector(listed));
    Object::DestroyObject(Object::IDToPointer(ids[3]));

    // Unloaded with its lists, the stream lists and loads every object again; kept lists stay.
    m_Manager->UnloadStream("removals.assets", false);
    listed.clear();
    m_Manager->GetLocalIDsInFile("removals.assets", listed);
    EXPECT_EQ((std::vector<int64_t> { 2, 4, 5 }), ToVector(listed));
    m_Manager->UnloadStream("removals.assets", true);
    listed.clear();
    m_Manager->GetLocalIDsInFile("removals.assets", listed);
    EXPECT_EQ((std::vector<int64_t> { 1, 2, 3, 4, 5, 6 }), ToVector(listed));
    EXPECT_FALSE(m_Manager->LoadFileCompletelyAndIntegrate("removals.assets"));
    for (int64_t local = 1; local <= 6; ++local)
    {
        Object* loaded = Object::IDToPointer(m_Manager->GetInstanceIDFromPathAndLocalID("removals.assets", local));
        EXPECT_NE(nullptr, loaded) << local;
        Object::DestroyObject(loaded);
    }
}

// A whole-file load reads through its own larger blocks: objects across many of the stream's
// 7 KiB blocks and one across a 1 MiB block edge read back whole, and the file keeps its own
// reader for the objects loaded on demand afterwards.
TEST_F(PathNamePersistentManagerTests, AWholeFileLoadReadsEveryObjectAndLeavesTheFileItsOwnReader)
{
    constexpr int kSmall = 600;
    const std::string large(1536 * 1024, 'L');
    std::vector<std::pair<Object*, const char*>> objects;
    for (int i = 0; i <= kSmall; ++i)
    {
        TextAsset* asset = CreateObjectFromCode<TextAsset>();
        asset->SetName(("T" + std::to_string(i)).c_str());
        const std::string text = i == kSmall / 2 ? large : "text of asset " + std::to_string(i);
        asset->SetScriptText(core::string(text.data(), text.size()));
        objects.push_back({ asset, "level5" });
    }
    WriteFiles(objects);

    const int32_t stream = m_Manager->InsertPathName("level5", true);
    SerializedFile* file = m_Manager->GetSerializedFile(stream);
    ASSERT_NE(nullptr, file);
    const CacheReaderBase* own = file->GetReader();
    ASSERT_EQ(uint64_t(PathNamePersistentManager::kSerializedFileBlockSize), own->GetBlockSize());

    TestLogCapture log;
    EXPECT_FALSE(m_Manager->LoadFileCompletelyAndIntegrate("level5"));
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(own, file->GetReader());
    for (int i = 0; i <= kSmall; ++i)
    {
        TextAsset* asset = dynamic_cast<TextAsset*>(Object::IDToPointer(m_Manager->GetInstanceIDFromPathAndLocalID("level5", i + 1)));
        ASSERT_NE(nullptr, asset) << i;
        EXPECT_STREQ(("T" + std::to_string(i)).c_str(), asset->GetName());
        const std::string text = i == kSmall / 2 ? large : "text of asset " + std::to_string(i);
        EXPECT_TRUE(std::string(asset->GetScriptText().c_str(), asset->GetScriptText().size()) == text) << i;
    }

    // One object destroyed and loaded again on its own, through the file's own reader.
    const int32_t reloaded = m_Manager->GetInstanceIDFromPathAndLocalID("level5", kSmall / 2 + 2);
    Object::DestroyObject(Object::IDToPointer(reloaded));
    TextAsset* again = dynamic_cast<TextAsset*>(Object::IDToPointer(m_Manager->GetInstanceIDFromPathAndLocalID("level5", kSmall / 2 + 2)));
    EXPECT_EQ(nullptr, again);
    again = dynamic_cast<TextAsset*>(m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndLocalID("level5", kSmall / 2 + 2)));
    ASSERT_NE(nullptr, again);
    EXPECT_STREQ(("T" + std::to_string(kSmall / 2 + 1)).c_str(), again->GetName());
    for (int i = 0; i <= kSmall; ++i)
        Object::DestroyObject(Object::IDToPointer(m_Manager->GetInstanceIDFromPathAndLocalID("level5", i + 1)));
}

// A whole file's objects get IDs in a run of the file's own: each ID maps back to its object's
// identifier. One made unpersistent keeps its ID and object while the file is loaded again, its
// identifier then getting a new ID and a new object, and the others keep theirs; all destroyed
// one by one in any order and the file unloaded, a load maps every identifier afresh.
TEST_F(PathNamePersistentManagerTests, AWholeFileLoadsIDsThatMapBackAndSurviveUnpersistentObjects)
{
    constexpr int kCount = 6;
    std::vector<std::pair<Object*, const char*>> objects;
    for (int i = 0; i < kCount; ++i)
    {
        TextAsset* asset = CreateObjectFromCode<TextAsset>();
        asset->SetName(("R" + std::to_string(i)).c_str());
        objects.push_back({ asset, "run.assets" });
    }
    WriteFiles(objects);
    const int32_t outside = m_Manager->GetInstanceIDFromPathAndLocalID("other.assets", 1);
    int32_t ids[kCount];
    const auto loadAndCheck = [&]() {
        ASSERT_FALSE(m_Manager->LoadFileCompletelyAndIntegrate("run.assets"));
        for (int i = 0; i < kCount; ++i)
        {
            ids[i] = m_Manager->GetInstanceIDFromPathAndLocalID("run.assets", i + 1);
            TextAsset* asset = dynamic_cast<TextAsset*>(Object::IDToPointer(ids[i]));
            ASSERT_NE(nullptr, asset) << i;
            EXPECT_STREQ(("R" + std::to_string(i)).c_str(), asset->GetName());
            EXPECT_EQ(TextAsset::GetTypeStatic(), m_Manager->GetSerializedType(ids[i])) << i;
            EXPECT_NE(outside, ids[i]);
        }
    };
    loadAndCheck();

    Object* kept = Object::IDToPointer(ids[2]);
    Object* others[kCount];
    for (int i = 0; i < kCount; ++i)
        others[i] = Object::IDToPointer(ids[i]);
    const std::vector<int32_t> before(ids, ids + kCount);
    m_Manager->MakeObjectUnpersistent(ids[2], 0);
    EXPECT_EQ(nullptr, m_Manager->GetSerializedType(ids[2]));
    loadAndCheck();
    EXPECT_EQ(kept, Object::IDToPointer(before[2]));
    EXPECT_FALSE(kept->IsPersistent());
    EXPECT_NE(before[2], ids[2]);
    EXPECT_NE(kept, Object::IDToPointer(ids[2]));
    for (int i = 0; i < kCount; ++i)
    {
        if (i != 2)
        {
            EXPECT_EQ(before[i], ids[i]) << i;
            EXPECT_EQ(others[i], Object::IDToPointer(ids[i])) << i;
        }
    }

    Object::DestroyObject(kept);
    for (int i : { 4, 0, 5, 2, 1, 3 })
        Object::DestroyObject(Object::IDToPointer(ids[i]));
    m_Manager->UnloadStream("run.assets", true);
    const std::vector<int32_t> second(ids, ids + kCount);
    loadAndCheck();
    for (int i = 0; i < kCount; ++i)
    {
        EXPECT_EQ(nullptr, m_Manager->GetSerializedType(second[i])) << i;
        Object::DestroyObject(Object::IDToPointer(ids[i]));
    }
}

TEST_F(PathNamePersistentManagerTests, NamesReadFromAFileSurviveRenamesAndTheirNeighboursDestroyedOneByOne)
{
    // Short names (kept in the objects) beside long ones (heap copies), the bound between them,
    // an empty one and a common string, interleaved in one file.
    const std::vector<std::string> names = { "Item000001", "", "A name read from the file that needs a block of its own",
        "Fifteen bytes..", "Sixteen bytes...", "Texture2D", "Item000002", "x", std::string(300, 'n'), "Item000003" };
    std::vector<std::pair<Object*, const char*>> objects;
    for (const std::string& name : names)
    {
        TextAsset* asset = CreateObjectFromCode<TextAsset>();
        asset->SetName(name.c_str());
        asset->SetScriptText(core::string("text"));
        objects.push_back({ asset, "names" });
    }
    WriteFiles(objects);
    ASSERT_FALSE(m_Manager->LoadFileCompletelyAndIntegrate("names"));
    std::vector<NamedObject*> read;
    for (size_t i = 0; i < names.size(); ++i)
    {
        read.push_back(dynamic_cast<NamedObject*>(Object::IDToPointer(m_Manager->GetInstanceIDFromPathAndLocalID("names", int64_t(i) + 1))));
        ASSERT_NE(nullptr, read.back()) << i;
        EXPECT_STREQ(names[i].c_str(), read.back()->GetName()) << i;
    }

    // Renamed: short to long, long to short, each to a piece of its own text.
    std::vector<std::string> expected = names;
    const struct { size_t index; std::string name; } renames[] = {
        { 0, "Now far too long to be kept inside the object itself" },
        { 2, "Short again" },
        { 3, std::string(names[3], 4) },
        { 8, std::string(names[8], 290) },
        { 9, "Sixteen bytes..!" },
    };
    for (const auto& rename : renames)
    {
        const std::string& current = expected[rename.index];
        const bool fromOwnText = current.size() >= rename.name.size() && current.compare(current.size() - rename.name.size(), std::string::npos, rename.name) == 0;
        const char* text = fromOwnText ? read[rename.index]->GetName() + (current.size() - rename.name.size()) : rename.name.c_str();
        read[rename.index]->SetName(text);
        expected[rename.index] = rename.name;
        EXPECT_STREQ(rename.name.c_str(), read[rename.index]->GetName()) << rename.index;
    }

    // Destroyed one at a time, every other first: the others' names stay as they were.
    std::vector<size_t> order;
    for (size_t i = 0; i < read.size(); i += 2)
        order.push_back(i);
    for (size_t i = 1; i < read.size(); i += 2)
        order.push_back(i);
    std::vector<bool> alive(read.size(), true);
    for (size_t destroyed : order)
    {
        Object::DestroyObject(read[destroyed]);
        alive[destroyed] = false;
        for (size_t i = 0; i < read.size(); ++i)
        {
            if (alive[i])
                EXPECT_STREQ(expected[i].c_str(), read[i]->GetName()) << i << " after " << destroyed;
        }
    }
    m_Manager->UnloadStream("names", true);
}

TEST_F(PathNamePersistentManagerTests, LoadFileCompletelyAnswersTrueWhenTheFileDoesNotOpen)
{
    // The game-manager loader relies on a non-zero answer meaning failure.
    TestLogCapture log;
    EXPECT_NE(0, static_cast<PersistentManager*>(m_Manager)->LoadFileCompletely("no-such-file"));
    m_Scratch.Write("garbage", "not a serialized file at all, only text");
    EXPECT_NE(0, static_cast<PersistentManager*>(m_Manager)->LoadFileCompletely("garbage"));
    EXPECT_NE(0, m_Manager->GetLastOpenResult(m_Manager->InsertPathName("garbage", false)));
    TestReferencingObject* a = CreateObjectFromCode<TestReferencingObject>();
    WriteFiles({ { a, "good" } });
    EXPECT_EQ(0, static_cast<PersistentManager*>(m_Manager)->LoadFileCompletely("good"));
    m_Manager->IntegrateAllQueuedObjects();
    Object::DestroyObject(Object::IDToPointer(m_Manager->GetInstanceIDFromPathAndLocalID("good", 1)));
}

TEST_F(PathNamePersistentManagerTests, AFileWhoseIdentifiersDoNotFitAReservedRangeIsRejected)
{
    TestReferencingObject* a = CreateObjectFromCode<TestReferencingObject>();
    WriteFiles({ { a, "level2" } });
    // Leave less room than the file's largest identifier needs.
    m_Manager->GetRemapperForTests().AdvanceHighestID(Remapper::kMaxInstanceID - 3 - m_Manager->GetRemapperForTests().GetHighestID());
    TestLogCapture log;
    EXPECT_TRUE(m_Manager->LoadFileCompletely("level2", nullptr, nullptr, -1, PathNamePersistentManager::kLoadReserveInstanceIDs, 0));
    EXPECT_TRUE(Logged(log, "The file 'level2' is not loaded"));
    EXPECT_EQ(0u, m_Manager->GetQueuedObjectCount());
}

TEST_F(PathNamePersistentManagerTests, BuiltinResourceNameIsMatchedWithoutCaseAndCompanionsLoadWhole)
{
    m_Scratch.MakeFolder("Library");
    TestReferencingObject* a = CreateObjectFromCode<TestReferencingObject>();
    WriteFiles({ { a, "Library/Trelm Default Resources" } });
    m_Scratch.Write("Library/Trelm Default Resources.resG", "whole");
    m_Scratch.Write("Library/Trelm Default Resources.resS", "streamed");
    SerializedFile* file = m_Manager->GetSerializedFile(m_Manager->InsertPathName("Library/Trelm Default Resources", true));
    ASSERT_NE(nullptr, file);
    EXPECT_NE(0u, file->GetOptions() & SerializedFile::kOptionBuiltinResources);
    ASSERT_NE(nullptr, file->GetResourceImage(0));
    EXPECT_EQ(5u, file->GetResourceImage(0)->GetSize());
    EXPECT_EQ(nullptr, file->GetResourceImage(1));
    EXPECT_EQ(nullptr, file->GetResourceImage(2));
}

TEST_F(PathNamePersistentManagerTests, PathRemapRedirectsAStreamAndAnEmptyTargetRemovesIt)
{
    TestReferencingObject* a = CreateObjectFromCode<TestReferencingObject>();
    a->m_Count = 3;
    WriteFiles({ { a, "real" } });
    m_Manager->SetPathRemap("ALIAS", (m_Scratch / "real").c_str());
    const int32_t id = m_Manager->GetInstanceIDFromPathAndLocalID("alias", 1);
    TestReferencingObject* loaded = dynamic_cast<TestReferencingObject*>(m_Manager->LoadObject(id));
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(3, loaded->m_Count);
    Object::DestroyObject(loaded);
    m_Manager->SetPathRemap("alias", "");
    m_Manager->UnloadStream("alias", true);
    EXPECT_EQ(nullptr, m_Manager->GetSerializedFile(m_Manager->InsertPathName("alias", false)));
}

TEST_F(PathNamePersistentManagerTests, ALoadingThreadAndTheMainThreadKeepTheLockOrder)
{
    // The loading thread loads whole files (main lock, then integration lock per object) while
    // the main thread loads objects on demand, polls the integration lock and integrates.
    std::vector<std::pair<Object*, const char*>> objects;
    const char* const files[] = { "bulk0", "bulk1", "bulk2", "bulk3" };
    for (const char* name : files)
    {
        for (int i = 0; i < 32; ++i)
            objects.push_back({ CreateObjectFromCode<TestReferencingObject>(), name });
    }
    TestReferencingObject* single = CreateObjectFromCode<TestReferencingObject>();
    objects.push_back({ single, "single" });
    WriteFiles(objects);
    const int32_t singleID = m_Manager->GetInstanceIDFromPathAndLocalID("single", 1);

    std::atomic<bool> loaderDone{ false };
    std::thread loader([&] {
        for (int round = 0; round < 20; ++round)
        {
            for (const char* name : files)
                m_Manager->LoadFileCompletely(name, nullptr, nullptr, -1, 0, 0);
        }
        loaderDone = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool loadedSingle = false;
    while (!loaderDone)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "lock-order watchdog: the loading thread did not finish";
            std::abort();
        }
        if (m_Manager->TryLockIntegration())
            m_Manager->UnlockIntegration();
        if (!loadedSingle)
            loadedSingle = m_Manager->LoadObject(singleID) != nullptr;
        m_Manager->IntegrateAllQueuedObjects();
    }
    loader.join();
    m_Manager->IntegrateAllQueuedObjects();
    EXPECT_TRUE(loadedSingle || m_Manager->LoadObject(singleID) != nullptr);
    for (const char* name : files)
    {
        for (int64_t local = 1; local <= 32; ++local)
            Object::DestroyObject(Object::IDToPointer(m_Manager->GetInstanceIDFromPathAndLocalID(name, local)));
    }
    Object::DestroyObject(Object::IDToPointer(singleID));
}

TEST_F(PathNamePersistentManagerTests, ALoadOffTheMainThreadLeavesRegisteringAndAwakingToTheMainThread)
{
    // level7: 1 is read by the other thread; 2 was read (queued, completed) before.
    WriteFiles({ { CreateObjectFromCode<TestDereferencingObject>(), "level7" }, { CreateObjectFromCode<TestDereferencingObject>(), "level7" } });
    const int32_t ids[2] = { m_Manager->GetInstanceIDFromPathAndLocalID("level7", 1), m_Manager->GetInstanceIDFromPathAndLocalID("level7", 2) };
    m_Manager->LoadObjects(&ids[1], 1);
    ASSERT_NE(nullptr, m_Manager->GetCompletedQueuedObject(ids[1]));

    TestDereferencingObject::s_AwakesOffMainThread = 0;
    Object* fromThread[2] = {};
    RunOnOtherThreadWithWatchdog([&] {
        for (int i = 0; i < 2; ++i)
            fromThread[i] = m_Manager->LoadObject(ids[i]);
    }, [] {});
    EXPECT_EQ(0, TestDereferencingObject::s_AwakesOffMainThread.load());
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(nullptr, fromThread[i]);
        EXPECT_EQ(nullptr, Object::IDToPointer(ids[i])) << "nothing registered off the main thread";
        EXPECT_EQ(fromThread[i], m_Manager->GetCompletedQueuedObject(ids[i]));
    }

    // The main thread's load of each integrates it: registered, awoken once.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(fromThread[i], m_Manager->LoadObject(ids[i]));
        EXPECT_EQ(fromThread[i], Object::IDToPointer(ids[i]));
        EXPECT_EQ(1, static_cast<TestDereferencingObject*>(fromThread[i])->m_Awakes);
    }
    EXPECT_EQ(0u, m_Manager->GetQueuedObjectCount());
    for (Object* object : fromThread)
        Object::DestroyObject(object);
}

TEST_F(PathNamePersistentManagerTests, LoadsOnTheMainThreadAndAnotherAtOnceReadAndAwakeEachObjectOnce)
{
    constexpr int kCount = 24;
    const std::vector<int32_t> ids = WriteDereferencingObjects("level8", kCount);

    TestDereferencingObject::s_AwakesOffMainThread = 0;
    std::atomic<bool> otherDone{ false };
    RunOnOtherThreadWithWatchdog([&] {
        // Each object asked for again and again, as repeated dereferences do.
        for (int32_t id : ids)
        {
            for (int i = 0; i < 4; ++i)
                EXPECT_NE(nullptr, m_Manager->LoadObject(id));
        }
        otherDone = true;
    }, [&] {
        // The main thread integrates meanwhile, and loads the other way (the registry first).
        for (auto id = ids.rbegin(); id != ids.rend(); ++id)
            EXPECT_NE(nullptr, Object::IDToPointer(*id) != nullptr ? Object::IDToPointer(*id) : m_Manager->LoadObject(*id));
        while (!otherDone)
            m_Manager->IntegrateAllQueuedObjects();
    });
    m_Manager->IntegrateAllQueuedObjects();
    EXPECT_EQ(0, TestDereferencingObject::s_AwakesOffMainThread.load());
    EXPECT_EQ(0u, m_Manager->GetQueuedObjectCount());
    for (int32_t id : ids)
    {
        TestDereferencingObject* object = dynamic_cast<TestDereferencingObject*>(Object::IDToPointer(id));
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(1, object->m_Awakes);
        Object::DestroyObject(object);
    }
}

// The main thread integrating the queue moves each object into the registry in one step for a
// read or a preallocation off the main thread: here the registry lock is held so that the
// integration stops just before registering, while another thread asks for the object.
TEST_F(PathNamePersistentManagerTests, AReadOffTheMainThreadDuringIntegrationFindsTheIntegratedObject)
{
    struct Case { const char* file; Object* (*ask)(PathNamePersistentManager&, int32_t); };
    const Case cases[] = {
        { "level9", [](PathNamePersistentManager& manager, int32_t id) { return manager.ReadObject(id, PathNamePersistentManager::kLockFlagNone); } },
        { "level12", [](PathNamePersistentManager& manager, int32_t id) { return manager.PreallocateObject(id, PathNamePersistentManager::kLockFlagNone); } },
    };
    WriteFiles({ { CreateObjectFromCode<TestReferencingObject>(), "level9" }, { CreateObjectFromCode<TestReferencingObject>(), "level12" } });
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.file);
        const int32_t id = m_Manager->GetInstanceIDFromPathAndLocalID(test.file, 1);
        m_Manager->LoadObjects(&id, 1);
        ASSERT_NE(nullptr, m_Manager->GetCompletedQueuedObject(id));

        Object* fromThread = nullptr;
        RaceWithRegistrationHeld([&] { fromThread = test.ask(*m_Manager, id); }, [&] { m_Manager->IntegrateAllQueuedObjects(); });
        Object* integrated = Object::IDToPointer(id);
        ASSERT_NE(nullptr, integrated);
        EXPECT_EQ(integrated, fromThread) << "no second copy made";
        EXPECT_EQ(0u, m_Manager->GetQueuedObjectCount());
        m_Manager->IntegrateAllQueuedObjects();
        Object::DestroyObject(integrated);
    }
}

// Preallocations off the main thread while the main thread loads and integrates the same
// objects: each ID ends with one object, registered, and nothing left queued.
TEST_F(PathNamePersistentManagerTests, PreallocationsOffTheMainThreadDuringLoadsMakeOneObjectPerID)
{
    constexpr int kCount = 24;
    const std::vector<int32_t> ids = WriteDereferencingObjects("level13", kCount);

    std::atomic<bool> mainDone{ false };
    RunOnOtherThreadWithWatchdog([&] {
        while (!mainDone)
        {
            for (int32_t id : ids)
                EXPECT_NE(nullptr, m_Manager->PreallocateObject(id, PathNamePersistentManager::kLockFlagNone));
        }
    }, [&] {
        // As a dereference does: the registry first (a load integrates the preallocated ones too).
        for (int32_t id : ids)
            EXPECT_NE(nullptr, Object::IDToPointer(id) != nullptr ? Object::IDToPointer(id) : m_Manager->LoadObject(id));
        mainDone = true;
    });
    EXPECT_EQ(0u, m_Manager->GetQueuedObjectCount()) << "a second object was made for an integrated ID";
    m_Manager->LoadAndIntegrateAllQueuedObjects();
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(1, static_cast<TestDereferencingObject*>(object)->m_Awakes);
        Object::DestroyObject(object);
    }
}

// A load off the main thread skips an object the main thread is integrating meanwhile: the
// registry lock is held so that the main thread's load stops between taking the object out of
// the queue and registering it, while another thread loads the object by list (level10) or its
// whole file (level11).
TEST_F(PathNamePersistentManagerTests, ALoadOffTheMainThreadSkipsAnObjectTheMainThreadIsIntegrating)
{
    struct Case { const char* file; void (*load)(PathNamePersistentManager&, const char*, int32_t); };
    const Case cases[] = {
        { "level10", [](PathNamePersistentManager& manager, const char*, int32_t id) { manager.LoadObjects(&id, 1); } },
        { "level11", [](PathNamePersistentManager& manager, const char* file, int32_t) { manager.LoadFileCompletely(file, nullptr, nullptr, -1, 0, 0); } },
    };
    WriteFiles({ { CreateObjectFromCode<TestReferencingObject>(), "level10" }, { CreateObjectFromCode<TestReferencingObject>(), "level11" } });
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.file);
        const int32_t id = m_Manager->GetInstanceIDFromPathAndLocalID(test.file, 1);
        m_Manager->LoadObjects(&id, 1);
        ASSERT_NE(nullptr, m_Manager->GetCompletedQueuedObject(id));

        Object* loaded = nullptr;
        RaceWithRegistrationHeld([&] { test.load(*m_Manager, test.file, id); }, [&] { loaded = m_Manager->LoadObject(id); });
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(loaded, Object::IDToPointer(id));
        EXPECT_EQ(0u, m_Manager->GetQueuedObjectCount()) << "no second copy read";
        m_Manager->IntegrateAllQueuedObjects();
        Object::DestroyObject(Object::IDToPointer(id));
    }
}

TEST_F(PathNamePersistentManagerTests, AwakeCallsThatDestroyObjectsLeaveNothingDangling)
{
    // 1 destroys itself (its target is itself); 2 destroys 3, which was loaded with it.
    TestDereferencingObject* self = CreateObjectFromCode<TestDereferencingObject>();
    self->m_Target = PPtr<Object>(self);
    TestDereferencingObject* destroyer = CreateObjectFromCode<TestDereferencingObject>();
    TestDereferencingObject* victim = CreateObjectFromCode<TestDereferencingObject>();
    destroyer->m_Target = PPtr<Object>(victim);
    WriteFiles({ { self, "level3" }, { destroyer, "level3" }, { victim, "level3" } });

    TestDereferencingObject::s_DestroyTargetOnAwake = true;
    EXPECT_EQ(nullptr, m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndLocalID("level3", 1)));
    const int32_t victimID = m_Manager->GetInstanceIDFromPathAndLocalID("level3", 3);
    Object* loaded = m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndLocalID("level3", 2));
    TestDereferencingObject::s_DestroyTargetOnAwake = false;
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(nullptr, Object::IDToPointer(victimID));
    Object::DestroyObject(loaded);
}

TEST_F(PathNamePersistentManagerTests, ReloadFromDiskRestoresTheStoredFieldsAndRefusesOthers)
{
    TestReferencingObject* a = CreateObjectFromCode<TestReferencingObject>();
    a->m_Count = 7;
    WriteFiles({ { a, "level4" } });
    TestReferencingObject* loaded = dynamic_cast<TestReferencingObject*>(m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndLocalID("level4", 1)));
    ASSERT_NE(nullptr, loaded);
    loaded->m_Count = 99;
    EXPECT_TRUE(m_Manager->ReloadFromDisk(*loaded));
    EXPECT_EQ(7, loaded->m_Count);

    TestLogCapture log;
    TestReferencingObject* fromCode = CreateObjectFromCode<TestReferencingObject>();
    EXPECT_FALSE(m_Manager->ReloadFromDisk(*fromCode));
    EXPECT_TRUE(Logged(log, "Trying to reload asset from disk that is not stored on disk"));
    m_Manager->AddRemovedLocalID(loaded->GetInstanceID());
    EXPECT_FALSE(m_Manager->ReloadFromDisk(*loaded));
    EXPECT_TRUE(Logged(log, "Trying to reload asset but can't find object on disk"));
    Object::DestroyObject(fromCode);
    Object::DestroyObject(loaded);
}

TEST_F(PathNamePersistentManagerTests, QueuedObjectsAreExtractedOrIntegratedOneByOne)
{
    std::vector<std::pair<Object*, const char*>> objects;
    for (int i = 0; i < 3; ++i)
        objects.push_back({ CreateObjectFromCode<TestDereferencingObject>(), "level5" });
    WriteFiles(objects);
    int32_t ids[3] = {};
    ASSERT_FALSE(m_Manager->LoadFileCompletely("level5", nullptr, ids, -1, 0, 0));
    ASSERT_EQ(3u, m_Manager->GetQueuedObjectCount());
    // Every object the load read is completed when it returns, the last one too.
    for (int32_t id : ids)
        ASSERT_NE(nullptr, m_Manager->GetCompletedQueuedObject(id)) << "instance " << id;

    // One integrated through the polled integration lock.
    Object* first = m_Manager->GetCompletedQueuedObject(ids[0]);
    ASSERT_NE(nullptr, first);
    ASSERT_TRUE(m_Manager->TryLockIntegration());
    m_Manager->IntegrateQueuedObject(ids[0]);
    EXPECT_EQ(first, Object::IDToPointer(ids[0]));
    EXPECT_EQ(1, static_cast<TestDereferencingObject*>(first)->m_Awakes);

    // One extracted by ID, the last with the rest; the caller registers and awakes them.
    AwakeFromLoadQueue awake(kMemTempAlloc);
    const int32_t unknown = 424242;
    const int32_t some[2] = { ids[1], unknown };
    m_Manager->ExtractQueuedObjects(some, 2, awake);
    EXPECT_EQ(1u, m_Manager->GetQueuedObjectCount());
    m_Manager->ExtractAllQueuedObjects(awake);
    EXPECT_EQ(0u, m_Manager->GetQueuedObjectCount());
    EXPECT_EQ(nullptr, m_Manager->GetCompletedQueuedObject(ids[2]));
    awake.RegisterObjects();
    awake.AwakeAllSortedByID();
    for (int32_t id : ids)
    {
        TestDereferencingObject* object = dynamic_cast<TestDereferencingObject*>(Object::IDToPointer(id));
        ASSERT_NE(nullptr, object);
        EXPECT_EQ(1, object->m_Awakes);
        Object::DestroyObject(object);
    }
}

namespace
{
    void RecordReadObject(void* userData, Object& object)
    {
        static_cast<std::vector<int32_t>*>(userData)->push_back(object.GetInstanceID());
    }
}

TEST_F(PathNamePersistentManagerTests, ABackgroundLoadReportsEveryObjectReadAndAdvancesItsProgress)
{
    std::vector<std::pair<Object*, const char*>> objects;
    for (int i = 0; i < 4; ++i)
        objects.push_back({ CreateObjectFromCode<TestDereferencingObject>(), "level6" });
    WriteFiles(objects);

    dynamic_array<int64_t> locals(kMemTempAlloc);
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    ASSERT_TRUE(m_Manager->ListCreatableObjects("level6", locals, types));
    ASSERT_EQ(4u, locals.size());
    EXPECT_EQ(1, locals[0]);
    EXPECT_EQ(TestDereferencingObject::GetTypeStatic(), types[3]);
    dynamic_array<int64_t> none(kMemTempAlloc);
    EXPECT_FALSE(m_Manager->ListCreatableObjects("missing", none, types));

    // Two objects by ID in the given (reversed) order: progress 0.45 after one, 0.9 after two.
    const int32_t id4 = m_Manager->GetInstanceIDFromPathAndLocalID("level6", 4);
    const int32_t id2 = m_Manager->GetInstanceIDFromPathAndLocalID("level6", 2);
    std::atomic<float> progress{ 0.0f };
    std::vector<int32_t> read;
    LoadProgress record;
    record.target = &progress;
    record.scale = 0.9f;
    record.totalItems = 2;
    record.objectLoaded = &RecordReadObject;
    record.userData = &read;
    const int32_t reversed[2] = { id4, id2 };
    m_Manager->LoadObjects(reversed, 2, &record, true);
    EXPECT_EQ((std::vector<int32_t>{ id4, id2 }), read);
    EXPECT_FLOAT_EQ(0.9f, progress.load());

    // The whole file adds its count to the total; objects already read are not read again.
    m_Manager->LoadFileCompletely("level6", nullptr, nullptr, -1, 0, 0, &record);
    EXPECT_EQ(6, record.totalItems);
    EXPECT_EQ(4u, read.size());
    EXPECT_FLOAT_EQ(0.9f * 4 / 6, progress.load());

    // The read objects stay queued and are listed once each.
    dynamic_array<int32_t> queued(kMemTempAlloc);
    m_Manager->GetReadQueuedInstanceIDs(queued);
    EXPECT_EQ(4u, queued.size());
    EXPECT_EQ(4u, m_Manager->GetQueuedObjectCount());
    m_Manager->IntegrateAllQueuedObjects();
    for (int32_t id : queued)
        Object::DestroyObject(Object::IDToPointer(id));
}

TEST_F(PathNamePersistentManagerTests, ObjectPointersReadFromAFileAreMadeNotAwokenAndMissingComponentsLeaveNoHole)
{
    GameObject* root = CreateObjectFromCode<GameObject>();
    Transform* rootTransform = static_cast<Transform*>(GameObjectUtility::AddComponent(*root, Transform::GetTypeStatic()));
    Trelm::Component* component = GameObjectUtility::AddComponent(*root, TestComponent::GetTypeStatic());
    Trelm::Component* lost = GameObjectUtility::AddComponent(*root, TestDerivedComponent::GetTypeStatic());
    GameObject* child = CreateObjectFromCode<GameObject>();
    Transform* childTransform = static_cast<Transform*>(GameObjectUtility::AddComponent(*child, Transform::GetTypeStatic()));
    childTransform->SetParent(rootTransform);
    // The game object comes first: its components are read after it. One of them lives in a
    // file that will be missing.
    WriteFiles({ { root, "level7" }, { rootTransform, "level7" }, { component, "level7" }, { child, "level7" }, { childTransform, "level7" },
        { lost, "gone.assets" } });
    ASSERT_TRUE(DeleteFileOrDirectory((m_Scratch / "gone.assets").c_str(), false));

    TestComponent::s_Calls.clear();
    int32_t ids[5] = {};
    ASSERT_FALSE(m_Manager->LoadFileCompletely("level7", nullptr, ids, -1, 0, 0));
    EXPECT_TRUE(TestComponent::s_Calls.empty()) << "nothing is awoken while reading";
    EXPECT_EQ(5u, m_Manager->GetQueuedObjectCount());
    EXPECT_EQ(nullptr, Object::IDToPointer(ids[0]));
    m_Manager->IntegrateAllQueuedObjects();

    GameObject* readRoot = dynamic_cast<GameObject*>(Object::IDToPointer(ids[0]));
    ASSERT_NE(nullptr, readRoot);
    ASSERT_EQ(2, readRoot->GetComponentCount()) << "the missing component leaves no entry";
    EXPECT_EQ(Object::IDToPointer(ids[1]), readRoot->GetComponentPtrAtIndex(0));
    EXPECT_EQ(Object::IDToPointer(ids[2]), readRoot->GetComponentPtrAtIndex(1));
    Transform* readTransform = readRoot->GetTransformPtr();
    ASSERT_NE(nullptr, readTransform);
    ASSERT_EQ(1u, readTransform->GetChildrenCount());
    EXPECT_EQ(Object::IDToPointer(ids[4]), &readTransform->GetChild(0));
    EXPECT_EQ(readRoot, &readTransform->GetGameObject());
    // Destroying it walks every component entry.
    GameObjectUtility::DestroyObjectFully(readRoot);
    EXPECT_EQ(nullptr, Object::IDToPointer(ids[3]));
}

TEST(PathNamePersistentManagerStartupTests, StartUpInstallsTheManagerAndCleanupRemovesIt)
{
    InitPathNamePersistentManager();
    EXPECT_NE(nullptr, dynamic_cast<PathNamePersistentManager*>(&GetPersistentManager()));
    CleanupPersistentManager();
    EXPECT_EQ(nullptr, dynamic_cast<PathNamePersistentManager*>(&GetPersistentManager()));
}

int main(int argc, char** argv)
{
    return RunTestsInObjectModel(argc, argv, [] {
        RegisterBaseClassesTestTypes();
        RegisterGameObjectTestTypes();
        RegisterScriptStandInTestType();
        RegisterSerializeTestTypes();
        GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestDereferencingObject>("TestDereferencingObject", "", "Tests", TestClassIDs::kSerialize + 10));
    });
}

TEST_F(PathNamePersistentManagerTests, StoredTypesAreAnsweredWithoutLoading)
{
    WriteTwoFiles();
    const int32_t idA = m_Manager->GetInstanceIDFromPathAndLocalID("shared.assets", 1);
    EXPECT_EQ(idA, m_Manager->GetInstanceIDFromPathAndLocalID("shared.assets", 1));
    EXPECT_EQ(TestReferencingObject::GetTypeStatic(), m_Manager->GetSerializedType(idA));
    EXPECT_EQ(nullptr, Object::IDToPointer(idA)) << "the object is not loaded";

    const TypeRecord* type = TestReferencingObject::GetTypeStatic();
    SerializedObjectIdentifier identifier;
    m_Manager->GetSerializedTypeAndIdentifier(idA, type, identifier, PathNamePersistentManager::kLockFlagNone);
    EXPECT_EQ(TestReferencingObject::GetTypeStatic(), type);
    EXPECT_EQ(m_Manager->InsertPathName("shared.assets", false), identifier.serializedFileIndex);
    EXPECT_EQ(1, identifier.localIdentifierInFile);

    m_Manager->GetSerializedTypeAndIdentifier(-4, type, identifier, PathNamePersistentManager::kLockFlagNone);
    EXPECT_EQ(nullptr, type);
    EXPECT_EQ(-1, identifier.serializedFileIndex);
    EXPECT_EQ(nullptr, m_Manager->GetSerializedType(-4)) << "a runtime-created ID";
    EXPECT_EQ(nullptr, m_Manager->GetSerializedType(m_Manager->GetInstanceIDFromPathAndLocalID("shared.assets", 99)));
    // A new path is registered on the way.
    m_Manager->GetInstanceIDFromPathAndLocalID("new.assets", 1);
    EXPECT_NE(-1, m_Manager->InsertPathName("new.assets", false));
    EXPECT_EQ(nullptr, m_Manager->GetSerializedType(m_Manager->GetInstanceIDFromPathAndLocalID("new.assets", 1)));
}

TEST_F(PathNamePersistentManagerTests, ListingsLeaveOutObjectsMadeUnpersistentInModeOne)
{
    // "four.assets": local identifiers 1..4.
    std::vector<std::pair<Object*, const char*>> objects;
    for (int i = 0; i < 4; ++i)
        objects.push_back({ CreateObjectFromCode<TestReferencingObject>(), "four.assets" });
    WriteFiles(objects);
    int32_t ids[5] = {};
    Object* loaded[5] = {};
    for (int64_t local = 1; local <= 4; ++local)
    {
        ids[local] = m_Manager->GetInstanceIDFromPathAndLocalID("four.assets", local);
        loaded[local] = Object::LoadFromPersistentManager(ids[local]);
        ASSERT_NE(nullptr, loaded[local]);
        ASSERT_TRUE(loaded[local]->IsPersistent());
    }

    // Two adjacent exclusions: the second is not skipped when the first is removed.
    m_Manager->MakeObjectUnpersistent(ids[2], 1);
    m_Manager->MakeObjectUnpersistent(ids[3], 1);
    EXPECT_FALSE(loaded[2]->IsPersistent());
    EXPECT_EQ(nullptr, m_Manager->GetSerializedType(ids[2])) << "the pairing is gone";
    // Mode 0 drops the pairing and the bit but lists the object still.
    m_Manager->MakeObjectUnpersistent(ids[4], 0);
    EXPECT_FALSE(loaded[4]->IsPersistent());
    EXPECT_EQ(nullptr, m_Manager->GetSerializedType(ids[4]));
    // An object whose bit is already clear changes nothing, in mode 1 too.
    const int32_t again = m_Manager->GetInstanceIDFromPathAndLocalID("four.assets", 4);
    Object::SetPersistentFlag(loaded[1], false);
    m_Manager->MakeObjectUnpersistent(ids[1], 1);
    EXPECT_EQ(TestReferencingObject::GetTypeStatic(), m_Manager->GetSerializedType(ids[1]));
    EXPECT_EQ(TestReferencingObject::GetTypeStatic(), m_Manager->GetSerializedType(again));

    dynamic_array<int64_t> listed(kMemTempAlloc);
    listed.push_back(3); // filtered too
    listed.push_back(9);
    m_Manager->GetLocalIDsInFile("four.assets", listed);
    EXPECT_EQ((std::vector<int64_t> { 9, 1, 4 }), ToVector(listed));

    dynamic_array<int64_t> withTypes(kMemTempAlloc);
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    withTypes.push_back(77);
    types.push_back(nullptr);
    m_Manager->GetLocalIDsAndTypesInFile("four.assets", withTypes, types);
    EXPECT_EQ((std::vector<int64_t> { 77, 1, 4 }), ToVector(withTypes));
    ASSERT_EQ(3u, types.size());
    EXPECT_EQ(nullptr, types[0]);
    EXPECT_EQ(TestReferencingObject::GetTypeStatic(), types[1]);
    EXPECT_EQ(TestReferencingObject::GetTypeStatic(), types[2]);

    // A file that does not open leaves both outputs as they were.
    m_Manager->GetLocalIDsInFile("nothing-here", listed);
    m_Manager->GetLocalIDsAndTypesInFile("nothing-here", withTypes, types);
    EXPECT_EQ(3u, listed.size());
    EXPECT_EQ(3u, withTypes.size());
    EXPECT_EQ(3u, types.size());
    for (int local = 1; local <= 4; ++local)
        Object::DestroyObject(loaded[local]);
}

TEST_F(PathNamePersistentManagerTests, MakingAnUnknownIDUnpersistentChangesNothing)
{
    WriteTwoFiles();
    const int32_t idA = m_Manager->GetInstanceIDFromPathAndLocalID("shared.assets", 1);
    m_Manager->MakeObjectUnpersistent(987654, 1);
    dynamic_array<int64_t> listed(kMemTempAlloc);
    m_Manager->GetLocalIDsInFile("shared.assets", listed);
    EXPECT_EQ((std::vector<int64_t> { 1 }), ToVector(listed));
    // Not loaded: the pairing goes, and mode 1 leaves it out of the listing.
    m_Manager->MakeObjectUnpersistent(idA, 1);
    listed.clear();
    m_Manager->GetLocalIDsInFile("shared.assets", listed);
    EXPECT_TRUE(listed.empty());
}

TEST_F(PathNamePersistentManagerTests, AStreamIsFoundByItsPathInAnyASCIICaseAndOnlyByIt)
{
    // Inserted in an order unlike the table's, high bytes among them, so that the look-ups
    // walk the tree's comparisons both ways.
    const char* const paths[] = { "Assets/Level.assets", "assets/level.asset", "Assets/Level.assetsX", "Assets/L\xC3\x89vel.assets",
        "B", "Assets/Level.assets/" };
    std::vector<int32_t> streams;
    for (const char* path : paths)
        streams.push_back(m_Manager->InsertPathName(path, true));
    for (size_t i = 0; i < streams.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(streams[i], streams[j]) << paths[i] << " and " << paths[j];

    struct Case { const char* path; int expected; };   // index into paths, or -1: no stream
    const Case cases[] = {
        { "assets/level.assets", 0 }, { "ASSETS/LEVEL.ASSETS", 0 }, { "Assets/Level.Asset", 1 }, { "ASSETS/LEVEL.ASSETSx", 2 },
        { "assets/l\xC3\x89vel.assets", 3 }, { "Assets/L\xC3\xA9vel.assets", -1 }, { "b", 4 }, { "assets/level.assets/", 5 },
        { "Assets/Level.asset/", -1 }, { "Assets", -1 }, { "", -1 }, { "C", -1 },
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected < 0 ? -1 : streams[size_t(test.expected)], m_Manager->InsertPathName(test.path, false)) << test.path;
    // The stream keeps the path as first given.
    EXPECT_EQ("Assets/L\xC3\x89vel.assets", m_Manager->PathIDToPathName(streams[3]));

    // A path too long to be lower-cased in place is found the same way.
    const std::string longPath = "Data/" + std::string(300, 'X') + ".assets";
    std::string lowerLongPath = longPath;
    for (char& c : lowerLongPath)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int32_t longStream = m_Manager->InsertPathName(longPath.c_str(), true);
    EXPECT_EQ(longStream, m_Manager->InsertPathName(lowerLongPath.c_str(), false));
    EXPECT_EQ(-1, m_Manager->InsertPathName(lowerLongPath.substr(0, 290).c_str(), false));
}
