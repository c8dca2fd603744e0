/*
 * Turns render nodes into sorted draw items and records them range by range, once for depth and
 * once for a replacement shader. Both passes follow one path: a render function creates a counted
 * record over the cull snapshot, fills it with the slots that match, sorts it and hands it to
 * RunJobs, which uses up the creation reference. The record copies the device's view matrix when
 * it is created, so the camera's view must be set before. Items name nodes by index, so the
 * snapshot's queue must stay alive and unchanged until the last job ends. The depth job keeps an
 * applied pass across like items, while the replacement job draws each pass of the sub-shader for
 * one item at a time.
 */
#include "Runtime/Rendering/Loops/ReplacementRenderLoop.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/Renderer/ObjectPassSelection.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace ReplacementDetail
{
    const ProfilerMarker s_DepthJobMarker(0, "DepthPass.Job");
    const ProfilerMarker s_ReplacementJobMarker(0, "ReplacementPass.Job");

    constexpr int32_t kShadowsOnly = 3;
    // Bit of a node's transformType that both jobs hand to SetWorldTransformSign before drawing
    // it.
    constexpr uint32_t kNegativeScaleBit = 1u << 2;
    constexpr int32_t kItemsPerJob = 256;

    // One material slot to draw. The shader is the one that draws, either the replacement or the
    // material's own, and subShader indexes into that shader. The material is not stored: the job
    // reads it again from the node.
    struct DepthItem
    {
        uint64_t key;
        int32_t nodeIndex;
        int32_t subShader;
        Shader* shader;
        int32_t slot;
    };

    // Carries copies of the node's fade and order words besides the key, so sorting compares items
    // without going back to the queue.
    struct ReplacementItem
    {
        uint64_t key;
        int32_t nodeIndex;
        int32_t subShader;
        Shader* shader;
        int32_t slot;
        float lodFade;
        uint32_t nodeSortKey;
        uint32_t sortingGroup;
        uint16_t canvasBatchOrder;
    };

    // One pass's record: counted, holding the cull's snapshot (whose queue the items index)
    // until the last job is done with it.
    template<class Item>
    struct PassRecord
    {
        MemLabelId label = kMemTempJobAlloc;
        // Starts at one for the creator; RunJobs drops that reference after its loop.
        std::atomic<int32_t> refCount{1};
        RenderSceneSnapshot* snapshot = nullptr;
        dynamic_array<Item> items{ kMemTempJobAlloc };
        Matrix4x4f worldToCamera;
        int32_t shadowProjection = 1;
        bool dynamicBatching = false;
        bool instancing = true;

        // The source must not be null, since it is referenced at once. CreatePass tests it before
        // it allocates the record.
        explicit PassRecord(RenderSceneSnapshot* source) : snapshot(source) { snapshot->AddRef(); }
        ~PassRecord() { RenderSceneSnapshot::Release(snapshot); }
        const RenderNodeQueue& Queue() const { return snapshot->queues[0]; }
        void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
        static void Release(PassRecord* record)
        {
            // Only the caller that takes the count from 1 to 0 deletes the record. The
            // acquire-release order makes what other holders wrote visible before the destructor
            // runs, which in turn lets go of the snapshot.
            if (record != nullptr && record->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
                TRELM_DELETE(record, kMemTempJobAlloc);
        }
    };
    typedef PassRecord<DepthItem> DepthPass;
    typedef PassRecord<ReplacementItem> ReplacementPass;

    // A job's own pass context and its range; it holds a reference on the pass.
    template<class Pass>
    struct PassScratch
    {
        Pass* pass;
        // A job switches keywords while it draws, so it works on this context and not on the one
        // the caller passed in.
        ShaderPassContext passContext;
        size_t first;
        size_t count;
    };

    // Without build settings the answer is no, so batching is off rather than assumed.
    bool DynamicBatchingAllowed()
    {
        const BuildSettings* build = GetBuildSettingsPtr();
        return build != nullptr && build->enableDynamicBatching;
    }

    // The third row of the view matrix applied to the centre of the node's world bounds. With the
    // row (0, 0, -1, 5) and a centre at z = 12 the result is -12 + 5 = -7.
    float ViewZ(const Matrix4x4f& view, const RenderNode& node)
    {
        const Vector3f p = node.worldAABB.GetCenter();
        return view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z + view.Get(2, 3);
    }

    // Null when the slot has no shared data, no shader, or a shader without an implementation, so
    // a non-null result can have GetShaderImpl() dereferenced. The slot must be below the node's
    // materialCount.
    Shader* MaterialShader(const RenderNode& node, int32_t slot)
    {
        const SharedMaterialData* data = node.materials[slot].sharedData;
        Shader* shader = data != nullptr ? data->m_Shader : nullptr;
        return shader != nullptr && shader->GetShaderImpl() != nullptr ? shader : nullptr;
    }

    // The sub-shader the slot draws with, or -1 when the replacement does not take it.
    int32_t MatchSlot(const RenderNode& node, int32_t slot, const ReplacementContext& replacement, Shader*& drawShader)
    {
        drawShader = nullptr;
        Shader* own = MaterialShader(node, slot);
        if (own == nullptr)
            return -1;
        // The material's own shader is needed even when a replacement draws, because the choice of
        // sub-shader starts from it.
        const int32_t subShader = GetReplacementSubShaderIndex(*own, replacement.shader, replacement.tag, *node.materials[slot].sharedData);
        drawShader = replacement.shader != nullptr ? replacement.shader : own;
        // The index is checked against the shader that will draw, so the jobs can index its
        // subShaders directly. Callers go by the returned value: drawShader may be set even when
        // -1 comes back.
        if (subShader < 0 || drawShader->GetShaderImpl() == nullptr || size_t(subShader) >= drawShader->GetShaderImpl()->subShaders.size())
            return -1;
        return subShader;
    }

    void AddDepthItem(DepthPass& pass, const RenderNode& node, uint32_t nodeIndex, int32_t slot, int32_t queue, float distance,
                      const ReplacementContext& replacement)
    {
        Shader* shader = nullptr;
        const int32_t subShader = MatchSlot(node, slot, replacement, shader);
        if (subShader < 0)
            return;
        // A negative queue means the material sets none, and its own shader's queue counts, also
        // under a replacement shader. With -1 and a shader queue of 2000 the slot stays; with 3000
        // it is dropped below. MaterialShader cannot be null here, as MatchSlot has already
        // refused that case.
        if (queue < 0)
            queue = MaterialShader(node, slot)->GetShaderImpl()->renderQueue;
        if (queue > kLastOpaqueRenderQueue)
            return;
        int passIndex = 0;
        // Slots whose sub-shader has no shadow-caster pass write no depth here, so no item is made
        // for them.
        if (shader->GetShadowCasterPass(subShader, passIndex) == nullptr)
            return;
        pass.items.push_back(DepthItem{ MakeReplacementSortKey(node, *node.materials[slot].sharedData, distance, subShader), int32_t(nodeIndex), subShader,
                                        shader, slot });
    }

    void AddReplacementItem(ReplacementPass& pass, const RenderNode& node, uint32_t nodeIndex, int32_t slot, float distance,
                            const ReplacementContext& replacement)
    {
        Shader* shader = nullptr;
        const int32_t subShader = MatchSlot(node, slot, replacement, shader);
        if (subShader < 0)
            return;
        pass.items.push_back(ReplacementItem{ MakeReplacementSortKey(node, *node.materials[slot].sharedData, distance, subShader), int32_t(nodeIndex),
                                              subShader, shader, slot, node.lodFade, node.sortKey, node.sortingGroupWord, node.canvasBatchOrder });
    }

    void SortDepthItems(dynamic_array<DepthItem>& items)
    {
        std::sort(items.begin(), items.end(), [](const DepthItem& a, const DepthItem& b) {
            // The key puts items that can share a pass next to each other. It does not hold the
            // slot, so slots of one node can tie, and the slot number then settles their order.
            if (a.key != b.key)
                return a.key < b.key;
            return a.slot < b.slot;
        });
    }

    void SortReplacementItems(dynamic_array<ReplacementItem>& items)
    {
        std::sort(items.begin(), items.end(), [](const ReplacementItem& a, const ReplacementItem& b) {
            // The node's own sort key comes before the batching key, so an explicit draw order
            // wins over grouping by state. In a full tie the higher canvasBatchOrder is drawn
            // first.
            if (a.nodeSortKey != b.nodeSortKey)
                return a.nodeSortKey < b.nodeSortKey;
            if (a.key != b.key)
                return a.key < b.key;
            return a.canvasBatchOrder > b.canvasBatchOrder;
        });
    }

    // What decides whether the next depth item may keep the applied pass.
    struct DepthState
    {
        const SharedMaterialData* material = nullptr;
        const ShaderPass* pass = nullptr;
        uint32_t word = 0;
        int passIndex = -1;
        const ShaderPropertySheet* custom = nullptr;
        bool applied = false;
    };

    bool SameCustom(const ShaderPropertySheet* a, const ShaderPropertySheet* b)
    {
        // Two different sheets with equal content count as the same, which lets separate nodes
        // share an applied pass. A sheet against none is a difference.
        return a == b || (a != nullptr && b != nullptr && a->HasSameContent(*b));
    }

    void RunDepthJob(PassScratch<DepthPass>& scratch)
    {
        ProfilerMarkerScope marker(s_DepthJobMarker);
        GfxDevice& device = GetGfxDevice();
        device.BeginProfileEvent(s_DepthJobMarker.name);
        DepthPass& pass = *scratch.pass;
        const RenderNodeQueue& queue = pass.Queue();
        RenderNodeBatcher batcher(device, queue, pass.dynamicBatching, pass.instancing, false);
        LODFadeState lodFade(batcher);
        device.SetViewMatrix(pass.worldToCamera);
        static const int biasIndex = BuiltinVectorParamIndex("trelm_LightShadowBias");
        // The caster passes are made for shadow maps; a zero bias vector keeps a light's offset
        // set earlier from carrying over into the camera's depth.
        device.SetBuiltinVector(biasIndex, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        ShaderPassContext& context = scratch.passContext;
        SetShadowKeywords(context.m_Keywords, kLightDirectional, 1, pass.shadowProjection, false, true);
        // Starts as not applied, so the first item of each range applies its pass and nothing
        // depends on the range recorded before it.
        DepthState previous;
        for (size_t i = scratch.first; i < scratch.first + scratch.count; ++i)
        {
            const DepthItem& item = pass.items[i];
            const RenderNode& node = queue.GetNode(uint32_t(item.nodeIndex));
            const SharedMaterialData* material = node.materials[item.slot].sharedData;
            int passIndex = 0;
            ShaderPass* casterPass = item.shader->GetShadowCasterPass(item.subShader, passIndex);
            // A skipped item leaves the previous state alone, so the next one can still continue
            // the applied pass.
            if (material == nullptr || casterPass == nullptr)
                continue;
            const int32_t subMesh = ReplacementSubMesh(node, item.slot);
            DepthState state;
            state.material = material;
            state.pass = casterPass;
            state.passIndex = passIndex;
            // Packs what changes the applied state: bits 0-14 the sub-shader, 15 a negative scale,
            // 16 a fade above zero, 18 procedural instancing. Sub-shader 1 with a negative scale
            // and a fade gives 0x1 + 0x8000 + 0x10000 = 0x18001.
            state.word = (uint32_t(item.subShader) & 0x7FFFu) | ((node.transformType & kNegativeScaleBit) != 0 ? 1u << 15 : 0u) |
                (node.lodFade > 0.0f ? 1u << 16 : 0u) | ((node.drawFlags & kRenderNodeProceduralInstancing) != 0 ? 1u << 18 : 0u);
            state.custom = RenderNode::CustomPropertiesFor(node, subMesh);
            lodFade.Set(node.lodFade);
            // A pass that failed to apply is never kept: the next item tries again even if all
            // else is equal.
            const bool keep = previous.applied && previous.material == state.material && previous.pass == state.pass && previous.word == state.word &&
                previous.passIndex == state.passIndex && SameCustom(previous.custom, state.custom);
            if (keep)
            {
                state.applied = true;
            }
            else
            {
                // Entries gathered so far belong to the old pass, so they must go out before the
                // keyword, the transform sign and the pass change under them.
                batcher.Flush();
                if ((state.word & (1u << 16)) != 0)
                    context.m_Keywords.Enable(kKeywordLODFadeCrossfade);
                else
                    context.m_Keywords.Disable(kKeywordLODFadeCrossfade);
                SetWorldTransformSign(device, (state.word & (1u << 15)) != 0);
                state.applied = batcher.ApplyPass(context, *material, item.shader, *casterPass, false, node.drawFlags);
            }
            previous = state;
            // Entries are gathered only under a pass that applied; otherwise the item is dropped
            // without a draw.
            if (state.applied)
                batcher.Add(RenderNodeBatcher::DrawEntry{ uint32_t(item.nodeIndex), subMesh });
        }
        // Entries still gathered after the last item have no later state change to flush them, so
        // the batcher is finished before the profile event closes.
        batcher.Finish();
        device.EndProfileEvent();
    }

    void RunReplacementJob(PassScratch<ReplacementPass>& scratch)
    {
        ProfilerMarkerScope marker(s_ReplacementJobMarker);
        GfxDevice& device = GetGfxDevice();
        device.BeginProfileEvent(s_ReplacementJobMarker.name);
        ReplacementPass& pass = *scratch.pass;
        const RenderNodeQueue& queue = pass.Queue();
        RenderNodeBatcher batcher(device, queue, pass.dynamicBatching, true, false);
        LODFadeState lodFade(batcher);
        device.SetViewMatrix(pass.worldToCamera);
        ShaderPassContext& context = scratch.passContext;
        for (size_t i = scratch.first; i < scratch.first + scratch.count; ++i)
        {
            const ReplacementItem& item = pass.items[i];
            const RenderNode& node = queue.GetNode(uint32_t(item.nodeIndex));
            const SharedMaterialData* material = node.materials[item.slot].sharedData;
            if (material == nullptr)
                continue;
            lodFade.Set(item.lodFade);
            // Set for each item, as neighbours in the sorted order may differ in sign: the key
            // does not hold it.
            SetWorldTransformSign(device, (node.transformType & kNegativeScaleBit) != 0);
            const SubShader& sub = *item.shader->GetShaderImpl()->subShaders[size_t(item.subShader)];
            const RenderNodeBatcher::DrawEntry entry{ uint32_t(item.nodeIndex), ReplacementSubMesh(node, item.slot) };
            // The passes run in the sub-shader's order for this item before the next item starts,
            // so nothing is gathered across items as in the depth job.
            for (ShaderPass* shaderPass : sub.passes)
                batcher.DrawSingle(context, *material, item.shader, *shaderPass, entry);
        }
        batcher.Finish();
        device.EndProfileEvent();
    }

    // Splits the items into jobs, runs them in order and drops the creation reference.
    template<class Pass, class Run>
    void RunJobs(Pass* pass, const ShaderPassContext& passContext, Run run)
    {
        dynamic_array<PassJobRange> ranges(kMemTempAlloc);
        SplitPassJobs(pass->items.size(), GetGfxDevice().GetRenderJobCount(), ranges);
        for (const PassJobRange& range : ranges)
        {
            PassScratch<Pass>* scratch = TRELM_NEW(PassScratch<Pass>, kMemTempJobAlloc)();
            scratch->pass = pass;
            // Each scratch holds its own reference while it runs, matched by the release after
            // run.
            pass->AddRef();
            scratch->passContext.CopyFrom(passContext);
            scratch->first = range.first;
            scratch->count = range.count;
            run(*scratch);
            Pass::Release(scratch->pass);
            TRELM_DELETE(scratch, kMemTempJobAlloc);
        }
        Pass::Release(pass);
    }

    // Returns null when the results give no snapshot. Otherwise the caller owns one reference and
    // must pass the record on to RunJobs.
    template<class Pass>
    Pass* CreatePass(CullResults& results)
    {
        RenderSceneSnapshot* snapshot = results.GetOrCreateRenderSceneSnapshot();
        if (snapshot == nullptr)
            return nullptr;
        Pass* pass = TRELM_NEW(Pass, kMemTempJobAlloc)(snapshot);
        pass->worldToCamera = GetGfxDevice().GetViewMatrix();
        return pass;
    }

    DepthPass* CreateDepthPass(CullResults& results, uint32_t flags)
    {
        DepthPass* pass = CreatePass<DepthPass>(results);
        if (pass == nullptr)
            return nullptr;
        const QualitySettings* quality = GetQualitySettingsPtr();
        // Without quality settings the shadow projection falls back to 1, which later picks the
        // shadow keywords.
        pass->shadowProjection = quality != nullptr ? quality->GetCurrent().shadowProjection : 1;
        // The flag can only turn batching off; it cannot turn it on against the build settings.
        pass->dynamicBatching = DynamicBatchingAllowed() && (flags & kDepthPassNoDynamicBatching) == 0;
        pass->instancing = true;
        return pass;
    }

    ReplacementPass* CreateReplacementPass(CullResults& results)
    {
        ReplacementPass* pass = CreatePass<ReplacementPass>(results);
        if (pass != nullptr)
            pass->dynamicBatching = DynamicBatchingAllowed();
        return pass;
    }

    bool ShadowsOnly(const RenderNode& node)
    {
        // The cast-shadows mode is a two-bit field of rendererFlags, hence the mask of 3 after the
        // shift.
        return int32_t((node.rendererFlags >> BaseRenderer::kCastShadowsShift) & 3u) == kShadowsOnly;
    }
}

ReplacementContext ReplacementContext::Of(const CullResults& results)
{
    return ReplacementContext{ results.replacementShader, results.replacementTagID };
}

uint64_t MakeReplacementSortKey(const RenderNode& node, const SharedMaterialData& material, float distance, int32_t subShader)
{
    uint32_t bits = 0;
    // Copies the float's bits as they are. The top ten are the sign, the exponent and one mantissa
    // bit, so each power of two has two steps: -2.0 and -2.9 both give 768, -3.0 gives 769 and
    // -4.0 gives 770. Among values of one sign a larger magnitude sorts later, and negative values
    // sort after positive ones.
    std::memcpy(&bits, &distance, sizeof(bits));
    // Lies above the distance in the key, so the pieces of one static batch stay together whatever
    // their distance, while other nodes share one value and are ordered by distance.
    const uint64_t staticMesh = node.subMeshCount != 0 ? uint64_t(node.assetID & 0x3FFFu) : 0x3FFFu;
    return uint64_t(node.assetID & 0xFFFFu) | (uint64_t(node.firstSubMesh & 0xFFu) << 16) | (uint64_t((material.m_StateKeyHash >> 1) & 0xFFu) << 24) |
        (uint64_t(bits >> 22) << 32) | (staticMesh << 42) | (uint64_t(uint32_t(subShader) & 0xFFu) << 56);
}

void SplitPassJobs(size_t n, int deviceJobs, dynamic_array<PassJobRange>& out)
{
    out.clear();
    if (n == 0)
        return;
    // For 1000 items and 8 device jobs this is min(8, 1000 / 256 + 1) = 4 ranges of 250. A device
    // count of zero or less is taken as one. The count never exceeds n, so no range is empty.
    const size_t count = std::min(size_t(std::max(deviceJobs, 1)), n / ReplacementDetail::kItemsPerJob + 1);
    const size_t each = n / count;
    // The last range takes the remainder: 515 items in 3 ranges give 171, 171 and 173.
    for (size_t j = 0; j < count; ++j)
        out.push_back(PassJobRange{ j * each, j + 1 < count ? each : n - j * each });
}

int32_t ReplacementSubMesh(const RenderNode& node, int32_t slot)
{
    if (node.subMeshCount == 0)
        return slot;
    // With firstSubMesh 10 and subMeshCount 3, slot 1 draws sub-mesh 11 and slot 5 is held at 12,
    // the batch's last one.
    return int32_t(node.firstSubMesh) + std::min<int32_t>(slot, int32_t(node.subMeshCount) - 1);
}

void RenderDepthPassForEntries(const dynamic_array<RenderObjectEntry>& entries, CullResults& results, const ReplacementContext& replacement, uint32_t flags,
                               const ShaderPassContext& passContext)
{
    using namespace ReplacementDetail;
    if (entries.empty())
        return;
    DepthPass* pass = CreateDepthPass(results, flags);
    if (pass == nullptr)
        return;
    const RenderNodeQueue& queue = pass->Queue();
    pass->items.reserve(entries.size());
    for (const RenderObjectEntry& entry : entries)
    {
        // An index past the snapshot's queue is skipped, because GetNode needs one below the node
        // count.
        if (entry.nodeIndex >= queue.GetNodeCount())
            continue;
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        // The slot is stored above the lowest bit of materialSlot2, so a value of 5 means slot 2.
        // Queue and distance come from the entry, not from the node. Shadows-only nodes are not
        // filtered here; the list decides.
        AddDepthItem(*pass, node, entry.nodeIndex, int32_t(entry.materialSlot2 >> 1), entry.queue, entry.sortDistance, replacement);
    }
    SortDepthItems(pass->items);
    RunJobs(pass, passContext, RunDepthJob);
}

void RenderDepthPassForNodes(CullResults& results, const ReplacementContext& replacement, uint32_t flags, const ShaderPassContext& passContext)
{
    using namespace ReplacementDetail;
    RenderSceneSnapshot* snapshot = results.GetOrCreateRenderSceneSnapshot();
    // Tested before the pass is made, because the new pass is used below without a null test.
    if (snapshot == nullptr || snapshot->queues[0].GetNodeCount() == 0)
        return;
    DepthPass* pass = CreateDepthPass(results, flags);
    const RenderNodeQueue& queue = pass->Queue();
    for (uint32_t index = 0; index < queue.GetNodeCount(); ++index)
    {
        const RenderNode& node = queue.GetNode(index);
        // Skipped before the distance is worked out, since such a node would add no item.
        if (node.materialCount <= 0 || ShadowsOnly(node))
            continue;
        const float distance = ViewZ(pass->worldToCamera, node);
        // The slots of a node share one distance, but each brings its own queue, so a node can be
        // drawn with some of its slots only.
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
            AddDepthItem(*pass, node, index, slot, node.materials[slot].customRenderQueue, distance, replacement);
    }
    SortDepthItems(pass->items);
    RunJobs(pass, passContext, RunDepthJob);
}

void RenderReplacementForEntries(const dynamic_array<RenderObjectEntry>& entries, CullResults& results, Shader* shader, const char* tagName,
                                 const ShaderPassContext& passContext)
{
    using namespace ReplacementDetail;
    if (entries.empty() || shader == nullptr)
        return;
    ReplacementPass* pass = CreateReplacementPass(results);
    if (pass == nullptr)
        return;
    // A null or empty name gives tag 0 without a lookup.
    const ReplacementContext replacement{ shader, tagName != nullptr && *tagName != 0 ? ShaderTags::FindTagID(tagName) : 0 };
    const RenderNodeQueue& queue = pass->Queue();
    pass->items.reserve(entries.size());
    for (const RenderObjectEntry& entry : entries)
    {
        if (entry.nodeIndex >= queue.GetNodeCount())
            continue;
        AddReplacementItem(*pass, queue.GetNode(entry.nodeIndex), entry.nodeIndex, int32_t(entry.materialSlot2 >> 1), entry.sortDistance, replacement);
    }
    SortReplacementItems(pass->items);
    RunJobs(pass, passContext, RunReplacementJob);
}

void RenderReplacementForNodes(CullResults& results, const ReplacementContext& replacement, const ShaderPassContext& passContext)
{
    using namespace ReplacementDetail;
    // Unlike the depth pass, this one does not fall back to the materials' own shaders: without a
    // replacement it draws nothing.
    if (replacement.shader == nullptr)
        return;
    RenderSceneSnapshot* snapshot = results.GetOrCreateRenderSceneSnapshot();
    if (snapshot == nullptr || snapshot->queues[0].GetNodeCount() == 0)
        return;
    ReplacementPass* pass = CreateReplacementPass(results);
    const RenderNodeQueue& queue = pass->Queue();
    for (uint32_t index = 0; index < queue.GetNodeCount(); ++index)
    {
        const RenderNode& node = queue.GetNode(index);
        const float distance = ViewZ(pass->worldToCamera, node);
        // No queue is looked at, so transparent slots are taken too, as long as the replacement
        // has a matching sub-shader. A node without materials adds nothing.
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
            AddReplacementItem(*pass, node, index, slot, distance, replacement);
    }
    SortReplacementItems(pass->items);
    RunJobs(pass, passContext, RunReplacementJob);
}
