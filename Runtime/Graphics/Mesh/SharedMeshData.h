#pragma once
// The geometry a mesh shares with its copies and with the render work that reads it: vertex
// data, the index buffer of every submesh back to back, the submesh ranges, bind poses and
// bone weights. Reference counted; a holder that wants to change it copies it first when
// anyone else holds it too (Mesh::UnshareMeshData).

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

enum MeshIndexFormat
{
    kIndexFormat16 = 0,
    kIndexFormat32 = 1
};

// One range of the index buffer.
struct SubMesh
{
    // Where this submesh lies in the uploaded index buffer once quads or strips are turned
    // into a triangle list.
    uint32_t derivedFirstByte = 0;
    uint32_t derivedIndexCount = 0;
    AABB localAABB;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    // A GfxPrimitiveType.
    int32_t topology = kPrimitiveTriangles;
    // Added to every index when drawing.
    uint32_t baseVertex = 0;
    // Smallest index used and the span up to the largest (base vertex not added).
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;

    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Four weights, then their four bone indices.
struct BoneWeights4
{
    float weight[4];
    int32_t boneIndex[4];

    // Stored by the older mesh forms only ("m_Skin").
    static const char* GetTypeString() { return "BoneWeights4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(BoneWeights4) == 32, "a four-bone record is 32 bytes");

// The bones-per-vertex value of the variable-count form.
constexpr int kVariableBonesPerVertex = 255;

struct BoneWeights2
{
    float weight[2];
    int32_t boneIndex[2];
};

class SharedMeshData : public SharedObject
{
public:
    explicit SharedMeshData(MemLabelId label);
    // A copy with one reference of its own.
    SharedMeshData(MemLabelId label, const SharedMeshData& source);

    VertexData& GetVertexData() { return m_VertexData; }
    const VertexData& GetVertexData() const { return m_VertexData; }
    // Replaces the vertex data by the given one (swapped in).
    void SwapVertexData(VertexData& other) { m_VertexData.Swap(other); }

    dynamic_array<uint8_t> indexBuffer;
    dynamic_array<SubMesh> subMeshes;
    dynamic_array<Matrix4x4f> bindPoses;
    dynamic_array<int32_t> oneBoneCache;
    dynamic_array<BoneWeights2> twoBoneCache;
    dynamic_array<BoneWeights4> fourBoneCache;
    dynamic_array<uint32_t> variableBoneCountWeights;
    int32_t indexFormat = kIndexFormat16;

    // Bone weights in the form of bonesPerVertex: 4, 2 or 1 bone records, or 255 for the
    // variable-count array. Served straight from the vertex data when a stream holds exactly
    // the records, else converted once into a cache; null without skin, and for any other form
    // (logged). size gets the bytes served.
    const void* GetBoneWeights(int bonesPerVertex, size_t* size = nullptr);
    bool HasBoneWeights() const;
    // Channels 12 and 13 of source as four-bone records (first weight 1 without weights).
    static void ConvertSkinChannelsToBoneWeights4(const VertexData& source, BoneWeights4* destination);
    // Frees the 2-bone and 1-bone caches.
    void ClearBoneWeightCaches();

    uint32_t GetIndexSize() const { return indexFormat == kIndexFormat32 ? 4u : 2u; }
    // Indices of the submesh that lie inside the buffer (its count, or fewer when a range
    // from stored data runs past the end).
    uint32_t GetReadableIndexCount(const SubMesh& subMesh) const;
    // Index i of the submesh, as stored (base vertex not added); i below the readable count.
    uint32_t GetIndex(const SubMesh& subMesh, uint32_t i) const;

private:
    VertexData m_VertexData;
};
