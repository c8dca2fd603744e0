#include "Runtime/Misc/EndOfFrameCallback.h"

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    // Two queues by frame parity. A mutex rather than a lock-free queue: registrations are rare
    // (a cache growing), and a node freed right after it ran must not be seen by another thread.
    struct Queues
    {
        Mutex mutex;
        int parity = 0;
        dynamic_array<EndOfFrameCallback*> pending[2] = { dynamic_array<EndOfFrameCallback*>(kMemManager),
                                                          dynamic_array<EndOfFrameCallback*>(kMemManager) };
    };

    Queues& GetQueues()
    {
        static Queues s_Queues;
        return s_Queues;
    }

    // The oldest callback of queue index, or null when it is empty.
    EndOfFrameCallback* PopFront(Queues& queues, int index)
    {
        Mutex::AutoLock lock(queues.mutex);
        dynamic_array<EndOfFrameCallback*>& list = queues.pending[index];
        if (list.empty())
            return nullptr;
        EndOfFrameCallback* callback = list[0];
        list.erase(list.begin());
        return callback;
    }

    void RunQueue(Queues& queues, int index)
    {
        while (EndOfFrameCallback* callback = PopFront(queues, index))
            callback->Invoke();
    }

    RegisterRuntimeInitializeAndCleanup s_CleanupNode(nullptr, [](void*) { EndOfFrameCallback::DestroyQueues(); });
}

void EndOfFrameCallback::Register(EndOfFrameCallback* callback, bool nextFrame)
{
    Queues& queues = GetQueues();
    Mutex::AutoLock lock(queues.mutex);
    queues.pending[nextFrame ? 1 - queues.parity : queues.parity].push_back(callback);
}

void EndOfFrameCallback::TriggerAll()
{
    Queues& queues = GetQueues();
    int parity;
    {
        Mutex::AutoLock lock(queues.mutex);
        parity = queues.parity;
    }
    RunQueue(queues, parity);
    Mutex::AutoLock lock(queues.mutex);
    queues.parity = 1 - parity;
}

void EndOfFrameCallback::DestroyQueues()
{
    Queues& queues = GetQueues();
    RunQueue(queues, 0);
    RunQueue(queues, 1);
    Mutex::AutoLock lock(queues.mutex);
    queues.pending[0].clear_dealloc();
    queues.pending[1].clear_dealloc();
}
