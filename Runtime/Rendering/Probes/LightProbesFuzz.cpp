// libFuzzer target: stored light-probe bytes read by the plain stream reader and by the checked
// reader against the class's own tree. Whatever loads holds only indices inside their arrays,
// and searching and sampling at a few positions reads nothing outside them.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Rendering/Probes/LightProbes.h"

#include "TestSupport/Rendering/CameraFuzzSupport.h"
#include "Runtime/Rendering/Probes/ProbeSamplingContext.h"

namespace
{
    void CheckInvariants(LightProbes& probes)
    {
        const LightProbeData& data = probes.GetData();
        const size_t cells = data.m_Tetrahedra.size();
        for (const LightProbeTetrahedron& cell : data.m_Tetrahedra)
            for (int32_t neighbor : cell.neighbors)
                if (neighbor < 0 || size_t(neighbor) >= cells)
                    __builtin_trap();

        ProbeSamplingContext context;
        context.probeData = &data;
        context.coefficients = probes.GetBakedCoefficients().data();
        context.coefficientCount = uint32_t(probes.GetBakedCoefficients().size());
        context.occlusion = probes.GetBakedLightOcclusion().data();
        context.occlusionCount = uint32_t(probes.GetBakedLightOcclusion().size());
        context.flags = 3;
        const Vector3f positions[3] = { Vector3f(0, 0, 0), Vector3f(1.5f, -2.0f, 0.25f), Vector3f(1e6f, 1e6f, -1e6f) };
        for (const Vector3f& position : positions)
        {
            LightProbeCoordinates location;
            FindProbeTetrahedron(context, position, int32_t(cells / 2), location);
            SphericalHarmonicsL2 sh;
            InterpolateProbeSH(context, location, kProbeSamplingBoth, sh);
            GetProbeOcclusion(context, location, 0);
            GetProbesOcclusionVector(context, location);
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartCameraFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStoredObject<LightProbes>(data, size, [](LightProbes& object) { CheckInvariants(object); });
    return 0;
}
