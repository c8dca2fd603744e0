// The camera kind's descriptor and the C entries of its plug-in interface.
#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"

#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"

namespace
{
    // A null handle, or one of another subsystem kind, is answered with the invalid argument code
    // before the record is looked at; the record's own checks are in the subsystem.
    int32_t RegisterCameraProvider(XRSubsystemHandle handle, const XRCameraProvider* provider)
    {
        XRCameraSubsystem* subsystem = XRCameraSubsystem::FromCameraHandle(handle);
        return subsystem != nullptr ? subsystem->RegisterCameraProvider(provider) : kXRErrorCodeInvalidArgument;
    }

    // Has static storage because the registry is given its address, and plug-ins call through that
    // address later.
    const XRCameraInterface kCameraInterface = {&XRRegisterLifecycleProvider, &RegisterCameraProvider};
}

XRSubsystem* XRCameraSubsystemDescriptor::CreateSubsystem()
{
    return TRELM_NEW(XRCameraSubsystem, kMemVR)();
}

XRJsonObject* XRCameraSubsystemDescriptor::ParseManifest(const char* text)
{
    return ParseKindManifest<XRCameraSubsystemDescriptor>(text, GetManifestKey());
}

size_t XRCameraSubsystemDescriptor::GetDescriptorClassEntry() const
{
    return XRScriptingClassSlot::kXRCameraSubsystemDescriptor;
}

void XRCameraSubsystemDescriptor::RegisterPluginInterface()
{
    // The const_cast only fits the registry's parameter type. The record is a const object, so
    // nobody may write through the pointer.
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRCameraInterfaceGUID.high, kXRCameraInterfaceGUID.low, const_cast<XRCameraInterface*>(&kCameraInterface));
}

void RegisterXRCameraKind()
{
    // Needed before a plug-in can look up the camera interface or a manifest's cameras can be
    // parsed, since both go through this descriptor.
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(XRCameraSubsystemDescriptor, kMemVR)());
}
