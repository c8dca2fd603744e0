/*
 * Runs script readbacks from request to callback on pooled nodes. A request is validated, takes a
 * node, starts its copy and joins the pending list. Each Update first recycles the nodes completed
 * in the previous round, then polls the pending ones, moves those no longer in flight to the
 * completed list and calls their callbacks. A result can thus be read until the next Update.
 * Scripts hold a node with its version, and recycling raises the version, so old handles stop
 * resolving.
 */
#include "Runtime/Graphics/AsyncGPUReadback/AsyncGPUReadbackManaged.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    ManagedReadbackManager* s_Manager = nullptr;

    void CreateManager(void*)
    {
        if (s_Manager == nullptr)
            s_Manager = TRELM_NEW(ManagedReadbackManager, kMemDefault)();
    }

    void DestroyManager(void*)
    {
        TRELM_DELETE(s_Manager, kMemDefault);
        s_Manager = nullptr;
    }

    RegisterRuntimeInitializeAndCleanup s_ManagedReadbackManagerNode(&CreateManager, &DestroyManager);
}

ManagedReadbackManager::ManagedReadbackManager()
{
    // Each list is a ring through its own head: an empty one points at itself, so linking and
    // unlinking need no null checks.
    InitList(m_Pending);
    InitList(m_Completed);
    InitList(m_Free);
}

ManagedReadbackManager::~ManagedReadbackManager()
{
    // Moves the pending and completed nodes to the free list, so that the loop below deletes them
    // with the rest.
    ReleaseAll();
    while (!IsEmpty(m_Free))
    {
        ManagedReadbackRequest* node = m_Free.head.next;
        Unlink(node);
        TRELM_DELETE(node, kMemDefault);
    }
}

void ManagedReadbackManager::InitList(List& list)
{
    list.head.prev = &list.head;
    list.head.next = &list.head;
}

void ManagedReadbackManager::Unlink(ManagedReadbackRequest* node)
{
    // The node must be in a list, as its null links afterwards could not be followed. The list
    // itself need not be known.
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->prev = nullptr;
    node->next = nullptr;
}

void ManagedReadbackManager::PushFront(List& list, ManagedReadbackRequest* node)
{
    node->prev = &list.head;
    node->next = list.head.next;
    list.head.next->prev = node;
    list.head.next = node;
}

void ManagedReadbackManager::PushBack(List& list, ManagedReadbackRequest* node)
{
    node->next = &list.head;
    node->prev = list.head.prev;
    list.head.prev->next = node;
    list.head.prev = node;
}

int ManagedReadbackManager::Count(const List& list)
{
    int count = 0;
    for (const ManagedReadbackRequest* node = list.head.next; node != &list.head; node = node->next)
        ++count;
    return count;
}

ManagedReadbackRequest* ManagedReadbackManager::Acquire()
{
    if (!IsEmpty(m_Free))
    {
        // Release adds at the front and this takes from the back, so the node that has been free
        // longest is reused first. It is in no list until the caller links it.
        ManagedReadbackRequest* node = m_Free.head.prev;
        Unlink(node);
        return node;
    }
    return TRELM_NEW(ManagedReadbackRequest, kMemDefault)();
}

void ManagedReadbackManager::Release(ManagedReadbackRequest* node)
{
    Unlink(node);
    // Waits if the copy is still in flight, so releasing a pending node can block.
    node->request.Reset();
    ++node->version;
    node->callback.ReleaseAndClear();
    PushFront(m_Free, node);
}

ManagedReadbackRequest* ManagedReadbackManager::Resolve(const AsyncGPUReadbackRequest& value)
{
    // Nodes return to the free list instead of being deleted on release, so the version is still
    // there to compare: a handle made at version 3 gives null once the node is at 4.
    return value.request != nullptr && value.request->version == value.version ? value.request : nullptr;
}

AsyncGPUReadbackRequest ManagedReadbackManager::RequestBuffer(const GfxBuffer* buffer, uint32_t size, uint32_t offset)
{
    // Validated before a node is taken, so a refused request costs none and returns an empty
    // handle.
    const uint32_t bytes = ValidateBufferRequest(buffer, size, offset);
    if (bytes == 0)
        return AsyncGPUReadbackRequest();
    ManagedReadbackRequest* node = Acquire();
    if (node == nullptr)
        return AsyncGPUReadbackRequest();
    node->request.Init(bytes, true);
    node->request.RequestBuffer(buffer, size, offset);
    // The node becomes pending whatever the request returned. Without a device record, for
    // example, the next Update reads the invalid status, and the node completes and gets its
    // callback like the others.
    PushFront(m_Pending, node);
    return AsyncGPUReadbackRequest{ node, node->version };
}

AsyncGPUReadbackRequest ManagedReadbackManager::RequestTexture(const Texture* texture, int mip, int x, int width, int y, int height, int z, int depth,
    int graphicsFormat)
{
    const uint32_t bytes = ValidateTextureRequest(texture, mip, x, width, y, height, z, depth, graphicsFormat);
    if (bytes == 0)
        return AsyncGPUReadbackRequest();
    ManagedReadbackRequest* node = Acquire();
    if (node == nullptr)
        return AsyncGPUReadbackRequest();
    node->request.Init(bytes, true);
    node->request.RequestTexture(texture, mip, x, width, y, height, z, depth, graphicsFormat);
    PushFront(m_Pending, node);
    return AsyncGPUReadbackRequest{ node, node->version };
}

void ManagedReadbackManager::SetCallback(ManagedReadbackRequest* request, ScriptingObjectPtr delegate)
{
    if (request == nullptr)
        return;
    // The earlier callback is dropped first, so a null delegate simply clears it.
    request->callback.ReleaseAndClear();
    if (delegate == nullptr)
        return;
    // Only a copy in flight stores the delegate. Otherwise it is called at once and not kept, so
    // that Update does not call it a second time.
    if (request->request.GetStatus() == kReadbackStatusInFlight)
    {
        request->callback.AcquireStrong(delegate);
        return;
    }
    AsyncGPUReadbackRequest value{ request, request->version };
    ScriptingInvocation invocation(delegate, "Invoke");
    invocation.AddStruct(&value);
    invocation.Invoke();
}

void ManagedReadbackManager::Invoke(ManagedReadbackRequest* node)
{
    ScriptingObjectPtr target = node->callback.GetTarget();
    if (target == nullptr)
        return;
    AsyncGPUReadbackRequest value{ node, node->version };
    ScriptingInvocation invocation(target, "Invoke");
    invocation.AddStruct(&value);
    invocation.Invoke();
}

void ManagedReadbackManager::Update()
{
    // These were completed by the previous Update and their callbacks have had their turn; from
    // here their handles are stale.
    while (!IsEmpty(m_Completed))
        Release(m_Completed.head.next);
    for (ManagedReadbackRequest* node = m_Pending.head.next; node != &m_Pending.head;)
    {
        // Read before Unlink, which clears the node's links.
        ManagedReadbackRequest* next = node->next;
        if (node->request.Update(false) != kReadbackStatusInFlight)
        {
            Unlink(node);
            // Added at the back, so callbacks run in the order of the pending list, newest request
            // first.
            PushBack(m_Completed, node);
        }
        node = next;
    }
    // A callback may request, release or set callbacks: each completed request is called only
    // while it is still the completed one it was (same version, in the completed list).
    struct Delivery
    {
        ManagedReadbackRequest* node;
        uint32_t version;
    };
    dynamic_array<Delivery> deliveries(kMemTempAlloc);
    for (ManagedReadbackRequest* node = m_Completed.head.next; node != &m_Completed.head; node = node->next)
        deliveries.push_back(Delivery{ node, node->version });
    for (const Delivery& delivery : deliveries)
    {
        bool stillCompleted = false;
        // Walks the live list and only compares the recorded pointer. If an earlier callback led
        // to the release of a node noted at version 4, it is now at 5 and is skipped, even if
        // reused.
        for (ManagedReadbackRequest* node = m_Completed.head.next; node != &m_Completed.head && !stillCompleted; node = node->next)
            stillCompleted = node == delivery.node && node->version == delivery.version;
        if (!stillCompleted)
            continue;
        // Noted before the call, because afterwards this object may be gone; the check below then
        // reads only the static pointer and locals.
        const bool global = s_Manager == this;
        Invoke(delivery.node);
        // The callback may have shut the manager down with everything it held.
        if (global && s_Manager != this)
            return;
        // Drops the delegate after its call, while the node and its data stay in the completed
        // list until the next Update.
        delivery.node->callback.ReleaseAndClear();
    }
}

void ManagedReadbackManager::ReleaseAll()
{
    while (!IsEmpty(m_Completed))
        Release(m_Completed.head.next);
    // Release unlinks the head node each time, which ends the loop; copies still in flight are
    // waited for one by one.
    while (!IsEmpty(m_Pending))
        Release(m_Pending.head.next);
}

ManagedReadbackManager* GetManagedReadbackManager() { return s_Manager; }

void UpdateAsyncReadbackManager()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}
