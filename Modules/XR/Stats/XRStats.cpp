/*
 * Keeps a map from name to index for each source, and one float array shared by them all. A
 * plug-in registers a source, defines names to obtain indices, and then writes by index;
 * TryGetStat goes from source and name through the index to the value. Slots are handed out in
 * order and aren't reused while the object lives. The array catches up with the definitions only
 * at a write or a frame reset, so a new statistic has no value before that.
 */
#include "Modules/XR/Stats/XRStats.h"

#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cstring>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/XR/Stats/XRStats"

namespace
{
    XRStats* s_Stats = nullptr;
    // The generation the next object hands out; survives the objects.
    uint32_t s_NextGeneration = 0;

    void ResetFrameCallback(const void* stats)
    {
        static_cast<XRStats*>(const_cast<void*>(stats))->ResetFrame();
    }

    void CleanupStats(void*)
    {
        XRStats::Destroy();
    }

    // There is no start-up function: the object is made by the first Get, and only clean-up is
    // hooked.
    RegisterRuntimeInitializeAndCleanup s_StatsCleanup(nullptr, &CleanupStats);

    // These adapters give the C interface plain functions. Each goes through Get, so even a call
    // with a stale index may make a new object, which then refuses it.
    int32_t CRegisterStatsSource(void* handle) { return XRStats::Get().RegisterStatsSource(handle); }
    uint32_t CRegisterStatDefinition(void* handle, const char* name, uint32_t flags) { return XRStats::Get().RegisterStatDefinition(handle, name, flags); }
    int32_t CSetStat(uint32_t index, float value) { return XRStats::Get().SetStat(index, value); }
    int32_t CIncrementStat(uint32_t index, float delta) { return XRStats::Get().IncrementStat(index, delta); }
    int32_t CUnregisterStatsSource(void* handle) { return XRStats::Get().UnregisterStatsSource(handle); }

    const XRStatsInterface kInterface = {&CRegisterStatsSource, &CRegisterStatDefinition, &CSetStat, &CIncrementStat, &CUnregisterStatsSource};

    // A name the plug-in hands in: NUL-terminated within 128 bytes.
    bool IsValidName(const char* name)
    {
        // The search stops at the terminator or after 128 bytes, so the longest accepted name has
        // 127 characters.
        return name != nullptr && memchr(name, 0, 128) != nullptr;
    }
}

void XRStatsValues::Resize(uint32_t newSize)
{
    // Every write calls this, so the usual case of an unchanged size has to cost nothing.
    if (newSize == size)
        return;
    // Growing from 2 to 5 copies slots 0 and 1 and zeroes 2, 3 and 4. The array moves, so a
    // pointer into the old one is no longer valid.
    float* grown = static_cast<float*>(TRELM_MALLOC_ALIGNED(kMemVR, size_t(newSize) * sizeof(float), 16));
    const uint32_t kept = newSize < size ? newSize : size;
    if (kept > 0)
        memcpy(grown, values, kept * sizeof(float));
    for (uint32_t i = kept; i < newSize; ++i)
        grown[i] = 0.0f;
    if (values != nullptr)
        TRELM_FREE(kMemVR, values);
    values = grown;
    size = newSize;
}

void XRStatsValues::Free()
{
    if (values != nullptr)
        TRELM_FREE(kMemVR, values);
    // Resetting both fields lets the values be freed again or grown anew.
    values = nullptr;
    size = 0;
}

XRStats& XRStats::Get()
{
    if (s_Stats == nullptr)
        s_Stats = TRELM_NEW(XRStats, kMemVR)();
    return *s_Stats;
}

XRStats* XRStats::GetIfCreated()
{
    return s_Stats;
}

void XRStats::Destroy()
{
    XRStats* stats = s_Stats;
    s_Stats = nullptr;
    if (stats != nullptr)
        TRELM_DELETE(stats, kMemVR);
}

void XRStats::RegisterInterface()
{
    const PluginInterfaceRegistryTable* registry = GetPluginInterfaceRegistry();
    registry->AddInterfaceByHalves(kXRStatsInterfaceGUID.high, kXRStatsInterfaceGUID.low, const_cast<XRStatsInterface*>(&kInterface));
}

const XRStatsInterface& XRStats::GetInterface()
{
    return kInterface;
}

XRStats::XRStats()
    : resetEachFrame(kMemVR), m_Generation(s_NextGeneration)
{
    // The generation has 7 bits and goes from 127 back to 0. The top bit of an index therefore
    // stays clear, and no real index can equal kInvalidIndex.
    s_NextGeneration = (s_NextGeneration + 1) & kGenerationMask;
    XRFrameHooks::Get().onEarlyUpdateA.Register(&ResetFrameCallback, this);
}

XRStats::~XRStats()
{
    // Get isn't used here, since it could make the hooks anew during clean-up.
    if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
        hooks->onEarlyUpdateA.Unregister(&ResetFrameCallback, this);
    values.Free();
}

bool XRStats::TryGetStat(const void* handle, const char* name, float* out)
{
    // Reading uses the pointer directly, so a query doesn't bring the object into being.
    XRStats* stats = s_Stats;
    if (stats == nullptr || name == nullptr || out == nullptr)
        return false;
    SourceTable::const_iterator source = stats->sources.find(handle);
    if (source == stats->sources.end())
        return false;
    NameTable::const_iterator stat = source->second.find(std::string_view(name));
    if (stat == source->second.end())
        return false;
    const uint32_t slot = stats->SlotOf(stat->second);
    // A statistic defined since the last resize has an index but no place in the array yet.
    if (slot == kInvalidIndex || slot >= stats->values.size)
        return false;
    *out = stats->values.values[slot];
    return true;
}

int32_t XRStats::RegisterStatsSource(const void* handle)
{
    // An existing source keeps its names, and registering it again succeeds too.
    sources.try_emplace(handle);
    return 0;
}

uint32_t XRStats::RegisterStatDefinition(const void* handle, const char* name, uint32_t flags)
{
    if (!IsValidName(name))
    {
        TRELM_LOG_MODE(LogMode::kWarningNoStackTrace, __LINE__, 0, "XRStats::RegisterStatDefinition Failed. The name was invalid.");
        return kInvalidIndex;
    }
    SourceTable::iterator source = sources.find(handle);
    if (source == sources.end())
    {
        TRELM_LOG_MODE(LogMode::kWarningNoStackTrace, __LINE__, 0, "XRStats::RegisterStatDefinition failed. Subsystem handle was invalid");
        return kInvalidIndex;
    }
    NameTable::iterator stat = source->second.find(std::string_view(name));
    // A repeated name returns its first index; the new flags are ignored.
    if (stat != source->second.end())
        return stat->second;
    if (count > kSlotMask)
        return kInvalidIndex;
    // Generation 3 with 5 statistics defined gives 0x03000005, which is slot 5.
    const uint32_t index = (m_Generation << kSlotBits) | count;
    source->second.emplace(core::string(name, kMemVR), index);
    if ((flags & 1u) != 0)
        resetEachFrame.push_back(count);
    ++count;
    return index;
}

uint32_t XRStats::SlotOf(uint32_t index) const
{
    // An index from generation 3 is refused once the object is of generation 4, even if its slot
    // exists there.
    if (index == kInvalidIndex || (index >> kSlotBits) != m_Generation)
        return kInvalidIndex;
    const uint32_t slot = index & kSlotMask;
    return slot < count ? slot : kInvalidIndex;
}

int32_t XRStats::SetStat(uint32_t index, float value)
{
    const uint32_t slot = SlotOf(index);
    if (slot == kInvalidIndex)
        return 2;
    // SlotOf has proved the slot to be below count, so after this resize the write is within the
    // array.
    values.Resize(count);
    values.values[slot] = value;
    return 0;
}

int32_t XRStats::IncrementStat(uint32_t index, float delta)
{
    const uint32_t slot = SlotOf(index);
    if (slot == kInvalidIndex)
        return 2;
    values.Resize(count);
    // New slots start at zero, so a first increment of 0.5 gives 0.5.
    values.values[slot] += delta;
    return 0;
}

int32_t XRStats::UnregisterStatsSource(const void* handle)
{
    SourceTable::iterator source = sources.find(handle);
    if (source == sources.end())
        return 2;
    // The slots stay counted, so the indices of the other sources keep their meaning.
    sources.erase(source);
    // Destroy deletes this object, so no member may be touched afterwards. The second condition
    // spares an object that isn't the shared one.
    if (sources.empty() && s_Stats == this)
        Destroy();
    return 0;
}

void XRStats::ResetFrame()
{
    if (count == 0)
        return;
    // The flagged slots may be newer than the array, so it must grow before the loop. Statistics
    // without the flag keep their values.
    values.Resize(count);
    for (uint32_t slot : resetEachFrame)
        values.values[slot] = 0.0f;
}
