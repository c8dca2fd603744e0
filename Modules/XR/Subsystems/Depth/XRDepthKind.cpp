// The depth kind's descriptor and the C entries of its plug-in interface.
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"

#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"

namespace
{
    int32_t RegisterDepthProvider(XRSubsystemHandle handle, const XRDepthProvider* provider)
    {
        // The handle is resolved by a dynamic_cast, so a null handle or one of another subsystem
        // kind is answered with 2 before the record is looked at.
        XRDepthSubsystem* subsystem = XRDepthSubsystem::FromDepthHandle(handle);
        return subsystem != nullptr ? subsystem->RegisterDepthProvider(provider) : kXRErrorCodeInvalidArgument;
    }

    // The allocation entries run on the job's thread and touch only the allocator's cloud.
    int32_t SetPointCount(XRPointCloudAllocator* allocator, uint32_t count)
    {
        return allocator != nullptr ? allocator->SetPointCount(count) : kXRErrorCodeInvalidArgument;
    }

    float* GetPositions(XRPointCloudAllocator* allocator)
    {
        // After SetPointCount has succeeded, point i starts at float 3 * i. A later SetPointCount
        // may move the array, so the pointer is to be fetched after the last one.
        return allocator != nullptr ? allocator->positions.data() : nullptr;
    }

    float* GetConfidences(XRPointCloudAllocator* allocator)
    {
        return allocator != nullptr ? allocator->confidences.data() : nullptr;
    }

    // The initialisers are matched to the fields by position. GetPositions and GetConfidences have
    // the same type, so swapping them would still compile and hand plug-ins the wrong array.
    const XRDepthInterface kDepthInterface = {&XRRegisterLifecycleProvider, &RegisterDepthProvider, &SetPointCount, &GetPositions, &GetConfidences};
}

XRSubsystem* XRDepthSubsystemDescriptor::CreateSubsystem()
{
    return TRELM_NEW(XRDepthSubsystem, kMemVR)();
}

XRJsonObject* XRDepthSubsystemDescriptor::ParseManifest(const char* text)
{
    return ParseKindManifest<XRDepthSubsystemDescriptor>(text, GetManifestKey());
}

size_t XRDepthSubsystemDescriptor::GetDescriptorClassEntry() const
{
    return XRScriptingClassSlot::kXRDepthSubsystemDescriptor;
}

void XRDepthSubsystemDescriptor::RegisterPluginInterface()
{
    // The registry takes a non-const pointer, hence the cast. The table has static storage, so
    // plug-ins may keep the pointer.
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRDepthInterfaceGUID.high, kXRDepthInterfaceGUID.low, const_cast<XRDepthInterface*>(&kDepthInterface));
}

void RegisterXRDepthKind()
{
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(XRDepthSubsystemDescriptor, kMemVR)());
}
