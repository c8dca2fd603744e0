/*
 * Checks how an invocation finds its method, calls it and reports failure, using small script
 * classes from the test support. The cases build invocations from a class, an object or names, and
 * the log capture counts the errors and exceptions reported on the way.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Platform/Tarnix/GameImage.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

using namespace ScriptingTest;

TEST(ScriptingInvocationTests, CheckRefusesANullMethodWithAnErrorAndAMismatchSilently)
{
    TestLogCapture log;
    ScriptingInvocation missing(Derived::StaticClass(), "NoSuchMethod");
    EXPECT_FALSE(missing.Check());
    EXPECT_EQ(nullptr, missing.InvokeChecked());
    EXPECT_EQ(nullptr, missing.Invoke());
    // One error from each of the three calls: InvokeChecked stops at Check and doesn't go on to
    // Invoke, which would have logged a second one.
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("Failed to call function because it was null", log.Messages()[0]);
    EXPECT_EQ("Failed to call function because it was null", log.Messages()[2]);

    // More parameters than arguments: the adjustment keeps the count and Check fails quietly.
    ScriptingInvocation twice(Derived::StaticClass(), "Twice");
    twice.AdjustArgumentsToMatchMethod();
    EXPECT_FALSE(twice.Check());
    EXPECT_EQ(3u, log.Count());
}

TEST(ScriptingInvocationTests, TypedInvokesAnswerTheResultOrTheirFailureValue)
{
    ScriptingInvocation twice(Derived::StaticClass(), "Twice");
    twice.AddInt(21);
    EXPECT_EQ(42, twice.InvokeInt());

    for (bool value : { false, true })
    {
        ScriptingInvocation negate(Derived::StaticClass(), "Not");
        negate.AddBoolean(value);
        EXPECT_EQ(!value, negate.InvokeBoolean());
    }

    TestLogCapture log;
    ScriptingInvocation thrower(Tarnix::kGameImageFileName, "Game", "Derived", "Throw");
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_FALSE(thrower.InvokeBoolean(&exception));
    EXPECT_NE(nullptr, exception);
    // The slot is optional: without it the exception is still logged, which makes the second
    // record, and the answer is 0.
    EXPECT_EQ(0, thrower.InvokeInt());
    EXPECT_EQ(2u, log.Count());

    // The class lookup fails first, and the constructor then leaves the method null without
    // searching for "Throw".
    ScriptingInvocation absent(Tarnix::kGameImageFileName, "Game", "NoSuchClass", "Throw");
    EXPECT_EQ(nullptr, absent.method);
}

TEST(ScriptingInvocationTests, InstanceCallsByNameSearchTheBaseClasses)
{
    ScriptingObjectPtr object = Scripting::InstantiateObject(Derived::StaticClass());
    ScriptingInvocation inBase(object, "OnlyInBase");
    ASSERT_NE(nullptr, inBase.method);
    EXPECT_EQ(Base::StaticClass(), Scripting::GetMethodClass(inBase.method));
    // A null target is allowed: the constructor skips the class lookup and the method stays null.
    EXPECT_EQ(nullptr, ScriptingInvocation(static_cast<ScriptingObjectPtr>(nullptr), "OnlyInBase").method);

    // Asks for the Pick with one parameter; a lookup by name alone would accept whatever parameter
    // count it met first.
    ScriptingInvocation pick(object, Scripting::FindMethod(Derived::StaticClass(), "Pick", 1));
    pick.AddInt(9);
    pick.Invoke();
    EXPECT_EQ(9, static_cast<Derived*>(object)->m_Value);
}

TEST(ScriptingInvocationTests, ConstructorsFromNativeCodeLogTheirExceptions)
{
    TestLogCapture log;
    ScriptingObjectPtr made = Scripting::InstantiateAndConstructLogged(Derived::StaticClass());
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(7, static_cast<Derived*>(made)->m_Value);
    EXPECT_EQ(0u, log.Count());

    EXPECT_NE(nullptr, Scripting::InstantiateAndConstructLogged(Faulty::StaticClass()));
    Scripting::RunDefaultConstructor(Scripting::InstantiateObject(Faulty::StaticClass()));
    Scripting::RunDefaultConstructor(nullptr);
    // One record from each Faulty constructor; the null object adds none.
    EXPECT_EQ(2u, log.Count());
}
