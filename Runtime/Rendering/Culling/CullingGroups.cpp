/*
 * Plans and runs one camera's culling pass over the spheres of all groups, leaving a state byte
 * per sphere. BuildCullingGroupJobData turns each group into a record with its mode and pointers,
 * then cuts all spheres into ranges dealt out to jobs. CullingGroupCullJob looks up its ranges by
 * job index and runs the kernels that the record's mode asks for. Jobs share the plan read-only
 * and write separate stretches of the state arrays, so they need no lock. The clean-up frees the
 * plan, so it must run after the last job.
 */
#include "Runtime/Rendering/Culling/CullingGroups.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Culling/CullingGroupManager.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Jobs/JobBatchRanges.h"

#include <algorithm>
#include <cmath>

namespace CullingGroupsDetail
{
    constexpr int kMinimumSpheresPerJob = 256;

    // Ranges of consecutive spheres that fill each job's slice before the next job starts.
    void AddToJobBatches(CullingGroupJobData& data, int32_t groupIndex, int32_t sphereCount, int32_t& jobFill)
    {
        CullingGroupJobRecord& record = data.groups[size_t(groupIndex)];
        record.firstRange = int32_t(data.ranges.size());
        int32_t first = 0;
        while (first < sphereCount)
        {
            if (data.jobs.empty() || jobFill == data.sliceSize)
            {
                CullingGroupJob job;
                job.firstRange = int32_t(data.ranges.size());
                data.jobs.push_back(job);
                jobFill = 0;
            }
            const int32_t count = std::min(sphereCount - first, data.sliceSize - jobFill);
            data.ranges.push_back(CullingGroupSphereRange{ first, count });
            // Runs parallel to ranges: entry r names the group that range r belongs to, which is
            // how a job finds its record.
            data.rangeGroups.push_back(groupIndex);
            ++data.jobs.back().rangeCount;
            jobFill += count;
            first += count;
        }
        record.rangeCount = int32_t(data.ranges.size()) - record.firstRange;
    }
}

CullingGroupJobData* BuildCullingGroupJobData(CullingGroup* const* groups, size_t groupCount, const SceneCullingParameters& parameters, int32_t cameraInstanceID, int workerCount)
{
    if (groupCount == 0)
        return nullptr;
    CullingGroupJobData* data = TRELM_NEW(CullingGroupJobData, kMemTempJobAlloc)();
    // The plane array has room for kMaxPlanes planes, so a larger count is cut and a negative one
    // becomes 0.
    const int planeCount = std::clamp(parameters.cullingPlaneCount, 0, CullingGroupJobData::kMaxPlanes);
    data->paddedPlaneCount = planeCount > 0 ? PackPlanesSoA(parameters.cullingPlanes, planeCount, data->planes) : 0;

    int64_t total = 0;
    data->groups.resize_initialized(groupCount);
    for (size_t i = 0; i < groupCount; ++i)
    {
        const CullingGroup& group = *groups[i];
        // The record borrows the group's sphere, state and threshold pointers. None of these
        // arrays may be resized or freed until the jobs have finished.
        CullingGroupJobRecord& record = data->groups[i];
        record.spheres = group.spheres;
        // States exist for every sphere the group was given; never more spheres than that.
        record.states = const_cast<uint8_t*>(group.currentStates.data());
        if (!group.thresholds.empty())
        {
            record.mode |= kCullingGroupDistanceBands;
            record.referencePoint = GetReferencePoint(group);
            record.thresholds = group.thresholds.data();
            // The band shares its byte with the visible bit, so it has seven bits: at most 127
            // thresholds keep the highest band at 0x7F.
            record.bandCount = int32_t(std::min<size_t>(group.thresholds.size(), 127));
            record.cutBeyondLastBand = !group.beyondLastBandVisible;
        }
        // Bands are computed whichever camera is culled, but visibility only for groups that
        // target this one.
        if (group.cameraInstanceID == cameraInstanceID)
            record.mode |= kCullingGroupVisibility;
        total += CullingGroupSphereCount(group);
    }
    if (total == 0)
    {
        TRELM_DELETE(data, kMemTempJobAlloc);
        return nullptr;
    }
    // The sum is 64-bit so that many groups can't overflow it; only the value passed on here is
    // capped to int. For example, 600 spheres over 2 jobs give a slice of 300.
    const int jobCount = GetBatchJobCount(int(std::min<int64_t>(total, INT32_MAX)), CullingGroupsDetail::kMinimumSpheresPerJob, std::max(workerCount, 1));
    data->sliceSize = int32_t(std::ceil(float(total) / float(jobCount)));
    int32_t jobFill = 0;
    for (size_t i = 0; i < groupCount; ++i)
        CullingGroupsDetail::AddToJobBatches(*data, int32_t(i), CullingGroupSphereCount(*groups[i]), jobFill);
    return data;
}

void CullingGroupVisibilityTest(const CullingGroupJobData& data, const Sphere* spheres, uint8_t* states, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const bool visible = SpherePlanesSoAVisible(spheres[i], data.planes, data.paddedPlaneCount);
        // Only bit 7 changes, so a band written just before is kept.
        states[i] = visible ? uint8_t(states[i] | kCullingGroupVisibleBit) : uint8_t(states[i] & ~kCullingGroupVisibleBit);
    }
}

void CullingGroupDistanceBands(const Sphere* spheres, uint8_t* states, int count, const Vector3f& p, const CullingGroupThreshold* thresholds, int bandCount)
{
    // Four spheres a step against thresholds stored in all four lanes; the rest one by one.
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        float v[4];
        uint8_t bands[4] = { 0, 0, 0, 0 };
        for (int lane = 0; lane < 4; ++lane)
        {
            const Sphere& s = spheres[i + lane];
            // The squared radius is taken off the squared distance, so no square root is needed. A
            // sphere 10 away with radius 2 gives 100 - 4 = 96; against thresholds 25 and 100 it
            // exceeds only the first and lands in band 1.
            v[lane] = SqrMagnitude(s.center - p) - s.radius * s.radius;
        }
        for (int t = 0; t < bandCount; ++t)
        {
            const float* threshold = thresholds[t].lanes;
            for (int lane = 0; lane < 4; ++lane)
                bands[lane] = uint8_t(bands[lane] + (v[lane] > threshold[lane] ? 1 : 0));
        }
        // Replaces the whole byte, which also clears the visible bit.
        for (int lane = 0; lane < 4; ++lane)
            states[i + lane] = bands[lane];
    }
    // The last zero to three spheres use the same formula and strict comparison, so a sphere's
    // band doesn't depend on its place in a range.
    for (; i < count; ++i)
    {
        const Sphere& s = spheres[i];
        const float v = SqrMagnitude(s.center - p) - s.radius * s.radius;
        uint8_t band = 0;
        for (int t = 0; t < bandCount; ++t)
            band = uint8_t(band + (v > thresholds[t].lanes[0] ? 1 : 0));
        states[i] = band;
    }
}

void CullingGroupCullJob(void* userData, unsigned jobIndex)
{
    const CullingGroupJobData& data = *static_cast<const CullingGroupJobData*>(userData);
    const CullingGroupJob& job = data.jobs[jobIndex];
    for (int32_t r = job.firstRange; r < job.firstRange + job.rangeCount; ++r)
    {
        const CullingGroupJobRecord& group = data.groups[size_t(data.rangeGroups[size_t(r)])];
        const CullingGroupSphereRange& range = data.ranges[size_t(r)];
        const Sphere* spheres = group.spheres + range.first;
        uint8_t* states = group.states + range.first;
        switch (group.mode)
        {
            // Neither targeted at this camera nor banded: the sphere becomes invisible and its
            // band bits stay as they were.
            case 0:
                for (int32_t i = 0; i < range.count; ++i)
                    states[i] = uint8_t(states[i] & ~kCullingGroupVisibleBit);
                break;
            case kCullingGroupVisibility:
                CullingGroupVisibilityTest(data, spheres, states, range.count);
                break;
            case kCullingGroupDistanceBands:
                CullingGroupDistanceBands(spheres, states, range.count, group.referencePoint, group.thresholds, group.bandCount);
                break;
            default:
                // Bands must come first: they overwrite the whole byte and would wipe out a
                // visible bit set earlier.
                CullingGroupDistanceBands(spheres, states, range.count, group.referencePoint, group.thresholds, group.bandCount);
                CullingGroupVisibilityTest(data, spheres, states, range.count);
                break;
        }
        if (group.cutBeyondLastBand)
        {
            for (int32_t i = 0; i < range.count; ++i)
            {
                // A band equal to bandCount means that every threshold was exceeded. With two
                // thresholds 0x82 becomes 0x02, while 0x81 stays visible. The band itself is kept,
                // so a band change out there still shows up as a changed state.
                if ((states[i] & ~kCullingGroupVisibleBit) >= group.bandCount)
                    states[i] = uint8_t(states[i] & ~kCullingGroupVisibleBit);
            }
        }
    }
}

void CullingGroupCullJobCleanup(void* userData)
{
    CullingGroupJobData* data = static_cast<CullingGroupJobData*>(userData);
    TRELM_DELETE(data, kMemTempJobAlloc);
}
