/*
 * Holds a mesh's vertex, index and bone data behind a reference count and keeps the cached facts
 * drawn from it in step with edits. An edit first calls UnshareMeshData, so that other holders
 * keep the old contents, then writes, sets dirty flags and drops the caches the change made wrong.
 * The notices come last: first to the object users, then, for bounds, along an intrusive list of
 * listeners. A receiver may destroy the mesh, so the notifying methods touch no member after a
 * call out until Object::StillExists has confirmed it. Channel reads go either straight into the
 * stored bytes through a stride or through a conversion into a tight array.
 */
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/VariableBoneCountWeights.h"
#include "Runtime/Graphics/Mesh/VertexFormatConversion.h"
#include "Runtime/Utilities/IDPool.h"

#include <algorithm>
#include <cstring>
#include <limits>

TRELM_IMPLEMENT_OBJECT_CLASS(Mesh)

IDPool& GetMeshIDGenerator()
{
    static IDPool s_Pool;
    return s_Pool;
}

namespace MeshDataModel
{
    // Grows a box point by point. It starts inverted, min at +infinity and max at -infinity, so
    // that the first point replaces both; any tells that starting state from a real box.
    struct Extremes
    {
        Vector3f min{ std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity() };
        Vector3f max{ -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
        bool any = false;

        void Add(const Vector3f& p)
        {
            // The running value is the first argument on purpose: std::min and std::max return it
            // when the comparison fails, so a NaN coordinate leaves the extreme as it was.
            min = Vector3f(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
            max = Vector3f(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
            any = true;
        }
        // AABB takes a centre and half sizes: min 1 and max 5 on an axis give centre 3 and extent
        // 2. Without a point the infinities would turn into NaN here, hence the default box.
        AABB ToAABB() const { return any ? AABB((min + max) * 0.5f, (max - min) * 0.5f) : AABB(); }
    };

    // Position i of a position channel of float x >= 3 (checked by the caller).
    Vector3f ReadPosition(const MeshChannelAccess& positions, uint32_t i)
    {
        Vector3f p;
        // Copied bytewise, so neither the stride nor the channel's start has to suit the alignment
        // of Vector3f. With a stride of 32, vertex 2 is read from byte 64.
        std::memcpy(&p, positions.data + size_t(i) * positions.stride, sizeof(p));
        return p;
    }
}

void BlendShapeData::Clear()
{
    vertices.clear_dealloc();
    shapes.clear_dealloc();
    channels.clear_dealloc();
    fullWeights.clear_dealloc();
}

// Takes the listener out of its mesh's doubly linked list. A listener without a predecessor is the
// head, so the mesh's own pointer moves on instead. Calling it when unlinked does nothing, which
// lets the destructor and AddListener call it unconditionally.
void MeshListener::Unlink()
{
    if (m_Mesh == nullptr)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        m_Mesh->m_FirstListener = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Mesh = nullptr;
    m_Previous = m_Next = nullptr;
}

namespace
{
// One set of hooks serves every mesh; GetMeshCollisionHooks hands out a reference to it, so a
// later SetMeshCollisionHooks shows through references already taken.
MeshCollisionHooks s_CollisionHooks;
}

void SetMeshCollisionHooks(const MeshCollisionHooks& hooks)
{
    s_CollisionHooks = hooks;
}

const MeshCollisionHooks& GetMeshCollisionHooks()
{
    return s_CollisionHooks;
}

Mesh::Mesh(MemLabelId label)
    : NamedObject(label)
    , m_SharedData(TRELM_NEW(SharedMeshData, label)(label))
    , m_MeshBuffers(TRELM_NEW(MeshBuffers, label)(label))
    , m_BonesAABB(label)
    , m_BoneNameHashes(label)
    , m_ObjectUsers(this)
{
    // A new mesh already has submesh 0, with no geometry in it.
    m_SharedData->subMeshes.push_back(SubMesh());
}

// Gives up this mesh's own references only: shared data or buffers that someone else acquired live
// on until that holder releases them.
Mesh::~Mesh()
{
    MeshAsyncUpload::Release(m_AsyncUpload);
    if (m_SharedData != nullptr)
        SharedObject::Release(m_SharedData);
    if (m_MeshBuffers != nullptr)
        SharedObject::Release(m_MeshBuffers);
}

void Mesh::RegisterClass()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<Mesh>("Mesh", "", "Core", kClassID));
}

// Users and listeners are told first, while the geometry and the uploaded buffers still exist.
// Only then are the upload, the buffers, the collision data and the id given up, and the base
// class runs last.
void Mesh::CleanupOnUnregister()
{
    // The mesh has left the registry: receivers that look it up find nothing, and those
    // that hold the pointer still see its data until the walk ends.
    m_ObjectUsers.SendMessageToAll(EngineMessages::kOnDidModifyMeshDeleteMessage, this);
    m_ObjectUsers.Clear();
    NotifyListenersDeleted();
    if (m_AsyncUpload != nullptr)
    {
        // The request's buffers go with it.
        MeshAsyncUpload::Wait(*m_AsyncUpload);
        MeshAsyncUpload::Release(m_AsyncUpload);
        // The destructor releases this same field, so leaving it set would release the request
        // twice.
        m_AsyncUpload = nullptr;
    }
    DestroyMeshBuffers();
    if (m_CollisionMeshData.HasKitMesh() && GetMeshCollisionHooks().release != nullptr)
        GetMeshCollisionHooks().release(m_CollisionMeshData);
    // 0 means that no id was ever taken, so there is nothing to return to the pool. Once freed,
    // the id must not be used through this mesh again, hence the reset.
    if (m_MeshID != 0)
        GetMeshIDGenerator().Free(m_MeshID);
    m_MeshID = 0;
    Super::CleanupOnUnregister();
}

void Mesh::NotifyListenersDeleted()
{
    // The head is read afresh on each pass and unlinked before its callback, so a listener may
    // delete itself or unlink others from OnMeshDeleted. It must not add itself to this mesh again
    // there, because the loop ends only when the list is empty.
    while (m_FirstListener != nullptr)
    {
        MeshListener* listener = m_FirstListener;
        listener->Unlink();
        listener->OnMeshDeleted(*this);
    }
}

void Mesh::AddListener(MeshListener& listener)
{
    // Leaves the former mesh, if any, and nulls both links, which is why m_Previous needs no
    // assignment below. New listeners go to the front, so the latest is told first and one added
    // during a bounds notice is not reached by that walk.
    listener.Unlink();
    listener.m_Mesh = this;
    listener.m_Next = m_FirstListener;
    if (m_FirstListener != nullptr)
        m_FirstListener->m_Previous = &listener;
    m_FirstListener = &listener;
}

// ---------------------------------------------------------------- sharing

SharedMeshData* Mesh::AcquireSharedMeshData()
{
    m_SharedData->AddRef();
    return m_SharedData;
}

// Replaces the data with a private copy unless this mesh is its only holder. References and
// pointers into the data taken before the call, such as those from GetVertexData or
// GetChannelBegin, may be stale afterwards and have to be fetched again.
void Mesh::UnshareMeshData()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    const MemLabelId label = GetMemoryLabel();
    SharedMeshData* copy = TRELM_NEW(SharedMeshData, label)(label, *m_SharedData);
    SharedObject::Release(m_SharedData);
    m_SharedData = copy;
}

// ---------------------------------------------------------------- queries

const uint8_t* Mesh::GetSubMeshIndexPointer(size_t subMesh) const
{
    // The submesh number is not checked. Only the range's first byte is compared with the buffer's
    // size, so a non-null result does not promise that all indexCount indices lie inside.
    const SubMesh& range = m_SharedData->subMeshes[subMesh];
    if (range.firstByte >= m_SharedData->indexBuffer.size())
        return nullptr;
    return m_SharedData->indexBuffer.data() + range.firstByte;
}

// Answers 0 for no bones, 1, 2 or 4 for a fixed count, and 255 for anything larger or for variable
// counts, which win over a blend index channel. Three components are reported as 4.
int Mesh::GetBonesPerVertex() const
{
    if (!m_SharedData->variableBoneCountWeights.empty())
        return 255;
    if (!HasChannel(kShaderChannelBlendIndices))
        return 0;
    const uint32_t dimension = GetVertexData().GetChannel(kShaderChannelBlendIndices).GetDimension();
    if (dimension <= 2)
        return int(dimension);
    return dimension <= 4 ? 4 : 255;
}

// Finds the highest bone index in use and caches it. -1 means not known or no bones, and -2 means
// that an index is negative or above 0x7FFFFFFF. The cache is reset by ClearSkinCaches and not by
// SetChannelsDirty, so an edit of bone data has to call the former.
int Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex != -1)
        return m_MaxBoneIndex;
    if (!m_SharedData->variableBoneCountWeights.empty())
    {
        // The leading :: picks the free function; without it the name would find this member.
        m_MaxBoneIndex = int32_t(::GetMaxBoneIndex(m_SharedData->variableBoneCountWeights, GetVertexCount()));
        return m_MaxBoneIndex;
    }
    const int bones = GetBonesPerVertex();
    if (bones == 0 || bones == 255)
        return -1;
    const VertexData& data = GetVertexData();
    const ChannelInfo& info = data.GetChannel(kShaderChannelBlendIndices);
    const uint8_t* bytes = data.GetChannelDataPtr(kShaderChannelBlendIndices);
    const uint32_t stride = data.GetChannelStride(kShaderChannelBlendIndices);
    const uint32_t size = GetVertexFormatSize(info.format);
    const bool isSigned = info.format == kVertexFormatSInt8 || info.format == kVertexFormatSInt16 || info.format == kVertexFormatSInt32;
    int32_t result = -1;
    // The break below leaves only the component loop, so the test for -2 is what stops the walk
    // over the vertices.
    for (uint32_t v = 0; bytes != nullptr && v < data.GetVertexCount() && result != -2; ++v)
    {
        for (uint32_t k = 0; k < info.GetDimension(); ++k)
        {
            const uint8_t* component = bytes + size_t(v) * stride + size_t(k) * size;
            // Widened to 64 bits so that signed and unsigned components pass one range test: the
            // bytes FF FF FF FF become -1 when signed and 4294967295 when unsigned, and both are
            // refused.
            int64_t value = 0;
            if (size == 1)
                value = isSigned ? int64_t(int8_t(component[0])) : int64_t(component[0]);
            else if (size == 2)
            {
                uint16_t raw;
                std::memcpy(&raw, component, 2);
                value = isSigned ? int64_t(int16_t(raw)) : int64_t(raw);
            }
            else
            {
                uint32_t raw;
                std::memcpy(&raw, component, 4);
                value = isSigned ? int64_t(int32_t(raw)) : int64_t(raw);
            }
            if (value < 0 || value > 0x7FFFFFFF)
            {
                result = -2;
                break;
            }
            result = std::max(result, int32_t(value));
        }
    }
    m_MaxBoneIndex = result;
    return result;
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, size_t count)
{
    // Has to come before the writes, and also before ClearSkinCaches, which frees caches that live
    // inside the shared data.
    UnshareMeshData();
    m_SharedData->bindPoses.clear();
    m_SharedData->bindPoses.insert(m_SharedData->bindPoses.end(), poses, poses + count);
    ClearSkinCaches();
}

void Mesh::SetBoneNameHashes(const uint32_t* hashes, size_t count)
{
    m_BoneNameHashes.clear();
    m_BoneNameHashes.insert(m_BoneNameHashes.end(), hashes, hashes + count);
}

// ---------------------------------------------------------------- channels

MeshChannelAccess Mesh::GetChannelBegin(int channel)
{
    VertexData& data = m_SharedData->GetVertexData();
    if (!data.HasChannel(channel))
        return { nullptr, 0 };
    return { data.GetChannelDataPtr(channel), data.GetChannelStride(channel) };
}

StridedChannel<Vector3f> Mesh::GetPositions()
{
    // A fourth component does no harm, since the elements are stepped by the stream's stride and
    // only the first three floats of each are seen. Other formats need ExtractVertices, which
    // converts.
    const ChannelInfo& info = GetVertexData().GetChannel(kShaderChannelVertex);
    if (!HasChannel(kShaderChannelVertex) || info.format != kVertexFormatFloat || info.GetDimension() < 3)
        return {};
    const MeshChannelAccess access = GetChannelBegin(kShaderChannelVertex);
    return { access.data, access.stride };
}

StridedChannel<Vector3f> Mesh::GetNormals()
{
    const ChannelInfo& info = GetVertexData().GetChannel(kShaderChannelNormal);
    if (!HasChannel(kShaderChannelNormal) || info.format != kVertexFormatFloat || info.GetDimension() < 3)
        return {};
    const MeshChannelAccess access = GetChannelBegin(kShaderChannelNormal);
    return { access.data, access.stride };
}

StridedChannel<Vector4f> Mesh::GetTangents()
{
    const ChannelInfo& info = GetVertexData().GetChannel(kShaderChannelTangent);
    // Exactly four components are asked for, as a Vector4f read from a shorter channel would run
    // into the bytes that follow it.
    if (!HasChannel(kShaderChannelTangent) || info.format != kVertexFormatFloat || info.GetDimension() != 4)
        return {};
    const MeshChannelAccess access = GetChannelBegin(kShaderChannelTangent);
    return { access.data, access.stride };
}

StridedChannel<ColorRGBA32> Mesh::GetColors32()
{
    const ChannelInfo& info = GetVertexData().GetChannel(kShaderChannelColor);
    if (!HasChannel(kShaderChannelColor) || info.format != kVertexFormatUNorm8 || info.GetDimension() != 4)
        return {};
    const MeshChannelAccess access = GetChannelBegin(kShaderChannelColor);
    return { access.data, access.stride };
}

namespace MeshDataModel
{
    // The channel of every vertex converted into a tight array of (format, dimension).
    void ExtractChannel(const VertexData& data, int channel, uint8_t* out, uint32_t format, uint32_t dimension)
    {
        // Leaves out untouched, so a caller that needs defaults for an absent channel must fill
        // them in beforehand. Otherwise out needs room for every vertex: 100 vertices as three
        // floats take 1200 bytes.
        if (!data.HasChannel(channel) || data.GetDataPtr() == nullptr)
            return;
        // Describes a target with a single stream that holds only this channel at offset 0. The
        // stride equals the element size, which makes the output tight, and ConvertVertexChannels
        // does the rest.
        ChannelInfo channels[kShaderChannelCount] = {};
        StreamInfo streams[kMaxVertexStreams] = {};
        channels[channel].format = uint8_t(format);
        channels[channel].SetDimension(dimension);
        streams[0].channelMask = 1u << channel;
        streams[0].stride = dimension * GetVertexFormatSize(format);
        ConvertVertexChannels(data.GetVertexCount(), 1u << channel, data.GetStreams(), data.GetChannels(), data.GetDataPtr(), streams, channels, out);
    }
}

void Mesh::ExtractChannelAsFloats(int channel, float* out, uint32_t dimension) const
{
    MeshDataModel::ExtractChannel(GetVertexData(), channel, reinterpret_cast<uint8_t*>(out), kVertexFormatFloat, dimension);
}

void Mesh::ExtractVertices(Vector3f* out) const { ExtractChannelAsFloats(kShaderChannelVertex, &out->x, 3); }
void Mesh::ExtractNormals(Vector3f* out) const { ExtractChannelAsFloats(kShaderChannelNormal, &out->x, 3); }

void Mesh::ExtractColors32(ColorRGBA32* out) const
{
    MeshDataModel::ExtractChannel(GetVertexData(), kShaderChannelColor, &out->r, kVertexFormatUNorm8, 4);
}

void Mesh::ExtractColors(ColorRGBAf* out) const { ExtractChannelAsFloats(kShaderChannelColor, &out->r, 4); }

// ---------------------------------------------------------------- structure

ChannelOrder Mesh::GetStreamLayout(uint32_t channelMask) const
{
    const bool skinned = (channelMask & (1u << kShaderChannelBlendIndices)) != 0 || !m_SharedData->variableBoneCountWeights.empty() || !m_Shapes.channels.empty();
    if (!skinned)
        return ChannelOrder::Identity();
    const uint32_t colorAndUVs = (1u << kShaderChannelColor) | kShaderChannelsTexCoords;
    // Bones take stream 1 when the mask has no colour or UV channel, so no empty stream is left
    // between them and the positions.
    const uint8_t boneStream = (channelMask & colorAndUVs) != 0 ? 2 : 1;
    ChannelOrder order;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        uint8_t stream = 0;
        if (c >= kShaderChannelColor && c <= kShaderChannelTexCoord7)
            stream = 1;
        else if (c >= kShaderChannelBlendWeights)
            stream = boneStream;
        // The stream sits in the high four bits and the channel in the low four: channel 3 in
        // stream 1 is stored as 0x13.
        order.entries[c] = uint8_t((stream << 4) | c);
    }
    return order;
}

// Changes the vertex count, the channel set and the formats in one step. For each channel the
// format comes from the caller when its formatMask bit is set, else from the current data, else
// from the defaults. A request that changes nothing returns before any copy is made and sets no
// flag.
void Mesh::ResizeVertices(uint32_t count, uint32_t channelMask, const VertexFormatAndDimension* formats, uint32_t formatMask)
{
    const VertexData& current = GetVertexData();
    channelMask &= kShaderChannelsAll;
    VertexFormatAndDimension pairs[kShaderChannelCount];
    bool reformat = false;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const uint32_t bit = 1u << c;
        if ((formatMask & bit) != 0 && formats != nullptr)
            pairs[c] = formats[c];
        else if (current.HasChannel(c))
            pairs[c] = current.GetChannel(c).GetFormatAndDimension();
        else
            pairs[c] = kDefaultVertexChannelFormats[c];
        // Only a channel that exists and is kept can force a new layout here; added and removed
        // ones already show in the mask comparison.
        if ((channelMask & bit) != 0 && current.HasChannel(c) && pairs[c] != current.GetChannel(c).GetFormatAndDimension())
            reformat = true;
    }
    if (count == current.GetVertexCount() && channelMask == current.GetChannelMask() && !reformat)
        return;
    // Saved now because current refers to data that unsharing may replace and Resize changes,
    // while the bone weights still need the former count.
    const uint32_t oldCount = current.GetVertexCount();
    UnshareMeshData();
    m_SharedData->GetVertexData().Resize(count, channelMask, GetStreamLayout(channelMask), pairs);
    // Variable weights keep one entry per vertex.
    ResizeBoneWeights(m_SharedData->variableBoneCountWeights, oldCount, count);
    m_Flags |= kVertexDataDirty;
}

void Mesh::FormatVertices(uint32_t channels, const VertexFormatAndDimension* formats)
{
    // Without formats the mask is 0, so present channels keep their form and new ones get the
    // defaults.
    ResizeVertices(GetVertexCount(), GetChannelMask() | channels, formats, formats != nullptr ? channels : 0);
}

void Mesh::RemoveChannels(uint32_t channels)
{
    ResizeVertices(GetVertexCount(), GetChannelMask() & ~channels);
}

void Mesh::EnsureChannel(int channel, VertexFormatAndDimension format)
{
    if (HasChannel(channel) && GetVertexData().GetChannel(channel).GetFormatAndDimension() == format)
        return;
    // The zeroed entries are never used, since FormatVertices passes on a mask with only this
    // channel's bit.
    VertexFormatAndDimension formats[kShaderChannelCount] = {};
    formats[channel] = format;
    FormatVertices(1u << channel, formats);
}

// ---------------------------------------------------------------- bounds and notices

void Mesh::RecalculateSubMeshBounds(size_t subMesh)
{
    SubMesh& range = m_SharedData->subMeshes[subMesh];
    MeshDataModel::Extremes extremes;
    const MeshChannelAccess positions = !GetPositions().IsNull() ? GetChannelBegin(kShaderChannelVertex) : MeshChannelAccess{ nullptr, 0 };
    const uint32_t vertexCount = GetVertexCount();
    const uint32_t readable = m_SharedData->GetReadableIndexCount(range);
    for (uint32_t i = 0; positions.data != nullptr && i < readable; ++i)
    {
        // Added in 64 bits so that the sum cannot wrap: index 0xFFFFFFFF with base 1 gives
        // 0x100000000 and is skipped, where 32 bits would have picked vertex 0.
        const uint64_t vertex = uint64_t(m_SharedData->GetIndex(range, i)) + range.baseVertex;
        if (vertex < vertexCount)
            extremes.Add(MeshDataModel::ReadPosition(positions, uint32_t(vertex)));
    }
    range.localAABB = extremes.ToAABB();
}

void Mesh::RecalculateSubMeshVertexRange(size_t subMesh)
{
    SubMesh& range = m_SharedData->subMeshes[subMesh];
    if (range.indexCount == 0)
    {
        range.baseVertex = range.firstVertex = range.vertexCount = 0;
        return;
    }
    // Starts at a ceiling for the index format so that the first smaller index takes over. Indices
    // 5, 9 and 7 end with low 5 and high 9, hence firstVertex 5 and vertexCount 5. baseVertex is
    // not added in.
    uint32_t low = m_SharedData->indexFormat == kIndexFormat32 ? 0x7FFFFFFFu : 0xFFFFu;
    uint32_t high = 0;
    const uint32_t readable = m_SharedData->GetReadableIndexCount(range);
    for (uint32_t i = 0; i < readable; ++i)
    {
        const uint32_t index = m_SharedData->GetIndex(range, i);
        low = std::min(low, index);
        high = std::max(high, index);
    }
    if (readable == 0)
        low = high = 0;
    range.firstVertex = low;
    range.vertexCount = high >= low ? high - low + 1 : 0;
}

void Mesh::RecalculateBounds()
{
    UnshareMeshData();
    MeshDataModel::Extremes extremes;
    const uint32_t vertexCount = GetVertexCount();
    const MeshChannelAccess positions = !GetPositions().IsNull() ? GetChannelBegin(kShaderChannelVertex) : MeshChannelAccess{ nullptr, 0 };
    if (positions.data != nullptr && vertexCount > 0)
    {
        for (uint32_t i = 0; i < vertexCount; ++i)
            extremes.Add(MeshDataModel::ReadPosition(positions, i));
        // Every stored shape vertex is an offset from its base vertex and widens the box by that
        // one displaced position. Offsets of several shapes on the same vertex are not summed.
        // Entries with an index past the vertices are ignored.
        for (const BlendShapeVertex& shapeVertex : m_Shapes.vertices)
            if (shapeVertex.index < vertexCount)
                extremes.Add(MeshDataModel::ReadPosition(positions, shapeVertex.index) + shapeVertex.vertex);
    }
    m_LocalAABB = vertexCount == 0 ? AABB() : extremes.ToAABB();
    for (size_t i = 0; i < GetSubMeshCount(); ++i)
        RecalculateSubMeshBounds(i);
    // Stays the last step: a receiver may destroy the mesh, and nothing here looks at the result.
    NotifyBoundsChanged();
}

void Mesh::RecalculateSubMeshBoundsAndNotify(size_t subMesh)
{
    RecalculateSubMeshBounds(subMesh);
    NotifyBoundsChanged();
}

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

bool Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    // Read before the call out, because the object may be gone afterwards; StillExists then works
    // from the saved id and the pointer.
    const int32_t id = GetInstanceID();
    m_ObjectUsers.SendMessageToAll(message, this);
    return Object::StillExists(id, this);
}

bool Mesh::NotifyBoundsChanged()
{
    const int32_t id = GetInstanceID();
    if (!NotifyObjectUsers(EngineMessages::kOnDidModifyMeshBoundsMessage))
        return false;
    for (MeshListener* listener = m_FirstListener; listener != nullptr;)
    {
        // Fetched before the callback, since a listener that unlinks itself there has its own
        // m_Next set to null.
        MeshListener* next = listener->m_Next;
        listener->OnMeshBoundsChanged(*this);
        if (!Object::StillExists(id, this))
            return false;
        // A listener that unlinked its successor ends the walk: the rest were not reached.
        if (next != nullptr && next->m_Mesh != this)
            break;
        listener = next;
    }
    return true;
}

bool Mesh::SetChannelsDirty(uint32_t channelMask, bool indicesChanged)
{
    // Cleared on every call, even with an empty mask, so the UV metrics are worked out again when
    // next asked for.
    m_UVDistributionValid = 0;
    if (channelMask != 0)
        m_Flags |= kVertexDataDirty;
    if (indicesChanged)
        m_Flags |= kIndexDataDirty;
    // Bone bounds depend on positions and indices, so an edit of colours or UVs alone keeps them.
    if (indicesChanged || (channelMask & (1u << kShaderChannelVertex)) != 0)
        m_BonesAABB.clear_dealloc();
    if ((channelMask != 0 || indicesChanged) && m_CollisionMeshData.HasKitMesh())
        m_CollisionMeshData.stale = true;
    return NotifyObjectUsers(EngineMessages::kOnDidModifyMeshMessage);
}

// Drops everything derived from bone data. Two of the caches belong to the shared data, so a
// caller that is changing the mesh unshares first, as SetBindPoses does.
void Mesh::ClearSkinCaches()
{
    m_BonesAABB.clear_dealloc();
    m_SharedData->oneBoneCache.clear_dealloc();
    m_SharedData->twoBoneCache.clear_dealloc();
    m_MaxBoneIndex = -1;
}
