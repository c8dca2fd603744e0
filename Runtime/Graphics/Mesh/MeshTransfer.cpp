// The stored form of a mesh ("Mesh" version 10, "SubMesh" version 2) in every transfer kind,
// compressed through its CompressedMesh record when it has a compression level. Stored data
// may be hostile: a mesh whose submeshes leave the index buffer or whose indices pass the
// vertices loads empty with one error.

#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/MeshCompression.h"
#include "Runtime/Graphics/Mesh/VariableBoneCountWeights.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/StreamingInfo.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

// Describes the stored layout of a mesh and its parts once, as templates that the writer, both
// readers, the remapper and the type tree builder share. Mesh::Transfer detaches shared data
// before reading, then walks the fields in a fixed order, where the compression level and index
// format come before the geometry they govern. Older skin and vertex arrays land in temporaries
// and are converted into the current channels. Only after the last field does a read decompress
// and check the result, each check running only if the earlier ones passed, and ResetGeometry
// empties the mesh when one fails.
#define TRELM_LOG_SOURCE "Runtime/Graphics/Mesh/Mesh"

namespace MeshTransferDetail
{
    // A colour of the oldest form: four bytes as one word.
    struct StoredColor32
    {
        // TransferOldVertexArrays copies these four bytes unchanged into the colour channel,
        // stepping by sizeof(uint32_t), so the struct must stay exactly one word long.
        uint32_t rgba = 0;
        static const char* GetTypeString() { return "ColorRGBA"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(rgba, "rgba"); }
    };

    // The version a checked read found; the current one for every other kind.
    template<class TransferFunction>
    int StoredVersion(TransferFunction& transfer)
    {
        // Versions fall into three groups, named by their highest member: a stored 4 gives 5, a 7
        // gives 8 and a 9 gives 10. The test for 5 must come first, since 4 would pass the test
        // for 8 as well.
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            return transfer.IsVersionSmallerOrEqual(5) ? 5 : transfer.IsVersionSmallerOrEqual(8) ? 8 : 10;
        (void)transfer;
        // The plain streamed read lands here too, so it takes none of the old-form branches and
        // expects the current layout.
        return 10;
    }
    constexpr uint32_t kVector3MetaFlags = 0x200000;

    // "m_VertexData" of a mesh: its bytes may live in the streamed data named further on.
    struct MeshVertexData
    {
        // Not owned: it points at the vertex data inside the shared mesh data, which must outlive
        // the transfer. The wrapper exists to send the field through TransferWithStreamedBytes,
        // while the compressed branch of Mesh::Transfer hands over a plain VertexData.
        VertexData* data;

        static const char* GetTypeString() { return "VertexData"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { data->TransferWithStreamedBytes(transfer); }
    };

    // "m_VariableBoneCountWeights": one field around the shared data's array.
    struct VariableBoneCountWeights
    {
        // Not owned: the array belongs to SharedMeshData, and the wrapper only adds the extra
        // nesting level of the stored form around it.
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

// The order of the calls is the stored layout, shared by writing and reading, so a field cannot be
// moved or inserted without a new version and a branch for the old one.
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
            // Starts at zero, so the range becomes plain triangles unless a nonzero flag is read.
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            // Replaces whatever the topology field above delivered, which is why this step has to
            // follow it. A record with topology 0 and flag 1 ends as a triangle strip.
            topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        }
    }
}

template<class TransferFunction>
void BoneWeights4::Transfer(TransferFunction& transfer)
{
    // Each element is a named field of its own, not part of an array, so the bracketed names
    // belong to the stored form. All four weights come before the four bone indices.
    transfer.Transfer(weight[0], "weight[0]");
    transfer.Transfer(weight[1], "weight[1]");
    transfer.Transfer(weight[2], "weight[2]");
    transfer.Transfer(weight[3], "weight[3]");
    transfer.Transfer(boneIndex[0], "boneIndex[0]");
    transfer.Transfer(boneIndex[1], "boneIndex[1]");
    transfer.Transfer(boneIndex[2], "boneIndex[2]");
    transfer.Transfer(boneIndex[3], "boneIndex[3]");
}

// Sprite render data stores submeshes and skin weights too.
template void SubMesh::Transfer(BinaryStreamWrite&);
template void SubMesh::Transfer(BinaryStreamRead&);
template void SubMesh::Transfer(PPtrRemapper&);
template void SubMesh::Transfer(TypeTreeBuilder&);
template void SubMesh::Transfer(SafeBinaryRead&);
// The template bodies live in this source file, so other sources can link only against the
// transfer kinds instantiated here. A new kind needs a line for SubMesh and one for BoneWeights4.
template void BoneWeights4::Transfer(BinaryStreamWrite&);
template void BoneWeights4::Transfer(BinaryStreamRead&);
template void BoneWeights4::Transfer(PPtrRemapper&);
template void BoneWeights4::Transfer(TypeTreeBuilder&);
template void BoneWeights4::Transfer(SafeBinaryRead&);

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
    // The padding belongs to the element, so each shape in the array is followed by it, not just
    // the last one.
    transfer.Align();
}

template<class TransferFunction>
void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    // The name has a variable length; aligning here puts the hash back on a boundary.
    transfer.Align();
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

template<class TransferFunction>
void BlendShapeData::Transfer(TransferFunction& transfer)
{
    // Each of the four arrays is followed by its own align, which is part of the layout and must
    // be kept when an array is empty too.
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
    // Decides two things further down: up to 8 a separate skin array is read, and up to 5 separate
    // vertex arrays take the place of the vertex data.
    const int storedVersion = MeshTransferDetail::StoredVersion(transfer);
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        // Must come before the reference to the shared data is taken below. Reading into data that
        // another mesh still shares would change that mesh as well.
        UnshareMeshData();
        ClearSkinCaches();
    }
    // Refreshes the bone bounds before m_BonesAABB is transferred further down; the other transfer
    // kinds leave the member as it is.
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
    // When reading, this value comes from the stream and picks the branch below, so it has to
    // precede the index and vertex data.
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
    transfer.Align();
    // Has to be known before the index bytes arrive, because SwapIndexBytes takes its element size
    // from it.
    transfer.Transfer(shared.indexFormat, "m_IndexFormat", 1);

    // Copies in memory carry the full data whatever the level.
    const bool compressed = m_MeshCompression != 0 && (transfer.GetFlags() & kIsCopyingObject) == 0;
    // Stays empty for an uncompressed mesh but is transferred either way, so the field is present
    // in both forms. Writing fills it in the branch below; reading unpacks it only after all
    // fields are in.
    CompressedMesh compressedMesh;
    // Older forms stored skin weights beside the indices.
    dynamic_array<BoneWeights4> oldSkin(kMemTempAlloc);
    if (compressed)
    {
        dynamic_array<uint8_t> noIndices(kMemTempAlloc);
        VertexData noVertices;
        transfer.Transfer(noIndices, "m_IndexBuffer", 1);
        transfer.Align();
        if (storedVersion <= 8)
        {
            transfer.Transfer(oldSkin, "m_Skin");
            transfer.Align();
        }
        transfer.Transfer(noVertices, "m_VertexData", 1);
        transfer.Align();
        if constexpr (TransferFunction::kIsWriting)
            CompressMesh(compressedMesh, *this, m_MeshCompression);
        if constexpr (TransferFunction::kIsReading)
        {
            // Clears what the mesh held before the read, so that DecompressMesh starts without old
            // geometry. The former vertex data moves into the local and goes away with it.
            shared.indexBuffer.clear_dealloc();
            VertexData empty;
            shared.SwapVertexData(empty);
        }
    }
    else
    {
        transfer.Transfer(shared.indexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        // The index buffer travels as plain bytes, so its elements still have the foreign byte
        // order after the transfer and are turned round here. The vertex data gets the same
        // treatment once it has been read.
        const bool swap = TransferFunction::kIsReading && (transfer.GetFlags() & kSwapEndianess) != 0;
        if (swap)
            SwapIndexBytes();
        if (storedVersion <= 8)
        {
            transfer.Transfer(oldSkin, "m_Skin");
            transfer.Align();
        }
        if (storedVersion <= 5)
            TransferOldVertexArrays(transfer);
        else
        {
            MeshTransferDetail::MeshVertexData vertexData{ &shared.GetVertexData() };
            transfer.Transfer(vertexData, "m_VertexData", 1);
            transfer.Align();
            if (swap)
                shared.GetVertexData().SwapEndianness();
        }
        // Runs after the vertices are in, because their count decides whether the weights fit.
        // Three vertices with two weights give the error and no skin, while the rest of the mesh
        // still loads.
        if (oldSkin.size() == GetVertexCount() && !oldSkin.empty())
            SetBoneWeightsRaw(oldSkin.data(), oldSkin.size());
        else if (!oldSkin.empty())
            TRELM_ERROR("Serialized bone weights have unexpected size");
    }
    transfer.Transfer(compressedMesh, "m_CompressedMesh", 1);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);
    // Cooked collision meshes are handed to the 3-D physics module when reading (without it
    // they are dropped); nothing is ever written.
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
        // A compressed mesh with an unknown format, such as 7, falls back to 16-bit before it is
        // unpacked. An uncompressed one keeps the bad value and is refused by AreSubMeshesSound.
        if (shared.indexFormat != kIndexFormat16 && shared.indexFormat != kIndexFormat32 && compressed)
            shared.indexFormat = kIndexFormat16;
        bool sound = !transfer.GetCachedReader().HasFailed();
        if (sound && compressed)
            sound = DecompressMesh(compressedMesh, *this);
        // This check reports its own problem, and clearing the flag skips the submesh check, so a
        // second message does not follow.
        if (sound && !AreStreamedVerticesSound())
            sound = false;
        if (sound && !AreSubMeshesSound())
        {
            TRELM_ERROR_OBJECT(GetInstanceID(),
                                    "Mesh '%s': the stored submeshes do not fit its indices and vertices; it loads empty", GetName());
            sound = false;
        }
        // Bad variable weights cost only themselves: the flag stays set and the geometry is kept.
        if (sound && !AreVariableBoneCountWeightsSound(shared.variableBoneCountWeights, GetVertexCount()))
        {
            TRELM_ERROR_OBJECT(GetInstanceID(),
                                    "Mesh '%s': the stored variable bone weights do not fit its %u vertices; it loads without them", GetName(), GetVertexCount());
            shared.variableBoneCountWeights.clear_dealloc();
        }
        // Baked collision data is handed on only for geometry that passed, and only if a hook is
        // registered.
        if (!sound)
            ResetGeometry();
        else if (const auto readBaked = GetMeshCollisionHooks().readBaked)
        {
            if (!bakedConvex.empty())
                readBaked(*this, true, bakedConvex.data(), bakedConvex.size());
            if (!bakedTriangles.empty())
                readBaked(*this, false, bakedTriangles.data(), bakedTriangles.size());
        }
        // Set on both outcomes, so emptied geometry is marked as changed too.
        m_Flags |= kVertexDataDirty | kIndexDataDirty;
    }
}
TRELM_IMPLEMENT_SERIALIZE(Mesh)

bool Mesh::AreStreamedVerticesSound()
{
    const VertexData& vertices = GetVertexData();
    // A size without a pointer means that the layout was read but the bytes were not beside it. An
    // empty mesh has size zero and counts as not streamed.
    const bool bytesElsewhere = vertices.GetDataPtr() == nullptr && vertices.GetDataSize() != 0;
    if (!bytesElsewhere)
    {
        // Vertices in the file itself: there is nothing to stream.
        m_StreamData = StreamingInfo();
        return true;
    }
    // The stream must name a path and hold exactly the expected number of bytes; a shorter or
    // longer one is refused.
    if (!m_StreamData.path.empty() && m_StreamData.size == vertices.GetDataSize())
    {
        if (StreamFitsItsFile(m_StreamData, "Mesh", GetName(), GetInstanceID()))
            return true;
        m_StreamData = StreamingInfo();
        return false;
    }
    TRELM_ERROR_OBJECT(GetInstanceID(),
                            "Mesh '%s': its vertices (%llu bytes) are neither stored nor streamed whole (%u streamed bytes); it loads empty", GetName(),
                            (unsigned long long)vertices.GetDataSize(), m_StreamData.size);
    m_StreamData = StreamingInfo();
    return false;
}

// Takes the six arrays in their stored order, then builds one vertex buffer from those that hold
// anything. The positions alone set the vertex count.
template<class TransferFunction>
void Mesh::TransferOldVertexArrays(TransferFunction& transfer)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
    dynamic_array<Vector2f> uv0(kMemTempAlloc), uv1(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<MeshTransferDetail::StoredColor32> colors(kMemTempAlloc);
    transfer.Transfer(positions, "m_Vertices");
    transfer.Align();
    transfer.Transfer(uv0, "m_UV");
    transfer.Align();
    transfer.Transfer(uv1, "m_UV1");
    transfer.Align();
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Align();
    transfer.Transfer(normals, "m_Normals");
    transfer.Align();
    transfer.Transfer(colors, "m_Colors");
    transfer.Align();
    // The code below is still compiled for each transfer kind, as it is not in an else branch; it
    // merely does not run when nothing is read.
    if constexpr (!TransferFunction::kIsReading)
        return;
    const uint32_t count = uint32_t(positions.size());
    uint32_t mask = 0;
    const std::pair<size_t, int> arrays[] = { { positions.size(), kShaderChannelVertex }, { normals.size(), kShaderChannelNormal }, { tangents.size(), kShaderChannelTangent },
                                              { uv0.size(), kShaderChannelTexCoord0 }, { uv1.size(), kShaderChannelTexCoord1 }, { colors.size(), kShaderChannelColor } };
    // Only arrays with content get a channel, so a mesh without stored normals ends up without a
    // normal channel instead of one full of zeros.
    for (const auto& array : arrays)
        if (array.first != 0)
            mask |= 1u << array.second;
    VertexData empty;
    m_SharedData->SwapVertexData(empty);
    ResizeVertices(count, mask);
    auto copy = [&](int channel, const void* values, size_t available, size_t size) {
        const MeshChannelAccess access = GetChannelBegin(channel);
        // Longer arrays are cut at the vertex count and shorter ones fill only the front: one
        // colour for three positions copies min(1, 3) = 1 element. Vertices may be interleaved, so
        // the target advances by the channel's stride and the source by the element size.
        const size_t n = std::min<size_t>(available, count);
        for (size_t i = 0; access.data != nullptr && i < n; ++i)
            std::memcpy(access.data + i * access.stride, static_cast<const uint8_t*>(values) + i * size, size);
    };
    copy(kShaderChannelVertex, positions.data(), positions.size(), sizeof(Vector3f));
    copy(kShaderChannelNormal, normals.data(), normals.size(), sizeof(Vector3f));
    copy(kShaderChannelTangent, tangents.data(), tangents.size(), sizeof(Vector4f));
    copy(kShaderChannelTexCoord0, uv0.data(), uv0.size(), sizeof(Vector2f));
    copy(kShaderChannelTexCoord1, uv1.data(), uv1.size(), sizeof(Vector2f));
    copy(kShaderChannelColor, colors.data(), colors.size(), sizeof(uint32_t));
}

void Mesh::SwapIndexBytes()
{
    const uint32_t size = m_SharedData->GetIndexSize();
    dynamic_array<uint8_t>& bytes = m_SharedData->indexBuffer;
    // For 16-bit indices the bytes 01 00 become 00 01. An incomplete element at the end stays
    // untouched: five bytes give two swaps and leave the last byte alone.
    for (size_t i = 0; i + size <= bytes.size(); i += size)
        std::reverse(bytes.begin() + i, bytes.begin() + i + size);
}

bool Mesh::AreSubMeshesSound() const
{
    const SharedMeshData& shared = *m_SharedData;
    // Comes first because the index size and GetIndex both depend on a known format.
    if (shared.indexFormat != kIndexFormat16 && shared.indexFormat != kIndexFormat32)
        return false;
    const uint64_t vertexCount = GetVertexCount();
    const uint32_t indexSize = shared.GetIndexSize();
    for (const SubMesh& range : shared.subMeshes)
    {
        // Computed in 64 bits so that large stored values cannot wrap to a small sum. Ending
        // exactly at the buffer's end is allowed: with 20 bytes, 12 + 4 * 2 = 20 passes, while 200
        // + 6 * 2 = 212 fails.
        if (uint64_t(range.firstByte) + uint64_t(range.indexCount) * indexSize > shared.indexBuffer.size())
            return false;
        // Reads the buffer only after the range test above has passed. The base vertex counts
        // towards the limit: index 3 with base 5 gives 8, which is refused for 8 vertices.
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
    // The emptied mesh keeps one default submesh, not none.
    m_SharedData->subMeshes.push_back(SubMesh());
    m_SharedData->variableBoneCountWeights.clear_dealloc();
    // A 32-bit format survives the reset; anything else, unknown values included, becomes 16-bit.
    if (m_SharedData->indexFormat != kIndexFormat32)
        m_SharedData->indexFormat = kIndexFormat16;
    m_Shapes.Clear();
    ClearSkinCaches();
    m_LocalAABB = AABB();
}
