/*
 * Draws particle render nodes, singly or in batches, from vertices that geometry jobs write.
 * DrawNode and DrawBatch both lead to DrawParticles, which sets the world matrix, mask stencil
 * state and custom properties, draws the trails, and then gathers billboards and mesh copies into
 * at most two multi-range draws. Instanced meshes are drawn on the spot instead, one call per
 * mesh. TrailsOf and ParticlesOf decide which entries take part. Buffers, format and job of a
 * gathered draw come from its first usable entry, so the entries of a batch must agree on them.
 */
#include "Modules/ParticleSystem/Renderer/ParticleRenderNodes.h"

#include "Modules/ParticleSystem/Geometry/ParticleGeometryJob.h"
#include "Modules/ParticleSystem/Geometry/ParticleTrailGeometryJob.h"
#include "Modules/ParticleSystem/Renderer/ParticleRendererSettings.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/2D/Masking/SpriteMaskStencil.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace
{
    // Stencil states of mask interaction 1 and 2; 0 has none (the stencil stays as it is).
    const DeviceStencilState* s_MaskStencilStates[3] = {};

    // Values of an entry's subMesh. A node's particles and its trails are separate entries, and
    // TrailsOf and ParticlesOf each turn away the other's part.
    constexpr int32_t kParticlesPart = 0;
    constexpr int32_t kTrailsPart = 1;

    // The trail vertices' layouts: position, colour, uv (mask 25); with normal and tangent (31).
    StaticVertexFormat s_TrailFormats[2];

    MeshVertexFormat* GetTrailFormat(bool lit)
    {
        // The static's initialiser runs once, on the first call, and registers both formats. The
        // second is registered only if the first succeeded.
        static const bool s_Registered = RegisterStaticVertexFormat(s_TrailFormats[0], kParticleTrailChannelMask) &&
                                         RegisterStaticVertexFormat(s_TrailFormats[1], kParticleTrailLitChannelMask);
        (void)s_Registered;
        StaticVertexFormat& record = s_TrailFormats[lit ? 1 : 0];
        // Resolved here too when graphics started without the player's resolution.
        if (record.format == nullptr)
            ResolveStaticVertexFormat(record);
        return record.format;
    }

    // Gives the node's data if the entry has a trail to draw, else null. A negative
    // trailGeometryJob counts as having no geometry, even when the vertex count is not zero.
    const ParticleRenderNodeData* TrailsOf(const RenderNodeQueue& queue, const RenderNodeDrawEntry& entry)
    {
        if (entry.subMesh != kTrailsPart)
            return nullptr;
        const auto* data = static_cast<const ParticleRenderNodeData*>(queue.GetNode(entry.nodeIndex).customData);
        if (data == nullptr || data->draw.particleCount == 0 || data->draw.trailVertexCount == 0 || data->draw.trailGeometryJob < 0)
            return nullptr;
        return data;
    }

    // Every trail entry's strip as one range of a non-indexed draw from the pass's trail chunk.
    void DrawTrails(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeDrawEntry* entries, uint32_t count, uint32_t channelMask)
    {
        dynamic_array<DrawBuffersRange> ranges(kMemTempAlloc);
        const ParticleRenderNodeData* first = nullptr;
        for (uint32_t i = 0; i < count; ++i)
        {
            const ParticleRenderNodeData* data = TrailsOf(queue, entries[i]);
            if (data == nullptr)
                continue;
            if (first == nullptr)
                first = data;
            const uint32_t stride = data->draw.trailLighting != 0 ? kTrailVertexLitStride : kTrailVertexStride;
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangleStrip;
            // Turns the byte offset into a vertex index, rounded up to a whole stride. With a
            // stride of 24, an offset of 100 gives (100 + 23) / 24 = 5, that is byte 120; an
            // offset of 96 gives exactly 4.
            range.firstVertex = (data->draw.trailVertexOffset + stride - 1) / stride;
            range.vertexCount = data->draw.trailVertexCount;
            ranges.push_back(range);
        }
        // No entry had a trail, so there is no draw data to take the buffer and job from.
        if (first == nullptr)
            return;
        // One stride, declaration, buffer and job serve all ranges, while each firstVertex was
        // computed with its own entry's stride. Lit and unlit trails must therefore not meet in
        // one batch; trailLighting is part of the batch key for that reason.
        const ParticleRendererDrawData& draw = first->draw;
        const bool lit = draw.trailLighting != 0;
        MeshVertexFormat* format = GetTrailFormat(lit);
        VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(device, channelMask) : nullptr;
        int geometryJob = draw.trailGeometryJob;
        device.DrawBuffersAfterGeometryJob(geometryJob, &draw.trailVertices, lit ? kTrailVertexLitStride : kTrailVertexStride, nullptr, 0, ranges.data(),
                                           int(ranges.size()), declaration);
    }

    // Gives the node's data if the entry has particles to draw, else null. Three kinds qualify:
    // instanced meshes, mesh copies written by a geometry job, and billboards. The non-zero stride
    // required here is also what AddChunks and AddMeshRange divide by.
    const ParticleRenderNodeData* ParticlesOf(const RenderNodeQueue& queue, const RenderNodeDrawEntry& entry)
    {
        if (entry.subMesh != kParticlesPart)
            return nullptr;
        const auto* data = static_cast<const ParticleRenderNodeData*>(queue.GetNode(entry.nodeIndex).customData);
        if (data == nullptr || data->renderMode == kParticleRenderNone || data->draw.particleCount == 0 || data->draw.vertexStride == 0)
            return nullptr;
        // Decided before the geometry job test, because instanced meshes read their records from
        // the instance buffer and may have no geometry job.
        if (data->draw.meshInstanced != 0)
            return data->draw.meshCount != 0 && data->draw.instanceBufferID != 0 ? data : nullptr;
        if (data->draw.geometryJob < 0)
            return nullptr;
        // A mesh node without indices is not taken for billboards: with meshCount 2 and
        // meshIndexTotal 0 both halves of the test below fail, whatever quadBlockQuads holds.
        const bool meshes = data->draw.meshCount != 0 && data->draw.meshIndexTotal != 0;
        return meshes || (data->draw.meshCount == 0 && data->draw.quadBlockQuads != 0) ? data : nullptr;
    }

    // The entry's billboards as ranges of at most one quad block each.
    void AddChunks(const ParticleRendererDrawData& draw, dynamic_array<DrawBuffersRange>& ranges)
    {
        const uint32_t stride = draw.vertexStride;
        // Kept in 64 bits, so that adding up the chunks' byte sizes cannot wrap.
        uint64_t byteOffset = draw.vertexOffset;
        for (uint32_t done = 0; done < draw.particleCount;)
        {
            // ParticlesOf lets billboards through only with a non-zero quadBlockQuads; a chunk of
            // 0 would never end this loop. If the smaller block limit is 1000, 2500 particles give
            // chunks of 1000, 1000 and 500.
            const uint32_t chunk = std::min(draw.particleCount - done, std::min(draw.quadBlockQuads, kParticleQuadBlockQuads));
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangles;
            // Each chunk reads the same indices from the start of the quad block. Only baseVertex
            // moves on, which keeps the index values small enough for 16 bits.
            range.firstIndexByte = draw.indexOffset;
            range.indexCount = 6 * chunk;
            // Each chunk adds whole strides, so the rounding shifts all of them alike and the
            // chunks stay adjacent. With stride 32 and offset 100 the first chunk starts at vertex
            // 4, and after 1000 quads the next starts at 4 + 4000 = 4004.
            range.baseVertex = int32_t((byteOffset + stride - 1) / stride);
            range.firstVertex = 0;
            range.vertexCount = 4 * chunk;
            ranges.push_back(range);
            byteOffset += uint64_t(4) * chunk * stride;
            done += chunk;
        }
    }

    // The entry's mesh copies: one triangle list over its vertices.
    void AddMeshRange(const ParticleRendererDrawData& draw, dynamic_array<DrawBuffersRange>& ranges)
    {
        const uint32_t stride = draw.vertexStride;
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = draw.indexOffset;
        range.indexCount = draw.meshIndexTotal;
        // Rounded up to a whole stride as in AddChunks, and widened first so that a large offset
        // cannot wrap in the addition.
        range.baseVertex = int32_t((uint64_t(draw.vertexOffset) + stride - 1) / stride);
        range.firstVertex = 0;
        range.vertexCount = draw.meshVertexTotal;
        ranges.push_back(range);
    }

    // The property names the instanced mesh shaders read.
    struct InstancedPropertyNames
    {
        int32_t uvShift, useMeshColors, instanceData, baseInstance;
    };

    const InstancedPropertyNames& GetInstancedPropertyNames()
    {
        // The names are looked up once, on the first call, and the indices are reused for each
        // later draw.
        static const InstancedPropertyNames names = [] {
            FastPropertyName name;
            InstancedPropertyNames out{};
            name.Init("trelm_ParticleUVShiftData");
            out.uvShift = name.index;
            name.Init("trelm_ParticleUseMeshColors");
            out.useMeshColors = name.index;
            name.Init("trelm_ParticleInstanceData");
            out.instanceData = name.index;
            name.Init("trelm_BaseInstanceID");
            out.baseInstance = name.index;
            return out;
        }();
        return names;
    }

    // A sprite-mode node's sprites lie on their own texture: it replaces the material's for the
    // draw (every node of a batch has the same, the batch key holds it).
    void ApplySpriteTexture(GfxDevice& device, const ParticleRendererDrawData& draw)
    {
        // Zero means that the node has no sprite texture, and the material's own stays in use.
        if (draw.spriteTexture == 0)
            return;
        static const int32_t s_MainTex = [] {
            FastPropertyName name;
            name.Init("_MainTex");
            return name.index;
        }();
        constexpr int32_t kDimension2D = 2;
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.SetTextureById(s_MainTex, int32_t(draw.spriteTexture), kDimension2D, 0);
        device.SetShaderProperties(sheet);
    }

    // The node's meshes, each drawn once per particle of its own from the instance records: mesh
    // k's records follow those of meshes 0 .. k - 1, whether or not those drew.
    void DrawInstancedMeshes(GfxDevice& device, const RenderNode& node, const ParticleRendererDrawData& draw, uint32_t channelMask)
    {
        // The records reach the buffer when their fill's slot ends (a slot of an earlier
        // numbering round ended when the round closed).
        int fill = draw.instanceFillJob;
        if (fill >= 0 && draw.instanceFillRound == GetGeometryJobTasks().GetNumberingRound())
            device.EndGeometryJob(fill);
        // Scripts may have destroyed the renderer, or changed its meshes, since its node was filled.
        Object* object = Object::IDToPointer(node.instanceID);
        // Found by ID as well, since the node keeps no pointer to the buffer. A null result ends
        // the draw below.
        ComputeBuffer* instances = ComputeBuffer::FindByID(draw.instanceBufferID);
        if (object == nullptr || !object->IsDerivedFrom(ParticleSystemRenderer::GetTypeStatic()) || instances == nullptr ||
            instances->GetGfxBuffer() == nullptr)
            return;
        const ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(object);
        const InstancedPropertyNames& names = GetInstancedPropertyNames();
        ShaderPropertySheet sheet(kMemTempAlloc);
        // These values hold for all of the node's meshes. Only the base instance changes, inside
        // the loop.
        sheet.SetVector(names.uvShift, Vector4f(draw.uvShift[0], draw.uvShift[1], draw.uvShift[2], draw.uvShift[3]), 0);
        sheet.SetFloat(names.useMeshColors, 0, draw.meshHasColors != 0 ? 1.0f : 0.0f);
        sheet.SetBuffer(names.instanceData, instances->GetID(), 0);
        uint32_t first = 0;
        for (int32_t k = 0; k < draw.meshCount && k < kParticleRendererMeshCount; ++k)
        {
            const uint32_t count = draw.meshParticleCounts[k];
            // A mesh without particles is not even looked up. A null mesh, or one without usable
            // buffers, loses only its own draw; the loop goes on with the next.
            Mesh* mesh = count != 0 ? renderer.GetResolvedMesh(k) : nullptr;
            MeshDrawBuffers buffers;
            if (mesh != nullptr && mesh->GetSubMeshCount() != 0 && mesh->GetMeshBuffers(buffers, channelMask, nullptr, 0) && buffers.streamCount != 0 &&
                buffers.indexBuffer != nullptr)
            {
                // Only sub-mesh 0 of each mesh is drawn.
                const MeshDrawInfo info = mesh->GetSubMeshDrawInfo(0, false);
                DrawBuffersRange range;
                range.topology = info.topology;
                range.firstIndexByte = info.firstByte;
                range.indexCount = info.indexCount;
                range.baseVertex = int32_t(info.baseVertex);
                range.firstVertex = info.firstVertex;
                range.vertexCount = info.vertexCount;
                range.instanceCount = count;
                range.baseInstance = first;
                // The half keeps the float away from a whole-number boundary: 7 is passed as 7.5,
                // which still truncates to 7 after a small rounding error.
                sheet.SetFloat(names.baseInstance, 0, float(first) + 0.5f);
                // Set again for each mesh, because the base instance in the sheet has just
                // changed.
                device.SetShaderProperties(sheet);
                device.DrawBuffers(buffers.indexBuffer, int(buffers.indexBuffer->GetStride()), buffers.streams, buffers.streamCount, &range, 1,
                                   buffers.declaration);
            }
            // Stands outside the test, so a skipped mesh still moves past its records. Counts of
            // 3, 4 and 5 give starts of 0, 3 and 7, even if the second mesh could not be drawn.
            first += count;
        }
    }

    void DrawParticles(const RenderNodeQueue& queue, const RenderNodeDrawEntry* entries, uint32_t count, uint32_t channelMask, int mask)
    {
        if (count == 0 || !IsGfxDeviceValid())
            return;
        GfxDevice& device = GetGfxDevice();
        // The vertices are in world space.
        device.SetWorldMatrix(Matrix4x4f::identity);
        if (mask != 0)
            SetSpriteMaskStencilState(device, s_MaskStencilStates[mask]);
        // The first entry's custom properties stand for the whole batch.
        RenderNode::ApplyCustomProperties(device, queue.GetNode(entries[0].nodeIndex), entries[0].subMesh);
        // Comes before the loop that sets sprite textures, so the sprites of this call do not
        // replace the texture its trails are drawn with.
        DrawTrails(device, queue, entries, count, channelMask);
        // Billboards and 16-bit mesh copies share one draw; 32-bit mesh copies take another.
        dynamic_array<DrawBuffersRange> ranges[2] = {dynamic_array<DrawBuffersRange>(kMemTempAlloc), dynamic_array<DrawBuffersRange>(kMemTempAlloc)};
        ranges[0].reserve(size_t(count) * 2);
        const ParticleRenderNodeData* first[2] = {};
        for (uint32_t i = 0; i < count; ++i)
        {
            const ParticleRenderNodeData* data = ParticlesOf(queue, entries[i]);
            if (data == nullptr)
                continue;
            ApplySpriteTexture(device, data->draw);
            // Drawn at once, so within a batch instanced meshes come ahead of the billboards and
            // mesh copies gathered here.
            if (data->draw.meshInstanced != 0)
            {
                DrawInstancedMeshes(device, queue.GetNode(entries[i].nodeIndex), data->draw, channelMask);
                continue;
            }
            // Billboards go to list 0 whatever meshIndices32 says, since they use the 16-bit quad
            // indices.
            const int wide = data->draw.meshCount != 0 && data->draw.meshIndices32 != 0 ? 1 : 0;
            if (first[wide] == nullptr)
                first[wide] = data;
            if (data->draw.meshCount != 0)
                AddMeshRange(data->draw, ranges[wide]);
            else
                AddChunks(data->draw, ranges[wide]);
        }
        for (int wide = 0; wide < 2; ++wide)
        {
            // Stays null when the list received no range, so an empty draw is not issued.
            if (first[wide] == nullptr)
                continue;
            // Stride, buffers, format and job of the first entry serve every range of its list.
            const ParticleRendererDrawData& draw = first[wide]->draw;
            VertexDeclaration* declaration = draw.format != nullptr ? draw.format->GetVertexDeclaration(device, channelMask) : nullptr;
            // Every billboard chunk of the batch reuses the pass's one block of 16-bit quad indices.
            int geometryJob = draw.geometryJob;
            device.DrawBuffersAfterGeometryJob(geometryJob, &draw.vertices, draw.vertexStride, &draw.indices, wide != 0 ? 4 : 2, ranges[wide].data(),
                                               int(ranges[wide].size()), declaration);
        }
    }

    // The draw function pointer has no parameter for the mask, so the mask index is a template
    // argument and each value has its own function. The node becomes a batch of one entry, and
    // both paths share DrawParticles.
    template<int kMask>
    void DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int32_t part)
    {
        const RenderNodeDrawEntry entry{nodeIndex, part};
        DrawParticles(queue, &entry, 1, channelMask, kMask);
    }

    template<int kMask>
    void DrawBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask)
    {
        DrawParticles(queue, batch.entries, batch.count, channelMask, kMask);
    }

    // Maps an unknown value to kParticleMaskNone, so the result can index the three-element tables
    // without a further range check.
    int MaskIndex(int32_t maskInteraction)
    {
        return maskInteraction == kParticleMaskInside || maskInteraction == kParticleMaskOutside ? maskInteraction : kParticleMaskNone;
    }
}

RenderNodeDrawFunction* GetParticleNodeDraw(int32_t maskInteraction)
{
    // Position k must hold the function for mask k, because the template argument is also the
    // index into s_MaskStencilStates.
    static RenderNodeDrawFunction* const table[3] = {&DrawNode<0>, &DrawNode<1>, &DrawNode<2>};
    return table[MaskIndex(maskInteraction)];
}

// Uses the same MaskIndex as GetParticleNodeDraw, so a node gets the same masking whether it is
// drawn alone or in a batch.
RenderNodeBatchDrawFunction* GetParticleBatchDraw(int32_t maskInteraction)
{
    static RenderNodeBatchDrawFunction* const table[3] = {&DrawBatch<0>, &DrawBatch<1>, &DrawBatch<2>};
    return table[MaskIndex(maskInteraction)];
}

void CreateParticleMaskStencilStates()
{
    // Graphics can start without a device (headless tools, tests): no states then.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    s_MaskStencilStates[1] = CreateSpriteMaskStencilState(*device, SpriteMaskInteraction::kVisibleInsideMask);
    s_MaskStencilStates[2] = CreateSpriteMaskStencilState(*device, SpriteMaskInteraction::kVisibleOutsideMask);
}

void ReleaseParticleMaskStencilStates()
{
    // Only forgets the pointers; no state is destroyed here. The loop variable is a reference, as
    // a copy would leave the array unchanged.
    for (const DeviceStencilState*& state : s_MaskStencilStates)
        state = nullptr;
}

const DeviceStencilState* GetParticleMaskStencilState(int32_t maskInteraction)
{
    // Null for no masking, and for the other two as well until CreateParticleMaskStencilStates has
    // run with a device.
    return s_MaskStencilStates[MaskIndex(maskInteraction)];
}
