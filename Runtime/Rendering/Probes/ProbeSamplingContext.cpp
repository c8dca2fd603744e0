/*
 * Turns a scene's ambient probe and light probes into raw pointers and counts, then answers
 * harmonics and occlusion queries from them. Init comes first; FindProbeTetrahedron or
 * SetDirectProbeLocation then makes a location, which the interpolating and occlusion functions
 * resolve through LocationProbes into probe indices and weights. The query functions only read the
 * context, and each probe index is checked against the matching count before its array is touched.
 * The pointers are borrowed from the light probes, so Init has to run again once those arrays are
 * replaced.
 */
#include "Runtime/Rendering/Probes/ProbeSamplingContext.h"

#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"

void ProbeSamplingContext::Init(const LightmapSettings* lightmaps, const RenderSettings* settings)
{
    if (settings != nullptr)
        ambientProbe = settings->GetAmbientProbe();
    else
        ambientProbe.SetZero();
    // Derived from ambientProbe, so this has to follow both branches above.
    ambientConstants = ambientProbe.GetShaderConstants();

    const LightProbes* probes = lightmaps != nullptr ? lightmaps->GetLightProbes() : nullptr;
    // Light probes holding no probe count as absent. Every field is assigned below in either case,
    // so a context can be filled again without leftovers.
    const bool hasProbes = probes != nullptr && probes->GetProbeCount() > 0;
    probeData = hasProbes ? &probes->GetData() : nullptr;
    coefficients = hasProbes ? probes->GetBakedCoefficients().data() : nullptr;
    coefficientCount = hasProbes ? uint32_t(probes->GetBakedCoefficients().size()) : 0;
    occlusion = hasProbes ? probes->GetBakedLightOcclusion().data() : nullptr;
    occlusionCount = hasProbes ? uint32_t(probes->GetBakedLightOcclusion().size()) : 0;
    additional = hasProbes ? probes->GetAdditionalCoefficients() : nullptr;
    // The additional harmonics can be missing although probes exist; a non-null pointer here also
    // proves that probes is not null.
    additionalCount = additional != nullptr ? probes->GetAdditionalCoefficientCount() : 0;
    additionalWeight = hasProbes ? probes->GetAdditionalWeight() : 0.0f;
    flags = 0;
    if (hasProbes)
        flags = probes->GetTetrahedronCount() > 0 ? 3 : 1;
}

namespace
{
    // The location's probes and their weights: 0, 3 or 4 of them.
    int LocationProbes(const ProbeSamplingContext& context, const LightProbeCoordinates& location, int32_t probes[4], float weights[4])
    {
        // For a direct location tetrahedronIndex holds a probe index, not a cell index. It is
        // passed on without a range check, so callers test it before indexing an array.
        if (!location.isTetrahedron)
        {
            probes[0] = location.tetrahedronIndex;
            weights[0] = 1.0f;
            return 1;
        }
        const LightProbeData* data = context.probeData;
        if (data == nullptr || location.tetrahedronIndex < 0 || size_t(location.tetrahedronIndex) >= data->m_Tetrahedra.size())
            return 0;
        const LightProbeTetrahedron& cell = data->m_Tetrahedra[location.tetrahedronIndex];
        // A negative fourth index marks a cell with three probes; its fourth weight is then
        // ignored.
        const int count = cell.indices[3] < 0 ? 3 : 4;
        for (int k = 0; k < count; ++k)
        {
            probes[k] = cell.indices[k];
            weights[k] = location.weights[k];
        }
        return count;
    }

    // The probe's visibility of the light: 1 when it records no such light.
    float ProbeOcclusionOf(const LightProbeOcclusion& record, int32_t lightIndex)
    {
        for (int k = 0; k < 4; ++k)
            if (record.m_ProbeOcclusionLightIndex[k] == lightIndex)
                return record.m_Occlusion[k];
        return 1.0f;
    }
}

bool FindProbeTetrahedron(const ProbeSamplingContext& context, const Vector3f& position, int32_t hint, LightProbeCoordinates& out)
{
    out.isTetrahedron = 1;
    if (context.probeData == nullptr || context.probeData->m_Tetrahedra.empty())
    {
        out.tetrahedronIndex = -1;
        return false;
    }
    LightProbeWeights weights;
    // The search starts from the hint, and the cell it leaves in this variable becomes the result.
    int cell = hint;
    context.probeData->FindTetrahedron(position, cell, weights);
    for (int k = 0; k < 4; ++k)
        out.weights[k] = weights.weights[k];
    out.tetrahedronIndex = cell;
    return true;
}

void SetDirectProbeLocation(int32_t probe, LightProbeCoordinates& out)
{
    // The zero weights are never read: LocationProbes gives a direct probe the weight 1.
    out = LightProbeCoordinates{ { 0.0f, 0.0f, 0.0f, 0.0f }, probe, 0 };
}

void GetProbeSH(const ProbeSamplingContext& context, int32_t probe, int mode, SphericalHarmonicsL2& out)
{
    out.SetZero();
    if (probe < 0)
        return;
    // The baked value is assigned and the additional one then added, so this order matters. With
    // both modes and a weight of 0.5 the result is baked + 0.5 * additional; the baked part is not
    // scaled.
    if ((mode == kProbeSamplingBaked || mode == kProbeSamplingBoth) && context.coefficients != nullptr && uint32_t(probe) < context.coefficientCount)
        out = context.coefficients[probe];
    if ((mode == kProbeSamplingAdditional || mode == kProbeSamplingBoth) && context.additional != nullptr && uint32_t(probe) < context.additionalCount)
        out.AddWeighted(context.additional[probe], context.additionalWeight);
}

void InterpolateProbeSH(const ProbeSamplingContext& context, const LightProbeCoordinates& location, int mode, SphericalHarmonicsL2& out)
{
    if (!location.isTetrahedron)
    {
        GetProbeSH(context, location.tetrahedronIndex, mode, out);
        return;
    }
    out.SetZero();
    int32_t probes[4];
    float weights[4];
    const int count = LocationProbes(context, location, probes, weights);
    SphericalHarmonicsL2 probe;
    for (int k = 0; k < count; ++k)
    {
        // GetProbeSH clears its output first, so nothing carries over from the previous probe, and
        // a probe index out of range adds zero.
        GetProbeSH(context, probes[k], mode, probe);
        out.AddWeighted(probe, weights[k]);
    }
}

float GetProbeOcclusion(const ProbeSamplingContext& context, const LightProbeCoordinates& location, int32_t lightIndex)
{
    if (lightIndex < 0 || context.occlusion == nullptr)
        return 1.0f;
    int32_t probes[4];
    float weights[4];
    const int count = LocationProbes(context, location, probes, weights);
    // Without this return the empty sum would be 0, which means fully occluded.
    if (count == 0)
        return 1.0f;
    if (!location.isTetrahedron)
        return probes[0] >= 0 && uint32_t(probes[0]) < context.occlusionCount ? ProbeOcclusionOf(context.occlusion[probes[0]], lightIndex) : 1.0f;
    float sum = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        // A probe without a record counts as fully visible. Weights 0.5, 0.3 and 0.2 with
        // visibilities 0, 1 and 1 give 0.5.
        const float visible = probes[k] >= 0 && uint32_t(probes[k]) < context.occlusionCount ? ProbeOcclusionOf(context.occlusion[probes[k]], lightIndex) : 1.0f;
        sum += weights[k] * visible;
    }
    return sum;
}

Vector4f GetProbesOcclusionVector(const ProbeSamplingContext& context, const LightProbeCoordinates& location)
{
    float channels[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
    int32_t probes[4];
    float weights[4];
    const int count = context.occlusion != nullptr ? LocationProbes(context, location, probes, weights) : 0;
    bool used[4] = { false, false, false, false };
    float sums[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    for (int k = 0; k < count; ++k)
    {
        if (probes[k] < 0 || uint32_t(probes[k]) >= context.occlusionCount)
            continue;
        const LightProbeOcclusion& record = context.occlusion[probes[k]];
        for (int light = 0; light < 4; ++light)
        {
            const int channel = record.m_OcclusionMaskChannel[light];
            // Stored bytes: only the four channels count.
            if (channel < 0 || channel > 3)
                continue;
            // Lights sharing a channel add up here. If probes weighted 0.75 and 0.25 store 1 and 0
            // for channel 2, that channel becomes 0.75.
            sums[channel] += weights[k] * record.m_Occlusion[light];
            used[channel] = true;
        }
    }
    // A sum of 0 can be real full occlusion, so the used flag, not the sum, decides whether the
    // default of 1 stays.
    for (int c = 0; c < 4; ++c)
        if (used[c])
            channels[c] = sums[c];
    return Vector4f(channels[0], channels[1], channels[2], channels[3]);
}
