/*
 * Registration works once per process, so RegisterListedInternalCalls does the binding and
 * registering and the tests look at what it left behind; it has to run before them. While it runs,
 * an observer records each name and function, and the outcomes of two refused bindings go into the
 * same static record. One test compares that record with the list, the other runs script code
 * through an unbound and a bound call.
 */
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/InternalCallList.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
    struct Seen
    {
        std::vector<std::string> names;
        std::vector<const void*> functions;
        bool unknownRefused = false;
        bool secondRefused = false;
    };
    Seen& GetSeen()
    {
        static Seen s_Seen;
        return s_Seen;
    }

    void Observe(const char* name, const void* function)
    {
        GetSeen().names.push_back(name);
        GetSeen().functions.push_back(function);
    }

    // The two functions return different values, so a result of 77 shows that the refused second
    // binding did not replace the first.
    int32_t NativeFrameCount() { return 77; }
    int32_t OtherFrameCount() { return 1; }

    // Call sites spell the name with "()" while the list leaves the parameter list out, so
    // get_time() has to resolve to the entry get_time.
    Tarnix::InternalCallSite<float()> s_Time("TrelmEngine.Time::get_time()");
    Tarnix::InternalCallSite<int32_t()> s_FrameCount("TrelmEngine.Time::get_frameCount()");

    // Script code that calls the two internal calls.
    class TimeCaller : public Tarnix::Object
    {
        TARNIX_CLASS(TimeCaller, Tarnix::Object)
    public:
        static float Time() { return s_Time(); }
        static int32_t FrameCount() { return s_FrameCount(); }
    };

    Tarnix::Class* TimeCallerClass()
    {
        // The class is built on the first call; after that StaticClass is no longer null and is
        // returned as it is.
        if (TimeCaller::StaticClass() == nullptr)
            Tarnix::ClassBuilder<TimeCaller>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "TimeCaller")
                .Method("Time", &TimeCaller::Time)
                .Method("FrameCount", &TimeCaller::FrameCount);
        return TimeCaller::StaticClass();
    }
}

namespace ScriptingTest
{
void RegisterListedInternalCalls()
{
    TestLogCapture log;
    // Added before registration starts, so that the first listed name is recorded too.
    AddInternalCallObserver(&Observe);
    BindInternalCall("TrelmEngine.Time::get_frameCount", reinterpret_cast<const void*>(&NativeFrameCount));
    GetSeen().secondRefused = !BindInternalCall("TrelmEngine.Time::get_frameCount", reinterpret_cast<const void*>(&OtherFrameCount));
    // The function is valid and registration has not begun, so the unlisted name is the one reason
    // left for a refusal.
    GetSeen().unknownRefused = !BindInternalCall("TrelmEngine.Time::get_nothing", reinterpret_cast<const void*>(&OtherFrameCount));
    RegisterAllInternalCalls();
    RegisterAllInternalCalls(); // once per process
}
} // namespace ScriptingTest

TEST(RegisterInternalCallsTests, ObserversSeeEveryListedNameOnceInListOrder)
{
    const Seen& seen = GetSeen();
    std::vector<std::string> listed;
    // Keeps entries whose function is the placeholder or NativeFrameCount, the two values this
    // registration can pass, so calls added elsewhere with functions of their own do not upset the
    // comparison.
    for (size_t i = 0; i < seen.names.size(); ++i)
        if (seen.functions[i] == GetNotImplementedInternalCall() || seen.functions[i] == reinterpret_cast<const void*>(&NativeFrameCount))
            listed.push_back(seen.names[i]);
    // Also shows that the second RegisterAllInternalCalls did nothing: a repeated pass would give
    // 1888 entries instead of 944.
    ASSERT_EQ(kInternalCallCount, listed.size());
    for (size_t i = 0; i < kInternalCallCount; ++i)
        ASSERT_EQ(kInternalCallNames[i], listed[i]) << i;
    // A set drops duplicates, so equal sizes mean that no name is listed twice.
    EXPECT_EQ(kInternalCallCount, std::set<std::string>(listed.begin(), listed.end()).size());
    EXPECT_EQ("Trelm.Collections.LowLevel.Unsafe.UnsafeUtility::Free", listed.front());
    EXPECT_EQ("TrelmEngineInternal.Input.NativeInputSystem::set_hasDeviceDiscoveredCallback", listed.back());
    // get_frameCount is the one successful binding; refused attempts are not counted.
    EXPECT_EQ(1u, GetBoundInternalCallCount());
    EXPECT_TRUE(seen.secondRefused);
    EXPECT_TRUE(seen.unknownRefused);

    TestLogCapture log;
    // get_time is listed and still unbound, so the refusal can come only from registration being
    // over.
    EXPECT_FALSE(BindInternalCall("TrelmEngine.Time::get_time", reinterpret_cast<const void*>(&OtherFrameCount)));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Internal call TrelmEngine.Time::get_time not bound: the internal calls are registered already", log.Messages()[0]);
}

TEST(RegisterInternalCallsTests, APlaceholderRaisesIntoTheSlotAndABoundCallRuns)
{
    Tarnix::Class* caller = TimeCallerClass();
    ASSERT_NE(nullptr, caller);

    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation time(Scripting::FindMethod(caller, "Time", 0));
    // The exception is expected here and is read from the slot, so it is not logged as well.
    time.logException = false;
    time.Invoke(&exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ(Tarnix::NotImplementedException::StaticClass(), Scripting::GetObjectClass(reinterpret_cast<ScriptingObjectPtr>(exception)));
    EXPECT_STREQ("TrelmEngine.Time::get_time is not implemented yet", Scripting::StringToCoreString(exception->GetMessage()).c_str());

    // Cleared so that the last check speaks for the second call alone.
    exception = nullptr;
    ScriptingInvocation frameCount(Scripting::FindMethod(caller, "FrameCount", 0));
    EXPECT_EQ(77, frameCount.InvokeInt(&exception));
    EXPECT_EQ(nullptr, exception);
}
