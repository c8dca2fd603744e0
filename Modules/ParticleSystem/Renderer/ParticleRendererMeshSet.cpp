// A mesh-mode renderer's meshes for one camera pass: the leading resolved meshes with vertex
// data, each with its triangles (a strip's converted list copied for the job), the output index
// width, and the vertex and index totals of the particles that fit under the index limit.
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleMeshMatrices.h"
#include "Modules/ParticleSystem/Geometry/ParticleMeshSet.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Modules/ParticleSystem/ParticleSystemRenderer"

namespace
{
    // A copy needs float positions to read.
    bool HasCopyableVertices(const Mesh& mesh)
    {
        const VertexData& vertices = mesh.GetVertexData();
        const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
        // The low four bits of the dimension hold the component count. At least one submesh is
        // required because PrepareMeshSet reads submesh 0 unchecked.
        return vertices.GetVertexCount() != 0 && vertices.GetDataPtr() != nullptr && vertices.HasChannel(kShaderChannelVertex) &&
               position.format == kVertexFormatFloat && (position.dimension & 0xF) >= 3 && mesh.GetSubMeshCount() != 0;
    }
}

// Refills the set for this pass. Returns false only when the output needs 32-bit indices and the
// device has none; no usable mesh is still true, with a mesh count of 0.
bool ParticleSystemRenderer::PrepareMeshSet(ParticleMeshSet& set, const ParticleSystem& system, const ParticleGeometryConstants& constants,
                                            ParticleRendererSettings& settings)
{
    // The caller passes this choice in through the set, so it is saved across the release.
    const uint8_t instanced = set.instanced;
    ParticleMeshSet::Release(set);
    set.instanced = instanced;
    int count = 0;
    // Stops at the first empty or unusable entry, so later meshes are left out even if they are
    // usable. This keeps set index k equal to the index in the settings and mesh slots.
    while (count < kParticleMeshSetCapacity && m_Settings.meshes[count] != nullptr && HasCopyableVertices(*m_Settings.meshes[count]))
        ++count;
    const bool has32 = GetGraphicsCaps().has32BitIndexBuffer;
    const ParticleBuffer& particles = system.GetParticles();
    const size_t alive = particles.GetParticleCount();
    set.meshCount = count;
    set.indexFormat = kIndexFormat16;
    uint32_t vertexCounts[kParticleMeshSetCapacity] = {};
    // Instances draw the meshes' own vertices, so no index lists, totals or fitting are needed.
    if (instanced)
    {
        for (int k = 0; k < count; ++k)
            MeshRenderingData::Init(set.meshes[k].rendering, *m_Settings.meshes[k], nullptr);
        PrepareMeshInstancing(set, system, constants, settings);
        return true;
    }
    for (int k = 0; k < count; ++k)
    {
        Mesh& mesh = *m_Settings.meshes[k];
        ParticleMeshEntry& entry = set.meshes[k];
        MeshRenderingData::Init(entry.rendering, mesh, nullptr);
        const SharedMeshData& data = *entry.rendering.shared;
        vertexCounts[k] = data.GetVertexData().GetVertexCount();
        const dynamic_array<uint32_t>& strip = m_MeshSlots[k].stripTriangles;
        const bool converted = !strip.empty();
        if (converted)
        {
            // The renderer's list may change before the job runs: the job reads its own copy.
            entry.ownedIndices = static_cast<uint32_t*>(TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, strip.size() * sizeof(uint32_t), 16));
            std::copy(strip.begin(), strip.end(), entry.ownedIndices);
            entry.indices = reinterpret_cast<const uint8_t*>(entry.ownedIndices);
            entry.indexFormat = kIndexFormat32;
            entry.indexCount = uint32_t(strip.size());
        }
        else
        {
            const SubMesh& subMesh = data.subMeshes[0];
            entry.indexFormat = data.indexFormat;
            // Points into the mesh's shared data without a copy, unlike the converted strip above.
            entry.indices = data.indexBuffer.data() + subMesh.firstByte;
            // Other topologies have no triangles to copy.
            entry.indexCount = subMesh.topology == kPrimitiveTriangles ? data.GetReadableIndexCount(subMesh) : 0;
        }
        // Whole triangles only, so the totals and the cursor agree.
        entry.indexCount -= entry.indexCount % 3;
        // All meshes write to one index buffer, so a single mesh that needs 32 bits widens the
        // whole set, and it never narrows again.
        if (set.indexFormat == kIndexFormat16)
        {
            set.indexFormat = entry.indexFormat == kIndexFormat32 ? kIndexFormat32 : kIndexFormat16;
            // Each mesh is tested as if it drew every particle. The largest product bounds any mix
            // of meshes, so the test may widen early but not late. With 24 vertices, 2730
            // particles make 65520 and stay at 16 bits, while 2731 make 65544 and do not.
            // Converted strips are 32-bit lists already.
            if ((has32 && uint64_t(vertexCounts[k]) * alive >= 65536) || converted)
                set.indexFormat = kIndexFormat32;
        }
    }
    if (count == 0)
        return true;

    const uint64_t limit = has32 ? 0xFFFFFFFFull : 0xFFFFull;
    uint64_t vertices = 0, indices = 0;
    size_t fitted = 0;
    // Stops at the first particle that does not fit, so those counted are an unbroken run from
    // particle 0. At 16 bits and 24 vertices each, 2730 fit. The sums are 64-bit so the comparison
    // itself cannot wrap.
    for (; fitted < alive; ++fitted)
    {
        const int32_t k = count == 1 ? 0 : PickParticleMesh(count, particles, fitted);
        if (vertices + vertexCounts[k] >= limit || indices + set.meshes[k].indexCount > 0xFFFFFFFFull)
            break;
        vertices += vertexCounts[k];
        indices += set.meshes[k].indexCount;
    }
    set.vertexTotal = uint32_t(vertices);
    set.indexTotal = uint32_t(indices);
    // Silent when not even one particle fits. The reported count uses mesh 0's size for every
    // particle, so with several meshes it is an estimate, raised to at least one above the limit.
    if (fitted != alive && fitted != 0)
        TRELM_WARNING_OBJECT(GetInstanceID(), "Mesh particle system has too many vertices - some particles will be ignored (%zu exceeds limit of %d)",
                             size_t(std::max<uint64_t>(uint64_t(alive) * vertexCounts[0], limit + 1)), int32_t(uint32_t(limit)));
    // Without 32-bit support the vertex count never widens the format, so failure here comes from
    // a converted strip or a mesh with 32-bit indices.
    return !(set.indexFormat == kIndexFormat32 && !has32);
}
