/*
 * Tracks which threads are attached to the runtime. Each thread has its own Attachment and counts
 * as attached while that holds a handle to a thread object. AttachCurrentThread registers the
 * thread with the collector if needed and then creates the object; Detach undoes both, either on
 * request or from the destructor as the thread ends. The main thread is recorded by its key and is
 * exempt from both ways of detaching.
 */
#include "Platform/Tarnix/Domain.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/CollectorInternal.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/Hooks.h"
#include "Platform/Tarnix/Runtime.h"

#include <atomic>

namespace Tarnix
{
namespace
{
Domain s_Domain;
std::atomic<uintptr_t> s_MainThread{0};
std::atomic<int32_t> s_NextThreadId{1};

struct Attachment
{
    uint32_t threadObject = GCHandle::kNone; // the thread object lives behind a strong handle
    bool registeredByAttach = false;

    // Resetting the handle tells the destructor that an explicit detach was already done.
    void Detach()
    {
        GCHandle::Free(threadObject);
        threadObject = GCHandle::kNone;
        // A thread that was registered before it attached stays registered.
        if (registeredByAttach)
            Collector::UnregisterCurrentThread();
        registeredByAttach = false;
    }
    // Runs as the thread ends. Threads the engine did not start (audio and web callbacks)
    // attach and never detach; an ended thread left registered would make the next
    // stop-the-world fail. The main thread stays attached to the end of the process.
    ~Attachment()
    {
        if (threadObject != GCHandle::kNone && !IsMainThread())
            Detach();
    }
};
thread_local Attachment t_Attachment;

ThreadObject* NewThreadObject()
{
    ThreadObject* thread = static_cast<ThreadObject*>(ThreadObject::StaticClass()->NewObject());
    if (!thread)
        return nullptr;
    // fetch_add returns the old value, so the first object gets 1; a failed allocation uses up no
    // number.
    thread->m_ManagedThreadId = s_NextThreadId.fetch_add(1);
    t_Attachment.threadObject = GCHandle::NewStrong(thread);
    return thread;
}
} // namespace

Domain* GetDomain()
{
    return IsInitialized() ? &s_Domain : nullptr;
}

bool IsMainThread()
{
    return s_MainThread.load(std::memory_order_relaxed) == CurrentThreadKey();
}

void AttachMainThread()
{
    s_MainThread.store(CurrentThreadKey());
    if (t_Attachment.threadObject == GCHandle::kNone)
        NewThreadObject();
}

ThreadObject* AttachCurrentThread(Domain* domain)
{
    if (!IsInitialized() || domain != &s_Domain)
    {
        TARNIX_LOG_ERROR("Tarnix: a thread can attach only to the initialised runtime's domain");
        return nullptr;
    }
    if (ThreadObject* existing = GetCurrentThreadObject())
        return existing;
    bool registered = false;
    // Registration precedes NewThreadObject, so the collector knows the thread before it
    // allocates.
    if (!Collector::IsCurrentThreadRegistered())
    {
        if (!Collector::RegisterCurrentThread())
            return nullptr; // reported
        registered = true;
    }
    t_Attachment.registeredByAttach = registered;
    ThreadObject* thread = NewThreadObject();
    // The destructor skips threads without a handle, so a registration made here must be undone
    // now; an earlier one is left alone.
    if (!thread && registered)
    {
        Collector::UnregisterCurrentThread();
        t_Attachment.registeredByAttach = false;
    }
    return thread;
}

bool IsCurrentThreadAttached()
{
    return t_Attachment.threadObject != GCHandle::kNone;
}

void DetachCurrentThread()
{
    if (IsMainThread())
    {
        TARNIX_LOG_ERROR("Tarnix: the main thread stays attached");
        return;
    }
    if (t_Attachment.threadObject != GCHandle::kNone)
        t_Attachment.Detach();
}

ThreadObject* GetCurrentThreadObject()
{
    uint32_t handle = t_Attachment.threadObject;
    return handle == GCHandle::kNone ? nullptr : static_cast<ThreadObject*>(GCHandle::GetTarget(handle));
}
} // namespace Tarnix
