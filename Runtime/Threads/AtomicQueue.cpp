#include "Runtime/Threads/AtomicQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicNode.h"


AtomicQueue* AtomicQueue::Create(MemLabelId label)
{
    AtomicNode* dummy = TRELM_NEW(AtomicNode, label)();
    return TRELM_NEW(AtomicQueue, label)(dummy, label);
}

void AtomicQueue::Destroy(AtomicQueue* queue, MemLabelId label)
{
    if (queue == nullptr)
        return;
    TRELM_ASSERT_MSG(queue->IsEmpty(), "AtomicQueue destroyed while not empty: drain it first");
    TRELM_DELETE(static_cast<AtomicNode*>(queue->m_Head.LoadPointer()), queue->m_Label);
    TRELM_DELETE(queue, label);
}

AtomicNode* AtomicQueue::DestroyKeepingDummy(AtomicQueue* queue, MemLabelId label)
{
    TRELM_ASSERT_MSG(queue->IsEmpty(), "AtomicQueue destroyed while not empty: drain it first");
    AtomicNode* dummy = static_cast<AtomicNode*>(queue->m_Head.LoadPointer());
    TRELM_DELETE(queue, label);
    return dummy;
}

AtomicQueue::AtomicQueue(AtomicNode* dummy, MemLabelId label)
    : m_Label(label)
    , m_Tail(dummy)
{
    dummy->SetNext(nullptr);
    m_Head.Store({dummy, 0});
}

bool AtomicQueue::IsEmpty() const
{
    const AtomicNode* head = static_cast<const AtomicNode*>(m_Head.LoadPointer());
    return head->next.load(std::memory_order_acquire) == nullptr;
}

bool AtomicQueue::IsQuiet() const
{
    return m_Head.LoadPointer() == m_Tail.load(std::memory_order_seq_cst);
}

void AtomicQueue::Enqueue(AtomicNode* node)
{
    EnqueueAll(node, node);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    last->SetNext(nullptr);
    // Until the link below is stored the chain hangs off nothing; the old tail cannot be
    // dequeued meanwhile, since a dummy leaves only once it has a successor.
    AtomicNode* previous = m_Tail.exchange(last, std::memory_order_seq_cst);
    previous->next.store(first, std::memory_order_release);
}

AtomicNode* AtomicQueue::Dequeue()
{
    TaggedPointer head;
    head.tag = m_Head.LoadTag();
    head.pointer = m_Head.LoadPointer();
    for (;;)
    {
        AtomicNode* dummy = static_cast<AtomicNode*>(head.pointer);
        AtomicNode* next = static_cast<AtomicNode*>(dummy->next.load(std::memory_order_acquire));
        if (next == nullptr)
        {
            // Every dequeue bumps the tag: an unchanged tag means the dummy was the head all
            // along, so the queue was really empty when its link read null.
            const uint64_t tag = m_Head.LoadTag();
            if (tag == head.tag)
                return nullptr;
            head.tag = tag;
            head.pointer = m_Head.LoadPointer();
            continue;
        }
        // Read before the swap: once it succeeds another consumer may take next as its dummy.
        void* data0 = next->GetData(0);
        void* data1 = next->GetData(1);
        void* data2 = next->GetData(2);
        if (m_Head.CompareExchange(head, {next, head.tag + 1}))
        {
            dummy->SetData(0, data0);
            dummy->SetData(1, data1);
            dummy->SetData(2, data2);
            return dummy;
        }
    }
}
