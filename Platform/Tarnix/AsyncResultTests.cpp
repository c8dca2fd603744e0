// Delegates' asynchronous calls on the runtime's thread pool: the result and the exception
// reach EndInvoke, value arguments are copied when the call is queued, the callback runs after
// completion on an attached pool thread (EndInvoke inside it does not wait), EndInvoke's
// refusals, a raising callback reaches the unhandled-exception handlers, the pool never runs
// more than its bound and drains what is queued when it shuts down. Every wait is under a
// watchdog.
#include "Platform/Tarnix/Action.h"
#include "Platform/Tarnix/ActionImpl.h"
#include "Platform/Tarnix/AppDomain.h"
#include "Platform/Tarnix/AsyncResult.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Monitor.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Named, not anonymous: test files are compiled together.
namespace AsyncResultTesting
{
using namespace Tarnix;

// int (int value)
class IntCall : public MulticastDelegate
{
    TARNIX_CLASS(IntCall, MulticastDelegate)
};
// string (string text, int count)
class TextCall : public MulticastDelegate
{
    TARNIX_CLASS(TextCall, MulticastDelegate)
};
// void (ref int value)
class RefCall : public MulticastDelegate
{
    TARNIX_CLASS(RefCall, MulticastDelegate)
};

// The calls' bodies, and what they saw.
struct Calls : public Object
{
    TARNIX_CLASS(Calls, Object)
public:
    static int32_t Twice(int32_t value)
    {
        Record(value);
        return value * 2;
    }
    static int32_t Plus(int32_t value)
    {
        Record(value + 1000);
        return value + 1;
    }
    static int32_t Fails(int32_t) { RaiseNew(ArgumentException::StaticClass(), "the call failed"); }
    // Waits until the test opens the gate.
    static int32_t Gated(int32_t value)
    {
        {
            std::unique_lock<std::mutex> lock(s_GateLock);
            ++s_AtGate;
            s_GateChanged.notify_all();
            s_GateChanged.wait(lock, [] { return s_GateOpen; });
            --s_AtGate;
        }
        return value;
    }
    static String* Repeat(String* text, int32_t count)
    {
        std::string out;
        for (int32_t i = 0; i < count; ++i)
            out += TarnixTest::ToUtf8(text);
        return String::New(out.c_str());
    }
    static void Increment(int32_t& value) { ++value; }
    // 1 when the pool let its own thread shut it down.
    static int32_t ShutsDown(int32_t) { return ShutdownThreadPool() ? 1 : 0; }

    // The callback: what it saw of the result, on which thread; optionally ends the call itself.
    static void Finished(AsyncResult* result)
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        s_CallbackCompleted.push_back(result->GetIsCompleted());
        s_CallbackAttached.push_back(IsCurrentThreadAttached() && !IsMainThread());
        s_CallbackState.push_back(result->GetAsyncState());
        if (result->GetAsyncState() == s_EndInsideCallback && s_EndInsideCallback != nullptr)
            s_EndedInside = UnboxAs<int32_t>(result->GetAsyncDelegate()->EndInvoke(result));
    }
    static void FinishedAndRaises(AsyncResult*) { RaiseNew(InvalidOperationException::StaticClass(), "the callback failed"); }
    static void Unhandled(Object*, UnhandledExceptionEventArgs* arguments)
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        s_Unhandled.push_back(arguments->GetExceptionObject());
    }

    static void Record(int32_t value)
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        s_Seen.push_back(value);
    }
    static void Reset()
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        s_Seen.clear();
        s_CallbackCompleted.clear();
        s_CallbackAttached.clear();
        s_CallbackState.clear();
        s_Unhandled.clear();
        s_EndInsideCallback = nullptr;
        s_EndedInside = 0;
    }

    static inline std::mutex s_Lock;
    static inline std::vector<int32_t> s_Seen;
    static inline std::vector<bool> s_CallbackCompleted;
    static inline std::vector<bool> s_CallbackAttached;
    // Only compared, never dereferenced: the tests keep the objects on their stacks.
    static inline std::vector<void*> s_CallbackState;
    static inline std::vector<void*> s_Unhandled;
    static inline Object* s_EndInsideCallback = nullptr;
    static inline int32_t s_EndedInside = 0;

    static inline std::mutex s_GateLock;
    static inline std::condition_variable s_GateChanged;
    static inline int32_t s_AtGate = 0;
    static inline bool s_GateOpen = false;
};

void Register()
{
    static const bool s_Registered = [] {
        Image* image = Image::Create("AsyncResultTests.dll");
        constexpr uint32_t kDelegate = TypeAttributes::Public | TypeAttributes::Sealed;
        ClassBuilder<IntCall>(image, "Tests", "IntCall", kDelegate);
        ClassBuilder<TextCall>(image, "Tests", "TextCall", kDelegate);
        ClassBuilder<RefCall>(image, "Tests", "RefCall", kDelegate);
        ClassBuilder<Calls>(image, "Tests", "Calls")
            .Method("Twice", &Calls::Twice)
            .Method("Plus", &Calls::Plus)
            .Method("Fails", &Calls::Fails)
            .Method("Gated", &Calls::Gated)
            .Method("Repeat", &Calls::Repeat)
            .Method("Increment", &Calls::Increment)
            .Method("ShutsDown", &Calls::ShutsDown)
            .Method("Record", &Calls::Record)
            .Method("Finished", &Calls::Finished)
            .Method("FinishedAndRaises", &Calls::FinishedAndRaises)
            .Method("Unhandled", &Calls::Unhandled);
        return true;
    }();
    (void)s_Registered;
}

template<class D>
D* Bind(const char* method, int32_t parameters)
{
    Register();
    return static_cast<D*>(Delegate::Create(D::StaticClass(), nullptr, Calls::StaticClass()->FindOwnMethod(method, parameters)));
}

AsyncCallback* Callback(const char* method = "Finished")
{
    return Bind<AsyncCallback>(method, 1);
}

AsyncResult* Begin(MulticastDelegate* call, int32_t value, AsyncCallback* callback = nullptr, Object* state = nullptr)
{
    void* arguments[] = {&value};
    return call->BeginInvoke(arguments, callback, state);
}

std::string RaisedBy(const std::function<void()>& call)
{
    return TarnixTest::RaisedClassName(call);
}

TEST(AsyncResultTests, TheResultAndTheCopiedArgumentsReachEndInvokeAndTheCallbackRunsAfter)
{
    TarnixTest::Watchdog watchdog("asynchronous result");
    Calls::Reset();
    IntCall* twice = Bind<IntCall>("Twice", 1);
    Object* state = Box<int32_t>(7);
    int32_t value = 21;
    void* arguments[] = {&value};
    AsyncResult* result = twice->BeginInvoke(arguments, Callback(), state);
    value = 0; // the call got a copy
    ASSERT_NE(nullptr, result);
    EXPECT_FALSE(result->GetCompletedSynchronously());
    EXPECT_EQ(state, result->GetAsyncState());
    EXPECT_EQ(42, UnboxAs<int32_t>(twice->EndInvoke(result)));
    EXPECT_TRUE(result->GetIsCompleted());
    EXPECT_TRUE(result->GetEndInvokeCalled());

    // The callback may still be running after EndInvoke returned: the drain waits for it.
    ASSERT_TRUE(ShutdownThreadPool());
    std::lock_guard<std::mutex> lock(Calls::s_Lock);
    EXPECT_EQ(std::vector<int32_t>{21}, Calls::s_Seen);
    EXPECT_EQ(std::vector<bool>{true}, Calls::s_CallbackCompleted) << "completed before the callback";
    EXPECT_EQ(std::vector<bool>{true}, Calls::s_CallbackAttached) << "on an attached pool thread";
    EXPECT_EQ(std::vector<void*>{state}, Calls::s_CallbackState);

    // A reference result, with a reference and a value argument.
    TextCall* repeat = Bind<TextCall>("Repeat", 2);
    int32_t count = 3;
    void* textArguments[] = {String::New("ab"), &count};
    AsyncResult* text = repeat->BeginInvoke(textArguments, nullptr, nullptr);
    TarnixTest::CollectFully(); // the queued call's arguments survive a collection
    EXPECT_EQ("ababab", TarnixTest::ToUtf8(static_cast<String*>(repeat->EndInvoke(text))));
}

TEST(AsyncResultTests, ACombinedDelegateRunsEveryMemberAndAnswersTheLastResult)
{
    TarnixTest::Watchdog watchdog("asynchronous invocation list");
    Calls::Reset();
    auto* both = static_cast<IntCall*>(MulticastDelegate::Combine(Bind<IntCall>("Twice", 1), Bind<IntCall>("Plus", 1)));
    EXPECT_EQ(6, UnboxAs<int32_t>(both->EndInvoke(Begin(both, 5))));
    std::lock_guard<std::mutex> lock(Calls::s_Lock);
    EXPECT_EQ((std::vector<int32_t>{5, 1005}), Calls::s_Seen);
}

TEST(AsyncResultTests, EndInvokeRaisesTheCallsOwnExceptionAndRefusesMisuse)
{
    TarnixTest::Watchdog watchdog("asynchronous refusals");
    Calls::Reset();
    IntCall* fails = Bind<IntCall>("Fails", 1);
    AsyncResult* failed = Begin(fails, 1, Callback());
    Exception* raised = nullptr;
    try
    {
        fails->EndInvoke(failed);
    }
    catch (const ManagedException& e)
    {
        raised = e.GetException();
    }
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ(ArgumentException::StaticClass(), raised->GetClass());
    EXPECT_EQ(static_cast<Object*>(raised), static_cast<Object*>(failed->m_Exception)) << "the call's own exception object";

    IntCall* twice = Bind<IntCall>("Twice", 1);
    AsyncResult* other = Begin(twice, 2);
    const struct
    {
        const char* what;
        std::function<void()> call;
        const char* raises;
    } cases[] = {
        {"a null result", [&] { twice->EndInvoke(nullptr); }, "System.ArgumentNullException"},
        {"another delegate's result", [&] { fails->EndInvoke(other); }, "System.InvalidOperationException"},
        {"the first EndInvoke", [&] { twice->EndInvoke(other); }, ""},
        {"a second EndInvoke", [&] { twice->EndInvoke(other); }, "System.InvalidOperationException"},
        {"a by-reference parameter", [&] { Begin(Bind<RefCall>("Increment", 1), 1); }, "System.NotSupportedException"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.raises, RaisedBy(c.call)) << c.what;
    ASSERT_TRUE(ShutdownThreadPool());
    std::lock_guard<std::mutex> lock(Calls::s_Lock);
    EXPECT_EQ(std::vector<bool>{true}, Calls::s_CallbackCompleted) << "the callback ran after the failed call too";
}

// EndInvoke from inside the callback answers at once; a callback that raises reaches the
// domain's unhandled-exception handlers and the log, and the pool goes on with the next call.
TEST(AsyncResultTests, CallbacksMayEndTheirCallAndWhatTheyRaiseIsReported)
{
    TarnixTest::Watchdog watchdog("asynchronous callbacks");
    Calls::Reset();
    IntCall* twice = Bind<IntCall>("Twice", 1);
    Object* endInside = Box<int32_t>(1);
    Calls::s_EndInsideCallback = endInside;
    Begin(twice, 4, Callback(), endInside);

    auto* handler = static_cast<UnhandledExceptionEventHandler*>(
        Delegate::Create(UnhandledExceptionEventHandler::StaticClass(), nullptr, Calls::StaticClass()->FindOwnMethod("Unhandled", 2)));
    AppDomain::GetCurrentDomain()->AddUnhandledException(handler);
    TarnixTest::LogCapture log;
    AsyncResult* raising = Begin(twice, 5, Callback("FinishedAndRaises"));
    EXPECT_EQ(10, UnboxAs<int32_t>(twice->EndInvoke(raising)));
    EXPECT_EQ(12, UnboxAs<int32_t>(twice->EndInvoke(Begin(twice, 6))));
    ASSERT_TRUE(ShutdownThreadPool());
    AppDomain::GetCurrentDomain()->RemoveUnhandledException(handler);

    EXPECT_TRUE(log.Contains("the callback of an asynchronous call raised System.InvalidOperationException"));
    std::lock_guard<std::mutex> lock(Calls::s_Lock);
    EXPECT_EQ(8, Calls::s_EndedInside);
    ASSERT_EQ(1u, Calls::s_Unhandled.size());
}

// The pool runs at most its bound of threads; at shut-down it runs everything queued before its
// threads end, refuses to be shut down from its own thread, and starts again for later work.
TEST(AsyncResultTests, ThePoolIsBoundedAndDrainsItsWorkAtShutDown)
{
    TarnixTest::Watchdog watchdog("thread pool drain");
    Calls::Reset();
    {
        std::lock_guard<std::mutex> lock(Calls::s_GateLock);
        Calls::s_GateOpen = false;
    }
    IntCall* gated = Bind<IntCall>("Gated", 1);
    constexpr int32_t kCalls = 12;
    ArrayOf<AsyncResult*>* results = ArrayOf<AsyncResult*>::New(kCalls);
    for (int32_t i = 0; i < kCalls; ++i)
        Collector::StoreReference(&results->Data()[i], Begin(gated, i));
    {
        std::unique_lock<std::mutex> lock(Calls::s_GateLock);
        Calls::s_GateChanged.wait(lock, [] { return Calls::s_AtGate == kThreadPoolWorkers; });
    }
    EXPECT_EQ(kThreadPoolWorkers, GetThreadPoolWorkerCount());

    std::atomic<bool> closed{false};
    std::thread closer([&] {
        AttachCurrentThread(GetDomain());
        EXPECT_TRUE(ShutdownThreadPool());
        closed = true;
        DetachCurrentThread();
    });
    EXPECT_FALSE(closed.load()) << "the drain waits for the queued calls";
    {
        std::lock_guard<std::mutex> lock(Calls::s_GateLock);
        Calls::s_GateOpen = true;
        Calls::s_GateChanged.notify_all();
    }
    closer.join();
    for (int32_t i = 0; i < kCalls; ++i)
        EXPECT_TRUE(results->Data()[i]->GetIsCompleted()) << i;
    EXPECT_EQ(0, GetThreadPoolWorkerCount());

    // From a pool thread the shut-down is refused; later work starts the pool again.
    IntCall* shutsDown = Bind<IntCall>("ShutsDown", 1);
    EXPECT_EQ(0, UnboxAs<int32_t>(shutsDown->EndInvoke(Begin(shutsDown, 0))));
    ASSERT_TRUE(ShutdownThreadPool());
}

TEST(AsyncResultTests, TheClassLibrarysActionsBeginAndEndTheirCalls)
{
    TarnixTest::Watchdog watchdog("asynchronous actions");
    Calls::Reset();
    Register();
    auto* record = static_cast<ActionOf<int32_t>*>(
        Delegate::Create(ActionOf<int32_t>::StaticClass(), nullptr, Calls::StaticClass()->FindOwnMethod("Record", 1)));
    record->EndInvoke(record->BeginInvoke(9, nullptr, nullptr));
    EXPECT_NE(nullptr, ActionOf<int32_t>::StaticClass()->FindOwnMethod("BeginInvoke", 3));
    EXPECT_NE(nullptr, Action::StaticClass()->FindOwnMethod("EndInvoke", 1));
    std::lock_guard<std::mutex> lock(Calls::s_Lock);
    EXPECT_EQ(std::vector<int32_t>{9}, Calls::s_Seen);
}
} // namespace AsyncResultTesting
