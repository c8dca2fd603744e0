#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"

#include "Platform/Tarnix/GCHandle.h"

void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, int32_t weakness)
{
    m_Weakness = weakness;
    if (object == nullptr)
    {
        m_Handle = kNoHandle;
        return;
    }
    if (weakness == kWeak)
    {
        m_Handle = Tarnix::GCHandle::NewWeak(object);
        m_Target = nullptr;
        return;
    }
    m_Handle = Tarnix::GCHandle::NewStrong(object);
    ScriptingReferenceWrapper::Assign(&m_Target, object);
}

void ScriptingGCHandle::Free()
{
    if (m_Handle != kNoHandle)
        Tarnix::GCHandle::Free(uint32_t(m_Handle));
}

void ScriptingGCHandle::ReleaseAndClear()
{
    Free();
    m_Handle = kNoHandle;
    m_Weakness = kNone;
}

ScriptingObjectPtr ScriptingGCHandle::GetTarget() const
{
    // Without a handle nothing is held: a cached target left from an earlier acquire may be
    // collected already.
    if (m_Handle == kNoHandle)
        return nullptr;
    return m_Weakness == kStrong ? m_Target : ResolveTarget(uint32_t(m_Handle));
}

ScriptingObjectPtr ScriptingGCHandle::ResolveTarget(uint32_t handle)
{
    return Tarnix::GCHandle::GetTarget(handle);
}
