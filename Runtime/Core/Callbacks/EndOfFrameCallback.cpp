#include "Runtime/Core/Callbacks/EndOfFrameCallback.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <atomic>

namespace
{
    // Two lock-free queues by frame parity. Only the main thread dequeues, so a node is freed as
    // soon as its callback ran: producers touch only the tail, which never leaves the queue
    // while they link behind it.
    class EndOfFrameQueues
    {
    public:
        explicit EndOfFrameQueues(MemLabelId label) : m_Label(label)
        {
            m_Queues[0] = AtomicQueue::Create(label);
            m_Queues[1] = AtomicQueue::Create(label);
        }

        ~EndOfFrameQueues()
        {
            // A callback may queue another one on either queue.
            while (!m_Queues[0]->IsEmpty() || !m_Queues[1]->IsEmpty())
            {
                RunQueue(0);
                RunQueue(1);
            }
            AtomicQueue::Destroy(m_Queues[0], m_Label);
            AtomicQueue::Destroy(m_Queues[1], m_Label);
        }

        void Push(EndOfFrameCallback* callback, bool nextFrame)
        {
            AtomicNode* node = TRELM_NEW(AtomicNode, m_Label)();
            node->SetData(0, callback);
            const int parity = m_Parity.load(std::memory_order_acquire);
            m_Queues[nextFrame ? 1 - parity : parity]->Enqueue(node);
        }

        // Callbacks queued on the running queue meanwhile run in the same pass.
        void RunQueue(int index)
        {
            while (AtomicNode* node = m_Queues[index]->Dequeue())
            {
                EndOfFrameCallback* callback = static_cast<EndOfFrameCallback*>(node->GetData(0));
                TRELM_DELETE(node, m_Label);
                callback->Invoke();
            }
        }

        void TriggerAll()
        {
            const int parity = m_Parity.load(std::memory_order_acquire);
            RunQueue(parity);
            m_Parity.store(1 - parity, std::memory_order_release);
        }

    private:
        MemLabelId m_Label;
        std::atomic<int> m_Parity{0};
        AtomicQueue* m_Queues[2];
    };

    RuntimeStatic<EndOfFrameQueues> s_EndOfFrameQueues(kMemThread, "Misc", "EndOfFrameQueues");
}

void EndOfFrameCallback::Register(EndOfFrameCallback* callback, bool nextFrame)
{
    s_EndOfFrameQueues->Push(callback, nextFrame);
}

void EndOfFrameCallback::TriggerAll()
{
    s_EndOfFrameQueues->TriggerAll();
}

void EndOfFrameCallback::DestroyQueues()
{
    // The destructor runs what is still queued; a later Register creates the pair again.
    s_EndOfFrameQueues.Destroy();
}
