// The session kind's descriptor and the C entries of its plug-in interface.
#include "Modules/XR/Subsystems/Session/XRSessionSubsystem.h"

#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"

namespace
{
    // Finds the session subsystem behind the handle and leaves the checks on the record to it. A
    // null handle, or one of another kind, is refused here, and no provider changes.
    int32_t RegisterSessionProvider(XRSubsystemHandle handle, const XRSessionProvider* provider)
    {
        XRSessionSubsystem* subsystem = XRSessionSubsystem::FromSessionHandle(handle);
        return subsystem != nullptr ? subsystem->RegisterSessionProvider(provider) : kXRErrorCodeInvalidArgument;
    }

    // The entries are matched to XRSessionInterface by position, so both must keep the same order.
    const XRSessionInterface kSessionInterface = {&XRRegisterLifecycleProvider, &RegisterSessionProvider};
}

XRSubsystem* XRSessionSubsystemDescriptor::CreateSubsystem()
{
    return TRELM_NEW(XRSessionSubsystem, kMemVR)();
}

XRJsonObject* XRSessionSubsystemDescriptor::ParseManifest(const char* text)
{
    return ParseKindManifest<XRSessionSubsystemDescriptor>(text, GetManifestKey());
}

size_t XRSessionSubsystemDescriptor::GetDescriptorClassEntry() const
{
    return XRScriptingClassSlot::kXRSessionSubsystemDescriptor;
}

void XRSessionSubsystemDescriptor::RegisterPluginInterface()
{
    // The cast only suits the registry's parameter type: the table is a constant that must not be
    // written to, and its static storage keeps the registered address valid.
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRSessionInterfaceGUID.high, kXRSessionInterfaceGUID.low,
                                                       const_cast<XRSessionInterface*>(&kSessionInterface));
}

void RegisterXRSessionKind()
{
    // The new descriptor is handed to the manager and no pointer to it is kept here.
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(XRSessionSubsystemDescriptor, kMemVR)());
}
