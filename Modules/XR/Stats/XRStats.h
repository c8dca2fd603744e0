#pragma once
// XRStats: named float statistics that XR plug-ins publish per source (a subsystem handle, or any
// pointer) through XRStatsInterface, and engine code reads back by name. All statistics share
// one index space and one value array; those defined with flag bit 0 are zeroed at every frame
// start (list onEarlyUpdateA of XRFrameHooks). The object is made on first use and goes when the
// last source unregisters or at clean-up; indices carry the generation of the object that handed
// them out, so an index kept across a rebuild is refused (2) instead of naming another source's
// statistic. Main thread only.

#include "Modules/XR/Stats/XRStatsInterface.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <string_view>

// The values: size floats, 16-byte aligned; growing zeroes the new ones.
struct XRStatsValues
{
    uint32_t size = 0;
    float* values = nullptr;

    void Resize(uint32_t newSize);
    void Free();
};

class XRStats
{
public:
    static constexpr uint32_t kInvalidIndex = 0xFFFFFFFFu;
    // An index: the generation in bits 24 to 30, the value's slot below.
    static constexpr uint32_t kSlotBits = 24;
    static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr uint32_t kGenerationMask = 0x7Fu;

    static XRStats& Get();
    static XRStats* GetIfCreated();
    // Destroys the object (clean-up, or the last source gone): both callbacks removed first.
    static void Destroy();
    // Publishes the C interface in the plug-in interface registry (the first record stays).
    static void RegisterInterface();
    static const XRStatsInterface& GetInterface();

    // False, out untouched, when the source or the name is unknown or the value not yet made.
    static bool TryGetStat(const void* handle, const char* name, float* out);

    int32_t RegisterStatsSource(const void* handle);
    uint32_t RegisterStatDefinition(const void* handle, const char* name, uint32_t flags);
    int32_t SetStat(uint32_t index, float value);
    int32_t IncrementStat(uint32_t index, float delta);
    int32_t UnregisterStatsSource(const void* handle);

    // Zeroes the statistics flagged for it (values made for the ones defined since).
    void ResetFrame();

    uint32_t GetCount() const { return count; }
    const XRStatsValues& GetValues() const { return values; }

    XRStats();
    ~XRStats();
    XRStats(const XRStats&) = delete;
    XRStats& operator=(const XRStats&) = delete;

private:
    struct NameLess
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    };
    typedef std::map<core::string, uint32_t, NameLess, stl_allocator<std::pair<const core::string, uint32_t>, kMemVRId>> NameTable;
    typedef std::map<const void*, NameTable, std::less<const void*>, stl_allocator<std::pair<const void* const, NameTable>, kMemVRId>> SourceTable;

    // The slot of an index of this generation, or kInvalidIndex.
    uint32_t SlotOf(uint32_t index) const;

    SourceTable sources;
    uint32_t count = 0;
    XRStatsValues values;
    dynamic_array<uint32_t> resetEachFrame;
    uint32_t m_Generation = 0;
};
