// A mesh's data to device buffers: streams and indices uploaded when dirty (rewritten in place
// for dynamic meshes), quads and strips appended as triangle lists, data that a non-readable
// mesh no longer needs freed, and the draw range of a submesh.

#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/IDPool.h"

#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Mesh/Mesh"

namespace MeshUploadDetail
{
    // The shared data the device reads until it has consumed the upload.
    struct SharedMeshDataHold : GfxSharedObject
    {
        // Takes over a reference the caller has already added; the destructor gives it back, so
        // the constructor must not add one itself.
        explicit SharedMeshDataHold(SharedMeshData* held) : data(held) {}
        ~SharedMeshDataHold() override { SharedObject::Release(data); }
        SharedMeshData* data;
    };

    // Appends one index in the width of the index buffer. Any size other than 4 is written as 2
    // bytes, which keep only the low 16 bits: 65537 would become 1.
    void AppendIndex(dynamic_array<uint8_t>& bytes, uint32_t value, uint32_t indexSize)
    {
        const size_t at = bytes.size();
        bytes.resize_uninitialized(at + indexSize);
        if (indexSize == 4)
            std::memcpy(bytes.data() + at, &value, 4);
        else
        {
            const uint16_t narrow = uint16_t(value);
            std::memcpy(bytes.data() + at, &narrow, 2);
        }
    }
}

// The caller owns one reference and must give it back with SharedObject::Release. While it is held
// the count is above 1, so the mesh's next upload works on a copy and the holder's set stays as it
// was.
MeshBuffers* Mesh::AcquireMeshBuffers()
{
    m_MeshBuffers->AddRef();
    return m_MeshBuffers;
}

// Must run before anything in m_MeshBuffers is replaced or released, because render work may hold
// the same set through AcquireMeshBuffers. With a count of 1 the mesh is the sole holder and
// changes the set directly.
void Mesh::UnshareMeshBuffers()
{
    if (m_MeshBuffers->GetRefCount() == 1)
        return;
    const MemLabelId label = GetMemoryLabel();
    // The copy is made while this mesh's own reference still keeps the source alive; only then is
    // that reference dropped.
    MeshBuffers* copy = TRELM_NEW(MeshBuffers, label)(label, *m_MeshBuffers);
    SharedObject::Release(m_MeshBuffers);
    m_MeshBuffers = copy;
}

void Mesh::DestroyMeshBuffers()
{
    UnshareMeshBuffers();
    if (IsGfxDeviceValid())
        m_MeshBuffers->ReleaseAll(GetGfxDevice());
    m_MeshBuffers->vertexFormat = nullptr;
    // With the device copies gone, both kinds of data count as dirty, so the next CreateMesh
    // uploads them all again.
    m_Flags |= kVertexDataDirty | kIndexDataDirty;
}

void Mesh::MarkDynamic()
{
    if (IsDynamic())
        return;
    m_Flags |= kDynamic;
    // Buffers made so far carry the static usage. Dirtying the vertices and indices makes the next
    // CreateMesh build them with the dynamic usage; the early return above spares a mesh that is
    // already dynamic the extra upload.
    SetChannelsDirty(GetChannelMask(), true);
}

// Uploads whatever the dirty flags name and then clears them. Without a device it returns with the
// flags still set, so the upload can happen later. The order matters: converted indices first,
// then the hold on the shared data, then a private set of buffers, then the uploads, and last the
// hold goes to the device.
void Mesh::CreateMesh()
{
    using namespace MeshUploadDetail;
    if (!IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    const float centerLength = SqrMagnitude(m_LocalAABB.GetCenter());
    // One NaN or infinite component makes the squared length non-finite, so a single test covers
    // all three axes. A finite center can fail as well: 1e20 squared is beyond the range of a
    // float.
    if (!std::isfinite(centerLength))
    {
        const Vector3f low = m_LocalAABB.GetMin(), high = m_LocalAABB.GetMax();
        TRELM_ERROR(
                                "Mesh '%s': abnormal mesh bounds - most likely it has some invalid vertices (+/-inifinity or NANs) due to errors exporting.\n"
                                "Mesh bounds min=(%.2f, %.2f, %.2f), max=(%.2f, %.2f, %.2f). Please make sure the mesh is exported without any errors.",
                                GetName(), low.x, low.y, low.z, high.x, high.y, high.z);
        // The bounds are reset along with the contents, otherwise the same bad box would fail this
        // test on the next upload.
        m_LocalAABB = AABB();
        Clear(true);
        return;
    }

    const bool indicesDirty = (m_Flags & kIndexDataDirty) != 0;
    dynamic_array<uint8_t> extended(kMemTempAlloc);
    // This can change the submesh ranges and goes through UnshareMeshData, so it runs before the
    // hold below adds its reference. The hold then covers the very data whose pointers are given
    // to the device.
    const bool converted = indicesDirty && BuildConvertedIndices(extended);

    m_SharedData->AddRef();
    SharedMeshDataHold* hold = TRELM_NEW(SharedMeshDataHold, kMemGfxDevice)(m_SharedData);
    // From here on streams are released and replaced, which must not reach a set that render work
    // still holds.
    UnshareMeshBuffers();
    const uint32_t usage = IsDynamic() ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
    const VertexData& vertices = GetVertexData();
    if ((m_Flags & kVertexDataDirty) != 0)
    {
        // Visits every stream, used or not, so that a buffer left from an earlier layout is
        // released once its stream has no channels.
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = vertices.GetStream(s);
            MeshBuffers::Stream& target = m_MeshBuffers->streams[s];
            if (stream.channelMask == 0 || vertices.GetVertexCount() == 0 || vertices.GetDataPtr() == nullptr)
            {
                m_MeshBuffers->ReleaseVertexBuffer(device, s);
                continue;
            }
            GfxBufferDesc desc;
            desc.size = vertices.GetVertexCount() * stream.stride;
            desc.target = kGfxBufferTargetVertex;
            desc.usage = usage;
            desc.stride = stream.stride;
            const uint8_t* bytes = vertices.GetDataPtr() + stream.offset;
            // Rewriting in place needs an identical description. A dynamic mesh whose vertex count
            // or stride has changed gets a new buffer, just as a static mesh does on any change.
            if (IsDynamic() && target.buffer != nullptr && BufferDescriptionsEqual(target.buffer->GetDesc(), desc))
                device.UpdateBufferContents(target.buffer, bytes, kGfxBufferUpdateDataStaysValid);
            else
            {
                MeshBuffers::ReleaseBuffer(device, target.buffer);
                target.buffer = device.CreateBuffer(desc);
                if (target.buffer != nullptr)
                {
                    device.UpdateBuffer(target.buffer, bytes, kGfxBufferUpdateDataStaysValid);
                    device.SetBufferName(target.buffer, GetName());
                }
            }
            target.stride = stream.stride;
        }
        // Looked up from the current channels after the streams are uploaded, so that format and
        // buffers describe the same layout.
        m_MeshBuffers->vertexFormat = GetMeshVertexFormatManager().GetVertexFormat(vertices.GetChannels());
    }
    if (indicesDirty)
    {
        const uint32_t indexSize = m_SharedData->GetIndexSize();
        const dynamic_array<uint8_t>& indices = converted ? extended : m_SharedData->indexBuffer;
        // Counts the appended triangle lists too: 10 stored and 12 derived 16-bit indices are 44
        // bytes, which gives 22.
        const uint32_t count = uint32_t(indices.size() / indexSize);
        if (count == 0)
            m_MeshBuffers->ReleaseIndexBuffer(device);
        else
        {
            GfxBufferDesc desc;
            desc.size = count * indexSize;
            desc.target = kGfxBufferTargetIndex;
            desc.usage = usage;
            desc.stride = indexSize;
            // A converted copy is freed when this upload ends: the device copies it.
            m_MeshBuffers->UpdateIndexBuffer(device, desc, indices.data(), converted ? 0 : kGfxBufferUpdateDataStaysValid);
            if (m_MeshBuffers->indexBuffer != nullptr)
                device.SetBufferName(m_MeshBuffers->indexBuffer, GetName());
        }
    }
    // Given up only after the last update that points into the shared data. The device decides
    // when the hold, and with it the reference, goes.
    device.ReleaseSharedMeshData(hold);
    m_Flags &= uint8_t(~(kVertexDataDirty | kIndexDataDirty));
}

// Fills the output with the stored indices followed by a triangle list for each quad or strip
// range, and records in the submesh where its list lies. Returns false and leaves the output alone
// when there is nothing to convert; the caller then uses the stored indices as they are.
bool Mesh::BuildConvertedIndices(dynamic_array<uint8_t>& extended)
{
    using namespace MeshUploadDetail;
    // Quads and strips are drawn as triangle lists appended after the stored indices.
    if (m_SharedData->indexBuffer.empty())
        return false;
    bool converted = false;
    for (const SubMesh& range : m_SharedData->subMeshes)
        converted = converted || range.topology == kPrimitiveQuads || range.topology == kPrimitiveTriangleStrip;
    if (!converted)
        return false;
    extended = m_SharedData->indexBuffer;
    // The derived ranges are written into the submeshes below, so the data must belong to this
    // mesh alone first.
    UnshareMeshData();
    const uint32_t indexSize = m_SharedData->GetIndexSize();
    for (size_t i = 0; i < GetSubMeshCount(); ++i)
    {
        SubMesh& range = m_SharedData->subMeshes[i];
        const bool quads = range.topology == kPrimitiveQuads && range.indexCount >= 4;
        const bool strip = range.topology == kPrimitiveTriangleStrip && range.indexCount >= 3;
        if (!quads && !strip)
            continue;
        dynamic_array<int32_t> triangles(kMemTempAlloc);
        GetTriangles(triangles, i, false);
        // The size before appending is the byte offset of this list. With 6 quad indices and 4
        // strip indices of 2 bytes the stored part is 20 bytes, so the quad list starts at 20 and,
        // being 6 indices long, puts the strip list at 32.
        range.derivedFirstByte = uint32_t(extended.size());
        range.derivedIndexCount = uint32_t(triangles.size());
        for (int32_t index : triangles)
            AppendIndex(extended, uint32_t(index), indexSize);
    }
    return true;
}

// Brings the vertex formats to what the device supports, uploads what is dirty, and then frees the
// CPU copies if the mesh is not readable. A mesh made non-readable earlier drops its data here
// even when the argument is false.
void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCaches();
    VertexFormatAndDimension formats[kShaderChannelCount];
    uint32_t changed = 0;
    GetVertexData().GetDeviceSupportedFormats(GetGraphicsCaps(), formats, changed);
    // Only the channels in the changed mask are converted, and this must come before CreateMesh,
    // which uploads the vertices in whatever layout they have.
    if (changed != 0)
        ResizeVertices(GetVertexCount(), GetChannelMask(), formats, changed);
    // Without a device nothing is uploaded, so nothing may be dropped either.
    if (!IsGfxDeviceValid())
        return;
    if ((m_Flags & (kVertexDataDirty | kIndexDataDirty)) != 0)
        CreateMesh();
    // Bone weights of either kind keep both the vertices and the indices, since this return
    // precedes both drops.
    if (m_IsReadable || HasChannel(kShaderChannelBlendIndices) || !m_SharedData->variableBoneCountWeights.empty())
        return;
    // The hold that CreateMesh gave to the device may still refer to these bytes, so the mesh
    // separates its data before freeing anything.
    UnshareMeshData();
    if (!m_KeepVertices)
        m_SharedData->GetVertexData().Deallocate();
    if (!m_KeepIndices)
        m_SharedData->indexBuffer.clear_dealloc();
}

// Starts the read and upload of streamed vertices; AwakeFromLoad later completes it through
// FinishAsyncUpload. The request carries all that the upload needs: file range, source and device
// layouts, indices and name. The mesh itself is left with the device layout and no vertex bytes.
void Mesh::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // Meshes without streamed vertices cook their collision meshes at the main thread's awake.
    if (m_StreamData.path.empty() || m_AsyncUpload != nullptr)
        return;
    MeshAsyncUploadRequest* request = MeshAsyncUpload::Acquire();
    if (request == nullptr)
        return;
    UnshareMeshData();
    VertexData& vertices = m_SharedData->GetVertexData();
    request->path.assign(m_StreamData.path.c_str());
    request->fileOffset = m_StreamData.offset;
    request->readSize = m_StreamData.size;
    // Taken before the mesh's own layout is replaced below. It describes the bytes as they are in
    // the file, and PrebakeFromStreamedBytes depends on it.
    vertices.CopyLayout(request->sourceLayout);

    VertexFormatAndDimension formats[kShaderChannelCount];
    uint32_t changed = 0;
    vertices.GetDeviceSupportedFormats(GetGraphicsCaps(), formats, changed);
    // UpdateLayout gets a full format array: channels that need no conversion keep their format,
    // and absent ones get the default.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((changed & (1u << c)) == 0)
            formats[c] = vertices.HasChannel(c) ? vertices.GetChannel(c).GetFormatAndDimension() : kDefaultVertexChannelFormats[c];
    const uint32_t mask = vertices.GetChannelMask();
    request->uploadLayout.UpdateLayout(vertices.GetVertexCount(), mask, 0, GetStreamLayout(mask), formats);

    dynamic_array<uint8_t> converted(kMemTempAlloc);
    const bool anyConverted = BuildConvertedIndices(converted);
    // The request takes its indices before the mesh's own may be cleared a few lines down.
    request->indices = anyConverted ? converted : m_SharedData->indexBuffer;
    request->indexSize = m_SharedData->GetIndexSize();
    // The device keeps the indices a mesh that cannot be read has no further use for; a prebake
    // needs them until the upload is done.
    request->keepSourceBytes = WantsPrebake();
    if (!m_KeepIndices && !m_IsReadable && !request->keepSourceBytes)
        m_SharedData->indexBuffer.clear_dealloc();
    request->dynamic = IsDynamic();
    request->name.assign(GetName());
    // The CPU side shows the device layout from now on, without bytes.
    vertices.Deallocate();
    request->uploadLayout.CopyLayout(vertices);
    if (!MeshAsyncUpload::Start(*request))
    {
        MeshAsyncUpload::Release(request);
        return;
    }
    // Set only once the upload has started, so a null pointer means there is nothing to wait for.
    m_AsyncUpload = request;
}

AsyncUploadHandle Mesh::GetAsyncUploadHandle() const
{
    return m_AsyncUpload != nullptr ? m_AsyncUpload->handle : AsyncUploadHandle();
}

// Waits for the request and moves its buffers into the mesh. The caller must have checked that
// m_AsyncUpload is not null. The request is released on success and failure alike.
void Mesh::FinishAsyncUpload()
{
    MeshAsyncUploadRequest* request = m_AsyncUpload;
    m_AsyncUpload = nullptr;
    if (MeshAsyncUpload::Wait(*request) == kMeshAsyncUploadReady && IsGfxDeviceValid())
    {
        UnshareMeshBuffers();
        m_MeshBuffers->ReleaseAll(GetGfxDevice());
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            GfxBuffer*& buffer = request->vertexBuffers[s];
            m_MeshBuffers->streams[s].buffer = buffer;
            m_MeshBuffers->streams[s].stride = buffer != nullptr ? buffer->GetStride() : 0;
            // Ownership has moved to the mesh's buffers. Clearing the request's pointer keeps its
            // release from touching a buffer the mesh now uses.
            buffer = nullptr;
        }
        m_MeshBuffers->indexBuffer = request->indexBuffer;
        request->indexBuffer = nullptr;
        m_MeshBuffers->vertexFormat = GetMeshVertexFormatManager().GetVertexFormat(GetVertexData().GetChannels());
        // The device has the data and the CPU side holds no vertex bytes, so a dirty flag left
        // here could make CreateMesh release the new buffers.
        m_Flags &= uint8_t(~(kVertexDataDirty | kIndexDataDirty));
        if (request->keepSourceBytes)
            PrebakeFromStreamedBytes(*request);
    }
    else
        TRELM_ERROR_OBJECT(GetInstanceID(), "Failed loading async data for mesh");
    // Completes the drop that AwakeFromLoadThreaded put off for the prebake, which is why it
    // follows the cook.
    if (request->keepSourceBytes && !m_KeepIndices && !m_IsReadable)
        m_SharedData->indexBuffer.clear_dealloc();
    MeshAsyncUpload::Release(request);
}

bool Mesh::WantsPrebake() const
{
    return (m_MeshUsageFlags & (kBakeConvexCollision | kBakeTriangleCollision)) != 0 && GetMeshCollisionHooks().prebake != nullptr;
}

void Mesh::PrebakeFromStreamedBytes(MeshAsyncUploadRequest& request)
{
    // The layout is only valid over exactly as many bytes as it describes; after a partial read
    // nothing is cooked.
    if (request.sourceBytes.size() != request.sourceLayout.GetDataSize())
        return;
    // The read vertices stand in the mesh's vertex data for the cook, then the device layout
    // without bytes is back.
    VertexData streamed;
    request.sourceLayout.CopyLayout(streamed);
    streamed.SetDataPointer(request.sourceBytes.data());
    VertexData& vertices = m_SharedData->GetVertexData();
    vertices.Swap(streamed);
    GetMeshCollisionHooks().prebake(*this);
    vertices.Swap(streamed);
    // After the second swap this local holds the borrowed pointer again. The bytes belong to the
    // request, so the pointer is cleared before the local is destroyed.
    streamed.SetDataPointer(nullptr);
}

void Mesh::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // Loading may have replaced the vertices, so the cached UV metrics of all channels are
    // discarded.
    m_UVDistributionValid = 0;
    // Streamed vertices come only through their request; without one nothing is uploaded.
    if (!m_StreamData.path.empty())
    {
        if (m_AsyncUpload != nullptr)
            FinishAsyncUpload();
    }
    else
    {
        // Before the upload, which frees the vertices of a mesh that is not readable.
        if (WantsPrebake())
            GetMeshCollisionHooks().prebake(*this);
        UploadMeshData(!m_IsReadable);
    }
    // Zero means no ID yet; a mesh that awakes again keeps the one it has.
    if (m_MeshID == 0)
        m_MeshID = GetMeshIDGenerator().Allocate();
}

// Quads use their derived triangle list in ordinary drawing and stay quads when tessellating;
// strips do the reverse. Base vertex and vertex range hold for either form, since the derived list
// refers to the same vertices.
MeshDrawInfo MakeSubMeshDrawInfo(const SubMesh& range, bool tessellating)
{
    MeshDrawInfo info;
    info.topology = range.topology;
    info.firstByte = range.firstByte;
    info.indexCount = range.indexCount;
    info.baseVertex = range.baseVertex;
    info.firstVertex = range.firstVertex;
    info.vertexCount = range.vertexCount;
    const bool asTriangles = tessellating ? range.topology == kPrimitiveTriangleStrip : range.topology == kPrimitiveQuads;
    if (asTriangles)
    {
        info.topology = kPrimitiveTriangles;
        info.firstByte = range.derivedFirstByte;
        info.indexCount = range.derivedIndexCount;
    }
    return info;
}

// The index is not checked: it must be below GetSubMeshCount().
MeshDrawInfo Mesh::GetSubMeshDrawInfo(size_t subMesh, bool tessellating) const
{
    return MakeSubMeshDrawInfo(m_SharedData->subMeshes[subMesh], tessellating);
}

bool Mesh::GetMeshBuffers(MeshDrawBuffers& out, uint32_t channelMask, Mesh* additionalMesh, uint32_t flags)
{
    // The upload is skipped for a mesh whose vertices may have been freed, because CreateMesh
    // releases the vertex buffers when it finds no bytes. The additional mesh is not uploaded
    // here; its buffers are taken as they stand.
    if ((m_IsReadable || m_KeepVertices) && (m_Flags & (kVertexDataDirty | kIndexDataDirty)) != 0)
        CreateMesh();
    const SharedMeshData* additionalShared = additionalMesh != nullptr ? &additionalMesh->GetSharedMeshData() : nullptr;
    const MeshBuffers* additionalBuffers = additionalMesh != nullptr ? &additionalMesh->GetUploadedBuffers() : nullptr;
    FillMeshBuffers(out, *m_SharedData, additionalShared, *m_MeshBuffers, additionalBuffers, channelMask, flags);
    return true;
}

// Counts quads as the two triangles they are drawn as. Leftover indices that make no whole
// primitive are ignored, and an unknown topology adds nothing.
size_t Mesh::GetPrimitiveCount() const
{
    size_t count = 0;
    for (const SubMesh& range : m_SharedData->subMeshes)
    {
        const size_t n = range.indexCount;
        switch (range.topology)
        {
        case kPrimitiveTriangles: count += n / 3; break;
        // The test keeps the unsigned subtraction from wrapping to a huge count for 0 or 1
        // indices.
        case kPrimitiveTriangleStrip: count += n >= 2 ? n - 2 : 0; break;
        // Clearing the low bit drops an incomplete quad: 6 indices give 3, then 2 triangles, while
        // 8 give 4.
        case kPrimitiveQuads: count += (n / 2) & ~size_t(1); break;
        case kPrimitiveLines: count += n / 2; break;
        case kPrimitiveLineStrip: count += n >= 1 ? n - 1 : 0; break;
        case kPrimitivePoints: count += n; break;
        default: break;
        }
    }
    return count;
}
