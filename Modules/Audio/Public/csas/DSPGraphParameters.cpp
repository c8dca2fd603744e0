// Parameters and attenuations: values set at once or ramped over a number of samples, and keys
// scheduled on the DSP clock, in one pool shared by every parameter of the graph.
#include "Modules/Audio/Public/csas/DSPGraph.h"

#include "Runtime/Logging/LogTiers.h"

#include <cstring>

#define TRELM_LOG_SOURCE "./Modules/Audio/Public/csas/DSPGraph.cpp"

namespace
{
constexpr int32_t kKeyGrowth = 128;

bool SameValue(const float a[4], const float b[4])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}
} // namespace

// Reuses the lowest free slot and grows the pool by 128 when none is left: the 129th live key
// takes it from 128 to 256.
int32_t DSPGraph::TakeKey()
{
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        if (!m_Keys[i].inUse)
        {
            m_Keys[i].inUse = 1;
            return int32_t(i);
        }
    }
    const int32_t index = int32_t(m_Keys.size());
    m_Keys.resize_initialized(m_Keys.size() + kKeyGrowth, DSPParameterKey(), true);
    m_Keys[index].inUse = 1;
    return index;
}

void DSPGraph::ClearKeys(DSPParameter& parameter)
{
    int32_t key = parameter.firstKey;
    while (key >= 0)
    {
        // Read before the reset below, which wipes the link along with the in-use mark.
        const int32_t next = m_Keys[key].next;
        m_Keys[key] = DSPParameterKey();
        key = next;
    }
    parameter.firstKey = -1;
}

void DSPGraph::SetParameter(DSPParameter& parameter, const float value[4], uint32_t interpolationLength)
{
    ClearKeys(parameter);
    if (interpolationLength == 0)
    {
        std::memcpy(parameter.value, value, sizeof(parameter.value));
        return;
    }
    // The keys are already gone, so asking for the current value also stops a running ramp.
    if (SameValue(parameter.value, value))
        return;
    const int32_t key = TakeKey();
    m_Keys[key].next = -1;
    // The current frame counts as the first of the ramp: at clock 32 a length of 4 ends on 35, and
    // a length of 1 on 32 itself.
    m_Keys[key].clock = GetDSPClock() + interpolationLength - 1;
    std::memcpy(m_Keys[key].value, value, sizeof(m_Keys[key].value));
    parameter.firstKey = key;
}

void DSPGraph::AddKey(DSPParameter& parameter, uint64_t clock, const float value[4], bool sustain)
{
    if (clock < GetDSPClock())
    {
        TRELM_ERROR("Scheduling float key for DSP clock in the past");
        return;
    }
    int32_t last = -1;
    for (int32_t key = parameter.firstKey; key >= 0; key = m_Keys[key].next)
    {
        // Clocks must strictly increase along the list, so an equal clock is refused too. The walk
        // also finds the tail to append to.
        if (m_Keys[key].clock >= clock)
        {
            TRELM_ERROR("Adding non-consecutive change key to parameter, aborting.");
            return;
        }
        last = key;
    }
    // Taking a key may move the pool: the last key is named by index only.
    const int32_t key = TakeKey();
    DSPParameterKey& added = m_Keys[key];
    added.next = -1;
    added.clock = clock;
    // A sustained key ignores the value passed in and repeats the last key's, or the current value
    // when there is none.
    if (!sustain)
        std::memcpy(added.value, value, sizeof(added.value));
    else
        std::memcpy(added.value, last >= 0 ? m_Keys[last].value : parameter.value, sizeof(added.value));
    if (last >= 0)
        m_Keys[last].next = key;
    else
        parameter.firstKey = key;
}
