#pragma once
// The meshing kind ("meshings" in a manifest): a plug-in turns the world it scans into meshes,
// named by 16-byte ids, listed as mesh-info records and generated on request into
// TrelmXRMeshDataAllocator objects. The subsystem keeps the plug-in's three mesh operations and
// the bookkeeping of generation requests: those in flight (each with its background job) are
// cancelled (status 3) by Stop and Shutdown, Shutdown first waiting for their jobs. Main thread;
// the allocation entries run on whatever thread the plug-in calls them from.

#include "Modules/XR/Subsystems/Meshing/TrelmXRMeshDataAllocator.h"
#include "Modules/XR/Subsystems/Meshing/XRMeshInterface.h"
#include "Modules/XR/Subsystems/XRTrackableMap.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/AtomicNode.h"

#include <cstdint>
#include <unordered_set>

class AtomicStack;

// The engine's list of mesh-info records a plug-in fills (AllocateMeshInfos).
struct XRMeshInfoList
{
    // A list holds at most this many records: a plug-in's count is refused above.
    static constexpr uint32_t kMaxCount = 1u << 20;

    XRMeshInfoList() : infos(kMemVR) {}
    dynamic_array<XRMeshInfo> infos;
};

namespace xr
{
// A generation request: its status (3 cancelled), its result (cleared on cancellation), the
// background job generating it and the allocator the mesh goes to.
struct MeshGenerationRequest : AtomicLink
{
    static constexpr int32_t kStatusCancelled = 3;

    MeshGenerationRequest() : allocator(kMemVR) {}

    uint64_t result = 0;
    int32_t status = 0;
    JobFence job;
    TrelmXRMeshDataAllocator allocator;
};

class MeshSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    static const char* GetTypeString() { return "XRMeshSubsystemDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferCommon(transfer); }

    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* ParseManifest(const char* text) override;
    size_t GetDescriptorClassEntry() const override;
    void RegisterPluginInterface() override;
    const char* GetManifestKey() const override { return "meshings"; }
};

class MeshSubsystem final : public XRSubsystem
{
public:
    typedef std::unordered_set<XRMeshId, XRTrackableIdHash, std::equal_to<XRMeshId>, stl_allocator<XRMeshId, kMemVRId>> MeshSet;
    typedef XRTrackableMap<MeshGenerationRequest*> RequestMap;

    MeshSubsystem();
    // Frees the pooled requests and their allocators.
    ~MeshSubsystem() override;

    void Shutdown() override;
    size_t GetSubsystemClassEntry() const override;

    // Interface entry 4: the record's non-null operations over the defaults (which answer 1);
    // a null record leaves only the defaults.
    void RegisterMeshProvider(const XRMeshProvider* provider);
    static MeshSubsystem* FromMeshHandle(XRSubsystemHandle handle);

    const XRMeshProvider& GetProvider() const { return provider; }
    const MeshSet& GetKnownMeshes() const { return knownMeshes; }
    RequestMap& GetPendingRequests() { return pendingRequests; }
    // A request from the pool (a new one when it is empty), and back.
    MeshGenerationRequest* TakeRequest();
    void ReturnRequest(MeshGenerationRequest* request);

protected:
    void OnStopping() override;

private:
    void CancelPendingRequests();

    MeshSet knownMeshes;
    RequestMap pendingRequests;
    AtomicStack* requestPool;
    XRMeshProvider provider;
};
} // namespace xr

// Registers the meshing kind with the subsystem manager.
void RegisterXRMeshKind();
