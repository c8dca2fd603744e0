/*
 * Parks callbacks on a minimal operation and checks which of them run at completion, after
 * clearing and after the owner has gone. Resume and CleanUp write their names into a Waiter, so a
 * test compares both the calls and their order. Destructor runs are counted in one shared counter,
 * which the reference tests compare with a value taken beforehand. The last test leaves the
 * fixture aside and releases operations from two threads.
 */
#include "Runtime/GameCode/AsyncOperation.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/ObjectModel/SerializeTestTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Shared by the tests and not reset, so only differences mean anything. Atomic because the
    // last Release may happen on either thread.
    std::atomic<int> s_Destroyed{0};

    class TestAsyncOperation : public AsyncOperation
    {
    public:
        TestAsyncOperation() : AsyncOperation(kMemSceneLoad) {}
        bool IsDone() const override { return true; }
        float GetProgress() const override { return 1.0f; }

    protected:
        // Relaxed order is enough: the threaded test reads the counter after joining both threads.
        ~TestAsyncOperation() override { s_Destroyed.fetch_add(1, std::memory_order_relaxed); }
    };

    // Passed as userData by address, so it must live until the clean-up has run.
    struct Waiter
    {
        std::vector<std::string> calls;
        Object* resumedWith = nullptr;
        AsyncOperation* heldOperation = nullptr; // released by the clean-up when set
    };

    void Resume(Object* owner, void* userData)
    {
        Waiter& waiter = *static_cast<Waiter*>(userData);
        waiter.calls.push_back("resume");
        waiter.resumedWith = owner;
    }

    void CleanUp(void* userData)
    {
        Waiter& waiter = *static_cast<Waiter*>(userData);
        waiter.calls.push_back("cleanup");
        // Done last, as a waiting coroutine would give up its reference. If it were the final one,
        // the operation would be gone on return.
        if (waiter.heldOperation != nullptr)
            waiter.heldOperation->Release();
    }

    class AsyncOperationTests : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // Looked up by ID, since some tests have already destroyed the owner.
            if (Object* owner = Object::IDToPointer(m_OwnerID))
                Object::DestroyObject(owner);
            m_Operation->Release();
        }

        Object& MakeOwner()
        {
            Object* owner = CreateObjectFromCode<TestReferencingObject>();
            // The ID is kept instead of the pointer because it can still be looked up after the
            // object is destroyed.
            m_OwnerID = owner->GetInstanceID();
            return *owner;
        }

        // Created with one reference, which TearDown drops.
        TestAsyncOperation* m_Operation = TRELM_NEW(TestAsyncOperation, kMemSceneLoad)();
        int32_t m_OwnerID = 0;
    };
}

TEST_F(AsyncOperationTests, TheBaseAnswersItsDefaultsAndCompletesWithNothingParked)
{
    // The base setters discard their arguments: after setting 4 the priority is still 0, and
    // activation stays allowed.
    m_Operation->SetPriority(4);
    m_Operation->SetAllowSceneActivation(false);
    EXPECT_EQ(0, m_Operation->GetPriority());
    EXPECT_TRUE(m_Operation->GetAllowSceneActivation());
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
    // No coroutine and no managed twin (an operation native code started): nothing happens.
    EXPECT_FALSE(m_Operation->HasScriptingObject());
    m_Operation->InvokeCompletion();
    // Completion neither takes nor drops a reference of its own.
    EXPECT_EQ(1, m_Operation->GetRefCount());
}

TEST_F(AsyncOperationTests, TheCoroutineResumesOnlyWhileItsOwnerLivesAndIsAlwaysCleanedUp)
{
    struct Case
    {
        const char* what;
        int ownerFate; // 0 alive, 1 coroutine stopped (owner cleared), 2 owner destroyed
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"owner alive", 0, {"resume", "cleanup"}},
        {"coroutine stopped", 1, {"cleanup"}},
        {"owner destroyed", 2, {"cleanup"}},
    };
    for (const Case& c : cases)
    {
        // A fresh record for each case, while the operation is the same one throughout; this also
        // shows that it can be parked on again after completing.
        Waiter waiter;
        Object& owner = MakeOwner();
        m_Operation->SetCoroutineCallback(&Resume, &owner, &waiter, &CleanUp);
        // The other way to lose the resume: the owner still exists, but the operation no longer
        // refers to it.
        if (c.ownerFate == 1)
            m_Operation->SetCoroutineOwner(nullptr);
        else if (c.ownerFate == 2)
            Object::DestroyObject(&owner);
        m_Operation->InvokeCompletion();
        EXPECT_EQ(c.expected, waiter.calls) << c.what;
        if (c.ownerFate == 0)
        {
            EXPECT_EQ(&owner, waiter.resumedWith);
        }
        EXPECT_FALSE(m_Operation->HasCoroutineCallback()) << c.what;
        // Completion is once: a second call finds nothing parked.
        m_Operation->InvokeCompletion();
        EXPECT_EQ(c.expected, waiter.calls) << c.what;
        // MakeOwner overwrites m_OwnerID in the next case, so TearDown would reach only the last
        // owner. The first two cases leave theirs alive.
        if (Object* alive = Object::IDToPointer(m_OwnerID))
            Object::DestroyObject(alive);
    }
}

TEST_F(AsyncOperationTests, ClearingRunsOnlyTheCleanUp)
{
    Waiter waiter;
    m_Operation->SetCoroutineCallback(&Resume, &MakeOwner(), &waiter, &CleanUp);
    m_Operation->ClearCoroutineCallback();
    // The second clear and the completion both find no callback, so the record holds a single
    // "cleanup".
    m_Operation->ClearCoroutineCallback();
    m_Operation->InvokeCompletion();
    EXPECT_EQ(std::vector<std::string>{"cleanup"}, waiter.calls);
}

TEST_F(AsyncOperationTests, ACleanUpThatDropsTheWaitersReferenceLeavesTheInvokersOne)
{
    Waiter waiter;
    // The count goes from 1 to 2 here and back to 1 in the clean-up, in the middle of
    // InvokeCompletion, which still uses its members afterwards.
    m_Operation->AddRef(); // the waiting coroutine's reference
    waiter.heldOperation = m_Operation;
    m_Operation->SetCoroutineCallback(&Resume, &MakeOwner(), &waiter, &CleanUp);
    const int destroyedBefore = s_Destroyed.load();
    m_Operation->InvokeCompletion();
    EXPECT_EQ((std::vector<std::string>{"resume", "cleanup"}), waiter.calls);
    EXPECT_EQ(1, m_Operation->GetRefCount());
    EXPECT_EQ(destroyedBefore, s_Destroyed.load());
}

// Two holders on two threads drop their references at once: exactly one destroys, every round.
// Each round's threads are joined, and the rounds stop at a deadline, so nothing waits for ever.
TEST(AsyncOperationReleaseTests, TwoReleasingThreadsDestroyOnce)
{
    constexpr int kRounds = 500;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const int destroyedBefore = s_Destroyed.load();
    int rounds = 0;
    for (; rounds < kRounds && std::chrono::steady_clock::now() < deadline; ++rounds)
    {
        TestAsyncOperation* operation = TRELM_NEW(TestAsyncOperation, kMemSceneLoad)();
        // One reference for each thread, the one from creation included.
        operation->AddRef();
        // Holds both threads at the start line, so that their releases fall as close together as
        // possible. The release store pairs with the acquire loads in the loop.
        std::atomic<bool> go{false};
        auto release = [&] {
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            operation->Release();
        };
        std::thread first(release);
        std::thread second(release);
        go.store(true, std::memory_order_release);
        first.join();
        second.join();
    }
    // Stopping at the deadline counts as a failure, so a slow run cannot pass with fewer rounds.
    EXPECT_EQ(kRounds, rounds) << "the rounds ran out of time";
    // One destruction a round: a double destruction would make the difference larger than rounds,
    // a lost one smaller.
    EXPECT_EQ(rounds, s_Destroyed.load() - destroyedBefore);
}
