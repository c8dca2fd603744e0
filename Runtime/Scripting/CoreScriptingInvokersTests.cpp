/*
 * Calls the core invokers against test scripts and checks what reaches the script side, what comes
 * back and what is logged. The scripts note their calls and arguments in one shared record, whose
 * fields also tell them what to answer, what to write and whether to raise; the debug handler is
 * steered through the shared ScriptSide object instead. The fixture builds the table before each
 * test and resets both objects afterwards. A TestLogCapture in its own scope counts the messages
 * of just the calls made inside it.
 */
#include "Runtime/Scripting/CoreScriptingInvokers.h"

#include "Platform/Tarnix/Class.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreInvokerTestScripts.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using CoreInvokerTest::GetRecord;

    // Gives null when the class is not found, so a wrong name shows up as a null target or
    // argument in the calling test.
    ScriptingObjectPtr NewObjectOf(const char* nameSpace, const char* name)
    {
        ScriptingClassPtr klass = CommonScriptingClasses::FindClass("TrelmEngine.CoreModule.dll", nameSpace, name);
        return klass != nullptr ? reinterpret_cast<ScriptingObjectPtr>(reinterpret_cast<Tarnix::Class*>(klass)->NewObject()) : nullptr;
    }

    // Holds no data of its own; what the tests share is the script-side state that SetUp and
    // TearDown put back.
    class CoreScriptingInvokersTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            {
                // The core table over the test core image, every required entry present.
                TestLogCapture quiet;
                // The module must be complete before the table is initialised from it, or required
                // entries would be missing. The capture around both steps keeps their messages
                // apart from those the tests count.
                ScriptingTest::CompleteTestCoreModule();
                InitCoreScriptingClasses();
            }
            // Invoke_Debug_CallOverridenDebugHandler reads these slots and not the table, so they
            // are installed as well.
            ScriptingTest::InstallTestCoreTableSlots();
            CoreInvokerTest::ResetRecord();
        }
        void TearDown() override
        {
            CoreInvokerTest::ResetRecord();
            // Assigning a fresh ScriptSide also undoes the handler behaviour and counters a test
            // has set, so that a throwing handler does not carry over into the next test.
            ScriptingTest::GetScriptSide() = ScriptingTest::ScriptSide();
        }
    };

    // The exception slot is a parameter of the call, so one case can be run both with a slot and
    // with null.
    struct InvokerCase
    {
        const char* name;
        std::function<void(ScriptingExceptionPtr*)> call;
    };

    // Lists the invokers that share the same exception behaviour; results are dropped, as only
    // exceptions and log counts matter here. The debug handler and the synchronisation context
    // methods have tests of their own.
    std::vector<InvokerCase> Cases()
    {
        // These are static because the lambdas use them after this function has returned. Locals
        // with automatic storage would leave the stored calls with dangling addresses.
        static ScriptingTest::Vec3 context, output;
        static bool flag;
        return {
            { "ApplicationWantsToQuit", [](ScriptingExceptionPtr* e) { Invoke_Application_Internal_ApplicationWantsToQuit(e); } },
            { "ApplicationQuit", [](ScriptingExceptionPtr* e) { Invoke_Application_Internal_ApplicationQuit(e); } },
            { "FocusChanged", [](ScriptingExceptionPtr* e) { Invoke_Application_InvokeFocusChanged(true, e); } },
            { "ReflectionSystemNew", [](ScriptingExceptionPtr* e) { Invoke_BuiltinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New(e); } },
            { "SetReflectionSystem",
              [](ScriptingExceptionPtr* e) { Invoke_ScriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system(nullptr, e); } },
            { "GetReflectionSettings",
              [](ScriptingExceptionPtr* e) { Invoke_ScriptableRuntimeReflectionSystemSettings_get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(e); } },
            { "TickRealtimeProbes",
              [](ScriptingExceptionPtr* e) {
                  // This method needs a target, so each call makes a new wrapper.
                  Invoke_ScriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(
                      NewObjectOf("TrelmEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemWrapper"), &flag, e);
              } },
            { "PerformCulling", [](ScriptingExceptionPtr* e) { Invoke_BatchRendererGroup_InvokeOnPerformCulling(nullptr, &context, &output, e); } },
            { "BakeTypeSupported", [](ScriptingExceptionPtr* e) { Invoke_SupportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef(4, &flag, e); } },
            { "SetMouseMoved", [](ScriptingExceptionPtr* e) { Invoke_SendMouseEvents_SetMouseMoved(e); } },
        };
    }
}

TEST_F(CoreScriptingInvokersTests, AnExceptionGoesToTheCallersSlotOrIsLoggedOnce)
{
    for (const InvokerCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        // Clears the raise flag left by the previous case and starts the call count at zero, which
        // the check at the end of the loop relies on.
        CoreInvokerTest::ResetRecord();
        {
            TestLogCapture log;
            c.call(nullptr);
            EXPECT_EQ(0u, log.Count());
        }
        GetRecord().raise = true;
        {
            TestLogCapture log;
            ScriptingExceptionPtr exception = nullptr;
            c.call(&exception);
            EXPECT_NE(nullptr, exception);
            EXPECT_EQ(0u, log.Count());
        }
        {
            TestLogCapture log;
            // The same exception as before, but with no slot to take it, must give exactly one
            // message.
            c.call(nullptr);
            EXPECT_EQ(1u, log.Count());
        }
        // One plain call and two raising ones: the script method was really entered each time, so
        // the log counts above do not come from a call that never happened.
        EXPECT_EQ(3, GetRecord().calls);
    }
}

TEST_F(CoreScriptingInvokersTests, TheSynchronisationContextMethodsRunWithoutLogging)
{
    TestLogCapture log;
    // The counter is compared with its value before the call, so initialisations made earlier do
    // not matter.
    const int before = ScriptingTest::GetScriptSide().synchronizationContextInits;
    Invoke_TrelmSynchronizationContext_InitializeSynchronizationContext(nullptr);
    Invoke_TrelmSynchronizationContext_ExecuteTasks(nullptr);
    EXPECT_EQ(before + 1, ScriptingTest::GetScriptSide().synchronizationContextInits);
    EXPECT_EQ(0u, log.Count());
}

TEST_F(CoreScriptingInvokersTests, ArgumentsAndResultsPassThrough)
{
    TestLogCapture log;
    GetRecord().answer = true;
    EXPECT_TRUE(Invoke_Application_Internal_ApplicationWantsToQuit(nullptr));
    // Both answers are tried, since a function that returned a constant would pass with one of
    // them.
    GetRecord().answer = false;
    EXPECT_FALSE(Invoke_Application_Internal_ApplicationWantsToQuit(nullptr));
    Invoke_Application_InvokeFocusChanged(true, nullptr);
    EXPECT_TRUE(GetRecord().lastBool);

    ScriptingObjectPtr system = Invoke_BuiltinRuntimeReflectionSystem_Internal_BuiltinRuntimeReflectionSystem_New(nullptr);
    ASSERT_NE(nullptr, system);
    Invoke_ScriptableRuntimeReflectionSystemSettings_set_Internal_ScriptableRuntimeReflectionSystemSettings_system(system, nullptr);
    // The object made by the first call is the very one the setter receives: pointers are
    // compared, not contents.
    EXPECT_EQ(reinterpret_cast<Tarnix::Object*>(system), GetRecord().lastObject);

    // The records stay where the caller keeps them.
    ScriptingTest::Vec3 context{}, output{};
    ScriptingObjectPtr group = NewObjectOf("TrelmEngine.Rendering", "BatchRendererGroup");
    Invoke_BatchRendererGroup_InvokeOnPerformCulling(group, &context, &output, nullptr);
    EXPECT_EQ(reinterpret_cast<Tarnix::Object*>(group), GetRecord().lastObject);
    // Comparing addresses catches a record that was copied on the way, which equal contents would
    // hide.
    EXPECT_EQ(&context, GetRecord().lastAddress);
    EXPECT_EQ(&output, GetRecord().lastSecondAddress);

    bool supported = false;
    Invoke_SupportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef(4, &supported, nullptr);
    EXPECT_EQ(4, GetRecord().lastInt);
    EXPECT_EQ(&supported, GetRecord().lastAddress);
    // It started as false, so the script method must have written through the pointer.
    EXPECT_TRUE(supported);
    EXPECT_EQ(0u, log.Count());
}

TEST_F(CoreScriptingInvokersTests, TheTickFlagIsTrueOnlyForOneAndIsReadBackAfterAnException)
{
    ScriptingObjectPtr wrapper = NewObjectOf("TrelmEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemWrapper");
    const struct
    {
        int32_t written;
        bool raise;
        // The value 2 shows that the flag is not a plain non-zero test. In the last case the
        // script writes 2 and then raises, and the result is still read back, as false.
        bool expected;
    } cases[] = { { 1, false, true }, { 0, false, false }, { 2, false, false }, { 1, true, true }, { 2, true, false } };
    for (const auto& c : cases)
    {
        CoreInvokerTest::ResetRecord();
        GetRecord().written = c.written;
        GetRecord().raise = c.raise;
        // Without this a raising script would leave before writing, and the two raising cases
        // would not show what is read back.
        GetRecord().writeBeforeRaising = true;
        ScriptingExceptionPtr exception = nullptr;
        // Starts as the opposite of the expected value, so a call that leaves the flag alone
        // fails. For { 1, true, true } it starts false and must end true despite the exception.
        bool changed = !c.expected;
        Invoke_ScriptableRuntimeReflectionSystemWrapper_Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(wrapper, &changed, &exception);
        EXPECT_EQ(c.expected, changed) << c.written << " raise " << c.raise;
        EXPECT_EQ(reinterpret_cast<Tarnix::Object*>(wrapper), GetRecord().lastObject);
    }
}

TEST_F(CoreScriptingInvokersTests, ABakeQueryThatRaisesBeforeAnsweringLeavesTheCallersBool)
{
    // Both starting values are needed: a function that cleared the bool on failure would pass with
    // false alone, and one that set it would pass with true alone.
    for (bool before : { false, true })
    {
        GetRecord().raise = true;
        bool answer = before;
        ScriptingExceptionPtr exception = nullptr;
        Invoke_SupportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef(1, &answer, &exception);
        EXPECT_NE(nullptr, exception);
        EXPECT_EQ(before, answer);
    }
}

TEST_F(CoreScriptingInvokersTests, TheDebugHandlerDecidesAndItsOwnExceptionIsLoggedOnceWithoutRecursion)
{
    ScriptingExceptionPtr original = Scripting::CreateInvalidOperationException("the original");
    // A reference to the shared object, so each change below takes effect on the next handler
    // call.
    ScriptingTest::ScriptSide& side = ScriptingTest::GetScriptSide();

    side.handler = ScriptingTest::Behaviour::Accept;
    {
        TestLogCapture log;
        EXPECT_TRUE(Invoke_Debug_CallOverridenDebugHandler(reinterpret_cast<ScriptingObjectPtr>(original), nullptr, nullptr));
        // Taken by the handler: the engine logs nothing of it.
        Scripting::LogException(original, 0, nullptr, true);
        EXPECT_EQ(0u, log.Count());
    }

    side.handler = ScriptingTest::Behaviour::Throw;
    side.handlerCalls = 0;
    {
        TestLogCapture log;
        ScriptingExceptionPtr raised = nullptr;
        // The false comes from the handler's exception here, not from an answer, and the filled
        // slot is what shows it.
        EXPECT_FALSE(Invoke_Debug_CallOverridenDebugHandler(reinterpret_cast<ScriptingObjectPtr>(original), nullptr, &raised));
        EXPECT_NE(nullptr, raised);
        EXPECT_EQ(0u, log.Count());
    }
    {
        // Through the engine's own logging: the handler is asked once, its exception is logged
        // once (nested, not handed to the handler again), then the original.
        TestLogCapture log;
        // The direct call above also counted, so the counter goes back to zero before the engine's
        // own path is measured.
        side.handlerCalls = 0;
        Scripting::LogException(original, 0, nullptr, true);
        EXPECT_EQ(1, side.handlerCalls);
        // An assertion that stops the test, because the next two checks index into the messages.
        ASSERT_EQ(2u, log.Count());
        EXPECT_EQ("the handler fails", log.Messages()[0]);
        EXPECT_EQ("Failure: the original", log.Messages()[1]);
    }
}
