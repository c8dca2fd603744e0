/*
 * Holds references tagged with a frame and drops them in the sweep.
 */
#include "Runtime/GfxDevice/metal/MetalDeferredRelease.h"

#include <algorithm>

void MetalDeferredRelease::Add(NSObject* object, int32_t frame)
{
    if (object != nullptr)
        m_Entries.push_back({MTLRef<NSObject>(object), frame});
}

void MetalDeferredRelease::Sweep(int32_t completedFrame)
{
    // With frame 7 completed, entries of 6 go and those of 7 stay.
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), [completedFrame](const Entry& e) { return e.frame < completedFrame; }), m_Entries.end());
}
