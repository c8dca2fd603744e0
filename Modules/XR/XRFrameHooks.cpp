/*
 * Holds the per-frame callback lists for XR code and raises them, and waits for the GPU before a
 * frame when a callback asks for it. Callbacks may destroy the shared record while it is being
 * raised, so each raise opens a scope that counts depth, and the outermost scope performs a
 * postponed delete.
 */
#include "Modules/XR/XRFrameHooks.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
    XRFrameHooks* s_Hooks = nullptr;

    void OnApplicationPause(bool paused)
    {
        if (s_Hooks != nullptr)
            s_Hooks->RaisePauseChanged(paused ? 1 : 0);
    }

    void CleanupFrameHooks(void*)
    {
        XRFrameHooks::Destroy();
    }

    RegisterRuntimeInitializeAndCleanup s_FrameHooksCleanup(nullptr, &CleanupFrameHooks);
}

XRFrameHooks& XRFrameHooks::Get()
{
    if (s_Hooks == nullptr)
        s_Hooks = TRELM_NEW(XRFrameHooks, kMemVR)();
    return *s_Hooks;
}

XRFrameHooks* XRFrameHooks::GetIfCreated()
{
    return s_Hooks;
}

void XRFrameHooks::Destroy()
{
    XRFrameHooks* hooks = s_Hooks;
    s_Hooks = nullptr;
    if (hooks == nullptr)
        return;
    // Unregistered here and not in the destructor, which may run later, when a new record has
    // already registered the same function.
    GlobalCallbacks::Get().Pause().Unregister(&OnApplicationPause);
    if (hooks->m_RaiseDepth > 0)
        hooks->m_DestroyPending = true;
    else
        TRELM_DELETE(hooks, kMemVR);
}

struct XRFrameHooks::RaiseScope
{
    explicit RaiseScope(XRFrameHooks& hooks) : m_Hooks(hooks) { ++m_Hooks.m_RaiseDepth; }
    ~RaiseScope()
    {
        // Only the outermost scope deletes. In RaiseFrameStarted the scope of the nested
        // WaitForGPU brings the depth from 2 to 1, so the record still exists for the check before
        // onBeforeRender.
        if (--m_Hooks.m_RaiseDepth == 0 && m_Hooks.m_DestroyPending)
        {
            XRFrameHooks* hooks = &m_Hooks;
            TRELM_DELETE(hooks, kMemVR);
        }
    }
    XRFrameHooks& m_Hooks;
};

// False once a callback destroyed the record: the caller raises nothing more.
template<typename... Args>
bool XRFrameHooks::Raise(CallbackArray<Args...>& list, Args... args)
{
    if (m_DestroyPending)
        return false;
    list.Invoke(args...);
    return !m_DestroyPending;
}

XRFrameHooks::XRFrameHooks()
{
    if (!GlobalCallbacks::Get().Pause().IsRegistered(&OnApplicationPause))
        GlobalCallbacks::Get().Pause().Register(&OnApplicationPause);
}

XRFrameHooks::~XRFrameHooks() = default;

void XRFrameHooks::RecordGPUFence()
{
    if (IsGfxDeviceValid())
        recordedGPUFence = GetGfxDevice().InsertCPUFence();
}

void XRFrameHooks::WaitForGPU()
{
    RaiseScope scope(*this);
    if (IsGfxDeviceValid())
    {
        GfxDevice& device = GetGfxDevice();
        device.FinishFrameJobs(kGfxJobsSyncWaitForPresent);
        // 0 means that RecordGPUFence left no fence, so one is inserted now. It is set back to 0
        // after the wait so that the next wait does not reuse it.
        if (recordedGPUFence == 0)
            recordedGPUFence = device.InsertCPUFence();
        device.WaitOnCPUFence(uint32_t(recordedGPUFence));
        recordedGPUFence = 0;
    }
    // Counted before the callbacks and also without a valid device: the shim's retirement compares
    // against this number.
    ++gpuWaitCount;
    Raise(onAfterGPUWait);
}

void XRFrameHooks::RaiseEarlyUpdate()
{
    RaiseScope scope(*this);
    // The second list is skipped when a callback of the first destroyed the record.
    if (Raise(onEarlyUpdateA))
        Raise(onEarlyUpdateB);
}

void XRFrameHooks::RaiseUpdate()
{
    RaiseScope scope(*this);
    Raise(onUpdate);
}

void XRFrameHooks::RaiseFixedUpdate()
{
    RaiseScope scope(*this);
    Raise(onFixedUpdate);
}

void XRFrameHooks::RaiseFrameStarted()
{
    RaiseScope scope(*this);
    // The wait costs time, so it is made only while something is registered for it.
    if (onAfterGPUWait.GetCount() > 0)
        WaitForGPU();
    Raise(onBeforeRender);
}

void XRFrameHooks::RaiseFrameComplete()
{
    RaiseScope scope(*this);
    Raise(onEndOfFrame);
}

void XRFrameHooks::RaisePostPresent()
{
    RaiseScope scope(*this);
    Raise(onPostPresent);
}

void XRFrameHooks::RaisePauseChanged(int32_t paused)
{
    RaiseScope scope(*this);
    Raise(onPauseChanged, paused);
}

void XRFrameHooks::RaiseFocusChanged(bool focusLost)
{
    RaiseScope scope(*this);
    Raise(onFocusChanged, focusLost);
}
