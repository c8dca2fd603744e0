/*
 * Holds one process-wide queue of script deliveries, guarded by one mutex: request code on any
 * thread adds entries at the back, and the main thread's pump takes them from the front. An
 * entry's callback handle is acquired when it is queued and released after its delivery, so the
 * script object stays alive in between. Delivery functions run outside the lock and may queue
 * more.
 */
#include "PlatformDependent/iPhonePlayer/GameCenterSocial.h"

#include "PlatformDependent/iPhonePlayer/GameCenterBackEnd.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Threads/CurrentThread.h"

#include <deque>
#include <mutex>

namespace
{
    struct QueuedCompletion
    {
        GameCenterSocial::Delivery deliver;
        ScriptingGCHandle callback;
        intptr_t data;
        bool immediate;
    };

    std::mutex& QueueMutex()
    {
        static std::mutex s_Mutex;
        return s_Mutex;
    }

    std::deque<QueuedCompletion>& Queue()
    {
        static std::deque<QueuedCompletion> s_Queue;
        return s_Queue;
    }
}

const char* const GameCenterSocial::kFrameworkPath = "/System/Library/Frameworks/GameKit.framework";

bool GameCenterSocial::IsGameKitPresent() const
{
    return GameCenter::LoadGameKit();
}

GameCenterSocial& GameCenterSocial::Instance()
{
    static GameCenterSocial s_Instance;
    return s_Instance;
}

void GameCenterSocial::QueueCompletion(Delivery deliver, ScriptingObjectPtr callback, intptr_t data)
{
    QueuedCompletion entry{deliver, ScriptingGCHandle(), data, false};
    entry.callback.AcquireStrong(callback);
    std::lock_guard<std::mutex> lock(QueueMutex());
    Queue().push_back(entry);
}

void GameCenterSocial::DeliverOrQueueImmediate(Delivery deliver, ScriptingObjectPtr callback, intptr_t data)
{
    if (IsMainThread())
    {
        if (deliver != nullptr)
            deliver(callback, data);
        return;
    }
    QueuedCompletion entry{deliver, ScriptingGCHandle(), data, true};
    entry.callback.AcquireStrong(callback);
    std::lock_guard<std::mutex> lock(QueueMutex());
    Queue().push_back(entry);
}

void GameCenterSocial::ProcessCallbackQueue()
{
    // Only what was queued before the call: a delivery that queues more leaves it for the next.
    size_t left = GetQueuedCompletionCount();
    while (left-- > 0)
    {
        QueuedCompletion entry;
        {
            // The lock ends with this block, before the delivery: std::mutex is not recursive, and
            // a delivery that calls QueueCompletion would otherwise block on a lock its own thread
            // holds.
            std::lock_guard<std::mutex> lock(QueueMutex());
            // The count was read under an earlier lock, so emptiness is tested again before
            // front().
            if (Queue().empty())
                return;
            entry = Queue().front();
            Queue().pop_front();
        }
        // Released however the delivery ends (a script exception goes on as a C++ exception).
        struct ReleaseCallback
        {
            ScriptingGCHandle& handle;
            ~ReleaseCallback() { handle.ReleaseAndClear(); }
        } release{entry.callback};
        // A null function delivers nothing, yet the entry is used up, its handle is released, and
        // an answer still ends this call.
        if (entry.deliver != nullptr)
            entry.deliver(entry.callback.GetTarget(), entry.data);
        if (!entry.immediate)
            return;
    }
}

size_t GameCenterSocial::GetQueuedCompletionCount()
{
    std::lock_guard<std::mutex> lock(QueueMutex());
    return Queue().size();
}
