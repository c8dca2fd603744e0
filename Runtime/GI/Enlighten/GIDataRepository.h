#pragma once
// The GI data the engine has read, by hash: loads add records as pending data of a scene
// (under the lock: loads may run off the main thread), a scene's commit makes them live, and
// removals destroy them. The live maps and hash sets belong to the main thread. Destruction
// destroys pending data and frees the containers; live data must be removed first
// (RemoveUnused...).

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/Utilities/SortedHashArray.h"

#include <map>
#include <mutex>

struct Hash128Less
{
    bool operator()(const Hash128& a, const Hash128& b) const { return a.first != b.first ? a.first < b.first : a.second < b.second; }
};

class GIDataRepository
{
public:
    // Whether the data of a hash is still used (the GI manager's answer).
    typedef bool (*InUseQuery)(const Hash128& hash, void* user);

    GIDataRepository();
    ~GIDataRepository();
    GIDataRepository(const GIDataRepository&) = delete;
    GIDataRepository& operator=(const GIDataRepository&) = delete;

    // Any thread. The record is copied; the repository owns what it holds from now on.
    void AddPendingRadiosityData(int32_t sceneHandle, const RadiosityData& data);
    void AddPendingProbeSetData(int32_t sceneHandle, const ProbeSetData& data);
    // Makes the scene's pending data live; a hash already live keeps its old record and the
    // new one is destroyed.
    void CommitPendingData(int32_t sceneHandle);

    void RemoveRadiosityData(const Hash128& hash);
    void RemoveProbeSetData(const Hash128& hash);
    // Removes what is not wanted; returns how many records went.
    size_t RemoveRadiosityDataNotIn(SortedHashArray<>& wanted);
    size_t RemoveProbeSetDataNotIn(SortedHashArray<>& wanted);
    void RemoveUnusedRadiosityData(InUseQuery inUse, void* user);
    void RemoveUnusedProbeSetData(InUseQuery inUse, void* user);

    // Null when absent; valid until the record is removed.
    RadiosityData* FindRadiosityData(const Hash128& hash);
    ProbeSetData* FindProbeSetData(const Hash128& hash);
    const Enlighten::InputWorkspace* GetInputWorkspace(const Hash128& hash);

    size_t GetRadiosityDataCount() const { return m_RadiosityData.size(); }
    size_t GetProbeSetDataCount() const { return m_ProbeSetData.size(); }
    SortedHashArray<>& GetRadiosityHashes() { return m_RadiosityHashes; }
    SortedHashArray<>& GetProbeSetHashes() { return m_ProbeSetHashes; }

private:
    template<typename T> using Pending = std::map<int32_t, dynamic_array<T>, std::less<int32_t>, stl_allocator<std::pair<const int32_t, dynamic_array<T>>, kMemGIId>>;
    template<typename T> using Live = std::map<Hash128, T, Hash128Less, stl_allocator<std::pair<const Hash128, T>, kMemGIId>>;

    std::mutex m_Lock;
    Pending<RadiosityData> m_PendingRadiosityData;
    Pending<ProbeSetData> m_PendingProbeSetData;
    SortedHashArray<> m_RadiosityHashes;
    Live<RadiosityData> m_RadiosityData;
    SortedHashArray<> m_ProbeSetHashes;
    Live<ProbeSetData> m_ProbeSetData;
};
