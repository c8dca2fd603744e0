/*
 * Nodes circulate between two queues: AddRequest fills a free one, or a new one if none is free,
 * and ScheduleAll empties it and hands it back. Their number therefore follows the peak of
 * requests, and memory is released only by the destructor.
 */
#include "Runtime/Jobs/DeferredJobRequestQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicQueue.h"

DeferredJobRequestQueue::DeferredJobRequestQueue(MemLabelId label)
    : m_Pending(AtomicQueue::Create(label))
    , m_FreeNodes(AtomicQueue::Create(label))
    , m_Label(label)
{
}

DeferredJobRequestQueue::~DeferredJobRequestQueue()
{
    for (AtomicQueue* queue : {m_Pending, m_FreeNodes})
    {
        while (AtomicNode* node = queue->Dequeue())
            TRELM_DELETE(node, m_Label);
        AtomicQueue::Destroy(queue, m_Label);
    }
}

void DeferredJobRequestQueue::AddRequest(RequestFunc* function, void* userData)
{
    AtomicNode* node = m_FreeNodes->Dequeue();
    if (node == nullptr)
        node = TRELM_NEW(AtomicNode, m_Label)();
    node->SetData(0, reinterpret_cast<void*>(function));
    node->SetData(1, userData);
    m_Pending->Enqueue(node);
}

void DeferredJobRequestQueue::ScheduleAll()
{
    JobBatchDispatcher dispatcher(0, -1);
    // Runs until the queue is empty, so a request added by a running one is carried out too.
    while (AtomicNode* node = m_Pending->Dequeue())
    {
        RequestFunc* function = reinterpret_cast<RequestFunc*>(node->GetData(0));
        function(&dispatcher, node->GetData(1));
        // Only after the call: once free, the node may be refilled by another thread.
        m_FreeNodes->Enqueue(node);
    }
    dispatcher.KickJobs();
}
