/*
 * Builds 16-bit triangle indices for text quads of four vertices each, either into a raw buffer or
 * behind the indices a mesh already has.
 */
#include "Modules/TextRendering/Public/TextMeshGenerator.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Modules/TextRendering/Public/TextMeshGenerator"

// The quads' indices, for the entry's own index buffer and for meshes.
namespace TextRendering
{
void WriteQuadIndices(uint16_t* out, uint32_t quadCount, uint32_t baseVertex)
{
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        // For baseVertex 4 and q 1, b is 8 and the indices are 9, 10, 8, 10, 11, 8. Callers keep
        // the vertex count within 65,536, so the cast loses nothing.
        const uint16_t b = uint16_t(baseVertex + q * 4);
        const uint16_t quad[6] = {uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3), b};
        std::memcpy(out + size_t(q) * 6, quad, sizeof(quad));
    }
}

bool TextMeshGenerator::AppendQuadIndices(Mesh& mesh, uint32_t baseVertex) const
{
    const uint32_t quads = uint32_t(m_Vertices.size() / 4);
    if (quads == 0)
        return true;
    // Checked before the mesh is changed, in 64 bits so that the sum cannot wrap. Exactly 65,536
    // vertices still pass, the last index being 65,535.
    if (uint64_t(baseVertex) + uint64_t(quads) * 4 > kMaxTextMeshVertices)
    {
        TRELM_ERROR_OBJECT(mesh.GetInstanceID(), "Text mesh generation is limited to 64K vertices!");
        return false;
    }
    if (mesh.GetIndexFormat() != kIndexFormat16)
        mesh.SetIndexFormat(kIndexFormat16);
    const uint32_t existing = uint32_t(mesh.GetSharedMeshData().indexBuffer.size() / 2);
    mesh.ResizeIndexBuffer(existing + quads * 6);
    mesh.UnshareMeshData();
    SharedMeshData* data = mesh.AcquireSharedMeshData();
    WriteQuadIndices(reinterpret_cast<uint16_t*>(data->indexBuffer.data()) + existing, quads, baseVertex);
    SharedObject::Release(data);
    return true;
}
}
