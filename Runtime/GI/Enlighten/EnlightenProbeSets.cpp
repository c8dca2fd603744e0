/*
 * Brings the kit from the probe sets it has to the ones wanted by comparing sorted lists of
 * radiosity hashes, and manages the array the sets write into. m_Entries is keyed by radiosity
 * hash, the two maps by kit GUID, and all three change together when a set is added or removed.
 * The kit gets raw pointers into m_Output, so the array may be reallocated only when no set is
 * writing to it. RefreshProbeOutput has to size it before UpdateProbeSets adds sets, since a set
 * whose slice does not fit is refused.
 */
#include "Runtime/GI/Enlighten/EnlightenProbeSets.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/Systems.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/KitGuid.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/GI/Enlighten/EnlightenRuntimeManager"

// An unknown GUID gives the zero hash.
Hash128 EnlightenProbeSets::FindRadiosityHash(const Hash128& guid) const
{
    auto it = m_RadiosityHashByGuid.find(guid);
    return it != m_RadiosityHashByGuid.end() ? it->second : Hash128();
}

Enlighten::BaseProbeSet* EnlightenProbeSets::FindProbeSet(const Hash128& guid) const
{
    auto it = m_ProbeSets.find(guid);
    return it != m_ProbeSets.end() ? it->second.probeSet : nullptr;
}

void EnlightenProbeSets::UpdateProbeSets(HLRTManager& kit, SortedHashArray<>& wanted, const dynamic_array<ProbeSetIndex>& indexList, bool removeData)
{
    SortedHashArray<Entry> wantedEntries;
    for (const Hash128& hash : wanted)
        wantedEntries.Add(Entry {hash, Hash128()});
    dynamic_array<Entry> added(kMemTempAlloc), removed(kMemTempAlloc);
    if (!m_Entries.Difference(wantedEntries, added, removed))
        return;
    // Removed entries come from m_Entries and so carry the kit GUID that the command and both maps
    // need; wanted entries have only the radiosity hash.
    for (const Entry& entry : removed)
    {
        kit.EnqueueRemoveProbeSet(HashToKitGuid(entry.guid));
        m_RadiosityHashByGuid.erase(entry.guid);
        m_ProbeSets.erase(entry.guid);
        m_Entries.Remove(entry.key);
    }
    for (const Entry& entry : added)
    {
        ProbeSetData* data = m_Registry.FindProbeSetData(entry.key);
        // A set skipped here does not enter m_Entries, so the next call finds it missing again and
        // retries it.
        if (data == nullptr || data->m_ProbeSetCore == nullptr)
        {
            TRELM_ERROR("Error adding Enlighten probeset %s: Data not available.", entry.key.ToString().c_str());
            continue;
        }
        AddProbeSet(kit, entry.key, *data, indexList);
    }
    kit.EnqueueSetAllRemainingUpdates(-1);
    if (!removeData)
        return;
    for (const Entry& entry : removed)
    {
        // The removal was only queued, and the kit may read the data until it has run. Freeing it
        // before the flush would leave the kit with dangling pointers.
        kit.FlushAndWait();
        m_Registry.RemoveProbeSetData(entry.key);
    }
}

bool EnlightenProbeSets::AddProbeSet(HLRTManager& kit, const Hash128& radiosityHash, ProbeSetData& data, const dynamic_array<ProbeSetIndex>& indexList)
{
    // A negative base means that the index list has no slice for this hash; the set is refused
    // without a log message.
    const int32_t base = FindProbeSetBaseIndex(indexList, radiosityHash);
    if (base < 0)
        return false;
    const Enlighten::RadProbeSetCore& core = *data.m_ProbeSetCore;
    const Geo::GeoGuid guid = core.m_ProbeSetId;
    const core::string guidText = KitGuidToHash(guid).ToString();
    // The kit writes n records from base and reads n positions: both must be there.
    const int64_t count = core.m_ProbeCount;
    // Summed in 64 bits so that a large base cannot overflow. With base 10 and 5 probes the output
    // needs at least 15 records; with 14 the set is refused.
    const bool fits = count > 0 && int64_t(base) + count <= int64_t(m_Output.size())
        && data.m_Positions != nullptr && int64_t(data.m_Positions->m_Positions.size()) >= count;
    Enlighten::BaseProbeSet* probeSet = fits
        ? kit.AllocateProbeSet(&core, &data.m_Positions->m_Positions[0].x, m_Output[base].coefficients)
        : nullptr;
    if (probeSet == nullptr)
    {
        TRELM_ERROR("Error adding Enlighten probe set: Failed to allocate probe set %s.", guidText.c_str());
        return false;
    }
    if (!kit.AddProbeSet(probeSet))
    {
        // The kit did not take the set, so it is still ours to release.
        probeSet->Release();
        TRELM_ERROR("Error adding Enlighten probe set: Failed to add probe set %s to update manager.", guidText.c_str());
        return false;
    }
    kit.EnqueueCommand(Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>(guid, &Enlighten::BaseProbeSet::SetEnvironmentGuid, m_EnvironmentGuid));
    const Hash128 guidHash = KitGuidToHash(guid);
    // A known GUID gets the new pointer but keeps its last pass count. A new one starts at 0, so
    // its first pass shows up as a change.
    auto it = m_ProbeSets.find(guidHash);
    if (it != m_ProbeSets.end())
        it->second.probeSet = probeSet;
    else
        m_ProbeSets.insert(std::make_pair(guidHash, Record {probeSet, 0}));
    m_RadiosityHashByGuid[guidHash] = radiosityHash;
    m_Entries.Add(Entry {radiosityHash, guidHash});
    return true;
}

// Without probes the wanted list is empty, so every set in the kit counts as removed and the array
// shrinks to nothing. When sets are only added and both the array and m_Entries hold something,
// the array is left alone, because sets in the kit point into it.
void EnlightenProbeSets::RefreshProbeOutput(HLRTManager* kit, const LightProbes* probes, dynamic_array<ProbeSetIndex>& indexList)
{
    size_t count = 0;
    SortedHashArray<Entry> hashes;
    if (probes != nullptr)
    {
        BuildProbeSetIndexList(*probes, indexList);
        count = size_t(probes->GetProbeCount());
        for (const ProbeSetIndex& set : indexList)
            hashes.Add(Entry {set.hash, Hash128()});
    }
    dynamic_array<Entry> added(kMemTempAlloc), removed(kMemTempAlloc);
    if (m_Entries.Difference(hashes, added, removed))
    {
        if (!removed.empty())
        {
            // Every set leaves, so none writes into the array while it moves.
            if (kit != nullptr)
            {
                SortedHashArray<> none;
                // removeData is false, so the registry keeps the data and the sets still wanted
                // can be added again later. The index list is not read, as nothing is added.
                UpdateProbeSets(*kit, none, indexList, false);
            }
            ResizeOutput(kit, count);
        }
        else if (m_Output.empty() || m_Entries.empty())
            ResizeOutput(kit, count);
    }
    else if (probes == nullptr || indexList.empty())
        ResizeOutput(kit, count);
}

// Waits for the kit, then allocates afresh: old coefficients are dropped and every record starts
// at zero, even when the count is the same.
void EnlightenProbeSets::ResizeOutput(HLRTManager* kit, size_t count)
{
    if (kit != nullptr)
        kit->FlushAndWait();
    m_Output.clear_dealloc();
    m_Output.resize_initialized(count, OutputRecord {});
}

// Visits every set instead of stopping at the first change, because each stored count must be
// brought up to date. A set going from 3 to 4 gives true once; if it stays at 4, the next call
// gives false for it.
bool EnlightenProbeSets::CollectUpdateCounts()
{
    bool changed = false;
    for (auto& entry : m_ProbeSets)
    {
        const int32_t count = entry.second.probeSet->GetUpdateCount();
        changed |= count != entry.second.updateCount;
        entry.second.updateCount = count;
    }
    return changed;
}
