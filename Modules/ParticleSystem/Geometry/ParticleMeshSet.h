#pragma once
// The meshes a mesh-mode renderer's particles copy this frame, as its geometry job and its draw
// read them: per mesh a counted reference to its geometry and its triangle indices, and the
// vertex and index totals the job's ranges hold. The renderer fills it on the main thread.

#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

constexpr int kParticleMeshSetCapacity = 4;

struct ParticleMeshEntry
{
    // 1: 32-bit source indices, else 16-bit.
    int32_t indexFormat = 0;
    // Whole triangles only.
    uint32_t indexCount = 0;
    const uint8_t* indices = nullptr;
    // Particles drawing this mesh (the instanced path).
    uint32_t particleCount = 0;
    // One reference each while set, held by whoever holds the set.
    MeshRenderingData rendering;
    // A strip's triangles copied for the job (job memory), else null.
    uint32_t* ownedIndices = nullptr;
};

struct ParticleMeshSet
{
    int32_t meshCount = 0;
    ParticleMeshEntry meshes[kParticleMeshSetCapacity];
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    // 1: 32-bit output indices, else 16-bit.
    int32_t indexFormat = 0;
    Vector4f uvShift = Vector4f(0.0f, 1.0f, 1.0f, 1.0f);
    uint32_t instanceStride = 0;
    uint8_t meshHasColors = 0;
    uint8_t instanced = 0;

    uint32_t GetIndexStride() const { return indexFormat == 1 ? 4u : 2u; }
    // Drops every mesh's references and owned indices; the set is empty after.
    static void Release(ParticleMeshSet& set);
};
