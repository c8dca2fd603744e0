#include "Runtime/Rendering/Loops/ForwardShaderRenderLoop.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Loops/ForwardLightsBlock.h"
#include "Runtime/Rendering/Loops/ForwardShaderRenderLoopShadows.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Rendering/Lights/LightmapBinding.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Lights/ObjectShadowMask.h"
#include "Runtime/Rendering/RenderNodes/ParticleGeometryPass.h"
#include "Runtime/Rendering/Probes/ProbeSamplingContext.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/Probes/ReflectionProbeDrawState.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Rendering/Cameras/GrabPassCamera.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GrabPasses.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Threads/PrefetchForRead.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ForwardDetail
{
    const ProfilerMarker s_OpaqueRenderMarker(0, "RenderForwardOpaque.Render");
    const ProfilerMarker s_AlphaRenderMarker(0, "RenderForwardAlpha.Render");
    const ProfilerMarker s_JobMarker(0, "RenderForward.RenderLoopJob");

    // Sub-shader paths: vertex-lit (unlightmapped, lightmapped) and forward.
    constexpr int kPathVertexLit = 0;
    constexpr int kPathVertexLitLightmapped = 1;
    constexpr int kPathForward = 2;
    // At or above: no baked lightmap.
    constexpr uint16_t kNoLightmap = 0xFFFE;
    constexpr int32_t kCustomNodeKind = 2;
    constexpr uint32_t kNegativeScaleBit = 1u << 2;
    // Of the draw-state word: the node receives this call's shadows.
    constexpr uint32_t kReceivesShadowsBit = 1u << 17;
    constexpr uint32_t kLightProbeUsageProxyVolume = 2;

    // One render job's share of the items and where it starts among the custom nodes.
    struct RenderJobScratch
    {
        size_t first;
        size_t end;
        uint32_t customCursor;
        int32_t reachedQueue;
        int32_t endQueue;
        bool lastJob;
    };

    // What decides whether the next item needs its pass applied again.
    struct DrawState
    {
        const SharedMaterialData* material = nullptr;
        const Shader* shader = nullptr;
        const ShaderPass* pass = nullptr;
        const ForwardLightsBlock* lights = nullptr;
        uint32_t word = 0;
        const ShaderPropertySheet* customProperties = nullptr;
        uint32_t customHash = 0;
        uint32_t customLayoutHash = 0;
        bool valid = false;

        bool SameDraw(const DrawState& other) const
        {
            return valid && other.valid && material == other.material && shader == other.shader && pass == other.pass && word == other.word &&
                SameLights(*lights, *other.lights);
        }

        // Blocks of equal lights with equal weights draw alike (their harmonics are written per
        // draw, not by the set-up).
        static bool SameLights(const ForwardLightsBlock& a, const ForwardLightsBlock& b)
        {
            if (&a == &b)
                return true;
            const int32_t count = a.GetLightCount();
            if (a.additionalLightCount != b.additionalLightCount || a.vertexLightCount != b.vertexLightCount || a.mainLight != b.mainLight)
                return false;
            if (std::fabs(a.pixelFade - b.pixelFade) > 1e-6f || std::fabs(a.vertexFade - b.vertexFade) > 1e-6f ||
                std::fabs(a.mainLightFactor - b.mainLightFactor) > 1e-6f)
                return false;
            for (int32_t i = 0; i < count; ++i)
                if (a.GetLights()[i] != b.GetLights()[i] || std::fabs(a.GetLightFactors()[i] - b.GetLightFactors()[i]) > 1e-6f)
                    return false;
            return true;
        }
    };

    // The custom sheet the item's material slot draws with, and its content hash << 1.
    void CustomPropertiesOf(const RenderNode& node, uint32_t slot, DrawState& state)
    {
        if ((node.customPropertiesInfo & RenderNode::kCustomPropertiesArray) != 0)
        {
            const RenderNodeCustomProperties& entry = static_cast<const RenderNodeCustomProperties*>(node.customProperties)[slot];
            state.customProperties = entry.sheet;
            state.customHash = entry.hash;
            state.customLayoutHash = entry.layoutHash;
            return;
        }
        state.customProperties = static_cast<const ShaderPropertySheet*>(node.customProperties);
        state.customHash = node.customPropertiesInfo;
        state.customLayoutHash = node.customPropertiesExtra;
    }

    // Sheets are told apart by content, the hash first and the bytes where the hashes agree, so
    // that a hash collision cannot merge two draws. (Sprite fills hand equal sheets of a run
    // over as one, so there the addresses mostly settle it.)
    bool SameCustomProperties(const DrawState& a, const DrawState& b)
    {
        if (a.customProperties == b.customProperties)
            return true;
        if (a.customHash != b.customHash || a.customProperties == nullptr || b.customProperties == nullptr)
            return false;
        return a.customProperties->HasSameContent(*b.customProperties);
    }

    uint32_t TopByte(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits >> 24;
    }

    const RenderNode& NodeOf(const ForwardCompareData& data, const ForwardRenderItem& item)
    {
        return data.queue->GetNode(data.entries[item.entryIndex].nodeIndex);
    }

    bool StaticBatched(const RenderNode& node) { return node.subMeshCount != 0; }

    // LightmapWord, read inline: the order checks and the draw loop ask it of every item.
    uint32_t NodeLightmapWord(const RenderNode& node) { return uint32_t(node.lightmapIndex) | (uint32_t(node.lightmapIndexDynamic) << 16); }

    // Steps 5-7 of the opaque order (batched nodes, then unbatched keys); 0 when equal.
    [[gnu::always_inline]] inline int CompareBatching(const ForwardCompareData& data, const ForwardRenderItem& a, const ForwardRenderItem& b,
                                                      bool withDistance)
    {
        const RenderObjectEntry& ea = data.entries[a.entryIndex];
        const RenderObjectEntry& eb = data.entries[b.entryIndex];
        const RenderNode& na = NodeOf(data, a);
        const RenderNode& nb = NodeOf(data, b);
        const bool sa = StaticBatched(na), sb = StaticBatched(nb);
        if (sa && sb)
        {
            if (ea.batchKey != eb.batchKey)
                return ea.batchKey < eb.batchKey ? -1 : 1;
            if (na.assetID != nb.assetID)
                return int32_t(na.assetID) < int32_t(nb.assetID) ? -1 : 1;
            if (na.firstSubMesh != nb.firstSubMesh)
                return na.firstSubMesh < nb.firstSubMesh ? -1 : 1;
            return 0;
        }
        if (sa != sb)
            return sa ? -1 : 1;
        if (NodeLightmapWord(na) != NodeLightmapWord(nb))
            return NodeLightmapWord(na) < NodeLightmapWord(nb) ? -1 : 1;
        if (ea.shader != eb.shader)
            return ea.shader->GetInstanceID() < eb.shader->GetInstanceID() ? -1 : 1;
        if (ea.batchKey != eb.batchKey)
            return ea.batchKey < eb.batchKey ? -1 : 1;
        const uint32_t pa = a.packed & ForwardRenderItem::kPassIndexMask, pb = b.packed & ForwardRenderItem::kPassIndexMask;
        if (pa != pb)
            return pa < pb ? -1 : 1;
        if (ea.instancingKey != eb.instancingKey)
            return ea.instancingKey > eb.instancingKey ? -1 : 1;
        if (withDistance && ea.sortDistance != eb.sortDistance)
            return ea.sortDistance > eb.sortDistance ? -1 : 1;
        if (withDistance && na.canvasBatchOrder != nb.canvasBatchOrder)
            return na.canvasBatchOrder > nb.canvasBatchOrder ? -1 : 1;
        if (a.entryIndex != b.entryIndex)
            return a.entryIndex < b.entryIndex ? -1 : 1;
        return 0;
    }

    // The sort orders, inline in the sorts and their order checks (an item a comparison).
    [[gnu::always_inline]] inline bool OpaqueLess(const ForwardCompareData& data, const ForwardRenderItem& a, const ForwardRenderItem& b)
    {
        const RenderObjectEntry& ea = data.entries[a.entryIndex];
        const RenderObjectEntry& eb = data.entries[b.entryIndex];
        if (ea.sortKey != eb.sortKey)
            return ea.sortKey < eb.sortKey;
        if (ea.queue != eb.queue)
            return ea.queue < eb.queue;
        const bool fa = (a.packed & ForwardRenderItem::kFirstPass) != 0, fb = (b.packed & ForwardRenderItem::kFirstPass) != 0;
        if (fa != fb)
            return fa;
        if (data.coarseDepth && TopByte(ea.sortDistance) != TopByte(eb.sortDistance))
            return TopByte(ea.sortDistance) < TopByte(eb.sortDistance);
        return CompareBatching(data, a, b, true) < 0;
    }

    [[gnu::always_inline]] inline bool AlphaLess(const ForwardCompareData& data, const ForwardRenderItem& a, const ForwardRenderItem& b)
    {
        const RenderObjectEntry& ea = data.entries[a.entryIndex];
        const RenderObjectEntry& eb = data.entries[b.entryIndex];
        if (ea.sortKey != eb.sortKey)
            return ea.sortKey < eb.sortKey;
        if (ea.queue != eb.queue)
            return ea.queue < eb.queue;
        if (ea.sortDistance != eb.sortDistance)
            return ea.sortDistance < eb.sortDistance;
        if ((ea.sortingGroup < kNoSortingGroup || eb.sortingGroup < kNoSortingGroup) && ea.sortingGroup != eb.sortingGroup)
            return ea.sortingGroup < eb.sortingGroup;
        const RenderNode& na = NodeOf(data, a);
        const RenderNode& nb = NodeOf(data, b);
        if (na.canvasBatchOrder != nb.canvasBatchOrder)
            return na.canvasBatchOrder < nb.canvasBatchOrder;
        if (ea.nodeIndex == eb.nodeIndex && ea.batchKey != eb.batchKey)
            return ea.materialSlot2 < eb.materialSlot2;
        const bool fa = (a.packed & ForwardRenderItem::kFirstPass) != 0, fb = (b.packed & ForwardRenderItem::kFirstPass) != 0;
        if (fa != fb)
            return fa;
        if (data.coarseDepth && TopByte(ea.sortDistance) != TopByte(eb.sortDistance))
            return TopByte(ea.sortDistance) < TopByte(eb.sortDistance);
        return CompareBatching(data, a, b, false) < 0;
    }

    struct OpaqueOrder
    {
        bool operator()(const ForwardCompareData& data, const ForwardRenderItem& a, const ForwardRenderItem& b) const { return OpaqueLess(data, a, b); }
    };

    struct AlphaOrder
    {
        bool operator()(const ForwardCompareData& data, const ForwardRenderItem& a, const ForwardRenderItem& b) const { return AlphaLess(data, a, b); }
    };

    // Neighbours of one run (sprites of one material at one depth) differ only in their entries:
    // every word either order compares before the entry index is equal (the distance's bits too,
    // as the opaque order reads its top byte), so the entry index alone orders them. Each word is
    // compared without a branch. A static batch's mesh words come first, and a NaN distance
    // equals nothing: those take the full comparison.
    [[gnu::always_inline]] inline bool TiedButForEntry(const ForwardCompareData& data, const ForwardRenderItem& a, const ForwardRenderItem& b)
    {
        const RenderObjectEntry& ea = data.entries[a.entryIndex];
        const RenderObjectEntry& eb = data.entries[b.entryIndex];
        const RenderNode& na = NodeOf(data, a);
        const RenderNode& nb = NodeOf(data, b);
        uint32_t da, db;
        std::memcpy(&da, &ea.sortDistance, sizeof(da));
        std::memcpy(&db, &eb.sortDistance, sizeof(db));
        const uint64_t differs = (reinterpret_cast<uintptr_t>(ea.shader) ^ reinterpret_cast<uintptr_t>(eb.shader)) | (ea.batchKey ^ eb.batchKey) |
            uint16_t(ea.queue ^ eb.queue) | (ea.sortKey ^ eb.sortKey) | (ea.sortingGroup ^ eb.sortingGroup) | (ea.instancingKey ^ eb.instancingKey) |
            (da ^ db) | (a.packed ^ b.packed) | uint32_t(na.canvasBatchOrder ^ nb.canvasBatchOrder) | (NodeLightmapWord(na) ^ NodeLightmapWord(nb)) |
            na.subMeshCount | nb.subMeshCount;
        return differs == 0 && ea.sortDistance == eb.sortDistance;
    }

    // Items come in entry order, which often is the drawing order already (sprites of one layer
    // at one depth): the check costs one comparison an item, the sort about log2 of the count.
    // Both orders are total (the entry and pass end every tie), so either way gives one result.
    template<class Less>
    bool ItemsInOrder(const ForwardCompareData& data, const ForwardRenderItem* items, size_t count, Less less)
    {
        for (size_t i = 1; i < count; ++i)
        {
            const ForwardRenderItem& before = items[i - 1];
            const ForwardRenderItem& after = items[i];
            if (TiedButForEntry(data, before, after) ? after.entryIndex < before.entryIndex : less(data, after, before))
                return false;
        }
        return true;
    }

    template<class Less>
    void SortItems(const ForwardCompareData& data, dynamic_array<ForwardRenderItem>& items, Less less)
    {
        if (!ItemsInOrder(data, items.data(), items.size(), less))
            std::sort(items.begin(), items.end(), [&data, less](const ForwardRenderItem& a, const ForwardRenderItem& b) { return less(data, a, b); });
    }

    int32_t LightModeTagValue(const ShaderPass& pass)
    {
        return pass.lightModeIndex >= 0 && pass.lightModeIndex < kLightModeCount ? kLightModeValueIDs[pass.lightModeIndex] : 0;
    }

    // The passes of a sub-shader that ForwardPassApplies takes for an object, bit j for pass j
    // (passes past the first 64 are tested one by one by the caller). The answer depends on the
    // sub-shader, the material and three of the object's flags only, and an entry's run of
    // sprites or meshes shares them all: the last answer is kept for the next entry.
    class ApplyingPasses
    {
    public:
        static constexpr size_t kMaskedPasses = 64;

        uint64_t Applying(bool softVegetation, const SubShader& sub, bool lightmapped, bool vertexLit, bool hasAdditionalLights,
                          const SharedMaterialData& material)
        {
            const uint8_t flags = uint8_t((lightmapped ? 1 : 0) | (vertexLit ? 2 : 0) | (hasAdditionalLights ? 4 : 0));
            if (&sub == m_Sub && &material == m_Material && flags == m_Flags)
                return m_Mask;
            uint64_t mask = 0;
            const size_t masked = std::min(sub.passes.size(), kMaskedPasses);
            for (size_t j = 0; j < masked; ++j)
                if (ForwardPassApplies(softVegetation, *sub.passes[j], lightmapped, vertexLit, hasAdditionalLights, material))
                    mask |= uint64_t(1) << j;
            m_Sub = &sub;
            m_Material = &material;
            m_Flags = flags;
            m_Mask = mask;
            return mask;
        }

    private:
        const SubShader* m_Sub = nullptr;
        const SharedMaterialData* m_Material = nullptr;
        uint8_t m_Flags = 0;
        uint64_t m_Mask = 0;
    };

    // The last prepared entry whose lights block is the call's shared one (no lights of its
    // own, no shadows, no grab pass). An entry after it with the same shader, sub-shader ask and
    // material, and the same words its block and passes are chosen by (lightmaps, probe usage,
    // layer), gets the same sub-shader, block and items: a sprite run prepares once.
    class PreparedEntryRun
    {
    public:
        bool Repeats(const RenderObjectEntry& entry, const RenderNode& node, const SharedMaterialData* material) const
        {
            return m_Valid && entry.shader == m_Shader && material == m_Material && entry.subShaderIndex == m_RequestedSubShader &&
                node.lightmapIndex == m_LightmapIndex && node.lightmapIndexDynamic == m_LightmapIndexDynamic &&
                ProbeUsageOf(node) == m_ProbeUsage && (node.layer & 31u) == m_Layer;
        }

        // The run's items again for entry index, written in place (the list grows as push_back
        // would grow it; a list that cannot grow gets none, as push_back's would).
        void Repeat(dynamic_array<ForwardRenderItem>& items, int32_t index, size_t& lightsOffset, int16_t& subShader) const
        {
            const size_t at = items.size();
            items.resize_uninitialized(at + m_ItemCount);
            if (items.size() == at + m_ItemCount)
                for (size_t k = 0; k < m_ItemCount; ++k)
                {
                    items[at + k] = items[m_FirstItem + k];
                    items[at + k].entryIndex = index;
                }
            lightsOffset = m_LightsOffset;
            subShader = m_SubShader;
        }

        void Start(const RenderObjectEntry& entry, int16_t subShader, const RenderNode& node, const SharedMaterialData* material, size_t lightsOffset,
                   size_t firstItem, size_t itemCount)
        {
            m_Shader = entry.shader;
            m_Material = material;
            m_RequestedSubShader = entry.subShaderIndex;
            m_SubShader = subShader;
            m_LightmapIndex = node.lightmapIndex;
            m_LightmapIndexDynamic = node.lightmapIndexDynamic;
            m_ProbeUsage = ProbeUsageOf(node);
            m_Layer = node.layer & 31u;
            m_LightsOffset = lightsOffset;
            m_FirstItem = firstItem;
            m_ItemCount = itemCount;
            m_Valid = true;
        }

        void Stop() { m_Valid = false; }

    private:
        static uint32_t ProbeUsageOf(const RenderNode& node) { return (node.rendererFlags >> BaseRenderer::kLightProbeShift) & 7u; }

        const Shader* m_Shader = nullptr;
        const SharedMaterialData* m_Material = nullptr;
        int16_t m_RequestedSubShader = 0;
        int16_t m_SubShader = 0;
        uint16_t m_LightmapIndex = 0;
        uint16_t m_LightmapIndexDynamic = 0;
        uint32_t m_ProbeUsage = 0;
        uint32_t m_Layer = 0;
        size_t m_LightsOffset = 0;
        size_t m_FirstItem = 0;
        size_t m_ItemCount = 0;
        bool m_Valid = false;
    };

    bool LightingOff(const CullResults* results)
    {
        // A cull that did not ask for lights carries no light culling.
        return results == nullptr || results->sceneCullingParameters.cullLights == 0;
    }

    struct ForwardLoop
    {
        RenderLoopContext& context;
        // The caller's list, which outlives the loop; each entry's sub-shader as prepare picked it.
        const dynamic_array<RenderObjectEntry>& entries;
        dynamic_array<int16_t> subShaders;
        dynamic_array<ForwardRenderItem> items;
        ForwardLightsBuffer lights;
        // The per-light set-up's attenuation textures: the render settings' spot cookie and
        // the generated attenuation ramp.
        Texture* spotTexture = nullptr;
        Texture* pointTexture = nullptr;
        bool opaque;
        bool dynamicBatching = false;
        // The loop's grabs: recorded as its items are gathered, taken as they are drawn.
        GrabPassSet grabs{ kMemTempJobAlloc };
        bool grabPass = false;
        // The lightmap settings' record as the loop began, held until it ends.
        SharedLightmapSettingsData* lightmapSnapshot = nullptr;
        LightmapBindingData lightmaps = GetLightmapBindingData(nullptr);
        // The quality level mixes realtime shadows with the baked shadow masks.
        bool shadowMaskMixing = false;
        ForwardShadows shadows;
        // The camera's shadow-culling record of this frame, or null.
        const ShadowCullData* shadowCullData = nullptr;

        ForwardLoop(RenderLoopContext& loopContext, const dynamic_array<RenderObjectEntry>& list, bool opaqueList)
            : context(loopContext), entries(list), subShaders(kMemTempJobAlloc), items(kMemTempJobAlloc), opaque(opaqueList)
        {
            context.AddRef();
        }
        ~ForwardLoop()
        {
            if (grabPass)
                GrabPasses::ReleaseFrameTextures();
            ReleaseShadowMaps(shadows);
            if (lightmapSnapshot != nullptr)
                lightmapSnapshot->Release();
            RenderLoopContext::Release(&context);
        }
    };

    // Runs the custom nodes from cursor whose queue is at most limit; returns the new cursor.
    uint32_t RunCustomNodes(const RenderNodeQueue& queue, uint32_t cursor, int32_t limit, bool inclusive)
    {
        const uint32_t end = queue.GetNodeCount() + queue.GetProjectorNodeCount();
        for (; cursor < end; ++cursor)
        {
            const RenderNode& node = queue.GetNode(cursor);
            const int32_t nodeQueue = int32_t(node.layer);
            if (inclusive ? nodeQueue > limit : nodeQueue >= limit)
                break;
            if (node.nodeKind == uint32_t(kCustomNodeKind) && node.draw != nullptr)
                node.draw(queue, cursor, 0, 0);
        }
        return cursor;
    }

    Texture* CookieOf(const ActiveLight& light)
    {
        return light.hasCookie != 0 ? light.light->m_Cookie.Get() : nullptr;
    }

    // One "FORWARDADD" draw per additional per-pixel light, each scissored to the light's
    // screen rectangle unless it is directional; the last light weighed by the pixel fade; a
    // receiver takes the shadows of a light with a map in this call.
    void DrawAdditionalLights(ForwardLoop& loop, RenderNodeBatcher& batcher, ShaderPassContext& passContext, const ForwardLightsBlock& block,
                              const SharedMaterialData& material, const RenderObjectEntry& entry, ShaderPass& pass, bool receivesShadows)
    {
        GfxDevice& device = batcher.GetDevice();
        const RectInt viewport = device.GetViewport();
        const Rectf viewportRect(float(viewport.x), float(viewport.y), float(viewport.width), float(viewport.height));
        const bool wasScissored = device.IsScissorEnabled();
        const RenderSurfaceBase* target = device.GetActiveRenderColorSurface(0);
        const int targetWidth = target != nullptr ? target->width : viewport.width;
        const RectInt previousScissor = device.GetScissorRect();
        for (int32_t k = 0; k < block.additionalLightCount; ++k)
        {
            const ActiveLight& light = *block.GetLights()[k];
            float weight = block.GetLightFactors()[k];
            if (k == block.additionalLightCount - 1)
                weight *= block.pixelFade;
            SetupForwardAddLight(*light.light, passContext, CookieOf(light), loop.spotTexture, loop.pointTexture, weight);
            const bool scissored = light.type != kLightDirectional;
            if (scissored)
                SetLightScissorRect(light.screenRects, true, viewportRect, true, targetWidth, device);
            if (!receivesShadows || !ApplyForwardLightShadows(loop.shadows, &light, passContext, loop.shadowCullData))
                ClearShadowKeywords(passContext.m_Keywords);
            batcher.DrawSingle(passContext, material, entry.shader, pass, RenderNodeBatcher::DrawEntry{ entry.nodeIndex, int32_t(entry.subMeshIndex) });
            if (scissored)
                SetOrDisableScissor(wasScissored, previousScissor, device);
        }
    }

    void RenderJob(ForwardLoop& loop, RenderJobScratch& scratch)
    {
        ProfilerMarkerScope marker(s_JobMarker);
        GfxDevice& device = GetGfxDevice();
        device.BeginProfileEvent(s_JobMarker.name);
        ShaderPassContext passContext;
        passContext.CopyFrom(GetDefaultPassContext());
        const RenderNodeQueue& queue = *loop.context.queue;
        RenderNodeBatcher batcher(device, queue, loop.dynamicBatching, true, false);
        // A run of sprites batches thousands of items: the batch is sized for the job's once.
        batcher.ReservePending(scratch.end - scratch.first);
        LODFadeState lodFade(batcher);
        LightmapSTState lightmapST(batcher);
        SHProbeState sh(batcher, passContext);
        // Hand-made queues without a cull have no probes to blend.
        const RenderSceneSnapshot* snapshot = loop.context.snapshot;
        ReflectionProbeDrawState reflections(batcher, snapshot != nullptr ? &snapshot->defaultReflectionProbes : nullptr);
        // The last pair set was the default one, which a node that takes the default pair does
        // not differ from.
        bool reflectionsAtDefault = false;
        const size_t reflectionListEnd = snapshot != nullptr ? snapshot->perObjectReflectionProbes.nodeProbeOffsets.size() : 0;
        // A blending node's pair is made here; others take the snapshot's default.
        ReflectionProbeSample blended;
        const ReflectionProbeSample* reflection = nullptr;

        // Custom nodes below the queue this job starts at ran in earlier jobs or calls.
        uint32_t cursor = scratch.customCursor;
        const uint32_t customEnd = queue.GetNodeCount() + queue.GetProjectorNodeCount();
        while (cursor < customEnd && int32_t(queue.GetNode(cursor).layer) < scratch.reachedQueue)
            ++cursor;
        int32_t reached = scratch.reachedQueue;
        DrawState previous;
        bool previousWasAdd = false;
        uint32_t previousLightmaps = ~0u;
        bool shadowMaskKeywords = false;
        // The item walk has left the nodes' lines behind it: the words read here (the lightmap
        // words to the batch draw function) are asked for ahead, the material entry a little later.
        constexpr size_t kNodeAhead = 32;
        constexpr size_t kMaterialsAhead = 16;
        constexpr size_t kDrawnSpan = offsetof(RenderNode, batchDraw) + sizeof(RenderNode::batchDraw) - offsetof(RenderNode, lightmapIndex);
        for (size_t i = scratch.first; i < scratch.end; ++i)
        {
            if (i + kNodeAhead < scratch.end)
                PrefetchLines<kDrawnSpan>(&queue.GetNode(loop.entries[size_t(loop.items[i + kNodeAhead].entryIndex)].nodeIndex).lightmapIndex);
            if (i + kMaterialsAhead < scratch.end)
            {
                const RenderObjectEntry& ahead = loop.entries[size_t(loop.items[i + kMaterialsAhead].entryIndex)];
                if (const RenderNodeMaterial* materials = queue.GetNode(ahead.nodeIndex).materials)
                    PrefetchForRead(materials + (ahead.materialSlot2 >> 1), sizeof(RenderNodeMaterial));
            }
            const ForwardRenderItem& item = loop.items[i];
            const RenderObjectEntry& entry = loop.entries[size_t(item.entryIndex)];
            const RenderNode& node = queue.GetNode(entry.nodeIndex);
            if (entry.queue > reached)
            {
                batcher.Flush();
                cursor = RunCustomNodes(queue, cursor, entry.queue, true);
                reached = entry.queue;
            }
            if (item.pass->kind == kPassGrab)
            {
                batcher.Flush();
                loop.grabs.Apply(item.pass->grabTexture, passContext);
                // The passes after it read the grabbed texture: none joins the one before.
                previous = DrawState();
                continue;
            }
            const ForwardLightsBlock& block = loop.lights.Get(item.entryIndex);
            DrawState state;
            state.material = node.materials[entry.materialSlot2 >> 1].sharedData;
            state.shader = entry.shader;
            state.pass = item.pass;
            state.lights = &block;
            state.word = uint32_t(loop.subShaders[size_t(item.entryIndex)]) & 0x7FFFu;
            if ((node.transformType & kNegativeScaleBit) != 0)
                state.word |= 1u << 15;
            if (node.lodFade > 0.0f)
                state.word |= 1u << 16;
            // The pass is applied again when the procedural-instancing ask changes.
            if ((node.drawFlags & kRenderNodeProceduralInstancing) != 0)
                state.word |= 1u << 18;
            if (loop.shadows.anyShadows && (node.rendererFlags & BaseRenderer::kReceiveShadowsBit) != 0 && loop.shadowCullData != nullptr &&
                IsShadowReceiverInRange(*loop.shadowCullData, node.worldAABB))
                state.word |= kReceivesShadowsBit;
            CustomPropertiesOf(node, entry.materialSlot2 >> 1, state);
            state.valid = true;
            const int32_t mode = item.GetLightMode();
            const bool add = mode == kLightModeForwardAdd;
            bool setup = add || previousWasAdd || !state.SameDraw(previous) || NodeLightmapWord(node) != previousLightmaps;
            // A new probe pair binds other textures: the pass is applied again.
            if (snapshot != nullptr)
            {
                if (reflectionsAtDefault && NodeTakesDefaultReflectionProbes(node, entry.nodeIndex, reflectionListEnd))
                    reflection = &snapshot->defaultReflectionProbes;
                else
                {
                    reflection = &GetNodeReflectionProbeData(*snapshot, node, entry.nodeIndex, blended);
                    setup = setup || reflections.Differs(*reflection);
                }
            }
            // Instanced, each instance carries its own sheet's values: only a sheet of other
            // properties needs the pass again.
            if (!setup && (batcher.IsPassInstanced() ? state.customLayoutHash != previous.customLayoutHash : !SameCustomProperties(state, previous)))
                setup = true;
            if (setup)
            {
                batcher.Flush();
                if (snapshot != nullptr)
                {
                    reflections.Set(*reflection);
                    reflectionsAtDefault = reflection == &snapshot->defaultReflectionProbes;
                }
                ApplyDrawFlags(device, passContext, state.word);
                if (LightmapWord(node) != previousLightmaps)
                {
                    SetupLightmaps(device, loop.lightmaps, LightmapIndices { node.lightmapIndex, node.lightmapIndexDynamic }, passContext.m_Keywords, false);
                    previousLightmaps = LightmapWord(node);
                }
                // A lightmapped object's main light brings its baked shadow mask; the keywords
                // go again for the next object that has none.
                const bool bakedShadowMask = mode == kLightModeForwardBase && node.lightmapIndex < kLightmapIndexNone && block.mainLight != nullptr;
                if (bakedShadowMask)
                    SetupObjectBakedShadowMask(device, loop.shadowMaskMixing, *block.mainLight->light, loop.lightmaps, node.lightmapIndex, passContext);
                else if (shadowMaskKeywords)
                    ClearShadowMaskKeywords(passContext.m_Keywords);
                shadowMaskKeywords = bakedShadowMask;
            }
            lightmapST.Set(node);
            lodFade.Set(node.lodFade);
            sh.Set(mode == kLightModeForwardBase ? block.sh : kDefaultSHShaderConstants, false);
            previous = state;
            previousWasAdd = add;
            if (state.material == nullptr)
                continue;
            if (add)
            {
                DrawAdditionalLights(loop, batcher, passContext, block, *state.material, entry, *item.pass, (state.word & kReceivesShadowsBit) != 0);
                continue;
            }
            if (setup)
            {
                if (mode == kLightModeVertex || mode == kLightModeVertexLM)
                {
                    // The lights go in view space: the world matrix is each draw's own.
                    device.SetWorldMatrix(Matrix4x4f::identity);
                    SetupVertexLightsFromBlock(block, passContext.m_Keywords);
                }
                else if (mode == kLightModeForwardBase)
                {
                    SetupForwardBaseLights(block, passContext, loop.spotTexture, loop.pointTexture);
                    // The main shadowed light's map (its screen-space mask when collected), or
                    // an additional shadowed light's.
                    if ((state.word & kReceivesShadowsBit) == 0 || !ApplyForwardLightShadows(loop.shadows, block.mainLight, passContext, loop.shadowCullData))
                        ClearShadowKeywords(passContext.m_Keywords);
                }
                else if (mode == kLightModeAlways)
                {
                    SetupVertexLights(0, nullptr, passContext.m_Keywords);
                }
                if (!batcher.ApplyPass(passContext, *state.material, entry.shader, *item.pass, (item.packed & ForwardRenderItem::kSeveralPasses) != 0,
                                       node.drawFlags))
                    continue;
            }
            batcher.Add(RenderNodeBatcher::DrawEntry{ entry.nodeIndex, int32_t(entry.subMeshIndex) });
        }
        batcher.Finish();
        if (scratch.lastJob)
            RunCustomNodes(queue, cursor, scratch.endQueue, false);
        device.EndProfileEvent();
    }

    void StartRenderJobs(ForwardLoop& loop)
    {
        GfxDevice& device = GetGfxDevice();
        const size_t n = loop.items.size();
        const size_t jobCount = loop.grabPass ? 1 : size_t(std::max(1, device.GetRenderJobCount()));
        const size_t perJob = std::max(size_t(std::max(1, device.GetMinRenderJobSize())), n / jobCount + 1);
        const RenderNodeQueue& queue = *loop.context.queue;
        const uint32_t firstCustom = queue.GetNodeCount();
        const int32_t firstQueue = loop.opaque ? 0 : kLastOpaqueRenderQueue + 1;
        const int32_t endQueue = loop.opaque ? kLastOpaqueRenderQueue + 1 : kRenderQueueTransparentEnd;
        dynamic_array<RenderJobScratch> scratches(kMemTempAlloc);
        for (size_t first = 0; first < n || scratches.empty(); first += perJob)
        {
            RenderJobScratch scratch;
            scratch.first = first;
            scratch.end = std::min(n, first + perJob);
            scratch.customCursor = firstCustom;
            scratch.reachedQueue = firstQueue;
            scratch.endQueue = endQueue;
            scratch.lastJob = false;
            scratches.push_back(scratch);
            if (n == 0)
                break;
        }
        scratches.back().lastJob = true;
        // Where each job starts among the custom nodes: the queue and the custom node the items
        // before it reached.
        if (scratches.size() > 1 && queue.GetProjectorNodeCount() > 0)
        {
            const uint32_t customEnd = firstCustom + queue.GetProjectorNodeCount();
            int32_t reached = firstQueue;
            uint32_t cursor = firstCustom;
            size_t next = 0;
            for (size_t i = 0; i < n && next < scratches.size(); ++i)
            {
                if (i == scratches[next].first)
                {
                    scratches[next].reachedQueue = reached;
                    scratches[next].customCursor = cursor;
                    ++next;
                }
                const int32_t itemQueue = loop.entries[size_t(loop.items[i].entryIndex)].queue;
                if (itemQueue > reached)
                {
                    while (cursor < customEnd && int32_t(queue.GetNode(cursor).layer) <= itemQueue)
                        ++cursor;
                    reached = itemQueue;
                }
            }
        }
        // The device records one job at a time on this thread.
        for (RenderJobScratch& scratch : scratches)
            RenderJob(loop, scratch);
    }
}

bool ForwardPassApplies(bool softVegetation, const ShaderPass& pass, bool lightmapped, bool vertexLit, bool hasAdditionalLights,
                        const SharedMaterialData& material)
{
    if (!IsPassAllowedByQuality(pass, softVegetation))
        return false;
    const int32_t mode = pass.lightModeIndex;
    if (vertexLit)
    {
        if (mode == kLightModeVertex && lightmapped)
            return false;
        if (mode == kLightModeVertexLM && !lightmapped)
            return false;
        if (mode != kLightModeAlways && mode != kLightModeVertex && mode != kLightModeVertexLM)
            return false;
    }
    else
    {
        if (mode != kLightModeAlways && mode != kLightModeForwardBase && mode != kLightModeForwardAdd)
            return false;
        if (mode == kLightModeForwardAdd && !hasAdditionalLights)
            return false;
    }
    const int32_t tag = ForwardDetail::LightModeTagValue(pass);
    for (int32_t disabled : material.m_DisabledPasses)
        if (disabled == tag)
            return false;
    return true;
}

bool CompareForwardOpaque(const ForwardCompareData& data, const ForwardRenderItem& a, const ForwardRenderItem& b)
{
    return ForwardDetail::OpaqueLess(data, a, b);
}

bool CompareForwardAlpha(const ForwardCompareData& data, const ForwardRenderItem& a, const ForwardRenderItem& b)
{
    return ForwardDetail::AlphaLess(data, a, b);
}

bool ForwardItemsInOrder(const ForwardCompareData& data, const ForwardRenderItem* items, size_t count, bool opaque)
{
    return opaque ? ForwardDetail::ItemsInOrder(data, items, count, ForwardDetail::OpaqueOrder())
                  : ForwardDetail::ItemsInOrder(data, items, count, ForwardDetail::AlphaOrder());
}

void PrepareForwardRenderItems(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& entries, dynamic_array<ForwardRenderItem>& items,
                               ForwardLightsBuffer& lights, ForwardShadows* shadows, GrabPassSet* grabs, dynamic_array<int16_t>* subShaders)
{
    const RenderNodeQueue& queue = *context.queue;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool softVegetation = quality != nullptr && quality->GetCurrent().softVegetation;
    const bool lightingOff = ForwardDetail::LightingOff(context.cullResults);
    ProbeSamplingContext probes;
    probes.Init(GetLightmapSettingsPtr(), GetRenderSettings());
    ForwardLightSettings settings;
    settings.probeContext = &probes;
    settings.maxAdditionalLights = lightingOff || quality == nullptr ? 0 : quality->GetCurrent().pixelLightCount;

    // The lights and lists the cull made for this queue's nodes; none without them.
    ActiveLights noLights;
    const ActiveLights* activeLights = &noLights;
    const PerObjectLightCullingOutput* perObject = nullptr;
    if (RenderSceneSnapshot* snapshot = context.snapshot; snapshot != nullptr && !lightingOff)
    {
        SyncFence(snapshot->perObjectLights.fence);
        SyncFence(snapshot->perObjectReflectionProbes.fence);
        activeLights = &snapshot->activeLights;
        if (snapshot->perObjectLights.nodeLightOffsets.size() == size_t(queue.GetNodeCount()) + 1)
            perObject = &snapshot->perObjectLights;
    }

    lights.offsets.resize_initialized(entries.size(), ForwardLightsBuffer::kNoBlock);
    int16_t unusedSubShader = 0;
    if (subShaders != nullptr)
        subShaders->resize_initialized(entries.size(), int16_t(-1));
    lights.blocks.reserve(lights.blocks.size() + entries.size() * sizeof(ForwardLightsBlock));
    // Unlit runs (sprites, most 2-D scenes) share one block instead of building one each.
    ForwardLightsBlockReuse reuse;
    ForwardDetail::ApplyingPasses passes;
    ForwardDetail::PreparedEntryRun run;
    constexpr size_t kNodeAhead = 32;
    constexpr size_t kMaterialsAhead = 16;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // The entries' nodes fill more than the core's cache: the words read here (the lightmap
        // words to the layer) are asked for a few entries ahead, the list a little later.
        constexpr size_t kLitSpan = offsetof(RenderNode, layer) + sizeof(RenderNode::layer) - offsetof(RenderNode, lightmapIndex);
        if (i + kNodeAhead < entries.size())
            PrefetchLines<kLitSpan>(&queue.GetNode(entries[i + kNodeAhead].nodeIndex).lightmapIndex);
        if (i + kMaterialsAhead < entries.size())
        {
            const RenderObjectEntry& ahead = entries[i + kMaterialsAhead];
            if (const RenderNodeMaterial* materials = queue.GetNode(ahead.nodeIndex).materials)
                PrefetchForRead(materials + (ahead.materialSlot2 >> 1), sizeof(RenderNodeMaterial));
        }
        const RenderObjectEntry& entry = entries[i];
        int16_t& pickedSubShader = subShaders != nullptr ? (*subShaders)[i] : unusedSubShader;
        const RenderNode& node = queue.GetNode(entry.nodeIndex);
        const SharedMaterialData* material = node.materials[entry.materialSlot2 >> 1].sharedData;

        // The node's list; the sign bit of its start asks to leave out lights kept only for
        // being near the view.
        const LightCandidate* list = nullptr;
        int count = 0;
        bool exclude = false;
        if (perObject != nullptr)
        {
            const uint32_t start = uint32_t(perObject->nodeLightOffsets[entry.nodeIndex]);
            const uint32_t first = start & PerObjectLightCullingOutput::kOffsetMask;
            const uint32_t end = uint32_t(perObject->nodeLightOffsets[size_t(entry.nodeIndex) + 1]) & PerObjectLightCullingOutput::kOffsetMask;
            exclude = (start & PerObjectLightCullingOutput::kOffScreenBit) != 0;
            if (first < end && end <= perObject->lightCandidates.size())
            {
                list = perObject->lightCandidates.data() + first;
                count = int(end - first);
            }
        }
        const bool runnable = count == 0 && shadows == nullptr;
        if (runnable && run.Repeats(entry, node, material))
        {
            run.Repeat(items, int32_t(i), lights.offsets[i], pickedSubShader);
            continue;
        }
        const ShaderImpl* impl = entry.shader->GetShaderImpl();
        if (impl == nullptr || material == nullptr)
            continue;
        const bool lightmapped = node.lightmapIndex < ForwardDetail::kNoLightmap;
        uint8_t flags = lightmapped ? kForwardLightsLightmapped : 0;
        flags |= uint8_t((GetLightProbeMode(probes, node, false) & 7) << kForwardLightsProbeModeShift);
        int32_t subShader = entry.subShaderIndex;
        if (subShader == -1)
            subShader = impl->pathSubShader[ForwardDetail::kPathForward];
        bool vertexLit = false;
        if (lightingOff || subShader == -1)
        {
            subShader = impl->pathSubShader[lightmapped ? ForwardDetail::kPathVertexLitLightmapped : ForwardDetail::kPathVertexLit];
            vertexLit = true;
            flags |= kForwardLightsVertexLit;
            if (subShader == -1)
                continue;
        }
        if (size_t(subShader) >= impl->subShaders.size())
            continue;
        pickedSubShader = int16_t(subShader);
        const SubShader& sub = *impl->subShaders[size_t(subShader)];
        if (!vertexLit)
        {
            if (!sub.hasForwardAddPass)
                flags |= kForwardLightsNoAdditional;
            if (sub.forwardBaseOnlyDirectional)
                flags |= kForwardLightsOnlyDirectional;
        }

        // The shadow-mask distance fade waits for lighting data that asks for it; a node
        // lit through a proxy volume takes its occlusion from the volume.
        const uint32_t probeUsage = (node.rendererFlags >> BaseRenderer::kLightProbeShift) & 7;
        const float fade = probeUsage == ForwardDetail::kLightProbeUsageProxyVolume ? 1.0f : 0.0f;
        settings.flags = flags;
        lights.offsets[i] = BuildForwardLightsBlock(lights.blocks, list, count, *activeLights, node, RenderNode::CustomPropertiesFor(node, int32_t(entry.subMeshIndex)),
                                                    exclude, settings, fade, &reuse);
        const bool hasAdditionalLights = lights.Get(int32_t(i)).additionalLightCount > 0;
        if (shadows != nullptr)
            AddObjectShadowReceivers(*shadows, lights.Get(int32_t(i)), node, sub.forwardAddShadows, context.cullResults->shadowCullData, context.worldToCamera);

        const uint64_t applying = passes.Applying(softVegetation, sub, lightmapped, vertexLit, hasAdditionalLights, *material);
        const auto applies = [&](size_t j) {
            return j < ForwardDetail::ApplyingPasses::kMaskedPasses
                ? (applying & (uint64_t(1) << j)) != 0
                : ForwardPassApplies(softVegetation, *sub.passes[j], lightmapped, vertexLit, hasAdditionalLights, *material);
        };
        int accepted = 0;
        for (size_t j = 0; j < sub.passes.size() && accepted < 2; ++j)
            accepted += applies(j) ? 1 : 0;
        bool first = true;
        bool grabbing = false;
        const size_t firstItem = items.size();
        for (size_t j = 0; j < sub.passes.size(); ++j)
        {
            ShaderPass& pass = *sub.passes[j];
            if (!applies(j))
                continue;
            ForwardRenderItem item;
            item.pass = &pass;
            item.entryIndex = int32_t(i);
            item.packed = (uint32_t(j) & ForwardRenderItem::kPassIndexMask) | (uint32_t(pass.lightModeIndex & 0xFF) << ForwardRenderItem::kLightModeShift);
            if (first)
                item.packed |= ForwardRenderItem::kFirstPass;
            if (accepted >= 2)
                item.packed |= ForwardRenderItem::kSeveralPasses;
            // A grab pass is an item only once its grab is recorded: it takes the pixels when drawn.
            if (pass.kind == kPassGrab)
            {
                grabbing = true;
                if (grabs != nullptr && context.camera != nullptr && grabs->Grab(pass.grabTexture, GetGrabPassCamera(*context.camera)))
                    items.push_back(item);
                continue;
            }
            first = false;
            items.push_back(item);
        }
        // The block is the shared one when the reuse record holds its offset (a block of the
        // entry's own is appended after every one before it).
        if (runnable && !grabbing && reuse.offset == lights.offsets[i])
            run.Start(entry, int16_t(subShader), node, material, lights.offsets[i], firstItem, items.size() - firstItem);
        else
            run.Stop();
    }
}

ParticleRenderPassContext MakeParticleRenderPassContext(Camera& camera, const Matrix4x4f& worldToCamera)
{
    ParticleRenderPassContext pass;
    pass.viewMatrix = worldToCamera;
    // Camera space looks down -z: depth in front is the negated third row.
    pass.depthMatrix = worldToCamera;
    for (int column = 0; column < 4; ++column)
        pass.depthMatrix.Get(2, column) = -worldToCamera.Get(2, column);
    if (Transform* transform = camera.GetGameObjectPtr() != nullptr ? camera.GetGameObject().GetTransformPtr() : nullptr)
        pass.cameraRotation = transform->GetRotation();
    pass.cameraPosition = camera.GetPosition();
    pass.cameraVelocity = camera.GetVelocity();
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    pass.sizeScale = projection.Get(1, 1) != 0.0f ? 2.0f / projection.Get(1, 1) : 0.0f;
    pass.depthDivisor = projection.Get(3, 2);
    pass.orthographic = camera.GetOrthographic();
    return pass;
}

void ScheduleParticleGeometry(RenderLoopContext& context)
{
    if (context.queue == nullptr || context.camera == nullptr || !context.particleNodesListed)
        return;
    const RenderNodeQueue& queue = *context.queue;
    dynamic_array<uint32_t> nodes(kMemTempAlloc);
    // A node is listed once for each material it draws with: each joins once.
    dynamic_array<uint8_t> listed(kMemTempAlloc);
    for (const dynamic_array<RenderObjectEntry>* list : {&context.opaque, &context.transparent})
        for (const RenderObjectEntry& entry : *list)
        {
            if (entry.nodeIndex >= queue.GetNodeCount() || queue.GetNode(entry.nodeIndex).particleValue == 0)
                continue;
            if (listed.empty())
                listed.resize_initialized(queue.GetNodeCount(), 0);
            if (listed[entry.nodeIndex] != 0)
                continue;
            listed[entry.nodeIndex] = 1;
            nodes.push_back(entry.nodeIndex);
        }
    if (nodes.empty())
        return;
    const ParticleRenderPassContext pass = MakeParticleRenderPassContext(*context.camera, context.worldToCamera);
    GlobalCallbacks::Get().ParticleGeometry().Invoke(*context.queue, nodes.data(), int(nodes.size()), pass);
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectEntry>& entries, bool opaque, bool insideDeferred,
                               bool clearFirst, uint32_t renderSetupFlags)
{
    ForwardDetail::ForwardLoop loop(context, entries, opaque);
    loop.items.reserve(loop.entries.size());
    if (!ForwardDetail::LightingOff(context.cullResults))
    {
        InitForwardShadows(loop.shadows, opaque);
        loop.shadowCullData = context.cullResults->shadowCullData;
    }
    PrepareForwardRenderItems(context, loop.entries, loop.items, loop.lights, loop.shadows.mainLightShadows ? &loop.shadows : nullptr, &loop.grabs,
                              &loop.subShaders);
    // Grabs read what the items before them drew: one job draws them all, in order.
    for (const ForwardRenderItem& item : loop.items)
        loop.grabPass = loop.grabPass || item.pass->kind == kPassGrab;
    Camera& camera = *context.camera;
    // A script the shadow-map services run may destroy the camera: nothing is drawn then.
    if ((loop.shadows.main.light != nullptr || !loop.shadows.additional.empty()) && !PrepareLightShadows(loop.shadows, camera, *context.cullResults))
        return;
    ForwardCompareData data{ nullptr, loop.entries.data(), context.queue, opaque };
    if (opaque)
        ForwardDetail::SortItems(data, loop.items, ForwardDetail::OpaqueOrder());
    else
        ForwardDetail::SortItems(data, loop.items, ForwardDetail::AlphaOrder());

    GfxDevice& device = GetGfxDevice();
    const ProfilerMarker& marker = opaque ? ForwardDetail::s_OpaqueRenderMarker : ForwardDetail::s_AlphaRenderMarker;
    ProfilerMarkerScope markerScope(marker);
    device.BeginProfileEvent(marker.name);
    ShaderPassContext& passContext = GetDefaultPassContext();
    RenderSettings* settings = GetRenderSettings();
    loop.spotTexture = settings != nullptr ? settings->GetSpotCookie() : nullptr;
    loop.pointTexture = GetAttenuationTexture();
    if (!RenderShadowMaps(loop.shadows, camera, passContext, renderSetupFlags, loop.shadowCullData, loop.spotTexture, loop.pointTexture))
    {
        device.EndProfileEvent();
        return;
    }
    SetCameraViewKeepingEyes(device, context.worldToCamera);
    if (clearFirst)
        camera.Clear();
    RenderingEvents& events = camera.GetRenderingEvents();
    events.ExecuteCommandBuffers(opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha, ~0u, passContext, context.queue);
    const BuildSettings* build = GetBuildSettingsPtr();
    loop.dynamicBatching = build != nullptr && build->enableDynamicBatching && !insideDeferred;
    if (settings != nullptr)
        settings->ApplyAmbientShaderGlobals();
    if (LightmapSettings* lightmapSettings = GetLightmapSettingsPtr())
    {
        loop.lightmapSnapshot = lightmapSettings->AcquireSharedData();
        loop.lightmaps = GetLightmapBindingData(loop.lightmapSnapshot);
        SetLightmapDecodeValues(lightmapSettings->GetLightmapDecodeValues(), GetRealtimeLightmapDecodeValues(), passContext);
    }
    const QualitySettings* quality = GetQualitySettingsPtr();
    loop.shadowMaskMixing = quality != nullptr && quality->GetCurrent().shadowmaskMode == 0;
    ForwardDetail::StartRenderJobs(loop);
    SetCameraViewKeepingEyes(device, context.worldToCamera);
    events.ExecuteCommandBuffers(opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha, ~0u, passContext, context.queue);
    ReleaseShadowMaps(loop.shadows);
    device.EndProfileEvent();
}
