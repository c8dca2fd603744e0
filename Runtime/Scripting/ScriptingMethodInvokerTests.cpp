/*
 * Calls methods of a test script class through ScriptingMethodInvoker and checks what comes back.
 * The cases cover results by kind, the route an exception takes, the strict reading of
 * by-reference bools and the conversion of text. Each case builds its own ScriptingInvocation,
 * adds the arguments in order and then invokes it or looks at the arguments.
 */
#include "Runtime/Scripting/ScriptingMethodInvoker.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    ScriptingMethodPtr DerivedMethod(const char* name)
    {
        return Scripting::FindMethod(ScriptingTest::Derived::StaticClass(), name, -1);
    }
}

TEST(ScriptingMethodInvokerTests, ResultsByKind)
{
    ScriptingInvocation twice(DerivedMethod("Twice"));
    twice.AddInt(21);
    EXPECT_EQ(42, ScriptingMethodInvoker::InvokeInt(twice, nullptr));

    ScriptingInvocation negate(DerivedMethod("Not"));
    negate.AddBoolean(false);
    EXPECT_TRUE(ScriptingMethodInvoker::InvokeBoolean(negate, nullptr));
}

TEST(ScriptingMethodInvokerTests, ExceptionsGoToTheSlotOrTheLog)
{
    {
        // The capture lives only for its block, so each block counts its own log entries from
        // zero.
        TestLogCapture log;
        ScriptingInvocation invocation(DerivedMethod("Throw"));
        EXPECT_EQ(nullptr, ScriptingMethodInvoker::Invoke(invocation, nullptr));
        EXPECT_EQ(1u, log.Count()); // logged
    }
    {
        TestLogCapture log;
        // Passing a slot turns logging off for the call: the exception arrives here and the log
        // stays empty.
        ScriptingExceptionPtr exception = nullptr;
        ScriptingInvocation invocation(DerivedMethod("Throw"));
        EXPECT_EQ(nullptr, ScriptingMethodInvoker::Invoke(invocation, &exception));
        EXPECT_NE(nullptr, exception);
        EXPECT_EQ(0u, log.Count());
    }
    {
        // Int and bool calls fall back to 0 and false after an exception. Neither has a slot, so
        // the two calls leave two log entries.
        TestLogCapture log;
        ScriptingInvocation invocation(DerivedMethod("Throw"));
        EXPECT_EQ(0, ScriptingMethodInvoker::InvokeInt(invocation, nullptr));
        ScriptingInvocation again(DerivedMethod("Throw"));
        EXPECT_FALSE(ScriptingMethodInvoker::InvokeBoolean(again, nullptr));
        EXPECT_EQ(2u, log.Count());
    }
}

TEST(ScriptingMethodInvokerTests, AByReferenceBoolReadsTrueOnlyForOne)
{
    // The values 2 and 255 are the telling ones: both are non-zero, yet they must read as false.
    const struct
    {
        int32_t written;
        bool expected;
    } cases[] = { { 1, true }, { 0, false }, { 2, false }, { 255, false } };
    for (const auto& c : cases)
    {
        ScriptingInvocation invocation(DerivedMethod("WriteFlag"));
        // The flag is argument 0, which ReadBackBoolean reads below, and the value to write is
        // argument 1.
        invocation.AddBoolean(false);
        invocation.AddInt(c.written);
        ScriptingMethodInvoker::Invoke(invocation, nullptr);
        EXPECT_EQ(c.expected, ScriptingMethodInvoker::ReadBackBoolean(invocation, 0)) << c.written;
    }
}

TEST(ScriptingMethodInvokerTests, TextIsConvertedByItsLength)
{
    // The text's own length counts, not its first zero byte.
    core::string withZero("a\0b", 3);
    // The method is never run here; the invocation only serves to hold the converted argument.
    ScriptingInvocation invocation(DerivedMethod("Twice"));
    ScriptingMethodInvoker::AddText(invocation, withZero);
    ASSERT_EQ(1, invocation.GetCount());
    const core::string passed = Scripting::StringToCoreString(static_cast<ScriptingStringPtr>(invocation.GetArguments()[0]));
    // A conversion that stopped at the zero byte would give size 1 and lose the 'b'.
    ASSERT_EQ(3u, passed.size());
    EXPECT_EQ('b', passed.c_str()[2]);

    core::string shortText("hi"); // inline storage
    ScriptingInvocation second(DerivedMethod("Twice"));
    ScriptingMethodInvoker::AddText(second, shortText);
    EXPECT_STREQ("hi", Scripting::StringToCoreString(static_cast<ScriptingStringPtr>(second.GetArguments()[0])).c_str());
}
