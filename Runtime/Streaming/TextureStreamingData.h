#pragma once
// The texture streaming snapshot: one record per streamed texture (indexed by the texture's
// streaming index), one per streamed renderer, the renderers' texture usages and the free lists.
// Shared by the manager (main thread) and a running streaming job: reference counted, and
// copy-on-write in the manager (it clones the snapshot before changing one the job still holds).
//
//   Records ............. TextureStreamingTexture, TextureStreamingRenderer, TextureStreamingUsage
//   Snapshot ............ TextureStreamingData (Create, Clone, Release)

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

constexpr int kStreamingMipLevelCount = 9; // levels 0 (full size) .. 8
constexpr uint8_t kStreamingNoForcedMip = 0xFF;
constexpr uint8_t kStreamingNoRequestedMip = 0x7F;
constexpr uint8_t kStreamingUsedByRendererBit = 0x80;
constexpr int kStreamingFreeRunHeadCount = 32;

struct TextureStreamingTexture
{
    // Width x height of level 0; negative (-1) marks a free record, which every pass skips.
    float texelCount;
    int8_t priority;
    // A level imposed on the texture; kStreamingNoForcedMip (negative as int8): none.
    uint8_t forcedMip;
    // Low 7 bits, signed: the level last asked of the texture; kStreamingNoRequestedMip: none.
    uint8_t requestedMip;
    // Low 7 bits, signed: the level resident now; bit 7: a renderer uses the texture.
    uint8_t loadedMip;
    // sizes[k]: bytes of levels k..8 together. A free record's sizes[0] is the next free index.
    uint32_t sizes[kStreamingMipLevelCount];

    bool IsInUse() const { return texelCount >= 0.0f; }
    bool IsUsedByRenderer() const { return (loadedMip & kStreamingUsedByRendererBit) != 0; }
    // The 7-bit fields read as signed values (0x7F is -1).
    int RequestedLevel() const { return SignedSevenBits(requestedMip); }
    int LoadedLevel() const { return SignedSevenBits(loadedMip); }
    void SetRequestedLevel(int level) { requestedMip = uint8_t((requestedMip & 0x80) | (level & 0x7F)); }
    void SetLoadedLevel(int level) { loadedMip = uint8_t((loadedMip & 0x80) | (level & 0x7F)); }
    int ForcedLevel() const { return int8_t(forcedMip); }
    // Bytes with level as the largest resident one; 0 for a level outside 0..8.
    uint32_t LevelSize(int level) const { return level >= 0 && level < kStreamingMipLevelCount ? sizes[level] : 0; }

    static int SignedSevenBits(uint8_t bits) { return (bits & 0x40) != 0 ? int(bits & 0x7F) - 128 : int(bits & 0x7F); }
};
static_assert(sizeof(TextureStreamingTexture) == 44, "texture records are packed for the job's loops");

constexpr uint32_t kStreamingRendererCountMask = 0x3FFFFFFFu;
constexpr uint32_t kStreamingRendererRebuildBit = 1u << 30;
constexpr uint32_t kStreamingRendererEnabledBit = 1u << 31;

struct TextureStreamingRenderer
{
    float boundsCenter[3];
    float boundsExtents[3];
    // The product of the two largest axis lengths of the local-to-world matrix.
    float scale;
    // The first of the renderer's usages; -1 when it has none.
    int32_t firstUsage;
    // Low 30 bits: the usage count; bit 30: the usages must be rebuilt; bit 31: the renderer is
    // enabled and its game object active.
    uint32_t usageCountAndFlags;

    uint32_t UsageCount() const { return usageCountAndFlags & kStreamingRendererCountMask; }
};

struct TextureStreamingUsage
{
    int32_t textureIndex;
    // The mesh's UV distribution over the property's tiling: world area per UV area.
    float density;
};

struct TextureStreamingData
{
    MemLabelId label;
    std::atomic<int32_t> refCount;
    dynamic_array<TextureStreamingTexture> textures;
    dynamic_array<TextureStreamingRenderer> renderers;
    dynamic_array<TextureStreamingUsage> usages;
    // One byte per texture record: whether it is in use (refreshed before each job).
    dynamic_array<uint8_t> textureSlotUsed;
    int32_t freeTextureHead = -1;
    int32_t textureCount = 0;
    int32_t freeTextureCount = 0;
    // Freed usage runs of 0..31 entries, each list linked through its first entry's index.
    int32_t freeRunHeads[kStreamingFreeRunHeadCount];
    uint64_t usageEntriesInUse = 0;
    uint64_t usageEntriesFree = 0;

    explicit TextureStreamingData(MemLabelId memLabel);

    // A new empty snapshot holding one reference; null when memory is refused.
    static TextureStreamingData* Create(MemLabelId label);
    // A copy holding one reference (the manager's copy-on-write).
    TextureStreamingData* Clone() const;
    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one fences and frees the snapshot under its label.
    static void Release(TextureStreamingData* data);
    // textureSlotUsed from the records.
    void RefreshSlotUsed();
};
