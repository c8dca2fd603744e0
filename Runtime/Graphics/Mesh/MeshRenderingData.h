#pragma once
// What render work holds of a mesh instead of the mesh itself: references to its shared data
// and uploaded buffers (and those of an optional second mesh whose streams join the first's),
// so the mesh may change or go while the work runs. FillMeshBuffers turns them into the
// streams, index buffer and vertex declaration of one draw.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include <cstdint>

class GfxBuffer;
class Mesh;
class MeshBuffers;
class SharedMeshData;
class VertexDeclaration;

struct MeshRenderingData
{
    SharedMeshData* shared = nullptr;
    MeshBuffers* buffers = nullptr;
    SharedMeshData* additionalShared = nullptr;
    MeshBuffers* additionalBuffers = nullptr;

    // One reference to each record of the mesh (and of the additional mesh when given).
    static void Init(MeshRenderingData& out, Mesh& mesh, Mesh* additionalMesh);
    // Drops the references; records that reach zero are freed.
    static void Release(MeshRenderingData& data);
};

// The buffers of one draw.
struct MeshDrawBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    int streamCount = 0;
    VertexStreamSource streams[VertexStreamList::kCapacity];
    VertexDeclaration* declaration = nullptr;
};

// Flag bit 0: append the streams only (no default stream, no declaration lookup). With flags
// 0 the output starts afresh; with any flag the streams already there stay and these follow.
// False (output cleared) without an upload or vertices; else whether anything is drawable.
bool FillMeshBuffers(MeshDrawBuffers& out, const SharedMeshData& shared, const SharedMeshData* additionalShared, const MeshBuffers& buffers,
                     const MeshBuffers* additionalBuffers, uint32_t channelMask, uint32_t flags);
