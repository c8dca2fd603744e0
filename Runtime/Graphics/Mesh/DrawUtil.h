#pragma once
// Draws that bypass the render-node queue: one subset of a mesh (from the mesh itself, uploading
// first when needed, or from the rendering data render work holds), a mesh at a matrix, and
// procedural draws without a mesh, direct and indirect. None binds a shader: the caller applies
// a pass first. The procedural draws count in the device's frame statistics; a draw the platform
// cannot make logs an error and draws nothing. Main thread.

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class Matrix4x4f;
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

    // Every submesh (subset -1) or the one, at matrix with its transform type (1 without one);
    // the device's world matrix is restored after.
    void DrawMeshWithMatrix(uint32_t channelMask, Mesh& mesh, int32_t subset, const Matrix4x4f& matrix);
    void DrawMeshWithMatrix(uint32_t channelMask, Mesh& mesh, int32_t subset, const Matrix4x4f& matrix, int transformType);

    // vertexCount vertices of no buffer, instanceCount times. Quads without native quads (or a
    // tessellation stage) become triangles through the device's shared quad indices: fewer than
    // 4 vertices draw nothing, more than 16,384 quads need 32-bit indices.
    void DrawProcedural(int topology, int vertexCount, int instanceCount);
    void DrawProceduralIndexed(int topology, GfxBuffer* indices, int indexCount, int instanceCount);
    // The counts come from the arguments buffer (handle 0: none), so the statistics add only the
    // draw call.
    void DrawProceduralIndirect(int topology, int argumentBuffer, uint32_t argumentOffset);
    void DrawProceduralIndexedIndirect(int topology, GfxBuffer* indices, int argumentBuffer, uint32_t argumentOffset);
}
