#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"

#include "Platform/Tarnix/GCHandle.h"

#include <atomic>

// Only the owner writes a record, but wrapper lookups read an Object's record without a lock:
// the weakness is published last (release) and read first (acquire), so a reader that sees a
// strong record also sees its handle and target.

void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, int32_t weakness)
{
    if (object == nullptr)
    {
        std::atomic_ref<uint64_t>(m_Handle).store(kNoHandle, std::memory_order_relaxed);
    }
    else if (weakness == kWeak)
    {
        std::atomic_ref<ScriptingObjectPtr>(m_Target).store(nullptr, std::memory_order_relaxed);
        std::atomic_ref<uint64_t>(m_Handle).store(Tarnix::GCHandle::NewWeak(object), std::memory_order_relaxed);
    }
    else
    {
        ScriptingReferenceWrapper::Assign(&m_Target, object);
        std::atomic_ref<uint64_t>(m_Handle).store(Tarnix::GCHandle::NewStrong(object), std::memory_order_relaxed);
    }
    std::atomic_ref<int32_t>(m_Weakness).store(weakness, std::memory_order_release);
}

void ScriptingGCHandle::Free()
{
    if (m_Handle != kNoHandle)
        Tarnix::GCHandle::Free(uint32_t(m_Handle));
}

void ScriptingGCHandle::ReleaseAndClear()
{
    Free();
    std::atomic_ref<uint64_t>(m_Handle).store(kNoHandle, std::memory_order_relaxed);
    std::atomic_ref<int32_t>(m_Weakness).store(kNone, std::memory_order_release);
}

ScriptingObjectPtr ScriptingGCHandle::GetTarget() const
{
    const int32_t weakness = std::atomic_ref<int32_t>(const_cast<int32_t&>(m_Weakness)).load(std::memory_order_acquire);
    const uint64_t handle = std::atomic_ref<uint64_t>(const_cast<uint64_t&>(m_Handle)).load(std::memory_order_relaxed);
    // Without a handle nothing is held: a cached target left from an earlier acquire may be
    // collected already.
    if (handle == kNoHandle)
        return nullptr;
    if (weakness == kStrong)
        return std::atomic_ref<ScriptingObjectPtr>(const_cast<ScriptingObjectPtr&>(m_Target)).load(std::memory_order_relaxed);
    return ResolveTarget(uint32_t(handle));
}

ScriptingObjectPtr ScriptingGCHandle::ResolveTarget(uint32_t handle)
{
    return Tarnix::GCHandle::GetTarget(handle);
}
