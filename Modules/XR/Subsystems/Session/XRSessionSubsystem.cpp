/*
 * Passes frame and pause callbacks on to a plug-in's session provider and tells scripts when the
 * tracking state changes. Starting registers three hooks with the subsystem's pointer, and each
 * leads to a member step that calls the provider with the handle and its user data. From
 * construction on the provider holds a full set of functions, so the steps call them without null
 * checks. The tracking state is polled before rendering, after the plug-in's own notification.
 */
#include "Modules/XR/Subsystems/Session/XRSessionSubsystem.h"

#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRScriptingClasses.h"

namespace
{
    // This 0 is a tracking state, not a result code: BeforeRender compares it with the stored
    // state.
    int32_t DefaultGetTrackingState(XRSubsystemHandle, void*) { return 0; }
    void DefaultNotification(XRSubsystemHandle, void*) {}

    XRSessionSubsystem& Of(const void* subsystem)
    {
        return *static_cast<XRSessionSubsystem*>(const_cast<void*>(subsystem));
    }
    void SessionEarlyUpdateHook(const void* subsystem) { Of(subsystem).EarlyUpdate(); }
    void SessionBeforeRenderHook(const void* subsystem) { Of(subsystem).BeforeRender(); }
    void SessionPauseHook(const void* subsystem, int32_t paused) { Of(subsystem).PauseChanged(paused); }
}

XRSessionSubsystem::XRSessionSubsystem()
{
    RestoreDefaultProvider();
}

XRSessionSubsystem::~XRSessionSubsystem()
{
    // Lets a BeforeRender still on the stack see that the object is going away.
    m_Watch.Fire();
    UnregisterHooks();
}

XRSessionSubsystem* XRSessionSubsystem::FromSessionHandle(XRSubsystemHandle handle)
{
    return handle != nullptr ? dynamic_cast<XRSessionSubsystem*>(XRSubsystem::FromHandle(handle)) : nullptr;
}

size_t XRSessionSubsystem::GetSubsystemClassEntry() const
{
    return XRScriptingClassSlot::kXRSessionSubsystem;
}

void XRSessionSubsystem::RestoreDefaultProvider()
{
    provider = {nullptr, &DefaultGetTrackingState, &DefaultNotification, &DefaultNotification, &DefaultNotification, &DefaultNotification};
}

int32_t XRSessionSubsystem::RegisterSessionProvider(const XRSessionProvider* record)
{
    // Null changes nothing, while a record with a gap below brings the defaults back.
    if (record == nullptr)
        return kXRErrorCodeInvalidArgument;
    if (record->getTrackingState == nullptr || record->onEarlyUpdate == nullptr || record->onBeforeRender == nullptr ||
        record->onApplicationPause == nullptr || record->onApplicationResume == nullptr)
    {
        RestoreDefaultProvider();
        return kXRErrorCodeInvalidArgument;
    }
    provider = *record;
    return kXRErrorCodeSuccess;
}

void XRSessionSubsystem::OnStarted()
{
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.onEarlyUpdateA.Register(&SessionEarlyUpdateHook, this);
    hooks.onBeforeRender.Register(&SessionBeforeRenderHook, this);
    hooks.onPauseChanged.Register(&SessionPauseHook, this);
}

void XRSessionSubsystem::OnStopping()
{
    UnregisterHooks();
}

void XRSessionSubsystem::UnregisterHooks()
{
    // The destructor comes here too, possibly after a stop has already removed the hooks.
    if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
    {
        hooks->onPauseChanged.Unregister(&SessionPauseHook, this);
        hooks->onBeforeRender.Unregister(&SessionBeforeRenderHook, this);
        hooks->onEarlyUpdateA.Unregister(&SessionEarlyUpdateHook, this);
    }
}

void XRSessionSubsystem::EarlyUpdate()
{
    // No member is read after the call, so no watch is needed, unlike in BeforeRender.
    provider.onEarlyUpdate(GetHandle(), provider.userData);
}

void XRSessionSubsystem::BeforeRender()
{
    // Either provider call may end in this object's destruction, so the watch is asked after each
    // one before a member is used.
    XRDestroyWatch watch(m_Watch);
    provider.onBeforeRender(GetHandle(), provider.userData);
    if (watch.Destroyed())
        return;
    const int32_t state = provider.getTrackingState(GetHandle(), provider.userData);
    if (watch.Destroyed() || state == trackingState)
        return;
    // Stored before the event, so a handler that gets back here with the same state raises no
    // second one.
    trackingState = state;
    if (ScriptingObjectPtr object = GetScriptObject())
        Invoke_XRSessionSubsystem_InvokeTrackingStateChangedEvent(object, state, nullptr);
}

void XRSessionSubsystem::PauseChanged(int32_t paused)
{
    // Every value other than 0 counts as paused.
    if (paused != 0)
        provider.onApplicationPause(GetHandle(), provider.userData);
    else
        provider.onApplicationResume(GetHandle(), provider.userData);
}
