#include "Runtime/GfxDevice/threaded/GfxCreateGpuProgramQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicQueue.h"

#include <atomic>

GfxCreateGpuProgramQueue::GfxCreateGpuProgramQueue()
    : m_Queue(AtomicQueue::Create(kMemThread))
{
}

GfxCreateGpuProgramQueue::~GfxCreateGpuProgramQueue()
{
    // Every requester waits for its request, so none is left when the worker goes.
    AtomicQueue::Destroy(m_Queue, kMemThread);
}

void GfxCreateGpuProgramQueue::Push(Request* request)
{
    AtomicNode* node = TRELM_NEW(AtomicNode, kMemThread)();
    node->SetData(0, request);
    m_Queue->Enqueue(node);
    // The worker looks at the queue after announcing that it sleeps: the fence orders this
    // enqueue before the requester's look at that announcement.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

GfxCreateGpuProgramQueue::Request* GfxCreateGpuProgramQueue::Enqueue(int32_t programType, const char* source, size_t sourceSize, GpuProgramCreation& creation, GpuProgram** result)
{
    Request* request = TRELM_NEW(Request, kMemTempJobAlloc)();
    request->kind = Request::kCreate;
    request->programType = programType;
    request->source.resize_uninitialized(sourceSize);
    if (sourceSize != 0)
        memcpy(request->source.data(), source, sourceSize);
    request->creation = &creation;
    request->result = result;
    Push(request);
    return request;
}

GfxCreateGpuProgramQueue::Request* GfxCreateGpuProgramQueue::EnqueueDelete(GpuProgram* program)
{
    Request* request = TRELM_NEW(Request, kMemTempJobAlloc)();
    request->kind = Request::kDelete;
    request->program = program;
    Push(request);
    return request;
}

void GfxCreateGpuProgramQueue::Free(Request* request)
{
    TRELM_DELETE(request, kMemTempJobAlloc);
}

bool GfxCreateGpuProgramQueue::IsEmpty() const
{
    return m_Queue->IsEmpty();
}

bool GfxCreateGpuProgramQueue::Drain(GfxDevice& device)
{
    bool served = false;
    // One consumer: the node handed back is no longer reachable by anyone else.
    while (AtomicNode* node = m_Queue->Dequeue())
    {
        Request* request = static_cast<Request*>(node->GetData(0));
        TRELM_DELETE(node, kMemThread);
        if (request->kind == Request::kCreate)
            *request->result = device.CreateGpuProgram(request->programType, reinterpret_cast<const char*>(request->source.data()), request->source.size(), *request->creation);
        else
            device.DeleteGpuProgram(request->program);
        request->done.Signal();
        served = true;
    }
    return served;
}
