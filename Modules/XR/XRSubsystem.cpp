#include "Modules/XR/XRSubsystem.h"

#include "Modules/TrelmAnalytics/Public/AnalyticsEventParams.h"
#include "Modules/XR/XRPluginManifest.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <cstring>

XRSubsystem::XRSubsystem()
    : allocations(kMemVR)
{
}

XRSubsystem::~XRSubsystem()
{
    for (void* pointer : allocations)
        TRELM_FREE(kMemVR, pointer);
    allocations.clear_dealloc();
    scriptObject.ReleaseAndClear();
}

int32_t XRSubsystem::Start()
{
    if (running)
        return kXRErrorCodeSuccess;
    const int32_t code = StartProvider();
    // An instance its own start destroyed does none of the kind's start work.
    if (code == kXRErrorCodeSuccess && !m_DestroyPending)
        OnStarted();
    return code;
}

void XRSubsystem::Stop()
{
    if (!running)
        return;
    OnStopping();
    StopProvider();
}

int32_t XRSubsystem::InitializeProvider()
{
    if (descriptor == nullptr || descriptor->provider.lifecycle.Initialize == nullptr)
        return kXRErrorCodeFailure;
    XRLifecycleParameters block;
    return descriptor->provider.lifecycle.Initialize(GetHandle(), ParameterFor(block));
}

int32_t XRSubsystem::StartProvider()
{
    if (running)
        return kXRErrorCodeSuccess;
    int32_t code = kXRErrorCodeFailure;
    if (descriptor != nullptr && descriptor->provider.lifecycle.Start != nullptr)
    {
        XRLifecycleParameters block;
        code = descriptor->provider.lifecycle.Start(GetHandle(), ParameterFor(block));
    }
    if (m_DestroyPending)
        return code;
    running = code == kXRErrorCodeSuccess;
    SendEvent("xrSubsystemStart");
    return code;
}

void XRSubsystem::StopProvider()
{
    if (!running)
        return;
    if (descriptor != nullptr && descriptor->provider.lifecycle.Stop != nullptr)
    {
        XRLifecycleParameters block;
        descriptor->provider.lifecycle.Stop(GetHandle(), ParameterFor(block));
    }
    running = false;
    SendEvent("xrSubsystemStop");
}

void XRSubsystem::ShutdownProvider()
{
    if (running)
        Stop();
    if (descriptor != nullptr && descriptor->provider.lifecycle.Shutdown != nullptr)
    {
        XRLifecycleParameters block;
        descriptor->provider.lifecycle.Shutdown(GetHandle(), ParameterFor(block));
    }
}

void XRSubsystem::AddAllocation(void* pointer)
{
    allocations.push_back(pointer);
}

void XRSubsystem::SetScriptObject(ScriptingObjectPtr object)
{
    scriptObject.ReleaseAndClear();
    scriptObject.AcquireWeak(object);
}

namespace
{
    void CopyCut(char* destination, size_t capacity, const core::string& text)
    {
        const size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
        memcpy(destination, text.c_str(), length);
        destination[length] = 0;
    }
}

void* XRSubsystem::ParameterFor(XRLifecycleParameters& block) const
{
    const XRSubsystemDescriptor& owner = *descriptor;
    if (owner.managedInfo.supportName.empty())
        return owner.provider.lifecycle.userData;
    memset(&block, 0, sizeof(block));
    block.userData = owner.provider.lifecycle.userData;
    if (owner.plugin != nullptr)
        CopyCut(block.manifestPath, sizeof(block.manifestPath), owner.plugin->manifestPath);
    CopyCut(block.id, sizeof(block.id), owner.id);
    return &block;
}

void XRSubsystem::SendEvent(const char* name)
{
    AnalyticsEventParams payload;
    payload.Add("subsystem", descriptor != nullptr ? descriptor->id : core::string(kMemTempAlloc));
    IAnalyticsForwardEvent(name, payload);
}
