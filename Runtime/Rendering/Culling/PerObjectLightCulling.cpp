/*
 * Turns the nodes and the light array into one packed candidate list with a start offset per node.
 * Schedule marks the eligible nodes, splits the nodes into ranges and hands one shared JobData to
 * the jobs, which run CullNode over their own range and store offsets local to their own array.
 * The combine step shifts those offsets by the sizes of the preceding arrays, appends the arrays
 * in job order and frees the JobData. The walk depends on the light order: directional first, then
 * on-screen spot, point and area, then off-screen in the same kinds.
 */
#include "Runtime/Rendering/Culling/PerObjectLightCulling.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace PerObjectLightCullingDetail
{
    // Used as a divisor that rounds up, so 501 pairs already count as two batches.
    constexpr uint32_t kPairsPerJob = 500;
    // Compared with "greater than", so queue 2500 itself still counts as opaque.
    constexpr int kLastOpaqueQueue = 2500;
    // Indices below this value name a real lightmap; 0xFFFE and 0xFFFF both fail the "<" test and
    // count as not lightmapped.
    constexpr uint16_t kNotInLightmap = 0xFFFE;

    // A standard allocator over temp-job memory, for the eligibility bits.
    template<class T>
    struct TempJobAllocator
    {
        typedef T value_type;
        TempJobAllocator() noexcept = default;
        template<class U>
        TempJobAllocator(const TempJobAllocator<U>&) noexcept {}
        T* allocate(size_t count)
        {
            void* memory = TRELM_MALLOC_ALIGNED(kMemTempJobAlloc, count * sizeof(T), alignof(T));
            // Standard containers expect a failed allocation to throw, not to return null.
            if (memory == nullptr)
                throw std::bad_alloc();
            return static_cast<T*>(memory);
        }
        void deallocate(T* pointer, size_t) noexcept { TRELM_FREE(kMemTempJobAlloc, pointer); }
        // The allocator holds no state, so memory from one instance may be freed through another,
        // as happens when containers move or swap their storage.
        template<class U>
        bool operator==(const TempJobAllocator<U>&) const noexcept { return true; }
        template<class U>
        bool operator!=(const TempJobAllocator<U>&) const noexcept { return false; }
    };
    typedef boost::dynamic_bitset<uint32_t, TempJobAllocator<uint32_t>> EligibilityBits;

    // Shared by the jobs and the combine step. Each job writes just its own candidates array and
    // the nodeValues slots of its own range, which is why no lock is needed.
    struct JobData
    {
        const RenderNode* nodes;
        const ActiveLights* lights;
        PerObjectLightCullingOutput* output;
        uint32_t renderingPath;
        uint32_t nodeCount;
        EligibilityBits eligible;
        BatchRange ranges[kMaxBatchJobCount];
        int jobCount;
        dynamic_array<LightCandidate> candidates[kMaxBatchJobCount];
        // One per node: the first candidate index within its job (bit 31: off-screen lights).
        uint32_t* nodeValues;
    };

    // A NaN importance (a light of NaN colour) sorts last, keeping the order strict.
    float SortKey(const LightCandidate& candidate)
    {
        return std::isnan(candidate.importance) ? -std::numeric_limits<float>::infinity() : candidate.importance;
    }

    // A lightmapped node refuses lights with a non-zero bake mode; after that the node's layer
    // must be in the light's mask. A layer bit of 0 fails for every light.
    bool PassesBasicTests(const ActiveLight& light, uint32_t layerBit, bool lightmapped)
    {
        if (lightmapped && light.bakeMode != 0)
            return false;
        return (layerBit & light.cullingMask) != 0;
    }

    // On each axis the centres lie closer than the sum of the half extents.
    bool BoxesOverlap(const AABB& a, const AABB& b)
    {
        const Vector3f d = a.m_Center - b.m_Center;
        const Vector3f reach = a.m_Extent + b.m_Extent;
        // The comparison is strict, so boxes that merely touch do not overlap: centres 3 apart
        // with half extents 1 and 2 give 3 < 3, which is false.
        return std::abs(d.x) < reach.x && std::abs(d.y) < reach.y && std::abs(d.z) < reach.z;
    }

    bool SphereReaches(const ActiveLight& light, const RenderNode& node)
    {
        const Sphere sphere(light.position, light.range);
        // The cheap world box test comes first. The world box of a rotated node has empty corners,
        // so the second test uses the local box under the node's matrix.
        return BoxSphereOverlap(node.worldAABB, sphere) && TransformedBoxSphereOverlap(node.localAABB, node.worldMatrix, int(node.transformType), sphere);
    }

    // Appends node n's lights to the job's array and sorts just that slice. The value is the
    // slice's start, with bit 31 added when an off-screen light was accepted.
    void CullNode(const JobData& data, uint32_t n, dynamic_array<LightCandidate>& candidates, uint32_t& value)
    {
        const RenderNode& node = data.nodes[n];
        const ActiveLights& lights = *data.lights;
        const ActiveLight* entries = lights.lights.data();
        // Stored before the eligibility test, so a skipped node still gets a start; its range is
        // empty because the next node starts at the same index.
        value = uint32_t(candidates.size());
        if (!data.eligible.test(n))
            return;
        const size_t first = candidates.size();
        // Shifting a 32-bit value by 32 or more is undefined in C++, so such layers get no bit and
        // match no light.
        const uint32_t layerBit = node.layer < 32 ? 1u << node.layer : 0u;
        const bool lightmapped = node.lightmapIndex < kNotInLightmap;
        const Vector3f position = node.worldAABB.GetCenter();

        // Runs through the whole light array across all the loops below. It must advance for
        // rejected lights too, or later loops would read entries of the wrong kind.
        size_t at = 0;
        for (size_t i = 0; i < lights.directionalCount; ++i, ++at)
            if (PassesBasicTests(entries[at], layerBit, lightmapped))
                PerObjectLightCulling::AddCandidate(lights, position, int32_t(at), candidates);
        // On screen (spot, point, area), then off screen in the same kinds.
        size_t onScreenEnd = 0;
        // Point and area lights are neighbours in the array and share the sphere test, so one loop
        // covers both counts.
        for (int group = 0; group < 2; ++group)
        {
            const size_t* counts = group == 0 ? lights.onScreenCounts : lights.offScreenCounts;
            for (size_t i = 0; i < counts[kActiveSpot]; ++i, ++at)
                if (!PerObjectLightCulling::SpotLightMisses(entries[at], layerBit, lightmapped, node.worldAABB, node.localAABB, node))
                    PerObjectLightCulling::AddCandidate(lights, position, int32_t(at), candidates);
            for (size_t i = 0; i < counts[kActivePoint] + counts[kActiveArea]; ++i, ++at)
                if (PassesBasicTests(entries[at], layerBit, lightmapped) && SphereReaches(entries[at], node))
                    PerObjectLightCulling::AddCandidate(lights, position, int32_t(at), candidates);
            if (group == 0)
                onScreenEnd = candidates.size();
        }
        // Starts at this node's first candidate; sorting from the beginning would mix in the lists
        // of earlier nodes in the same job.
        std::sort(candidates.begin() + first, candidates.end(),
                  [](const LightCandidate& a, const LightCandidate& b) { return SortKey(a) > SortKey(b); });
        // The sort mixes on-screen and off-screen lights but keeps the size, so any growth after
        // onScreenEnd still means an off-screen light was added.
        if (candidates.size() > onScreenEnd)
            value |= PerObjectLightCullingOutput::kOffScreenBit;
    }

    // Walks the nodes of one range in ascending order, which is what makes each node's start the
    // end of the previous node's list.
    void PerObjectLightCullingJob(void* userData, unsigned job)
    {
        JobData& data = *static_cast<JobData*>(userData);
        const BatchRange& range = data.ranges[job];
        dynamic_array<LightCandidate>& candidates = data.candidates[job];
        for (uint64_t n = range.start; n < range.start + range.count; ++n)
            CullNode(data, uint32_t(n), candidates, data.nodeValues[n]);
    }

    // Joins the results after the jobs have finished. It is the last user of the JobData and frees
    // it.
    void PerObjectLightCullingCombine(void* userData)
    {
        JobData* data = static_cast<JobData*>(userData);
        PerObjectLightCullingOutput& output = *data->output;
        size_t total = 0;
        for (int job = 0; job < data->jobCount; ++job)
            total += data->candidates[job].size();
        output.lightCandidates.clear();
        output.lightCandidates.reserve(total);
        output.nodeLightOffsets.resize_uninitialized(size_t(data->nodeCount) + 1);
        uint32_t base = 0;
        for (int job = 0; job < data->jobCount; ++job)
        {
            const BatchRange& range = data->ranges[job];
            for (uint64_t n = range.start; n < range.start + range.count; ++n)
            {
                const uint32_t value = data->nodeValues[n];
                // The base is added to the offset bits alone and the flag is put back afterwards.
                // With 7 candidates in job 0, local start 3 in job 1 becomes 10. A flagged entry
                // is negative as int32_t, so readers must mask it.
                output.nodeLightOffsets[n] = int32_t(((value & PerObjectLightCullingOutput::kOffsetMask) + base) | (value & PerObjectLightCullingOutput::kOffScreenBit));
            }
            const dynamic_array<LightCandidate>& candidates = data->candidates[job];
            output.lightCandidates.insert(output.lightCandidates.end(), candidates.begin(), candidates.end());
            base += uint32_t(candidates.size());
        }
        // The extra entry closes the last node's range and carries no flag.
        output.nodeLightOffsets[data->nodeCount] = int32_t(base);
        // The pointer lives inside the JobData, so its memory has to go first.
        TRELM_FREE(kMemTempJobAlloc, data->nodeValues);
        TRELM_DELETE(data, kMemTempJobAlloc);
    }

    // A shader without an implementation counts as lacking the pass, and so does one whose slot
    // for the path holds -1.
    bool ShaderLacksPathPass(const Shader& shader, uint32_t renderingPath)
    {
        const ShaderImpl* impl = shader.GetShaderImpl();
        if (impl == nullptr)
            return true;
        const int slot = renderingPath == 2 ? 3 : 4;
        return impl->pathSubShader[slot] == -1;
    }
}

// For 1000 nodes and 10 lights: 10000 pairs make 20 batches, so 50 nodes a job. With more batches
// than nodes the division gives 0, which is raised to 1. The product is 64-bit so that large
// scenes do not overflow.
int PerObjectLightCulling::MinimumNodesPerJob(uint32_t nodeCount, size_t lightCount)
{
    using namespace PerObjectLightCullingDetail;
    const uint64_t pairs = uint64_t(nodeCount) * uint64_t(lightCount);
    const uint64_t batches = std::max<uint64_t>((pairs + kPairsPerJob - 1) / kPairsPerJob, 1);
    return int(std::max<uint64_t>(nodeCount / batches, 1));
}

void PerObjectLightCulling::AddCandidate(const ActiveLights& lights, const Vector3f& position, int32_t lightIndex, dynamic_array<LightCandidate>& candidates)
{
    using namespace PerObjectLightCullingDetail;
    const ActiveLight& light = lights.lights[size_t(lightIndex)];
    float importance;
    // Directional lights have no falloff; a shadow type other than 0 multiplies the brightness by
    // 16, so brightness 1 with shadows outranks brightness 10 without.
    if (light.type == kLightDirectional)
        importance = light.light != nullptr && light.light->m_Shadows.m_Type != 0 ? light.brightness * 16.0f : light.brightness;
    else
    {
        const float squaredDistance = SqrMagnitude(position - light.position);
        const float squaredRange = light.range * light.range;
        // The factor is 1 at the light's position, 1 / 7.25 at half the range and 1 / 26 at the
        // full range.
        importance = light.brightness * (1.0f / (1.0f + 25.0f * squaredDistance / squaredRange));
    }
    importance += GetRenderModeSortBias(light.renderMode);
    candidates.push_back(LightCandidate{ lightIndex, importance });
}

// Runs the tests from cheapest to dearest, since the cone needs four matrix steps. An entry
// without its light record counts as a miss, because the cone is built from that record.
bool PerObjectLightCulling::SpotLightMisses(const ActiveLight& light, uint32_t layerBit, bool lightmapped, const AABB& worldBounds, const AABB& localBounds,
                                            const RenderNode& node)
{
    using namespace PerObjectLightCullingDetail;
    if (light.light == nullptr || !PassesBasicTests(light, layerBit, lightmapped))
        return true;
    if (!BoxesOverlap(light.bounds, worldBounds))
        return true;
    const SharedLightData& data = *light.light;
    // The near plane scales with the range but stays at least 0.0001, and the far plane lies at
    // least 0.0001 beyond it. Range 0 thus gives 0.0001 and 0.0002, not a degenerate projection.
    const float nearPlane = std::max(data.m_Range * 0.00001f, 0.0001f);
    const float farPlane = std::max(nearPlane + 0.0001f, data.m_Range);
    Matrix4x4f projection, flip, lightView, toNode, cone;
    projection.SetPerspectiveCotan(data.m_SpotCotangent, nearPlane, farPlane);
    // The spot shines along its local +z while the projection looks along -z, so z is mirrored in
    // between.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    MultiplyMatrices4x4(flip, data.m_WorldToLocal, lightView);
    MultiplyMatrices4x4(lightView, node.worldMatrix, toNode);
    // The product maps the node's local space straight to the light's clip space, so the extracted
    // planes are in node space and the local box is tested untransformed.
    MultiplyMatrices4x4(projection, toNode, cone);
    Plane planes[6];
    ExtractProjectionPlanes(cone, planes);
    return !BoxPlanesVisible(localBounds, planes, 6);
}

// Decides whether a node gets a light list at all. On the deferred paths one matching reason is
// enough; a node without any gets an empty list.
bool PerObjectLightCulling::IsNodeEligible(uint32_t renderingPath, const RenderNode& node, const ActiveLights& lights)
{
    using namespace PerObjectLightCullingDetail;
    // Only the deferred paths (2 and 3) light some nodes without per-object lists.
    if (renderingPath != 2 && renderingPath != 3)
        return true;
    // As a signed value 0xFFFF becomes -1 and 0xFFFE becomes -2, so here 0xFFFE does count as
    // having a lightmap index, unlike in the "<" tests.
    const int16_t lightmapIndex = int16_t(node.lightmapIndex);
    if (GetGraphicsCaps().maxRenderTargets <= 4 && lightmapIndex != -1)
        return true;
    // Looks at entry 0 as the main light, so that light has to be stored first.
    if (lights.hasMainLight && !lights.lights.empty() && lights.lights[0].light != nullptr && lights.lights[0].bakeMode == 1 &&
        node.lightmapIndex < kNotInLightmap)
        return true;
    if (((node.rendererFlags >> BaseRenderer::kLightProbeShift) & 7u) != 0)
        return true;
    for (int32_t m = 0; m < node.materialCount; ++m)
    {
        const RenderNodeMaterial& material = node.materials[m];
        const Shader* shader = material.sharedData != nullptr ? material.sharedData->m_Shader : nullptr;
        if (shader == nullptr)
            continue;
        // A custom queue of -1 means that the shader's own queue applies.
        int32_t queue = material.customRenderQueue;
        if (queue == -1)
            queue = shader->GetShaderImpl() != nullptr ? shader->GetShaderImpl()->renderQueue : 2000;
        // One such material makes the whole node eligible. A shader without an implementation gets
        // queue 2000 above but still passes here, through the missing pass.
        if (queue > kLastOpaqueQueue || ShaderLacksPathPass(*shader, renderingPath))
            return true;
    }
    return false;
}

void PerObjectLightCulling::Schedule(uint32_t renderingPath, const RenderNode* nodes, uint32_t nodeCount, const ActiveLights& lights,
                                     PerObjectLightCullingOutput& output)
{
    using namespace PerObjectLightCullingDetail;
    if (nodeCount == 0 || lights.lights.empty())
        return;
    // Lives on the heap because the jobs outlast this call; the combine step deletes it.
    JobData* data = TRELM_NEW(JobData, kMemTempJobAlloc)();
    data->nodes = nodes;
    data->lights = &lights;
    data->output = &output;
    data->renderingPath = renderingPath;
    data->nodeCount = nodeCount;
    // Up to 32 nodes share one word of the bit set, so bits set from several jobs could overwrite
    // each other. They are all set here, before any job runs.
    data->eligible.resize(nodeCount);
    for (uint32_t n = 0; n < nodeCount; ++n)
        if (IsNodeEligible(renderingPath, nodes[n], lights))
            data->eligible.set(n);
    const int minimum = MinimumNodesPerJob(nodeCount, lights.lights.size());
    data->jobCount = ConfigureBatchRanges(data->ranges, int(nodeCount), minimum);
    for (int job = 0; job < data->jobCount; ++job)
    {
        data->candidates[job] = dynamic_array<LightCandidate>(kMemTempJobAlloc);
        // Room for five lights per node is a starting size, not a limit; push_back grows the array
        // when needed.
        data->candidates[job].reserve(size_t(data->ranges[job].count) * 5);
    }
    data->nodeValues = static_cast<uint32_t*>(TRELM_MALLOC(kMemTempJobAlloc, sizeof(uint32_t) * nodeCount));
    // From here on the JobData belongs to the jobs and may already be deleted, so nothing after
    // this call may touch it.
    ScheduleJobForEach(output.fence, PerObjectLightCullingJob, data, data->jobCount, PerObjectLightCullingCombine);
}
