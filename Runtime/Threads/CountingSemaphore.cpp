#include "Runtime/Threads/CountingSemaphore.h"

#include <algorithm>
#include <climits>

namespace
{
    // The floor of the count; Wait returns at once rather than go below it.
    constexpr int32_t kMinimumCount = INT32_MIN + 1;
}

CountingSemaphore::CountingSemaphore(int initialCount, uint64_t maximumCount, SignalPolicy policy)
    : m_Count(initialCount)
    , m_MaximumCount(maximumCount)
    , m_Policy(policy)
{
}

int CountingSemaphore::Signal(int count)
{
    // 64-bit sums: a large count must neither wrap the 32-bit word nor slip past the cap.
    const int64_t cap = static_cast<int64_t>(std::min<uint64_t>(m_MaximumCount, INT32_MAX));
    int32_t oldCount = m_Count.load();
    int32_t newCount;
    do
    {
        int64_t sum = static_cast<int64_t>(oldCount) + count;
        if (m_Policy == kReleaseAllWaiters)
        {
            // Compared as the unsigned value of the sign-extended sum: a negative sum is huge.
            if (static_cast<uint64_t>(sum) > static_cast<uint64_t>(cap))
                sum = cap;
        }
        // A sum that is still negative stays as it is: only units above zero are capped.
        else if (sum > 0 && sum > cap)
            sum = cap;
        newCount = static_cast<int32_t>(sum);
        if (newCount == oldCount)
            return 0;
    }
    while (!m_Count.compare_exchange_weak(oldCount, newCount));

    // Every sleeper this covers in one call: a scheduler waking several workers pays one
    // system call, not one each.
    const int wake = std::min(newCount, 0) - std::min(oldCount, 0);
    if (wake > 0)
        m_Semaphore.Signal(wake);
    return newCount - oldCount;
}

void CountingSemaphore::Wait()
{
    if (!BeginWait())
        FinishWait();
}

bool CountingSemaphore::BeginWait()
{
    int32_t oldCount = m_Count.load();
    do
    {
        if (oldCount == kMinimumCount)
            return true;
    }
    while (!m_Count.compare_exchange_weak(oldCount, oldCount - 1));
    // The sequentially consistent exchange (and the semaphore, when it sleeps) already orders
    // what the caller does next after the unit was taken.
    return oldCount > 0;
}

bool CountingSemaphore::CancelWait()
{
    int32_t oldCount = m_Count.load();
    for (;;)
    {
        // A signal counted this caller already and wakes it: take that wake-up, or it would
        // be left for a later waiter that nobody signalled.
        if (oldCount >= 0)
        {
            m_Semaphore.WaitForSignal();
            return true;
        }
        if (m_Count.compare_exchange_weak(oldCount, oldCount + 1))
            return false;
    }
}

void CountingSemaphore::FinishWait()
{
    m_Semaphore.WaitForSignal();
}
