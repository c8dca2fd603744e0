#pragma once
// Mesh: the geometry asset. Vertex data in up to 14 channels and an index buffer cut into
// submeshes live in a SharedMeshData that copies, render work and the device upload share;
// every change copies it first when someone else holds it. Edits set dirty flags for the next
// upload and tell the mesh's users ("OnDidModifyMesh", "OnDidModifyMeshBounds") and listeners.
// Main thread.
//
// A user's message handler or a listener may destroy the mesh: operations stop touching it
// once it is gone (NotifyObjectUsers and NotifyBoundsChanged report whether it is still alive).

#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/MeshCollisionHooks.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct AsyncUploadHandle;
class IDPool;
class Mesh;
class MeshBuffers;
struct MeshAsyncUploadRequest;
struct MeshDrawBuffers;
class MessageIdentifier;

// What a draw of a mesh needs of its upload (MeshUpload.cpp).
struct MeshDrawInfo
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// Told when its mesh goes away or its bounds change. Links itself into one mesh at a time
// and unlinks itself when destroyed.
class MeshListener
{
public:
    MeshListener() = default;
    virtual ~MeshListener() { Unlink(); }
    MeshListener(const MeshListener&) = delete;
    MeshListener& operator=(const MeshListener&) = delete;

    virtual void OnMeshDeleted(Mesh& mesh) = 0;
    virtual void OnMeshBoundsChanged(Mesh& mesh) = 0;

    void Unlink();
    Mesh* GetMesh() const { return m_Mesh; }

private:
    friend class Mesh;
    Mesh* m_Mesh = nullptr;
    MeshListener* m_Previous = nullptr;
    MeshListener* m_Next = nullptr;
};

// The mesh ids' pool ("MeshIDGenerator"). Main thread.
IDPool& GetMeshIDGenerator();

// The draw range of a submesh: quads as their triangle list unless tessellating, strips as
// theirs when tessellating.
MeshDrawInfo MakeSubMeshDrawInfo(const SubMesh& subMesh, bool tessellating);

// The stored records of blend shapes ("m_Shapes").
struct BlendShapeVertex
{
    uint32_t index = 0;
    Vector3f vertex = Vector3f::zero;
    Vector3f normal = Vector3f::zero;
    Vector3f tangent = Vector3f::zero;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MeshBlendShapeChannel
{
    core::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices{ kMemDynamicArray };
    dynamic_array<MeshBlendShape> shapes{ kMemDynamicArray };
    dynamic_array<MeshBlendShapeChannel> channels{ kMemDefault };
    dynamic_array<float> fullWeights{ kMemDynamicArray };

    void Clear();
    static const char* GetTypeString() { return "BlendShapeData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A channel's first byte and the distance between vertices; null data when absent.
struct MeshChannelAccess
{
    uint8_t* data;
    uint32_t stride;
};

// Vertex i of a channel held as T, through the stream's stride.
template<class T>
struct StridedChannel
{
    uint8_t* data = nullptr;
    uint32_t stride = 0;

    bool IsNull() const { return data == nullptr; }
    T& operator[](size_t i) const { return *reinterpret_cast<T*>(data + i * stride); }
};

class Mesh : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(Mesh, NamedObject)
    TRELM_DECLARE_SERIALIZE(Mesh)
    friend class MeshListener;
public:
    static constexpr int kClassID = 43;

    // Flag bits.
    static constexpr uint8_t kVertexDataDirty = 1;
    static constexpr uint8_t kIndexDataDirty = 2;
    static constexpr uint8_t kDynamic = 4;

    explicit Mesh(MemLabelId label);
    static void RegisterClass();

    // --- Sharing -------------------------------------------------------------------------
    // One more reference for the caller, who releases it (SharedObject::Release).
    SharedMeshData* AcquireSharedMeshData();
    const SharedMeshData& GetSharedMeshData() const { return *m_SharedData; }
    // The copy-on-write step every change runs first.
    void UnshareMeshData();

    // --- Queries -------------------------------------------------------------------------
    size_t GetSubMeshCount() const { return m_SharedData->subMeshes.size(); }
    const SubMesh& GetSubMesh(size_t index) const { return m_SharedData->subMeshes[index]; }
    uint32_t GetVertexCount() const { return m_SharedData->GetVertexData().GetVertexCount(); }
    const VertexData& GetVertexData() const { return m_SharedData->GetVertexData(); }
    uint32_t GetChannelMask() const { return GetVertexData().GetChannelMask(); }
    bool HasChannel(int channel) const { return GetVertexData().HasChannel(channel); }
    int GetIndexFormat() const { return m_SharedData->indexFormat; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    uint8_t GetFlags() const { return m_Flags; }
    const AABB& GetBounds() const { return m_LocalAABB; }
    // Start of the submesh's indices, null when its first byte is at or past the end.
    const uint8_t* GetSubMeshIndexPointer(size_t subMesh) const;
    int GetBonesPerVertex() const;
    int GetMaxBoneIndex();
    const dynamic_array<Matrix4x4f>& GetBindPoses() const { return m_SharedData->bindPoses; }
    void SetBindPoses(const Matrix4x4f* poses, size_t count);
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    BlendShapeData& GetWritableBlendShapeData() { return m_Shapes; }
    const dynamic_array<MinMaxAABB>& GetBonesAABB() const { return m_BonesAABB; }
    // Per bind pose, the bone-space bounds of the vertices it moves (MeshBones.cpp); empty,
    // with one error, when a bone index lies outside the bind poses.
    void CalculateBonesAABB();
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(const uint32_t* hashes, size_t count);
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(int level) { m_MeshCompression = uint8_t(level); }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    // Where the vertices are streamed from (the data builder and tests name it).
    StreamingInfo& GetStreamDataForWriting() { return m_StreamData; }
    // From the "MeshIDGenerator" pool at the first awake; 0 before.
    uint32_t GetMeshID() const { return m_MeshID; }
    int32_t GetOwner() const { return m_Owner; }
    void SetOwner(int32_t instanceID) { m_Owner = instanceID; }

    // --- Channels ------------------------------------------------------------------------
    MeshChannelAccess GetChannelBegin(int channel);
    // Null unless the channel is 32-bit float with at least 3 components.
    StridedChannel<Vector3f> GetPositions();
    StridedChannel<Vector3f> GetNormals();
    // Null unless 32-bit float x 4.
    StridedChannel<Vector4f> GetTangents();
    // Null unless 8-bit unsigned normalized x 4.
    StridedChannel<ColorRGBA32> GetColors32();
    // Copies a channel out converted to the asked form (nothing copied when absent).
    void ExtractVertices(Vector3f* out) const;
    void ExtractNormals(Vector3f* out) const;
    void ExtractColors32(ColorRGBA32* out) const;
    void ExtractColors(ColorRGBAf* out) const;
    void ExtractChannelAsFloats(int channel, float* out, uint32_t dimension) const;

    // --- Structure changes (unshare, keep contents, vertex-dirty) -------------------------
    // formats: one pair per channel, used for the channels of formatMask.
    void ResizeVertices(uint32_t count, uint32_t channelMask, const VertexFormatAndDimension* formats = nullptr, uint32_t formatMask = 0);
    // Add or remove channels in place; callers unshare first and mark the change after.
    void FormatVertices(uint32_t channels, const VertexFormatAndDimension* formats = nullptr);
    void RemoveChannels(uint32_t channels);
    // The order that places the channels of mask in the streams (skinned data in its own).
    ChannelOrder GetStreamLayout(uint32_t channelMask) const;

    // --- Bounds and notices ----------------------------------------------------------------
    void RecalculateBounds();
    void RecalculateSubMeshBounds(size_t subMesh);
    void RecalculateSubMeshBoundsAndNotify(size_t subMesh);
    void RecalculateSubMeshVertexRange(size_t subMesh);
    void SetBounds(const AABB& bounds);
    // Dirty flags from an edit, bone bounds freed when positions or indices changed, then
    // "OnDidModifyMesh". False when a user destroyed the mesh.
    bool SetChannelsDirty(uint32_t channelMask, bool indicesChanged);
    // False when a receiver destroyed the mesh.
    bool NotifyObjectUsers(const MessageIdentifier& message);
    bool NotifyBoundsChanged();
    void ClearSkinCaches();

    // --- Upload (MeshUpload.cpp) ---------------------------------------------------------
    // One more reference to the uploaded buffers for the caller (SharedObject::Release).
    MeshBuffers* AcquireMeshBuffers();
    const MeshBuffers& GetUploadedBuffers() const { return *m_MeshBuffers; }
    void UnshareMeshBuffers();
    // Streams and indices to the device when dirty; quads and strips also as triangle lists.
    void CreateMesh();
    // Device formats, the upload, then the data a non-readable mesh no longer needs is freed.
    void UploadMeshData(bool markNoLongerReadable);
    void DestroyMeshBuffers();
    // The next upload rewrites every buffer as dynamic, in place from then on.
    void MarkDynamic();
    bool IsDynamic() const { return (m_Flags & kDynamic) != 0; }
    bool HasVertexDataInMemory() const { return GetVertexData().GetDataPtr() != nullptr; }
    MeshDrawInfo GetSubMeshDrawInfo(size_t subMesh, bool tessellating) const;
    // Uploads first when dirty and the data is in memory, then fills out for the channels
    // (MeshRenderingData.h); always true.
    bool GetMeshBuffers(MeshDrawBuffers& out, uint32_t channelMask, Mesh* additionalMesh, uint32_t flags);
    size_t GetPrimitiveCount() const;
    // With streamed vertices: queues their asynchronous upload (the vertex data keeps the
    // device layout without bytes). Loading thread.
    void AwakeFromLoadThreaded() override;
    // Takes over the streamed upload's buffers (waiting for it), or uploads the data in memory.
    void AwakeFromLoad(int mode) override;
    bool HasPendingAsyncUpload() const { return m_AsyncUpload != nullptr; }
    // The streamed upload's handle, null when none was queued.
    AsyncUploadHandle GetAsyncUploadHandle() const;

    DependentsList& GetObjectUsers() { return m_ObjectUsers; }
    // m_MeshUsageFlags bits: the collision meshes the physics module cooks at load.
    static constexpr int32_t kBakeConvexCollision = 0x8;
    static constexpr int32_t kBakeTriangleCollision = 0x10;
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    CollisionMeshData& GetCollisionMeshData() { return m_CollisionMeshData; }
    void AddListener(MeshListener& listener);

    // --- Script-facing operations (MeshOperations.cpp) --------------------------------------
    bool SetVertices(const Vector3f* values, size_t count);
    void SetNormals(const Vector3f* values, size_t count);
    void SetTangents(const Vector4f* values, size_t count);
    void SetColors32(const ColorRGBA32* values, size_t count);
    void SetColors(const ColorRGBAf* values, size_t count);
    void SetUVs(uint32_t uvSet, const float* values, uint32_t dimension, size_t count);
    bool SetBoneWeights(const BoneWeights4* values, size_t count);
    void SetBoneWeightsRaw(const BoneWeights4* values, size_t count);

    // Flags of SetIndices.
    static constexpr uint32_t kIndices16Bit = 1;
    static constexpr uint32_t kInvalidateCollision = 4;
    static constexpr uint32_t kOnlyResizeIndices = 8;
    static constexpr uint32_t kWholeMesh = 0x10;
    static constexpr uint32_t kDontRecalculateBounds = 0x20;
    static constexpr uint32_t kDontCheckRange = 0x40;
    bool SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int topology, uint32_t flags, uint32_t baseVertex);
    void SetSubMeshCount(size_t count, bool recalculateBounds);
    void SetIndexFormat(int format);
    void ResizeIndexBuffer(uint32_t indexCount);
    void GetIndices(dynamic_array<int32_t>& out, size_t subMesh, bool applyBaseVertex) const;
    void GetTriangles(dynamic_array<int32_t>& out, size_t subMesh, bool applyBaseVertex) const;
    void GetAllTriangles(dynamic_array<int32_t>& out) const;
    void Clear(bool keepVertexLayout);
    void RecalculateNormals();
    float GetMeshMetric(int uvSetIndex) const;
    // Object-space area per UV area of UV channel 0..7: the mean over the triangles of their
    // area over their UV area, triangles of a UV area below 1e-12 left out; 1 without the
    // channel or a triangle. Worked out once and kept until the mesh changes.
    float GetUVDistributionMetric(int uvChannel) const;

protected:
    ~Mesh() override;
    void CleanupOnUnregister() override;

private:
    void SetIndexData(const void* indices, uint32_t count, uint32_t subMesh, int topology, uint32_t flags);
    bool AppendSubMeshTriangles(dynamic_array<int32_t>& out, size_t subMesh, bool applyBaseVertex) const;
    // The channel in the pair, re-laid out when it is absent or held in another form.
    void EnsureChannel(int channel, VertexFormatAndDimension format);
    // The whole of one channel from values (count of them, each elementSize bytes): none removes
    // the channel, a count other than the vertex count is refused with its message.
    void SetWholeChannel(int channel, VertexFormatAndDimension format, const void* values, size_t count, size_t elementSize);
    void NotifyListenersDeleted();
    // Stored submesh ranges inside the index buffer and their indices below the vertex count.
    bool AreSubMeshesSound() const;
    // A new mesh's geometry: no vertices, one empty submesh, no indices.
    void ResetGeometry();
    // Reverses the bytes of every index (data from a big-endian stream).
    void SwapIndexBytes();
    // The index bytes to upload: the stored ones, with quads and strips appended as triangle
    // lists (their derived ranges set). False, extended untouched, when nothing is converted.
    bool BuildConvertedIndices(dynamic_array<uint8_t>& extended);
    // The streamed upload's end: its buffers taken or its failure reported, the prebake run
    // on the read vertices, the request gone.
    void FinishAsyncUpload();
    // The usage flags ask for collision meshes at load, and the physics module is there.
    bool WantsPrebake() const;
    void PrebakeFromStreamedBytes(MeshAsyncUploadRequest& request);
    // Stored vertices that are neither in the file nor streamed whole are refused.
    bool AreStreamedVerticesSound();
    // The vertex arrays of the oldest stored form into the vertex data.
    template<class TransferFunction>
    void TransferOldVertexArrays(TransferFunction& transfer);

    SharedMeshData* m_SharedData;
    MeshBuffers* m_MeshBuffers;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_Flags = kVertexDataDirty | kIndexDataDirty;
    AABB m_LocalAABB;
    BlendShapeData m_Shapes;
    dynamic_array<MinMaxAABB> m_BonesAABB;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MaxBoneIndex = -1;
    int32_t m_MeshUsageFlags = 0;
    CollisionMeshData m_CollisionMeshData;
    DependentsList m_ObjectUsers;
    MeshListener* m_FirstListener = nullptr;
    int32_t m_Owner = 0;
    uint32_t m_MeshID = 0;
    float m_MeshMetrics[2] = { 1.0f, 1.0f };
    // GetUVDistributionMetric's answers; bit c of the mask: channel c's is current.
    mutable float m_UVDistributionMetrics[8] = {};
    mutable uint8_t m_UVDistributionValid = 0;
    StreamingInfo m_StreamData;
    MeshAsyncUploadRequest* m_AsyncUpload = nullptr;
};
