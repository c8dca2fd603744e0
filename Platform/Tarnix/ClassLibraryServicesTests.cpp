// Pending metadata, the domain's unhandled-exception event and the synchronisation classes.
#include "Platform/Tarnix/AppDomain.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/PendingMetadata.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace Tarnix;

namespace
{
// Static handlers that tests bind to delegates; what they saw is left in statics shared by the
// tests in this file. A test sets s_Calls to zero before the step it counts, because nothing here
// resets it automatically.
class DomainWatcher : public Object
{
    TARNIX_CLASS(DomainWatcher, Object)

public:
    static void OnUnhandled(Object* sender, UnhandledExceptionEventArgs* arguments)
    {
        ++s_Calls;
        s_Sender = sender;
        s_Seen = arguments->GetExceptionObject();
    }
    static void OnUnhandledThrowing(Object*, UnhandledExceptionEventArgs*)
    {
        // Counted before the throw, so a test can still tell how often the handler ran although no
        // call returns normally.
        ++s_Calls;
        throw std::runtime_error("handler failure");
    }
    static void Count(Object* state)
    {
        ++s_Calls;
        s_Seen = state;
    }
    static inline int s_Calls = 0;
    static inline Object* s_Sender = nullptr;
    static inline Object* s_Seen = nullptr;
};

// Its finaliser fails: the exception escapes all script code.
class FailingMortal : public Object
{
    TARNIX_CLASS(FailingMortal, Object)

public:
    void Finalize() { RaiseNew(InvalidOperationException::StaticClass(), "finaliser failed"); }
};

// Its finaliser fails in native code, with a C++ exception and with something that is none.
class ThrowingMortal : public Object
{
    TARNIX_CLASS(ThrowingMortal, Object)

public:
    void Finalize()
    {
        // Odd runs throw the std::runtime_error and even runs throw the int. Counting from zero,
        // run 1 gives 1 % 2 = 1 and throws "native failure", while run 2 gives 0 and throws 7, so
        // two finalised objects are enough to exercise both kinds.
        if (++s_Runs % 2 == 0)
            throw 7;
        throw std::runtime_error("native failure");
    }
    static inline int s_Runs = 0;
};

// Registers the three test classes on the first call and returns the same image afterwards, since
// the static's initialiser runs once. Helpers call it before they use StaticClass() of a test
// class, so tests don't depend on the order they run in.
Image* ServicesImage()
{
    static Image* const s_Image = [] {
        Image* image = Image::Create("ClassLibraryServices.dll");
        // The names given here are the ones DelegateTo looks up, so a renamed handler must be
        // changed in both places.
        ClassBuilder<DomainWatcher>(image, "Tests", "DomainWatcher")
            .Method("OnUnhandled", &DomainWatcher::OnUnhandled)
            .Method("OnUnhandledThrowing", &DomainWatcher::OnUnhandledThrowing)
            .Method("Count", &DomainWatcher::Count);
        ClassBuilder<FailingMortal>(image, "Tests", "FailingMortal").Finalizer<&FailingMortal::Finalize>();
        ClassBuilder<ThrowingMortal>(image, "Tests", "ThrowingMortal").Finalizer<&ThrowingMortal::Finalize>();
        return image;
    }();
    return s_Image;
}

// Binds a DomainWatcher method, found by its registered name, to a delegate of type D. The target
// is null because the handlers are static. The same -1 finds handlers with one and with two
// parameters, so the name alone selects the method.
template<class D>
D* DelegateTo(const char* method)
{
    ServicesImage();
    return static_cast<D*>(Delegate::Create(D::StaticClass(), nullptr, DomainWatcher::StaticClass()->FindOwnMethod(method, -1)));
}
} // namespace

TEST(PendingMetadataTests, PendingClassesAreFoundAndRefuseInstancesAndPendingMethodsRaiseWithTheirName)
{
    Image* image = ServicesImage();
    Class* outer = RegisterPendingClass(image, "Tests.Loop", "Phase", Object::StaticClass());
    // The slash makes Step a nested class of Phase, so Phase has to be registered first;
    // "Missing/Step" below has no such outer class and gets null.
    Class* inner = RegisterPendingClass(image, "Tests.Loop", "Phase/Step", Object::StaticClass());
    // An interface may be registered without a parent. The same null parent is refused for
    // "Orphan" below, which doesn't ask for the interface kind.
    Class* receiver = RegisterPendingClass(image, "Tests", "IReceiver", nullptr, PendingKind::Interface);
    ASSERT_NE(nullptr, outer);
    ASSERT_NE(nullptr, inner);
    ASSERT_NE(nullptr, receiver);
    EXPECT_EQ(outer, image->FindClass("Tests.Loop", "Phase"));
    EXPECT_EQ(inner, image->FindClass("Tests.Loop", "Phase/Step"));
    EXPECT_EQ(outer, inner->GetDeclaringClass());
    EXPECT_TRUE(receiver->IsInterface());
    {
        TarnixTest::LogCapture log;
        EXPECT_EQ(nullptr, outer->NewObject());
        EXPECT_TRUE(log.Contains("cannot create an instance of Tests.Loop.Phase"));
        EXPECT_EQ(nullptr, RegisterPendingClass(image, "Tests.Loop", "Missing/Step", Object::StaticClass()));
        EXPECT_EQ(nullptr, RegisterPendingClass(image, "Tests", "Orphan", nullptr));
    }

    const Method* step = RegisterPendingMethod(inner, "Run");
    ASSERT_NE(nullptr, step);
    EXPECT_TRUE(step->IsStatic());
    Exception* raised = nullptr;
    // The placeholder is static, so no target is passed. The failure comes back through the last
    // argument with a null result, not as a C++ exception in the test.
    EXPECT_EQ(nullptr, Invoke(step, nullptr, nullptr, &raised));
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ(NotImplementedException::StaticClass(), raised->GetClass());
    EXPECT_EQ("Tests.Loop.Phase/Step::Run is not implemented yet", TarnixTest::ToUtf8(raised->GetMessage()));

    const Method* receive = RegisterPendingMethod(receiver, "Receive");
    ASSERT_NE(nullptr, receive);
    EXPECT_FALSE(receive->IsStatic());
    EXPECT_EQ(nullptr, receive->GetInvoker()); // an interface method has no body

    // Only the raising placeholder counts: an implementation of a pending interface is real.
    EXPECT_TRUE(IsPlaceholderMethod(step));
    // A missing invoker is not what marks a placeholder: this method has none and still doesn't
    // count.
    EXPECT_FALSE(IsPlaceholderMethod(receive));
    EXPECT_FALSE(IsPlaceholderMethod(DomainWatcher::StaticClass()->FindOwnMethod("OnUnhandled", -1)));
    EXPECT_FALSE(IsPlaceholderMethod(nullptr));
}

TEST(AppDomainTests, TheUnhandledExceptionEventCallsEachSubscriptionWithTheException)
{
    AppDomain* domain = AppDomain::GetCurrentDomain();
    ASSERT_NE(nullptr, domain);
    EXPECT_EQ(domain, AppDomain::GetCurrentDomain());
    Exception* failure = Exception::FromName("System", "InvalidOperationException", "escaped");
    DomainWatcher::s_Calls = 0;
    // With no subscriber the call answers false, which tells the caller that no handler took the
    // exception.
    EXPECT_FALSE(AppDomain::RaiseUnhandledException(failure));

    auto* handler = DelegateTo<UnhandledExceptionEventHandler>("OnUnhandled");
    ASSERT_NE(nullptr, handler);
    domain->AddUnhandledException(handler);
    // Subscribing the same delegate again is not merged with the first: one raise then makes two
    // calls, hence the count of 2 below.
    domain->AddUnhandledException(handler);
    EXPECT_TRUE(AppDomain::RaiseUnhandledException(failure));
    EXPECT_EQ(2, DomainWatcher::s_Calls);
    EXPECT_EQ(domain, DomainWatcher::s_Sender);
    EXPECT_EQ(static_cast<Object*>(failure), DomainWatcher::s_Seen);

    // One removal for each of the two subscriptions. The domain object is shared by the whole
    // process, so a handler left behind would also run in later tests.
    domain->RemoveUnhandledException(handler);
    domain->RemoveUnhandledException(handler);
    DomainWatcher::s_Calls = 0;
    EXPECT_FALSE(AppDomain::RaiseUnhandledException(failure));
    EXPECT_EQ(0, DomainWatcher::s_Calls);
}

// Objects of a finalisable class, made in a frame of their own so none stays on the stack.
template<class Mortal>
static __attribute__((noinline)) void MakeMortals(int count)
{
    ServicesImage();
    for (int i = 0; i < count; ++i)
        Mortal::StaticClass()->NewObject();
}

// Fifty failing finalisers run with the named watcher method handling the unhandled-exception
// event: the run logs the expected line and the handler sees most of them.
static void RunFailingFinalisersHandledBy(const char* handlerMethod, const char* expectedLogLine)
{
    // Runs finalisers left over from earlier work before the handler is subscribed and the counter
    // cleared, so they add nothing to this run's count.
    Finalizers::RunPending();
    auto* handler = DelegateTo<UnhandledExceptionEventHandler>(handlerMethod);
    AppDomain::GetCurrentDomain()->AddUnhandledException(handler);
    DomainWatcher::s_Calls = 0;
    MakeMortals<FailingMortal>(50);
    // The objects must be found dead before RunPending has anything to run, so the collection
    // comes between making them and the log capture.
    TarnixTest::CollectFully();
    {
        TarnixTest::LogCapture log;
        EXPECT_GT(Finalizers::RunPending(), 0);
        EXPECT_TRUE(log.Contains(expectedLogLine));
    }
    EXPECT_GT(DomainWatcher::s_Calls, 25) << "most of 50 dead objects (the stack scan may keep a few)";
    // The checks above are EXPECTs, which carry on after a failure, so this removal is reached
    // even when one of them fails.
    AppDomain::GetCurrentDomain()->RemoveUnhandledException(handler);
}

TEST(AppDomainTests, AFinalisersExceptionReachesTheUnhandledExceptionEvent)
{
    RunFailingFinalisersHandledBy("OnUnhandled", "the finaliser of Tests.FailingMortal raised System.InvalidOperationException");
    // The helper leaves the exception in s_Seen; a null there ends the test before the next line
    // dereferences it.
    ASSERT_NE(nullptr, DomainWatcher::s_Seen);
    EXPECT_EQ(InvalidOperationException::StaticClass(), DomainWatcher::s_Seen->GetClass());
}

// A handler of the event the finaliser's exception raises is a call out too: what it throws is
// logged and the other finalisers run, nothing unwinds through the collector.
TEST(AppDomainTests, AnUnhandledExceptionHandlerThrowingForAFinaliserIsLogged)
{
    RunFailingFinalisersHandledBy("OnUnhandledThrowing", "an unhandled-exception handler threw for the finaliser of Tests.FailingMortal");
}

// Any C++ exception from a finaliser is logged and the collector goes on with the others: none
// may unwind through the collector's C code.
TEST(AppDomainTests, AFinaliserThrowingAnyCppExceptionIsLoggedAndTheOthersRun)
{
    Finalizers::RunPending();
    // Starting from zero fixes which run throws what; more than 25 runs then cover both kinds, so
    // both log lines are expected.
    ThrowingMortal::s_Runs = 0;
    MakeMortals<ThrowingMortal>(50);
    TarnixTest::CollectFully();
    TarnixTest::LogCapture log;
    EXPECT_GT(Finalizers::RunPending(), 0);
    EXPECT_GT(ThrowingMortal::s_Runs, 25) << "most of 50 dead objects (the stack scan may keep a few)";
    EXPECT_TRUE(log.Contains("the finaliser of Tests.ThrowingMortal failed: native failure"));
    EXPECT_TRUE(log.Contains("the finaliser of Tests.ThrowingMortal threw a C++ exception"));
}

TEST(SynchronizationContextTests, EachAttachedThreadHasItsOwnCurrentContext)
{
    EXPECT_EQ(nullptr, SynchronizationContext::GetCurrent());
    auto* context = static_cast<SynchronizationContext*>(SynchronizationContext::StaticClass()->NewObject());
    SynchronizationContext::SetSynchronizationContext(context);
    EXPECT_EQ(context, SynchronizationContext::GetCurrent());

    // Starts at -1 so that a thread which never got to the check differs from one that saw no
    // context (0) or saw one (1).
    std::atomic<int> otherSaw{-1};
    std::thread other([&] {
        // The runtime is used only between attach and detach. The result is handed over in the
        // atomic and checked after the join.
        AttachCurrentThread(GetDomain());
        otherSaw = SynchronizationContext::GetCurrent() == nullptr ? 0 : 1;
        DetachCurrentThread();
    });
    other.join();
    EXPECT_EQ(0, otherSaw.load());

    // The base context runs sent work at once and has nowhere to post to.
    auto* count = DelegateTo<SendOrPostCallback>("Count");
    DomainWatcher::s_Calls = 0;
    // The context doubles as the state argument, so s_Seen shows that Send passes its state
    // through to the callback.
    context->Send(count, context);
    EXPECT_EQ(1, DomainWatcher::s_Calls);
    EXPECT_EQ(context, DomainWatcher::s_Seen);
    EXPECT_THROW(context->Post(count, nullptr), ManagedException);
    EXPECT_THROW(context->Send(nullptr, nullptr), ManagedException);
    // Clears this thread's context again, since the test itself begins by expecting none.
    SynchronizationContext::SetSynchronizationContext(nullptr);
    EXPECT_EQ(nullptr, SynchronizationContext::GetCurrent());
}

TEST(SynchronizationContextTests, AManualResetEventReleasesItsWaiterOnceSet)
{
    // WaitOne is called without a timeout, so a waiter that is never released would otherwise
    // block the join for good.
    TarnixTest::Watchdog watchdog("the event waiter", 30);
    ManualResetEvent* event = ManualResetEvent::New(false);
    ASSERT_NE(nullptr, event);
    std::atomic<bool> released{false};
    std::thread waiter([&] {
        AttachCurrentThread(GetDomain());
        event->WaitOne();
        released = true;
        DetachCurrentThread();
    });
    // Gives the waiter time to reach WaitOne. If it is slower than 20 ms, released is still false,
    // so a late start can't fail the next check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(released.load());
    event->Set();
    waiter.join();
    EXPECT_TRUE(released.load());
    // The waiter has already been released by the same Set, so this second wait would block if one
    // release used the signal up.
    EXPECT_TRUE(event->WaitOne()); // stays set
}
