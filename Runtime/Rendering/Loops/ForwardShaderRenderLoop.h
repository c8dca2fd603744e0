#pragma once
// The forward render loop: draws one list of RenderObjectEntry with the forward passes of their
// shaders. Prepare picks each object's sub-shader and emits one render item per usable pass,
// the items are sorted (CompareForwardOpaque, CompareForwardAlpha), and render jobs draw
// consecutive ranges of them through a RenderNodeBatcher, running the queue's custom nodes
// (kind 2) before the first item of a higher queue. Each object gets one ForwardLightsBlock from
// its per-object light list: "FORWARDBASE" passes draw its main light, vertex lights and
// harmonics, "FORWARDADD" passes once per additional per-pixel light (scissored to the light),
// and the vertex-lit fallback its up to eight lights. The opaque call's shadowed lights get their
// maps before the draws (ForwardShaderRenderLoopShadows). The device reports how many jobs
// record in parallel; they run on the calling thread in order. Main thread.

#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GrabPassSet;
class ShaderPass;
class SharedMaterialData;
struct ForwardLightsBlock;
struct ForwardShadows;

// Light modes by their place in the light-mode tag list.
enum ForwardLightMode : int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
};

struct ForwardRenderItem
{
    // Bits of the packed word.
    static constexpr uint32_t kPassIndexMask = 0xFFu;
    static constexpr int kLightModeShift = 8;
    static constexpr uint32_t kFirstPass = 1u << 24;
    static constexpr uint32_t kSeveralPasses = 1u << 25;
    static constexpr uint32_t kGrabPass = 1u << 26;

    ShaderPass* pass;
    int32_t entryIndex;
    uint32_t packed;

    int32_t GetLightMode() const { return int32_t((packed >> kLightModeShift) & 0xFFu); }
};

// Settings byte of one object's lights (the flags of ForwardLightSettings): bit 0 lightmapped
// (lights without a per-pixel slot are dropped), bit 1 vertex-lit fallback, bits 2-4 the
// light-probe mode, bit 5 the sub-shader has no "FORWARDADD" pass, bit 6 its "FORWARDBASE"
// pass takes the main directional light only (the object's list is ignored).
constexpr uint8_t kForwardLightsLightmapped = 1u << 0;
constexpr uint8_t kForwardLightsVertexLit = 1u << 1;
constexpr int kForwardLightsProbeModeShift = 2;
constexpr uint8_t kForwardLightsNoAdditional = 1u << 5;
constexpr uint8_t kForwardLightsOnlyDirectional = 1u << 6;

// The lights blocks of one call, one per prepared entry (kNoBlock for a skipped entry).
struct ForwardLightsBuffer
{
    static constexpr size_t kNoBlock = ~size_t(0);

    dynamic_array<uint8_t> blocks { kMemTempJobAlloc };
    dynamic_array<size_t> offsets { kMemTempJobAlloc };

    // Valid once the buffer is complete (blocks are appended and the buffer may move).
    const ForwardLightsBlock& Get(int32_t entryIndex) const
    {
        return *reinterpret_cast<const ForwardLightsBlock*>(blocks.data() + offsets[size_t(entryIndex)]);
    }
};

// Whether the pass draws in the forward loop: vertex-lit mode takes "ALWAYS", "VERTEX"
// (unlightmapped) and "VERTEXLM" (lightmapped); otherwise "ALWAYS", "FORWARDBASE" and
// "FORWARDADD" (only with additional lights); never a light mode the material disables.
bool ForwardPassApplies(bool softVegetation, const ShaderPass& pass, bool lightmapped, bool vertexLit, bool hasAdditionalLights,
                        const SharedMaterialData& material);

// The sort orders: whether a comes before b.
struct ForwardCompareData
{
    const ForwardRenderItem* items;
    const RenderObjectEntry* entries;
    const RenderNodeQueue* queue;
    bool coarseDepth;
};
bool CompareForwardOpaque(const ForwardCompareData& data, const ForwardRenderItem& a, const ForwardRenderItem& b);
bool CompareForwardAlpha(const ForwardCompareData& data, const ForwardRenderItem& a, const ForwardRenderItem& b);
// Whether the items already stand in the order (opaque or alpha): std::is_sorted with the order's
// comparison, a run of neighbours tied but for their entries told apart without it.
bool ForwardItemsInOrder(const ForwardCompareData& data, const ForwardRenderItem* items, size_t count, bool opaque);

// Prepare, sort and render one list (opaque: queues up to 2500, cleared first with clearFirst).
void DoForwardShaderRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& entries, bool opaque, bool insideDeferred,
                               bool clearFirst, uint32_t renderSetupFlags);

// Hands the pass's nodes of particle renderers (those its lists draw) with the camera's pass to
// the ParticleGeometry callbacks, once; a pass without any calls nothing. Before the lists draw.
void ScheduleParticleGeometry(RenderLoopContext& context);

// The items of a list as prepare makes them, in list order, and each entry's lights block over
// the context's snapshot (its active lights and per-object lists; none without a snapshot);
// with shadows, the receivers of each shadowed light.
// Grab passes are items only with grabs, which records their grabs. With subShaders, each
// entry's sub-shader as picked (-1 for an entry without items); the list stays as it was.
void PrepareForwardRenderItems(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& entries, dynamic_array<ForwardRenderItem>& items,
                               ForwardLightsBuffer& lights, ForwardShadows* shadows = nullptr, GrabPassSet* grabs = nullptr,
                               dynamic_array<int16_t>* subShaders = nullptr);
