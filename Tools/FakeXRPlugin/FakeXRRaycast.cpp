// FakeRaycast: a query that answers no hits.
#include "Modules/XR/Subsystems/Raycast/XRRaycastInterface.h"
#include "Tools/FakeXRPlugin/FakeXRKindSupport.h"
#include "Tools/FakeXRPlugin/FakeXRKinds.h"

namespace
{
    const char* const kRaycastId = "FakeRaycast";
    const XRRaycastInterface* s_Raycast = nullptr;
    const XRTraceInterface* s_RaycastTrace = nullptr;

    // Returns 1 for a missing hit list before the interface is touched; otherwise it writes a
    // count of 0 and returns 0, so an empty answer still counts as a successful query.
    int32_t Raycast(XRSubsystemHandle, void*, const void*, XRRaycastHitList* hits)
    {
        if (hits == nullptr)
            return 1;
        // s_Raycast needs no null check here: Load hands the callbacks over only after it has
        // found the interface.
        s_Raycast->SetRaycastHitCount(hits, 0);
        return 0;
    }

    int32_t Initialize(XRSubsystemHandle handle, void*)
    {
        FakeXRKind::Trace(s_RaycastTrace, kRaycastId, "Initialize");
        const XRRaycastProvider provider = {nullptr, &Raycast};
        return s_Raycast->RegisterRaycastProvider(handle, &provider);
    }
    int32_t Start(XRSubsystemHandle, void*)
    {
        FakeXRKind::Trace(s_RaycastTrace, kRaycastId, "Start");
        return 0;
    }
    void Stop(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_RaycastTrace, kRaycastId, "Stop"); }
    void Shutdown(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_RaycastTrace, kRaycastId, "Shutdown"); }
}

namespace FakeXRRaycast
{
void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace)
{
    // Set before Register, because the lifecycle callbacks read this pointer when they trace.
    s_RaycastTrace = trace;
    s_Raycast = FakeXRKind::Find<XRRaycastInterface>(registry, kXRRaycastInterfaceGUID);
    // Without the raycast interface nothing is registered, and the rest of the plugin can still
    // load.
    if (s_Raycast != nullptr)
        FakeXRKind::Register(*s_Raycast, trace, kRaycastId, XRLifecycleProvider{nullptr, &Initialize, &Start, &Stop, &Shutdown});
}
}
