/*
 * Bounds the frames in flight with a semaphore of m_Allowed counts, at least 1 so that BeginFrame
 * can pass.
 */
#include "Runtime/GfxDevice/metal/MetalFramePacing.h"

#include <algorithm>

MetalFramePacing::MetalFramePacing(int allowed) : m_Allowed(std::max(allowed, 1))
{
    for (int i = 0; i < m_Allowed; ++i)
        m_Semaphore.Signal();
}

void MetalFramePacing::SetAllowed(int allowed)
{
    allowed = std::max(allowed, 1);
    for (; m_Allowed < allowed; ++m_Allowed)
        m_Semaphore.Signal();
    for (; m_Allowed > allowed; --m_Allowed)
        m_Semaphore.WaitForSignal();
}

void MetalFramePacing::WaitForAllFrames()
{
    // Holding every count proves that no frame holds one: with 3 allowed and 2 in flight, the
    // second wait blocks until one completes.
    for (int i = 0; i < m_Allowed; ++i)
        m_Semaphore.WaitForSignal();
    for (int i = 0; i < m_Allowed; ++i)
        m_Semaphore.Signal();
}
