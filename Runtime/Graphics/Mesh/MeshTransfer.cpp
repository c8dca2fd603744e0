// The stored form of a mesh ("Mesh" version 10, "SubMesh" version 2) in every transfer kind,
// compressed through its CompressedMesh record when it has a compression level. Stored data
// may be hostile: a mesh whose submeshes leave the index buffer or whose indices pass the
// vertices loads empty with one error.

#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/MeshCompression.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <type_traits>

namespace MeshTransferDetail
{
    const char* const kMeshFile = "Runtime/Graphics/Mesh/Mesh";
    constexpr uint32_t kVector3MetaFlags = 0x200000;

    // "m_VariableBoneCountWeights": one field around the shared data's array.
    struct VariableBoneCountWeights
    {
        dynamic_array<uint32_t>* data;

        static const char* GetTypeString() { return "VariableBoneCountWeights"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(*data, "m_Data"); transfer.Align(); }
    };
}

template<>
struct SerializeTraits<AABB>
{
    static const char* GetTypeString() { return "AABB"; }
    template<class TransferFunction>
    static void Transfer(AABB& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.m_Center, "m_Center", MeshTransferDetail::kVector3MetaFlags);
        transfer.Transfer(value.m_Extent, "m_Extent", MeshTransferDetail::kVector3MetaFlags);
    }
};

template<>
struct SerializeTraits<MinMaxAABB>
{
    static const char* GetTypeString() { return "MinMaxAABB"; }
    template<class TransferFunction>
    static void Transfer(MinMaxAABB& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.m_Min, "m_Min", MeshTransferDetail::kVector3MetaFlags);
        transfer.Transfer(value.m_Max, "m_Max", MeshTransferDetail::kVector3MetaFlags);
    }
};

template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    transfer.Transfer(baseVertex, "baseVertex");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The first form knew strips only by a flag.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        }
    }
}

template<class TransferFunction>
void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex", MeshTransferDetail::kVector3MetaFlags);
    transfer.Transfer(normal, "normal", MeshTransferDetail::kVector3MetaFlags);
    transfer.Transfer(tangent, "tangent", MeshTransferDetail::kVector3MetaFlags);
    transfer.Transfer(index, "index");
}

template<class TransferFunction>
void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents");
    transfer.Align();
}

template<class TransferFunction>
void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

template<class TransferFunction>
void BlendShapeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertices, "vertices");
    transfer.Align();
    transfer.Transfer(shapes, "shapes");
    transfer.Align();
    transfer.Transfer(channels, "channels");
    transfer.Align();
    transfer.Transfer(fullWeights, "fullWeights");
    transfer.Align();
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(10);
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        UnshareMeshData();
        ClearSkinCaches();
    }
    if constexpr (std::is_same_v<TransferFunction, BinaryStreamWrite>)
        CalculateBonesAABB();
    SharedMeshData& shared = *m_SharedData;
    transfer.Transfer(shared.subMeshes, "m_SubMeshes", 1);
    transfer.Align();
    transfer.Transfer(m_Shapes, "m_Shapes", 1);
    transfer.Transfer(shared.bindPoses, "m_BindPose", 1);
    transfer.Align();
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", 1);
    transfer.Align();
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
    transfer.Transfer(m_BonesAABB, "m_BonesAABB", 1);
    transfer.Align();
    MeshTransferDetail::VariableBoneCountWeights variableWeights{ &shared.variableBoneCountWeights };
    transfer.Transfer(variableWeights, "m_VariableBoneCountWeights", 1);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
    transfer.Align();
    transfer.Transfer(shared.indexFormat, "m_IndexFormat", 1);

    // Copies in memory carry the full data whatever the level.
    const bool compressed = m_MeshCompression != 0 && (transfer.GetFlags() & kIsCopyingObject) == 0;
    CompressedMesh compressedMesh;
    if (compressed)
    {
        dynamic_array<uint8_t> noIndices(kMemTempAlloc);
        VertexData noVertices;
        transfer.Transfer(noIndices, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(noVertices, "m_VertexData", 1);
        transfer.Align();
        if constexpr (TransferFunction::kIsWriting)
            CompressMesh(compressedMesh, *this, m_MeshCompression);
        if constexpr (TransferFunction::kIsReading)
        {
            shared.indexBuffer.clear_dealloc();
            VertexData empty;
            shared.SwapVertexData(empty);
        }
    }
    else
    {
        transfer.Transfer(shared.indexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(shared.GetVertexData(), "m_VertexData", 1);
        transfer.Align();
    }
    transfer.Transfer(compressedMesh, "m_CompressedMesh", 1);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);
    // Cooked collision meshes need the 3-D physics module, which this player does not have:
    // what is stored is read past and dropped, and nothing is written.
    dynamic_array<uint8_t> bakedConvex(kMemTempAlloc), bakedTriangles(kMemTempAlloc);
    transfer.Transfer(bakedConvex, "m_BakedConvexCollisionMesh", 1);
    transfer.Align();
    transfer.Transfer(bakedTriangles, "m_BakedTriangleCollisionMesh", 1);
    transfer.Align();
    transfer.Transfer(m_MeshMetrics[0], "m_MeshMetrics[0]");
    transfer.Transfer(m_MeshMetrics[1], "m_MeshMetrics[1]");
    transfer.Align();
    transfer.TransferStreamingInfo("m_StreamData", m_StreamData);

    if constexpr (TransferFunction::kIsReading)
    {
        if (shared.indexFormat != kIndexFormat16 && shared.indexFormat != kIndexFormat32 && compressed)
            shared.indexFormat = kIndexFormat16;
        bool sound = !transfer.GetCachedReader().HasFailed();
        if (sound && compressed)
            sound = DecompressMesh(compressedMesh, *this);
        if (sound && !AreSubMeshesSound())
        {
            DebugStringToFileFormat(MeshTransferDetail::kMeshFile, __LINE__, LogMode::kError, GetInstanceID(),
                                    "Mesh '%s': the stored submeshes do not fit its indices and vertices; it loads empty", GetName());
            sound = false;
        }
        if (!sound)
            ResetGeometry();
        m_Flags |= kVertexDataDirty | kIndexDataDirty;
    }
}
TRELM_IMPLEMENT_SERIALIZE(Mesh)

bool Mesh::AreSubMeshesSound() const
{
    const SharedMeshData& shared = *m_SharedData;
    if (shared.indexFormat != kIndexFormat16 && shared.indexFormat != kIndexFormat32)
        return false;
    // Indices that live in an external stream are checked when they arrive.
    if (!m_StreamData.path.empty())
        return true;
    const uint64_t vertexCount = GetVertexCount();
    const uint32_t indexSize = shared.GetIndexSize();
    for (const SubMesh& range : shared.subMeshes)
    {
        if (uint64_t(range.firstByte) + uint64_t(range.indexCount) * indexSize > shared.indexBuffer.size())
            return false;
        for (uint32_t i = 0; i < range.indexCount; ++i)
            if (uint64_t(shared.GetIndex(range, i)) + range.baseVertex >= vertexCount)
                return false;
    }
    return true;
}

void Mesh::ResetGeometry()
{
    UnshareMeshData();
    VertexData empty;
    m_SharedData->SwapVertexData(empty);
    m_SharedData->indexBuffer.clear_dealloc();
    m_SharedData->subMeshes.clear_dealloc();
    m_SharedData->subMeshes.push_back(SubMesh());
    m_SharedData->variableBoneCountWeights.clear_dealloc();
    if (m_SharedData->indexFormat != kIndexFormat32)
        m_SharedData->indexFormat = kIndexFormat16;
    m_Shapes.Clear();
    ClearSkinCaches();
    m_LocalAABB = AABB();
}
