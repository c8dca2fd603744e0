/*
 * Checks the argument record largely by calling methods of a test class with it, so that a pointer
 * aimed at the wrong cell shows up as a wrong result. Copies, booleans written back, enums,
 * trimming to a method's parameters and the argument limit are each tested on their own. The
 * methods are invoked with a null target, so no object has to be made first.
 */
#include "Runtime/ScriptingBackend/ScriptCallArguments.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ScriptingTest;

namespace
{
    // Passes -1 where a parameter count would go, so one helper finds methods that differ in their
    // number of parameters.
    ScriptingMethodPtr DerivedMethod(const char* name) { return Scripting::FindMethod(Derived::StaticClass(), name, -1); }

    int32_t InvokeInt(ScriptingMethodPtr method, const ScriptCallArguments& arguments)
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = Scripting::InvokeMethod(method, nullptr, arguments, &exception, false);
        EXPECT_EQ(nullptr, exception);
        // A null result becomes -12345, which none of the tests expects, so it fails the
        // comparison instead of being unboxed.
        return result != nullptr ? *static_cast<int32_t*>(Scripting::Unbox(result)) : -12345;
    }
}

TEST(ScriptCallArgumentsTests, ACopyKeepsWorkingAfterItsSourceIsGone)
{
    // Made on the heap so that it can be destroyed before the calls; a copy that had kept the
    // source's pointers would then read freed memory.
    auto source = std::make_unique<ScriptCallArguments>();
    source->AddInt(21);
    ScriptCallArguments copy(*source);
    ScriptCallArguments assigned;
    // Gives the target an argument of its own, which the assignment must replace: the count
    // afterwards is 1, not 2.
    assigned.AddFloat(1.0f);
    assigned = *source;
    source.reset();
    EXPECT_EQ(42, InvokeInt(DerivedMethod("Twice"), copy));
    EXPECT_EQ(42, InvokeInt(DerivedMethod("Twice"), assigned));
    EXPECT_EQ(1, assigned.GetCount());
    auto& same = assigned;
    assigned = same; // self-assignment changes nothing
    EXPECT_EQ(42, InvokeInt(DerivedMethod("Twice"), assigned));
}

TEST(ScriptCallArgumentsTests, CopiesKeepEveryKind)
{
    int32_t outer = 0;
    ScriptCallArguments source;
    source.AddBoolean(true);
    source.AddEnum(3);
    source.AddInt64(-5);
    source.AddString("text");
    source.AddObject(nullptr);
    source.AddOutReference(&outer);
    ScriptCallArguments copy(source);
    ASSERT_EQ(6, copy.GetCount());
    // The codes in the order of the adds: boolean, enum, 64-bit integer, string, object, out
    // reference.
    const int codes[] = { 0, 8, 9, 4, 5, 12 };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(codes[i], copy.GetTypeAt(i));
        // The first three are held by value, so the copy must point at its own cells. The others
        // store the reference or address itself, which must be the same in both records, null
        // included.
        if (i != 0 && i != 1 && i != 2)
            EXPECT_EQ(source.GetArguments()[i], copy.GetArguments()[i]);
        else
            EXPECT_NE(source.GetArguments()[i], copy.GetArguments()[i]); // its own cell
    }
    EXPECT_TRUE(copy.GetBooleanAt(0));
}

TEST(ScriptCallArgumentsTests, BooleanWrittenBackReadsTrueOnlyForOne)
{
    // WriteFlag puts the number into the boolean's cell; 2 is the telling case, as it is not zero
    // and still must read as false.
    for (int written : { 0, 1, 2 })
    {
        SCOPED_TRACE(written);
        ScriptCallArguments arguments;
        arguments.AddBoolean(false);
        arguments.AddInt(written);
        ScriptingExceptionPtr exception = nullptr;
        Scripting::InvokeMethod(DerivedMethod("WriteFlag"), nullptr, arguments, &exception, false);
        EXPECT_EQ(nullptr, exception);
        EXPECT_EQ(written == 1, arguments.GetBooleanAt(0));
    }
}

TEST(ScriptCallArgumentsTests, EnumKeepsItsOwnCodeAndConvertsToItsParameter)
{
    ScriptCallArguments arguments;
    arguments.AddEnum(5);
    // An enum fills 4 bytes just as an int does, but keeps a separate type code.
    EXPECT_EQ(ScriptCallArguments::kEnum, arguments.GetTypeAt(0));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = Scripting::InvokeMethod(DerivedMethod("EnumValue"), nullptr, arguments, &exception, true);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(5, *static_cast<int32_t*>(Scripting::Unbox(result)));
}

TEST(ScriptCallArgumentsTests, AdjustDropsTrailingArgumentsOnly)
{
    ScriptCallArguments arguments;
    arguments.AddInt(1);
    arguments.AddInt(2);
    arguments.AdjustArgumentsToMatchMethod(DerivedMethod("Twice"));
    EXPECT_EQ(1, arguments.GetCount());
    EXPECT_TRUE(arguments.ParametersMatch(DerivedMethod("Twice")));
    // WriteFlag takes more parameters than the one argument left, so nothing is dropped or added
    // and the mismatch remains.
    arguments.AdjustArgumentsToMatchMethod(DerivedMethod("WriteFlag"));
    EXPECT_EQ(1, arguments.GetCount());
    EXPECT_FALSE(arguments.ParametersMatch(DerivedMethod("WriteFlag")));
}

TEST(ScriptCallArgumentsDeathTest, AThirteenthArgumentIsFatal)
{
    // In this style the child process runs the test again from the start instead of going on from
    // a fork of the current state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The loop makes 13 adds: the first 12 fill the slots, and the last finds m_Count at 12 and
    // ends in the fatal branch of Next.
    EXPECT_DEATH(
        {
            ScriptCallArguments arguments;
            for (int i = 0; i < ScriptCallArguments::kMaxArguments + 1; ++i)
                arguments.AddInt(i);
        },
        ""); // the fatal record goes to the console, not stderr
}
