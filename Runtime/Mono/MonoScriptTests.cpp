/*
 * Tests script assets from four sides: a write and read round trip, creation from a class, binding
 * during awake and rebuild, and destruction from inside a log callback. The round trip and awake
 * tests start from the same named script, and the first compares both readers' results with one
 * shared set of expectations. The tests destroy the objects they create, except where the log
 * callback does so.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Platform/Tarnix/GameImage.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"
#include "Runtime/Logging/LogCallbacks.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    using MonoScriptTests = MonoTest::Fixture;

    // The script exists before its names are set, so the record it has at first is one for a class
    // that was not found; a caller that needs the class must awake or rebuild it afterwards.
    MonoScript* MakeNamedScript()
    {
        MonoScript* script = CreateObjectFromCode<MonoScript>();
        script->SetName("Player");
        script->SetNames(Tarnix::kGameImageFileName, "Game", "PlainStart");
        script->SetExecutionOrder(-25);
        return script;
    }

    // The expected values are literals that must match MakeNamedScript. Names are turned into
    // std::string so that a comparison is by content, not by pointer.
    void ExpectSameFields(MonoScript& read)
    {
        EXPECT_STREQ("Player", read.GetName());
        EXPECT_EQ(-25, read.GetExecutionOrder());
        EXPECT_EQ(Tarnix::kGameImageFileName, std::string(read.GetAssemblyName().c_str()));
        EXPECT_EQ("Game", std::string(read.GetNameSpace().c_str()));
        EXPECT_EQ("PlainStart", std::string(read.GetScriptClassName().c_str()));
    }
}

TEST_F(MonoScriptTests, WrittenFormCarriesTheAssemblyNameForBothReaders)
{
    MonoScript* written = MakeNamedScript();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(*written, bytes, 0);

    // The plain reader has no layout to go by, so it succeeds only if it reads the fields in the
    // order and sizes in which they were written.
    MonoScript* read = CreateObjectFromCode<MonoScript>();
    DeserializeObjectFromBytes(*read, bytes, 0);
    ExpectSameFields(*read);

    // The layout is asserted on as text: the assembly name and the properties hash must be
    // described, while a field containing "m_Script" must not appear.
    TypeTree tree;
    ASSERT_TRUE(GenerateTypeTree(written, 0, tree));
    const std::string layout = DescribeTypeTree(tree);
    EXPECT_NE(std::string::npos, layout.find("string m_AssemblyName")) << layout;
    EXPECT_NE(std::string::npos, layout.find("Hash128 m_PropertiesHash")) << layout;
    EXPECT_EQ(std::string::npos, layout.find("m_Script")) << layout;

    // The checked reader takes the same bytes together with the tree generated from the written
    // script. The root node "Base" has to be opened before the transfer and closed after it,
    // because the fields are looked up as its children.
    MonoScript* checked = CreateObjectFromCode<MonoScript>();
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Start(tree.Root(), 0, bytes.size(), 0, kMemDefault).InitRead(source, 0, bytes.size());
    reader.OpenField("Base", "MonoScript", nullptr, true);
    checked->TransferSafeRead(reader);
    reader.CloseField();
    EXPECT_FALSE(reader.GetCachedReader().HasFailed());
    ExpectSameFields(*checked);

    Object::DestroyObject(written);
    Object::DestroyObject(read);
    Object::DestroyObject(checked);
}

TEST_F(MonoScriptTests, ScriptsMadeForClassesNameNestedClassesByPath)
{
    // A nested class is named by its path, "Outer/Inner", while the namespace "Game" stays
    // separate and is not part of that path.
    MonoScript* inner = CreateMonoScriptForClass(ScriptingTest::Inner::StaticClass());
    EXPECT_EQ("Outer/Inner", std::string(inner->GetScriptClassName().c_str()));
    EXPECT_EQ("Game", std::string(inner->GetNameSpace().c_str()));
    EXPECT_EQ(Tarnix::kGameAssemblyName, std::string(inner->GetAssemblyName().c_str()));
    ASSERT_NE(nullptr, inner->GetScriptCache());
    EXPECT_EQ(ScriptingTest::Inner::StaticClass(), inner->GetClass());
    EXPECT_EQ(kScriptTypeNotInherited, inner->GetScriptCache()->scriptType);

    // No script is made for Settings, so looking it up by class must give null instead of some
    // other script.
    MonoScript* plain = CreateMonoScriptForClass(MonoTest::PlainStart::StaticClass());
    const dynamic_array<PPtr<MonoScript>>& scripts = manager->GetScripts();
    EXPECT_EQ(plain, FindMonoScriptByClass(scripts, MonoTest::PlainStart::StaticClass()));
    EXPECT_EQ(nullptr, FindMonoScriptByClass(scripts, MonoTest::Settings::StaticClass()));
    EXPECT_EQ(plain, FindMonoScriptByName(scripts, "PlainStart"));
    EXPECT_EQ(plain, FindMonoScriptByName(scripts, "Game.PlainStart"));
    // A qualified name has to match the whole namespace: "Gam" is a prefix of "Game" and still
    // finds nothing.
    EXPECT_EQ(nullptr, FindMonoScriptByName(scripts, "Other.PlainStart"));
    EXPECT_EQ(nullptr, FindMonoScriptByName(scripts, "Gam.PlainStart"));
    Object::DestroyObject(inner);
    Object::DestroyObject(plain);
}

TEST_F(MonoScriptTests, ThreadedAwakeLeavesTheBindingToTheMainThread)
{
    MonoScript* script = MakeNamedScript();
    ASSERT_NE(nullptr, script->GetScriptCache()) << "awoken before its names were set";
    EXPECT_EQ(kScriptTypeClassNotFound, script->GetScriptCache()->scriptType);
    // Awaking with mode 2 leaves the class null even though the names are now valid; the following
    // call with mode 0 does the binding and carries the execution order -25 into the record.
    script->AwakeFromLoad(2);
    EXPECT_EQ(nullptr, script->GetClass());
    script->AwakeFromLoad(0);
    ASSERT_NE(nullptr, script->GetScriptCache());
    EXPECT_EQ(MonoTest::PlainStart::StaticClass(), script->GetClass());
    EXPECT_EQ(-25, script->GetScriptCache()->executionOrder.load());

    // A name that matches no class still leaves a record, marked as class not found, so the cache
    // pointer is not null after a failed rebuild.
    script->SetNames(Tarnix::kGameImageFileName, "Game", "Missing");
    script->Rebuild();
    ASSERT_NE(nullptr, script->GetScriptCache());
    EXPECT_EQ(kScriptTypeClassNotFound, script->GetScriptCache()->scriptType);
    Object::DestroyObject(script);
}

namespace
{
    // Instance ID of the script to destroy at the next error; 0 means the callback does nothing.
    int32_t s_ScriptToDestroyOnError = 0;
    void DestroyScriptOnError(const LogRecord&, LogType type, bool)
    {
        if (type != kLogTypeError || s_ScriptToDestroyOnError == 0)
            return;
        // The ID is cleared before the destruction, so an error logged while the script is being
        // destroyed returns early instead of destroying it again.
        Object* script = Object::IDToPointer(s_ScriptToDestroyOnError);
        s_ScriptToDestroyOnError = 0;
        Object::DestroyObject(script);
    }
}

TEST_F(MonoScriptTests, ALogCallbackThatDestroysTheScriptWhileItBindsLeavesTheRecordFree)
{
    MonoScript* script = CreateObjectFromCode<MonoScript>();
    // The ID is taken up front because the pointer dangles once the callback has run; the check
    // after the rebuild goes through the ID.
    const int32_t scriptID = script->GetInstanceID();
    script->SetNames(Tarnix::kGameImageFileName, "Game", "UpdateWithInt"); // its record logs an error
    TestLogCapture log;
    RegisterLogCallback(&DestroyScriptOnError);
    s_ScriptToDestroyOnError = scriptID;
    script->Rebuild();
    UnregisterLogCallback(&DestroyScriptOnError);
    EXPECT_EQ(nullptr, Object::IDToPointer(scriptID));
    // Records are looked up here under the bitwise complement of the class address. Null shows
    // that the interrupted binding left no record behind under that key.
    EXPECT_EQ(nullptr, manager->FindScriptCache(~uint64_t(uintptr_t(MonoTest::UpdateWithInt::StaticClass()))));
}
