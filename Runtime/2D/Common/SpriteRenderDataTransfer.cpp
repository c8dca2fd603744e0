// The stored form of sprite render data ("SpriteRenderData" version 3) in every transfer kind,
// with the reads of the older forms: version 1 kept its vertices and 16-bit indices as arrays,
// versions 1 and 2 their skin weights beside the vertices.

#include "Runtime/2D/Common/SpriteRenderData.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/2D/Utility/SpriteDataAccess.h"
#include "Runtime/2D/Utility/SpriteUtility.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <cstring>
#include <type_traits>

namespace SpriteRenderDataTransferDetail
{
    constexpr uint32_t kVectorMetaFlags = 0x200000;
    constexpr uint32_t kSharedMeshMetaFlags = 1;

    // A vertex of the first form; its first element version carried a texture coordinate.
    struct SpriteVertex
    {
        Vector3f pos = Vector3f::zero;
        // An element stored with version 2 has no uv, so this zero is what TransferOldMesh copies
        // into the texture coordinate channel.
        Vector2f uv = Vector2f(0, 0);

        static const char* GetTypeString() { return "SpriteVertex"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // This version belongs to the element, apart from that of the SpriteRenderData around
            // it: a stored 1 reads pos and uv, a stored 2 reads pos alone.
            transfer.SetVersion(2);
            transfer.Transfer(pos, "pos", kVectorMetaFlags);
            if (transfer.IsVersionSmallerOrEqual(1))
                transfer.Transfer(uv, "uv", kVectorMetaFlags);
        }
    };
}

template<class TransferFunction>
void SecondarySpriteTexture::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(name, "name");
    transfer.Align();
}

template<class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    using namespace SpriteRenderDataTransferDetail;
    transfer.SetVersion(3);
    // Stays 3 for the other transfer kinds, so the branches for older forms act for SafeBinaryRead
    // alone. A stored 2 fails the first test, passes the second and gives 2.
    int storedVersion = 3;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        storedVersion = transfer.IsVersionSmallerOrEqual(1) ? 1 : transfer.IsVersionSmallerOrEqual(2) ? 2 : 3;
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    transfer.Transfer(secondaryTextures, "secondaryTextures");
    transfer.Align();

    // Unsharing comes before the reference below is bound: a read writes straight into the mesh
    // block, which other holders must not see change, and a reference taken earlier could name the
    // block that was left.
    if constexpr (TransferFunction::kIsReading || std::is_same_v<TransferFunction, BinaryStreamWrite>)
        UnshareData();
    SharedMeshData& shared = *m_SharedData;
    // The first form may lack the field: then its arrays hold the mesh.
    if (storedVersion <= 1)
        shared.subMeshes.clear();
    transfer.Transfer(shared.subMeshes, "m_SubMeshes", kSharedMeshMetaFlags);
    transfer.Align();
    transfer.Transfer(shared.indexBuffer, "m_IndexBuffer", kSharedMeshMetaFlags);
    transfer.Align();
    transfer.Transfer(shared.GetVertexData(), "m_VertexData", kSharedMeshMetaFlags);
    transfer.Transfer(shared.bindPoses, "m_Bindpose", kSharedMeshMetaFlags);
    transfer.Align();
    transfer.Align();
    // The index format has no field of its own in the stream, so a read sets it here rather than
    // keep what the block had before.
    if constexpr (TransferFunction::kIsReading)
        shared.indexFormat = kIndexFormat16;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The submeshes were cleared before their transfer, so an empty list here means the stream
        // brought none. Entries left from earlier would otherwise hide the old arrays.
        if (storedVersion <= 1 && shared.subMeshes.empty())
            TransferOldMesh(transfer);
        if (storedVersion <= 2)
        {
            dynamic_array<BoneWeights4> skin(kMemTempAlloc);
            transfer.Transfer(skin, "m_SourceSkin");
            transfer.Align();
            // Weights are taken only when there is one for each vertex; 3 weights for 4 vertices
            // are dropped. In version 1 the vertices may come from TransferOldMesh, so this check
            // has to follow it.
            if (!skin.empty() && skin.size() == shared.GetVertexData().GetVertexCount())
                SpriteDataAccess::SetChannelData(shared, kShaderChannelBlendWeights, skin.data(), skin.size());
        }
    }

    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", kVectorMetaFlags);
    transfer.Transfer(atlasRectOffset, "atlasRectOffset", kVectorMetaFlags);
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform");
    transfer.Transfer(downscaleMultiplier, "downscaleMultiplier");
}

// Turns the two old arrays into a single triangle submesh. It writes through m_SharedData without
// unsharing, so it relies on Transfer having called UnshareData.
template<class TransferFunction>
void SpriteRenderData::TransferOldMesh(TransferFunction& transfer)
{
    using SpriteRenderDataTransferDetail::SpriteVertex;
    dynamic_array<SpriteVertex> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    transfer.Transfer(vertices, "vertices");
    transfer.Align();
    transfer.Transfer(indices, "indices");
    transfer.Align();
    if (vertices.empty() || indices.empty())
        return;
    SharedMeshData& shared = *m_SharedData;
    const uint32_t vertexCount = uint32_t(vertices.size()), indexCount = uint32_t(indices.size());
    // Both counts are set before anything is copied, because the copies need the storage in place:
    // 6 indices take 12 bytes of the index buffer.
    SpriteUtility::SetMeshVertexCount(shared, vertexCount);
    SpriteUtility::SetMeshIndexCount(shared, indexCount);
    std::memcpy(shared.indexBuffer.data(), indices.data(), size_t(indexCount) * sizeof(uint16_t));
    VertexData& data = shared.GetVertexData();
    uint32_t positionStride = 0, uvStride = 0;
    uint8_t* positions = data.GetChannelDataStrided(kShaderChannelVertex, 0, positionStride);
    uint8_t* uvs = data.GetChannelDataStrided(kShaderChannelTexCoord0, 0, uvStride);
    // Each channel advances by its own stride, so a stride of 20 puts vertex 2 at byte 40 from the
    // channel's start. If either channel is absent, neither is filled.
    for (uint32_t i = 0; i < vertexCount && positions != nullptr && uvs != nullptr; ++i)
    {
        std::memcpy(positions + size_t(i) * positionStride, &vertices[i].pos, sizeof(Vector3f));
        std::memcpy(uvs + size_t(i) * uvStride, &vertices[i].uv, sizeof(Vector2f));
    }
    SubMesh subMesh;
    subMesh.indexCount = indexCount;
    subMesh.topology = kPrimitiveTriangles;
    subMesh.vertexCount = vertexCount;
    shared.subMeshes.clear();
    shared.subMeshes.push_back(subMesh);
}

// The template bodies live in this source file, so other sources can link only with the transfer
// kinds named here; a new kind needs a line for both types.
template void SecondarySpriteTexture::Transfer(BinaryStreamWrite&);
template void SecondarySpriteTexture::Transfer(BinaryStreamRead&);
template void SecondarySpriteTexture::Transfer(PPtrRemapper&);
template void SecondarySpriteTexture::Transfer(TypeTreeBuilder&);
template void SecondarySpriteTexture::Transfer(SafeBinaryRead&);
template void SpriteRenderData::Transfer(BinaryStreamWrite&);
template void SpriteRenderData::Transfer(BinaryStreamRead&);
template void SpriteRenderData::Transfer(PPtrRemapper&);
template void SpriteRenderData::Transfer(TypeTreeBuilder&);
template void SpriteRenderData::Transfer(SafeBinaryRead&);
