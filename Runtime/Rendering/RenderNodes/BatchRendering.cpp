/*
 * Draws a run of render-node entries in few device draws: as instances, as merged ranges of one
 * combined mesh, or as small meshes that jobs transform into shared dynamic buffers. RenderBatch
 * gives the whole run to a usable instancing batcher; otherwise it grows stretches of compatible
 * neighbours, with Setup carrying an entry's mesh, buffers and draw range between the steps. On
 * the dynamic path DrawDynamicBatch measures the meshes and fills records, and DynamicBatchJob
 * later writes from those records, so the two must agree on index counts, stride and vertex order.
 * Referenced meshes stay held until the device has run the jobs.
 */
#include "Runtime/Rendering/RenderNodes/BatchRendering.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/RenderNodes/InstancingBatcher.h"
#include "Runtime/Rendering/RenderNodes/MeshNode.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/DynamicBatchIndices.h"
#include "Runtime/GfxDevice/DeviceWorkReleases.h"
#include "Runtime/GfxDevice/DynamicBufferChunk.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DrawUtil.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Mesh/VertexTransform.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cstring>

namespace BatchRenderingDetail
{
    constexpr uint32_t kStaticBatchMaxIndices = 393216;
    constexpr uint32_t kDynamicBatchVertexLimit = 65536;  // the total stays below
    constexpr uint32_t kDynamicBatchMaxIndices = 32000;
    // Both limits apply to a mesh, where attributes are vertices times filled channels. With 3
    // channels the full 300 vertices pass (900 attributes); with 4 channels the attribute limit
    // allows 225.
    constexpr uint32_t kMeshMaxVertices = 300;
    constexpr uint32_t kMeshMaxAttributes = 900;
    // Sizes the slots array and caps the job headers of one cycle, so a cycle's jobCount must stay
    // within it.
    constexpr uint32_t kMaxJobsPerCycle = 88;
    constexpr uint32_t kMaxMeshesPerJob = 64;
    constexpr uint32_t kMinJobIndexBudget = 4000;
    constexpr uint32_t kMirroredTransform = 4;
    constexpr uint32_t kFillableChannels = 0xFF8;  // bits 3-11
    constexpr ShaderType kHullStage = 4;
    constexpr ShaderType kDomainStage = 5;

    // One entry with its mesh set up for the channels.
    struct Setup
    {
        // Points into the queue, so a Setup must not outlive the queue's node or be handed to a
        // job; the dynamic path copies what it needs into a MeshRecord.
        const RenderNode* node = nullptr;
        const MeshRenderingData* mesh = nullptr;
        uint32_t subMeshIndex = 0;
        MeshDrawBuffers buffers;
        MeshDrawInfo draw;

        const SharedMeshData& Shared() const { return *mesh->shared; }
        const SubMesh& GetSubMesh() const { return mesh->shared->subMeshes[subMeshIndex]; }
    };

    const MeshRenderingData* MeshOf(const RenderNode& node)
    {
        // The draw function identifies the node's kind: customData may be cast to
        // MeshRenderingData only when the node draws through MeshNode::Draw. Other nodes give
        // null.
        return node.draw == MeshNode::Draw ? static_cast<const MeshRenderingData*>(node.customData) : nullptr;
    }

    bool HasSubMeshes(const RenderNode& node)
    {
        const MeshRenderingData* mesh = MeshOf(node);
        return mesh != nullptr && mesh->shared != nullptr && !mesh->shared->subMeshes.empty();
    }

    // Resolves an entry to its mesh and asks DrawMeshRaw for the buffers and draw range under the
    // given channels. On false, out may be partly filled and must not be used.
    bool SetUp(GfxDevice& device, const RenderNodeQueue& nodes, const RenderNodeDrawEntry& entry, uint32_t channels, Setup& out)
    {
        out.node = &nodes.GetNode(entry.nodeIndex);
        out.mesh = MeshOf(*out.node);
        // Must come before the clamp below: a null mesh could not be dereferenced, and on an empty
        // sub-mesh list size() - 1 would wrap to a huge index.
        if (!HasSubMeshes(*out.node))
            return false;
        // A sub-mesh number past the end falls back to the last one: 7 on a mesh with 3 sub-meshes
        // becomes 2.
        out.subMeshIndex = std::min<uint32_t>(uint32_t(entry.subMesh), uint32_t(out.mesh->shared->subMeshes.size() - 1));
        return DrawUtil::DrawMeshRaw(out.buffers, out.draw, device, *out.mesh, channels, out.subMeshIndex, 0) && out.buffers.indexBuffer != nullptr;
    }

    // Two entries can share one DrawBuffers call only if index buffer, declaration and the used
    // streams agree. The stream counts are compared first, so the loop reads only entries that are
    // filled in both.
    bool SameBuffers(const MeshDrawBuffers& a, const MeshDrawBuffers& b)
    {
        if (a.indexBuffer != b.indexBuffer || a.streamCount != b.streamCount || a.declaration != b.declaration)
            return false;
        for (int i = 0; i < a.streamCount; ++i)
            if (a.streams[i].buffer != b.streams[i].buffer || a.streams[i].offset != b.streams[i].offset || a.streams[i].stride != b.streams[i].stride)
                return false;
        return true;
    }

    // A strip counts 3 more than its own indices, as room for joining it to the strip before it.
    // This is an estimate for the limits in RenderBatch; the dynamic path gets the exact number
    // from CountBatchedIndices.
    uint32_t CountedIndices(const MeshDrawInfo& draw) { return draw.indexCount + (draw.topology == kPrimitiveTriangleStrip ? 3 : 0); }

    // The unbatched path: sets the node's own matrix and transform type, then lets the node's draw
    // function do the rest. It also serves as the fallback when a dynamic batch is refused.
    void DrawAlone(GfxDevice& device, const RenderNodeQueue& nodes, const RenderNodeDrawEntry& entry, uint32_t channels)
    {
        const RenderNode& node = nodes.GetNode(entry.nodeIndex);
        if (node.draw == nullptr)
            return;
        device.SetWorldMatrixAndType(node.worldMatrix, int(node.transformType));
        node.draw(nodes, entry.nodeIndex, channels, entry.subMesh);
    }

    DrawBuffersRange RangeOf(const MeshDrawInfo& info)
    {
        DrawBuffersRange range;
        range.topology = info.topology;
        range.firstIndexByte = info.firstByte;
        range.indexCount = info.indexCount;
        range.baseVertex = int32_t(info.baseVertex);
        range.firstVertex = info.firstVertex;
        range.vertexCount = info.vertexCount;
        return range;
    }

    // ---- static batches ----

    // The pieces of one combined mesh: neighbouring index ranges merge into one range.
    void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& matrix, const Setup& first, const uint32_t* subMeshes, uint32_t count)
    {
        // One matrix serves the whole batch, so the pieces must already lie in the space of the
        // first node.
        device.SetWorldMatrixAndType(matrix, 0);
        const bool tessellating = device.IsShaderActive(kHullStage) || device.IsShaderActive(kDomainStage);
        const SharedMeshData& shared = first.Shared();
        const uint32_t indexSize = shared.GetIndexSize();
        dynamic_array<DrawBuffersRange> ranges(kMemTempAlloc);
        ranges.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const MeshDrawInfo info = MakeSubMeshDrawInfo(shared.subMeshes[subMeshes[i]], tessellating);
            // Merged in the index space the range is drawn from (the converted list of a quad
            // piece), so a merged quad range covers its converted indices.
            if (!ranges.empty())
            {
                DrawBuffersRange& last = ranges.back();
                // Strips and lines stay separate ranges: running two strips together would create
                // primitives between the last indices of one and the first of the next. Triangle
                // and quad lists have no such link.
                const bool mergeable = info.topology == kPrimitiveTriangles || info.topology == kPrimitiveQuads;
                // Only a range that starts exactly where the last one ends can be joined. With
                // 2-byte indices, a range at byte 0 with 36 indices is followed by one at byte 72.
                // The base vertex must match too, since a range has room for one.
                if (mergeable && info.topology == last.topology && info.firstByte == last.firstIndexByte + indexSize * last.indexCount && int32_t(info.baseVertex) == last.baseVertex)
                {
                    // The vertex window grows to cover both pieces. Vertices 0-23 joined with
                    // 20-49 give end 50, first 0 and count 50. The end has to be taken before
                    // firstVertex is lowered, because it is derived from the old value.
                    const uint32_t end = std::max(last.firstVertex + last.vertexCount, info.firstVertex + info.vertexCount);
                    last.indexCount += info.indexCount;
                    last.firstVertex = std::min(last.firstVertex, info.firstVertex);
                    last.vertexCount = end - last.firstVertex;
                    continue;
                }
            }
            ranges.push_back(RangeOf(info));
        }
        const MeshDrawBuffers& buffers = first.buffers;
        device.DrawBuffers(buffers.indexBuffer, int(buffers.indexBuffer->GetStride()), buffers.streams, buffers.streamCount, ranges.data(), int(ranges.size()), buffers.declaration);
    }

    // ---- dynamic batches ----

    // Where a mesh's channels lie for the CPU transform: everything the batch copies verbatim
    // (the channels from colour up) must be one run of bytes after the position's fields.
    struct DynamicLayout
    {
        uint32_t available = 0;   // filled channels the mesh has
        uint32_t positionStride = 0;
        uint32_t extraOffset = 0; // bytes from the position to the copied channels
        uint32_t extraBytes = 0;
        bool usable = false;
    };

    // Decides whether TransformVertices can read this mesh and where. Each early return leaves
    // usable false, and DynamicCandidate turns such meshes away, so DrawDynamicBatch may rely on
    // the offsets found here.
    DynamicLayout ComputeLayout(const SharedMeshData& shared, uint32_t filled)
    {
        DynamicLayout layout;
        const VertexData& data = shared.GetVertexData();
        const ChannelInfo* channels = data.GetChannels();
        const uint32_t meshMask = data.GetChannelMask();
        layout.available = filled & meshMask;
        if ((layout.available & 1) == 0 || !IsStandardVertexLayout(channels))
            return layout;
        // Channels the batch makes up: a constant normal, tangent, colour and zeroed first
        // texture coordinates after every copied channel. Anything else missing cannot be made.
        const uint32_t missing = filled & ~layout.available;
        // 0x1E covers channels 1 to 4, the ones that can be made up. Made-up texture coordinates
        // are written at the end of the vertex, so they are refused when the mesh also supplies a
        // channel above them: that one would have to follow them in the output.
        if ((missing & ~0x1Eu) != 0 || ((missing & (1u << kShaderChannelTexCoord0)) != 0 && (layout.available & ~0x1Fu) != 0))
            return layout;
        layout.positionStride = data.GetChannelStride(kShaderChannelVertex);
        uint32_t begin = 0, end = 0, bytes = 0;
        for (int c = kShaderChannelColor; c < kShaderChannelCount; ++c)
        {
            if ((meshMask & (1u << c)) == 0)
                continue;
            const uint32_t offset = channels[c].offset;
            // A mesh channel between copied ones that the pass does not read would be copied too.
            if ((layout.available & (1u << c)) == 0)
            {
                // An unread channel matters only when copied bytes lie before it and more copied
                // channels follow. Before the first copied channel or after the last one it falls
                // outside the run and is skipped.
                if (bytes != 0 && (layout.available >> c) != 0)
                    return layout;
                continue;
            }
            if (bytes == 0)
                begin = offset;
            end = offset + channels[c].GetSize();
            bytes += channels[c].GetSize();
        }
        // Equality proves the run has no gaps. Colour at offset 24 with 4 bytes and a texture
        // coordinate at 28 with 8 give 36 - 24 = 12 bytes, which matches. With the texture
        // coordinate at 32 the span is 16 against 12 bytes, and the mesh is refused.
        if (end - begin != bytes)
            return layout;
        // With no copied channels begin is 0 and this difference has no meaning. extraBytes is
        // then 0 as well, and DynamicBatchJob passes a null source instead of using the offset.
        layout.extraOffset = begin - channels[kShaderChannelVertex].offset;
        layout.extraBytes = bytes;
        layout.usable = true;
        return layout;
    }

    // Builds the per-mesh flags for TransformVertices from what the mesh has, what must be made up
    // and how its node is transformed. They are computed per mesh because transform types, and
    // channels the pass does not read, may differ within a batch.
    uint64_t TransformFlags(const DynamicLayout& layout, uint32_t filled, uint32_t meshMask, uint32_t transformType)
    {
        const uint32_t available = layout.available;
        const uint32_t missing = filled & ~available;
        // Channel bits 1 and 2, normal and tangent, move down to flag bits 0 and 1. A mesh with
        // position, normal and colour (0b1011) gives 1: a normal but no tangent.
        uint64_t flags = (available >> 1) & 3;
        if ((missing & (1u << kShaderChannelNormal)) != 0)
            flags |= kTransformConstantNormal;
        if ((missing & (1u << kShaderChannelTangent)) != 0)
            flags |= kTransformConstantTangent;
        if ((missing & (1u << kShaderChannelColor)) != 0)
            flags |= kTransformConstantColor;
        if ((available & (1u << kShaderChannelTexCoord0)) == 0 && (missing & 0xFF0u) != 0)
            flags |= kTransformZeroTail;
        // Scaled normals go through the inverse transpose; a mesh's normal that is not output
        // still sits before its tangent.
        const bool normals = (available & (1u << kShaderChannelNormal)) != 0;
        // Bit 2 is tested in one of two words. With a normal in the output it is read from the
        // transform type and asks for the inverse transpose; without one it is the normal bit of
        // the mesh's own mask and tells that a normal must be stepped over to reach the tangent.
        const uint32_t reference = normals ? transformType : meshMask;
        if ((reference & 2) != 0)
            flags |= normals ? kTransformInverseTransposeNormals : kTransformTangentAfterNormal;
        return flags | TransformColorFlags(0xFFFFFFFFu);
    }

    // All a job needs to know about one mesh, copied by value because the job can run after the
    // node is gone. The two pointers lead into the mesh's shared data, which the reference taken
    // in DrawDynamicBatch keeps alive.
    struct MeshRecord
    {
        Matrix4x4f matrix;
        const uint8_t* indices;   // the sub-mesh's first index
        uint32_t indexSize;
        const uint8_t* positions; // the sub-mesh's first vertex
        uint32_t positionStride;
        uint32_t extraOffset;
        uint32_t extraBytes;
        uint32_t firstVertex;
        uint32_t indexCount;
        uint32_t vertexCount;
        uint64_t flags;
    };

    // Describes a group of consecutive meshes written by one job. firstVertex and startsChunk let
    // the job number its vertices and begin its indices without waiting for the jobs before it.
    struct JobHeader
    {
        int32_t topology;
        uint32_t firstVertex;  // of the job in the chunk
        uint32_t stride;
        uint32_t meshCount;
        uint32_t indexCount;   // written
        uint32_t vertexCount;
        bool startsChunk;
        MeshRecord meshes[kMaxMeshesPerJob];
    };

    // The geometry job's records first, as the device expects; the cycle's job headers follow
    // in the same allocation.
    struct DynamicBatchJobData
    {
        DynamicGeometryJobData slots[kMaxJobsPerCycle];
        uint32_t jobCount;
        uint32_t jobCapacity;
        JobHeader* jobs;
    };

    DynamicBatchJobData* AllocateDynamicBatchJobData(uint32_t jobs)
    {
        // The struct and its headers are one block, so a single free releases both. The memory is
        // raw: the caller must set the fields of a header before using it, as nothing here clears
        // them.
        void* memory = TRELM_MALLOC(kMemTempJobAlloc, sizeof(DynamicBatchJobData) + sizeof(JobHeader) * jobs);
        if (memory == nullptr)
            return nullptr;
        DynamicBatchJobData* data = static_cast<DynamicBatchJobData*>(memory);
        data->jobCount = 0;
        data->jobCapacity = jobs;
        data->jobs = reinterpret_cast<JobHeader*>(data + 1);
        return data;
    }

    // Writes one job's share of the batch: for each mesh it rebases the indices, appends them in
    // 16 bits and transforms the vertices into world space. It reads only its own slot and header,
    // so jobs of the same cycle need no locking between them.
    void DynamicBatchJob(void* userData, unsigned jobIndex)
    {
        DynamicBatchJobData& data = *static_cast<DynamicBatchJobData*>(userData);
        const DynamicGeometryJobData& slot = data.slots[jobIndex];
        const JobHeader& job = data.jobs[jobIndex];
        // The slots are set up with null pointers and receive their destinations before the job
        // runs; without memory to write to, the job does nothing.
        if (slot.vertices == nullptr || slot.indices == nullptr)
            return;
        uint16_t* indices = static_cast<uint16_t*>(slot.indices);
        uint8_t* vertices = static_cast<uint8_t*>(slot.vertices);
        // Where this mesh's vertices start in the whole chunk, not in the job. If the job starts
        // at 500 and its first mesh has 24 vertices, the second mesh gets base 524.
        uint32_t base = job.firstVertex;
        dynamic_array<uint16_t> rebased(kMemTempJobAlloc);
        for (uint32_t m = 0; m < job.meshCount; ++m)
        {
            const MeshRecord& mesh = job.meshes[m];
            // Sub-mesh indices relative to its first vertex: they fit 16 bits (300 vertices at
            // most); one outside the sub-mesh's vertices names its first instead.
            const uint32_t count = mesh.indexCount;
            rebased.resize_uninitialized(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                uint32_t index;
                if (mesh.indexSize == 4)
                    std::memcpy(&index, mesh.indices + size_t(i) * 4, 4);
                else
                {
                    uint16_t narrow;
                    std::memcpy(&narrow, mesh.indices + size_t(i) * 2, 2);
                    index = narrow;
                }
                // Unsigned subtraction lets one comparison catch both sides. For first vertex 100
                // and 50 vertices, index 120 gives 20; index 99 wraps to 4294967295 and index 150
                // gives 50, so both fail the test and become 0. No base vertex enters here, since
                // CanBatchMesh admits only meshes where it is 0.
                const uint32_t local = index - mesh.firstVertex;
                rebased[i] = uint16_t(local < mesh.vertexCount ? local : 0);
            }
            // The last argument marks the very first mesh of the chunk, which has nothing to join
            // to. It must agree with the indexTotal == 0 passed to CountBatchedIndices, or the
            // written indices would not match the space reserved for them.
            indices = WriteBatchedIndices(indices, rebased.data(), count, job.topology, int32_t(base), job.startsChunk && m == 0);
            const uint8_t* source = mesh.positions;
            TransformVertices(vertices, mesh.matrix, mesh.vertexCount, source, mesh.positionStride, mesh.extraBytes != 0 ? source + mesh.extraOffset : nullptr,
                mesh.positionStride, mesh.extraBytes, mesh.flags);
            // Steps by the stride of the output vertex, not of the source mesh; source meshes may
            // have different strides.
            vertices += size_t(mesh.vertexCount) * job.stride;
            base += mesh.vertexCount;
        }
    }

    void FreeDynamicBatchJobData(void* userData)
    {
        TRELM_FREE(kMemTempJobAlloc, userData);
    }

    // Works out the output vertex: the first mesh's formats where its channels are valid, default
    // formats elsewhere, with made-up channels laid out as defaults. The stride is returned even
    // if no declaration is found. SameChannels ensures that the other meshes fit this layout.
    VertexDeclaration* DeclarationFor(GfxDevice& device, const SharedMeshData& first, uint32_t filled, const DynamicLayout& layout, uint32_t& stride)
    {
        VertexFormatAndDimension formats[kShaderChannelCount];
        const ChannelInfo* channels = first.GetVertexData().GetChannels();
        for (int c = 0; c < kShaderChannelCount; ++c)
            formats[c] = channels[c].IsValid() ? channels[c].GetFormatAndDimension() : kDefaultVertexChannelFormats[c];
        ChannelInfo output[kShaderChannelCount] = {};
        stride = BuildChannelLayoutWithDefaults(output, formats, layout.available, filled & ~layout.available, 0);
        MeshVertexFormat* format = GetMeshVertexFormatManager().GetVertexFormat(output);
        return format != nullptr ? format->GetVertexDeclaration(device, filled) : nullptr;
    }

    // False (nothing drawn) when the batch's vertex layout is not what the transform writes.
    bool DrawDynamicBatch(GfxDevice& device, const Setup* setups, uint32_t count, uint32_t filled)
    {
        const DynamicLayout firstLayout = ComputeLayout(setups[0].Shared(), filled);
        uint32_t stride = 0;
        VertexDeclaration* declaration = DeclarationFor(device, setups[0].Shared(), filled, firstLayout, stride);
        // Transform type 0 will do here, as these flags serve only the size check below; the
        // records get flags from their own nodes.
        const uint64_t firstFlags = TransformFlags(firstLayout, filled, setups[0].Shared().GetVertexData().GetChannelMask(), 0);
        // Checked before anything is allocated, referenced or drawn, so on false the caller can
        // still draw the entries one by one without drawing something twice.
        if (TransformedVertexSize(firstFlags, firstLayout.extraBytes) != stride)
            return false;
        const int32_t topology = setups[0].GetSubMesh().topology;
        // Splits a full batch over the worker threads but keeps jobs from getting too small: 4
        // threads give 8000 indices per job, while 16 would give 2000 and are raised to 4000. A
        // job is closed after the mesh that reaches the budget, so it can run over.
        const uint32_t budget = std::max<uint32_t>(kDynamicBatchMaxIndices / uint32_t(std::max(GetJobQueueThreadCount(), 1)), kMinJobIndexBudget);
        // Every mesh a job reads, referenced until the device has run the job.
        dynamic_array<SharedObjectReferenceCount> held(kMemTempAlloc);
        held.reserve(count);
        uint32_t next = 0;
        // Each pass is one cycle: a block of job data, a pair of buffer chunks, one geometry job
        // and one draw. The next pass resumes at the first mesh not taken.
        while (next < count)
        {
            // A job holds at least one mesh, so there is no need for more headers than meshes
            // left.
            DynamicBatchJobData* data = AllocateDynamicBatchJobData(std::min(count - next, kMaxJobsPerCycle));
            if (data == nullptr)
                break;
            JobHeader* open = nullptr;
            uint32_t vertexTotal = 0, indexTotal = 0;
            bool stop = false;
            for (; next < count && !stop; ++next)
            {
                const Setup& setup = setups[next];
                const SubMesh& subMesh = setup.GetSubMesh();
                const SharedMeshData& shared = setup.Shared();
                const uint32_t indexCount = shared.GetReadableIndexCount(subMesh);
                if (subMesh.vertexCount == 0 || indexCount == 0)
                    continue;
                const uint32_t written = CountBatchedIndices(topology, indexCount, indexTotal == 0);
                // Leaves next where it is, so this mesh opens the following cycle. The test for a
                // non-empty chunk guarantees progress: a mesh too large for the limit is still
                // taken when it comes first, rather than being put off forever.
                if (indexTotal + written >= kDynamicBatchMaxIndices && indexTotal != 0)
                    break;
                if (open == nullptr)
                {
                    if (data->jobCount == data->jobCapacity)
                        break;
                    open = &data->jobs[data->jobCount++];
                    open->topology = topology;
                    open->firstVertex = vertexTotal;
                    open->stride = stride;
                    open->meshCount = open->indexCount = open->vertexCount = 0;
                    open->startsChunk = data->jobCount == 1;
                }
                // Neighbours sharing a mesh take one reference together. A mesh that returns after
                // another is referenced again, which is fine because its new entry in held
                // releases that reference too.
                if (held.empty() || held.back().object != &shared)
                {
                    const_cast<SharedMeshData&>(shared).AddRef();
                    held.push_back(SharedObjectReferenceCount{ const_cast<SharedMeshData*>(&shared), 1 });
                }
                const DynamicLayout layout = ComputeLayout(shared, filled);
                MeshRecord& record = open->meshes[open->meshCount++];
                record.matrix = setup.node->worldMatrix;
                record.indices = shared.indexBuffer.data() + subMesh.firstByte;
                record.indexSize = shared.GetIndexSize();
                record.positionStride = layout.positionStride;
                // Positions start at the sub-mesh's first vertex, which is why the job subtracts
                // firstVertex from the indices.
                record.positions = shared.GetVertexData().GetChannelDataPtr(kShaderChannelVertex) + size_t(subMesh.firstVertex) * layout.positionStride;
                record.extraOffset = layout.extraOffset;
                record.extraBytes = layout.extraBytes;
                record.firstVertex = subMesh.firstVertex;
                record.indexCount = indexCount;
                record.vertexCount = subMesh.vertexCount;
                record.flags = TransformFlags(layout, filled, shared.GetVertexData().GetChannelMask(), setup.node->transformType);
                open->indexCount += written;
                open->vertexCount += subMesh.vertexCount;
                indexTotal += written;
                vertexTotal += subMesh.vertexCount;
                // Closing the job only clears the pointer; the next non-empty mesh opens a new
                // header with the vertex total reached so far.
                if (open->indexCount >= budget || open->meshCount == kMaxMeshesPerJob)
                {
                    open = nullptr;
                    // Strips join through the previous index: one job per draw.
                    stop = topology == kPrimitiveTriangleStrip;
                }
            }
            // Reached only when the remaining meshes were all empty, as both breaks above need at
            // least one job. next has then arrived at count, so continue ends the loop.
            if (data->jobCount == 0)
            {
                FreeDynamicBatchJobData(data);
                continue;
            }
            for (uint32_t j = 0; j < data->jobCount; ++j)
                data->slots[j] = { nullptr, nullptr, data->jobs[j].vertexCount, data->jobs[j].indexCount, stride, sizeof(uint16_t) };
            const DynamicBufferChunk vertices = GetDynamicBufferForTopology(device, kDynamicBufferVertices, vertexTotal, stride);
            const DynamicBufferChunk indices = GetDynamicBufferForTopology(device, kDynamicBufferIndices, indexTotal, sizeof(uint16_t));
            int job = IsDynamicBufferChunkUsable(vertices) && IsDynamicBufferChunkUsable(indices) ? device.AllocateGeometryJobIndex() : -1;
            // The job was never scheduled, so its free callback will not run and the data must be
            // released here.
            if (job < 0)
            {
                FreeDynamicBatchJobData(data);
                continue;
            }
            // From here the data belongs to the geometry job, which releases it through
            // FreeDynamicBatchJobData. The draw below therefore uses local totals and no longer
            // touches data.
            device.ScheduleDynamicGeometryJob(job, &DynamicBatchJob, &FreeDynamicBatchJobData, nullptr, data, int(data->jobCount), &vertices, &indices);
            // The jobs have already applied the nodes' matrices to the vertices, so a node matrix
            // here would transform them twice.
            device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
            DrawBuffersRange range;
            // Quads reach the index buffer as triangles, and indexTotal counts the indices as
            // written, not those of the source mesh.
            range.topology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
            range.indexCount = indexTotal;
            range.vertexCount = vertexTotal;
            device.DrawBuffersAfterGeometryJob(job, &vertices, stride, &indices, int(sizeof(uint16_t)), &range, 1, declaration);
        }
        // Each draw ends its job where the device carries it out: a threaded device's render
        // thread runs the jobs after the frame's nodes, and the meshes, may be gone.
        ReleaseAfterDeviceWork(device, held.data(), held.size());
        return true;
    }

    // Whether a set-up entry may join (or start) a dynamic batch.
    bool DynamicCandidate(const Setup& setup, uint32_t filled)
    {
        const SubMesh& subMesh = setup.GetSubMesh();
        // The sub-mesh's vertices must lie inside the stored ones: the transform reads them all.
        const uint64_t end = uint64_t(subMesh.firstVertex) + subMesh.vertexCount;
        // The batch is drawn with the identity matrix and transform type 0, so a node's mirroring
        // could not be passed on; such nodes are drawn alone.
        return setup.mesh->additionalShared == nullptr && (setup.node->transformType & kMirroredTransform) == 0 && setup.node->subMeshCount == 0
            && end <= setup.Shared().GetVertexData().GetVertexCount() && CanBatchMesh(setup.Shared(), filled, subMesh.vertexCount, subMesh.baseVertex) && ComputeLayout(setup.Shared(), filled).usable;
    }

    // Compares presence and format, since one declaration and stride serve the whole batch.
    // Offsets and source strides may differ, because each record carries its own.
    bool SameChannels(const Setup& a, const Setup& b, uint32_t filled, uint32_t asked)
    {
        const ChannelInfo* first = a.Shared().GetVertexData().GetChannels();
        const ChannelInfo* other = b.Shared().GetVertexData().GetChannels();
        const uint32_t maskA = a.Shared().GetVertexData().GetChannelMask();
        const uint32_t maskB = b.Shared().GetVertexData().GetChannelMask();
        if ((maskA & asked) != (maskB & asked) || (maskA & filled) != (maskB & filled))
            return false;
        for (int c = 0; c < kShaderChannelCount; ++c)
            if ((filled & maskA & (1u << c)) != 0 && first[c].GetFormatAndDimension() != other[c].GetFormatAndDimension())
                return false;
        return true;
    }

    // ---- instanced path ----

    bool PrepareMeshInstance(const RenderNodeQueue& nodes, uint32_t nodeIndex, uint32_t channels, uint32_t subMesh, MeshDrawBuffers& buffers, DrawBuffersRange& range)
    {
        const MeshRenderingData* mesh = MeshOf(nodes.GetNode(nodeIndex));
        MeshDrawInfo info;
        if (mesh == nullptr || !IsGfxDeviceValid() || !DrawUtil::DrawMeshRaw(buffers, info, GetGfxDevice(), *mesh, channels, subMesh, 0) || buffers.indexBuffer == nullptr)
            return false;
        range = RangeOf(info);
        return true;
    }

    void RenderInstanced(GfxDevice& device, const RenderNodeQueue& nodes, InstancingBatcher& batcher, const RenderNodeDrawEntry* entries, uint32_t count, uint32_t channels)
    {
        InstanceLayout layout;
        batcher.ComputeInstanceLayout(0, &layout);
        static const int shFirst = BuiltinVectorParamIndex("trelm_SHAr");
        // The coefficients take seven consecutive built-in vectors. If the name is unknown or the
        // seven would run past the table, the pointer stays null and the default coefficients are
        // used.
        const Vector4f* shVectors = shFirst >= 0 && shFirst + 7 <= kBuiltinVectorParamCount ? device.GetBuiltinState().vectors + shFirst : nullptr;
        dynamic_array<InstanceRecord> records(size_t(count) * layout.recordsPerInstance, kMemTempAlloc);
        for (uint32_t i = 0; i < count; ++i)
        {
            // Records of one instance lie together: with 8 records per instance, instance 2 starts
            // at record 16. Record 0 holds the node and sub-mesh numbers, so a slot value of 0 can
            // mean that the optional data is absent.
            InstanceRecord* record = records.data() + size_t(i) * layout.recordsPerInstance;
            const RenderNode& node = nodes.GetNode(entries[i].nodeIndex);
            record[0] = { { entries[i].nodeIndex, uint32_t(entries[i].subMesh), 0, 0 } };
            // No probes are sampled per node: the coefficients the loop set for the run (the
            // device's built-ins), full occlusion, the node's own lightmap scale-offsets.
            if (layout.hasSH)
                for (int v = 0; v < 7; ++v)
                    std::memcpy(record[1 + v].words, shVectors != nullptr ? &shVectors[v] : &kDefaultSHShaderConstants.vectors[v], 16);
            if (layout.occlusionSlot != 0)
            {
                const Vector4f ones(1, 1, 1, 1);
                std::memcpy(record[layout.occlusionSlot].words, &ones, 16);
            }
            if (layout.lightmapSlot != 0)
            {
                std::memcpy(record[layout.lightmapSlot].words, &node.lightmapST, 16);
                std::memcpy(record[layout.lightmapSlot + 1].words, &node.lightmapSTDynamic, 16);
            }
        }
        batcher.RenderInstances(device, nodes, records.data(), uint32_t(records.size()), channels, PrepareMeshInstance);
    }
}

// Fills the holes between the lowest and highest requested channels among bits 3 to 11, and leaves
// the other bits alone. For 0x51 the fillable part is 0x50, low is 4 and high is 6, so 0x70 is
// added and the result is 0x71.
uint32_t FillBatchChannelMask(uint32_t channels)
{
    const uint32_t fillable = channels & BatchRenderingDetail::kFillableChannels;
    // The bit scans below are undefined for 0, so a mask with nothing in the range must leave
    // here.
    if (fillable == 0)
        return channels;
    const int low = __builtin_ctz(fillable);
    const int high = 31 - __builtin_clz(fillable);
    return channels | (((2u << high) - 1) & ~((1u << low) - 1));
}

bool CanBatchMesh(const SharedMeshData& mesh, uint32_t filledChannels, uint32_t vertexCount, uint32_t baseVertex)
{
    using namespace BatchRenderingDetail;
    if (vertexCount > kMeshMaxVertices || mesh.GetVertexData().GetDataPtr() == nullptr || mesh.GetVertexData().GetVertexCount() == 0)
        return false;
    if (vertexCount * uint32_t(__builtin_popcount(filledChannels)) > kMeshMaxAttributes)
        return false;
    return baseVertex == 0;
}

void RenderBatch(GfxDevice& device, const RenderNodeQueue& nodes, const RenderNodeDrawEntry* entries, uint32_t count, const BatchRenderSettings& settings,
    uint32_t channels)
{
    using namespace BatchRenderingDetail;
    if (count == 0)
        return;
    if (settings.instancing != nullptr && settings.instancing->IsUsable())
    {
        RenderInstanced(device, nodes, *settings.instancing, entries, count, channels);
        return;
    }
    // Applied once, from the first entry, for the whole run; the static and dynamic draws below do
    // not apply it per entry.
    RenderNode::ApplyCustomProperties(device, nodes.GetNode(entries[0].nodeIndex), entries[0].subMesh);
    const uint32_t filled = FillBatchChannelMask(channels);
    dynamic_array<Setup> stretch(kMemTempAlloc);
    dynamic_array<uint32_t> stretchEntries(kMemTempAlloc);
    dynamic_array<uint32_t> subMeshes(kMemTempAlloc);
    for (uint32_t i = 0; i < count;)
    {
        Setup first;
        if (!SetUp(device, nodes, entries[i], channels, first))
        {
            ++i;
            continue;
        }
        const int32_t topology = first.GetSubMesh().topology;
        uint32_t j = i + 1;
        // A non-zero subMeshCount marks a node as a piece of a combined mesh, which takes the
        // static path. DynamicCandidate refuses such nodes.
        if (first.node->subMeshCount != 0)
        {
            subMeshes.clear();
            subMeshes.push_back(first.subMeshIndex);
            uint32_t indices = CountedIndices(first.draw);
            for (; j < count; ++j)
            {
                const RenderNode& node = nodes.GetNode(entries[j].nodeIndex);
                // Mesh nodes with nothing to draw are passed over without ending the stretch. The
                // same is done in the dynamic loop below.
                if (MeshOf(node) != nullptr && !HasSubMeshes(node))
                    continue;
                Setup next;
                if (node.drawKey != first.node->drawKey || !SetUp(device, nodes, entries[j], channels, next) || !SameBuffers(next.buffers, first.buffers)
                    || next.GetSubMesh().topology != topology || (next.Shared().GetVertexData().GetChannelMask() & channels) != (first.Shared().GetVertexData().GetChannelMask() & channels)
                    || indices + CountedIndices(next.draw) > kStaticBatchMaxIndices)
                    break;
                indices += CountedIndices(next.draw);
                // Pieces of one combined mesh: the first entry's mesh holds every sub-mesh.
                subMeshes.push_back(std::min<uint32_t>(uint32_t(entries[j].subMesh), uint32_t(first.Shared().subMeshes.size() - 1)));
            }
            DrawStaticBatch(device, first.node->worldMatrix, first, subMeshes.data(), uint32_t(subMeshes.size()));
            i = j;
            continue;
        }

        const bool qualifies = settings.dynamicBatching && topology != kPrimitiveLineStrip && first.draw.indexCount < kDynamicBatchMaxIndices && DynamicCandidate(first, filled);
        if (!qualifies)
        {
            DrawAlone(device, nodes, entries[i], channels);
            ++i;
            continue;
        }
        stretch.clear();
        stretchEntries.clear();
        stretch.push_back(first);
        // Entry numbers are kept apart because skipped entries leave gaps, and the fallback must
        // draw exactly the entries that joined.
        stretchEntries.push_back(i);
        uint32_t vertices = first.GetSubMesh().vertexCount;
        uint32_t indices = CountedIndices(first.draw);
        for (; j < count; ++j)
        {
            const RenderNode& node = nodes.GetNode(entries[j].nodeIndex);
            if (MeshOf(node) != nullptr && !HasSubMeshes(node))
                continue;
            Setup next;
            if (!SetUp(device, nodes, entries[j], channels, next) || next.GetSubMesh().topology != topology || !DynamicCandidate(next, filled)
                || vertices + next.GetSubMesh().vertexCount >= kDynamicBatchVertexLimit || indices + CountedIndices(next.draw) > kDynamicBatchMaxIndices
                || !SameChannels(first, next, filled, channels))
                break;
            vertices += next.GetSubMesh().vertexCount;
            indices += CountedIndices(next.draw);
            stretch.push_back(next);
            stretchEntries.push_back(j);
        }
        if (vertices == 0 || indices == 0)
        {
            i = j;
            continue;
        }
        // A lone mesh gains nothing from the CPU transform, so it is drawn directly from its own
        // buffers.
        if (stretch.size() < 2 || !DrawDynamicBatch(device, stretch.data(), uint32_t(stretch.size()), filled))
            for (uint32_t entry : stretchEntries)
                DrawAlone(device, nodes, entries[entry], channels);
        i = j;
    }
}
