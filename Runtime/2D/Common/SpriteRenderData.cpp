/*
 * Keeps a sprite's mesh and device buffers behind reference counts, and builds, maps, uploads and
 * checks that mesh. Generation writes positions and the uvTransform and marks both flags dirty;
 * GenerateUVs later turns positions into texture coordinates, and UploadBuffers then sends the
 * finished mesh to the device. Run them in that order: new coordinates mark the buffers dirty
 * again, so an upload made first would have to be repeated. Writers unshare before they touch the
 * mesh or the buffer record, which leaves what other holders see unchanged.
 */
#include "Runtime/2D/Common/SpriteRenderData.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/2D/Utility/SpriteUtility.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

#include <cstring>

namespace SpriteRenderDataDetail
{
    // Copies size bytes into one vertex's slot of a channel, and does nothing when the channel
    // lookup gives null. The size is not checked against the channel's format, so the caller must
    // pass a value that fits.
    void WriteVector(VertexData& vertices, int channel, uint32_t vertex, const void* value, size_t size)
    {
        uint32_t stride = 0;
        if (uint8_t* data = vertices.GetChannelDataStrided(channel, vertex, stride))
            std::memcpy(data, value, size);
    }

    // Covers a mesh whose indices start at byte 0 and whose vertices start at 0; the fields not
    // set here keep SubMesh's defaults. The quad passes 6 and 4.
    SubMesh WholeSubMesh(uint32_t indexCount, uint32_t vertexCount)
    {
        SubMesh subMesh;
        subMesh.indexCount = indexCount;
        subMesh.topology = kPrimitiveTriangles;
        subMesh.vertexCount = vertexCount;
        return subMesh;
    }
}

SpriteRenderData::SpriteRenderData()
    : secondaryTextures(kMemSprites)
    , m_SharedData(TRELM_NEW(SharedMeshData, kMemSprites)(kMemSprites))
    , m_MeshBuffers(TRELM_NEW(MeshBuffers, kMemSprites)(kMemSprites))
{
    // Draws read the first submesh: an empty sprite has one empty one.
    m_SharedData->subMeshes.push_back(SubMesh());
}

SpriteRenderData::SpriteRenderData(const SpriteRenderData& other)
    : texture(other.texture)
    , alphaTexture(other.alphaTexture)
    , secondaryTextures(other.secondaryTextures)
    , textureRect(other.textureRect)
    , textureRectOffset(other.textureRectOffset)
    , atlasRectOffset(other.atlasRectOffset)
    , uvTransform(other.uvTransform)
    , downscaleMultiplier(other.downscaleMultiplier)
    , settingsRaw(other.settingsRaw)
    , m_SharedData(other.m_SharedData)
    , m_MeshBuffers(other.m_MeshBuffers)
    , m_UVsDirty(other.m_UVsDirty)
    , m_BuffersDirty(other.m_BuffersDirty)
{
    // Null when the source has already given up its data through ReleaseSharedData; the copy is
    // then without a mesh too.
    if (m_SharedData != nullptr)
        m_SharedData->AddRef();
    if (m_MeshBuffers != nullptr)
        m_MeshBuffers->AddRef();
}

SpriteRenderData& SpriteRenderData::operator=(const SpriteRenderData& other)
{
    // Self-assignment must leave here: below, the references are released before the pointers are
    // read from other.
    if (this == &other)
        return *this;
    // References are taken before the old ones go. When both sides already share one buffer
    // record, its count runs 2, 3, 2, so ReleaseSharedData does not see a last holder and the
    // device buffers stay.
    if (other.m_SharedData != nullptr)
        other.m_SharedData->AddRef();
    if (other.m_MeshBuffers != nullptr)
        other.m_MeshBuffers->AddRef();
    ReleaseSharedData();
    texture = other.texture;
    alphaTexture = other.alphaTexture;
    secondaryTextures = other.secondaryTextures;
    textureRect = other.textureRect;
    textureRectOffset = other.textureRectOffset;
    atlasRectOffset = other.atlasRectOffset;
    uvTransform = other.uvTransform;
    downscaleMultiplier = other.downscaleMultiplier;
    settingsRaw = other.settingsRaw;
    m_SharedData = other.m_SharedData;
    m_MeshBuffers = other.m_MeshBuffers;
    m_UVsDirty = other.m_UVsDirty;
    m_BuffersDirty = other.m_BuffersDirty;
    return *this;
}

SpriteRenderData::~SpriteRenderData()
{
    ReleaseSharedData();
}

// Needs a mesh: there is no null check, so it must not be called after ReleaseSharedData.
SharedMeshData* SpriteRenderData::AcquireSharedData() const
{
    m_SharedData->AddRef();
    return m_SharedData;
}

// The returned reference raises the count to 2. Until the caller releases it, another call here or
// to UnshareData takes the mesh for shared and copies it again.
SharedMeshData* SpriteRenderData::AcquireUniqueSharedData()
{
    UnshareData();
    return AcquireSharedData();
}

// With a count of 1 the mesh is written in place; otherwise this object moves to a private copy. A
// pointer read earlier from GetSharedData may then name the old mesh, so read it again after any
// write.
void SpriteRenderData::UnshareData()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = TRELM_NEW(SharedMeshData, kMemSprites)(kMemSprites, *m_SharedData);
    SharedObject::Release(m_SharedData);
    m_SharedData = copy;
}

// Gives this object its own buffer record, so that releasing or refilling the slots does not empty
// a record that render work or a copy still reads.
void SpriteRenderData::UnshareBuffers()
{
    if (m_MeshBuffers->GetRefCount() == 1)
        return;
    // The other holders keep the old buffers; the last of them deletes them. A copy names them
    // too, so that when this one lets go of them the last holder's record deletes them.
    MeshBuffers* copy = TRELM_NEW(MeshBuffers, kMemVertexData)(kMemVertexData, *m_MeshBuffers);
    SharedObject::Release(m_MeshBuffers);
    m_MeshBuffers = copy;
}

void SpriteRenderData::InvalidateBuffers()
{
    // Must precede ReleaseAll, which would otherwise clear the record under its other holders.
    UnshareBuffers();
    if (IsGfxDeviceValid())
        m_MeshBuffers->ReleaseAll(GetGfxDevice());
    m_MeshBuffers->vertexFormat = nullptr;
    SetDirty();
}

void SpriteRenderData::ReleaseSharedData()
{
    // The null tests let the destructor run after an explicit clean-up has already dropped the
    // references.
    if (m_MeshBuffers != nullptr)
    {
        // Copies share the buffers: only the last holder deletes them, so none is deleted
        // under another holder or twice.
        if (m_MeshBuffers->GetRefCount() == 1 && IsGfxDeviceValid())
            m_MeshBuffers->ReleaseAll(GetGfxDevice());
        SharedObject::Release(m_MeshBuffers);
    }
    if (m_SharedData != nullptr)
        SharedObject::Release(m_SharedData);
}

Texture2D* SpriteRenderData::GetTexture() const
{
    return texture.Get();
}

// Writes zero texture coordinates and leaves the mapping in uvTransform for GenerateUVs. For a 64
// by 32 rectangle at the origin, offset 0 and 100 pixels per unit, the first corner (-32, 16) is
// stored as (-0.32, 0.16); times 100 plus the pivot (32, 16) it gives pixel (0, 32), the top left.
// pixelsPerUnit is a divisor and must not be zero.
void SpriteRenderData::GenerateQuad(const Rectf& rect, const Vector2f& offset, float pixelsPerUnit)
{
    using namespace SpriteRenderDataDetail;
    uvTransform = Vector4f(pixelsPerUnit, rect.x + rect.width * 0.5f + offset.x, pixelsPerUnit, rect.y + rect.height * 0.5f + offset.y);
    SharedMeshData* shared = AcquireUniqueSharedData();
    // Both counts are set before any data pointer is taken: the writes below rely on room for four
    // vertices and twelve bytes of indices.
    SpriteUtility::SetMeshVertexCount(*shared, 4);
    SpriteUtility::SetMeshIndexCount(*shared, 6);
    const float w = rect.width * 0.5f, h = rect.height * 0.5f;
    const Vector2f corners[4] = { Vector2f(-w, h), Vector2f(w, h), Vector2f(-w, -h), Vector2f(w, -h) };
    VertexData& vertices = shared->GetVertexData();
    for (uint32_t i = 0; i < 4; ++i)
    {
        const Vector3f position((corners[i].x - offset.x) / pixelsPerUnit, (corners[i].y - offset.y) / pixelsPerUnit, 0.f);
        const Vector2f uv(0.f, 0.f);
        WriteVector(vertices, kShaderChannelVertex, i, &position, sizeof(position));
        WriteVector(vertices, kShaderChannelTexCoord0, i, &uv, sizeof(uv));
    }
    // The corners run top left, top right, bottom left, bottom right. The two triangles share the
    // edge between 1 and 2 and wind the same way, clockwise with y up.
    const uint16_t indices[6] = { 0, 1, 2, 2, 1, 3 };
    std::memcpy(shared->indexBuffer.data(), indices, sizeof(indices));
    shared->subMeshes.clear();
    shared->subMeshes.push_back(WholeSubMesh(6, 4));
    SharedObject::Release(shared);
    SetDirty();
}

void SpriteRenderData::GenerateTightMesh(const Rectf& rect, const Vector2f& offset, uint32_t extrude, Rectf& bounds, bool isPolygon,
    const dynamic_array<dynamic_array<Vector2f> >* outline, float pixelsPerUnit, float detail)
{
    SharedMeshData* shared = AcquireUniqueSharedData();
    // The generator leaves the mesh alone without triangles: an earlier mesh must not pass
    // for this one.
    shared->indexBuffer.clear();
    shared->subMeshes.clear();
    dynamic_array<dynamic_array<Vector2f> > outlines(kMemTempAlloc);
    // The generator takes a list it may change, so the caller's outline is copied. Without one the
    // list starts empty.
    if (outline != nullptr)
        outlines = *outline;
    // The limit is applied while the value is still unsigned: 40 becomes 32, and a value too large
    // for int32_t cannot turn negative in the cast.
    const int32_t storedExtrude = extrude > 32 ? 32 : int32_t(extrude);
    const SpriteUtility::OutlineRequest request{ texture.GetInstanceID(), rect, offset, 0, true, storedExtrude, 1, isPolygon, pixelsPerUnit, detail };
    bounds = Rectf(0, 0, rect.width, rect.height);
    SpriteUtility::GenerateOutline(request, outlines, shared, &bounds, &uvTransform);
    // Read while the reference is still held, then released before the fallback: GenerateQuad
    // would otherwise count two holders and copy the mesh for nothing.
    const bool noTriangles = shared->indexBuffer.empty();
    SharedObject::Release(shared);
    if (noTriangles)
        GenerateQuad(rect, offset, pixelsPerUnit);
    SetDirty();
}

// Leaves the dirty flag set when the texture does not resolve or the coordinates are kept, so a
// later call tries again. Forcing overrides a clean flag and the keep bit, but not a missing
// texture.
void SpriteRenderData::GenerateUVs(bool force, const Vector2f& pivot, const Rectf& rect)
{
    if (!m_UVsDirty && !force)
        return;
    Texture2D* source = GetTexture();
    if (source == nullptr)
        return;
    if ((settingsRaw & SpriteSettings::kKeepUVs) != 0 && !force)
        return;
    // Only a forced call can arrive with the bit set. Clearing it lets later unforced calls
    // regenerate, since the loaded coordinates are about to be overwritten.
    settingsRaw &= ~SpriteSettings::kKeepUVs;
    SharedMeshData* shared = AcquireUniqueSharedData();
    VertexData& vertices = shared->GetVertexData();
    uint32_t positionStride = 0, uvStride = 0;
    const uint8_t* positions = vertices.GetChannelDataIfFormat(kShaderChannelVertex, kVertexFormatFloat, 2, positionStride);
    uint8_t* uvs = vertices.GetChannelDataIfFormat(kShaderChannelTexCoord0, kVertexFormatFloat, 2, uvStride);
    if (positions != nullptr && uvs != nullptr)
    {
        const SpriteUtility::UVInput input{ source->GetDataWidth(), source->GetDataHeight(), pivot, &rect, &uvTransform, &textureRect,
                                            downscaleMultiplier, textureRectOffset, GetPackingRotation() };
        // The end pointer is the start plus vertex count times stride, multiplied as size_t so
        // that a large mesh does not wrap at 32 bits.
        SpriteUtility::GenerateUVs(uvs, uvStride, uvs + size_t(vertices.GetVertexCount()) * uvStride, positions, positionStride, input);
    }
    SharedObject::Release(shared);
    m_UVsDirty = false;
    // The coordinates live in the vertex data, so buffers uploaded earlier no longer match it.
    m_BuffersDirty = true;
}

void SpriteRenderData::UploadBuffers()
{
    // Without a device the flag stays set, and the upload happens on the first call that finds
    // one.
    if (!m_BuffersDirty || !IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    UnshareBuffers();
    // The slots are overwritten below, so the old buffers must be let go first.
    m_MeshBuffers->ReleaseAll(device);
    SharedMeshData* shared = AcquireSharedData();
    const VertexData& vertices = shared->GetVertexData();
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = vertices.GetStream(s);
        MeshBuffers::Stream& slot = m_MeshBuffers->streams[s];
        if (vertices.GetVertexCount() == 0 || stream.channelMask == 0 || vertices.GetDataPtr() == nullptr)
        {
            m_MeshBuffers->ReleaseVertexBuffer(device, s);
            continue;
        }
        GfxBufferDesc desc;
        // A stream is uploaded as its own buffer, cut from the one vertex block at the stream's
        // offset. The quad's single stream is 4 vertices of 20 bytes, 80 in all.
        desc.size = vertices.GetVertexCount() * stream.stride;
        desc.target = kGfxBufferTargetVertex;
        desc.usage = kGfxBufferUsageStatic;
        desc.stride = stream.stride;
        slot.buffer = device.CreateBuffer(desc);
        if (slot.buffer != nullptr)
        {
            // The device copies: the mesh may be replaced before a threaded device reads it.
            device.UpdateBuffer(slot.buffer, vertices.GetDataPtr() + stream.offset, 0);
            device.SetBufferName(slot.buffer, "Sprite-Mesh-VB");
        }
        slot.stride = stream.stride;
    }
    m_MeshBuffers->vertexFormat = GetMeshVertexFormatManager().GetVertexFormat(vertices.GetChannels());
    const uint32_t indexCount = uint32_t(shared->indexBuffer.size() / 2);
    if (indexCount == 0)
        m_MeshBuffers->ReleaseIndexBuffer(device);
    else
    {
        GfxBufferDesc desc;
        desc.size = indexCount * 2;
        desc.target = kGfxBufferTargetIndex;
        desc.usage = kGfxBufferUsageStatic;
        desc.stride = 2;
        m_MeshBuffers->indexBuffer = device.CreateBuffer(desc);
        if (m_MeshBuffers->indexBuffer != nullptr)
        {
            device.UpdateBuffer(m_MeshBuffers->indexBuffer, shared->indexBuffer.data(), 0);
            device.SetBufferName(m_MeshBuffers->indexBuffer, "Sprite-Mesh-IB");
        }
    }
    SharedObject::Release(shared);
    m_BuffersDirty = false;
}

// Rejects stored data whose ranges would take a draw outside the mesh. Sums are made in 64 bits,
// so a huge first byte or count cannot wrap round and pass. An empty submesh over empty buffers is
// accepted.
bool SpriteRenderData::IsMeshSound() const
{
    const SharedMeshData& shared = *m_SharedData;
    if (shared.subMeshes.size() != 1 || shared.indexFormat != kIndexFormat16 || shared.indexBuffer.size() % 2 != 0)
        return false;
    const SubMesh& range = shared.subMeshes[0];
    const uint64_t vertexCount = shared.GetVertexData().GetVertexCount();
    // With 12 bytes of indices, a range from byte 6 may hold 3 indices (6 + 6 = 12); a fourth
    // would need 14 and fails.
    if (range.firstByte % 2 != 0 || uint64_t(range.firstByte) + uint64_t(range.indexCount) * 2 > shared.indexBuffer.size())
        return false;
    if (uint64_t(range.firstVertex) + range.vertexCount > vertexCount)
        return false;
    // Draws copy the whole index buffer, not only the submesh's range.
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(shared.indexBuffer.data());
    const size_t indexCount = shared.indexBuffer.size() / 2;
    for (size_t i = 0; i < indexCount; ++i)
    {
        uint16_t index;
        std::memcpy(&index, indices + i, sizeof(index));
        // With 4 vertices, index 3 passes at base vertex 0 and fails at base vertex 1.
        if (uint64_t(index) + range.baseVertex >= vertexCount)
            return false;
    }
    return true;
}

void SpriteRenderData::ClearMesh()
{
    // Other holders keep the full mesh; just this object's becomes empty.
    UnshareData();
    VertexData empty;
    // The old vertices move into the local and are freed with it on return.
    m_SharedData->SwapVertexData(empty);
    m_SharedData->indexBuffer.clear_dealloc();
    m_SharedData->indexFormat = kIndexFormat16;
    m_SharedData->subMeshes.clear_dealloc();
    // IsMeshSound wants exactly one submesh, and draws read the first, so the list must not stay
    // empty.
    m_SharedData->subMeshes.push_back(SubMesh());
    m_SharedData->bindPoses.clear_dealloc();
    m_SharedData->fourBoneCache.clear_dealloc();
    SetDirty();
}
