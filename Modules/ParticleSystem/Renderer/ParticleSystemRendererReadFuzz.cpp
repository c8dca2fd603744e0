// libFuzzer target: a particle renderer read from stored bytes by the stream reader and the
// type-tree-checked reader into fresh renderers, checked and woken as the loader does. Whatever
// the bytes, the sizes, normal bend and flip come out in range, the stream list ends within its
// 47 bytes, and the renderer keeps its two material slots.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    bool InUnit(float value) { return value >= 0.0f && value <= 1.0f; }

    void CheckRenderer(ParticleSystemRenderer& renderer)
    {
        renderer.CheckConsistency();
        renderer.AwakeFromLoad(kDidLoadFromDisk);
        const ParticleRendererSettings& s = renderer.GetSettings();
        if (!(s.minParticleSize >= 0.0f) || !(s.maxParticleSize >= s.minParticleSize) || !InUnit(s.normalDirection) || !InUnit(s.flip.x) ||
            !InUnit(s.flip.y) || !InUnit(s.flip.z))
            __builtin_trap();
        bool ended = false;
        for (int i = 0; i < kParticleVertexStreamListSize; ++i)
            ended = ended || s.vertexStreams[i] == kParticleStreamEndOfStreams;
        if (!ended || renderer.GetMaterialCount() < 2 || renderer.GetMeshCount() > kParticleRendererMeshCount)
            __builtin_trap();
        // Whatever the references held, the resolved slots hold live meshes of one submesh.
        for (int slot = 0; slot < kParticleRendererMeshCount; ++slot)
            if (Mesh* mesh = renderer.GetResolvedMesh(slot); mesh != nullptr && mesh->GetSubMeshCount() != 1)
                __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterRendererTypes();
        Mesh::RegisterClass();
        RegisterParticleSystemTypes();
    });
    s_Tree = BuildRunningTypeTreeOf([] { return NewResetObjectOf<ParticleSystemRenderer>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return NewResetObjectOf<ParticleSystemRenderer>(); },
                      [](ParticleSystemRenderer& renderer) { CheckRenderer(renderer); });
    return 0;
}
