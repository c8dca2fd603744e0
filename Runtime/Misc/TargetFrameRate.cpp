/*
 * Stores the last rate set for the getter, then hands the same value to the platform layer.
 */
#include "Runtime/Misc/TargetFrameRate.h"

#include "Runtime/Interfaces/PlatformCalls.h"

namespace
{
    int s_TargetFrameRate = -1;
}

void SetTargetFrameRate(int framesPerSecond)
{
    s_TargetFrameRate = framesPerSecond;
    PlatformFramerateChanged(framesPerSecond);
}

int GetTargetFrameRate()
{
    return s_TargetFrameRate;
}
