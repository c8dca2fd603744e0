// Callback handles and their target's list: assignment, invocation, the two deliveries with
// handles and lists changing (or destroyed) from inside the callbacks, and the clip playable's
// embedded handle.

#include "Modules/Animation/CallbackHandle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The holder's id, or -1 from Record, paired with the code received. Comparing whole vectors
// checks which callbacks ran and in what order.
typedef std::vector<std::pair<int, int32_t>> Calls;

// Registers itself as its own handle's user data, so it must stay at one address; the tests hold
// it through a unique_ptr for that reason.
struct Holder
{
    int id = 0;
    // Not owned: the test's log has to outlive every delivery that can reach this holder.
    Calls* calls = nullptr;
    CallbackHandle handle;
    // What the callback does besides recording.
    enum Action { kNothing, kClearSelf, kDestroyNext, kRemoveNext, kDestroyList } action = kNothing;
    // Points at the test's own unique_ptr, not at the holder, so kDestroyNext can reset it and the
    // test can then see the null.
    std::unique_ptr<Holder>* next = nullptr;
    std::unique_ptr<CallbackHandleList>* list = nullptr;

    // Logs before it acts, so the call is on record whatever the action then destroys. No action
    // destroys the running holder itself, only its registration, the next holder or the list.
    static void OnEvent(void* userData, int32_t code)
    {
        Holder* self = static_cast<Holder*>(userData);
        self->calls->emplace_back(self->id, code);
        if (self->action == kClearSelf)
            self->handle.Assign(CallbackHandle());
        else if (self->action == kDestroyNext)
            self->next->reset();
        else if (self->action == kRemoveNext)
            (*self->next)->handle.GetTarget()->Remove(&(*self->next)->handle);
        else if (self->action == kDestroyList)
            self->list->reset();
    }
};

// The holder is allocated first because its address becomes the user data. Assigning to the member
// handle registers that handle, not the temporary, and the order of MakeHolder calls is the order
// the deliveries are expected to follow.
std::unique_ptr<Holder> MakeHolder(int id, Calls& calls, CallbackHandleList& list)
{
    auto holder = std::make_unique<Holder>();
    holder->id = id;
    holder->calls = &calls;
    holder->handle.Assign(CallbackHandle(&list, holder.get(), &Holder::OnEvent));
    return holder;
}

void ExpectCleared(const CallbackHandle& handle)
{
    EXPECT_EQ(nullptr, handle.GetTarget());
    EXPECT_EQ(nullptr, handle.GetUserData());
    EXPECT_EQ(nullptr, handle.GetCallback());
}

// Needs no Holder: the user data is the log itself, and -1 cannot be mistaken for a holder's id.
void Record(void* userData, int32_t code)
{
    static_cast<Calls*>(userData)->emplace_back(-1, code);
}

// Never invoked in these tests; only its address matters, to show whether an assignment replaced
// the callback.
void Other(void*, int32_t) {}
} // namespace

TEST(CallbackHandleTests, AssignKeepsItselfAndTheSameRegistrationAndMovesOrDetachesOtherwise)
{
    CallbackHandleList first;
    CallbackHandleList second;
    Calls calls;
    CallbackHandle handle;
    handle.Assign(CallbackHandle(&first, &calls, &Record));
    EXPECT_TRUE(first.Contains(&handle));

    // An Assign that detached before reading its argument would lose the registration here.
    handle.Assign(handle);
    EXPECT_EQ(1u, first.GetHandleCount());
    // Same target and user data: the old callback stays, no second entry.
    handle.Assign(CallbackHandle(&first, &calls, &Other));
    EXPECT_EQ(&Record, handle.GetCallback());
    EXPECT_EQ(1u, first.GetHandleCount());
    // Other user data on the same target: taken whole.
    int data = 0;
    handle.Assign(CallbackHandle(&first, &data, &Other));
    EXPECT_EQ(&Other, handle.GetCallback());
    EXPECT_EQ(1u, first.GetHandleCount());

    handle.Assign(CallbackHandle(&second, &calls, &Record));
    EXPECT_FALSE(first.Contains(&handle));
    EXPECT_TRUE(second.Contains(&handle));

    handle.Assign(CallbackHandle());
    EXPECT_EQ(0u, second.GetHandleCount());
    ExpectCleared(handle);

    // Invoke passes the user data, then the code.
    handle.Assign(CallbackHandle(&first, &calls, &Record));
    handle.Invoke(7);
    EXPECT_EQ((Calls{ { -1, 7 } }), calls);
}

TEST(CallbackHandleTests, ReleaseDetachesButKeepsTheFieldsAndRemoveOfAnAbsentHandleIsHarmless)
{
    CallbackHandleList list;
    Calls calls;
    CallbackHandle handle;
    handle.Release();
    handle.Assign(CallbackHandle(&list, &calls, &Record));
    CallbackHandle stranger;
    list.Remove(&stranger);
    EXPECT_EQ(1u, list.GetHandleCount());
    handle.Release();
    EXPECT_EQ(0u, list.GetHandleCount());
    EXPECT_EQ(&list, handle.GetTarget());
    EXPECT_EQ(&calls, handle.GetUserData());
    EXPECT_EQ(&Record, handle.GetCallback());
    // The released handle still names this list and Record, yet gets no call: delivery goes by the
    // list's entries, not by the handle's fields.
    list.NotifyAll(0);
    EXPECT_TRUE(calls.empty());
}

TEST(CallbackHandleTests, NotifyAllReachesEveryHandleInOrderWhatTheCallbacksDo)
{
    CallbackHandleList list;
    Calls calls;
    auto a = MakeHolder(1, calls, list);
    auto b = MakeHolder(2, calls, list);
    auto c = MakeHolder(3, calls, list);
    // b leaves the list during its own call. A walk by index over the live list would then step
    // over c, which moves into b's place.
    b->action = Holder::kClearSelf;
    list.NotifyAll(kCallbackDataChanging);
    EXPECT_EQ((Calls{ { 1, 0 }, { 2, 0 }, { 3, 0 } }), calls);
    EXPECT_EQ(2u, list.GetHandleCount());
    ExpectCleared(b->handle);
    calls.clear();
    // A handle removed from the list by an earlier callback is still reached: the walk is over
    // the list as it was.
    a->action = Holder::kRemoveNext;
    a->next = &c;
    list.NotifyAll(kCallbackDataChanging);
    // b is absent because it cleared itself in the first delivery. c is logged although a removed
    // it before its turn, and only a remains listed.
    EXPECT_EQ((Calls{ { 1, 0 }, { 3, 0 } }), calls);
    EXPECT_EQ(1u, list.GetHandleCount());
}

TEST(CallbackHandleTests, NotifyDestroyedEmptiesTheListAndClearsEveryHandle)
{
    // With kRemoveNext, a's callback goes through b's target, so b must still be attached at that
    // moment. Clearing all handles before the first callback would make that pointer null.
    for (Holder::Action action : { Holder::kNothing, Holder::kRemoveNext })
    {
        SCOPED_TRACE(action);
        CallbackHandleList list;
        Calls calls;
        auto a = MakeHolder(1, calls, list);
        auto b = MakeHolder(2, calls, list);
        a->action = action;
        a->next = &b;
        list.NotifyDestroyed();
        EXPECT_EQ((Calls{ { 1, 1 }, { 2, 1 } }), calls);
        EXPECT_EQ(0u, list.GetHandleCount());
        ExpectCleared(a->handle);
        ExpectCleared(b->handle);
    }
}

// Each delivery skips a handle whose owner an earlier callback destroyed (ASan checks the skip).
TEST(CallbackHandleTests, AHandleDestroyedByAnEarlierCallbackIsNotReached)
{
    for (bool destroyed : { false, true })
    {
        SCOPED_TRACE(destroyed);
        CallbackHandleList list;
        Calls calls;
        auto a = MakeHolder(1, calls, list);
        auto b = MakeHolder(2, calls, list);
        // Unlike a handle that is merely removed, a destroyed one must also drop out of the walk
        // in progress, since its memory is gone.
        a->action = Holder::kDestroyNext;
        a->next = &b;
        if (destroyed)
            list.NotifyDestroyed();
        else
            list.NotifyAll(kCallbackDataChanging);
        EXPECT_EQ(nullptr, b.get());
        EXPECT_EQ((Calls{ { 1, destroyed ? 1 : 0 } }), calls);
    }
}

TEST(CallbackHandleTests, AListDestroyedByACallbackStopsTheWalkAndLeavesEveryHandleCleared)
{
    for (bool destroyed : { false, true })
    {
        SCOPED_TRACE(destroyed);
        // Held by pointer so that a callback can destroy the list in the middle of its own
        // delivery.
        auto list = std::make_unique<CallbackHandleList>();
        Calls calls;
        auto a = MakeHolder(1, calls, *list);
        auto b = MakeHolder(2, calls, *list);
        auto c = MakeHolder(3, calls, *list);
        // The middle holder destroys the list, so a has had its call and c has not. The log ends
        // at 2, but c's handle must be cleared all the same.
        b->action = Holder::kDestroyList;
        b->list = &list;
        if (destroyed)
            list->NotifyDestroyed();
        else
            list->NotifyAll(kCallbackDataChanging);
        EXPECT_EQ(nullptr, list.get());
        EXPECT_EQ((Calls{ { 1, destroyed ? 1 : 0 }, { 2, destroyed ? 1 : 0 } }), calls);
        for (Holder* holder : { a.get(), b.get(), c.get() })
            ExpectCleared(holder->handle);
    }
}

// Handles outliving their list (cleared or destroyed first) never reach the freed list.
TEST(CallbackHandleTests, HandlesOutlivingTheirListAreCleared)
{
    for (bool clearFirst : { false, true })
    {
        SCOPED_TRACE(clearFirst);
        Calls calls;
        std::unique_ptr<Holder> a;
        {
            CallbackHandleList list;
            a = MakeHolder(1, calls, list);
            if (clearFirst)
            {
                list.Clear();
                // Finds nothing to call after Clear. The log stays empty in both rounds, so
                // neither Clear nor the list's destruction runs a callback.
                list.NotifyAll(kCallbackDataChanging);
                EXPECT_EQ(0u, list.GetHandleCount());
            }
        }
        EXPECT_TRUE(calls.empty());
        ExpectCleared(a->handle);
        // The list is already gone here, so a target left set would lead the handle's destructor
        // to it.
        a.reset();
    }
}
