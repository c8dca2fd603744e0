#pragma once
// VRLiveSerials: the serial numbers of the live objects of one kind. A plug-in's callback may
// destroy the object it was called from: the caller keeps the object's serial and asks IsLive
// after the call before it touches the object again. Main thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class VRLiveSerials
{
public:
    VRLiveSerials();
    // A new serial (never 0), live until Remove.
    uint64_t Add();
    void Remove(uint64_t serial);
    bool IsLive(uint64_t serial) const;

private:
    uint64_t m_Last = 0;
    dynamic_array<uint64_t> m_Live;
};
