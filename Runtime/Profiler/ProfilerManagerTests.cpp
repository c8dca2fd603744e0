/*
 * Exercises the process-wide manager through its public calls: ids and names, marker and category
 * listeners, callback chains, and the frame's listener list. The fixture creates a manager for
 * each test and destroys it afterwards, and each new manager registers the static markers below
 * again. Tests therefore compare against the current marker count instead of fixed ids. The last
 * test uses a second thread to check that a removal waits for a running callback.
 */
#include "Runtime/Profiler/ProfilerManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Static markers made before any manager exists, as engine units make them.
    ProfilerMarker s_SameCategoryA(7, "ProfilerTests.SameCategory");
    // Constructed after its A twin, since statics in one file are initialised in order, so it
    // stands nearer the head of the static list.
    ProfilerMarker s_SameCategoryB(7, "ProfilerTests.SameCategory");
    ProfilerMarker s_OtherCategoryA(7, "ProfilerTests.OtherCategory");
    // Same name as the A marker but category 8 instead of 7, which is enough for an id of its own.
    ProfilerMarker s_OtherCategoryB(8, "ProfilerTests.OtherCategory");
    ProfilerMarker s_Other(24, "ProfilerTests.Other");

    struct ManagerFixture : ::testing::Test
    {
        ManagerFixture() { CreateProfilerManager(); }
        ~ManagerFixture() override { DestroyProfilerManager(); }
        ProfilerManager& Manager() { return *GetProfilerManager(); }
    };

    struct EventLog
    {
        std::vector<std::string> events;
        static void Record(const ProfilerMarker* marker, uint32_t type, const void*, uint32_t, void* data)
        {
            // Produces entries such as "begin ProfilerTests.Events"; a type other than begin is
            // logged as "end".
            static_cast<EventLog*>(data)->events.push_back(std::string(type == kProfilerMarkerEventBegin ? "begin " : "end ") + marker->name);
        }
    };
}

TEST_F(ManagerFixture, StaticMarkersWithTheSameNameShareAnIdOnlyInTheSameCategory)
{
    // An unregistered marker has id -1, so zero or more proves that the constructor of the manager
    // reached it.
    EXPECT_GE(s_SameCategoryA.id, 0);
    EXPECT_EQ(s_SameCategoryA.id, s_SameCategoryB.id);
    EXPECT_GE(s_OtherCategoryA.id, 0);
    EXPECT_GE(s_OtherCategoryB.id, 0);
    EXPECT_NE(s_OtherCategoryA.id, s_OtherCategoryB.id);
    EXPECT_NE(s_Other.id, s_SameCategoryA.id);

    // The static list is newest first: B registered first, and the name table keeps it.
    EXPECT_EQ(&s_SameCategoryB, Manager().GetMarker("ProfilerTests.SameCategory"));
    // B came first in the walk and A's different category did not replace it under the name.
    EXPECT_EQ(&s_OtherCategoryB, Manager().GetMarker("ProfilerTests.OtherCategory"));
    EXPECT_EQ(&s_Other, Manager().GetMarker("ProfilerTests.Other"));
    EXPECT_EQ(nullptr, Manager().GetMarker("ProfilerTests.Unknown"));
}

TEST_F(ManagerFixture, MarkersMadeLaterRegisterAtOnceAndTellListeners)
{
    struct Seen
    {
        std::vector<const ProfilerMarker*> markers;
        static void OnMarker(const ProfilerMarker* marker, void* data) { static_cast<Seen*>(data)->markers.push_back(marker); }
    } seen;
    // Ids are dense from 0, so the count is also the next id: with 40 markers the ids are 0 to 39
    // and the next is 40.
    const int before = Manager().GetMarkerCount();
    Manager().AddMarkerCreatedCallback(&Seen::OnMarker, &seen);
    EXPECT_EQ(static_cast<size_t>(before), seen.markers.size()) << "every known marker is delivered on registration";

    // Allocated under the manager's own label because it is registered as non-static and the
    // manager frees it with that label.
    ProfilerMarker* owned = TRELM_NEW(ProfilerMarker, kMemProfiler)();
    owned->category = 3;
    owned->name = "ProfilerTests.Owned";
    EXPECT_EQ(owned, Manager().RegisterMarker(owned, false));
    EXPECT_EQ(before, owned->id);
    ASSERT_EQ(static_cast<size_t>(before) + 1, seen.markers.size());
    EXPECT_EQ(owned, seen.markers.back());

    // A default-constructed marker does not join the static list, so no later manager will find
    // this stack object. Passing true for isStatic keeps the manager from freeing it.
    ProfilerMarker again;
    again.category = 3;
    again.name = "ProfilerTests.Owned";
    EXPECT_EQ(owned, Manager().RegisterMarker(&again, true)) << "same name and category";
    EXPECT_EQ(owned->id, again.id);
    EXPECT_EQ(static_cast<size_t>(before) + 1, seen.markers.size()) << "no listener call for a known marker";

    Manager().RemoveMarkerCreatedCallback(&Seen::OnMarker, &seen);
    // This one does enter the id table and is gone before the fixture destroys the manager. That
    // works because the destructor skips static entries without reading the marker.
    ProfilerMarker late;
    late.category = 4;
    late.name = "ProfilerTests.Late";
    Manager().RegisterMarker(&late, true);
    EXPECT_EQ(static_cast<size_t>(before) + 1, seen.markers.size());
}

TEST_F(ManagerFixture, CategoryListenersGetEveryCategoryOnEachRegistration)
{
    struct Categories
    {
        std::vector<uint16_t> seen;
        static void OnCategory(uint16_t category, void* data) { static_cast<Categories*>(data)->seen.push_back(category); }
    } a, b;
    Manager().AddCategoryCreatedCallback(&Categories::OnCategory, &a);
    // One call for each category number, 0 to 30.
    ASSERT_EQ(31u, a.seen.size());
    EXPECT_EQ(0, a.seen.front());
    EXPECT_EQ(30, a.seen.back());
    Manager().AddCategoryCreatedCallback(&Categories::OnCategory, &b);
    // Two deliveries of 31 make 62, while b has had only its own.
    EXPECT_EQ(62u, a.seen.size()) << "registering b delivers the categories to a again";
    EXPECT_EQ(31u, b.seen.size());
    Manager().RemoveCategoryCreatedCallback(&Categories::OnCategory, &a);
    Manager().RemoveCategoryCreatedCallback(&Categories::OnCategory, &b);
}

TEST_F(ManagerFixture, MarkerCallbacksSeeBeginAndEndInChainOrder)
{
    ProfilerMarker marker;
    marker.category = 5;
    marker.name = "ProfilerTests.Events";
    marker.Begin(); // nobody listens: nothing happens
    EventLog first, second;
    // The records live on the stack, so both must be unlinked before the test ends.
    ProfilerMarkerCallbackRecord a, b;
    a.callback = b.callback = &EventLog::Record;
    a.userData = &first;
    b.userData = &second;
    Manager().AddMarkerCallback(&a, &marker);
    // Adding puts a record at the front, so the chain is now b, a.
    Manager().AddMarkerCallback(&b, &marker);
    {
        ProfilerMarkerScope scope(marker);
    }
    // Takes out the head of the chain; a must go on receiving events.
    Manager().RemoveMarkerCallback(&b, &marker);
    marker.Begin();
    Manager().RemoveMarkerCallback(&a, &marker);
    // The chain is empty again, so this end reaches neither log.
    marker.End();
    // The first log has one begin more than the second, from the call made after b was removed.
    EXPECT_EQ((std::vector<std::string>{"begin ProfilerTests.Events", "end ProfilerTests.Events", "begin ProfilerTests.Events"}), first.events);
    EXPECT_EQ((std::vector<std::string>{"begin ProfilerTests.Events", "end ProfilerTests.Events"}), second.events);
    EXPECT_EQ(nullptr, marker.callbacks.load());
}

namespace FrameListTests
{
    // Logs its name on each call and then, if asked, removes another listener, or itself, from
    // inside the callback.
    struct Frame
    {
        std::vector<std::string>* calls;
        const char* name;
        Frame* removes = nullptr;
        static void Run(void* data)
        {
            Frame& self = *static_cast<Frame*>(data);
            self.calls->push_back(self.name);
            if (self.removes != nullptr)
                GetProfilerManager()->RemoveThirdListCallback(&Frame::Run, self.removes);
        }
    };

    TEST_F(ManagerFixture, FrameListenersRemovedDuringTheFrameAreNotCalledAgain)
    {
        std::vector<std::string> calls;
        Frame c{&calls, "c"};
        Frame b{&calls, "b"};
        Frame a{&calls, "a", &c};
        Manager().AddThirdListCallback(&Frame::Run, &a);
        Manager().AddThirdListCallback(&Frame::Run, &b);
        Manager().AddThirdListCallback(&Frame::Run, &c);
        Manager().InvokeThirdListCallbacks();
        EXPECT_EQ((std::vector<std::string>{"a", "b"}), calls) << "c was removed by a before its turn";
        // a still asks for c to be removed on each frame, which does nothing now that c is gone.
        b.removes = &b;
        calls.clear();
        Manager().InvokeThirdListCallbacks();
        Manager().InvokeThirdListCallbacks();
        // The first of the two frames logs a and b, and the second only a.
        EXPECT_EQ((std::vector<std::string>{"a", "b", "a"}), calls) << "b removed itself";
        Manager().RemoveThirdListCallback(&Frame::Run, &a);
    }

    // A plug-in removes its frame callback from its own thread and then unloads its code: the
    // removal must not return while the main thread is still inside that callback.
    TEST_F(ManagerFixture, RemovingAFrameListenerFromAnotherThreadWaitsForItsRunningCall)
    {
        TestWatchdog watchdog("frame listener removal");
        struct Slow
        {
            std::atomic<bool> started{false};
            std::atomic<bool> inside{false};
            std::atomic<int> calls{0};
            static void Run(void* data)
            {
                Slow& self = *static_cast<Slow*>(data);
                // Set before started, so a thread that sees started also finds inside true until
                // the callback is about to end.
                self.inside = true;
                self.started = true;
                ++self.calls;
                // Keeps the callback running long enough for the other thread to attempt its
                // removal meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                self.inside = false;
            }
        } slow;
        Manager().AddThirdListCallback(&Slow::Run, &slow);
        // Starts as true so that the check fails unless the thread really stored false. It needs
        // no atomic because it is read only after the join.
        bool insideWhenRemoved = true;
        std::thread plugin([&] {
            // Once started is set, the invocation already holds its mutex, so the removal has
            // something to wait for.
            while (!slow.started)
                std::this_thread::yield();
            Manager().RemoveThirdListCallback(&Slow::Run, &slow);
            insideWhenRemoved = slow.inside;
        });
        Manager().InvokeThirdListCallbacks();
        plugin.join();
        EXPECT_FALSE(insideWhenRemoved);
        Manager().InvokeThirdListCallbacks();
        // The second invocation finds no listener, so the count stays at one.
        EXPECT_EQ(1, slow.calls);
    }
}
