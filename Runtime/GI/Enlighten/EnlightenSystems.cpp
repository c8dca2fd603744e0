/*
 * Keeps the kit's systems in step with the radiosity hashes that are wanted: UpdateSystems
 * computes the difference, removes what is no longer wanted and adds what is new. A system has two
 * identities: its radiosity hash keys m_Entries, while the hash of its kit GUID keys m_Systems and
 * the albedo queues, and m_RadiosityHashByGuid leads from the second to the first. The kit owns
 * the systems, and m_Systems only points at them. Removals are queued to the kit, so data they may
 * still use is dropped only after a flush.
 */
#include "Runtime/GI/Enlighten/EnlightenSystems.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitMath.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeRules.h"
#include "Runtime/GI/Enlighten/GIDataRepository.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/TrelmGPUTexture.h"
#include "Runtime/GI/Enlighten/TrelmGPUTextureUpdater.h"
#include "Runtime/GI/Enlighten/KitGuid.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/GI/Enlighten/EnlightenRuntimeManager"

EnlightenSystems::~EnlightenSystems()
{
    // The kit has destroyed every system by now (its release): nothing is bound any more.
    for (auto& entry : m_Atlases)
        ReleaseAtlasTextureRecord(entry.second);
}

// An unknown GUID gives a default Hash128.
Hash128 EnlightenSystems::FindRadiosityHash(const Hash128& guid) const
{
    auto it = m_RadiosityHashByGuid.find(guid);
    return it != m_RadiosityHashByGuid.end() ? it->second : Hash128();
}

AtlasedSystem* EnlightenSystems::FindSystem(const Hash128& guid) const
{
    auto it = m_Systems.find(guid);
    return it != m_Systems.end() ? it->second : nullptr;
}

// Goes from radiosity hash to GUID, system and atlas record. Null if any link is missing or the
// index is out of range; systems of one atlas get the same texture.
Texture2D* EnlightenSystems::GetSystemOutputTexture(const Hash128& radiosityHash, int index)
{
    const Entry* entry = m_Entries.Find(radiosityHash);
    AtlasedSystem* system = entry != nullptr ? FindSystem(entry->guid) : nullptr;
    AtlasTextureRecord* record = system != nullptr ? system->GetAtlasRecord() : nullptr;
    if (record == nullptr || index < 0 || index >= AtlasTextureRecord::kTextureCount)
        return nullptr;
    return FindAtlasTexture(record->textures[index]);
}

// The lock belongs to the atlas, so it is shared by all systems placed in it. It lives only as
// long as the record.
std::mutex* EnlightenSystems::GetSystemOutputLock(const Hash128& radiosityHash)
{
    const Entry* entry = m_Entries.Find(radiosityHash);
    AtlasedSystem* system = entry != nullptr ? FindSystem(entry->guid) : nullptr;
    AtlasTextureRecord* record = system != nullptr ? system->GetAtlasRecord() : nullptr;
    return record != nullptr ? &record->imageLock : nullptr;
}

void EnlightenSystems::UpdateSystems(HLRTManager& kit, SortedHashArray<>& wanted, const EnlightenSceneMapping& mapping, bool removeData)
{
    SortedHashArray<Entry> wantedEntries;
    // The GUID isn't known before the data is read, so it stays empty here; entries are matched by
    // their key.
    for (const Hash128& hash : wanted)
        wantedEntries.Add(Entry {hash, Hash128()});
    dynamic_array<Entry> added(kMemTempAlloc), removed(kMemTempAlloc);
    if (!m_Entries.Difference(wantedEntries, added, removed))
        return;
    // Removal comes first. If a system's data changed but its GUID did not, removing afterwards
    // would erase the new system's map entries.
    for (const Entry& entry : removed)
        RemoveSystem(kit, entry);
    // A failed add leaves no entry, so the next call finds the hash missing and tries again.
    for (const Entry& entry : added)
        AddSystem(kit, entry.key, mapping);
    kit.EnqueueSetAllRemainingUpdates(-1);
    if (!removeData)
        return;
    for (const Entry& entry : removed)
    {
        // The worker may still be using the data until the queued removal has run.
        kit.FlushAndWait();
        m_Registry.RemoveRadiosityData(entry.key);
    }
}

// entry must not refer into m_Entries, as its GUID is still read after the entry is removed there.
void EnlightenSystems::RemoveSystem(HLRTManager& kit, const Entry& entry)
{
    const Geo::GeoGuid guid = HashToKitGuid(entry.guid);
    if (m_Systems.find(entry.guid) != m_Systems.end())
    {
        kit.EnqueueReleaseSolutionSpaces(guid);
        kit.EnqueueRemoveSystem(guid);
    }
    m_RadiosityHashByGuid.erase(entry.guid);
    m_Systems.erase(entry.guid);
    m_Entries.Remove(entry.key);
    m_AlbedoApplyQueue.Remove(entry.guid);
}

// Adds one system in stages. Until the kit has accepted it, a failure releases it directly; after
// that the kit owns it and a failure queues its removal. The bookkeeping comes last, so a failed
// add leaves none behind.
bool EnlightenSystems::AddSystem(HLRTManager& kit, const Hash128& radiosityHash, const EnlightenSceneMapping& mapping)
{
    RadiosityData* data = m_Registry.FindRadiosityData(radiosityHash);
    if (data == nullptr || data->m_SystemCore == nullptr)
    {
        TRELM_ERROR("Error adding Enlighten system data: %s. RadiosityData is missing.", radiosityHash.ToString().c_str());
        return false;
    }
    const Enlighten::RadSystemCore& core = *data->m_SystemCore;
    const Geo::GeoGuid guid = core.m_SystemId;
    const Hash128 guidHash = KitGuidToHash(guid);
    const core::string guidText = guidHash.ToString();

    Enlighten::CpuSystem* created = kit.CreateSystem(data->m_InputWorkspace, data->m_VisibilityData);
    // The cast gives null both for a failed creation and for another system type; only the latter
    // has something to release.
    AtlasedSystem* system = dynamic_cast<AtlasedSystem*>(created);
    if (system == nullptr)
    {
        if (created != nullptr)
            created->Release();
        TRELM_ERROR("Error adding Enlighten system %s: Failed to allocate system.", guidText.c_str());
        return false;
    }
    // The kit refuses a system whose GUID it already holds: that one stays, this one goes.
    if (!kit.AddSystem(system))
    {
        system->Release();
        TRELM_ERROR("Error adding Enlighten system %s: Failed to add system to manager.", guidText.c_str());
        return false;
    }

    TrelmGPUTexture* textures[2] = {};
    bool bound = true;
    for (int output = 0; output < 2; ++output)
    {
        const SystemOutputBinding binding = BindSystemOutput(m_Atlases, mapping, guidHash, core.m_OutputWidth, core.m_OutputHeight,
            data->m_RGBXTexture, *system, output);
        if (binding.data == nullptr)
        {
            bound = false;
            // The other output is still tried; whatever it binds is given back with the system.
            continue;
        }
        // Only the irradiance, output 0, can be RGB9E5. The directionality is RGBM in either case.
        const int32_t code = output == 0 && m_RGB9e5 ? Enlighten::kTextureFormatRGB9E5 : Enlighten::kTextureFormatRGBM;
        TrelmGPUTextureUpdater* updater = TrelmGPUTextureUpdater::Create(code, binding.rowPitch, core.m_CoreWord, binding.data, m_ColorSpace, output);
        textures[output] = TrelmGPUTexture::Create(updater);
        if (textures[output] == nullptr)
        {
            // No texture took the updater over, so it is released here.
            if (updater != nullptr)
                updater->Release();
            bound = false;
        }
    }
    // From here the system owns its textures: its destruction releases them with its bindings.
    system->SetGPUTexture(0, textures[0]);
    system->SetGPUTexture(1, textures[1]);
    if (!bound)
    {
        TRELM_ERROR("Error adding Enlighten system %s: Failed to get the system texture pointer.", guidText.c_str());
        kit.EnqueueRemoveSystem(guid);   // its destruction gives back the bindings it took
        return false;
    }

    Enlighten::SolutionSpace* space = kit.AllocateSolutionSpace(data->m_SystemCore, textures[0], textures[1],
        m_RGB9e5 ? Enlighten::kTextureFormatRGB9E5 : Enlighten::kTextureFormatRGBM);
    if (space != nullptr && !system->SetSolutionSpace(space))
    {
        // A space the system did not accept is still owned here. Setting it to null leads into the
        // shared failure path below.
        space->Release();
        space = nullptr;
    }
    if (space == nullptr)
    {
        TRELM_ERROR("Error adding Enlighten system %s: Failed to allocate system solution space.", guidText.c_str());
        kit.EnqueueRemoveSystem(guid);   // its destruction gives back the bindings it took
        return false;
    }

    kit.EnqueueCommand(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>(guid, &Enlighten::BaseSystem::SetEnvironmentGuid, m_EnvironmentGuid));
    m_Entries.Add(Entry {radiosityHash, guidHash});
    m_Systems[guidHash] = system;
    m_RadiosityHashByGuid[guidHash] = radiosityHash;
    // A new system has no albedo yet, so it is queued for rendering.
    m_AlbedoRenderQueue.Add(guidHash);
    return true;
}
