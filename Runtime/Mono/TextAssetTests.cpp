#include "Runtime/Mono/TextAsset.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectArena.h"
#include "Runtime/Mono/MonoScript.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TextAssetTests, ContentWithZeroBytesSurvivesAndIsPaddedToFourBytes)
{
    TextAsset* written = CreateObjectFromCode<TextAsset>();
    const char content[5] = { 'a', '\0', 'b', 'c', '\0' };
    written->SetScriptText(core::string(content, 5, kMemString));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(*written, bytes, 0);
    // The empty name (length 0), the content's length, its 5 bytes and 3 padding bytes.
    ASSERT_EQ(16u, bytes.size());
    int32_t length = 0;
    std::memcpy(&length, bytes.data() + 4, 4);
    EXPECT_EQ(5, length);

    TextAsset* read = CreateObjectFromCode<TextAsset>();
    DeserializeObjectFromBytes(*read, bytes, 0);
    EXPECT_EQ(std::string(content, 5), std::string(read->GetScriptText().c_str(), read->GetScriptText().size()));

    read->SetScriptText(read->GetScriptText()); // from its own content
    EXPECT_EQ(5u, read->GetScriptText().size());
    Object::DestroyObject(written);
    Object::DestroyObject(read);
}

// The stored layout: the name, then "m_Script" as a string (meta 0x4000001) of an "Array" (meta
// 1) of char "data"; the checked read takes the content through that tree, zero bytes and all.
TEST(TextAssetTests, TheTypeTreeDescribesTheContentAndTheCheckedReadTakesIt)
{
    TextAsset* written = CreateObjectFromCode<TextAsset>();
    const char content[3] = { 'x', '\0', 'y' };
    written->SetScriptText(core::string(content, 3, kMemString));
    TypeTree tree;
    ASSERT_TRUE(GenerateTypeTree(written, 0, tree));
    const std::string layout = DescribeTypeTree(tree);
    // The declared flags, beside the alignment bits strings carry.
    auto meta = [&](const char* line) {
        const size_t at = layout.find(line);
        return at == std::string::npos ? 0u : unsigned(std::stoul(layout.substr(layout.find("meta=", at) + 5), nullptr, 16));
    };
    EXPECT_NE(std::string::npos, layout.find("  string m_Name ")) << layout;
    EXPECT_EQ(0x4000001u, meta("  string m_Script -1 ") & 0x4000001u) << layout;
    EXPECT_EQ(1u, meta("    Array Array -1 #6 v1 array") & 1u) << layout;
    EXPECT_NE(std::string::npos, layout.find("    Array Array -1 #6 v1 array meta=4004001\n      int size 4 #7 v1 meta=4000001\n      char data 1 ")) << layout;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(*written, bytes, 0);
    TextAsset* checked = CreateObjectFromCode<TextAsset>();
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Start(tree.Root(), 0, bytes.size(), 0, kMemDefault).InitRead(source, 0, bytes.size());
    reader.OpenField("Base", "TextAsset", nullptr, true);
    checked->TransferSafeRead(reader);
    reader.CloseField();
    EXPECT_FALSE(reader.GetCachedReader().HasFailed());
    EXPECT_EQ(std::string(content, 3), std::string(checked->GetScriptText().c_str(), checked->GetScriptText().size()));
    Object::DestroyObject(written);
    Object::DestroyObject(checked);
}

namespace
{
    using TextAssetBytesTests = MonoTest::Fixture;
}

TEST_F(TextAssetBytesTests, BytesComeBackAsAManagedByteArray)
{
    TextAsset* asset = CreateObjectFromCode<TextAsset>();
    ScriptingArrayPtr empty = asset->GetBytesAsManagedArray();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, Scripting::GetArrayLength(empty));

    const char content[4] = { 'x', '\0', 'y', '\0' };
    asset->SetScriptText(core::string(content, 4, kMemString));
    ScriptingArrayPtr bytes = asset->GetBytesAsManagedArray();
    ASSERT_EQ(4, Scripting::GetArrayLength(bytes));
    EXPECT_EQ(0, memcmp(content, Scripting::GetArrayElementAddress(bytes, 0, 1), 4));
    Object::DestroyObject(asset);
}

// Destruction frees what the asset owns and nothing it borrows: its text (and a script asset's
// three names before it) under their label, the object under its own. A borrowed text freed by
// the destructor would be a bad free; an owned one kept, live bytes left over.
TEST(TextAssetTests, DestructionFreesOwnedTextAndLeavesBorrowedText)
{
    static const char kBorrowed[] = "borrowed text, which the asset must never free";
    const std::string owned(300, 'x');
    struct Case
    {
        const char* what;
        bool script;
        bool borrowed;
    };
    const Case cases[] = {
        { "text asset owning its text", false, false },
        { "text asset borrowing its text", false, true },
        { "script asset with its names", true, false },
    };
    BaseAllocator* strings = GetMemoryManager().GetAllocator(kMemString);
    BaseAllocator* objects = GetMemoryManager().GetAllocator(kMemBaseObject);
    ASSERT_NE(nullptr, strings);
    ASSERT_NE(nullptr, objects);
    // The registry's storage grows with the first objects of each class and stays.
    Object::DestroyObject(CreateObjectFromCode<MonoScript>());
    Object::DestroyObject(CreateObjectFromCode<TextAsset>());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const size_t stringBytes = strings->GetAllocatedMemorySize();
        const size_t objectBytes = objects->GetAllocatedMemorySize();
        TextAsset* asset = c.script ? CreateObjectFromCode<MonoScript>() : CreateObjectFromCode<TextAsset>();
        asset->SetScriptText(c.borrowed ? core::string::CreateBorrowed(kBorrowed, sizeof(kBorrowed) - 1) : core::string(owned.c_str(), kMemString));
        if (c.script)
            static_cast<MonoScript*>(asset)->SetNames(std::string(40, 'a').c_str(), std::string(40, 'n').c_str(), std::string(40, 'c').c_str());
        EXPECT_EQ(c.borrowed, asset->GetScriptText().c_str() == kBorrowed);
        Object::DestroyObject(asset);
        EXPECT_EQ(stringBytes, strings->GetAllocatedMemorySize());
        EXPECT_EQ(objectBytes, objects->GetAllocatedMemorySize());
    }
}

// A file's text assets come from their class's arena, side by side; a script asset (a derived
// class) keeps the heap. Each goes back where it came from: a script handed to the text assets'
// arena, or a text asset to the heap, is a bad free.
TEST(TextAssetTests, TextAssetsLieInTheirClassArenaAndScriptsKeepTheHeap)
{
    TextAsset* first = CreateObjectFromCode<TextAsset>();
    MonoScript* script = CreateObjectFromCode<MonoScript>();
    TextAsset* second = CreateObjectFromCode<TextAsset>();
    const ObjectArena* arena = ObjectArena::OfType(TextAsset::GetTypeStatic());
    ASSERT_NE(nullptr, arena);
    EXPECT_EQ(nullptr, ObjectArena::OfType(MonoScript::GetTypeStatic()));
    EXPECT_TRUE(arena->Owns(first));
    EXPECT_TRUE(arena->Owns(second));
    EXPECT_FALSE(arena->Owns(script));
    const size_t live = arena->GetLiveCount();
    Object::DestroyObject(first);
    Object::DestroyObject(script);
    EXPECT_EQ(live - 1, arena->GetLiveCount());
    Object::DestroyObject(second);
    EXPECT_EQ(live - 2, arena->GetLiveCount());
}
