#pragma once
// Drawing one subset of a mesh: from the mesh itself (uploading first when needed) or from the
// rendering data that render work holds. Each draws the subset's range in its own topology.

#include <cstdint>

class GfxDevice;
class Mesh;
struct MeshDrawBuffers;
struct MeshDrawInfo;
struct MeshRenderingData;

namespace DrawUtil
{
    // The buffers and the draw range of submesh min(subset, count - 1); false when nothing
    // could be filled or the mesh has no submesh. Issues no draw.
    bool DrawMeshRaw(MeshDrawBuffers& buffers, MeshDrawInfo& drawInfo, GfxDevice& device, const MeshRenderingData& data, uint32_t channelMask,
                     uint32_t subset, uint32_t flags);
    // Draws the subset (min(subset, count - 1)) once, when it has a vertex stream and indices.
    void DrawMesh(uint32_t channelMask, Mesh& mesh, uint32_t subset, Mesh* additionalMesh);
    // Draws a range that DrawMeshRaw filled.
    void DrawRange(GfxDevice& device, const MeshDrawBuffers& buffers, const MeshDrawInfo& drawInfo);
}
