#pragma once
// TrelmEngine.TrelmSynchronizationContext: the main thread's synchronisation context. Work
// posted from any thread runs on the main thread at the next ExecuteTasks (a player-loop
// step); work sent from another thread blocks that thread until the main thread has run it;
// work sent from the main thread runs at once. Copies share one queue, which is also the lock.
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/SynchronizationContext.h"

namespace TrelmEngine
{
struct QueuedWork
{
    TARNIX_VALUE_TYPE(QueuedWork)
    Tarnix::SendOrPostCallback* callback;
    Tarnix::Object* state;
    Tarnix::ManualResetEvent* waitHandle; // null for posted work

    // callback(state); a class-library exception is logged (Debug.LogException) and the sender
    // is released all the same.
    void Invoke();
};

class TrelmSynchronizationContext : public Tarnix::SynchronizationContext
{
    TARNIX_CLASS(TrelmSynchronizationContext, Tarnix::SynchronizationContext)

public:
    // Null when the collector is out of memory.
    static TrelmSynchronizationContext* New(int32_t mainThreadId);
    static TrelmSynchronizationContext* NewSharing(Tarnix::List<QueuedWork>* queue, int32_t mainThreadId);

    void Send(Tarnix::SendOrPostCallback* callback, Tarnix::Object* state) override;
    void Post(Tarnix::SendOrPostCallback* callback, Tarnix::Object* state) override;
    Tarnix::SynchronizationContext* CreateCopy() override;
    // Main thread: runs what was queued before the call, in order.
    void RunPending();

    // Installs a context for the calling thread unless it has one (main thread, at start-up).
    static void InitializeSynchronizationContext();
    // RunPending of the current context when it is exactly this class.
    static void ExecuteTasks();

    Tarnix::List<QueuedWork>* m_PendingWork;
    Tarnix::List<QueuedWork>* m_FrameWork;
    int32_t m_MainThreadId;

private:
    void Append(const QueuedWork& work);
};

void RegisterTrelmSynchronizationContext(Tarnix::Image* coreModule);
} // namespace TrelmEngine
