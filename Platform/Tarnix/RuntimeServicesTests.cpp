// Delegates, collector policy and the liveness walk.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Liveness.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/RuntimeTestTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace
{
using namespace Tarnix;
using Game::Player;

// Finds Hit by its name and parameter count and binds it to the player. Each call makes a new
// delegate, so tests that need the same one twice keep the pointer.
MulticastDelegate* HitDelegate(Player* player)
{
    return static_cast<MulticastDelegate*>(
        Delegate::Create(Game::ScoreChanged::StaticClass(), player, Player::StaticClass()->FindOwnMethod("Hit", 1)));
}

TEST(DelegateTests, InvocationListCallsInOrderAndRemovesTheLastMatch)
{
    Player* first = static_cast<Player*>(Player::StaticClass()->NewObject());
    Player* second = static_cast<Player*>(Player::StaticClass()->NewObject());
    MulticastDelegate* a = HitDelegate(first);
    MulticastDelegate* b = HitDelegate(second);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetTarget(), first);
    EXPECT_EQ(a->GetInvocationCount(), 1);

    // The list is a, b, a. With an amount of 2, first is hit twice and ends at 4, while second is
    // hit once and ends at 2.
    MulticastDelegate* all = MulticastDelegate::Combine(MulticastDelegate::Combine(a, b), a);
    ASSERT_EQ(all->GetInvocationCount(), 3);
    EXPECT_EQ(all->GetClass(), Game::ScoreChanged::StaticClass());
    int32_t amount = 2;
    void* arguments[] = {&amount};
    Exception* exception = nullptr;
    all->Invoke(arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(first->m_Hits, 4);
    EXPECT_EQ(second->m_Hits, 2);

    // Removing a from a, b, a takes the last entry and leaves a, b. Had the first gone, the
    // targets would be second and then first.
    MulticastDelegate* rest = MulticastDelegate::Remove(all, a);
    ASSERT_EQ(rest->GetInvocationCount(), 2);
    EXPECT_EQ(rest->GetInvocation(0)->GetTarget(), first);
    EXPECT_EQ(rest->GetInvocation(1)->GetTarget(), second) << "the last occurrence went";
    // The other list is combined afresh, so equality goes by the entries and not by the object.
    EXPECT_TRUE(rest->Equals(MulticastDelegate::Combine(a, b)));
    // Taking out the last entry gives null, not a delegate with an empty list.
    EXPECT_EQ(MulticastDelegate::Remove(MulticastDelegate::Remove(rest, a), b), nullptr);
    EXPECT_EQ(MulticastDelegate::Remove(a, b), a) << "nothing to remove";

    TarnixTest::LogCapture log;
    EXPECT_EQ(Delegate::Create(Game::ScoreChanged::StaticClass(), nullptr, Player::StaticClass()->FindOwnMethod("Hit", 1)), nullptr)
        << "an instance method needs a target";
}

TEST(DelegateTests, FirstExceptionStopsTheList)
{
    Player* player = static_cast<Player*>(Player::StaticClass()->NewObject());
    const Method* fail = Player::StaticClass()->FindOwnMethod("Fail", 1);
    auto* failing = static_cast<MulticastDelegate*>(Delegate::Create(Game::ScoreChanged::StaticClass(), player, fail));
    // The failing entry comes first, so a hit count of 0 shows that the entry after it was never
    // called.
    MulticastDelegate* both = MulticastDelegate::Combine(failing, HitDelegate(player));
    // A reference argument goes into the array as the pointer itself, whereas the test above
    // passes the address of its integer.
    void* arguments[] = {String::New("stop")};
    Exception* exception = nullptr;
    EXPECT_EQ(both->Invoke(arguments, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), InvalidOperationException::StaticClass());
    EXPECT_EQ(player->m_Hits, 0);
}

std::atomic<int> s_Stops{0};
std::atomic<int> s_Restarts{0};

// Counts stops and restarts of the world and ignores the other events.
void CountEvents(CollectorEvent event)
{
    if (event == CollectorEvent::PreStopWorld)
        ++s_Stops;
    else if (event == CollectorEvent::PostStartWorld)
        ++s_Restarts;
}

TEST(CollectorPolicyTests, EventsIncrementalDefaultsAndTimeSlice)
{
    // The callback is taken out again before the counters are read. One collection may stop the
    // world more than once, so only a lower bound is checked, together with a restart for each
    // stop.
    Collector::SetEventCallback(&CountEvents);
    Collector::Collect();
    Collector::SetEventCallback(nullptr);
    EXPECT_GE(s_Stops.load(), 1);
    EXPECT_EQ(s_Stops.load(), s_Restarts.load());
    int stops = s_Stops.load();
    Collector::Collect();
    EXPECT_EQ(s_Stops.load(), stops) << "removed";

    // The second ctest entry runs these tests with the collector's own start-up switch on.
    const char* requested = std::getenv("GC_ENABLE_INCREMENTAL");
    // A value that begins with 0 counts as switched off, as does an unset variable.
    bool incremental = requested && *requested != '0';
    EXPECT_EQ(Collector::IsIncremental(), incremental) << "off unless switched on";
    if (incremental)
    {
        // The bound keeps a cycle that never finishes from hanging the test; reaching it fails the
        // check after the loop.
        int steps = 0;
        while (Collector::CollectIncrementalStep() && steps < 100000)
            ++steps;
        EXPECT_LT(steps, 100000) << "a cycle ends in steps";
    }
    else
        EXPECT_FALSE(Collector::CollectIncrementalStep());
    // The slice is a setting of the collector and outlives this test, so it is put back at the
    // end.
    int64_t saved = Collector::GetIncrementalTimeSlice();
    Collector::SetIncrementalTimeSlice(2500000);
    EXPECT_EQ(Collector::GetIncrementalTimeSlice(), 2500000);
    // No limit round-trips; a finite slice too long for the collector stays finite.
    Collector::SetIncrementalTimeSlice(INT64_MAX);
    EXPECT_EQ(Collector::GetIncrementalTimeSlice(), INT64_MAX);
    Collector::SetIncrementalTimeSlice(INT64_MAX - 1);
    EXPECT_LT(Collector::GetIncrementalTimeSlice(), INT64_MAX);
    Collector::SetIncrementalTimeSlice(saved);
    EXPECT_EQ(Collector::GetIncrementalTimeSlice(), saved);
}

// On the test's stack; the reported objects go into a script list (a standard container is no root).
struct Found
{
    List<Object*>* objects = List<Object*>::New();
    int batches = 0;
};

// Called once per batch, with the Found given to LivenessBegin as data. The objects are copied out
// one by one, and the batch count lets the test see how the results were split.
void Collect(Object** objects, int32_t count, void* data)
{
    auto* found = static_cast<Found*>(data);
    for (int32_t i = 0; i < count; ++i)
        found->objects->Add(objects[i]);
    ++found->batches;
}

int s_Begins = 0;
int s_Ends = 0;

Game::Asset* NewAsset(int32_t id)
{
    auto* asset = static_cast<Game::Asset*>(Game::Asset::StaticClass()->NewObject());
    asset->m_Id = id;
    return asset;
}

// True only when the object occurs exactly once, so an object reported twice fails just like a
// missing one.
bool Contains(List<Object*>* objects, Object* object)
{
    int matches = 0;
    for (int32_t i = 0; i < objects->Count(); ++i)
        matches += (*objects)[i] == object;
    return matches == 1;
}

// Builds a graph with one asset behind each kind of reference. From bag the walk can reach 1 and 4
// through its array, 2 through its struct field, and 3 through inner's array of structs. Asset 4
// is also held by inner, and bag holds itself, so the walk has to cope with sharing and a cycle.
// Asset 6 hangs on a static field, and 5 only on a handle.
TEST(LivenessTests, WalksFieldsArraysAndStaticsButNotHandles)
{
    auto* bag = static_cast<Game::Bag*>(Game::Bag::StaticClass()->NewObject());
    auto* inner = static_cast<Game::Bag*>(Game::Bag::StaticClass()->NewObject());
    Game::Asset* inArray = NewAsset(1);
    Game::Asset* inStruct = NewAsset(2);
    Game::Asset* inStructArray = NewAsset(3);
    Game::Asset* shared = NewAsset(4);
    Game::Asset* handled = NewAsset(5);
    Game::Asset* inStatic = NewAsset(6);
    bag->m_Items = ArrayOf<Object*>::New(3);
    bag->m_Items->Data()[0] = inArray;
    bag->m_Items->Data()[1] = shared;
    bag->m_Items->Data()[2] = bag; // a cycle
    bag->m_Slot.content = inStruct;
    bag->m_Next = inner;
    inner->m_Slots = ArrayOf<Game::Slot>::New(2);
    inner->m_Slots->Data()[1].content = inStructArray;
    inner->m_Items = ArrayOf<Object*>::New(1);
    inner->m_Items->Data()[0] = shared;
    uint32_t handle = GCHandle::NewStrong(handled); // engine-held: not a root
    Game::Bag::s_Root = inStatic;

    Found found;
    s_Begins = s_Ends = 0;
    // Only objects of the Asset class are reported: the bags are walked through but do not appear
    // in the results. Four assets in batches of two need at least two calls.
    LivenessWalk* walk = LivenessBegin(Game::Asset::StaticClass(), 2, &Collect, &found, [] { ++s_Ends; }, [] { ++s_Begins; });
    EXPECT_EQ(s_Begins, 1);
    LivenessFromRoot(bag, walk);
    EXPECT_EQ(found.objects->Count(), 4);
    for (Object* object : {static_cast<Object*>(inArray), static_cast<Object*>(inStruct), static_cast<Object*>(inStructArray),
                           static_cast<Object*>(shared)})
        EXPECT_TRUE(Contains(found.objects, object)) << static_cast<Game::Asset*>(object)->m_Id;
    EXPECT_GE(found.batches, 2) << "batches of at most two";
    // Continues the same walk, which remembers what it has already reported. The static field adds
    // asset 6, so the total goes from 4 to 5.
    LivenessFromStatics(walk);
    EXPECT_TRUE(Contains(found.objects, inStatic));
    EXPECT_FALSE(Contains(found.objects, handled));
    // The end callback has not run yet; it belongs to LivenessEnd, not to the end of a traversal.
    EXPECT_EQ(s_Ends, 0);
    LivenessEnd(walk);
    EXPECT_EQ(s_Ends, 1);
    EXPECT_EQ(found.objects->Count(), 5) << "each object reported once";

    // The static field and the strong handle outlast the test, so both are released here and do
    // not keep their assets alive for later tests.
    Game::Bag::s_Root = nullptr;
    GCHandle::Free(handle);
}
} // namespace
