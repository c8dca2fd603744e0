// Behaviours stored with another layout of their script class: the type trees that tell the
// layouts apart, and a file written by the data builder read back through them.
#include "Runtime/GameCode/MonoBehaviour.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/MonoBehaviourTestTypes.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <string>

using BehaviourScriptTest::LifeCycle;
using BehaviourScriptTest::NewerLayout;
using BehaviourScriptTest::OlderLayout;

namespace MonoBehaviourLayoutTest
{
// Holds the behaviours a test makes and gives each test an empty type tree cache, since the tests
// below assert absolute entry counts.
struct MonoBehaviourLayoutTests : BehaviourScriptTest::Fixture
{
    void SetUp() override
    {
        BehaviourScriptTest::Fixture::SetUp();
        TypeTreeCache::Clear();
    }
    void TearDown() override
    {
        // The behaviours go first, while the base fixture is still set up; the cache is cleared
        // next and the base torn down last.
        for (int32_t id : behaviours)
            Object::DestroyObject(Object::IDToPointer(id));
        TypeTreeCache::Clear();
        BehaviourScriptTest::Fixture::TearDown();
    }

    // A behaviour on no game object, so that it stores no references; null class: no script.
    MonoBehaviour& MakeOf(ScriptingClassPtr klass)
    {
        MonoBehaviour* behaviour = CreateObjectFromCode<MonoBehaviour>();
        behaviours.push_back(behaviour->GetInstanceID());
        if (klass != nullptr)
        {
            // Takes whatever setting the class logs. Its scope ends with this block, so a capture
            // the test opens later holds only messages of the read under test.
            TestLogCapture log;
            behaviour->m_Ref.SetScriptClass(*behaviour, klass, nullptr);
        }
        return *behaviour;
    }

    // The cast is unchecked: Script must be the class handed to MakeOf, and the behaviour must
    // have a live instance, because the result is dereferenced without a null test.
    template<class Script>
    static Script& InstanceOf(MonoBehaviour& behaviour)
    {
        return *static_cast<Script*>(behaviour.GetLiveInstance());
    }

    std::vector<int32_t> behaviours;
};

// The bytes of a writer, opened as the player opens a file.
struct OpenedFile
{
    // A failed write or a failed open both leave file null, so tests assert on it before use.
    explicit OpenedFile(const SerializedFileWriter& writer)
        : bytes(kMemSerialization)
    {
        if (!writer.Write(bytes))
            return;
        file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        if (file->InitializeRead(TRELM_NEW(MemoryCacheReader, kMemSerialization)(bytes), nullptr, 0) != SerializedFile::kInitSucceeded)
        {
            file->Release();
            file = nullptr;
        }
    }
    // Releases the file in the destructor body, that is, before the member bytes it was opened
    // over is destroyed.
    ~OpenedFile()
    {
        if (file != nullptr)
            file->Release();
    }
    // A copy would hold the same file pointer and release it a second time.
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    dynamic_array<uint8_t> bytes;
    SerializedFile* file = nullptr;
};

// Adds one failure per message with its text, so a failing test shows what was logged rather than
// just a count.
void ExpectNothingLogged(const TestLogCapture& log)
{
    for (const std::string& message : log.Messages())
        ADD_FAILURE() << message;
}
} // namespace MonoBehaviourLayoutTest

using MonoBehaviourLayoutTest::MonoBehaviourLayoutTests;

TEST_F(MonoBehaviourLayoutTests, EachScriptClassHasItsOwnTreeAndABehaviourWithoutScriptIsNotCached)
{
    // All the behaviours here share one native type, so the entry count and the differing field
    // names show that trees are told apart by script class.
    TypeTree older, newer, newerAgain, lifeCycle;
    EXPECT_TRUE(GenerateTypeTree(&MakeOf(OlderLayout::StaticClass()), 0, older));
    EXPECT_TRUE(GenerateTypeTree(&MakeOf(NewerLayout::StaticClass()), 0, newer));
    EXPECT_TRUE(GenerateTypeTree(&MakeOf(LifeCycle::StaticClass()), 0, lifeCycle));
    EXPECT_EQ(3u, TypeTreeCache::GetEntryCount());
    EXPECT_NE(std::string::npos, DescribeTypeTree(older).find("int m_Retired")) << DescribeTypeTree(older);
    EXPECT_NE(std::string::npos, DescribeTypeTree(newer).find("float m_Added")) << DescribeTypeTree(newer);
    EXPECT_NE(std::string::npos, DescribeTypeTree(lifeCycle).find("int m_Count")) << DescribeTypeTree(lifeCycle);
    EXPECT_FALSE(TypeTreeEqual(older.Root(), newer.Root()));

    EXPECT_TRUE(GenerateTypeTree(&MakeOf(NewerLayout::StaticClass()), 0, newerAgain));
    // The second tree comes from another behaviour of the same class. Equal data means the result
    // depends on the class and not on the object.
    EXPECT_EQ(newer.GetData(), newerAgain.GetData()) << "the same script class builds once";

    // Without an instance only the behaviour's own fields are known: built each time, kept nowhere.
    MonoBehaviour& unscripted = MakeOf(nullptr);
    TypeTree bare, bareAgain;
    // False does not mean an empty tree: the native fields are still filled in, as the search for
    // m_Script below shows.
    EXPECT_FALSE(GenerateTypeTree(&unscripted, 0, bare));
    EXPECT_FALSE(GenerateTypeTree(&unscripted, 0, bareAgain));
    // Even the same object gives separate data on a second call, and the entry count stays at the
    // three scripted classes.
    EXPECT_NE(bare.GetData(), bareAgain.GetData());
    EXPECT_EQ(3u, TypeTreeCache::GetEntryCount());
    EXPECT_NE(std::string::npos, DescribeTypeTree(bare).find("m_Script")) << DescribeTypeTree(bare);
    EXPECT_EQ(std::string::npos, DescribeTypeTree(bare).find("m_Count")) << DescribeTypeTree(bare);

    // Classes loaded again may sit where old ones were: nothing keyed by them is kept.
    GlobalCallbacks::Get().ScriptsLoaded().Invoke();
    EXPECT_EQ(0u, TypeTreeCache::GetEntryCount());
}

TEST_F(MonoBehaviourLayoutTests, DataOfTheOlderLayoutReadsTheMatchingFieldsAndKeepsTheDefaultsOfTheRest)
{
    MonoBehaviour& stored = MakeOf(OlderLayout::StaticClass());
    InstanceOf<OlderLayout>(stored).m_Retired = 7;
    InstanceOf<OlderLayout>(stored).m_Count = 42;
    InstanceOf<OlderLayout>(stored).m_Level = 3;
    SerializedFileWriter writer("/data/Data");
    // The returned 1 is the object's identifier in the file, the same number ReadObject is given
    // below.
    ASSERT_EQ(1, writer.AddObject(stored));
    MonoBehaviourLayoutTest::OpenedFile opened(writer);
    ASSERT_NE(nullptr, opened.file);

    MonoBehaviour& read = MakeOf(NewerLayout::StaticClass());
    // Pins the default before the read. The stored layout has no m_Added, so finding 0.5 again
    // afterwards shows that the read left the field alone.
    ASSERT_EQ(0.5f, InstanceOf<NewerLayout>(read).m_Added);
    TestLogCapture log;
    // Starts as the opposite of the expected answer, so the read itself has to set it.
    bool withTypeTree = false;
    opened.file->ReadObject(1, 0, false, nullptr, &withTypeTree, read);
    // The stored m_Retired of 7 has no counterpart in the newer class; it is passed over without a
    // message.
    MonoBehaviourLayoutTest::ExpectNothingLogged(log);
    EXPECT_TRUE(withTypeTree);
    // The file holds a single object and so a single type, at index 0; it is marked as differing
    // from the current layout.
    EXPECT_EQ(1, opened.file->GetTypes()[0].m_Differs);
    ASSERT_NE(nullptr, read.GetLiveInstance());
    EXPECT_EQ(42, InstanceOf<NewerLayout>(read).m_Count);
    // Written as the int 3, read into a float field as 3.0f: fields are matched by name and the
    // value is converted.
    EXPECT_EQ(3.0f, InstanceOf<NewerLayout>(read).m_Level) << "the stored int converts";
    EXPECT_EQ(0.5f, InstanceOf<NewerLayout>(read).m_Added);
}

TEST_F(MonoBehaviourLayoutTests, DataOfTheCurrentLayoutReadsThePlainWay)
{
    MonoBehaviour& stored = MakeOf(NewerLayout::StaticClass());
    InstanceOf<NewerLayout>(stored).m_Count = 42;
    InstanceOf<NewerLayout>(stored).m_Level = 2.5f;
    // Not the default of 0.5, so the check at the end can only pass if the value came from the
    // file.
    InstanceOf<NewerLayout>(stored).m_Added = -1.0f;
    SerializedFileWriter writer("/data/Data");
    ASSERT_EQ(1, writer.AddObject(stored));
    MonoBehaviourLayoutTest::OpenedFile opened(writer);
    ASSERT_NE(nullptr, opened.file);

    MonoBehaviour& read = MakeOf(NewerLayout::StaticClass());
    TestLogCapture log;
    // Starts true because this read is expected to clear it: the stored tree equals the current
    // one, so the data is read without going through it.
    bool withTypeTree = true;
    opened.file->ReadObject(1, 0, false, nullptr, &withTypeTree, read);
    MonoBehaviourLayoutTest::ExpectNothingLogged(log);
    EXPECT_FALSE(withTypeTree);
    EXPECT_EQ(0, opened.file->GetTypes()[0].m_Differs);
    EXPECT_EQ(42, InstanceOf<NewerLayout>(read).m_Count);
    EXPECT_EQ(2.5f, InstanceOf<NewerLayout>(read).m_Level);
    EXPECT_EQ(-1.0f, InstanceOf<NewerLayout>(read).m_Added);
}

TEST_F(MonoBehaviourLayoutTests, APlainReadThatStopsShortNamesTheScriptClassInItsMismatchReport)
{
    MonoBehaviour& stored = MakeOf(NewerLayout::StaticClass());
    TypeTree tree;
    // Built from the current class with the writer's own flags, so the stored layout matches and
    // the plain read is taken. Only the object's size will be wrong.
    GenerateTypeTree(&stored, SerializedFileWriter::kTypeTreeFlags, tree);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    SerializeObjectToBytes(stored, data, 0x1);
    // Taken before the padding, this is the number of bytes the read will consume.
    const int readBytes = int(data.size());
    // Four surplus bytes make the stored object longer than its layout. If the fields took 60
    // bytes, the file would record 64 and the report would say 60 read, 64 expected.
    for (int i = 0; i < 4; ++i)
        data.push_back(0);
    SerializedFileWriter writer("/data/Data");
    // Adds the prepared bytes under an explicit type instead of serializing the behaviour, which
    // is what lets the size disagree with the tree.
    writer.AddObject(writer.AddType(MonoBehaviour::GetTypeStatic()->classID, tree), data.data(), data.size());
    MonoBehaviourLayoutTest::OpenedFile opened(writer);
    ASSERT_NE(nullptr, opened.file);

    MonoBehaviour& read = MakeOf(NewerLayout::StaticClass());
    TestLogCapture log;
    opened.file->ReadObject(1, 0, false, nullptr, nullptr, read);
    // Exactly one message must exist before it is indexed; the assertion stops the test otherwise.
    ASSERT_EQ(1u, log.Count());
    // The class name in the text comes from the behaviour being read, and both byte counts are
    // derived from the data, so the test holds if the native fields change size.
    EXPECT_EQ("A scripted object (probably NewerLayout?) has a different serialization layout when loading. (Read " + std::to_string(readBytes)
            + " bytes but expected " + std::to_string(readBytes + 4) + " bytes)\n"
            "Did you #ifdef TRELM_EDITOR a section of your serialized properties in any of your scripts?",
        log.Messages()[0]);
}
