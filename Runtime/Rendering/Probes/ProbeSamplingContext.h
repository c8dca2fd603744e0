#pragma once
// ProbeSamplingContext: what sampling light probes needs for one camera render: the scene's
// ambient probe with its seven shader vectors, and the light probes of the lightmap settings
// (their cells, per-probe harmonics and light occlusion) with the additional (realtime)
// harmonics and their weight. Objects locate themselves once (a cell and four weights, or one
// probe named directly) and interpolate from that location. Filled on the main thread; read by
// render jobs while the light probes stay loaded (the render holds them).

#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class LightmapSettings;
class RenderSettings;
struct LightProbeData;
struct LightProbeOcclusion;
struct Vector3f;

// Sampling modes: baked probes, additional probes, or both; any other mode gives zero.
enum ProbeSamplingMode
{
    kProbeSamplingBaked = 2,
    kProbeSamplingAdditional = 3,
    kProbeSamplingBoth = 4,
};

struct ProbeSamplingContext
{
    SphericalHarmonicsL2 ambientProbe;
    SHShaderConstants ambientConstants;
    float additionalWeight = 0.0f;
    // Null (and counts 0) without light probes.
    const LightProbeData* probeData = nullptr;
    const SphericalHarmonicsL2* coefficients = nullptr;
    uint32_t coefficientCount = 0;
    const LightProbeOcclusion* occlusion = nullptr;
    uint32_t occlusionCount = 0;
    const SphericalHarmonicsL2* additional = nullptr;
    uint32_t additionalCount = 0;
    // Bit 0: the light probes hold probes; bit 1: and cells.
    uint8_t flags = 0;

    // The render settings' ambient probe (black without them) and the lightmap settings' light
    // probes (none without them).
    void Init(const LightmapSettings* lightmaps, const RenderSettings* settings);
};

// The cell holding position, searched from the hint cell; false (index -1) without cells.
bool FindProbeTetrahedron(const ProbeSamplingContext& context, const Vector3f& position, int32_t hint, LightProbeCoordinates& out);
// A location naming one probe.
void SetDirectProbeLocation(int32_t probe, LightProbeCoordinates& out);
// The location's harmonics for the sampling mode: the named probe's, or the weighted sum over
// the cell's three or four probes (zero for a cell outside the mesh).
void InterpolateProbeSH(const ProbeSamplingContext& context, const LightProbeCoordinates& location, int mode, SphericalHarmonicsL2& out);
void GetProbeSH(const ProbeSamplingContext& context, int32_t probe, int mode, SphericalHarmonicsL2& out);
// How visible the baked light lightIndex is at the location (1: fully; also for a negative
// index, without occlusion data and for lights the probes do not record).
float GetProbeOcclusion(const ProbeSamplingContext& context, const LightProbeCoordinates& location, int32_t lightIndex);
// Per shadow-mask channel the location's occlusion; 1 for a channel no light of its probes uses.
Vector4f GetProbesOcclusionVector(const ProbeSamplingContext& context, const LightProbeCoordinates& location);
