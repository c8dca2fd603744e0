/*
 * Takes the ambient probe, or zeroes it without settings, before deriving the shader constants
 * computed from it.
 */
#include "Runtime/Camera/ProbeSamplingContext.h"

#include "Runtime/Camera/RenderSettings.h"

void ProbeSamplingContext::Init(const RenderSettings* settings)
{
    if (settings != nullptr)
        ambientProbe = settings->GetAmbientProbe();
    else
        ambientProbe.SetZero();
    ambientConstants = ambientProbe.GetShaderConstants();
    flags = 0;
}
