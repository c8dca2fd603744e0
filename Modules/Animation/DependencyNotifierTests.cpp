/*
 * Checks who is called, in which order, and which links remain when listeners and notifiers are
 * moved, cleared or destroyed, also during a walk. Each Holder registers itself as user data;
 * OnEvent logs the call in a shared Recorder and then performs the holder's action. The tests
 * compare that log and the pointers left in the listeners.
 */
#include "Modules/Animation/DependencyNotifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct Recorder
{
    // Holder id and event, in call order across all holders.
    std::vector<std::pair<int, int32_t>> calls;
};

// Its address is the listener's user data, so it must not move after registering; MakeHolder
// allocates it on the heap for that.
struct Holder
{
    int id = 0;
    Recorder* recorder = nullptr;
    DependencyListener listener;
    // What the callback does besides recording.
    enum Action { kNothing, kUnregisterSelf, kDestroyNext, kDestroyNotifier } action = kNothing;
    // Points to the test's owning pointer, so the callback can destroy that holder and the test
    // can see the pointer become null.
    std::unique_ptr<Holder>* next = nullptr;
    std::unique_ptr<DependencyNotifier>* notifier = nullptr;

    static void OnEvent(void* userData, int32_t event)
    {
        Holder* self = static_cast<Holder*>(userData);
        // Logged before the action, so the call is on record whatever the action destroys.
        self->recorder->calls.emplace_back(self->id, event);
        if (self->action == kUnregisterSelf)
            self->listener.Reset();
        else if (self->action == kDestroyNext && self->next != nullptr)
            self->next->reset();
        else if (self->action == kDestroyNotifier && self->notifier != nullptr)
            self->notifier->reset();
    }
};

// Registers at once, so the order of the MakeHolder calls is the order of notification.
std::unique_ptr<Holder> MakeHolder(int id, Recorder& recorder, DependencyNotifier& notifier)
{
    auto holder = std::make_unique<Holder>();
    holder->id = id;
    holder->recorder = &recorder;
    holder->listener.Assign(&notifier, holder.get(), &Holder::OnEvent);
    return holder;
}
} // namespace

TEST(DependencyNotifierTests, NotifyReachesListenersInOrderAndSelfUnregisteringDisturbsNoOne)
{
    DependencyNotifier notifier;
    Recorder recorder;
    auto a = MakeHolder(1, recorder, notifier);
    auto b = MakeHolder(2, recorder, notifier);
    auto c = MakeHolder(3, recorder, notifier);
    b->action = Holder::kUnregisterSelf;
    notifier.Notify(kDependencyDataChanging);
    // Holder 3 is still reached after holder 2 leaves in mid-walk, because the walk uses a copy
    // that Remove blanks without shifting.
    EXPECT_EQ((std::vector<std::pair<int, int32_t>>{ { 1, 0 }, { 2, 0 }, { 3, 0 } }), recorder.calls);
    EXPECT_EQ(2u, notifier.GetListenerCount());
    EXPECT_EQ(nullptr, b->listener.GetNotifier());
    recorder.calls.clear();
    notifier.Notify(kDependencyDataChanging);
    EXPECT_EQ((std::vector<std::pair<int, int32_t>>{ { 1, 0 }, { 3, 0 } }), recorder.calls);
}

TEST(DependencyNotifierTests, AListenerDestroyedByAnEarlierCallbackIsNotCalled)
{
    // Runs once through Notify and once through NotifyDestroyed, since the two hand Deliver
    // differently made lists.
    for (bool destroyed : { false, true })
    {
        SCOPED_TRACE(destroyed);
        DependencyNotifier notifier;
        Recorder recorder;
        auto a = MakeHolder(1, recorder, notifier);
        auto b = MakeHolder(2, recorder, notifier);
        a->action = Holder::kDestroyNext;
        // Resetting b inside a's callback runs the listener's destructor, whose Remove blanks b's
        // entry before the walk gets there.
        a->next = &b;
        if (destroyed)
            notifier.NotifyDestroyed();
        else
            notifier.Notify(kDependencyDataChanging);
        EXPECT_EQ(nullptr, b.get());
        EXPECT_EQ((std::vector<std::pair<int, int32_t>>{ { 1, destroyed ? 1 : 0 } }), recorder.calls);
    }
}

TEST(DependencyNotifierTests, ANotifierDestroyedByACallbackStopsTheWalkAndLeavesEveryoneUnregistered)
{
    for (bool destroyed : { false, true })
    {
        SCOPED_TRACE(destroyed);
        auto notifier = std::make_unique<DependencyNotifier>();
        Recorder recorder;
        auto a = MakeHolder(1, recorder, *notifier);
        auto b = MakeHolder(2, recorder, *notifier);
        auto c = MakeHolder(3, recorder, *notifier);
        b->action = Holder::kDestroyNotifier;
        // The reset frees the notifier while its Deliver is still on the stack.
        b->notifier = &notifier;
        if (destroyed)
            notifier->NotifyDestroyed();
        else
            notifier->Notify(kDependencyDataChanging);
        EXPECT_EQ(nullptr, notifier.get());
        // Holder 3 is absent because the walk ends as soon as holder 2's callback returns.
        EXPECT_EQ((std::vector<std::pair<int, int32_t>>{ { 1, destroyed ? 1 : 0 }, { 2, destroyed ? 1 : 0 } }), recorder.calls);
        // In the NotifyDestroyed pass the walk itself unregistered a; the notifier's destructor
        // reached b and c through the delivery's list.
        for (Holder* holder : { a.get(), b.get(), c.get() })
        {
            EXPECT_EQ(nullptr, holder->listener.GetNotifier());
            EXPECT_EQ(nullptr, holder->listener.GetCallback());
        }
    }
}

TEST(DependencyNotifierTests, NotifyDestroyedTellsEveryoneOnceAndUnregistersThem)
{
    DependencyNotifier notifier;
    Recorder recorder;
    auto a = MakeHolder(1, recorder, notifier);
    auto b = MakeHolder(2, recorder, notifier);
    notifier.NotifyDestroyed();
    EXPECT_EQ((std::vector<std::pair<int, int32_t>>{ { 1, 1 }, { 2, 1 } }), recorder.calls);
    // The list was swapped out before the callbacks, and none of them registered again.
    EXPECT_EQ(0u, notifier.GetListenerCount());
    for (Holder* holder : { a.get(), b.get() })
    {
        EXPECT_EQ(nullptr, holder->listener.GetNotifier());
        EXPECT_EQ(nullptr, holder->listener.GetUserData());
        EXPECT_EQ(nullptr, holder->listener.GetCallback());
    }
}

TEST(DependencyNotifierTests, AssignmentMovesAListenerBetweenNotifiersAndRemoveOfAnAbsentOneIsHarmless)
{
    DependencyNotifier first;
    DependencyNotifier second;
    Recorder recorder;
    auto a = MakeHolder(1, recorder, first);
    auto b = MakeHolder(2, recorder, first);
    DependencyListener elsewhere;
    // Differs from a's registration in the notifier alone, which is enough for Assign to treat it
    // as a new one.
    elsewhere.Assign(&second, a.get(), &Holder::OnEvent);
    // Goes through Assign, so a's listener leaves first and joins second as its own entry beside
    // elsewhere.
    a->listener = elsewhere;
    EXPECT_EQ(&second, a->listener.GetNotifier());
    EXPECT_FALSE(first.Contains(&a->listener));
    EXPECT_TRUE(second.Contains(&a->listener));
    // Re-assigning the same registration does not duplicate it.
    a->listener.Assign(&second, a.get(), &Holder::OnEvent);
    // The two entries are elsewhere and a's listener.
    EXPECT_EQ(2u, second.GetListenerCount());

    DependencyListener stranger;
    first.Remove(&stranger);
    EXPECT_EQ(1u, first.GetListenerCount());
    EXPECT_TRUE(first.Contains(&b->listener));

    // Destroying the holder destroys its listener, which removes itself from first.
    b.reset();
    EXPECT_EQ(0u, first.GetListenerCount());
    first.Notify(kDependencyDataChanging);
    // Nothing was ever notified through second, and first had no listeners left.
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(DependencyNotifierTests, ClearForgetsListenersWithoutTellingThemAndUnregistersThem)
{
    Recorder recorder;
    // Declared outside the block so that the holder outlives the notifier.
    std::unique_ptr<Holder> a;
    {
        DependencyNotifier notifier;
        a = MakeHolder(1, recorder, notifier);
        notifier.Clear();
        // The list is empty by now, so the walk makes no calls.
        notifier.Notify(kDependencyDataChanging);
        EXPECT_TRUE(recorder.calls.empty());
        EXPECT_EQ(0u, notifier.GetListenerCount());
        EXPECT_EQ(nullptr, a->listener.GetNotifier());
    }
    // The listener outlives the notifier: its destruction must not reach the freed one.
    a.reset();
}

TEST(DependencyNotifierTests, ANotifierDestroyedFirstLeavesItsListenersUnregistered)
{
    Recorder recorder;
    std::unique_ptr<Holder> a;
    {
        DependencyNotifier notifier;
        a = MakeHolder(1, recorder, notifier);
    }
    // The notifier's destructor cleared this link, so a can be destroyed at the end of the test
    // without calling Remove.
    EXPECT_EQ(nullptr, a->listener.GetNotifier());
}
