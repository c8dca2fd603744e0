/*
 * Prepares one light's shadow map for one camera, partly on the calling thread and partly in a
 * job. PrepareShadowMap waits for the light's caster culling, fills a reference-counted header
 * with settings, caster nodes and the map's size, and schedules the job on the header's fence. The
 * job then copies the light's values, collects the caster passes, fits the light-space views
 * around the casters and masks each caster per view; each step reads what earlier ones wrote into
 * the header. Caller and job hold a reference each, and the job's results may be read only once
 * the fence has completed.
 */
#include "Runtime/Rendering/Shadows/ShadowMapJobHeader.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowCasterSplits.h"
#include "Runtime/Rendering/Shadows/ShadowMapSize.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace ShadowMapJobHeaderDetail
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const ProfilerMarker s_PrepareMarker(0, "Shadows.PrepareShadowmap");

    // The starting value for Grow: any finite box replaces both corners, and a box that was never
    // grown is recognised by IsEmptyShadowBounds.
    MinMaxAABB EmptyBox() { return MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity)); }

    // Every minimum at +infinity or every maximum at -infinity; NaN bounds hold nothing either.
    bool IsEmptyShadowBounds(const MinMaxAABB& box)
    {
        const Vector3f& a = box.m_Min;
        const Vector3f& b = box.m_Max;
        // Needed beside the comparison below: a box with both corners at +infinity passes minimum
        // <= maximum on each axis, yet holds nothing.
        if ((a.x == kInfinity && a.y == kInfinity && a.z == kInfinity) || (b.x == -kInfinity && b.y == -kInfinity && b.z == -kInfinity))
            return true;
        // Written as a negated "all in order" because comparisons with NaN are false, which makes
        // such a box empty. A box inverted on a single axis is empty too, while a flat one with
        // equal corners is not.
        return !(a.x <= b.x && a.y <= b.y && a.z <= b.z);
    }

    // The accumulated corner is the first argument on purpose: std::min and std::max return their
    // first argument when the second is NaN, so a caster with NaN bounds leaves the box as it was.
    void Grow(MinMaxAABB& into, const AABB& box)
    {
        const Vector3f min = box.GetMin(), max = box.GetMax();
        into.m_Min = Vector3f(std::min(into.m_Min.x, min.x), std::min(into.m_Min.y, min.y), std::min(into.m_Min.z, min.z));
        into.m_Max = Vector3f(std::max(into.m_Max.x, max.x), std::max(into.m_Max.y, max.y), std::max(into.m_Max.z, max.z));
    }

    // True for a box that is at least partly on the inner side of each plane, normals pointing
    // inward. The test is conservative: a box outside near a frustum corner can still pass, as no
    // single plane rejects it.
    bool BoxInsidePlanes(const AABB& box, const Plane* planes, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const Vector3f& n = planes[i].normal;
            // Half the box's length along the normal. For normal (0.6, 0, 0.8) and extent (1, 2,
            // 3) it is 0.6 + 2.4 = 3, so a centre 2 behind the plane still reaches across and one
            // 4 behind does not.
            const float reach = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
            if (Dot(n, box.m_Center) + planes[i].distance + reach < 0.0f)
                return false;
        }
        return true;
    }

    // The sub-shader a node's material draws with: its shader's active one, or under a
    // replacement shader the replacement's sub-shader whose tag matches (its active one
    // without a tag); -1 when none.
    const Shader* ChooseCasterShader(const ShadowMapJobHeader& header, const Shader* shader, int32_t& subShader)
    {
        // Set before anything else, so that the early return below leaves a defined index.
        subShader = -1;
        if (header.replacementShader == nullptr)
        {
            if (shader != nullptr)
                subShader = shader->GetActiveSubShaderIndex();
            return shader;
        }
        const Shader* replacement = header.replacementShader;
        // Without a tag the replacement applies whatever the material's own shader is, even when
        // it has none.
        if (header.replacementTagID == 0)
        {
            subShader = replacement->GetActiveSubShaderIndex();
            return replacement;
        }
        const ShaderImpl* own = shader != nullptr ? shader->GetShaderImpl() : nullptr;
        const int32_t active = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
        // Matching by tag needs the value from the material's own active sub-shader. The test for
        // a negative index comes before the cast, which would turn -1 into a huge number.
        if (own == nullptr || active < 0 || size_t(active) >= own->subShaders.size())
            return nullptr;
        subShader = replacement->FindSubShaderWithTagValue(header.replacementTagID, own->subShaders[size_t(active)]->GetTag(header.replacementTagID));
        return subShader >= 0 ? replacement : nullptr;
    }

    // Flattens nodes and material slots into casterEntries, one entry for each slot whose shader
    // has a shadow caster pass. Each contributing node gets one range of those entries.
    void CollectCasterEntries(ShadowMapJobHeader& header)
    {
        const uint32_t nodeCount = header.nodes.GetNodeCount();
        for (uint32_t i = 0; i < nodeCount; ++i)
        {
            const RenderNode& node = header.nodes.GetNode(i);
            const int32_t first = int32_t(header.casterEntries.size());
            // Taking the count as at least 1 keeps a node without sub-meshes at its first index
            // instead of one before it. First 2 and count 3 give 4; first 2 and count 0 give 2.
            const int32_t lastSubMesh = int32_t(node.firstSubMesh) + std::max(int32_t(node.subMeshCount), 1) - 1;
            for (int32_t slot = 0; slot < node.materialCount; ++slot)
            {
                const SharedMaterialData* material = node.materials != nullptr ? node.materials[slot].sharedData : nullptr;
                if (material == nullptr)
                    continue;
                int32_t subShader = -1;
                const Shader* shader = ChooseCasterShader(header, material->m_Shader, subShader);
                if (shader == nullptr || subShader < 0)
                    continue;
                int32_t passIndex = 0;
                if (shader->GetShadowCasterPass(subShader, passIndex) == nullptr)
                    continue;
                // Materials beyond the sub-mesh count draw the last sub-mesh again: with first 2
                // and count 3, slots 0 to 4 map to 2, 3, 4, 4, 4.
                const int32_t subMesh = slot < int32_t(node.subMeshCount) ? int32_t(node.firstSubMesh) + slot : lastSubMesh;
                // The slot is stored because skipped materials make an entry's place in the list
                // differ from its material index.
                header.casterEntries.push_back(ShadowCasterEntry{ subMesh, passIndex, shader, slot });
            }
            const int32_t end = int32_t(header.casterEntries.size());
            // Nodes without a caster pass get no range, so a range's index is not a node index.
            // The boxes and split masks further on are indexed by range. The end is exclusive.
            if (end != first)
                header.casterRanges.push_back(ShadowCasterRange{ int32_t(i), first, end });
        }
    }

    // The box the views are fitted around: for a directional light the casters at least partly
    // inside the camera's frustum (all casters when none is), for the others all of them.
    MinMaxAABB CalculateCasterBounds(const ShadowMapJobHeader& header)
    {
        MinMaxAABB inside = EmptyBox(), outside = EmptyBox();
        const bool directional = header.lightType == kLightDirectional;
        for (const ShadowCasterRange& range : header.casterRanges)
        {
            const AABB& box = header.nodes.GetNode(uint32_t(range.nodeIndex)).worldAABB;
            // For point and spot lights this is false for each caster, so all of them gather in
            // the second box and reach the result through the fallback below.
            if (directional && BoxInsidePlanes(box, header.cameraData.frustumPlanes, 6))
                Grow(inside, box);
            else
                Grow(outside, box);
        }
        if (IsEmptyShadowBounds(inside))
        {
            // With no casters at all the result stays empty, which makes the directional fit
            // disable its cascades.
            if (!IsEmptyShadowBounds(outside))
                inside = outside;
        }
        return inside;
    }

    // Has to run first in the job: the light type copied here selects the branch in the bounds,
    // fitting and culling steps.
    void SnapshotLight(ShadowMapJobHeader& header)
    {
        const SharedLightData& light = *header.light;
        header.lightType = light.m_Type;
        header.shadowType = light.m_Shadows.m_Type;
        header.strength = light.m_Shadows.m_Strength;
        header.bias = light.m_Shadows.m_Bias;
        header.normalBias = light.m_Shadows.m_NormalBias;
        header.nearPlane = light.m_Shadows.m_NearPlane;
        header.range = light.GetRange();
        header.position = light.m_LocalToWorld.GetPosition();
        // Stored as the matrix gives it; FitSplits normalizes it before use.
        header.forward = light.m_LocalToWorld.GetAxisZ();
    }

    // Narrows each caster's mask to the views it matters for. It needs the fitted splits, and it
    // leaves a spot light's masks at their initial value because that light has a single view.
    void CullPerSplit(ShadowMapJobHeader& header)
    {
        const size_t count = header.casterRanges.size();
        if (count == 0 || header.lightType == kLightSpot)
            return;
        dynamic_array<AABB> boxes(kMemTempJobAlloc);
        boxes.resize_uninitialized(count);
        // Copied into one array in range order, so that box i and mask i belong to the same
        // caster. This also fills each element of the uninitialized storage.
        for (size_t i = 0; i < count; ++i)
            boxes[i] = header.nodes.GetNode(uint32_t(header.casterRanges[i].nodeIndex)).worldAABB;
        if (header.lightType == kLightPoint)
        {
            Matrix4x4f views[kShadowCubeFaces], projections[kShadowCubeFaces];
            for (int face = 0; face < kShadowCubeFaces; ++face)
            {
                views[face] = header.splits[face].worldToLight;
                projections[face] = header.splits[face].projection;
            }
            CalculatePointLightFaceMasks(header.splitMasks.data(), boxes.data(), int(count), views, projections, &header.cameraData);
            return;
        }
        ShadowSplitDescription descriptions[kMaxShadowCascades];
        for (int k = 0; k < header.cascadeCount; ++k)
        {
            const ShadowMapSplit& split = header.splits[k];
            const Vector4f& sphere = header.splitSpheres[k];
            descriptions[k].enabled = split.enabled;
            descriptions[k].sphereCenter = Vector3f(sphere.x, sphere.y, sphere.z);
            // The sphere's w is a squared radius, so 25 gives 5. A disabled cascade carries a
            // negative value there, whose square root would be NaN, so it gets radius 0.
            descriptions[k].sphereRadius = sphere.w > 0.0f ? std::sqrt(sphere.w) : 0.0f;
            descriptions[k].nearDistance = split.nearDepth;
            descriptions[k].farDistance = split.farDepth;
        }
        ShadowLightFrame frame;
        // Reads the light itself and not the values copied earlier; the header's reference keeps
        // it alive until the job is done. Normalizing removes any scale from the axes.
        const Matrix4x4f& axes = header.light->m_LocalToWorld;
        frame.x = Normalize(axes.GetAxisX());
        frame.y = Normalize(axes.GetAxisY());
        frame.z = Normalize(axes.GetAxisZ());
        PrepareSplitCasterCulling(header.splitMasks.data(), boxes.data(), int(count), descriptions, header.cascadeCount, frame, header.cameraData,
                                  header.projection == 1);
    }

    void FitSplits(ShadowMapJobHeader& header, const MinMaxAABB& casterBounds)
    {
        const SharedLightData& light = *header.light;
        switch (header.lightType)
        {
            case kLightDirectional:
            {
                DirectionalShadowFit fit;
                fit.camera = &header.cameraData;
                fit.lightX = Normalize(light.m_LocalToWorld.GetAxisX());
                fit.lightY = Normalize(light.m_LocalToWorld.GetAxisY());
                fit.lightForward = Normalize(header.forward);
                fit.casterBounds = casterBounds;
                fit.shadowBounds = header.shadowBounds;
                fit.projection = header.projection;
                fit.cascadeCount = header.cascadeCount;
                // Points into the header, whose fractions were computed before the job was
                // scheduled.
                fit.fractions = header.splitFractions;
                fit.width = header.width;
                fit.height = header.height;
                fit.nearPlaneOffset = header.nearPlaneOffset;
                fit.depth = header.depthConvention;
                FitDirectionalCascades(fit, header.splits, header.splitSpheres, header.worldToShadow);
                break;
            }
            // Writes the six faces only; the world-to-shadow matrices keep the constant the job
            // gave them.
            case kLightPoint: SetupPointLightFaces(header.position, header.range, header.nearPlane, header.splits); break;
            // Each remaining light type is fitted as a spot, with one view in split 0 and one
            // matrix.
            default:
                SetupSpotLightView(light.m_WorldToLocal, light.m_SpotCotangent, header.range, header.nearPlane, header.depthConvention, header.splits[0],
                                   header.worldToShadow[0]);
                break;
        }
    }

    void PrepareShadowMapJob(void* userData)
    {
        ShadowMapJobHeader& header = *static_cast<ShadowMapJobHeader*>(userData);
        SnapshotLight(header);
        CollectCasterEntries(header);
        // Walks the ranges made by the line above, so nodes without a shadow caster pass do not
        // widen the fit.
        const MinMaxAABB casterBounds = CalculateCasterBounds(header);
        // Points everything at depth 0 (1 under reversed depth): no cascade casts until fitted.
        Matrix4x4f constant;
        // With storage by columns, element 15 makes w 1 and element 14 is the depth offset, so the
        // point (3, 4, 5) becomes (0, 0, 0), or (0, 0, 1) under reversed depth. Filling the array
        // before the fit also gives unused cascades a defined matrix.
        std::fill(constant.m_Data, constant.m_Data + 16, 0.0f);
        constant.m_Data[15] = 1.0f;
        if (header.reversedZ)
            constant.m_Data[14] = 1.0f;
        for (Matrix4x4f& matrix : header.worldToShadow)
            matrix = constant;
        // Sized only now that the ranges are final, one mask per range. The initial 1 is what a
        // spot light's casters keep.
        header.splitMasks.resize_initialized(header.casterRanges.size(), 1);
        FitSplits(header, casterBounds);
        CullPerSplit(header);
        // The job's reference, last: once its fence completes only the creator's is left.
        header.Release();
    }

    // The light's casters as render nodes, from its caster lists (the camera's sources).
    void ExtractCasterNodes(ShadowMapJobHeader& header, const ShadowedLightCullData& shadowed, CullResults& results)
    {
        SceneCullingOutput visible;
        visible.visible = shadowed.visible;
        // The smaller of the two counts, so that neither the light's lists nor the renderer
        // sources are indexed past their end.
        visible.sourceCount = std::min(shadowed.listCount, results.sceneCullingOutput.sourceCount);
        visible.batchRendererGroupPass = shadowed.batchRendererGroupPass;
        JobBatchDispatcher dispatcher;
        RenderNodePrepareContext* context = BeginRenderNodePreparation(header.nodes, visible, results.rendererSources, &results.lodData, 0, 0, dispatcher);
        const dynamic_array<RenderNodeProvider*> noProviders(kMemTempAlloc);
        // The caller reads the node count as soon as this function returns, so the preparation is
        // ended here and not left open.
        EndRenderNodePreparation(context, noProviders, dispatcher);
    }
}

ShadowMapJobHeader::ShadowMapJobHeader(const ShadowCullData& camera) : cameraData(camera)
{
    for (Vector4f& sphere : splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    nodes.Clear(false);
    // Gives back the reference that Create took. The test covers a header that was constructed
    // without being given a light.
    if (light != nullptr)
        light->Release();
}

// Returns a header whose first reference belongs to the caller. The light gets a reference of its
// own because the job still reads its matrices after PrepareShadowMap has returned.
ShadowMapJobHeader* ShadowMapJobHeader::Create(const SharedLightData& light, const ShadowCullData& cameraData)
{
    ShadowMapJobHeader* header = TRELM_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(cameraData);
    light.AddRef();
    header->light = &light;
    return header;
}

void ShadowMapJobHeader::Destroy() const
{
    // The memory label has to be the one Create allocated with; change the two together.
    TRELM_DELETE(const_cast<ShadowMapJobHeader*>(this), kMemTempJobAlloc);
}

// Returns a header with one reference owned by the caller, or null when there is nothing to draw:
// empty receiver bounds, no light or no caster index, no caster nodes, or no usable map format.
ShadowMapJobHeader* PrepareShadowMap(const ShadowCullData& cullData, const ActiveLight& active, const MinMaxAABB& shadowBounds, CullResults& results)
{
    using namespace ShadowMapJobHeaderDetail;
    ProfilerMarkerScope marker(s_PrepareMarker);
    if (IsEmptyShadowBounds(shadowBounds) || active.light == nullptr || active.shadowCasterIndex < 0 ||
        size_t(active.shadowCasterIndex) >= results.shadowedLights.size())
        return nullptr;
    // The light's casters final, their renderer-type callbacks run and the bounds current.
    ShadowedLightCullData& shadowed = results.shadowedLights[size_t(active.shadowCasterIndex)];
    // The culling jobs may still be writing the caster lists, so nothing of them is read before
    // this wait.
    SyncFence(shadowed.doneFence);
    CullingCameraInfo casterContext;
    casterContext.worldToCamera = cullData.worldToCamera;
    casterContext.viewMatrix = cullData.worldToCamera;
    casterContext.cullingMatrix = cullData.cullingMatrix;
    casterContext.nearPlane = cullData.nearPlane;
    casterContext.farPlane = cullData.farPlane;
    casterContext.orthographic = cullData.orthographic;
    // A shadow-casting view: line and trail geometry takes its shadow bias.
    casterContext.fromView = 1;
    GroupShadowCastersByRendererType(shadowed, casterContext);
    // Has to come before the nodes are extracted, since the fit and the per-split culling work
    // from the bounds stored in those nodes.
    RendererUpdateManager::Get().UpdateAll(nullptr);

    const SharedLightData& light = *active.light;
    // From here on each early return must release the header, or it leaks together with its
    // reference on the light.
    ShadowMapJobHeader* header = ShadowMapJobHeader::Create(light, cullData);
    header->shadowBounds = shadowBounds;
    header->replacementShader = results.replacementShader;
    header->replacementTagID = results.replacementTagID;
    header->lodParameters = shadowed.cullingParameters.lodParameters;
    header->sceneCullingMask = results.sceneCullingParameters.sceneCullingMask;
    const QualitySettings* qualitySettings = GetQualitySettingsPtr();
    // Missing settings fall back instead of failing: default quality here, and no cascades, 32-bit
    // depth or shadow support where the graphics or build settings are null.
    const QualitySetting quality = qualitySettings != nullptr ? qualitySettings->GetCurrent() : QualitySetting();
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    const bool cascadedTier = graphics != nullptr && graphics->GetCurrentTierSettings().useCascadedShadowMaps;
    const bool prefer32Bit = graphics != nullptr && graphics->GetCurrentTierSettings().prefer32BitShadowMaps;
    const BuildSettings* build = GetBuildSettingsPtr();

    const int32_t level = light.m_Shadows.m_Resolution == -1 ? quality.shadowResolution : light.m_Shadows.m_Resolution;
    // Turns a level into a number of halvings: level 3 gives 0, level 2 gives 1, level 0 gives 3.
    // The clamp keeps levels above 3 from going negative.
    header->resolutionShift = std::clamp(3 - level, 0, 3);
    header->customResolution = light.m_Shadows.m_CustomResolution;

    const bool orthographic = cullData.orthographic != 0;
    // Several cascades need a directional light, a perspective camera and a tier that allows them;
    // otherwise one view covers the whole shadow range.
    const int32_t cascades = light.m_Type == kLightDirectional && !orthographic && cascadedTier ? quality.shadowCascades : 1;
    // Keeps the returned count rather than the requested one, because an unsupported value such as
    // 3 comes back as 1. The grid and the fit depend on it.
    header->cascadeCount = CalculateShadowSplits(cascades, quality.shadowCascade2Split, quality.shadowCascade4Split, cullData.nearPlane,
                                                 cullData.shadowDistance, header->splitDistances, header->splitFractions);
    GetCascadeGrid(header->cascadeCount, header->gridColumns, header->gridRows);
    header->projection = quality.shadowProjection;
    header->useCascadedShadowMaps = cascadedTier;
    header->hasShadows = build != nullptr && build->hasShadows;
    header->hasSoftShadows = build != nullptr && build->hasSoftShadows;
    header->qualityShadows = quality.shadows;
    header->shadowDistance = quality.shadowDistance;
    header->nearPlaneOffset = quality.shadowNearPlaneOffset;

    ExtractCasterNodes(*header, shadowed, results);
    if (header->nodes.GetNodeCount() == 0)
    {
        // The job has not been scheduled yet, so this is the last reference and destroys the
        // header.
        header->Release();
        return nullptr;
    }
    header->depthFormat = prefer32Bit ? 2 : 1;

    Vector2f extent(active.screenRects[0].width, active.screenRects[0].height);
    // One map serves both eyes, so each dimension takes the larger rectangle: 300 x 200 and 280 x
    // 240 give 300 x 240.
    if (active.twoEyes != 0)
        extent = Vector2f(std::max(extent.x, active.screenRects[1].width), std::max(extent.y, active.screenRects[1].height));
    const float* pixelRect = results.sceneCullingParameters.camera.pixelRect;
    const int32_t size = CalculateShadowMapSize(int32_t(pixelRect[2]), int32_t(pixelRect[3]), light.m_Type, extent, header->resolutionShift,
                                                header->customResolution);
    header->width = header->height = size;
    header->colorFormat = ChooseShadowMapFormat(light.m_Type);
    if (header->colorFormat == 0)
    {
        header->Release();
        return nullptr;
    }
    // Two cascades lie in a 2 x 1 grid, so a 2048 square map becomes 2048 x 1024 with square cells
    // of 1024. This must precede the cell sizes below, which divide the final height.
    if (light.m_Type != kLightPoint && header->cascadeCount == 2)
        header->height /= 2;
    header->cube = light.m_Type == kLightPoint;
    header->cellWidth = header->width / header->gridColumns;
    header->cellHeight = header->height / header->gridRows;

    const GraphicsCaps& caps = GetGraphicsCaps();
    // The device's depth rules are settled on this thread before scheduling, as the job reads them
    // from the header when it builds its matrices.
    header->reversedZ = caps.usesReversedZ;
    header->depthConvention.reversedZ = caps.usesReversedZ;
    // The device turns clip depth to 0..1 unless it keeps the range; OpenGL then stores
    // 0.5 ndc + 0.5.
    header->depthConvention.zeroToOneClip = !caps.keepProjectionDepthRange;
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    header->depthConvention.halfWindowDepth =
        renderer == GfxDeviceRenderer::kOpenGLES20 || renderer == GfxDeviceRenderer::kOpenGLES3x || renderer == GfxDeviceRenderer::kOpenGLCore;
    // Taken before scheduling, because the job may run and release at once. Without it that
    // release could destroy the header while the caller still holds it.
    header->AddRef();
    ScheduleJob(header->fence, PrepareShadowMapJob, header);
    return header;
}
