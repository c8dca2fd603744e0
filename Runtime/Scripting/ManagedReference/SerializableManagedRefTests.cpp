/*
 * Drives a host's script reference through binding by script ID or by class, release, copying,
 * method calls and serialization, and checks the instance, record and log after the step under
 * test. The usual path is ScriptFor for the script asset, MakeHost for the host, then a call on
 * the reference embedded in that host. Construction and call counts are static members of the test
 * script classes, so a test that reads one zeroes it just before the step it measures. Tests in
 * which script code or a log callback destroys the host keep its ID and look that up afterwards,
 * because host and reference are both gone by then.
 */
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"
#include "Runtime/Scripting/ManagedReference/IManagedObjectHost.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"
#include "Runtime/Logging/LogCallbacks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    using SerializableManagedRefTests = MonoTest::Fixture;

    // The new host names no script and has no record or instance: script ID 0 and script type -1
    // until a test binds something. The caller destroys it, unless the test has it destroyed from
    // within a call.
    ScriptHost* MakeHost()
    {
        return CreateObjectFromCode<ScriptHost>();
    }

    // The capture lives only as long as this call, so messages logged while the script is made do
    // not count in the capture a test opens afterwards. Call it before opening that capture.
    MonoScript* ScriptFor(ScriptingClassPtr klass)
    {
        TestLogCapture log;
        return CreateMonoScriptForClass(klass);
    }

    std::string RefText(const core::string& text)
    {
        return std::string(text.c_str());
    }
}

TEST_F(SerializableManagedRefTests, AScriptGivesTheHostAConstructedInstanceAndTheSameIDOnlyReportsMissing)
{
    MonoScript* script = ScriptFor(MonoTest::PlainStart::StaticClass());
    ScriptHost* host = MakeHost();
    SerializableManagedRef& ref = host->GetManagedReference();
    // Zeroed after the script exists and before it is bound, so the 1 expected below counts
    // constructions made by SetScript alone.
    MonoTest::PlainStart::s_Constructed = 0;
    TestLogCapture log;
    ref.SetScript(*host, script->GetInstanceID(), nullptr);
    ASSERT_TRUE(ref.HasInstance(*host));
    ScriptingObjectPtr instance = ref.GetInstance(*host);
    EXPECT_EQ(MonoTest::PlainStart::StaticClass(), Scripting::GetObjectClass(instance));
    // The instance is the host's own script wrapper, so its native pointer must lead back to this
    // host. One instance therefore cannot serve two hosts.
    EXPECT_EQ(host, Scripting::GetNativePtrFromScriptWrapper(instance));
    EXPECT_EQ(1, MonoTest::PlainStart::s_Constructed);
    // The host shares the script's record rather than building a second one, hence the comparison
    // of pointers.
    EXPECT_EQ(script->GetScriptCache(), ref.GetScriptCache());
    EXPECT_EQ(kScriptTypeMonoBehaviourDerived, ref.GetScriptType());
    EXPECT_EQ("PlainStart", RefText(ref.GetClassName()));
    EXPECT_EQ("Game.PlainStart", RefText(ref.GetScriptFullClassName()));

    // Naming the same script again takes the reporting path instead of a rebuild: same instance,
    // construction count still 1. The test reference counts the report without logging it, so the
    // count is 1 while the log stays empty.
    ref.SetScript(*host, script->GetInstanceID(), nullptr);
    EXPECT_EQ(instance, ref.GetInstance(*host)) << "kept";
    EXPECT_EQ(1, MonoTest::PlainStart::s_Constructed);
    EXPECT_EQ(1, static_cast<MonoTest::TestManagedRef&>(ref).missingScriptReports);
    EXPECT_EQ(0u, log.Count());

    EXPECT_EQ(&ref, &IManagedObjectHost::FromObject(host)->GetManagedReference());
    EXPECT_EQ(nullptr, IManagedObjectHost::FromObject(script));
    // Release drops the instance and the record but leaves m_Script alone. A script ID other than
    // 0 is thus no proof that a record exists.
    IManagedObjectHost::FromObject(host)->ReleaseManagedInstance();
    EXPECT_TRUE(ref.HasNoInstance(*host));
    EXPECT_EQ(nullptr, ref.GetScriptCache());
    EXPECT_EQ(script->GetInstanceID(), ref.GetScriptInstanceID()) << "named, no record";
    Object::DestroyObject(host);
    Object::DestroyObject(script);
}

TEST_F(SerializableManagedRefTests, AClassWithoutAScriptStillGetsARecordAndAnInstance)
{
    ScriptHost* host = MakeHost();
    SerializableManagedRef& ref = host->GetManagedReference();
    TestLogCapture log;
    // No script asset was made for this class, so the record comes from the class alone and the
    // script ID stays 0 although an instance is bound.
    ref.SetScriptClass(*host, MonoTest::GlobalBehaviour::StaticClass(), nullptr);
    EXPECT_TRUE(ref.HasInstance(*host));
    EXPECT_EQ(0, ref.GetScriptInstanceID());
    EXPECT_EQ("GlobalBehaviour", RefText(ref.GetScriptFullClassName())) << "no leading dot";
    EXPECT_EQ(0u, log.Count());

    // A null class creates nothing and logs nothing here.
    ref.SetScriptClass(*host, nullptr, nullptr);
    // The null class ends in one missing-script report and leaves the earlier instance bound, so
    // passing null does not clear a host. ReleaseInstance is what drops the instance.
    EXPECT_EQ(1, host->m_Ref.missingScriptReports);
    EXPECT_TRUE(ref.HasInstance(*host));
    EXPECT_EQ(0u, log.Count());
    Object::DestroyObject(host);
}

TEST_F(SerializableManagedRefTests, UnusableScriptsLeaveARecordWithoutInstanceAndWarnWithTheHostsID)
{
    MonoScript* abstractScript = ScriptFor(MonoTest::AbstractBehaviour::StaticClass());
    MonoScript* missing = CreateObjectFromCode<MonoScript>(); // names no class: type -7
    ScriptHost* host = MakeHost();
    SerializableManagedRef& ref = host->GetManagedReference();
    {
        TestLogCapture log;
        ref.SetScriptClass(*host, MonoTest::AbstractBehaviour::StaticClass(), nullptr);
        // Two messages from two steps. The search for a script of the class refuses the abstract
        // one and knows no host, so its message carries ID 0. The rebuild from the class alone
        // then finds the type unusable and warns with the host's ID.
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ("Can not create instance of abstract class 'AbstractBehaviour'.", log.Messages()[0]);
        EXPECT_EQ(0, log.InstanceIDs()[0]);
        EXPECT_EQ("The class named 'AbstractBehaviour' is abstract. The script class can't be abstract!", log.Messages()[1]);
        EXPECT_EQ(0x200, log.Modes()[1]);
        EXPECT_EQ(host->GetInstanceID(), log.InstanceIDs()[1]);
        EXPECT_TRUE(ref.HasNoInstance(*host));
        EXPECT_EQ(0, ref.GetScriptInstanceID()) << "unchanged";
        EXPECT_EQ(kScriptTypeClassIsAbstract, ref.GetScriptType());
        // The record stays even though nothing could be instantiated. Code that needs an instance
        // must ask HasInstance, as a class from GetClass does not imply one.
        EXPECT_EQ(MonoTest::AbstractBehaviour::StaticClass(), ref.GetClass());
    }
    {
        TestLogCapture log;
        // The host still holds the abstract class's record here, and the change must replace it:
        // the type moves from abstract to class-not-found. Only one message appears, since a
        // script given by ID involves no search by class. The parentheses are empty because the
        // script names no class.
        ref.SetScript(*host, missing->GetInstanceID(), nullptr);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("The referenced script () on this Behaviour is missing!", log.Messages()[0]);
        EXPECT_EQ(kScriptTypeClassNotFound, ref.GetScriptType());
        EXPECT_TRUE(ref.HasNoInstance(*host));
    }
    Object::DestroyObject(host);
    Object::DestroyObject(abstractScript);
    Object::DestroyObject(missing);
}

TEST_F(SerializableManagedRefTests, AReferenceToAnObjectOfAnotherClassIsAMissingScript)
{
    ScriptHost* other = MakeHost();
    ScriptHost* host = MakeHost();
    SerializableManagedRef& ref = host->GetManagedReference();
    TestLogCapture log;
    ref.SetScript(*host, other->GetInstanceID(), nullptr);
    // The ID belongs to a live object, but not to a script. The type is class-not-found rather
    // than the -1 of a reference without a record, so a record is present here even though its
    // class is null.
    EXPECT_EQ(kScriptTypeClassNotFound, ref.GetScriptType());
    EXPECT_EQ(nullptr, ref.GetClass());
    EXPECT_TRUE(ref.HasNoInstance(*host));
    EXPECT_EQ("", RefText(ref.GetClassName()));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("The referenced script () on this Behaviour is missing!", log.Messages()[0]);
    Object::DestroyObject(host);
    Object::DestroyObject(other);
}

TEST_F(SerializableManagedRefTests, AThrowingConstructorIsLoggedOnceAndItsInstanceStaysBound)
{
    MonoScript* script = ScriptFor(MonoTest::ThrowingBehaviour::StaticClass());
    ScriptHost* host = MakeHost();
    SerializableManagedRef& ref = host->GetManagedReference();
    TestLogCapture log;
    ref.SetScript(*host, script->GetInstanceID(), nullptr);
    // The exception does not undo the binding: the host keeps an instance whose constructor did
    // not finish.
    EXPECT_TRUE(ref.HasInstance(*host));
    size_t exceptions = 0;
    // Searches by text instead of checking the total, so other messages may appear; what matters
    // is that the exception is reported exactly once and under the host's ID.
    for (size_t i = 0; i < log.Count(); ++i)
        if (log.Messages()[i].find("constructor fails") != std::string::npos)
        {
            ++exceptions;
            EXPECT_EQ(host->GetInstanceID(), log.InstanceIDs()[i]);
        }
    EXPECT_EQ(1u, exceptions);
    Object::DestroyObject(host);
    Object::DestroyObject(script);
}

TEST_F(SerializableManagedRefTests, AConstructorThatDestroysTheHostEndsTheRebuild)
{
    MonoScript* script = ScriptFor(MonoTest::HostDestroyingBehaviour::StaticClass());
    ScriptHost* host = MakeHost();
    // Taken now because the host pointer dangles once SetScript returns. The reference is embedded
    // in the host, so the rebuild must not touch its own members either after the constructor has
    // run.
    const int32_t hostID = host->GetInstanceID();
    host->GetManagedReference().SetScript(*host, script->GetInstanceID(), nullptr);
    EXPECT_EQ(nullptr, Object::IDToPointer(hostID));
    Object::DestroyObject(script);
}

namespace
{
    // Destroys the host when the first error is logged (script code behind a log callback may).
    int32_t s_HostToDestroyOnError = 0;
    // Acts once per arming: the ID selects the host, and 0 means disarmed. Messages that are not
    // errors leave it armed.
    void DestroyHostOnError(const LogRecord& record, LogType type, bool)
    {
        (void)record;
        if (type != kLogTypeError || s_HostToDestroyOnError == 0)
            return;
        Object* host = Object::IDToPointer(s_HostToDestroyOnError);
        // Disarmed before the host is destroyed, so an error logged during destruction does not
        // enter this branch again for the same host.
        s_HostToDestroyOnError = 0;
        Object::DestroyObject(host);
    }
}

TEST_F(SerializableManagedRefTests, ALogCallbackThatDestroysTheHostEndsTheChange)
{
    MonoScript* abstractScript = ScriptFor(MonoTest::AbstractBehaviour::StaticClass());
    TestLogCapture log;
    // Registered after the script is made, and armed only once a host exists, so errors from the
    // setup destroy nothing.
    RegisterLogCallback(&DestroyHostOnError);
    // The refused abstract class is logged before the rebuild.
    ScriptHost* first = MakeHost();
    const int32_t firstID = first->GetInstanceID();
    s_HostToDestroyOnError = firstID;
    // The refusal is logged as an error while SetScriptClass is still running, so the host dies
    // between the search for a script and the rebuild. The change has to notice this and stop.
    first->GetManagedReference().SetScriptClass(*first, MonoTest::AbstractBehaviour::StaticClass(), nullptr);
    EXPECT_EQ(nullptr, Object::IDToPointer(firstID));
    // A method rejected while the class's record is built.
    ScriptHost* second = MakeHost();
    const int32_t secondID = second->GetInstanceID();
    // Needs arming again, since the callback cleared the ID when it destroyed the first host.
    s_HostToDestroyOnError = secondID;
    second->GetManagedReference().SetScriptClass(*second, MonoTest::UpdateWithInt::StaticClass(), nullptr);
    EXPECT_EQ(nullptr, Object::IDToPointer(secondID));
    // The callback is registered globally and would otherwise keep running in later tests.
    // Clearing the ID afterwards covers the case where an expected error was not logged.
    UnregisterLogCallback(&DestroyHostOnError);
    s_HostToDestroyOnError = 0;
    Object::DestroyObject(abstractScript);
}

TEST_F(SerializableManagedRefTests, AnExistingInstanceIsBoundWithoutItsConstructor)
{
    MonoScript* script = ScriptFor(MonoTest::PlainStart::StaticClass());
    ScriptHost* host = MakeHost();
    SerializableManagedRef& ref = host->GetManagedReference();
    ScriptingObjectPtr existing = Scripting::InstantiateObject(MonoTest::PlainStart::StaticClass());
    // Zeroed after the instance is made, so the 0 expected below speaks only of SetScript binding
    // it.
    MonoTest::PlainStart::s_Constructed = 0;
    ref.SetScript(*host, script->GetInstanceID(), existing);
    EXPECT_EQ(existing, ref.GetInstance(*host));
    EXPECT_EQ(0, MonoTest::PlainStart::s_Constructed);

    // A copy takes the script and makes its own instance.
    ScriptHost* copy = MakeHost();
    // The copy gets the script ID but not the instance, which already belongs to the first host.
    // Its own one is constructed normally, taking the count from 0 to 1.
    copy->GetManagedReference().CopyScriptFrom(*copy, ref);
    EXPECT_EQ(script->GetInstanceID(), copy->GetManagedReference().GetScriptInstanceID());
    EXPECT_NE(existing, copy->GetManagedReference().GetInstance(*copy));
    EXPECT_EQ(1, MonoTest::PlainStart::s_Constructed);
    Object::DestroyObject(copy);
    Object::DestroyObject(host);
    Object::DestroyObject(script);
}

TEST_F(SerializableManagedRefTests, ReleasingAnEmptyReferenceDoesNothing)
{
    ScriptHost* host = MakeHost();
    SerializableManagedRef& ref = host->GetManagedReference();
    ref.ReleaseInstance(*host);
    EXPECT_EQ(nullptr, ref.GetScriptCache());
    EXPECT_EQ(nullptr, ref.GetClass());
    EXPECT_EQ(kScriptTypeNotInitialized, ref.GetScriptType());
    EXPECT_EQ(0, ref.GetExecutionOrder());
    EXPECT_EQ("", RefText(ref.GetScriptFullClassName()));
    EXPECT_EQ(nullptr, ref.FindInstanceMethod(*host, "Ping"));
    // False here means that no such method was found, not that a call failed; without a record
    // there is no class to search.
    EXPECT_FALSE(ref.CallMethodByName(*host, "Ping"));
    Object::DestroyObject(host);
}

TEST_F(SerializableManagedRefTests, MethodsAreCalledOnTheInstance)
{
    ScriptHost* host = MakeHost();
    SerializableManagedRef& ref = host->GetManagedReference();
    ref.SetScriptClass(*host, MonoTest::PlainStart::StaticClass(), nullptr);
    MonoTest::PlainStart::s_Pings = 0;
    // Looked up once and called through the handle, then called again by name; the two routes
    // together bring the count from 0 to 2.
    ScriptingMethodPtr ping = ref.FindInstanceMethod(*host, "Ping");
    ASSERT_NE(nullptr, ping);
    EXPECT_TRUE(ref.CallMethod(*host, ping));
    EXPECT_TRUE(ref.CallMethodByName(*host, "Ping"));
    EXPECT_EQ(2, MonoTest::PlainStart::s_Pings);
    EXPECT_FALSE(ref.CallMethodByName(*host, "NeedsArgument")) << "no parameterless method of that name";
    // The lookup by name alone does find a method with parameters, but CallMethod skips it and
    // still answers true. True therefore means that nothing was raised, not that the method ran.
    EXPECT_TRUE(ref.CallMethod(*host, ref.FindInstanceMethod(*host, "NeedsArgument"))) << "not called";
    {
        TestLogCapture log;
        // The same raising method gives opposite answers: CallMethod tells whether it completed
        // without raising, CallMethodByName whether it was found. Both calls log the exception,
        // hence two messages.
        EXPECT_FALSE(ref.CallMethod(*host, ref.FindInstanceMethod(*host, "Fail")));
        EXPECT_TRUE(ref.CallMethodByName(*host, "Fail")) << "true even when it raised";
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ(host->GetInstanceID(), log.InstanceIDs()[0]);
    }
    Object::DestroyObject(host);
}

TEST_F(SerializableManagedRefTests, AMethodThatDestroysTheHostStillAnswers)
{
    ScriptHost* host = MakeHost();
    const int32_t hostID = host->GetInstanceID();
    host->GetManagedReference().SetScriptClass(*host, MonoTest::PlainStart::StaticClass(), nullptr);
    // The host and its embedded reference are gone when the method returns, so the answer must not
    // be worked out from either of them.
    EXPECT_TRUE(host->GetManagedReference().CallMethodByName(*host, "DestroyHost"));
    EXPECT_EQ(nullptr, Object::IDToPointer(hostID));
}

TEST_F(SerializableManagedRefTests, TheScriptPhaseWritesAndReadsTheReferenceAndRebuilds)
{
    MonoScript* script = ScriptFor(MonoTest::PlainStart::StaticClass());
    ScriptHost* written = MakeHost();
    written->GetManagedReference().SetScript(*written, script->GetInstanceID(), nullptr);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(*written, bytes, 0);
    ASSERT_FALSE(bytes.empty());

    ScriptHost* read = MakeHost();
    // Reading m_Script ends in SetScript, which creates the instance. The new host therefore needs
    // no binding beforehand and gets an instance of its own.
    DeserializeObjectFromBytes(*read, bytes, 0);
    EXPECT_EQ(script->GetInstanceID(), read->GetManagedReference().GetScriptInstanceID());
    EXPECT_TRUE(read->GetManagedReference().HasInstance(*read));
    EXPECT_NE(written->GetManagedReference().GetInstance(*written), read->GetManagedReference().GetInstance(*read));
    Object::DestroyObject(read);
    Object::DestroyObject(written);
    Object::DestroyObject(script);
}

TEST_F(SerializableManagedRefTests, TheInstanceFieldsFollowTheScriptThroughEveryKind)
{
    MonoScript* script = ScriptFor(MonoTest::Counter::StaticClass());
    ScriptHost* written = MakeHost();
    written->GetManagedReference().SetScript(*written, script->GetInstanceID(), nullptr);
    // The cast is unchecked and holds only because the bound script's class is Counter.
    auto* counter = static_cast<MonoTest::Counter*>(written->GetManagedReference().GetInstance(*written));
    ASSERT_NE(nullptr, counter);
    counter->m_Count = 42;
    counter->m_Label = Tarnix::String::New("forty-two");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(*written, bytes, 0);

    TypeTree tree;
    // The layout is taken from a host with a bound instance, so it lists the script's fields
    // beside m_Script. They appear under their serialized names, count and label, not the member
    // names m_Count and m_Label.
    ASSERT_TRUE(GenerateTypeTree(written, 0, tree));
    const std::string layout = DescribeTypeTree(tree);
    EXPECT_NE(std::string::npos, layout.find("PPtr<MonoScript> m_Script")) << layout;
    EXPECT_NE(std::string::npos, layout.find("int count")) << layout;
    EXPECT_NE(std::string::npos, layout.find("string label")) << layout;

    ScriptHost* read = MakeHost();
    // Order matters within the data: m_Script comes first and creates the Counter, which must
    // exist before its fields can be read into it.
    DeserializeObjectFromBytes(*read, bytes, 0);
    auto* readCounter = static_cast<MonoTest::Counter*>(read->GetManagedReference().GetInstance(*read));
    ASSERT_NE(nullptr, readCounter);
    EXPECT_EQ(42, readCounter->m_Count);
    EXPECT_EQ("forty-two", RefText(Scripting::StringToCoreString(readCounter->m_Label)));

    ScriptHost* checked = MakeHost();
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    // This read is guided by the type tree, so the tree must describe these very bytes. It was
    // generated from the same host, with the same script bound, that wrote them.
    reader.Start(tree.Root(), 0, bytes.size(), 0, kMemDefault).InitRead(source, 0, bytes.size());
    // The root field must be open before the host transfers, because the host's fields are looked
    // up beneath it, and it is closed again once they are read.
    reader.OpenField("Base", "ScriptHost", nullptr, true);
    checked->TransferSafeRead(reader);
    reader.CloseField();
    EXPECT_FALSE(reader.GetCachedReader().HasFailed());
    auto* checkedCounter = static_cast<MonoTest::Counter*>(checked->GetManagedReference().GetInstance(*checked));
    ASSERT_NE(nullptr, checkedCounter);
    EXPECT_EQ(42, checkedCounter->m_Count);

    // Without an instance only the script is written.
    ScriptHost* empty = MakeHost();
    dynamic_array<uint8_t> emptyBytes(kMemTempAlloc);
    SerializeObjectToBytes(*empty, emptyBytes, 0);
    // The empty host still writes its m_Script, but has no instance to supply the count and the
    // label, so its data must be shorter.
    EXPECT_LT(emptyBytes.size(), bytes.size());
    for (ScriptHost* host : { written, read, checked, empty })
        Object::DestroyObject(host);
    Object::DestroyObject(script);
}
