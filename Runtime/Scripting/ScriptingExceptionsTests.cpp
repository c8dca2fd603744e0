/*
 * Checks the factories, the raises and LogException against a test script side whose handler and
 * text extraction can be told how to behave. The fixture prepares the core table and resets that
 * shared state around each test; a test then sets a behaviour, reports an exception and reads the
 * captured log. The expected texts show which path ran: extracted text starts with "Failure: ",
 * while a nested report carries the bare message.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreTableSlots.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace ScriptingTest;

namespace
{
    std::string MessageOf(ScriptingExceptionPtr exception)
    {
        return std::string(Scripting::StringToCoreString(exception->GetMessage()).c_str());
    }

    // The reports read the exception text through the core table's slots. A test that freed the
    // table before this one leaves it to be rebuilt lazily over the test module, whose methods
    // have no bodies, replacing the test utility's slots mid-test: build it first, then install them.
    class ScriptingExceptionsTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            {
                // Captures whatever building the classes logs; the inner block ends it before a
                // test opens its own capture.
                TestLogCapture quiet;
                GetCoreScriptingClasses();
            }
            InstallTestCoreTableSlots();
            // The script side is shared between tests. Resetting it here and in TearDown keeps a
            // handler behaviour or a call count from leaking into the next one.
            GetScriptSide() = ScriptSide();
        }
        void TearDown() override { GetScriptSide() = ScriptSide(); }
    };

    ScriptingExceptionPtr Boom() { return Scripting::CreateInvalidOperationException("boom"); }
}

// The three lengths sit around the 5120-byte buffer: 5119 characters just fit with the terminator,
// 5120 lose their last one, and 9000 are cut to 5119.
TEST_F(ScriptingExceptionsTests, MessagesAreCutToTheBufferNeverOverrun)
{
    for (size_t length : { size_t(5119), size_t(5120), size_t(9000) })
    {
        SCOPED_TRACE(length);
        std::string text(length, 'x');
        ScriptingExceptionPtr exception = Scripting::CreateArgumentException("%s", text.c_str());
        ASSERT_NE(nullptr, exception);
        EXPECT_EQ(std::min<size_t>(length, 5119), MessageOf(exception).size());
    }
}

TEST_F(ScriptingExceptionsTests, FactoriesMakeTheirClasses)
{
    struct Case { const char* name; ScriptingExceptionPtr exception; const char* className; };
    const Case cases[] = {
        { "argument", Scripting::CreateArgumentException("a %d", 1), "ArgumentException" },
        { "null reference", Scripting::CreateNullReferenceException("n"), "NullReferenceException" },
        { "invalid operation", Scripting::CreateInvalidOperationException("i"), "InvalidOperationException" },
        { "index", Scripting::CreateIndexOutOfRangeException("x"), "IndexOutOfRangeException" },
        { "argument null", Scripting::CreateArgumentNullException("target"), "ArgumentNullException" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.exception);
        EXPECT_STREQ(c.className, Scripting::GetClassName(Scripting::GetObjectClass(c.exception)));
    }
    EXPECT_EQ("a 1", MessageOf(cases[0].exception));

    ScriptingExceptionPtr trelm = Scripting::CreateTrelmException("code %s", "red");
    ASSERT_NE(nullptr, trelm);
    // The class and its image are compared as well as the text, because the System.Exception
    // fallback would carry the same message and pass a check of the text alone.
    EXPECT_EQ(TrelmException::StaticClass(), Scripting::GetObjectClass(trelm));
    EXPECT_STREQ("TrelmEngine.CoreModule.dll", Scripting::GetClassImage(Scripting::GetObjectClass(trelm))->GetFileName());
    EXPECT_EQ("code red", MessageOf(trelm));
}

TEST_F(ScriptingExceptionsTests, RaisesReachTheScriptCaller)
{
    Tarnix::Exception* nullReference = RaisedAs<Tarnix::NullReferenceException>([] { Scripting::RaiseNullReferenceException(); });
    ASSERT_NE(nullptr, nullReference);
    EXPECT_EQ("", MessageOf(nullReference));
    Tarnix::Exception* trelm = RaisedAs<TrelmException>([] { Scripting::RaiseTrelmException("value %d", 4); });
    ASSERT_NE(nullptr, trelm);
    EXPECT_EQ("value 4", MessageOf(trelm));
}

// Accept makes the handler take the exception, so LogException returns before the extraction and
// writes nothing. The call count proves that the handler was asked rather than skipped.
TEST_F(ScriptingExceptionsTests, AHandledExceptionWritesNoRecord)
{
    GetScriptSide().handler = Behaviour::Accept;
    TestLogCapture log;
    Scripting::LogException(Boom(), 0, nullptr, true);
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(1, GetScriptSide().handlerCalls);
}

// The handler keeps its reset behaviour, which doesn't take the exception. ID 0 reaches it as a
// null context and the record as 0; the second report shows the prefix joined in front, and the
// object's wrapper and ID passed on.
TEST_F(ScriptingExceptionsTests, AnUnhandledExceptionIsOneRecordWithItsTextAndContext)
{
    ScriptedThing* thing = CreateObjectFromCode<ScriptedThing>();
    {
        TestLogCapture log;
        Scripting::LogException(Boom(), 0, nullptr, true);
        EXPECT_EQ(nullptr, GetScriptSide().lastHandlerContext);
        Scripting::LogException(Boom(), thing->GetInstanceID(), "Error running Refresh: ", true);
        EXPECT_EQ(Scripting::ScriptingWrapperFor(thing), GetScriptSide().lastHandlerContext);
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ("Failure: boom", log.Messages()[0]);
        EXPECT_EQ(0x420100, log.Modes()[0]);
        EXPECT_EQ(0, log.InstanceIDs()[0]);
        EXPECT_EQ("Error running Refresh: Failure: boom", log.Messages()[1]);
        EXPECT_EQ(thing->GetInstanceID(), log.InstanceIDs()[1]);
    }
    Object::DestroyObject(thing);
}

// The context object dies inside the handler, between the wrapper lookup and the record. The
// report stays whole because LogException keeps the ID and doesn't use the object again;
// afterwards the ID finds no object and the wrapper's ID reads 0.
TEST_F(ScriptingExceptionsTests, AHandlerThatDestroysTheContextObjectLeavesTheReportWhole)
{
    GetScriptSide().handlerDestroysContext = true;
    UnscriptedThing* manager = CreateObjectFromCode<UnscriptedThing>(); // wrappers detach while it is set
    SetManagerBySlot(ManagerContext::kMonoManager, manager);
    ScriptedThing* thing = CreateObjectFromCode<ScriptedThing>();
    const int32_t id = thing->GetInstanceID();
    {
        TestLogCapture log;
        Scripting::LogException(Boom(), id, nullptr, true);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Failure: boom", log.Messages()[0]);
        EXPECT_EQ(id, log.InstanceIDs()[0]);
    }
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(0, Scripting::GetInstanceIDFromScriptWrapper(GetScriptSide().lastHandlerContext));
    // Cleared before the manager is destroyed, so the slot doesn't keep a dangling pointer.
    SetManagerBySlot(ManagerContext::kMonoManager, nullptr);
    Object::DestroyObject(manager);
}

TEST_F(ScriptingExceptionsTests, AnAlwaysThrowingHandlerEndsAfterOneNestedReport)
{
    GetScriptSide().handler = Behaviour::Throw;
    TestLogCapture log;
    Scripting::LogException(Boom(), 0, nullptr, true);
    // The handler's own exception is reported natively (no second handler call), then the
    // first one is logged as unhandled.
    EXPECT_EQ(1, GetScriptSide().handlerCalls);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("the handler fails", log.Messages()[0]);
    EXPECT_EQ("Failure: boom", log.Messages()[1]);
}

// One report leaves three records: the extraction's own exception through the nested path, the
// notice that names its class, and finally the original report, whose message is empty because the
// extraction gave no text.
TEST_F(ScriptingExceptionsTests, AThrowingTextExtractionIsReportedAndTheRecordStillWritten)
{
    GetScriptSide().extractException = Behaviour::Throw;
    TestLogCapture log;
    Scripting::LogException(Boom(), 0, nullptr, true);
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("no text", log.Messages()[0]); // the extraction's exception, logged natively
    EXPECT_EQ("Couldn't extract exception string from exception (another exception of class 'ArgumentException' was thrown "
              "while processing the stack trace)",
              log.Messages()[1]);
    EXPECT_EQ("", log.Messages()[2]);
}

// The exception has to arrive twice: in the caller's slot and, as logException starts out true, as
// one record. The slot's exception has the bare message, the record the extracted text.
TEST_F(ScriptingExceptionsTests, AnInternalCallsExceptionLandsInTheInvocationsSlot)
{
    ScriptingInvocation invocation(Scripting::FindMethod(NativeCaller::StaticClass(), "CallFailingNative", 0));
    ScriptingExceptionPtr exception = nullptr;
    {
        TestLogCapture log;
        EXPECT_EQ(nullptr, invocation.Invoke(&exception));
        ASSERT_NE(nullptr, exception);
        EXPECT_STREQ("ArgumentException", Scripting::GetClassName(Scripting::GetObjectClass(exception)));
        EXPECT_EQ("bad value 3", MessageOf(exception));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Failure: bad value 3", log.Messages()[0]);
    }

    // The same invocation is called again. Invoke clears the slot first, so the non-null value
    // afterwards comes from this call, and with logging off nothing is recorded.
    invocation.logException = false;
    TestLogCapture quiet;
    invocation.Invoke(&exception);
    EXPECT_NE(nullptr, exception);
    EXPECT_EQ(0u, quiet.Count());
}
