#include "Runtime/Camera/ProbeSamplingContext.h"

#include "Runtime/Camera/RenderSettings.h"

void ProbeSamplingContext::Init(const RenderSettings& settings)
{
    ambientProbe = settings.GetAmbientProbe();
    ambientConstants = ambientProbe.GetShaderConstants();
    flags = 0;
}
