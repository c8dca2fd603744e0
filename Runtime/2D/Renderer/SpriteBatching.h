#pragma once
// Batching small sprites: which sprite nodes may share one draw (runs), how a run is cut into
// blocks for the geometry job's workers and into groups of blocks that one job and one draw
// cover, and the job data the geometry job reads. Sprite vertices (float position, float
// texture coordinate) are transformed into one of three output layouts, chosen by the channels
// the shader reads: position, colour, uv (24 bytes); with a normal (36); with normal and
// tangent (52).

#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>

class GfxDevice;
class SharedMeshData;
struct SpriteNodeData;

namespace SpriteBatchLimits
{
    // A sprite batches with at most this many vertices, vertex attributes (vertices times
    // channels) and 16-bit indices.
    constexpr uint32_t kMaxSpriteVertices = 300;
    constexpr uint32_t kMaxSpriteAttributes = 900;
    constexpr uint32_t kMaxSpriteIndices = 31999;
    // One run (one draw's range of the dynamic buffers).
    constexpr uint32_t kMaxRunVertices = 65535;
    constexpr uint32_t kMaxRunIndices = 32000;
    constexpr uint32_t kMaxBlockSprites = 64;
    constexpr uint32_t kMaxGroupBlocks = 88;
    constexpr uint32_t kMaxGroupIndices = 32000;
    constexpr uint32_t kMinBlockIndexBudget = 4000;
}

// Per-sprite flags of a block entry.
constexpr uint32_t kSpriteBatchFlipX = 0x200;
constexpr uint32_t kSpriteBatchFlipY = 0x400;

// Every channel between the lowest and the highest requested colour or texture-coordinate
// channel, so that meshes missing one in between still share a layout.
uint32_t WidenSpriteChannelMask(uint32_t shaderChannelMask);
uint32_t CountChannels(uint32_t mask);
// Small enough to batch (vertices, attributes for channelCount channels, 16-bit indices) and
// laid out as sprites write their meshes.
bool IsSpriteBatchable(const SharedMeshData& mesh, uint32_t channelCount);
// The end of the run that starts at first: the sprites after it that batch, share its mask
// interaction and its formats of the requested channels, and keep the run's totals within the
// limits. first + 1 when the sprite at first does not batch (dynamicBatching false, or too
// large).
uint32_t FindSpriteRunEnd(const SpriteNodeData* const* sprites, uint32_t count, uint32_t first, uint32_t requestedChannels, bool dynamicBatching);

// Indices per block before it closes: max(4000, 32000 / workers), workers counted as at least 1.
uint32_t ComputeSpriteBlockIndexBudget(int workerThreadCount);

struct SpriteBatchBlockPlan
{
    uint32_t firstSprite;
    uint32_t spriteCount;
    uint32_t vertexCount;
    uint32_t indexCount;
};

struct SpriteBatchGroupPlan
{
    uint32_t firstBlock;
    uint32_t blockCount;
    uint32_t vertexCount;
    uint32_t indexCount;
};

// Cuts a run into blocks (closed at the index budget or 64 sprites) and groups (at most 88
// blocks; a sprite that would bring a group to 32,000 indices starts the next).
void PlanSpriteBatchGroups(const SpriteNodeData* const* sprites, uint32_t count, uint32_t indexBudget, dynamic_array<SpriteBatchGroupPlan>& groups,
                           dynamic_array<SpriteBatchBlockPlan>& blocks);

// The vertex colour as the sprite kernels store it (bytes r, g, b, a); red, green and blue
// converted to linear space first when the project renders in linear colour space.
uint32_t PackSpriteVertexColor(const ColorRGBAf& color, bool linearColorSpace);

// Position, colour and texture coordinate, with the normal and the tangent when the shader
// reads them (a tangent brings the normal).
uint32_t GetSpriteOutputChannels(uint32_t shaderChannelMask);
// The output stride for a channel mask, or 0 when the sprite layouts cannot write it.
uint32_t GetSpriteBatchStride(uint32_t outputChannels);
// Position (3 floats) directly followed by the texture coordinate (2 floats), 20 bytes a vertex,
// as sprites write their meshes: the layout the sprite kernels read.
bool HasSpriteVertexLayout(const SharedMeshData& mesh);
// count sprite vertices from source into output (stride 24, 36 or 52): transformed by matrix,
// mirrored on the flipped axes first, with the packed colour.
void WriteSpriteVertices(const uint8_t* source, uint32_t count, const Matrix4x4f& matrix, bool flipX, bool flipY, uint32_t color, uint32_t stride, void* output);

struct SpriteBatchEntry
{
    uint32_t flags;
    uint32_t color;
    Matrix4x4f worldMatrix;
    // Position then texture coordinate, 20 bytes a vertex.
    const uint8_t* vertices;
    const uint16_t* indices;
    uint32_t indexCount;
    uint32_t vertexCount;
};
// The batches' job data holds one entry a sprite a frame: no field the batch never writes.
static_assert(sizeof(SpriteBatchEntry) == 96, "a sprite batch entry is 96 bytes");

struct SpriteBatchBlock
{
    // The block's first vertex within its group's chunk.
    uint32_t vertexBase;
    uint32_t outputChannels;
    uint32_t spriteCount;
    uint32_t stride;
    SpriteBatchEntry sprites[SpriteBatchLimits::kMaxBlockSprites];
};

// One geometry job's data, allocated in one piece: the device's per-block records first (each
// block's vertex and index totals and strides in, its write pointers out), then the blocks.
struct SpriteBatchJobData
{
    DynamicGeometryJobData slots[SpriteBatchLimits::kMaxGroupBlocks];
    uint32_t blockCount;
    SpriteBatchBlock* blocks;
};

// The vertex colours of a run's sprites: sprites come in runs of one tint, so the last tint's
// bytes are packed once for its run.
class SpriteTintPacker
{
public:
    explicit SpriteTintPacker(bool linearColorSpace) : m_Linear(linearColorSpace) {}
    uint32_t Pack(const ColorRGBAf& tint)
    {
        if (!m_Any || std::memcmp(&tint, &m_Last, sizeof(ColorRGBAf)) != 0)
            PackOther(tint);
        return m_Packed;
    }

private:
    void PackOther(const ColorRGBAf& tint);

    ColorRGBAf m_Last;
    uint32_t m_Packed = 0;
    bool m_Linear;
    bool m_Any = false;
};

// The meshes a batch's geometry jobs read, counted per sprite that draws one: the references
// are taken in one step a mesh before a group's job starts (Take) and handed to the device in
// one step a mesh once the batch's draws are recorded (ReleaseAfterDeviceWork: a threaded
// device runs the jobs later, when the frame may have dropped every other reference). A batch
// cycles through an atlas page's few dozen meshes, each in one slot of a small table; a mesh
// that finds its probed slots taken moves the home slot's counts to a list.
class SpriteMeshHolds
{
public:
    SpriteMeshHolds() = default;
    SpriteMeshHolds(const SpriteMeshHolds&) = delete;
    SpriteMeshHolds& operator=(const SpriteMeshHolds&) = delete;
    ~SpriteMeshHolds() { Release(); }

    void Count(SharedMeshData* mesh)
    {
        const size_t home = size_t((uint64_t(reinterpret_cast<uintptr_t>(mesh)) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
        for (size_t probe = 0; probe < kProbes; ++probe)
        {
            Slot& slot = m_Slots[(home + probe) & kSlotMask];
            if (slot.mesh == mesh || slot.mesh == nullptr)
            {
                slot.mesh = mesh;
                ++slot.counted;
                return;
            }
        }
        Spill(home, mesh);
    }
    // Takes the references counted since the last take.
    void Take();
    // Drops every reference taken once the device has carried out the work recorded so far.
    void ReleaseAfterDeviceWork(GfxDevice& device);
    // Drops every reference taken now (also when the holds go).
    void Release();

private:
    struct Slot
    {
        SharedMeshData* mesh = nullptr;
        int32_t counted = 0;
        int32_t taken = 0;
    };

    void Spill(size_t home, SharedMeshData* mesh);

    static constexpr int kSlotBits = 7;
    static constexpr size_t kSlotMask = (size_t(1) << kSlotBits) - 1;
    static constexpr size_t kProbes = 4;
    Slot m_Slots[size_t(1) << kSlotBits];
    dynamic_array<Slot> m_Spilled{ kMemTempAlloc };
};

// blockCount (at most 88) blocks from the temporary job allocator; null when the allocation
// fails.
SpriteBatchJobData* AllocateSpriteBatchJobData(uint32_t blockCount);
void FreeSpriteBatchJobData(SpriteBatchJobData* data);
// Fills the group's blocks from its plan; each sprite's shared data gains a reference, counted
// into holds (which the caller takes before the job starts and releases after it).
// worldMatrices points at each sprite's matrix; tints packs its colour.
void FillSpriteBatchJobData(SpriteBatchJobData& data, const SpriteNodeData* const* sprites, const Matrix4x4f* const* worldMatrices, SpriteTintPacker& tints,
                            const SpriteBatchGroupPlan& group, const SpriteBatchBlockPlan* blocks, uint32_t outputChannels, SpriteMeshHolds& holds);
// Writes one block into its slot's pointers (nothing where they are null): each sprite's
// indices rebased by the running vertex base, its vertices transformed (mirrored on flipped
// axes) with its colour. Any thread.
void SpriteBatchGeometryJob(void* jobData, unsigned blockIndex);
// The job's last step: frees the job data.
void FreeSpriteBatchJobDataAfterJob(void* jobData);
