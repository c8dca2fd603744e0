#pragma once
// TNETWorker: one share of the transport's connections with its command queue (from the script
// thread) and its timer wheel. A worker pass first drains the commands, then fires the due
// timers, list by list in the order connect attempts, ping checks, resends, scheduled sends, ack
// flushes; what a command or a timer entry means is the hosts' business (WorkerHandler). This
// platform runs one worker, on the network thread; the group stays so that a pool could.

#include "Modules/TNET/TNETMessageQueue.h"
#include "Modules/TNET/TNETTimer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace TNET
{
    struct NetEvent;

    // What a worker hands its work to (the library's hosts). Network thread.
    class WorkerHandler
    {
    public:
        virtual ~WorkerHandler() = default;
        virtual void HandleCommand(uint32_t worker, NetEvent* command, uint32_t now) = 0;
        // item was taken off list (unlinked) because its time came.
        virtual void HandleTimer(uint32_t worker, TimerListKind list, TNETTimerLink* item, uint32_t now) = 0;
    };

    class TNETWorker
    {
    public:
        TNETWorker(uint32_t index, size_t commandQueueSize, uint32_t tick, uint32_t reach, uint32_t now);

        // Script thread. False when the queue could not take it (the caller keeps the command).
        bool Post(NetEvent* command) { return m_Commands.Push(command); }
        // Network thread: the commands, then every due timer.
        void RunPass(WorkerHandler& handler, uint32_t now);
        // Commands never handed over (the library's end), in order; null when none.
        NetEvent* TakeCommand() { return static_cast<NetEvent*>(m_Commands.Pop()); }

        TNETTimer& GetTimer() { return m_Timer; }
        uint32_t GetIndex() const { return m_Index; }
        uint32_t GetConnectionCount() const { return m_Connections.load(std::memory_order_acquire); }
        void AddConnection() { m_Connections.fetch_add(1, std::memory_order_acq_rel); }
        void RemoveConnection() { m_Connections.fetch_sub(1, std::memory_order_acq_rel); }

    private:
        uint32_t m_Index;
        std::atomic<uint32_t> m_Connections{0};
        TNETMessageQueue m_Commands;
        TNETTimer m_Timer;
    };

    class TNETWorkerGroup
    {
    public:
        TNETWorkerGroup(uint32_t count, size_t commandQueueSize, uint32_t tick, uint32_t reach, uint32_t now);
        ~TNETWorkerGroup();
        TNETWorkerGroup(const TNETWorkerGroup&) = delete;
        TNETWorkerGroup& operator=(const TNETWorkerGroup&) = delete;

        uint32_t GetCount() const { return m_Count; }
        TNETWorker& Get(uint32_t index) { return *m_Workers[index]; }
        // The worker with the fewest connections, the lowest index on ties.
        TNETWorker& LeastLoaded();

    private:
        uint32_t m_Count;
        TNETWorker** m_Workers;
    };
}
