#include "Scripts/Engine/EngineScriptImages.h"

#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/PendingMetadata.h"

#include <initializer_list>

// The modules whose script API is not built yet: the classes and methods their scripting-class
// tables name, registered by name so the tables build at start-up without a message. A pending
// method raises NotImplementedException with its name; the engine's callers skip it. Each
// module's lines are replaced by its real registration when its script API lands.
namespace
{
Tarnix::Class* Pending(Tarnix::Image* image, const char* nameSpace, const char* name, std::initializer_list<const char*> methods = {})
{
    Tarnix::Class* klass = Tarnix::RegisterPendingClass(image, nameSpace, name, Tarnix::Object::StaticClass());
    for (const char* method : methods)
        Tarnix::RegisterPendingMethod(klass, method);
    return klass;
}
} // namespace

// Into the audio module's image, after its own classes: the playable types and the one
// sample-provider callback the script API lacks.
void RegisterPendingAudioModuleEntries(Tarnix::Image* audio)
{
    for (const char* name : { "AudioClipPlayable", "AudioMixerPlayable", "AudioPlayableOutput" })
        Pending(audio, "TrelmEngine.Audio", name);
    if (Tarnix::Class* provider = audio->FindClass("TrelmEngine.Experimental.Audio", "AudioSampleProvider"))
        Tarnix::RegisterPendingMethod(provider, "InvokeSampleFramesAvailable");
}

void RegisterPendingXRModule(Tarnix::Image* xr)
{
    const char* const experimental = "TrelmEngine.Experimental";
    for (const char* name : { "IntegratedSubsystem", "IntegratedSubsystem`1", "IntegratedSubsystemDescriptor", "IntegratedSubsystemDescriptor`1" })
        Pending(xr, experimental, name);
    Pending(xr, experimental, "Internal_SubsystemDescriptors",
            { "Internal_AddDescriptor", "Internal_ClearManagedDescriptors", "Internal_InitializeManagedDescriptor" });
    Pending(xr, experimental, "Internal_SubsystemInstances",
            { "Internal_ClearManagedInstances", "Internal_InitializeManagedInstance", "Internal_RemoveInstanceByPtr" });
    Pending(xr, experimental, "SubsystemManager", { "Internal_ReloadSubsystemsCompleted", "Internal_ReloadSubsystemsStarted" });

    const char* const xrNamespace = "TrelmEngine.Experimental.XR";
    for (const char* name : { "BoundedPlane", "MeshChangeState", "MeshGenerationResult", "MeshGenerationStatus", "MeshInfo", "MeshVertexAttributes",
                              "PlaneAlignment", "ReferencePoint", "TrackableId", "TrackableType", "TrackingState" })
        Pending(xr, xrNamespace, name);
    Pending(xr, xrNamespace, "XRCameraSubsystem", { "InvokeFrameReceivedEvent" });
    Pending(xr, xrNamespace, "XRCameraSubsystemDescriptor");
    Pending(xr, xrNamespace, "XRDepthSubsystem", { "InvokePointCloudUpdatedEvent" });
    Pending(xr, xrNamespace, "XRDepthSubsystemDescriptor");
    Pending(xr, xrNamespace, "XRDisplaySubsystem", { "InvokeDisplayFocusChanged" });
    Pending(xr, xrNamespace, "XRDisplaySubsystemDescriptor");
    Pending(xr, xrNamespace, "XRExampleSubsystem");
    Pending(xr, xrNamespace, "XRExampleSubsystemDescriptor");
    Pending(xr, xrNamespace, "XRInputSubsystem");
    Pending(xr, xrNamespace, "XRInputSubsystemDescriptor");
    Pending(xr, xrNamespace, "XRMeshSubsystem", { "InvokeMeshReadyDelegate" });
    Pending(xr, xrNamespace, "XRMeshSubsystemDescriptor");
    Pending(xr, xrNamespace, "XRPlaneSubsystem", { "InvokePlaneAddedEvent", "InvokePlaneRemovedEvent", "InvokePlaneUpdatedEvent" });
    Pending(xr, xrNamespace, "XRPlaneSubsystemDescriptor");
    Pending(xr, xrNamespace, "XRRaycastHit");
    Pending(xr, xrNamespace, "XRRaycastSubsystem");
    Pending(xr, xrNamespace, "XRRaycastSubsystemDescriptor");
    Pending(xr, xrNamespace, "XRReferencePointSubsystem", { "InvokeReferencePointUpdatedEvent" });
    Pending(xr, xrNamespace, "XRReferencePointSubsystemDescriptor");
    Pending(xr, xrNamespace, "XRSessionSubsystem", { "InvokeTrackingStateChangedEvent" });
    Pending(xr, xrNamespace, "XRSessionSubsystemDescriptor");

    for (const char* name : { "Bone", "Eyes", "Hand", "InputDevice", "InputDevices", "InputFeatureUsage", "XRNodeState" })
        Pending(xr, "TrelmEngine.XR", name);
    Pending(xr, "TrelmEngine.XR", "InputTracking", { "InvokeTrackingEvent" });
}

void RegisterPendingVRModule(Tarnix::Image* vr)
{
    Pending(vr, "TrelmEngine.XR", "XRDevice", { "InvokeDeviceLoaded" });
}
