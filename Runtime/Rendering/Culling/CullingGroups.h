#pragma once
// The culling pass over every culling group's spheres for one camera: which spheres the camera
// sees (for the groups that target it) and into which distance band each falls, written as one
// state byte per sphere by parallel jobs over slices of all groups' spheres.
//
//   Plan ............ BuildCullingGroupJobData (groups' modes, the slice, the ranges)
//   Jobs ............ CullingGroupCullJob, CullingGroupCullJobCleanup
//   Kernels ......... CullingGroupVisibilityTest, CullingGroupDistanceBands
//
// The plan is built and the jobs scheduled on the main thread; each job writes only the state
// bytes of its own ranges.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct CullingGroup;
struct CullingGroupThreshold;
struct SceneCullingParameters;
struct Sphere;

enum CullingGroupMode : uint32_t
{
    kCullingGroupVisibility = 1,
    kCullingGroupDistanceBands = 2,
};

struct CullingGroupJobRecord
{
    const Sphere* spheres = nullptr;
    uint8_t* states = nullptr;
    int32_t firstRange = 0;
    int32_t rangeCount = 0;
    Vector3f referencePoint = Vector3f::zero;
    const CullingGroupThreshold* thresholds = nullptr;
    uint32_t mode = 0;
    int32_t bandCount = 0;
    // Spheres beyond the last band lose the visible bit.
    bool cutBeyondLastBand = false;
};

struct CullingGroupSphereRange
{
    int32_t first = 0;
    int32_t count = 0;
};

struct CullingGroupJob
{
    int32_t firstRange = 0;
    int32_t rangeCount = 0;
};

// One pass's job data, in temp-job memory; the clean-up frees it.
struct CullingGroupJobData
{
    static constexpr int kMaxPlanes = 10;

    PlanesSoA planes[(kMaxPlanes + 3) / 4];
    int32_t paddedPlaneCount = 0;
    dynamic_array<CullingGroupJobRecord> groups { kMemTempJobAlloc };
    dynamic_array<int32_t> rangeGroups { kMemTempJobAlloc };
    dynamic_array<CullingGroupSphereRange> ranges { kMemTempJobAlloc };
    dynamic_array<CullingGroupJob> jobs { kMemTempJobAlloc };
    int32_t sliceSize = 0;
};

// Null when no group is registered or no group has spheres (nothing to schedule).
// workerCount: the job queue's threads (0 counts as 1).
CullingGroupJobData* BuildCullingGroupJobData(CullingGroup* const* groups, size_t groupCount, const SceneCullingParameters& parameters, int32_t cameraInstanceID, int workerCount);

void CullingGroupCullJob(void* data, unsigned jobIndex);
void CullingGroupCullJobCleanup(void* data);

// Bit 7 set for spheres on the inner side of every plane (n.c + d >= -r), cleared otherwise.
void CullingGroupVisibilityTest(const CullingGroupJobData& data, const Sphere* spheres, uint8_t* states, int count);
// Each state becomes the number of thresholds t with |c - p|^2 - r^2 > t (bit 7 cleared).
void CullingGroupDistanceBands(const Sphere* spheres, uint8_t* states, int count, const Vector3f& referencePoint, const CullingGroupThreshold* thresholds, int bandCount);
