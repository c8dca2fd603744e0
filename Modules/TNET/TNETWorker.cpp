/*
 * Runs each worker's queued commands and due timers on the caller's thread, and owns a fixed group
 * of such workers. RunPass empties the command queue first, so timers fired in the same pass see
 * what those commands changed; both kinds of work go to the WorkerHandler.
 */
#include "Modules/TNET/TNETWorker.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace TNET
{
    TNETWorker::TNETWorker(uint32_t index, size_t commandQueueSize, uint32_t tick, uint32_t reach, uint32_t now)
        : m_Index(index)
        , m_Commands(commandQueueSize, kMemTNET)
        , m_Timer(tick, reach, now)
    {
    }

    void TNETWorker::RunPass(WorkerHandler& handler, uint32_t now)
    {
        while (NetEvent* command = TakeCommand())
            handler.HandleCommand(m_Index, command, now);
        static const TimerListKind kFiringOrder[] = {kTimerConnect, kTimerPing, kTimerResend, kTimerSend, kTimerAckFlush};
        while (TNETTimerBucket* bucket = m_Timer.NextDue(now))
        {
            // The firing order holds within one bucket: all its lists are drained before NextDue
            // is asked for another.
            for (TimerListKind list : kFiringOrder)
                while (TNETTimerLink* item = bucket->lists[list].PopFront())
                    handler.HandleTimer(m_Index, list, item, now);
        }
    }

    TNETWorkerGroup::TNETWorkerGroup(uint32_t count, size_t commandQueueSize, uint32_t tick, uint32_t reach, uint32_t now)
        : m_Count(count)
        , m_Workers(static_cast<TNETWorker**>(TRELM_MALLOC(kMemTNET, sizeof(TNETWorker*) * (count == 0 ? 1 : count))))
    {
        for (uint32_t i = 0; i < count; ++i)
            m_Workers[i] = TRELM_NEW(TNETWorker, kMemTNET)(i, commandQueueSize, tick, reach, now);
    }

    TNETWorkerGroup::~TNETWorkerGroup()
    {
        for (uint32_t i = 0; i < m_Count; ++i)
            TRELM_DELETE(m_Workers[i], kMemTNET);
        TRELM_FREE(kMemTNET, m_Workers);
    }

    TNETWorker& TNETWorkerGroup::LeastLoaded()
    {
        // Needs at least one worker. The counts are only read, so a pick changes nothing until
        // AddConnection is called on it.
        uint32_t best = 0;
        for (uint32_t i = 1; i < m_Count; ++i)
            if (m_Workers[i]->GetConnectionCount() < m_Workers[best]->GetConnectionCount())
                best = i;
        return *m_Workers[best];
    }
}
