#include "Runtime/GameCode/ManualClock.h"

void ManualClock::BeginFrame(double deltaTime)
{
    ++m_FrameCount;
    m_FrameTime += deltaTime;
}

void ManualClock::BeginFixedStep(double step)
{
    m_FixedTime += step;
    m_InFixedStep = true;
}

void ManualClock::Set(double fixedTime, double frameTime, int32_t frameCount)
{
    m_FixedTime = fixedTime;
    m_FrameTime = frameTime;
    m_FrameCount = frameCount;
    m_InFixedStep = false;
}
