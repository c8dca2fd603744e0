// The reference-point kind's descriptor and the C entries of its plug-in interface.
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"

#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"

namespace
{
    // The handle is resolved before the record is looked at: a null handle, or one of another
    // kind, finds no subsystem and is answered with invalid argument.
    int32_t RegisterReferencePointProvider(XRSubsystemHandle handle, const XRReferencePointProvider* provider)
    {
        XRReferencePointSubsystem* subsystem = XRReferencePointSubsystem::FromReferencePointHandle(handle);
        return subsystem != nullptr ? subsystem->RegisterReferencePointProvider(provider) : kXRErrorCodeInvalidArgument;
    }

    // Runs on the query's job and touches only the request.
    XRReferencePointRecord* AllocateReferencePoints(XRReferencePointRequest* request, uint32_t count)
    {
        // Each call resizes the one array of the request, so a second call in the same query may
        // move the records and leave an earlier pointer stale.
        return request != nullptr ? request->Allocate(count) : nullptr;
    }

    // Initialised by position, so the order here must follow the members of
    // XRReferencePointInterface.
    const XRReferencePointInterface kReferencePointInterface = {&XRRegisterLifecycleProvider, &RegisterReferencePointProvider, &AllocateReferencePoints};
}

XRSubsystem* XRReferencePointSubsystemDescriptor::CreateSubsystem()
{
    return TRELM_NEW(XRReferencePointSubsystem, kMemVR)();
}

XRJsonObject* XRReferencePointSubsystemDescriptor::ParseManifest(const char* text)
{
    return ParseKindManifest<XRReferencePointSubsystemDescriptor>(text, GetManifestKey());
}

size_t XRReferencePointSubsystemDescriptor::GetDescriptorClassEntry() const
{
    return XRScriptingClassSlot::kXRReferencePointSubsystemDescriptor;
}

void XRReferencePointSubsystemDescriptor::RegisterPluginInterface()
{
    // The registry takes a pointer to non-const, hence the cast. The table is a constant with
    // static storage, so its address stays valid, but nothing may write through it.
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRReferencePointInterfaceGUID.high, kXRReferencePointInterfaceGUID.low,
                                                       const_cast<XRReferencePointInterface*>(&kReferencePointInterface));
}

void RegisterXRReferencePointKind()
{
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(XRReferencePointSubsystemDescriptor, kMemVR)());
}
