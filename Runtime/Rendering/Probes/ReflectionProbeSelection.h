#pragma once
// Which two reflection probes a renderer blends, and by how much: the candidates whose boxes
// overlap its bounds, ordered by importance, then by how much of it they cover, then by
// nearness; the default (sky) slots where none qualifies. Pure functions over the culled probe
// list: any thread.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

struct VisibleReflectionProbe;

// One probe as the shaders read it (15 four-byte values).
struct ReflectionProbeSlot
{
    Vector3f center = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f extents = Vector3f(0.0f, 0.0f, 0.0f);
    // The graphics texture.
    uint32_t texture = 0;
    Vector4f hdrDecodeValues = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // The probe's own position (its box may be off it, and grown for box projection).
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    // 1 when the probe samples box-projected.
    float boxProjection = 0.0f;
};
static_assert(sizeof(ReflectionProbeSlot) == 60, "a slot is fifteen 32-bit values");

struct ReflectionProbeSample
{
    ReflectionProbeSlot slots[2];
    // Weight of slot 0 (slot 1 takes the rest).
    float blend = 1.0f;
};

// What selection reads of a renderer.
struct ReflectionProbeRenderer
{
    AABB bounds;
    // "m_ReflectionProbeUsage": 0 off, 1 blend probes, 2 blend probes and the sky, 3 simple.
    uint32_t usage = 1;
    // The anchor's probe in the list of probe data indices, -1 for none, and its importance.
    int16_t preselectedProbe = -1;
    int16_t preselectedImportance = -1;
};

// The intersection volume of the two boxes, at least 1e-5 for boxes that touch; -1 when they
// are apart.
float ComputeProbeOverlapWeight(const AABB& renderer, const AABB& probe);
float ComputeProbeBlendFactor(int importance0, const AABB& box0, int importance1, const AABB& box1, const AABB& renderer, uint32_t usage, float weight0,
                              float weight1);
// candidates: positions in probes (count may be 0); without one that qualifies out is the
// default.
void SampleReflectionProbesForRenderer(const ReflectionProbeSample& defaults, const VisibleReflectionProbe* probes, const ReflectionProbeRenderer& renderer,
                                       const int32_t* candidates, int32_t candidateCount, ReflectionProbeSample& out);
// The slot of a culled probe.
ReflectionProbeSlot MakeReflectionProbeSlot(const VisibleReflectionProbe& probe);
