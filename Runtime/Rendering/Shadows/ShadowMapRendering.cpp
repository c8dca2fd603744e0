/*
 * Draws one light's shadow casters into a temporary render texture and gives the receivers what
 * they need to read it. RenderShadowMap gets the map, waits for the job's fence, sets the light's
 * shader values and then takes the cascades, the cube faces or the single spot view through
 * RunSplit. RunSplit cuts the caster ranges into scratch jobs, and RenderShadowCasters sorts and
 * draws them one job after another on the calling thread. The device carries state between these
 * steps: a split's matrices and bias must be set before it runs, because RenderShadowCasters reads
 * them back from there.
 */
#include "Runtime/Rendering/Shadows/ShadowMapRendering.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/RenderNodes/BatchRendererGroup.h"
#include "Runtime/Rendering/RenderNodes/InstancedMeshRenderer.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>

namespace ShadowMapRenderingDetail
{
    const ProfilerMarker s_RenderMarker(0, "Shadows.RenderShadowMap");
    const ProfilerMarker s_JobMarker(0, "Shadows.RenderJob");
    const ProfilerMarker s_JobDirectionalMarker(0, "Shadows.RenderJobDir");
    const ProfilerMarker s_JobPointMarker(0, "Shadows.RenderJobPoint");
    const ProfilerMarker s_JobSpotMarker(0, "Shadows.RenderJobSpot");

    enum LightEvent
    {
        kBeforeShadowMap = 0,
        kAfterShadowMap = 1,
        kBeforeShadowMapPass = 4,
        kAfterShadowMapPass = 5,
    };
    constexpr uint32_t kClearAll = 7;
    // Tested against a node's transformType, whereas the two 64-bit constants below are positions
    // in the sort key. ShadowCasterSortKey sets those and RenderShadowCasters reads them again, so
    // both must change together.
    constexpr uint32_t kNegativeScaleBit = 1u << 2;
    constexpr uint64_t kTwoSidedBit = uint64_t(1) << 63;
    constexpr uint64_t kMirroredBit = uint64_t(1) << 39;
    constexpr int kTwoSidedCasting = 2;

    struct Builtins
    {
        int lightPosition = BuiltinVectorParamIndex("_WorldSpaceLightPos0");
        int lightPositionRange = BuiltinVectorParamIndex("_LightPositionRange");
        int lightProjectionParams = BuiltinVectorParamIndex("_LightProjectionParams");
        int lightShadowBias = BuiltinVectorParamIndex("trelm_LightShadowBias");
    };

    const Builtins& GetBuiltins()
    {
        // The names are looked up once, on the first call, instead of during static
        // initialisation.
        static const Builtins builtins;
        return builtins;
    }

    // The OpenGL convention: clip depth from -1 to 1.
    float ClipDepthScale(const GfxDevice& device)
    {
        // The range from -1 to 1 is twice as long as the one from 0 to 1, so an equal push in
        // depth needs twice the bias: 0.05 becomes 0.1. Spot and point lights use this factor; a
        // cascade takes its scale from its projection matrix.
        const GfxDeviceRenderer renderer = device.GetRenderer();
        return renderer == GfxDeviceRenderer::kOpenGLES20 || renderer == GfxDeviceRenderer::kOpenGLES3x || renderer == GfxDeviceRenderer::kOpenGLCore ? 2.0f
                                                                                                                                                      : 1.0f;
    }

    bool SoftShadowsOn(const ShadowMapJobHeader& header)
    {
        // The light asking for soft shadows is not enough: cascades, both shadow flags, the
        // quality level and a positive distance must agree. The result widens the normal bias of
        // the cascades in RenderShadowMap.
        return header.shadowType == 2 && header.useCascadedShadowMaps && header.hasShadows && header.hasSoftShadows && header.qualityShadows == 2 &&
            header.shadowDistance > 0.0f;
    }

    // The split's jobs: one per started block of items, never more than the device runs at
    // once; the last takes the rest.
    void MakeSplitJobs(const ShadowMapJobHeader& header, int split, const ShaderPassContext& passContext, BatchRendererGroupCullingPass* groups,
                       dynamic_array<ShadowMapJobHeaderScratch*>& jobs)
    {
        const int32_t items = int32_t(header.casterRanges.size());
        const int32_t limit = std::max(GetGfxDevice().GetRenderJobCount(), 1);
        // Rounds up, so a partly filled block still gets a job. Without ranges the quotient is 0
        // and the outer max still makes one job, which draws nothing but reports zero casters to
        // the device.
        const int32_t count = std::max(1, std::min(limit, (items + kShadowItemsPerJob - 1) / kShadowItemsPerJob));
        const BuildSettings* build = GetBuildSettingsPtr();
        int32_t first = 0;
        for (int32_t j = 0; j < count; ++j)
        {
            ShadowMapJobHeaderScratch* scratch = ShadowMapJobHeaderScratch::Create();
            scratch->split = split;
            scratch->firstRange = first;
            // The division rounds down and the last job takes the remainder. Ten ranges over three
            // jobs give 3, 3 and 4, starting at 0, 3 and 6, so no range is skipped or drawn twice.
            scratch->rangeCount = j + 1 < count ? items / count : items - first;
            scratch->dynamicBatching = build != nullptr && build->enableDynamicBatching;
            scratch->passContext.CopyFrom(passContext);
            if (groups != nullptr)
            {
                // Each scratch holds its own reference to the cull result, apart from the one the
                // caller has and releases after the split.
                groups->AddRef();
                scratch->batchGroupResult = groups;
            }
            first += scratch->rangeCount;
            jobs.push_back(scratch);
        }
    }

    const ProfilerMarker& JobMarkerOf(int lightType)
    {
        return lightType == kLightDirectional ? s_JobDirectionalMarker : (lightType == kLightPoint ? s_JobPointMarker : s_JobSpotMarker);
    }

    // The split's own cull of the batch renderer groups with its caster planes, the callbacks'
    // work completed; null without groups. The callbacks may destroy objects.
    BatchRendererGroupCullingPass* CullGroupsForSplit(const ShadowMapJobHeader& header, int split)
    {
        // Returning here also means that no culling callback runs for the split. Callers treat
        // null as "no cull result" and have nothing to release.
        if (!BatchRendererGroup::HasGroups())
            return nullptr;
        const ShadowSplitCullingPlanes& planes = header.cameraData.splitCullingPlanes[split];
        BatchRendererGroupCullingPass* pass = BatchRendererGroup::CullAll(planes.planeCount, planes.planes, header.lodParameters, header.sceneCullingMask);
        if (pass != nullptr)
            pass->SyncFences();
        return pass;
    }

    void RunSplit(ShadowMapJobHeader& header, int split, uint32_t passMask, const ShaderPassContext& passContext, ShaderPassContext& loopContext,
                  BatchRendererGroupCullingPass* groups)
    {
        const RenderingEvents& events = header.light->m_CommandBuffers;
        // Runs before the scratch jobs are made. RenderShadowMap passes the same context for both
        // parameters, so whatever these buffers change in it is part of the copy each job takes.
        events.ExecuteCommandBuffers(kBeforeShadowMapPass, passMask, loopContext, nullptr);
        dynamic_array<ShadowMapJobHeaderScratch*> jobs(kMemTempAlloc);
        MakeSplitJobs(header, split, passContext, groups, jobs);
        for (ShadowMapJobHeaderScratch* job : jobs)
        {
            ProfilerMarkerScope marker(s_JobMarker);
            ProfilerMarkerScope kind(JobMarkerOf(header.lightType));
            ShadowMaps::RenderShadowCasters(header, *job);
            job->Reset();
            job->Release();
        }
        events.ExecuteCommandBuffers(kAfterShadowMapPass, passMask, loopContext, nullptr);
    }

    // The projection first: the view's setter multiplies the two. Billboards face the light's
    // view while its casters draw.
    void LoadSplitMatrices(GfxDevice& device, const ShadowMapSplit& split, BillboardStateSave& billboards)
    {
        device.SetProjectionMatrix(split.projection);
        device.SetViewMatrix(split.worldToLight);
        Matrix4x4f lightToWorld;
        // The billboards need the light's position in world space, which is the translation of the
        // inverted view matrix.
        Matrix4x4f::Invert_Full(split.worldToLight, lightToWorld);
        billboards.SetCameraParams(BillboardsFaceCameraPosition(), split.worldToLight, lightToWorld.GetPosition());
    }

    // The camera's billboard values back once the shadow map is done, whichever way it ends.
    struct RestoreBillboardsOnExit
    {
        BillboardStateSave& state;
        ~RestoreBillboardsOnExit() { state.Restore(); }
    };

    // Single-pass stereo off while shadows render, and back from the device's mode after.
    struct MonoWhileRendering
    {
        // Must exist before a split runs, since the scratch jobs copy the pass context: a copy
        // made earlier would still carry the stereo keyword. The keyword set is held by reference
        // and has to outlive this object.
        explicit MonoWhileRendering(ShaderKeywordSet& keywords) : keywords(keywords)
        {
            GfxDevice& device = GetGfxDevice();
            mode = device.GetStereoMode();
            if (mode == 0)
                return;
            device.SetStereoMode(0);
            if (const ShaderGlobalKeywordMap* map = GetShaderGlobalKeywordMap())
            {
                // A negative result means the map does not know the name. The keyword then stays
                // below 0, as it does without a map, and the destructor leaves the keyword set
                // alone.
                keyword = map->Find(mode == 1 ? "TRELM_SINGLE_PASS_STEREO" : (mode == 2 ? "STEREO_INSTANCING_ON" : "STEREO_MULTIVIEW_ON"));
                if (keyword >= 0)
                    keywords.Disable(keyword);
            }
        }
        ~MonoWhileRendering()
        {
            if (mode == 0)
                return;
            GetGfxDevice().SetStereoMode(mode);
            if (keyword >= 0)
                keywords.Enable(keyword);
        }
        ShaderKeywordSet& keywords;
        int mode = 0;
        int32_t keyword = -1;
    };
}

// Builds the 64-bit draw order, most significant first: bit 63 two-sided casting, bits 40 to 61
// shader, bit 39 mirrored, bits 24 to 38 the node's sort key, and below those the sub-mesh or
// depth. The costliest state changes sit highest, so sorted items change them least often.
// RenderShadowCasters takes the key apart again with the same shifts.
uint64_t ShadowCasterSortKey(const ShadowMapJobHeader& header, const ShadowCasterRange& range, const ShadowCasterEntry& entry)
{
    using namespace ShadowMapRenderingDetail;
    const RenderNode& node = header.nodes.GetNode(uint32_t(range.nodeIndex));
    uint64_t key = 0;
    // Nodes with sub-meshes of their own are ordered by the first one, which puts equal ones side
    // by side. The others are ordered by sub-mesh and then by the depth of their bounds' centre.
    if (node.subMeshCount != 0)
        key = node.firstSubMesh;
    else
    {
        const Vector3f c = node.worldAABB.GetCenter();
        const float* m = header.cameraData.worldToClip.m_Data;
        const float z = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
        const float w = m[3] * c.x + m[7] * c.y + m[11] * c.z + m[15];
        // The guard keeps a centre with w of 0 from dividing by zero; it counts as depth 0. After
        // clamping, the depth fills 14 bits: 0.5 becomes 8191 and anything from 1 up becomes
        // 16383, so it cannot run into the sub-mesh at bit 16.
        const float depth = w != 0.0f ? z / w : 0.0f;
        // NaN goes to 0 with the near side.
        key = uint64_t((depth > 0.0f ? std::min(depth, 1.0f) : 0.0f) * 16383.0f);
        key |= uint64_t(uint32_t(entry.subMesh) & 0xFFu) << 16;
    }
    key |= uint64_t(node.sortKey & 0x7FFFu) << 24;
    if ((node.transformType & kNegativeScaleBit) != 0)
        key |= kMirroredBit;
    // Only the low 22 bits of the ID fit, so two shaders may share a value. That affects just the
    // order: the draw loop compares the shader pointers themselves before it reuses an applied
    // pass.
    const uint32_t shaderID = entry.shader != nullptr ? uint32_t(entry.shader->GetInstanceID()) & 0x3FFFFFu : 0u;
    key |= uint64_t(shaderID) << 40;
    if (((node.rendererFlags >> BaseRenderer::kCastShadowsShift) & 3u) == uint32_t(kTwoSidedCasting))
        key |= kTwoSidedBit;
    return key;
}

ShadowMapJobHeaderScratch* ShadowMapJobHeaderScratch::Create()
{
    // The memory label has to be the one Release deletes with.
    return TRELM_NEW(ShadowMapJobHeaderScratch, kMemTempJobAlloc)();
}

ShadowMapJobHeaderScratch::~ShadowMapJobHeaderScratch()
{
    // Gives back the reference MakeSplitJobs took, if the scratch still holds one.
    if (batchGroupResult != nullptr)
        BatchRendererGroupCullingPass::Release(batchGroupResult);
}

void ShadowMapJobHeaderScratch::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes the other holders' writes visible before the object is
    // deleted.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TRELM_DELETE(this, kMemTempJobAlloc);
}

// Draws the casters of one scratch job into the target, viewport and matrices already on the
// device. Returns how many items passed the split mask, including those whose pass could not be
// applied.
int ShadowMaps::RenderShadowCasters(const ShadowMapJobHeader& header, const ShadowMapJobHeaderScratch& scratch)
{
    using namespace ShadowMapRenderingDetail;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    // One bit per split in an 8-bit mask, which has room for the six faces of a cube: split 2
    // tests bit value 4.
    const uint8_t bit = uint8_t(1u << scratch.split);
    dynamic_array<ShadowCasterItem> items(kMemTempJobAlloc);
    const int32_t end = std::min(scratch.firstRange + scratch.rangeCount, int32_t(header.casterRanges.size()));
    for (int32_t r = std::max(scratch.firstRange, 0); r < end; ++r)
    {
        // A range outside this split is dropped before its entries get a key, so it costs no
        // sorting.
        if ((header.splitMasks[size_t(r)] & bit) == 0)
            continue;
        const ShadowCasterRange& range = header.casterRanges[size_t(r)];
        for (int32_t e = range.firstEntry; e < range.endEntry; ++e)
            items.push_back(ShadowCasterItem{ ShadowCasterSortKey(header, range, header.casterEntries[size_t(e)]), r, e });
    }
    // Equal keys may come out in either order, so nothing below may rely on the order of items
    // whose keys match.
    std::sort(items.begin(), items.end(), [](const ShadowCasterItem& a, const ShadowCasterItem& b) { return a.key < b.key; });
    device.CountShadowCasters(items.size());
    // Nothing on the device has been changed yet, so this way out has nothing to put back.
    if (items.empty())
        return 0;

    ShaderPassContext passContext;
    passContext.CopyFrom(scratch.passContext);
    RenderNodeBatcher batcher(device, header.nodes, scratch.dynamicBatching, true, false);
    const Builtins& builtins = GetBuiltins();
    // RenderShadowMap set this bias for the split. It is read back here so that flat casters can
    // drop the normal part, its z, and the full value can return afterwards.
    const Vector4f bias = device.GetBuiltinState().vectors[builtins.lightShadowBias];
    const Vector4f noNormalBias(bias.x, bias.y, 0.0f, bias.w);
    bool withoutNormalBias = false;
    // Real values of high use 25 bits, so all ones differs from each of them, also in the
    // two-sided bit. The first item therefore sets the cull mode and the transform sign whatever
    // the device held before.
    uint64_t previousHigh = ~uint64_t(0);
    const SharedMaterialData* previousMaterial = nullptr;
    const Shader* previousShader = nullptr;
    int32_t previousPass = -1;
    uint32_t previousProcedural = 0;
    bool applied = false;
    for (const ShadowCasterItem& item : items)
    {
        const ShadowCasterRange& range = header.casterRanges[size_t(item.range)];
        const ShadowCasterEntry& entry = header.casterEntries[size_t(item.entry)];
        const RenderNode& node = header.nodes.GetNode(uint32_t(range.nodeIndex));
        const uint32_t type = node.rendererFlags & BaseRenderer::kTypeMask;
        // Trails, lines and particles are flat: the normal offset would move them sideways.
        const bool flat = type == kRendererTrail || type == kRendererLine || type == kRendererParticleSystem;
        // Keeps the mirrored bit as bit 0, the shader above it and two-sided as bit 24. The node's
        // sort key and the depth are shifted out, because they need no change of device state.
        const uint64_t high = item.key >> 39;
        const SharedMaterialData* material = node.materials[entry.materialSlot].sharedData;
        if (high != previousHigh || flat != withoutNormalBias)
        {
            // What has been added so far belongs to the old bias, cull mode and sign, so it must
            // be flushed before any of them changes. Clearing applied then makes the next check
            // apply the pass again under the new state.
            batcher.Flush();
            applied = false;
            if (flat != withoutNormalBias)
            {
                device.SetBuiltinVector(builtins.lightShadowBias, flat ? noNormalBias : bias);
                withoutNormalBias = flat;
            }
            // Shifting by 24 leaves just the two-sided bit. It is the top bit of the sort key, so
            // after the first item it changes at most once in the whole list.
            if ((high ^ previousHigh) >> 24 != 0)
                device.SetForceCullMode((item.key & kTwoSidedBit) != 0 ? CullMode::Off : CullMode::Unknown);
            SetWorldTransformSign(device, (item.key & kMirroredBit) != 0);
            previousHigh = high;
        }
        // The pass is applied again when the procedural-instancing ask changes.
        const uint32_t procedural = node.drawFlags & kRenderNodeProceduralInstancing;
        if (!applied || material != previousMaterial || entry.shader != previousShader || entry.passIndex != previousPass || procedural != previousProcedural)
        {
            batcher.Flush();
            int32_t passIndex = 0;
            const int32_t subShader = entry.shader->GetActiveSubShaderIndex();
            ShaderPass* pass = entry.shader->GetShadowCasterPass(subShader, passIndex);
            // On failure applied stays false: the item is skipped below and the next one tries
            // again, even with the same material and shader.
            applied = pass != nullptr && batcher.ApplyPass(passContext, *material, const_cast<Shader*>(entry.shader), *pass, false, node.drawFlags);
            previousMaterial = material;
            previousShader = entry.shader;
            previousPass = entry.passIndex;
            previousProcedural = procedural;
        }
        if (!applied)
            continue;
        // A group batch draws the instances the split's own cull found.
        if (type == kRendererBatchRendererGroup && scratch.batchGroupResult != nullptr)
        {
            // The group draws directly instead of through the batcher, so pending entries go out
            // first and the order of the sorted list is kept.
            batcher.Flush();
            DrawInstancedMeshNodeVisibleIn(header.nodes, uint32_t(range.nodeIndex), batcher.GetAppliedChannels(), entry.subMesh, *scratch.batchGroupResult);
        }
        else
        {
            batcher.Add(RenderNodeBatcher::DrawEntry{ uint32_t(range.nodeIndex), entry.subMesh });
        }
    }
    // The last entries must be drawn before the bias, cull mode and sign below are reset, or they
    // would draw with the wrong ones.
    batcher.Finish();
    device.SetBuiltinVector(builtins.lightShadowBias, bias);
    device.SetForceCullMode(CullMode::Unknown);
    SetWorldTransformSign(device, false);
    // The next job of the same split starts from these matrices and the bias, so they go back as
    // found. The projection comes first here too, for the reason given at LoadSplitMatrices.
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    return int(items.size());
}

// Returns the map with the light's casters drawn, or null when no map could be had or a culling
// callback destroyed it. On success the temporary buffer is not released here; on null the
// receiver data is left untouched.
RenderTexture* ShadowMaps::RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext, uint32_t flags)
{
    using namespace ShadowMapRenderingDetail;
    ProfilerMarkerScope marker(s_RenderMarker);
    GfxDevice& device = GetGfxDevice();
    // Only renderers this engine does not have take the header's deeper depth buffer.
    const int32_t depthFormat = 1;
    RenderTexture* map = GetRenderBufferManager().GetTempBuffer(header.width, header.height, depthFormat, int(header.colorFormat),
                                                                header.cube ? uint32_t(kTempBufferCube) : 0u);
    if (map == nullptr)
        return nullptr;
    map->SetName("Shadowmap");
    // Bilinear filtering needs the shadow format and either cascades or the soft shadow type;
    // other maps are read with point filtering. The setting is written just when it differs.
    const bool bilinear = header.colorFormat == kFormatShadowAuto && (header.useCascadedShadowMaps || header.shadowType == 2);
    if (map->GetSettings().m_FilterMode != (bilinear ? TextureSettings::kFilterBilinear : TextureSettings::kFilterPoint))
    {
        map->GetSettingsForWriting().m_FilterMode = bilinear ? TextureSettings::kFilterBilinear : TextureSettings::kFilterPoint;
        map->ApplySettings();
    }
    if (!map->IsCreated() && !map->Create())
    {
        GetRenderBufferManager().ReleaseTempBuffer(map);
        return nullptr;
    }
    // The caster lists and the splits are read after this wait. Size, format, cube flag and shadow
    // type were already used above, so they have to be set before the job's fence completes.
    SyncFence(header.fence);

    const Builtins& builtins = GetBuiltins();
    const float d = ClipDepthScale(device);
    const Vector3f& p = header.position;
    switch (header.lightType)
    {
        // A directional light stores the direction towards it with w of 0, the other kinds a
        // position with w of 1, and shaders tell the two apart by w.
        case kLightDirectional: device.SetBuiltinVector(builtins.lightPosition, Vector4f(-header.forward.x, -header.forward.y, -header.forward.z, 0.0f)); break;
        case kLightPoint:
        {
            device.SetBuiltinVector(builtins.lightPositionRange, Vector4f(p.x, p.y, p.z, header.range > 0.0f ? 1.0f / header.range : 0.0f));
            // The far plane lies slightly beyond the range and the near plane is at most 0.1
            // unless the light asks for more. Range 10 with a near plane of 0.05 gives f 10.1 and
            // n 0.1, so the two terms are -1.01 and -0.101. The depth 1.01 - 0.101 / z then runs
            // from 0 at z = 0.1 to 1 at z = 10.1.
            const float f = header.range * 1.01f;
            const float n = std::max(header.nearPlane, std::min(0.1f, header.range * 0.01f));
            device.SetBuiltinVector(builtins.lightProjectionParams, Vector4f(f / (n - f), f * n / (n - f), header.bias, 0.97f));
            device.SetBuiltinVector(builtins.lightPosition, Vector4f(p.x, p.y, p.z, 1.0f));
            device.SetBuiltinVector(builtins.lightShadowBias, Vector4f(header.bias * d, 0.0f, 0.0f, 0.0f));
            break;
        }
        default: device.SetBuiltinVector(builtins.lightPosition, Vector4f(p.x, p.y, p.z, 1.0f)); break;
    }

    MonoWhileRendering mono(passContext.m_Keywords);
    BillboardStateSave billboards(passContext.m_Keywords, device);
    const RestoreBillboardsOnExit restoreBillboards{ billboards };
    // The cube faces look out from the light with flipped winding; the per-draw mirroring
    // goes on inside the device's user backface mode. The mode before is put back: a cube
    // capture draws its faces in it too.
    const bool point = header.lightType == kLightPoint;
    const bool savedBackface = device.GetBuiltinState().userBackface;
    if (point)
        device.SetUserBackfaceMode(true);
    const uint32_t activation = flags | 12u;
    const RenderingEvents& events = header.light->m_CommandBuffers;
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    uint32_t typeMask = kShadowPassSpot;
    // The groups' culling callbacks may destroy the map: then no split draws into it again.
    const int32_t mapID = map->GetInstanceID();
    bool mapLost = false;
    // Culls the groups for one split and notes whether the map survived. The map is looked up by
    // its ID and just the pointers are compared, since a destroyed map must not be touched. When
    // it is lost, the result is released here because the split will not run.
    const auto cullGroups = [&](int split) {
        BatchRendererGroupCullingPass* groups = CullGroupsForSplit(header, split);
        mapLost = Object::IDToPointer(mapID) != map;
        if (mapLost && groups != nullptr)
        {
            BatchRendererGroupCullingPass::Release(groups);
            groups = nullptr;
        }
        return groups;
    };
    const auto runSplit = [&](int split, uint32_t passMask, BatchRendererGroupCullingPass* groups) {
        RunSplit(header, split, passMask, passContext, passContext, groups);
        // The scratch jobs are gone by now, so this gives back the reference CullGroupsForSplit
        // returned.
        if (groups != nullptr)
            BatchRendererGroupCullingPass::Release(groups);
    };
    if (header.lightType == kLightDirectional)
    {
        typeMask = kShadowPassAllCascades;
        RenderTexture::SetActive(map, 0, -1, 0, activation);
        // All cascades share this one target, so it is cleared once, before the first of them.
        // Clearing inside the loop would wipe the cascades already drawn.
        device.Clear(kClearAll, white, 1.0f, 0);
        events.ExecuteCommandBuffers(kBeforeShadowMap, typeMask, passContext, nullptr);
        const float softScale = SoftShadowsOn(header) ? 3.65f : 1.0f;
        for (int k = 0; k < header.cascadeCount && !mapLost; ++k)
        {
            const ShadowMapSplit& split = header.splits[k];
            // A disabled cascade leaves its cell as cleared. The cells of the others do not move
            // up, since each follows from its own index.
            if (!split.enabled)
                continue;
            BatchRendererGroupCullingPass* groups = cullGroups(k);
            if (mapLost)
                break;
            LoadSplitMatrices(device, split, billboards);
            // The bias pushes clip depth away from the light: up, or down under reversed depth.
            const float depthScale = split.projection.Get(2, 2) * (header.reversedZ ? -1.0f : 1.0f);
            // With a projection term of -0.02 and a bias of 0.05, x becomes 0.001, or -0.001 under
            // reversed depth. The normal bias grows with the larger texel side, so coarser
            // cascades get a bigger offset.
            device.SetBuiltinVector(builtins.lightShadowBias, Vector4f(-header.bias * depthScale, 1.0f,
                                                                       header.normalBias * softScale * std::max(split.texelSize.x, split.texelSize.y), 0.0f));
            // Cells fill the grid row by row. With two columns of 1024 by 1024 cells, cascade 1
            // starts at (1024, 0), cascade 2 at (0, 1024) and cascade 3 at (1024, 1024).
            const RectInt cell{ (k % header.gridColumns) * header.cellWidth, (k / header.gridColumns) * header.cellHeight, header.cellWidth, header.cellHeight };
            device.SetViewport(cell);
            // One cascade keeps its outermost texel ring clear for the clamped border.
            if (header.cascadeCount == 1)
                device.SetScissorRect(RectInt{ cell.x + 1, cell.y + 1, cell.width - 2, cell.height - 2 });
            // Cascades use the mask bits from 64 up and cube faces those from 1 to 32, so a
            // command buffer's mask can tell one kind of pass from the other.
            runSplit(k, 64u << k, groups);
            if (header.cascadeCount == 1)
                device.DisableScissor();
        }
    }
    else if (point)
    {
        typeMask = kShadowPassAllFaces;
        for (int face = 0; face < kShadowCubeFaces && !mapLost; ++face)
        {
            // Each face is a target of its own, so unlike the cascades it is made active and
            // cleared inside the loop, casters or not.
            RenderTexture::SetActive(map, 0, face, 0, activation);
            device.Clear(kClearAll, white, 1.0f, 0);
            // Runs once for the whole light, but after the first face is active and cleared, so
            // the buffers find the map as the target.
            if (face == 0)
                events.ExecuteCommandBuffers(kBeforeShadowMap, typeMask, passContext, nullptr);
            BatchRendererGroupCullingPass* groups = cullGroups(face);
            if (mapLost)
                break;
            LoadSplitMatrices(device, header.splits[face], billboards);
            runSplit(face, 1u << face, groups);
        }
    }
    else
    {
        RenderTexture::SetActive(map, 0, -1, 0, activation);
        device.Clear(kClearAll, white, 1.0f, 0);
        events.ExecuteCommandBuffers(kBeforeShadowMap, typeMask, passContext, nullptr);
        LoadSplitMatrices(device, header.splits[0], billboards);
        const float s = header.reversedZ ? -1.0f : 1.0f;
        device.SetBuiltinVector(builtins.lightShadowBias, Vector4f(header.bias * d * s, 0.0f, 0.0f, 0.0f));
        // No cull of the groups is made for a spot light, so group nodes go through the batcher
        // like the others, and mapLost stays false on this path.
        runSplit(0, kShadowPassSpot, nullptr);
    }
    if (!mapLost)
        events.ExecuteCommandBuffers(kAfterShadowMap, typeMask, passContext, nullptr);
    // Done ahead of the lost-map return, so both ways out leave the mode as it was found.
    if (point)
        device.SetUserBackfaceMode(savedBackface);
    if (mapLost)
    {
        // The device must not keep a destroyed texture as its target. The map is not handed back
        // to the buffer manager either, because its pointer is no longer valid.
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        return nullptr;
    }

    // What the receivers read.
    ShadowMapReceiverData& receiver = header.GetReceiverData();
    // All entries are copied, not just the first cascadeCount. The data is written last, after the
    // draws, so it is filled only for a job whose map is returned.
    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        receiver.worldToShadow[k] = header.worldToShadow[k];
        receiver.splitSpheres[k] = header.splitSpheres[k];
    }
    receiver.cascadeCount = header.cascadeCount;
    std::copy(header.splitDistances, header.splitDistances + 5, receiver.splitDistances);
    return map;
}
