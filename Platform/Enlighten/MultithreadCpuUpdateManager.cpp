/*
 * Runs update passes and queued commands on one worker thread, in the order they were queued.
 * Callers push owned commands under m_QueueMutex; the worker takes them from the head, executes
 * them without the lock and counts them, and FlushAndWait compares that count with the number
 * queued. Shutdown raises the quit and stopping flags, joins the worker, then stops the thread
 * group and destroys what was left in the queue.
 */
#include "Platform/Enlighten/UpdateManager.h"

#include "Platform/Enlighten/ThreadGroup.h"

namespace Enlighten
{
    // Asks a running pass to stop once the manager is shutting down.
    class MultithreadCpuUpdateManager::Cancellation final : public ICancellation
    {
    public:
        // Keeps a reference to the manager's flag, so this object must not outlive the manager.
        explicit Cancellation(const std::atomic<bool>& stopping) : m_Stopping(stopping) {}
        bool ShouldStop() override { return m_Stopping.load(std::memory_order_acquire); }
    private:
        const std::atomic<bool>& m_Stopping;
    };

    // A pass as a queue entry. Update raises m_PassesInFlight before making one and the destructor
    // lowers it, so the count also falls for a pass that was dropped or never ran.
    class UpdatePassCommand : public Command
    {
    public:
        UpdatePassCommand(MultithreadCpuUpdateManager& manager, ICancellation* cancellation)
            : Command(sizeof(UpdatePassCommand)), m_Manager(manager), m_Cancellation(cancellation) {}
        ~UpdatePassCommand() override { m_Manager.m_PassesInFlight.fetch_sub(1, std::memory_order_acq_rel); }
        void Execute(CpuUpdateManager& manager) override { manager.RunUpdatePass(m_Cancellation); }
        // Not copyable: a copy would lower the count a second time when destroyed. Update
        // therefore hands its pass to EnqueueOwned directly.
        Command* CloneInto(void*) const override { return nullptr; }
    private:
        MultithreadCpuUpdateManager& m_Manager;
        ICancellation* m_Cancellation;
    };

    MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties) : CpuUpdateManager(properties)
    {
        m_Cancellation = GEO_NEW(Cancellation, "UpdateManager cancellation", m_Stopping);
    }

    MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
    {
        // The worker must have ended before the cancellation goes, because a running pass may
        // still ask it.
        StopWorker();
        GEO_DELETE(m_Cancellation, "UpdateManager cancellation");
    }

    void MultithreadCpuUpdateManager::Release()
    {
        // The worker cannot wait for itself to end.
        if (m_WorkerStarted && std::this_thread::get_id() == m_Worker.get_id())
        {
            Geo::Report(Geo::Severity::Error, "UpdateManager: released from its own worker thread; refused\n");
            return;
        }
        BaseUpdateManager::Release();
    }

    // Does nothing once started. EnqueueCommand does not call this, so commands sent before the
    // first Update or FlushAndWait wait in the queue.
    void MultithreadCpuUpdateManager::StartWorker()
    {
        if (m_WorkerStarted)
            return;
        if (m_Properties.m_ThreadGroup)
            m_Properties.m_ThreadGroup->Start();
        m_Worker = std::thread([this] { WorkerLoop(); });
        m_WorkerStarted = true;
    }

    void MultithreadCpuUpdateManager::StopWorker()
    {
        {
            // The flags change under the mutex so that the worker cannot test its condition, miss
            // the change and then sleep through the notification.
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            m_Quit = true;
            m_Stopping.store(true, std::memory_order_release);
        }
        m_QueueSignal.notify_all();
        if (m_WorkerStarted)
        {
            m_Worker.join();
            m_WorkerStarted = false;
            // The threads the passes ran on stop only after the worker that used them.
            if (m_Properties.m_ThreadGroup)
                m_Properties.m_ThreadGroup->Stop();
        }
        // Commands that never ran: their objects are released with them.
        for (size_t i = m_QueueHead; i < m_Queue.Size(); ++i)
            Command::Destroy(m_Queue[i]);
        m_Queue.Clear();
        m_QueueHead = 0;
    }

    void MultithreadCpuUpdateManager::WorkerLoop()
    {
        for (;;)
        {
            Command* command;
            {
                std::unique_lock<std::mutex> lock(m_QueueMutex);
                m_QueueSignal.wait(lock, [this] { return m_Quit || m_QueueHead < m_Queue.Size(); });
                // Quitting goes before pending commands, which StopWorker then destroys
                // unexecuted.
                if (m_Quit)
                    return;
                // Taking a command only moves the head; the array is cleared once drained. With
                // three queued, the third take makes the head 3, equal to the size, and both
                // return to 0.
                command = m_Queue[m_QueueHead++];
                if (m_QueueHead == m_Queue.Size())
                {
                    m_Queue.Clear();
                    m_QueueHead = 0;
                }
            }
            command->Execute(*this);
            Command::Destroy(command);
            {
                // Counted after the command is destroyed, so a finished FlushAndWait also means
                // its destructor has run.
                std::lock_guard<std::mutex> lock(m_QueueMutex);
                ++m_Executed;
            }
            m_DoneSignal.notify_all();
        }
    }

    // Takes ownership whatever happens: the command is queued, or destroyed if the push fails. A
    // dropped one is not counted, so no flush waits for it.
    void MultithreadCpuUpdateManager::EnqueueOwned(Command* command)
    {
        if (!command)
            return;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            if (!m_Queue.Push(command))
            {
                Geo::Report(Geo::Severity::Error, "UpdateManager: out of memory, a command was dropped\n");
                Command::Destroy(command);
                return;
            }
            ++m_Enqueued;
        }
        m_QueueSignal.notify_one();
    }

    void MultithreadCpuUpdateManager::EnqueueCommand(const Command& command)
    {
        EnqueueOwned(Copy(command));
    }

    void MultithreadCpuUpdateManager::Update()
    {
        DestroyRemovedObjects();
        StartWorker();
        if (IsWorkerFull())
            return;
        // Raised before the pass is queued, since the worker may run and destroy it at once.
        m_PassesInFlight.fetch_add(1, std::memory_order_acq_rel);
        UpdatePassCommand* pass = GEO_NEW(UpdatePassCommand, "UpdatePassCommand", *this, m_Cancellation);
        if (!pass)
        {
            // No pass was made, so no destructor will lower the count.
            m_PassesInFlight.fetch_sub(1, std::memory_order_acq_rel);
            return;
        }
        EnqueueOwned(pass);
    }

    void MultithreadCpuUpdateManager::FlushAndWait()
    {
        StartWorker();
        std::unique_lock<std::mutex> lock(m_QueueMutex);
        // Commands queued after this point are not waited for: with 5 queued and 3 executed it
        // waits for two more, even if a sixth arrives.
        const uint64_t target = m_Enqueued;
        m_DoneSignal.wait(lock, [this, target] { return m_Executed >= target; });
    }
}
