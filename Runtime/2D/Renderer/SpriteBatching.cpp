#include "Runtime/2D/Renderer/SpriteBatching.h"

#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DeviceWorkReleases.h"
#include "Runtime/Graphics/Image/ActiveColorSpaceColor.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Math/Simd/VertexStreamKernels.h"
#include "Runtime/Threads/PrefetchForRead.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace SpriteBatchingDetail
{
    using namespace SpriteBatchLimits;

    constexpr uint32_t kSpriteVertexStride = 20;
    constexpr uint32_t kMatrixAhead = 8;
    constexpr uint32_t kWidenedChannels = 0xFF8u; // colour (3) to texture coordinate 7 (11)
    constexpr uint32_t kLayoutP = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    constexpr uint32_t kLayoutPN = kLayoutP | (1u << kShaderChannelNormal);
    constexpr uint32_t kLayoutPNT = kLayoutPN | (1u << kShaderChannelTangent);

    uint32_t IndexCountOf(const SharedMeshData& mesh)
    {
        return uint32_t(mesh.indexBuffer.size() / sizeof(uint16_t));
    }

    uint32_t VertexCountOf(const SharedMeshData& mesh)
    {
        return mesh.GetVertexData().GetVertexCount();
    }

    // Adds b to each 16-bit lane of a word, each lane wrapping as the 16-bit sum does: the lanes'
    // low 15 bits are added apart from their top bits, which are then set by the carry-less sum.
    template<typename Word>
    Word AddToIndexLanes(Word lanes, uint16_t b)
    {
        constexpr Word kTops = Word(0x8000800080008000ull);
        const Word spread = Word(b) * Word(0x0001000100010001ull);
        return ((lanes & ~kTops) + (spread & ~kTops)) ^ ((lanes ^ spread) & kTops);
    }

    // Most sprites are quads: their six indices are rebased as lanes of two words in registers.
    // (As one vector filled from twelve bytes, the stores to the stack and the wider load that
    // followed stalled every quad.)
    void RebaseSpriteIndices(const uint16_t* indices, uint32_t count, uint32_t base, uint16_t* out)
    {
        if (count == 6)
        {
            uint64_t first = 0;
            uint32_t last = 0;
            std::memcpy(&first, indices, sizeof(first));
            std::memcpy(&last, indices + 4, sizeof(last));
            first = AddToIndexLanes(first, uint16_t(base));
            last = AddToIndexLanes(last, uint16_t(base));
            std::memcpy(out, &first, sizeof(first));
            std::memcpy(out + 4, &last, sizeof(last));
            return;
        }
        for (uint32_t i = 0; i < count; ++i)
            out[i] = uint16_t(indices[i] + base);
    }

    bool SameRequestedChannels(const SharedMeshData& a, const SharedMeshData& b, uint32_t requested)
    {
        const VertexData& x = a.GetVertexData();
        const VertexData& y = b.GetVertexData();
        if ((x.GetChannelMask() & requested) != (y.GetChannelMask() & requested))
            return false;
        for (uint32_t mask = requested & x.GetChannelMask(); mask != 0; mask &= mask - 1)
        {
            const int channel = std::countr_zero(mask);
            if (x.GetChannel(channel).format != y.GetChannel(channel).format || x.GetChannel(channel).GetDimension() != y.GetChannel(channel).GetDimension())
                return false;
        }
        return true;
    }

    // The geometry an entry points at, by mesh, one slot each: a run cycles through an atlas
    // page's few dozen meshes, each otherwise read again (its vertex channel through a call) at
    // every sprite.
    class MeshGeometries
    {
    public:
        struct Geometry
        {
            const SharedMeshData* mesh = nullptr;
            const uint8_t* vertices = nullptr;
            const uint16_t* indices = nullptr;
            uint32_t indexCount = 0;
            uint32_t vertexCount = 0;
        };

        const Geometry& Of(const SharedMeshData& mesh)
        {
            Geometry& slot = m_Slots[size_t((uint64_t(reinterpret_cast<uintptr_t>(&mesh)) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits))];
            if (slot.mesh != &mesh)
                slot = Geometry{ &mesh, mesh.GetVertexData().GetChannelDataPtr(kShaderChannelVertex), reinterpret_cast<const uint16_t*>(mesh.indexBuffer.data()),
                                 IndexCountOf(mesh), VertexCountOf(mesh) };
            return slot;
        }

    private:
        static constexpr int kSlotBits = 6;
        Geometry m_Slots[size_t(1) << kSlotBits];
    };
}

bool HasSpriteVertexLayout(const SharedMeshData& mesh)
{
    using namespace SpriteBatchingDetail;
    const VertexData& data = mesh.GetVertexData();
    if (!data.HasChannel(kShaderChannelVertex) || !data.HasChannel(kShaderChannelTexCoord0) || data.GetChannelDataPtr(kShaderChannelVertex) == nullptr)
        return false;
    const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
    const ChannelInfo& uv = data.GetChannel(kShaderChannelTexCoord0);
    return position.format == kVertexFormatFloat && position.GetDimension() == 3 && uv.format == kVertexFormatFloat && uv.GetDimension() == 2
        && position.stream == uv.stream && uint32_t(uv.offset) == uint32_t(position.offset) + 12 && data.GetChannelStride(kShaderChannelVertex) == kSpriteVertexStride;
}

uint32_t WidenSpriteChannelMask(uint32_t shaderChannelMask)
{
    const uint32_t between = shaderChannelMask & SpriteBatchingDetail::kWidenedChannels;
    if (between == 0)
        return shaderChannelMask;
    const int low = std::countr_zero(between);
    const int high = 31 - std::countl_zero(between);
    return shaderChannelMask | (((2u << high) - 1u) & ~((1u << low) - 1u));
}

uint32_t CountChannels(uint32_t mask)
{
    return uint32_t(std::popcount(mask));
}

bool IsSpriteBatchable(const SharedMeshData& mesh, uint32_t channelCount)
{
    using namespace SpriteBatchingDetail;
    const uint32_t vertices = VertexCountOf(mesh);
    const uint32_t indices = IndexCountOf(mesh);
    return vertices <= kMaxSpriteVertices && indices != 0 && uint64_t(vertices) * channelCount <= kMaxSpriteAttributes && indices <= kMaxSpriteIndices
        && mesh.indexFormat == kIndexFormat16 && HasSpriteVertexLayout(mesh);
}

uint32_t FindSpriteRunEnd(const SpriteNodeData* const* sprites, uint32_t count, uint32_t first, uint32_t requestedChannels, bool dynamicBatching)
{
    using namespace SpriteBatchingDetail;
    const uint32_t channelCount = CountChannels(requestedChannels);
    const SpriteNodeData& head = *sprites[first];
    if (!dynamicBatching || !IsSpriteBatchable(*head.sharedData, channelCount))
        return first + 1;
    uint32_t vertices = VertexCountOf(*head.sharedData);
    uint32_t indices = IndexCountOf(*head.sharedData);
    // Meshes already found batchable with the head's channels, by address: a run's sprites
    // mostly cycle through a few meshes, so each is checked about once. The home slot is the
    // top bits of the address times the golden ratio (meshes the allocator lays a power of two
    // apart would all share the slot their low bits give), then the next few: an atlas page's
    // few dozen meshes in one slot each had pairs sharing a home slot that put each other out
    // and were checked again at every turn. Slots are never emptied, so an empty one ends the
    // search; a mesh that finds its slots all taken is checked and takes its home slot.
    constexpr int kCheckedSlotBits = 7;
    constexpr size_t kCheckedSlotMask = (size_t(1) << kCheckedSlotBits) - 1;
    constexpr size_t kCheckedProbes = 4;
    const SharedMeshData* checked[size_t(1) << kCheckedSlotBits] = {};
    const auto slotOf = [](const SharedMeshData* mesh) {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(mesh)) * 0x9E3779B97F4A7C15ull) >> (64 - kCheckedSlotBits));
    };
    checked[slotOf(head.sharedData)] = head.sharedData;
    uint32_t end = first + 1;
    for (; end < count; ++end)
    {
        const SpriteNodeData& next = *sprites[end];
        const SharedMeshData& mesh = *next.sharedData;
        if (next.maskInteraction != head.maskInteraction)
            break;
        const size_t home = slotOf(&mesh);
        size_t slot = home;
        bool known = false;
        for (size_t probe = 0; probe < kCheckedProbes; ++probe)
        {
            const size_t at = (home + probe) & kCheckedSlotMask;
            if (checked[at] == &mesh || checked[at] == nullptr)
            {
                known = checked[at] == &mesh;
                slot = at;
                break;
            }
        }
        if (!known)
        {
            if (!IsSpriteBatchable(mesh, channelCount) || !SameRequestedChannels(*head.sharedData, mesh, requestedChannels))
                break;
            checked[slot] = &mesh;
        }
        if (vertices + VertexCountOf(mesh) > kMaxRunVertices || indices + IndexCountOf(mesh) > kMaxRunIndices)
            break;
        vertices += VertexCountOf(mesh);
        indices += IndexCountOf(mesh);
    }
    return end;
}

uint32_t ComputeSpriteBlockIndexBudget(int workerThreadCount)
{
    const uint32_t workers = workerThreadCount > 1 ? uint32_t(workerThreadCount) : 1u;
    return std::max(SpriteBatchLimits::kMinBlockIndexBudget, SpriteBatchLimits::kMaxRunIndices / workers);
}

void PlanSpriteBatchGroups(const SpriteNodeData* const* sprites, uint32_t count, uint32_t indexBudget, dynamic_array<SpriteBatchGroupPlan>& groups,
                           dynamic_array<SpriteBatchBlockPlan>& blocks)
{
    using namespace SpriteBatchingDetail;
    groups.clear();
    blocks.clear();
    bool blockOpen = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t vertices = VertexCountOf(*sprites[i]->sharedData);
        const uint32_t indices = IndexCountOf(*sprites[i]->sharedData);
        const bool groupFull = !groups.empty() && groups.back().blockCount == kMaxGroupBlocks && !blockOpen;
        if (groups.empty() || groupFull || groups.back().indexCount + indices >= kMaxGroupIndices)
        {
            groups.push_back(SpriteBatchGroupPlan{ uint32_t(blocks.size()), 0, 0, 0 });
            blockOpen = false;
        }
        SpriteBatchGroupPlan& group = groups.back();
        if (!blockOpen)
        {
            blocks.push_back(SpriteBatchBlockPlan{ i, 0, 0, 0 });
            ++group.blockCount;
            blockOpen = true;
        }
        SpriteBatchBlockPlan& block = blocks.back();
        ++block.spriteCount;
        block.vertexCount += vertices;
        block.indexCount += indices;
        group.vertexCount += vertices;
        group.indexCount += indices;
        if (block.indexCount >= indexBudget || block.spriteCount == kMaxBlockSprites)
            blockOpen = false;
    }
}

uint32_t PackSpriteVertexColor(const ColorRGBAf& color, bool linearColorSpace)
{
    const ColorRGBA32 c = ColorToColorSpace32(color, linearColorSpace);
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

void SpriteTintPacker::PackOther(const ColorRGBAf& tint)
{
    m_Last = tint;
    m_Packed = PackSpriteVertexColor(tint, m_Linear);
    m_Any = true;
}

uint32_t GetSpriteOutputChannels(uint32_t shaderChannelMask)
{
    using namespace SpriteBatchingDetail;
    if ((shaderChannelMask & (1u << kShaderChannelTangent)) != 0)
        return kLayoutPNT;
    return (shaderChannelMask & (1u << kShaderChannelNormal)) != 0 ? kLayoutPN : kLayoutP;
}

void WriteSpriteVertices(const uint8_t* source, uint32_t count, const Matrix4x4f& matrix, bool flipX, bool flipY, uint32_t color, uint32_t stride, void* output)
{
    using namespace SpriteBatchingDetail;
    // A flip mirrors the sprite's local x or y: that matrix column negated (as a scale by -1),
    // which the kernels do on the column they load.
    const uint32_t mirror = (flipX ? kSpriteMirrorX : 0) | (flipY ? kSpriteMirrorY : 0);
    const uint8_t* end = source + size_t(count) * kSpriteVertexStride;
    if (stride == 24)
        TransformSpriteStreamP(source, end, matrix, output, color, mirror);
    else if (stride == 36)
        TransformSpriteStreamPN(source, end, matrix, output, color, mirror);
    else
        TransformSpriteStreamPNT(source, end, matrix, output, color, mirror);
}

uint32_t GetSpriteBatchStride(uint32_t outputChannels)
{
    using namespace SpriteBatchingDetail;
    switch (outputChannels)
    {
        case kLayoutP: return 24;
        case kLayoutPN: return 36;
        case kLayoutPNT: return 52;
        default: return 0;
    }
}

SpriteBatchJobData* AllocateSpriteBatchJobData(uint32_t blockCount)
{
    if (blockCount > SpriteBatchLimits::kMaxGroupBlocks)
        return nullptr;
    SpriteBatchJobData* data = nullptr;
    BatchAllocator batch;
    batch.Add(reinterpret_cast<void**>(&data), -1, sizeof(SpriteBatchJobData), 1, alignof(SpriteBatchJobData));
    batch.Add(offsetof(SpriteBatchJobData, blocks), 0, sizeof(SpriteBatchBlock), blockCount, alignof(SpriteBatchBlock));
    if (batch.Commit(kMemTempJobAlloc) == nullptr)
        return nullptr;
    for (DynamicGeometryJobData& slot : data->slots)
        slot = DynamicGeometryJobData();
    data->blockCount = blockCount;
    return data;
}

void FreeSpriteBatchJobData(SpriteBatchJobData* data)
{
    TRELM_FREE(kMemTempJobAlloc, data);
}

void FreeSpriteBatchJobDataAfterJob(void* jobData)
{
    FreeSpriteBatchJobData(static_cast<SpriteBatchJobData*>(jobData));
}

void SpriteMeshHolds::Spill(size_t home, SharedMeshData* mesh)
{
    Slot& slot = m_Slots[home];
    m_Spilled.push_back(slot);
    slot = Slot{ mesh, 1, 0 };
}

void SpriteMeshHolds::Take()
{
    for (Slot& slot : m_Slots)
        if (slot.counted != 0)
        {
            slot.mesh->AddRefs(slot.counted);
            slot.taken += slot.counted;
            slot.counted = 0;
        }
    for (Slot& slot : m_Spilled)
        if (slot.counted != 0)
        {
            slot.mesh->AddRefs(slot.counted);
            slot.taken += slot.counted;
            slot.counted = 0;
        }
}

void SpriteMeshHolds::ReleaseAfterDeviceWork(GfxDevice& device)
{
    dynamic_array<SharedObjectReferenceCount> taken(kMemTempAlloc);
    for (Slot& slot : m_Slots)
    {
        if (slot.taken != 0)
            taken.push_back(SharedObjectReferenceCount{ slot.mesh, slot.taken });
        slot = Slot{};
    }
    for (Slot& slot : m_Spilled)
        if (slot.taken != 0)
            taken.push_back(SharedObjectReferenceCount{ slot.mesh, slot.taken });
    m_Spilled.clear();
    ::ReleaseAfterDeviceWork(device, taken.data(), taken.size());
}

void SpriteMeshHolds::Release()
{
    for (Slot& slot : m_Slots)
    {
        if (slot.taken != 0)
            SharedObject::ReleaseReferences(slot.mesh, slot.taken);
        slot = Slot{};
    }
    for (Slot& slot : m_Spilled)
        if (slot.taken != 0)
            SharedObject::ReleaseReferences(slot.mesh, slot.taken);
    m_Spilled.clear();
}

void FillSpriteBatchJobData(SpriteBatchJobData& data, const SpriteNodeData* const* sprites, const Matrix4x4f* const* worldMatrices, SpriteTintPacker& tints,
                            const SpriteBatchGroupPlan& group, const SpriteBatchBlockPlan* blocks, uint32_t outputChannels, SpriteMeshHolds& holds)
{
    using namespace SpriteBatchingDetail;
    const uint32_t stride = GetSpriteBatchStride(outputChannels);
    MeshGeometries geometries;
    uint32_t vertexBase = 0;
    for (uint32_t b = 0; b < group.blockCount; ++b)
    {
        const SpriteBatchBlockPlan& plan = blocks[group.firstBlock + b];
        SpriteBatchBlock& block = data.blocks[b];
        block.vertexBase = vertexBase;
        block.outputChannels = outputChannels;
        block.spriteCount = plan.spriteCount;
        block.stride = stride;
        for (uint32_t s = 0; s < plan.spriteCount; ++s)
        {
            const uint32_t index = plan.firstSprite + s;
            // The matrices lie in the render nodes, which the loop's walk has left the cache.
            if (s + kMatrixAhead < plan.spriteCount)
                PrefetchForRead(worldMatrices[index + kMatrixAhead], sizeof(Matrix4x4f));
            const SpriteNodeData& sprite = *sprites[index];
            SharedMeshData& mesh = *sprite.sharedData;
            holds.Count(&mesh);
            SpriteBatchEntry& entry = block.sprites[s];
            entry.flags = (sprite.flipX != 0 ? kSpriteBatchFlipX : 0) | (sprite.flipY != 0 ? kSpriteBatchFlipY : 0);
            entry.color = tints.Pack(sprite.color);
            entry.worldMatrix = *worldMatrices[index];
            const MeshGeometries::Geometry& geometry = geometries.Of(mesh);
            entry.vertices = geometry.vertices;
            entry.indices = geometry.indices;
            entry.indexCount = geometry.indexCount;
            entry.vertexCount = geometry.vertexCount;
        }
        DynamicGeometryJobData& slot = data.slots[b];
        slot = DynamicGeometryJobData();
        slot.vertexCount = plan.vertexCount;
        slot.indexCount = plan.indexCount;
        slot.vertexStride = stride;
        slot.indexStride = sizeof(uint16_t);
        vertexBase += plan.vertexCount;
    }
}

void SpriteBatchGeometryJob(void* jobData, unsigned blockIndex)
{
    using namespace SpriteBatchingDetail;
    const SpriteBatchJobData& data = *static_cast<const SpriteBatchJobData*>(jobData);
    const SpriteBatchBlock& block = data.blocks[blockIndex];
    const DynamicGeometryJobData& slot = data.slots[blockIndex];
    if (slot.vertices == nullptr || slot.indices == nullptr)
        return;
    uint8_t* vertexOut = static_cast<uint8_t*>(slot.vertices);
    uint16_t* indexOut = static_cast<uint16_t*>(slot.indices);
    uint32_t vertexBase = block.vertexBase;
    // WriteSpriteVertices' kernel, picked once for the block.
    const SpriteStreamKernel kernel = GetSpriteStreamKernel(block.stride != 24, block.stride != 24 && block.stride != 36);
    for (uint32_t s = 0; s < block.spriteCount; ++s)
    {
        const SpriteBatchEntry& entry = block.sprites[s];
        SpriteBatchingDetail::RebaseSpriteIndices(entry.indices, entry.indexCount, vertexBase, indexOut);
        indexOut += entry.indexCount;
        const uint32_t mirror = ((entry.flags & kSpriteBatchFlipX) != 0 ? kSpriteMirrorX : 0) | ((entry.flags & kSpriteBatchFlipY) != 0 ? kSpriteMirrorY : 0);
        const uint8_t* source = entry.vertices;
        kernel(source, source + size_t(entry.vertexCount) * kSpriteVertexStride, entry.worldMatrix, vertexOut, entry.color, mirror);
        vertexOut += size_t(entry.vertexCount) * block.stride;
        vertexBase += entry.vertexCount;
    }
}
