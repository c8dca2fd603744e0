// The plane kind's descriptor and the C entries of its plug-in interface.
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"

#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"

namespace
{
    int32_t RegisterPlaneProvider(XRSubsystemHandle handle, const XRPlaneProvider* provider)
    {
        // Null for a null handle and for a handle of another subsystem kind, so both are answered
        // with the invalid argument code.
        XRPlaneSubsystem* subsystem = XRPlaneSubsystem::FromPlaneHandle(handle);
        return subsystem != nullptr ? subsystem->RegisterPlaneProvider(provider) : kXRErrorCodeInvalidArgument;
    }

    // The allocation entries run on the query's job and touch only the request.
    XRPlaneRecord* AllocatePlanes(XRPlaneRequest* request, uint32_t count)
    {
        return request != nullptr ? request->AllocatePlanes(count) : nullptr;
    }

    float* AllocatePlaneBoundary(XRPlaneRequest* request, const XRTrackableId* planeId, uint32_t count)
    {
        // planeId is checked before it is dereferenced; the request takes the id by reference and
        // has no null case of its own.
        return request != nullptr && planeId != nullptr ? request->AllocateBoundary(*planeId, count) : nullptr;
    }

    // Filled by position, so the order here must match the fields of XRPlaneInterface.
    const XRPlaneInterface kPlaneInterface = {&XRRegisterLifecycleProvider, &RegisterPlaneProvider, &AllocatePlanes, &AllocatePlaneBoundary};
}

XRSubsystem* XRPlaneSubsystemDescriptor::CreateSubsystem()
{
    return TRELM_NEW(XRPlaneSubsystem, kMemVR)();
}

XRJsonObject* XRPlaneSubsystemDescriptor::ParseManifest(const char* text)
{
    // The key is the descriptor's own "planes", so the manifest section is named in one place.
    return ParseKindManifest<XRPlaneSubsystemDescriptor>(text, GetManifestKey());
}

size_t XRPlaneSubsystemDescriptor::GetDescriptorClassEntry() const
{
    return XRScriptingClassSlot::kXRPlaneSubsystemDescriptor;
}

void XRPlaneSubsystemDescriptor::RegisterPluginInterface()
{
    // The table has static storage, so the pointer handed over does not dangle when this returns.
    // It is a const object: the cast only fits the parameter, and nothing may write through it.
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRPlaneInterfaceGUID.high, kXRPlaneInterfaceGUID.low, const_cast<XRPlaneInterface*>(&kPlaneInterface));
}

void RegisterXRPlaneKind()
{
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(XRPlaneSubsystemDescriptor, kMemVR)());
}
