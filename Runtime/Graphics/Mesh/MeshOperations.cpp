// The edits and reads that scripts and native callers make on a mesh's data, with their
// checks and messages. Every write unshares first; a refused edit changes nothing.

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/StripConversion.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstring>

// Replaces a mesh's vertex channels, index data and submesh ranges, and turns stored indices back
// into triangle lists. The state shared by these methods is m_SharedData: vertex channels, one
// index buffer, and submesh ranges that locate their indices in that buffer by byte offset. An
// edit typically unshares the data, checks its input, resizes or lays out storage, copies values
// in, then marks channels dirty. SetIndexData and SetBoneWeightsRaw do no unsharing or checking of
// their own, so they rely on callers having done it. Triangle reads go through
// AppendSubMeshTriangles, which RecalculateNormals also uses by way of GetAllTriangles.
#define TRELM_LOG_SOURCE "Runtime/Graphics/Mesh/Mesh"

namespace MeshOperations
{
    // The message goes in as an argument to "%s", so a percent sign inside it is printed and not
    // read as a format.
    void LogWithID(const Mesh& mesh, const char* message)
    {
        TRELM_ERROR_AT_LINE(0, mesh.GetInstanceID(), "%s", message);
    }

    // Logs with instance ID 0, so the message names the channel but does not tell which mesh it
    // came from. For the normal channel the name comes out as "normals".
    void LogChannelSizeMismatch(int channel)
    {
        TRELM_ERROR_AT_LINE(0, 0, "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                                GetShaderChannelName(channel));
    }

    // Reads element i of a packed index array as 32 bits, whatever its stored width. There is no
    // bounds check: the caller keeps i below the array's count.
    uint32_t ReadIndex(const void* indices, uint32_t i, bool sixteenBit)
    {
        if (sixteenBit)
        {
            uint16_t value;
            // memcpy lets the array start at any byte, where a cast pointer would need alignment.
            // Widening i to size_t before the multiplication keeps a large index from wrapping: i
            // = 3 reads bytes 6 and 7 here, or 12 to 15 in the 32-bit branch.
            std::memcpy(&value, static_cast<const uint8_t*>(indices) + size_t(i) * 2, 2);
            return value;
        }
        uint32_t value;
        std::memcpy(&value, static_cast<const uint8_t*>(indices) + size_t(i) * 4, 4);
        return value;
    }

    // Copies count records of size bytes into the channel, vertex by vertex.
    void CopyIntoChannel(const MeshChannelAccess& channel, const void* values, size_t count, size_t size)
    {
        // A channel without storage has a null pointer; the copy is then skipped without a
        // message.
        if (channel.data == nullptr)
            return;
        // Source records are packed, while the destination steps by the channel's stride because
        // other channels may be interleaved with it. The size must match the channel's format, or
        // the copy would spill into the neighbouring attribute.
        const uint8_t* source = static_cast<const uint8_t*>(values);
        for (size_t i = 0; i < count; ++i)
            std::memcpy(channel.data + i * channel.stride, source + i * size, size);
    }

    // Weights and bone indices are removed as a pair, since one has no meaning without the other.
    constexpr uint32_t kBoneChannels = (1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices);
}

// ---------------------------------------------------------------- vertices and channels

bool Mesh::SetVertices(const Vector3f* values, size_t count)
{
    // Read before any resize, because it later decides whether new vertices need defaults and
    // whether the bounds must be recalculated.
    const uint32_t oldCount = GetVertexCount();
    const SharedMeshData& shared = *m_SharedData;
    // Only shrinking can leave existing indices pointing past the end, so growing or keeping the
    // count skips this scan over all submeshes.
    if (count < oldCount)
    {
        for (const SubMesh& range : shared.subMeshes)
        {
            // Walks the readable count and not the range's own indexCount, since a range may claim
            // more indices than the buffer holds, for instance after ResizeIndexBuffer.
            const uint32_t readable = shared.GetReadableIndexCount(range);
            for (uint32_t i = 0; i < readable; ++i)
            {
                // The sum is taken in 64 bits so that a large base vertex cannot wrap it back into
                // range. With 2 new vertices, index 3 and base 0, 3 >= 2 refuses the edit.
                if (uint64_t(shared.GetIndex(range, i)) + range.baseVertex >= count)
                {
                    MeshOperations::LogWithID(*this, "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.");
                    return false;
                }
            }
        }
    }
    // Placed after the check, so a refused edit leaves the data shared. The reference taken above
    // is not used past this point, as unsharing may give the mesh a different data block.
    UnshareMeshData();
    const uint32_t newCount = uint32_t(count);
    if (newCount != oldCount)
    {
        // Positions are left out of the defaults because they have their own copy step below.
        const uint32_t others = GetChannelMask() & ~(1u << kShaderChannelVertex);
        // The position bit is added to the mask so that a mesh with no channels yet gets its
        // position channel in the same resize.
        ResizeVertices(newCount, GetChannelMask() | (1u << kShaderChannelVertex));
        // Growing from 2 to 4 vertices fills vertices 2 and 3 of the other channels: white for
        // colours, zero for normals. The first two keep their values.
        if (newCount > oldCount && oldCount != 0 && others != 0)
            m_SharedData->GetVertexData().FillChannelDefaults(oldCount, newCount - oldCount, others);
    }
    // Needed even when the count is unchanged, since the position channel may be absent or stored
    // in another format than the Vector3f copied below.
    EnsureChannel(kShaderChannelVertex, kDefaultVertexChannelFormats[kShaderChannelVertex]);
    if (values != nullptr)
        MeshOperations::CopyIntoChannel(GetChannelBegin(kShaderChannelVertex), values, std::min<size_t>(GetVertexCount(), count), sizeof(Vector3f));
    // A false result ends the method without touching another member. The positions are already
    // stored by then, so the caller still gets true.
    if (!SetChannelsDirty(1u << kShaderChannelVertex, false))
        return true;
    if (newCount != oldCount)
        RecalculateBounds();
    return true;
}

// Shared path of the normal, tangent and colour setters. A null pointer or zero count removes the
// channel; otherwise the count must equal the vertex count, and a mismatch leaves the old channel
// in place. The element size must be the byte size of the given format, because that many bytes
// are copied for each vertex.
void Mesh::SetWholeChannel(int channel, VertexFormatAndDimension format, const void* values, size_t count, size_t elementSize)
{
    UnshareMeshData();
    if (values == nullptr || count == 0)
    {
        RemoveChannels(1u << channel);
        SetChannelsDirty(1u << channel, false);
        return;
    }
    if (count != GetVertexCount())
    {
        MeshOperations::LogChannelSizeMismatch(channel);
        return;
    }
    // Re-lays the channel if its format differs, so the pointer and stride must be fetched after
    // this call and not before it.
    EnsureChannel(channel, format);
    MeshOperations::CopyIntoChannel(GetChannelBegin(channel), values, count, elementSize);
    SetChannelsDirty(1u << channel, false);
}

void Mesh::SetNormals(const Vector3f* values, size_t count)
{
    SetWholeChannel(kShaderChannelNormal, kDefaultVertexChannelFormats[kShaderChannelNormal], values, count, sizeof(Vector3f));
}

void Mesh::SetTangents(const Vector4f* values, size_t count)
{
    SetWholeChannel(kShaderChannelTangent, kDefaultVertexChannelFormats[kShaderChannelTangent], values, count, sizeof(Vector4f));
}

void Mesh::SetColors32(const ColorRGBA32* values, size_t count)
{
    SetWholeChannel(kShaderChannelColor, kDefaultVertexChannelFormats[kShaderChannelColor], values, count, sizeof(ColorRGBA32));
}

// Stores four floats per vertex, unlike SetColors32, so switching between the two changes the
// channel's format. Direct byte access through GetColors32 then gives null, and ExtractColors32
// has to convert.
void Mesh::SetColors(const ColorRGBAf* values, size_t count)
{
    SetWholeChannel(kShaderChannelColor, MakeVertexFormatAndDimension(kVertexFormatFloat, 4), values, count, sizeof(ColorRGBAf));
}

// Like SetWholeChannel, but the caller picks the format through the dimension, 1 to 4 floats per
// vertex. Values are packed: dimension 3 over 3 vertices reads 9 floats.
void Mesh::SetUVs(uint32_t uvSet, const float* values, uint32_t dimension, size_t count)
{
    // Eight UV sets exist, 0 to 7. The test comes before the unshare and the shift below, so a bad
    // set or dimension changes nothing and logs nothing.
    if (uvSet > 7 || dimension < 1 || dimension > 4)
        return;
    UnshareMeshData();
    const int channel = kShaderChannelTexCoord0 + int(uvSet);
    if (values == nullptr || count == 0)
    {
        RemoveChannels(1u << channel);
        SetChannelsDirty(1u << channel, false);
        return;
    }
    if (count != GetVertexCount())
    {
        MeshOperations::LogChannelSizeMismatch(channel);
        return;
    }
    EnsureChannel(channel, MakeVertexFormatAndDimension(kVertexFormatFloat, dimension));
    MeshOperations::CopyIntoChannel(GetChannelBegin(channel), values, count, sizeof(float) * dimension);
    SetChannelsDirty(1u << channel, false);
}

// Replaces the skin data with four weights and four bone indices per vertex. A zero count removes
// both channels, whatever the pointer; any other count must match the vertex count and come with
// values.
bool Mesh::SetBoneWeights(const BoneWeights4* values, size_t count)
{
    UnshareMeshData();
    if (count == 0)
    {
        RemoveChannels(MeshOperations::kBoneChannels);
        return true;
    }
    if (count != GetVertexCount() || values == nullptr)
    {
        MeshOperations::LogWithID(*this, "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
        return false;
    }
    // Whatever was cached from the old weights is dropped before the new ones go in.
    ClearSkinCaches();
    // The variable-count weights are a second form of the same data; left in place they would
    // disagree with the four-weight channels written next.
    m_SharedData->variableBoneCountWeights.clear_dealloc();
    SetBoneWeightsRaw(values, count);
    m_Flags |= kVertexDataDirty;
    NotifyObjectUsers(EngineMessages::kOnDidModifyMeshMessage);
    return true;
}

// Writes the weights with no check, message or notification; the caller must have unshared the
// data and announces the change itself.
void Mesh::SetBoneWeightsRaw(const BoneWeights4* values, size_t count)
{
    EnsureChannel(kShaderChannelBlendWeights, kDefaultVertexChannelFormats[kShaderChannelBlendWeights]);
    // Both channels are laid out before either pointer is fetched, because adding the second can
    // move the storage of the first.
    EnsureChannel(kShaderChannelBlendIndices, kDefaultVertexChannelFormats[kShaderChannelBlendIndices]);
    count = std::min<size_t>(count, GetVertexCount());
    const MeshChannelAccess weights = GetChannelBegin(kShaderChannelBlendWeights);
    const MeshChannelAccess indices = GetChannelBegin(kShaderChannelBlendIndices);
    for (size_t i = 0; i < count && weights.data != nullptr && indices.data != nullptr; ++i)
    {
        std::memcpy(weights.data + i * weights.stride, values[i].weight, sizeof(values[i].weight));
        std::memcpy(indices.data + i * indices.stride, values[i].boneIndex, sizeof(values[i].boneIndex));
    }
}

// ---------------------------------------------------------------- indices and submeshes

bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int topology, uint32_t flags, uint32_t baseVertex)
{
    // Runs before the checks, so a refused call may still unshare the data, though its contents
    // stay the same.
    UnshareMeshData();
    const bool onlyResize = (flags & kOnlyResizeIndices) != 0;
    // A null array is accepted in two cases: a count of zero, which empties the submesh, and
    // resize-only mode, which reserves space without reading the pointer.
    if (indices == nullptr && count != 0 && !onlyResize)
    {
        MeshOperations::LogWithID(*this, "failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMesh >= GetSubMeshCount())
    {
        MeshOperations::LogWithID(*this, "Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    // Only triangle lists are held to a multiple. Four indices are fine as lines, and an
    // incomplete last quad is dropped when triangles are read.
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        MeshOperations::LogWithID(*this, "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    // Resize-only mode copies no values, so there are none to check.
    if (!onlyResize)
    {
        const bool sixteenBit = (flags & kIndices16Bit) != 0;
        const bool checkRange = (flags & kDontCheckRange) == 0;
        // A 16-bit mesh cannot hold a wider index: storing its low half would draw other
        // vertices than the caller asked for.
        const bool checkWidth = !sixteenBit && m_SharedData->indexFormat == kIndexFormat16;
        const uint32_t vertexCount = GetVertexCount();
        // Both tests share one pass, and with both switched off the loop does not run at all.
        for (uint32_t i = 0; (checkRange || checkWidth) && i < count; ++i)
        {
            const uint32_t index = MeshOperations::ReadIndex(indices, i, sixteenBit);
            // With 10 vertices and base 8, index 2 gives 10 >= 10 and is refused. The width test
            // looks at the index alone, as the base vertex is stored in the submesh and not in the
            // buffer. It stays on under kDontCheckRange.
            if ((checkRange && uint64_t(index) + baseVertex >= vertexCount) || (checkWidth && index > 0xFFFFu))
            {
                TRELM_ERROR_AT_LINE(0, GetInstanceID(),
                                        "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, VertexCount: %d",
                                        int(count), int(vertexCount));
                return false;
            }
        }
    }
    // Everything that can refuse the call lies above this line, so the old indices survive a
    // refusal.
    SetIndexData(indices, count, subMesh, topology, flags);
    SubMesh& range = m_SharedData->subMeshes[subMesh];
    if ((flags & kWholeMesh) != 0)
    {
        SubMesh& first = m_SharedData->subMeshes[0];
        first.baseVertex = baseVertex;
        first.firstVertex = 0;
        first.vertexCount = GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        range.baseVertex = baseVertex;
        // Works from the indices just stored, so it must follow SetIndexData. Indices 5, 4, 3 give
        // first vertex 3 and vertex count 3.
        RecalculateSubMeshVertexRange(subMesh);
        if ((flags & kDontRecalculateBounds) == 0)
        {
            // The notification can run code that destroys this mesh. The ID is saved beforehand so
            // that existence can be tested without reading a member, and a destroyed mesh skips
            // the dirty marking below.
            const int32_t id = GetInstanceID();
            RecalculateSubMeshBoundsAndNotify(subMesh);
            if (!Object::StillExists(id, this))
                return true;
        }
    }
    SetChannelsDirty(0, true);
    return true;
}

// Resizes one submesh's slice of the index buffer, moves the later slices and then copies the
// indices in. Expects unshared data, a valid submesh and, for a 16-bit mesh, indices that fit, all
// of which SetIndices sees to.
void Mesh::SetIndexData(const void* indices, uint32_t count, uint32_t subMesh, int topology, uint32_t flags)
{
    dynamic_array<uint8_t>& buffer = m_SharedData->indexBuffer;
    dynamic_array<SubMesh>& ranges = m_SharedData->subMeshes;
    const uint32_t indexSize = m_SharedData->GetIndexSize();
    SubMesh& range = ranges[subMesh];
    // Start and old length are clamped to the buffer, because a range can reach past its end once
    // the buffer has been shrunk separately. The subtraction on the next line then cannot go below
    // zero.
    const size_t start = std::min<size_t>(range.firstByte, buffer.size());
    const size_t oldBytes = std::min<size_t>(size_t(range.indexCount) * indexSize, buffer.size() - start);
    const size_t newBytes = size_t(count) * indexSize;
    // Only the difference is inserted or erased, which shifts the later submeshes' bytes as a
    // block. Going from 6 to 3 indices of 16 bits removes 12 - 6 = 6 bytes, and a following
    // submesh at byte 18 lands at 12.
    if (newBytes > oldBytes)
    {
        dynamic_array<uint8_t> zeros(newBytes - oldBytes, uint8_t(0), kMemTempAlloc);
        buffer.insert(buffer.begin() + start + oldBytes, zeros.begin(), zeros.end());
    }
    else if (newBytes < oldBytes)
        buffer.erase(buffer.begin() + start, buffer.begin() + start + (oldBytes - newBytes));
    range.firstByte = uint32_t(start);
    range.indexCount = count;
    range.topology = topology;
    // Each offset follows from the one before it, so this must run in ascending order and after
    // the edited range has its new count. It keeps the slices back to back.
    for (size_t i = size_t(subMesh) + 1; i < ranges.size(); ++i)
        ranges[i].firstByte = ranges[i - 1].firstByte + ranges[i - 1].indexCount * indexSize;
    // In resize-only mode the bytes added by growth stay zero, so those indices read as 0 until
    // someone fills them.
    if ((flags & kOnlyResizeIndices) != 0 || count == 0)
        return;
    const bool sixteenBit = (flags & kIndices16Bit) != 0;
    // Taken after the insert or erase, since either may move the buffer's storage.
    uint8_t* destination = buffer.data() + start;
    // The stored width and the supplied width are independent: ReadIndex widens 16-bit input, and
    // the branch picks the width that is written.
    if (indexSize == 4)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t value = MeshOperations::ReadIndex(indices, i, sixteenBit);
            std::memcpy(destination + size_t(i) * 4, &value, 4);
        }
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // This cast loses nothing for indices that passed the width check in SetIndices; 70000
            // would otherwise be stored as 4464.
            const uint16_t value = uint16_t(MeshOperations::ReadIndex(indices, i, sixteenBit));
            std::memcpy(destination + size_t(i) * 2, &value, 2);
        }
    }
}

// Adds empty submeshes at the end or cuts the last ones off together with their indices. Zero
// frees both arrays, after which SetIndices refuses every submesh until the count is raised again.
void Mesh::SetSubMeshCount(size_t count, bool recalculateBounds)
{
    UnshareMeshData();
    dynamic_array<SubMesh>& ranges = m_SharedData->subMeshes;
    dynamic_array<uint8_t>& buffer = m_SharedData->indexBuffer;
    if (count == 0)
    {
        buffer.clear_dealloc();
        ranges.clear_dealloc();
    }
    else if (count < ranges.size())
    {
        // Slices lie back to back, so the first removed submesh's offset is where the kept indices
        // end. It must be read before the ranges are cut on the next line.
        buffer.resize_uninitialized(std::min<size_t>(ranges[count].firstByte, buffer.size()));
        ranges.resize_uninitialized(count);
    }
    else if (count > ranges.size())
    {
        SubMesh added;
        // A new submesh starts at the end of the buffer with no indices; SetIndexData moves it
        // along when an earlier one grows.
        added.firstByte = uint32_t(buffer.size());
        ranges.resize_initialized(count, added);
        if (recalculateBounds)
            RecalculateBounds();
    }
}

// Changing the width discards all indices and leaves one empty submesh, because the stored bytes
// would mean other indices at the new width. Set the format first, then the indices.
void Mesh::SetIndexFormat(int format)
{
    if (format == m_SharedData->indexFormat)
        return;
    UnshareMeshData();
    m_SharedData->subMeshes.clear_dealloc();
    m_SharedData->subMeshes.push_back(SubMesh());
    m_SharedData->indexBuffer.clear_dealloc();
    // Any value other than kIndexFormat32 selects 16 bits.
    m_SharedData->indexFormat = format == kIndexFormat32 ? kIndexFormat32 : kIndexFormat16;
}

// Changes only the raw buffer size; submesh ranges keep their offsets and counts, and added bytes
// hold no defined value until written.
void Mesh::ResizeIndexBuffer(uint32_t indexCount)
{
    const size_t bytes = size_t(indexCount) * m_SharedData->GetIndexSize();
    if (bytes == m_SharedData->indexBuffer.size())
        return;
    UnshareMeshData();
    m_SharedData->indexBuffer.resize_uninitialized(bytes);
}

// Returns the indices as stored, whatever the topology; GetTriangles is the one that converts. The
// output is emptied first, so a bad submesh gives an empty result and a message.
void Mesh::GetIndices(dynamic_array<int32_t>& out, size_t subMesh, bool applyBaseVertex) const
{
    out.clear();
    if (subMesh >= GetSubMeshCount())
    {
        MeshOperations::LogWithID(*this, "Failed getting indices. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& range = m_SharedData->subMeshes[subMesh];
    const uint32_t readable = m_SharedData->GetReadableIndexCount(range);
    const uint32_t base = applyBaseVertex ? range.baseVertex : 0;
    out.reserve(readable);
    for (uint32_t i = 0; i < readable; ++i)
        out.push_back(int32_t(m_SharedData->GetIndex(range, i) + base));
}

// Appends without clearing, which lets GetAllTriangles collect several submeshes in one array.
// Returns false for a bad submesh or one of lines or points, with nothing appended.
bool Mesh::AppendSubMeshTriangles(dynamic_array<int32_t>& out, size_t subMesh, bool applyBaseVertex) const
{
    if (subMesh >= GetSubMeshCount())
    {
        MeshOperations::LogWithID(*this, "Failed getting triangles. Submesh index is out of bounds.");
        return false;
    }
    const SharedMeshData& shared = *m_SharedData;
    const SubMesh& range = shared.subMeshes[subMesh];
    const uint32_t readable = shared.GetReadableIndexCount(range);
    const int32_t base = applyBaseVertex ? int32_t(range.baseVertex) : 0;
    auto index = [&](uint32_t i) { return int32_t(shared.GetIndex(range, i)) + base; };
    switch (range.topology)
    {
    case kPrimitiveTriangles:
        for (uint32_t i = 0; i < readable; ++i)
            out.push_back(index(i));
        return true;
    case kPrimitiveQuads:
        // Splits each quad along its first diagonal: 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3. One
        // to three leftover indices are ignored.
        for (uint32_t q = 0; q + 4 <= readable; q += 4)
        {
            const int32_t quad[6] = { index(q), index(q + 1), index(q + 2), index(q), index(q + 2), index(q + 3) };
            out.insert(out.end(), quad, quad + 6);
        }
        return true;
    case kPrimitiveTriangleStrip:
    {
        // Stored indices may start at any byte: copy them out aligned before converting.
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        // Fewer than three indices form no triangle; that is an empty result and not a failure.
        if (readable < 3)
            return true;
        if (shared.indexFormat == kIndexFormat32)
        {
            dynamic_array<uint32_t> strip(readable, kMemTempAlloc);
            std::memcpy(strip.data(), shared.indexBuffer.data() + range.firstByte, size_t(readable) * 4);
            AppendStripAsTriangles32(strip.data(), readable, triangles);
        }
        else
        {
            dynamic_array<uint16_t> strip(readable, kMemTempAlloc);
            std::memcpy(strip.data(), shared.indexBuffer.data() + range.firstByte, size_t(readable) * 2);
            AppendStripAsTriangles16(strip.data(), readable, triangles);
        }
        // The base is added after conversion, so the converter works on the stored indices.
        for (uint32_t i : triangles)
            out.push_back(int32_t(i) + base);
        return true;
    }
    default:
        MeshOperations::LogWithID(*this, "Failed getting triangles. Submesh topology is lines or points.");
        return false;
    }
}

void Mesh::GetTriangles(dynamic_array<int32_t>& out, size_t subMesh, bool applyBaseVertex) const
{
    out.clear();
    AppendSubMeshTriangles(out, subMesh, applyBaseVertex);
}

// The base vertex is applied so that triangles from different submeshes index the same vertex
// array. A submesh of lines or points logs its message and is passed over.
void Mesh::GetAllTriangles(dynamic_array<int32_t>& out) const
{
    out.clear();
    for (size_t i = 0; i < GetSubMeshCount(); ++i)
        AppendSubMeshTriangles(out, i, true);
}

// ---------------------------------------------------------------- whole-mesh operations

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    // Saved now because dropping the layout below would lose it, and the final dirty marking has
    // to name the channels the mesh had.
    const uint32_t mask = GetChannelMask();
    m_SharedData->subMeshes.clear_dealloc();
    // A cleared mesh keeps one empty submesh, so SetIndices on submesh 0 works straight away.
    m_SharedData->subMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    m_SharedData->indexBuffer.clear_dealloc();
    if (GetVertexCount() != 0)
    {
        // Keeping the layout resizes to zero vertices with the same channels; otherwise an empty
        // VertexData is swapped in and the channels go too.
        if (keepVertexLayout)
            ResizeVertices(0, mask);
        else
        {
            VertexData empty;
            m_SharedData->SwapVertexData(empty);
            m_Flags |= kVertexDataDirty;
        }
    }
    ClearSkinCaches();
    SetChannelsDirty(mask, true);
}

// Sums the face normals at each vertex and normalizes the sums. Vertices at different indices are
// not merged, even at equal positions, so they keep separate normals.
void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const uint32_t vertexCount = GetVertexCount();
    if (vertexCount != 0)
    {
        EnsureChannel(kShaderChannelVertex, kDefaultVertexChannelFormats[kShaderChannelVertex]);
        EnsureChannel(kShaderChannelNormal, kDefaultVertexChannelFormats[kShaderChannelNormal]);
        dynamic_array<int32_t> triangles(kMemTempAlloc);
        GetAllTriangles(triangles);
        dynamic_array<Vector3f> positions(vertexCount, kMemTempAlloc);
        ExtractVertices(positions.data());
        dynamic_array<Vector3f> normals(vertexCount, Vector3f::zero, kMemTempAlloc);
        for (size_t t = 0; t + 3 <= triangles.size(); t += 3)
        {
            const uint32_t i0 = uint32_t(triangles[t]), i1 = uint32_t(triangles[t + 1]), i2 = uint32_t(triangles[t + 2]);
            // Indices may be out of range, as kDontCheckRange lets them in; such a triangle is
            // skipped whole. A negative value turns into a huge unsigned one and fails the same
            // test.
            if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
                continue;
            // Left unnormalized on purpose of weighting: the cross product's length is twice the
            // triangle's area, so larger faces pull the result harder.
            const Vector3f face = Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
            normals[i0] += face;
            normals[i1] += face;
            normals[i2] += face;
        }
        for (Vector3f& normal : normals)
        {
            const float length = Magnitude(normal);
            // A vertex used by no triangle, or whose faces cancel out, keeps a zero normal;
            // dividing by its zero length would give NaN.
            normal = length > 0.0f ? normal / length : Vector3f::zero;
        }
        MeshOperations::CopyIntoChannel(GetChannelBegin(kShaderChannelNormal), normals.data(), vertexCount, sizeof(Vector3f));
    }
    m_Flags |= kVertexDataDirty;
    NotifyObjectUsers(EngineMessages::kOnDidModifyMeshMessage);
}

// Only sets 0 and 1 have a stored metric. Any other index, negative ones included, logs and gives
// the neutral value 1.
float Mesh::GetMeshMetric(int uvSetIndex) const
{
    if (uvSetIndex == 0 || uvSetIndex == 1)
        return m_MeshMetrics[uvSetIndex];
    TRELM_ERROR_AT_LINE(0, 0, "Invalid uvSetIndex %d for GetMeshMetric on %s", uvSetIndex, GetName());
    return 1.0f;
}
