/*
 * Advances two separate clocks by hand: frames move frame time and count, fixed steps move fixed
 * time, and a flag selects which one game time reads.
 */
#include "Runtime/GameCode/ManualClock.h"

void ManualClock::BeginFrame(double deltaTime)
{
    ++m_FrameCount;
    m_FrameTime += deltaTime;
    m_FrameDelta = deltaTime;
}

void ManualClock::BeginFixedStep(double step)
{
    m_FixedTime += step;
    m_FixedDelta = step;
    m_InFixedStep = true;
}

void ManualClock::Set(double fixedTime, double frameTime, int32_t frameCount)
{
    m_FixedTime = fixedTime;
    m_FrameTime = frameTime;
    m_FrameCount = frameCount;
    m_FixedDelta = m_FrameDelta = 0.0;
    m_InFixedStep = false;
}
