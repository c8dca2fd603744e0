// FakeSession: tracking state 0 for the first two frames after the start, then 2 (tracking);
// the pause and the resume are traced ("FakeSession pause").
#include "Modules/XR/Subsystems/Session/XRSessionInterface.h"
#include "Tools/FakeXRPlugin/FakeXRKindSupport.h"
#include "Tools/FakeXRPlugin/FakeXRKinds.h"

namespace
{
    const char* const kSessionId = "FakeSession";
    const XRSessionInterface* s_Session = nullptr;
    const XRTraceInterface* s_SessionTrace = nullptr;
    uint32_t s_RenderedFrames = 0;

    // Counts 0, 1 and 2 give state 0; from the third BeforeRender after a start the answer is 2.
    int32_t GetTrackingState(XRSubsystemHandle, void*) { return s_RenderedFrames > 2 ? 2 : 0; }
    void EarlyUpdate(XRSubsystemHandle, void*) {}
    // The one place where the count grows: tracking depends on rendered frames, not on elapsed
    // time or on how often the state is asked for.
    void BeforeRender(XRSubsystemHandle, void*) { ++s_RenderedFrames; }
    // Pause and Resume leave the count alone, so a session that was tracking still reports 2 after
    // a resume.
    void Pause(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_SessionTrace, kSessionId, "pause"); }
    void Resume(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_SessionTrace, kSessionId, "resume"); }

    int32_t Initialize(XRSubsystemHandle handle, void*)
    {
        FakeXRKind::Trace(s_SessionTrace, kSessionId, "Initialize");
        const XRSessionProvider provider = {nullptr, &GetTrackingState, &EarlyUpdate, &BeforeRender, &Pause, &Resume};
        return s_Session->RegisterSessionProvider(handle, &provider);
    }
    int32_t Start(XRSubsystemHandle, void*)
    {
        FakeXRKind::Trace(s_SessionTrace, kSessionId, "Start");
        // A restarted session has to go through the untracked frames again, since Stop does not
        // clear the count.
        s_RenderedFrames = 0;
        return 0;
    }
    void Stop(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_SessionTrace, kSessionId, "Stop"); }
    void Shutdown(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_SessionTrace, kSessionId, "Shutdown"); }
}

namespace FakeXRSession
{
void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace)
{
    // Both pointers are in place before Register, because Initialize traces through one and
    // registers the provider through the other.
    s_SessionTrace = trace;
    s_Session = FakeXRKind::Find<XRSessionInterface>(registry, kXRSessionInterfaceGUID);
    if (s_Session != nullptr)
        FakeXRKind::Register(*s_Session, trace, kSessionId, XRLifecycleProvider{nullptr, &Initialize, &Start, &Stop, &Shutdown});
}
}
