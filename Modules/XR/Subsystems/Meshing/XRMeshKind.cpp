// The meshing kind's descriptor and the C entries of its plug-in interface.
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"

#include "Modules/XR/Subsystems/XRPluginArrays.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Modules/XR/XRManifestParse.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"

namespace
{
    XRMeshInfo* AllocateMeshInfos(XRMeshInfoList* list, uint32_t count)
    {
        // The bound is tested before the resize, so a refused count leaves the list's records and
        // size as they were. A count equal to kMaxCount still passes.
        if (list == nullptr || count > XRMeshInfoList::kMaxCount)
            return nullptr;
        return XRResizeAllZeroed(list->infos, count);
    }

    XRMeshDescriptor* AllocateMesh(TrelmXRMeshDataAllocator* allocator, uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat, uint32_t attributes,
                                   uint32_t extraValue)
    {
        // The null test is the only one made here; sizes and attributes are checked in the
        // allocator, and its null answer goes straight back to the plug-in.
        return allocator != nullptr ? allocator->AllocateMesh(vertexCount, indexCount, indexFormat, attributes, extraValue) : nullptr;
    }

    void SetMesh(TrelmXRMeshDataAllocator* allocator, const XRMeshDescriptor* descriptor)
    {
        // A null descriptor is ignored and does not clear: the allocator keeps the mesh it had.
        if (allocator != nullptr && descriptor != nullptr)
            allocator->SetMesh(*descriptor);
    }

    void SetMeshUserValue(TrelmXRMeshDataAllocator* allocator, uint64_t value)
    {
        if (allocator != nullptr)
            allocator->SetUserValue(value);
    }

    void RegisterMeshProvider(XRSubsystemHandle handle, const XRMeshProvider* provider)
    {
        // A null handle, or one of another kind of subsystem, finds no MeshSubsystem and the
        // registration is dropped. A null provider does go through, and resets the operations.
        if (xr::MeshSubsystem* subsystem = xr::MeshSubsystem::FromMeshHandle(handle))
            subsystem->RegisterMeshProvider(provider);
    }

    // Filled by position, so the entries must follow the member order of XRMeshInterface.
    const XRMeshInterface kMeshInterface = {&AllocateMeshInfos, &AllocateMesh, &SetMesh, &SetMeshUserValue, &RegisterMeshProvider, &XRRegisterLifecycleProvider};
}

namespace xr
{
XRSubsystem* MeshSubsystemDescriptor::CreateSubsystem()
{
    return TRELM_NEW(MeshSubsystem, kMemVR)();
}

XRJsonObject* MeshSubsystemDescriptor::ParseManifest(const char* text)
{
    return ParseKindManifest<MeshSubsystemDescriptor>(text, GetManifestKey());
}

size_t MeshSubsystemDescriptor::GetDescriptorClassEntry() const
{
    return XRScriptingClassSlot::kXRMeshSubsystemDescriptor;
}

void MeshSubsystemDescriptor::RegisterPluginInterface()
{
    // The registry is given the address of the table itself, which has static storage. The cast
    // only drops const to fit the parameter; the object is const, so nothing may write through
    // that pointer.
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRMeshInterfaceGUID.high, kXRMeshInterfaceGUID.low, const_cast<XRMeshInterface*>(&kMeshInterface));
}
} // namespace xr

void RegisterXRMeshKind()
{
    // Only the kind's descriptor is made here; subsystems come from its CreateSubsystem.
    XRSubsystemManager::Get().RegisterKind(TRELM_NEW(xr::MeshSubsystemDescriptor, kMemVR)());
}
