#pragma once
// The kit's probe sets kept equal to what the loaded scenes ask for, each solving into its slice
// of one probe output array (27 spherical-harmonics floats a light probe of the scene) that the
// light probes read as their realtime coefficients. Part of the GI runtime manager; main thread.

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/GI/Enlighten/GIDataRepository.h"
#include "Runtime/Utilities/SortedHashArray.h"

#include <map>

class HLRTManager;
namespace Enlighten { class BaseProbeSet; }

class EnlightenProbeSets
{
public:
    // A probe set in the kit: its radiosity hash and its kit GUID.
    struct Entry
    {
        Hash128 key;
        Hash128 guid;
    };
    // One light probe's realtime coefficients as the kit writes them.
    struct OutputRecord
    {
        float coefficients[27];
    };
    static_assert(sizeof(OutputRecord) == 108, "the kit writes 108 bytes a probe");

    explicit EnlightenProbeSets(GIDataRepository& registry) : m_Registry(registry) {}
    EnlightenProbeSets(const EnlightenProbeSets&) = delete;
    EnlightenProbeSets& operator=(const EnlightenProbeSets&) = delete;

    // The environment every probe set added from now on is lit by.
    void SetEnvironmentGuid(const Geo::GeoGuid& guid) { m_EnvironmentGuid = guid; }

    // Removes the probe sets not wanted and adds those wanted and missing; with removeData the
    // removed sets' data leaves the registry once the kit no longer reads it.
    void UpdateProbeSets(HLRTManager& kit, SortedHashArray<>& wanted, const dynamic_array<ProbeSetIndex>& indexList, bool removeData);
    // Adds one probe set writing into its slice of the output; false when it cannot be.
    bool AddProbeSet(HLRTManager& kit, const Hash128& radiosityHash, ProbeSetData& data, const dynamic_array<ProbeSetIndex>& indexList);
    // Makes the output one record per probe of probes (none without), rebuilding indexList,
    // when the probe sets in the kit allow it: every set still in the kit keeps its slice.
    void RefreshProbeOutput(HLRTManager* kit, const LightProbes* probes, dynamic_array<ProbeSetIndex>& indexList);

    // Reads every probe set's pass counter; true when any changed since the last call.
    bool CollectUpdateCounts();
    Hash128 FindRadiosityHash(const Hash128& guid) const;
    Enlighten::BaseProbeSet* FindProbeSet(const Hash128& guid) const;
    SortedHashArray<Entry>& GetEntries() { return m_Entries; }
    dynamic_array<OutputRecord>& GetOutput() { return m_Output; }

private:
    struct Record
    {
        Enlighten::BaseProbeSet* probeSet;
        int32_t updateCount;
    };
    typedef std::map<Hash128, Record, Hash128Less, stl_allocator<std::pair<const Hash128, Record>, kMemGIId>> RecordMap;
    typedef std::map<Hash128, Hash128, Hash128Less, stl_allocator<std::pair<const Hash128, Hash128>, kMemGIId>> HashMap;

    void ResizeOutput(HLRTManager* kit, size_t count);

    GIDataRepository& m_Registry;
    SortedHashArray<Entry> m_Entries;
    RecordMap m_ProbeSets;
    HashMap m_RadiosityHashByGuid;
    dynamic_array<OutputRecord> m_Output {kMemGI};
    Geo::GeoGuid m_EnvironmentGuid = Geo::GeoGuid::Make(0, 8);
};
