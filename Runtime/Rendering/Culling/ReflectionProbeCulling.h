#pragma once
// Reflection probe culling: which of the manager's cube probes a camera's culling planes meet.
// The candidates (probes whose scene mask meets the camera's) are split into job ranges; each
// job tests its probes' boxes against the planes turned into the probe's rotated frame, under
// the manager's mutex. The finishing job stores every candidate in the cull results with a byte
// saying whether it passed. Jobs read only the manager's arrays and their own data.

#include "Runtime/Rendering/Probes/ReflectionProbes.h"
#include "Runtime/Jobs/JobFence.h"

#include <cstdint>

class CullResults;
struct Plane;
struct SceneCullingParameters;

// One candidate probe of a cull, in candidate order.
struct VisibleReflectionProbe
{
    ReflectionProbeData data;
    AABB box;
    int64_t index;
    // 1 when the box met the culling planes.
    uint8_t visible;
};

// The plane as seen from a probe whose transform is probeMatrix (rotation about its position),
// normalised.
Plane TransformPlaneToProbeFrame(const Plane& plane, const Matrix4x4f& probeMatrix);

// Nothing (an empty fence) for no candidates. The candidates and outputs stay with the caller
// until the fence completes; outputIndices has room for candidateCount.
JobFence ScheduleReflectionProbeCullingJobs(const JobFence& dependency, const SceneCullingParameters& parameters, const ReflectionProbes& probes,
                                            const int32_t* candidates, int32_t candidateCount, int32_t* outputIndices, int32_t* outputCount);
// Every candidate into the results' probe list, with its visible byte; under the mutex.
void StoreVisibleReflectionProbes(CullResults& results, const ReflectionProbes& probes, const int32_t* candidates, int32_t candidateCount,
                                  const int32_t* visible, int32_t visibleCount);
// The camera's probe branch of the culling job graph: candidates by scene mask, the identity
// remap, the culling jobs and the store after them (the results' two probe fences).
void CullReflectionProbes(CullResults& results);
