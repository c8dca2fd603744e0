#pragma once
// Rendering a prepared shadow map: the "Shadowmap" temporary texture, the light's shadow
// parameters, and per split (cascade cell, cube face or spot view) the light's command-buffer
// events around render jobs that draw the split's casters sorted by a 64-bit key with their
// shaders' shadow-caster passes. The device runs one render job at a time here, in order, on
// the main thread.
//
// Sort key, from bit 0: 0..15 the node's first static-batch sub-mesh when it has a static
// batch, else its bounds centre's depth (z / w under the camera's world-to-clip, 0..1 x 16383);
// 16..23 the entry's sub-mesh (nodes without a static batch); 24..38 the node's sorting value;
// 39 its mirrored-transform bit; 40..61 the shader's identifier; 63 two-sided casting.

#include "Runtime/Rendering/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <atomic>
#include <cstdint>

class BatchRendererGroupCullingPass;
class RenderTexture;

// Shadow-pass masks of the light's command-buffer events: cube faces bits 0..5, cascades 6..9,
// the spot view 10.
constexpr uint32_t kShadowPassAllFaces = 63;
constexpr uint32_t kShadowPassAllCascades = 960;
constexpr uint32_t kShadowPassSpot = 1024;
constexpr int kShadowItemsPerJob = 128;

// One caster draw: key, caster range and entry of the header.
struct ShadowCasterItem
{
    uint64_t key;
    int32_t range;
    int32_t entry;
};
static_assert(sizeof(ShadowCasterItem) == 16, "16-byte items");

// The caster's sort key (the layout above).
uint64_t ShadowCasterSortKey(const ShadowMapJobHeader& header, const ShadowCasterRange& range, const ShadowCasterEntry& entry);

// One render job of one split: its slice of the header's caster ranges (the split's own extra
// ranges never exist here: nothing supplies extra casters). Counted; the last release frees it.
class ShadowMapJobHeaderScratch
{
public:
    static ShadowMapJobHeaderScratch* Create();
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    // Sets the job's node count to 0.
    void Reset() { rangeCount = 0; }

    // The loop's keywords and properties, copied when the split's jobs start.
    ShaderPassContext passContext;
    int32_t firstRange = 0;
    int32_t rangeCount = 0;
    bool dynamicBatching = false;
    int32_t split = 0;
    // The split's own cull of the batch renderer groups (a reference, dropped with the
    // scratch), or null: the light's cull then stands.
    BatchRendererGroupCullingPass* batchGroupResult = nullptr;

    ShadowMapJobHeaderScratch() = default;
    ~ShadowMapJobHeaderScratch();
    ShadowMapJobHeaderScratch(const ShadowMapJobHeaderScratch&) = delete;
    ShadowMapJobHeaderScratch& operator=(const ShadowMapJobHeaderScratch&) = delete;

private:
    std::atomic<int32_t> m_RefCount{ 1 };
};

namespace ShadowMaps
{
    // The header's map, its receivers' data in the header's ShadowMapJob record; null when the
    // texture cannot be made (the light then draws without shadows). flags join 12 in the
    // target's activation flags. Main thread; waits for the preparation job.
    RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext, uint32_t flags);
    // The split's casters of the job's slice, sorted and drawn with the current view and
    // projection (restored after). Returns the number of items drawn.
    int RenderShadowCasters(const ShadowMapJobHeader& header, const ShadowMapJobHeaderScratch& scratch);
}
