/*
 * Moves GI records through two stages: loads queue them under a scene handle, and a commit moves
 * that scene's queue into the live maps, where they are found by hash. The mutex covers the
 * pending lists; lookups and removals take no lock, because they touch only live data. Each live
 * map is paired with a sorted hash set, and both change together so that the set can be compared
 * with a wanted set. All bulk removals end in the single-hash removals, which keep map and set in
 * step.
 */
#include "Runtime/GI/Enlighten/GIDataRepository.h"

GIDataRepository::GIDataRepository() = default;

GIDataRepository::~GIDataRepository()
{
    // Loads may still be adding: wait for the last before the lists go. Pending records are
    // nobody else's, so they go with the repository.
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& scene : m_PendingRadiosityData)
        for (RadiosityData& data : scene.second)
            data.Destroy();
    for (auto& scene : m_PendingProbeSetData)
        for (ProbeSetData& data : scene.second)
            data.Destroy();
}

void GIDataRepository::AddPendingRadiosityData(int32_t sceneHandle, const RadiosityData& data)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // The list is built with the GI memory label only when the scene has none yet; otherwise the
    // existing list is kept and grows.
    auto it = m_PendingRadiosityData.try_emplace(sceneHandle, kMemGI).first;
    it->second.push_back(data);
}

void GIDataRepository::AddPendingProbeSetData(int32_t sceneHandle, const ProbeSetData& data)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto it = m_PendingProbeSetData.try_emplace(sceneHandle, kMemGI).first;
    it->second.push_back(data);
}

void GIDataRepository::CommitPendingData(int32_t sceneHandle)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto radiosity = m_PendingRadiosityData.find(sceneHandle);
    if (radiosity != m_PendingRadiosityData.end())
    {
        for (RadiosityData& data : radiosity->second)
        {
            // The record is copied into the live map, which then owns what it points to, so the
            // pending copy is dropped without Destroy. When the hash is taken nothing was
            // inserted, and the pending record must be destroyed here or its memory leaks.
            if (m_RadiosityData.emplace(data.m_SystemHash, data).second)
                m_RadiosityHashes.Add(data.m_SystemHash);
            else
                data.Destroy();
        }
        m_PendingRadiosityData.erase(radiosity);
    }
    // Looked up independently of the radiosity list, since a scene may have queued only one of the
    // two kinds.
    auto probeSets = m_PendingProbeSetData.find(sceneHandle);
    if (probeSets != m_PendingProbeSetData.end())
    {
        for (ProbeSetData& data : probeSets->second)
        {
            if (m_ProbeSetData.emplace(data.m_ProbeSetHash, data).second)
                m_ProbeSetHashes.Add(data.m_ProbeSetHash);
            else
                data.Destroy();
        }
        m_PendingProbeSetData.erase(probeSets);
    }
}

void GIDataRepository::RemoveRadiosityData(const Hash128& hash)
{
    auto it = m_RadiosityData.find(hash);
    if (it != m_RadiosityData.end())
    {
        it->second.Destroy();
        m_RadiosityData.erase(it);
    }
    // The hash is read again after the erase, so callers must not pass a reference into the record
    // being removed.
    m_RadiosityHashes.Remove(hash);
}

void GIDataRepository::RemoveProbeSetData(const Hash128& hash)
{
    auto it = m_ProbeSetData.find(hash);
    if (it != m_ProbeSetData.end())
    {
        it->second.Destroy();
        m_ProbeSetData.erase(it);
    }
    m_ProbeSetHashes.Remove(hash);
}

size_t GIDataRepository::RemoveRadiosityDataNotIn(SortedHashArray<>& wanted)
{
    dynamic_array<Hash128> added(kMemTempAlloc), removed(kMemTempAlloc);
    // Live hashes 1 to 5 against wanted 2, 4 and 77 give 1, 3 and 5 in removed. Wanted hashes that
    // are not live are ignored, as nothing is loaded here.
    if (!m_RadiosityHashes.Difference(wanted, added, removed))
        return 0;
    for (const Hash128& hash : removed)
        RemoveRadiosityData(hash);
    return removed.size();
}

size_t GIDataRepository::RemoveProbeSetDataNotIn(SortedHashArray<>& wanted)
{
    dynamic_array<Hash128> added(kMemTempAlloc), removed(kMemTempAlloc);
    if (!m_ProbeSetHashes.Difference(wanted, added, removed))
        return 0;
    for (const Hash128& hash : removed)
        RemoveProbeSetData(hash);
    return removed.size();
}

void GIDataRepository::RemoveUnusedRadiosityData(InUseQuery inUse, void* user)
{
    // Hashes are collected first because erasing from the map while iterating it would invalidate
    // the loop's iterator. Without a query every record counts as unused, which empties the live
    // map.
    dynamic_array<Hash128> unused(kMemTempAlloc);
    for (const auto& entry : m_RadiosityData)
        if (!inUse || !inUse(entry.first, user))
            unused.push_back(entry.first);
    for (const Hash128& hash : unused)
        RemoveRadiosityData(hash);
}

void GIDataRepository::RemoveUnusedProbeSetData(InUseQuery inUse, void* user)
{
    dynamic_array<Hash128> unused(kMemTempAlloc);
    for (const auto& entry : m_ProbeSetData)
        if (!inUse || !inUse(entry.first, user))
            unused.push_back(entry.first);
    for (const Hash128& hash : unused)
        RemoveProbeSetData(hash);
}

RadiosityData* GIDataRepository::FindRadiosityData(const Hash128& hash)
{
    auto it = m_RadiosityData.find(hash);
    // The pointer stays good while other records come and go, since std::map does not move its
    // nodes.
    return it == m_RadiosityData.end() ? nullptr : &it->second;
}

ProbeSetData* GIDataRepository::FindProbeSetData(const Hash128& hash)
{
    auto it = m_ProbeSetData.find(hash);
    return it == m_ProbeSetData.end() ? nullptr : &it->second;
}

const Enlighten::InputWorkspace* GIDataRepository::GetInputWorkspace(const Hash128& hash)
{
    RadiosityData* data = FindRadiosityData(hash);
    // Null means either that the hash is not live or that its record has no workspace.
    return data ? data->m_InputWorkspace : nullptr;
}
