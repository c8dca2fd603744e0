#include "Runtime/Scripting/ScriptingWrapper.h"

#include "Platform/Tarnix/Domain.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
    template<class T>
    T* Make() { return CreateObjectFromCode<T>(); }

    // Fails the test process instead of hanging CI when threads never finish.
    class Watchdog
    {
    public:
        explicit Watchdog(int seconds) : m_Thread([this, seconds] {
            // The limit covers the watchdog's whole lifetime, so a test that creates one before
            // its loop gives all rounds together that many seconds. The steady clock keeps changes
            // to the system time from shortening or stretching it.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (!m_Done.load())
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    fprintf(stderr, "watchdog: threads did not finish\n");
                    std::abort();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }) {}
        // The flag must be set before the join, or the join would wait until the deadline aborts
        // the process. The thread sees it after at most one sleep of about 5 ms.
        ~Watchdog() { m_Done = true; m_Thread.join(); }

    private:
        // Declared before m_Thread because members are initialized in declaration order, and the
        // thread reads this flag as soon as it starts.
        std::atomic<bool> m_Done{false};
        std::thread m_Thread;
    };
}

TEST(ScriptingWrapperTests, AnObjectHasOneWrapperThatLeadsBackToIt)
{
    ScriptedThing* thing = Make<ScriptedThing>();
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(thing);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(ScriptingTest::EngineObject::StaticClass(), wrapper->GetClass());
    // The second call is answered from the object's handle and allocates nothing.
    EXPECT_EQ(wrapper, Scripting::ScriptingWrapperFor(thing));
    EXPECT_EQ(thing, Scripting::GetNativePtrFromScriptWrapper(wrapper));
    EXPECT_EQ(thing->GetInstanceID(), Scripting::GetInstanceIDFromScriptWrapper(wrapper));
    EXPECT_EQ(ScriptingGCHandle::kStrong, thing->GetScriptHandle().GetWeakness());
    EXPECT_EQ(nullptr, Scripting::ScriptingWrapperFor(nullptr));
    EXPECT_EQ(0, Scripting::GetInstanceIDFromScriptWrapper(nullptr));
    Object::DestroyObject(thing);
}

TEST(ScriptingWrapperTests, WrapperClassComesFromTheNearestTypeThatHasOne)
{
    ScriptedChild* child = Make<ScriptedChild>();
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(child);
    ASSERT_NE(nullptr, wrapper);
    // The class is found by walking up the type's bases, so a derived object can share the wrapper
    // class of its base.
    EXPECT_EQ(ScriptingTest::EngineObject::StaticClass(), wrapper->GetClass());

    // Only the root type has an entry on the way up: no wrapper.
    UnscriptedThing* plain = Make<UnscriptedThing>();
    EXPECT_EQ(nullptr, Scripting::ScriptingWrapperFor(plain));
    // The refusal comes before any allocation or binding, so the object is left without a handle.
    EXPECT_FALSE(plain->GetScriptHandle().HasHandle());

    // An object that makes its own script instance gets no generic wrapper.
    SelfScriptedThing* self = Make<SelfScriptedThing>();
    EXPECT_EQ(nullptr, Scripting::ScriptingWrapperFor(self));
    EXPECT_FALSE(self->GetScriptHandle().HasHandle());

    Object::DestroyObject(child);
    Object::DestroyObject(plain);
    Object::DestroyObject(self);
}

TEST(ScriptingWrapperTests, ADestroyedObjectsWrapperReadsAsDestroyed)
{
    // Wrappers detach while a script manager exists; a stand-in fills its slot.
    UnscriptedThing* manager = Make<UnscriptedThing>();
    SetManagerBySlot(ManagerContext::kMonoManager, manager);
    ScriptedThing* thing = Make<ScriptedThing>();
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(thing);
    ASSERT_NE(nullptr, wrapper);
    Object::DestroyObject(thing);
    // The local still refers to the managed object, which outlives the native one; only the
    // pointer inside it has been cleared.
    EXPECT_EQ(nullptr, Scripting::GetNativePtrFromScriptWrapper(wrapper));
    EXPECT_EQ(0, Scripting::GetInstanceIDFromScriptWrapper(wrapper));
    SetManagerBySlot(ManagerContext::kMonoManager, nullptr);
    Object::DestroyObject(manager);
}

TEST(ScriptingWrapperTests, BindingAFreshWrapperToAWrappedObjectAnswersTheBoundOne)
{
    ScriptedThing* thing = Make<ScriptedThing>();
    ScriptingObjectPtr first = Scripting::ScriptingWrapperFor(thing);
    ScriptingObjectPtr fresh = Scripting::InstantiateObject(ScriptingTest::EngineObject::StaticClass());
    EXPECT_EQ(first, Scripting::CreateAndBindScriptWrapper(fresh, thing));
    // Binding returned early with the first wrapper, so the native pointer of the fresh one was
    // never written.
    EXPECT_EQ(nullptr, Scripting::GetNativePtrFromScriptWrapper(fresh));
    Object::DestroyObject(thing);
}

TEST(ScriptingWrapperTests, TwoThreadsWrappingOneObjectGetOneWrapper)
{
    Watchdog watchdog(60);
    for (int round = 0; round < 50; ++round)
    {
        ScriptedThing* thing = Make<ScriptedThing>();
        std::atomic<int> ready{0};
        std::atomic<ScriptingObjectPtr> seen[2] = {nullptr, nullptr};
        // The counter runs through the phases: each thread adds one, 2 lets both go on to wrap at
        // nearly the same moment, and the main thread stores 4 once it has compared the results.
        auto wrap = [&](int slot) {
            // Wrapping may allocate a managed object on this thread, so the thread joins the
            // runtime first and leaves it only after its last use of the wrapper.
            Tarnix::AttachCurrentThread(Tarnix::GetDomain());
            ready.fetch_add(1);
            while (ready.load() < 2)
                std::this_thread::yield();
            seen[slot] = Scripting::ScriptingWrapperFor(thing);
            // Compared below while this thread's stack still holds it; then dropped.
            while (ready.load() < 4)
                std::this_thread::yield();
            seen[slot] = nullptr;
            Tarnix::DetachCurrentThread();
        };
        std::thread a(wrap, 0);
        std::thread b(wrap, 1);
        // A null result would keep this loop spinning, so a failed wrap shows up as the watchdog's
        // abort and not as a failed expectation.
        while (seen[0].load() == nullptr || seen[1].load() == nullptr)
            std::this_thread::yield();
        EXPECT_EQ(seen[0].load(), seen[1].load());
        EXPECT_EQ(seen[0].load(), thing->GetScriptHandle().GetTarget());
        ready.store(4);
        a.join();
        b.join();
        // Destroyed only after both joins, when no other thread can still use the object.
        Object::DestroyObject(thing);
    }
}

namespace
{
    // Ignores which object and which event it was called for, so the destroy event counts like any
    // other.
    void CountEvent(void* userData, Object*, int) { ++*static_cast<int*>(userData); }
}

// One record beside the object holds its events and its wrapper's handle: the events outlive a
// detached wrapper, a new wrapper binds beside them, and destruction sends them and detaches it.
TEST(ScriptingWrapperTests, EventsOutliveTheWrapperBesideThem)
{
    UnscriptedThing* manager = Make<UnscriptedThing>();
    SetManagerBySlot(ManagerContext::kMonoManager, manager);
    ScriptedThing* thing = Make<ScriptedThing>();
    EXPECT_FALSE(thing->HasSideRecord());
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(thing);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_TRUE(thing->HasSideRecord());
    int calls = 0;
    Object::AddEvent(thing, &CountEvent, &calls);

    // Detaches the wrapper while the native object lives on: the handle goes and the wrapper's
    // native pointer is cleared, but the registered event stays.
    thing->SetCachedScriptingObject(nullptr);
    EXPECT_FALSE(thing->GetScriptHandle().HasHandle());
    EXPECT_EQ(nullptr, Scripting::GetNativePtrFromScriptWrapper(wrapper));
    Object::InvokeEvent(thing, kRendererBecameVisibleEvent);
    EXPECT_EQ(1, calls);

    // With the handle empty, the lookup finds no wrapper and a second one is allocated and bound.
    ScriptingObjectPtr again = Scripting::ScriptingWrapperFor(thing);
    ASSERT_NE(nullptr, again);
    EXPECT_NE(wrapper, again);
    EXPECT_TRUE(Object::HasEvent(thing, &CountEvent, &calls));
    Object::DestroyObject(thing);
    // One call came from InvokeEvent above and one from the destruction, which makes 2.
    EXPECT_EQ(2, calls) << "the destroy event";
    EXPECT_EQ(nullptr, Scripting::GetNativePtrFromScriptWrapper(again));
    SetManagerBySlot(ManagerContext::kMonoManager, nullptr);
    Object::DestroyObject(manager);
}

// The first event (main thread) and the first wrapper (another thread) at once: one record is
// kept and holds both.
TEST(ScriptingWrapperTests, FirstEventAndFirstWrapperAtOnceShareOneRecord)
{
    Watchdog watchdog(60);
    for (int round = 0; round < 50; ++round)
    {
        ScriptedThing* thing = Make<ScriptedThing>();
        std::atomic<int> ready{0};
        std::atomic<ScriptingObjectPtr> seen{nullptr};
        std::thread binder([&] {
            Tarnix::AttachCurrentThread(Tarnix::GetDomain());
            ready.fetch_add(1);
            // Both sides wait for 2, so the wrapping here and AddEvent on the main thread start
            // together and either may come first. The thread then holds its wrapper until the main
            // thread stores 3.
            while (ready.load() < 2)
                std::this_thread::yield();
            seen = Scripting::ScriptingWrapperFor(thing);
            while (ready.load() < 3)
                std::this_thread::yield();
            seen = nullptr;
            Tarnix::DetachCurrentThread();
        });
        int calls = 0;
        ready.fetch_add(1);
        while (ready.load() < 2)
            std::this_thread::yield();
        Object::AddEvent(thing, &CountEvent, &calls);
        while (seen.load() == nullptr)
            std::this_thread::yield();
        // The handle and the event are both checked, because a record lost in the race would take
        // one of them with it.
        EXPECT_EQ(seen.load(), thing->GetScriptHandle().GetTarget());
        EXPECT_TRUE(Object::HasEvent(thing, &CountEvent, &calls));
        ready.store(3);
        binder.join();
        Object::DestroyObject(thing);
        // No event is invoked in this test, so the single call is the destroy event. The counter
        // is local to the round and starts again at 0.
        EXPECT_EQ(1, calls);
    }
}
