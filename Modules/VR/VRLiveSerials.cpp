/*
 * Hands out rising 64-bit numbers and keeps the live ones in a list that is searched linearly;
 * removing an unknown or already removed serial does nothing.
 */
#include "Modules/VR/VRLiveSerials.h"

#include "Runtime/Allocator/MemoryLabels.h"

#include <algorithm>

VRLiveSerials::VRLiveSerials() : m_Live(kMemVR) {}

uint64_t VRLiveSerials::Add()
{
    m_Live.push_back(++m_Last);
    return m_Last;
}

void VRLiveSerials::Remove(uint64_t serial)
{
    const auto found = std::find(m_Live.begin(), m_Live.end(), serial);
    if (found != m_Live.end())
        m_Live.erase(found);
}

bool VRLiveSerials::IsLive(uint64_t serial) const
{
    return std::find(m_Live.begin(), m_Live.end(), serial) != m_Live.end();
}
