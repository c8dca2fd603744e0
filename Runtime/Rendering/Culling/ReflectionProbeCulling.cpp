/*
 * Builds a camera's visible probe list in stages that hand over through CullResults.
 * CullReflectionProbes lists the candidates by scene mask, range jobs write the indices that pass
 * into their own part of one array, and a combine job closes the gaps between those parts. A store
 * job then copies the candidates' records, passed or not. The manager's mutex is released between
 * stages, so the later stages check each index against the arrays' current sizes again.
 */
#include "Runtime/Rendering/Culling/ReflectionProbeCulling.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/Jobs.h"

#include <boost/dynamic_bitset.hpp>

#include <cmath>
#include <cstring>

namespace ReflectionProbeCullingDetail
{
    constexpr int kMinimumProbesPerJob = 16;

    // One allocation shared by all jobs of a cull. The planes are copied in, but the manager,
    // candidates and outputs are borrowed pointers and must live until the fence completes.
    struct JobData
    {
        Plane planes[SceneCullingParameters::kMaxCullingPlanes];
        int32_t planeCount;
        const ReflectionProbes* probes;
        const int32_t* candidates;
        BatchRange ranges[kMaxBatchJobCount];
        int32_t jobCount;
        // Job j writes from output + ranges[j].start on, and leaves its count in ranges[j].batchCount.
        int32_t* output;
        int32_t* outputCount;
    };

    // Survivors are packed at the front of the job's own output part in candidate order, so jobs
    // never write to each other's entries. The mutex guards the manager's arrays and is held for
    // the whole range.
    void CullingJob(void* userData, unsigned job)
    {
        JobData& data = *static_cast<JobData*>(userData);
        BatchRange& range = data.ranges[job];
        Mutex::AutoLock lock(data.probes->GetMutex());
        const dynamic_array<ReflectionProbeData>& records = data.probes->GetProbeData();
        const dynamic_array<AABB>& boxes = data.probes->GetProbeBoxes();
        int32_t* out = data.output + range.start;
        uint64_t kept = 0;
        for (uint64_t i = range.start; i < range.start + range.count; ++i)
        {
            const int32_t index = data.candidates[i];
            // The arrays may have been rebuilt since the candidates were listed.
            if (index < 0 || size_t(index) >= records.size() || size_t(index) >= boxes.size())
                continue;
            // The box is tested unrotated, so the planes are turned instead. They are rebuilt from
            // data.planes for each probe, since each has its own matrix.
            Plane planes[SceneCullingParameters::kMaxCullingPlanes];
            for (int32_t p = 0; p < data.planeCount; ++p)
                planes[p] = TransformPlaneToProbeFrame(data.planes[p], records[size_t(index)].probeMatrix);
            if (BoxPlanesVisible(boxes[size_t(index)], planes, data.planeCount))
                out[kept++] = index;
        }
        range.batchCount = kept;
    }

    // Runs after every CullingJob. Walking the jobs in ascending order keeps the survivors in
    // candidate order.
    void CombineJob(void* userData)
    {
        JobData* data = static_cast<JobData*>(userData);
        int32_t total = 0;
        for (int32_t job = 0; job < data->jobCount; ++job)
        {
            const BatchRange& range = data->ranges[job];
            // With parts starting at 0 and 16 that kept 5 and 3, the second's 3 indices move from
            // 16 to 5 and the total is 8. Source and destination can overlap, hence memmove.
            if (int32_t(range.start) != total && range.batchCount != 0)
                std::memmove(data->output + total, data->output + range.start, size_t(range.batchCount) * sizeof(int32_t));
            total += int32_t(range.batchCount);
        }
        *data->outputCount = total;
        // This is the last user of the block that ScheduleReflectionProbeCullingJobs allocated.
        TRELM_DELETE(data, kMemTempJobAlloc);
    }

    // Must wait for the culling jobs, as it reads the count that CombineJob writes. Without a
    // manager the list stays empty, as CullReflectionProbes cleared it.
    void StoreJob(void* userData)
    {
        CullResults& results = *static_cast<CullResults*>(userData);
        if (const ReflectionProbes* probes = GetReflectionProbes())
            StoreVisibleReflectionProbes(results, *probes, results.reflectionProbeCandidates.data(), int32_t(results.reflectionProbeCandidates.size()),
                                         results.reflectionProbeCulled.data(), results.reflectionProbeCulledCount);
    }
}

// Dotting the normal with the matrix's columns applies the transposed rotation, which takes a
// world direction into the probe's axes.
Plane TransformPlaneToProbeFrame(const Plane& plane, const Matrix4x4f& m)
{
    const Vector3f& n = plane.normal;
    const Vector3f c0(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
    const Vector3f c1(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
    const Vector3f c2(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
    const Vector3f p = m.GetPosition();
    const Vector3f rotated(Dot(n, c0), Dot(n, c1), Dot(n, c2));
    // Chosen so that position p keeps its distance to the plane. For normal (-1,0,0), distance 6,
    // p = (5,0,0) and a quarter turn about y, rotated is (0,0,-1) and the distance is 6 - 5 - 0 =
    // 1, the same as -5 + 6 in the world.
    float distance = plane.distance + Dot(n, p) - Dot(rotated, p);
    const float length = Magnitude(rotated);
    // The negated test also catches a NaN length. Such a plane, or one with a zero normal, comes
    // back unchanged instead of being divided by its length.
    if (!(length > 0.0f))
        return plane;
    return Plane(rotated / length, distance / length);
}

JobFence ScheduleReflectionProbeCullingJobs(const JobFence& dependency, const SceneCullingParameters& parameters, const ReflectionProbes& probes,
                                            const int32_t* candidates, int32_t candidateCount, int32_t* outputIndices, int32_t* outputCount)
{
    using namespace ReflectionProbeCullingDetail;
    *outputCount = 0;
    // The count is already zeroed here, so a caller that gets the empty fence can still read it.
    if (candidateCount <= 0)
        return JobFence();
    JobData* data = TRELM_NEW(JobData, kMemTempJobAlloc)();
    // Clamped to the size of the fixed array in JobData.
    data->planeCount = std::min<int32_t>(parameters.cullingPlaneCount, SceneCullingParameters::kMaxCullingPlanes);
    for (int32_t p = 0; p < data->planeCount; ++p)
        data->planes[p] = parameters.cullingPlanes[p];
    data->probes = &probes;
    data->candidates = candidates;
    data->output = outputIndices;
    data->outputCount = outputCount;
    data->jobCount = ConfigureBatchRanges(data->ranges, candidateCount, kMinimumProbesPerJob);
    JobFence fence;
    ScheduleJobForEachDepends(fence, CullingJob, data, data->jobCount, CombineJob, dependency);
    return fence;
}

void StoreVisibleReflectionProbes(CullResults& results, const ReflectionProbes& probes, const int32_t* candidates, int32_t candidateCount,
                                  const int32_t* visible, int32_t visibleCount)
{
    Mutex::AutoLock lock(probes.GetMutex());
    const dynamic_array<ReflectionProbeData>& records = probes.GetProbeData();
    const dynamic_array<AABB>& boxes = probes.GetProbeBoxes();
    // One bit per record turns the list of survivors into a direct lookup: candidates {0, 1, 2}
    // with visible {0, 2} give the bytes 1, 0, 1.
    boost::dynamic_bitset<uint64_t> passed(records.size());
    for (int32_t i = 0; i < visibleCount; ++i)
        if (visible[i] >= 0 && size_t(visible[i]) < records.size())
            passed.set(size_t(visible[i]));
    results.visibleReflectionProbes.clear();
    results.visibleReflectionProbes.reserve(size_t(std::max(candidateCount, 0)));
    for (int32_t i = 0; i < candidateCount; ++i)
    {
        const int32_t index = candidates[i];
        // A stale index is skipped, so the list can be shorter than candidateCount. The check also
        // keeps passed.test below in range.
        if (index < 0 || size_t(index) >= records.size() || size_t(index) >= boxes.size())
            continue;
        results.visibleReflectionProbes.push_back(VisibleReflectionProbe{ records[size_t(index)], boxes[size_t(index)], index, uint8_t(passed.test(size_t(index)) ? 1 : 0) });
    }
}

// The arrays in results are handed to the jobs by pointer, so they must not be resized or cleared
// before reflectionProbeFinishFence completes.
void CullReflectionProbes(CullResults& results)
{
    using namespace ReflectionProbeCullingDetail;
    const ReflectionProbes* probes = GetReflectionProbes();
    results.reflectionProbeCandidates.clear();
    results.visibleReflectionProbes.clear();
    results.visibleReflectionProbeRemap.clear();
    if (probes == nullptr)
        return;
    const uint64_t sceneMask = results.sceneCullingParameters.sceneCullingMask;
    {
        // The lock ends with this block, before any job that takes the same mutex is scheduled.
        Mutex::AutoLock lock(probes->GetMutex());
        const dynamic_array<ReflectionProbeData>& records = probes->GetProbeData();
        if (records.empty())
            return;
        for (size_t i = 0; i < records.size(); ++i)
            if ((records[i].sceneCullingMask & sceneMask) != 0)
                results.reflectionProbeCandidates.push_back(int32_t(i));
    }
    const int32_t count = int32_t(results.reflectionProbeCandidates.size());
    results.visibleReflectionProbeRemap.resize_uninitialized(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        results.visibleReflectionProbeRemap[size_t(i)] = i;
    if (count == 0)
        return;
    // Sized for the case where every candidate passes; the jobs also need the full length because
    // each writes at its own range's start.
    results.reflectionProbeCulled.resize_uninitialized(size_t(count));
    results.reflectionProbeJobsFence = ScheduleReflectionProbeCullingJobs(JobFence(), results.sceneCullingParameters, *probes,
                                                                          results.reflectionProbeCandidates.data(), count,
                                                                          results.reflectionProbeCulled.data(), &results.reflectionProbeCulledCount);
    ScheduleJobDepends(results.reflectionProbeFinishFence, StoreJob, &results, results.reflectionProbeJobsFence);
}
