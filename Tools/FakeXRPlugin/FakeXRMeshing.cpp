// FakeMeshing: operation A fills a mesh-info list (its argument) with the chosen number of
// meshes, ids 1, 2, ...; operation B lays a mesh of the chosen vertex and index counts into a
// mesh-data allocator (its argument): positions along x, 16-bit indices counting up; operation
// C answers 0. The counts start at 2 meshes of 3 vertices and 3 indices.
#include "Modules/XR/Subsystems/Meshing/XRMeshInterface.h"
#include "Tools/FakeXRPlugin/FakeXRKindSupport.h"
#include "Tools/FakeXRPlugin/FakeXRKinds.h"

#include <atomic>

namespace
{
    const char* const kMeshingId = "FakeMeshing";
    const XRMeshInterface* s_Meshing = nullptr;
    const XRTraceInterface* s_MeshingTrace = nullptr;
    std::atomic<uint32_t> s_MeshCount{2};
    std::atomic<uint64_t> s_VertexCount{3};
    std::atomic<uint64_t> s_IndexCount{3};

    int32_t ListMeshes(XRSubsystemHandle, void*, void* list)
    {
        const uint32_t count = s_MeshCount;
        XRMeshInfo* infos = s_Meshing->AllocateMeshInfos(static_cast<XRMeshInfoList*>(list), count);
        if (infos == nullptr)
            return 1;
        for (uint32_t i = 0; i < count; ++i)
            infos[i].meshId = {i + 1, 0};
        return 0;
    }

    int32_t GenerateMesh(XRSubsystemHandle, void*, void* allocator)
    {
        const uint64_t vertices = s_VertexCount;
        const uint64_t indices = s_IndexCount;
        XRMeshDescriptor* mesh = s_Meshing->AllocateMesh(static_cast<TrelmXRMeshDataAllocator*>(allocator), vertices, indices, kXRMeshIndex16, 0, 0);
        if (mesh == nullptr)
            return 1;
        for (uint64_t i = 0; i < vertices; ++i)
        {
            mesh->positions[3 * i] = float(i);
            mesh->positions[3 * i + 1] = 0;
            mesh->positions[3 * i + 2] = 0;
        }
        for (uint64_t i = 0; i < indices; ++i)
            static_cast<uint16_t*>(mesh->indices)[i] = uint16_t(vertices != 0 ? i % vertices : 0);
        return 0;
    }

    int32_t Answer(XRSubsystemHandle, void*, void*) { return 0; }

    int32_t Initialize(XRSubsystemHandle handle, void*)
    {
        FakeXRKind::Trace(s_MeshingTrace, kMeshingId, "Initialize");
        const XRMeshProvider provider = {nullptr, &ListMeshes, &GenerateMesh, &Answer};
        s_Meshing->RegisterMeshProvider(handle, &provider);
        return 0;
    }
    int32_t Start(XRSubsystemHandle, void*)
    {
        FakeXRKind::Trace(s_MeshingTrace, kMeshingId, "Start");
        return 0;
    }
    void Stop(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_MeshingTrace, kMeshingId, "Stop"); }
    void Shutdown(XRSubsystemHandle, void*) { FakeXRKind::Trace(s_MeshingTrace, kMeshingId, "Shutdown"); }
}

namespace FakeXRMeshing
{
void Load(const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace)
{
    s_MeshingTrace = trace;
    s_Meshing = FakeXRKind::Find<XRMeshInterface>(registry, kXRMeshInterfaceGUID);
    if (s_Meshing != nullptr)
        FakeXRKind::Register(*s_Meshing, trace, kMeshingId, XRLifecycleProvider{nullptr, &Initialize, &Start, &Stop, &Shutdown});
}
}

// The side channel of the tests: the counts of the next list and meshes.
FAKE_XR_EXPORT void FakeXRMeshing_SetCounts(uint32_t meshes, uint64_t vertices, uint64_t indices)
{
    s_MeshCount = meshes;
    s_VertexCount = vertices;
    s_IndexCount = indices;
}
