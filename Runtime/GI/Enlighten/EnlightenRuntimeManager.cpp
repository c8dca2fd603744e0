/*
 * Two paths meet here, scene loading and the frame. On a load, RegisterSceneData fills the
 * registry, then SyncScene commits that data, makes the kit if something needs it, matches systems
 * and probe sets to the mapping and publishes the results. Each frame, Update renders queued
 * albedo, feeds environment, lights and scales to the kit, solves, uploads and tells the probe
 * listeners. Both paths share m_UpdateManager, which is null until first needed and may be
 * rebuilt, and m_DataPending, which holds frames back during a load. Calls that can reach a probe
 * listener come last, because a listener may destroy the manager.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Platform/Enlighten/KitMath.h"
#include "Platform/Enlighten/Systems.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Lights/TrelmInputLightFalloffTable.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeRules.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"
#include "Runtime/GI/EnlightenRuntimeTextureJob.h"
#include "Runtime/GI/GIInputHashes.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/GI/Enlighten/KitGuid.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/SceneRootHooks.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <climits>
#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/GI/Enlighten/EnlightenRuntimeManager"

namespace
{
    // A plain integer without synchronisation, so it belongs to one thread. Changing it does not
    // touch a live kit at once: the next Update that gets as far as UpdateManagerNeedsRecreation
    // sees the difference and rebuilds.
    int32_t s_IrradianceFormat = kIrradianceFormatRGB9e5;
    // Relaxed order is enough for this flag, since no other data is published through it.
    std::atomic<bool> s_Deterministic {false};


    // The merged scenes' mapping, or none without lightmap settings.
    const EnlightenSceneMapping& CurrentSceneMapping()
    {
        // Static because the function returns a reference; a local empty mapping would be gone
        // before the caller could read it.
        static const EnlightenSceneMapping kNone;
        LightmapSettings* settings = GetLightmapSettingsPtr();
        return settings != nullptr ? settings->GetEnlightenSceneMapping() : kNone;
    }

    void CollectHashes(const dynamic_array<Hash128>& hashes, SortedHashArray<>& out)
    {
        for (const Hash128& hash : hashes)
            out.Add(hash);
    }
}

int32_t GetEnlightenIrradianceFormat()
{
    return s_IrradianceFormat;
}

void SetEnlightenIrradianceFormat(int32_t format)
{
    s_IrradianceFormat = format;
}

void SetDeterministicRealtimeGI(bool deterministic)
{
    s_Deterministic.store(deterministic, std::memory_order_relaxed);
}

bool IsDeterministicRealtimeGI()
{
    return s_Deterministic.load(std::memory_order_relaxed);
}

// Makes no kit and no threads. GetUpdateManager does that on demand, so a game without realtime GI
// doesn't pay for them.
EnlightenRuntimeManager::EnlightenRuntimeManager()
    : m_ProcessorCount(IPhoneGetProcessorCount())
{
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // The light probes keep a pointer into m_ProbeSets' output, which dies with this object, so it
    // is taken back first. The comparison leaves coefficients that came from elsewhere alone.
    if (LightProbes* probes = GetSceneLightProbes())
    {
        if (probes->GetAdditionalCoefficients() == reinterpret_cast<const SphericalHarmonicsL2*>(m_ProbeSets.GetOutput().data()))
            probes->SetRealtimeCoefficients(nullptr, 0);
    }
    // Clear needs the kit alive to work off the removals, so it must run before
    // ReleaseUpdateManager. The liveness flag falls last; it is shared, so a token holder can
    // still read it after the manager is gone.
    Clear();
    ReleaseUpdateManager();
    if (m_FalloffTable != nullptr)
        m_FalloffTable->Release();
    *m_Alive = false;
}

// --- IEnlighten -------------------------------------------------------------------------------

bool EnlightenRuntimeManager::SetRendererEmissiveColor(Renderer& renderer, const ColorRGBAf& emission)
{
    return SetRendererEmissiveColorFast(*this, renderer.GetInstanceID(), emission);
}

bool EnlightenRuntimeManager::QueueRendererAlbedoUpdate(int32_t rendererInstanceID)
{
    // A zero hash means that the renderer belongs to no system. It is turned away here so that the
    // render queue does not receive a key without a system behind it.
    const Hash128 system = CurrentSceneMapping().GetInputSystemHash(rendererInstanceID);
    if (system == Hash128())
        return false;
    m_Systems.GetAlbedoRenderQueue().Add(system);
    return true;
}

bool EnlightenRuntimeManager::LoadSceneData(int32_t sceneHandle, Object& lightmapSettings, core::string& data)
{
    const LightmapSettings* settings = dynamic_cast<const LightmapSettings*>(&lightmapSettings);
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    if (mapping.m_Systems.empty() && mapping.m_Probesets.empty())
        return false;
    const SceneRootHooks& hooks = GetSceneRootHooks();
    TrelmScene* scene = hooks.sceneByHandle != nullptr ? hooks.sceneByHandle(sceneHandle) : nullptr;
    if (scene == nullptr)
        return false;
    core::string path = scene->GetPath();
    const BuildSettings* build = GetBuildSettingsPtr();
    const int32_t index = scene->GetBuildIndex();
    // A scene in the build list takes its path from there: index 2 of 5 reads scenes[2], while
    // index -1 or 5 keeps the scene's own path. The folder for "Levels/Cave.scene" then becomes
    // "Levels/GI/Cave".
    if (build != nullptr && index >= 0 && index < build->GetSceneCount())
        path = build->scenes[index];
    const core::string name = DeletePathNameExtension(GetLastPathNameComponent(path));
    data = AppendPathName(AppendPathName(DeleteLastPathNameComponent(path), "GI"), name);
    return true;
}

void EnlightenRuntimeManager::OnSceneLoaded(int32_t sceneHandle)
{
    // The load is over: a scene without GI data never registered any, so its hold ends here.
    m_DataPending.store(false, std::memory_order_release);
    // The token is taken before SyncScene because that call ends in the probes' change callbacks.
    // Once it reads false, this object no longer exists and no member may be touched, which is why
    // the test comes straight after the call.
    const std::shared_ptr<const bool> alive = GetLivenessToken();
    SyncScene(sceneHandle, core::string(), CurrentSceneMapping());
    if (!*alive)
        return;
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings != nullptr && IsRealtimeGIEnabled(settings->GetGISettings()))
    {
        // Newly synced systems have no current albedo or sky input, so both are requested again.
        // With realtime GI off, nothing would consume the requests.
        QueueAllAlbedoUpdates();
        InvalidateEnvironment();
    }
}

void EnlightenRuntimeManager::RegisterSceneData(int32_t sceneHandle, const core::string& data, Object& lightmapSettings)
{
    // This runs on the loading thread, so the data goes into the registry's locked pending part;
    // SyncScene commits it later on the main thread.
    if (const LightmapSettings* settings = dynamic_cast<const LightmapSettings*>(&lightmapSettings))
    {
        dynamic_array<Hash128> hashes(kMemTempAlloc);
        SortedHashArray<> systems(kMemTempAlloc), probeSets(kMemTempAlloc);
        settings->GetEnlightenSceneMapping().GetRadiositySystemHashes(hashes);
        CollectHashes(hashes, systems);
        settings->GetEnlightenSceneMapping().GetProbesetHashes(hashes);
        CollectHashes(hashes, probeSets);
        LoadSceneGIData(m_Registry, sceneHandle, data, systems, probeSets);
    }
    // Outside the cast's branch on purpose: the hold that SceneLoadStarted set must end even when
    // the object was no LightmapSettings, or Update would keep returning early. The release store
    // pairs with the acquire in IsDataPending.
    m_DataPending.store(false, std::memory_order_release);
}

bool EnlightenRuntimeManager::AreAllSystemsReady()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    const bool running = settings != nullptr && IsRealtimeGIEnabled(settings->GetGISettings()) && m_UpdateManager != nullptr;
    // Reports the value worked out near the start of the latest Update, before that frame solved
    // and uploaded, so a finished upload shows here one Update later.
    return !running || m_AllSystemsReady;
}

void EnlightenRuntimeManager::QueueAllAlbedoUpdates()
{
    for (const auto& system : m_Systems.GetSystems())
        m_Systems.GetAlbedoRenderQueue().Add(system.first);
}

void EnlightenRuntimeManager::InvalidateEnvironment()
{
    m_LightFeed.InvalidateEnvironment();
}

bool EnlightenRuntimeManager::SetEnvironmentData(const float* data, size_t count)
{
    HLRTManager* kit = GetUpdateManager();
    // Asks through GetUpdateManager, so sending a sky can be what brings the kit to life. The hash
    // of the current ambient state goes along with the data.
    return kit != nullptr && m_LightFeed.SetEnvironmentData(*kit, data, count, ComputeEnvironmentHash());
}

void EnlightenRuntimeManager::AddFrameLights(const SharedLightData* const* lights, size_t count)
{
    m_LightFeed.AddFrameLights(lights, count, GetFalloffSamples());
}

Hash128 EnlightenRuntimeManager::ComputeEnvironmentHash() const
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    // A zero hash stands for an environment that is not lit in realtime.
    return settings != nullptr && IsRealtimeEnvironmentLightingInUse(settings->GetGISettings()) ? ComputeAmbientHash() : Hash128();
}

const float* EnlightenRuntimeManager::GetFalloffSamples()
{
    return GetFalloffTable()->GetValues();
}

// --- Direct operations --------------------------------------------------------------------------

HLRTManager* EnlightenRuntimeManager::GetUpdateManager()
{
    // A failed creation leaves the pointer null, so callers must test the result, and the next
    // request tries again.
    if (m_UpdateManager == nullptr)
        CreateUpdateManager();
    return m_UpdateManager;
}

Hash128 EnlightenRuntimeManager::FindRadiosityHash(const Hash128& guid) const
{
    // Systems are searched before probe sets, so a guid found in both would resolve to the system.
    const Hash128 system = m_Systems.FindRadiosityHash(guid);
    return system != Hash128() ? system : m_ProbeSets.FindRadiosityHash(guid);
}

Enlighten::CpuSystem* EnlightenRuntimeManager::GetKitSystem(const Hash128& radiosityHash)
{
    // Two steps: radiosity hash to our entry, then the entry's guid to the kit's object. It uses
    // m_UpdateManager directly and therefore never creates a kit, which Clear relies on when it
    // asks what is still in use.
    const EnlightenSystems::Entry* entry = m_Systems.GetEntries().Find(radiosityHash);
    return entry != nullptr && m_UpdateManager != nullptr ? m_UpdateManager->FindSystem(HashToKitGuid(entry->guid)) : nullptr;
}

Enlighten::BaseProbeSet* EnlightenRuntimeManager::GetKitProbeSet(const Hash128& radiosityHash)
{
    const EnlightenProbeSets::Entry* entry = m_ProbeSets.GetEntries().Find(radiosityHash);
    return entry != nullptr && m_UpdateManager != nullptr ? m_UpdateManager->FindProbeSet(HashToKitGuid(entry->guid)) : nullptr;
}

TrelmInputLightFalloffTable* EnlightenRuntimeManager::GetFalloffTable()
{
    if (m_FalloffTable == nullptr)
    {
        // The reference gained here is held until the destructor releases it, so the sample
        // pointer from GetFalloffSamples stays usable for the manager's lifetime.
        m_FalloffTable = TrelmInputLightFalloffTable::Create();
        FillFalloffTable(*m_FalloffTable);
    }
    return m_FalloffTable;
}

Hash128 EnlightenRuntimeManager::ComputeSystemTextureKey(const Hash128& guid, int kind) const
{
    uint64_t first = guid.first, second = guid.second;
    const int32_t kind32 = kind;
    // The two halves go in as seeds and come out as the hash, so each call chains onto the one
    // before. The kind is first copied to a fixed 32-bit value so that the number of hashed bytes
    // doesn't depend on the platform's int.
    SpookyHash::Hash128(&kind32, sizeof(kind32), &first, &second);
    // Only the generation that can alter the image is mixed in. If m_AlbedoGeneration goes from 6
    // to 7, keys of kinds 1 and 2 change while kinds 3, 4 and 7 keep theirs; the remaining kinds
    // depend on guid and kind alone.
    if (kind == 1 || kind == 2)
        SpookyHash::Hash128(&m_AlbedoGeneration, sizeof(m_AlbedoGeneration), &first, &second);
    else if (kind == 3 || kind == 4 || kind == 7)
        SpookyHash::Hash128(&m_OutputGeneration, sizeof(m_OutputGeneration), &first, &second);
    Hash128 key;
    key.first = first;
    key.second = second;
    return key;
}

Texture2D* EnlightenRuntimeManager::CreateSystemTexture(const Hash128& guid, int kind)
{
    CreateEnlightenRuntimeTextureJob job(*this, kind, ComputeSystemTextureKey(guid, kind), guid);
    return job.Execute();
}

// --- The update manager -----------------------------------------------------------------------

int32_t EnlightenRuntimeManager::ComputeThreadCount() const
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const int32_t usage = settings != nullptr ? settings->GetCurrentTierSettings().realtimeGICPUUsage : 0;
    return ComputeWorkerThreadCount(usage, m_ProcessorCount);
}

bool EnlightenRuntimeManager::UpdateManagerNeedsRecreation() const
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    // Without settings the current mode is compared with itself, so their absence alone doesn't
    // force a rebuild. The three values tested are the ones CreateUpdateManager records.
    const int32_t mode = settings != nullptr ? settings->GetLightmapsMode() : m_LightmapsMode;
    return ComputeThreadCount() != m_WorkerThreadCount || GetEnlightenIrradianceFormat() != m_IrradianceFormat || mode != m_LightmapsMode;
}

void EnlightenRuntimeManager::ReleaseUpdateManager()
{
    if (m_UpdateManager != nullptr)
    {
        // The worker is brought to rest before removed objects are destroyed, since it might still
        // be using them.
        m_UpdateManager->FlushAndWait();
        m_UpdateManager->DestroyRemovedObjects();
        m_UpdateManager->Release();   // stops the kit's worker before its thread group
        m_UpdateManager = nullptr;
    }
    if (m_ThreadGroup != nullptr)
    {
        m_ThreadGroup->Release();
        m_ThreadGroup = nullptr;
    }
}

void EnlightenRuntimeManager::CreateUpdateManager()
{
    // Passing false keeps the registry's data, from which SyncWithRegistry rebuilds the systems at
    // the end. With true, a change of thread count would lose the loaded scenes' GI.
    RemoveAll(false);
    ReleaseUpdateManager();
    m_LightFeed.Reset();

    // Must be stored before UsesRGB9e5Irradiance is asked, because that reads this member and not
    // the module-wide value.
    m_IrradianceFormat = GetEnlightenIrradianceFormat();
    LightmapSettings* settings = GetLightmapSettingsPtr();
    m_LightmapsMode = settings != nullptr ? settings->GetLightmapsMode() : 0;
    const bool rgb9e5 = UsesRGB9e5Irradiance();
    // Format and environment guid have to be in place before SyncWithRegistry below creates
    // systems and probe sets.
    m_Systems.SetOutputFormat(rgb9e5, int32_t(GetActiveColorSpace()));
    m_Systems.SetEnvironmentGuid(m_LightFeed.GetEnvironmentGuid());
    m_ProbeSets.SetEnvironmentGuid(m_LightFeed.GetEnvironmentGuid());

    m_WorkerThreadCount = ComputeThreadCount();
    m_ThreadGroup = HLRTThreadGroup::Create(m_WorkerThreadCount);
    Enlighten::UpdateManagerProperties properties;
    properties.m_IrradianceFormat = rgb9e5 ? Enlighten::kTextureFormatRGB9E5 : Enlighten::kTextureFormatRGBM;
    properties.m_DirectionalityFormat = Enlighten::kTextureFormatRGBM;
    properties.m_ThreadGroup = m_ThreadGroup;
    m_UpdateManager = m_ThreadGroup != nullptr ? HLRTManager::Create(properties) : nullptr;
    if (m_UpdateManager == nullptr)
    {
        // Frees the thread group when only the manager could not be made. Returning here also
        // matters for control flow: SyncWithRegistry calls GetUpdateManager, which with a null
        // pointer would enter this method again.
        ReleaseUpdateManager();
        return;
    }
    // Forced, because the stored properties may already equal the settings from the previous kit;
    // the comparison would then skip the push and the new kit would never receive them.
    PushWorkerProperties(true);
    if (settings != nullptr && settings->GetLightProbes() != nullptr)
        BuildProbeSetIndexList(*settings->GetLightProbes(), m_ProbeSetIndexList);
    SyncWithRegistry();
}

void EnlightenRuntimeManager::PushWorkerProperties(bool force)
{
    // Neutral scales, used when there are no GI settings.
    float bounce = 1.0f, indirect = 1.0f, second = 1.0f;
    if (const GISettings* gi = GetWritableGISettings())
    {
        bounce = gi->m_BounceScale;
        indirect = gi->m_IndirectOutputScale;
        second = gi->unstoredFloat;
    }
    Enlighten::UpdateManagerWorkerProperties& p = m_WorkerProperties;
    // Exact float comparison works because both sides are plain copies of the settings. If the
    // bounce scale goes from 1 to 1.5, one test fails and the whole block is stored and sent; the
    // next frame finds everything equal and returns.
    if (!force && p.m_BounceScale == bounce && p.m_IndirectOutputScale == indirect && p.m_SecondaryScale == second && (p.m_Flags & 0x40) == 0 && p.m_Version == 2)
        return;
    p.m_Reserved16 = 0.2f;
    p.m_Flags &= uint8_t(~0x40);
    p.m_BounceScale = bounce;
    p.m_IndirectOutputScale = indirect;
    p.m_SecondaryScale = second;
    p.m_Version = 2;
    if (m_UpdateManager == nullptr)
        return;
    // The new scales go first, so that the updates requested on the next line are solved with
    // them.
    m_UpdateManager->SetWorkerProperties(p);
    m_UpdateManager->EnqueueSetAllRemainingUpdates(-1);
}

// --- Synchronisation --------------------------------------------------------------------------

void EnlightenRuntimeManager::SyncScene(int32_t sceneHandle, const core::string&, const EnlightenSceneMapping& mapping)
{
    // The kit must be idle while the data it reads is replaced and dropped below.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushAndWait();
    dynamic_array<Hash128> hashes(kMemTempAlloc);
    SortedHashArray<> wantedSystems(kMemTempAlloc), wantedProbeSets(kMemTempAlloc);
    mapping.GetRadiositySystemHashes(hashes);
    CollectHashes(hashes, wantedSystems);
    mapping.GetProbesetHashes(hashes);
    CollectHashes(hashes, wantedProbeSets);
    // Committed before the kit is requested, since a kit created here fills itself from the
    // registry's hashes at once.
    m_Registry.CommitPendingData(sceneHandle);
    m_ProbeSets.RefreshProbeOutput(m_UpdateManager, GetSceneLightProbes(), m_ProbeSetIndexList);
    // The kit and its threads come with the first scene that has realtime GI.
    const bool needed = m_UpdateManager != nullptr || !wantedSystems.empty() || !wantedProbeSets.empty() || !m_Registry.GetRadiosityHashes().empty()
        || !m_Registry.GetProbeSetHashes().empty();
    if (HLRTManager* kit = needed ? GetUpdateManager() : nullptr)
    {
        m_Systems.UpdateSystems(*kit, wantedSystems, mapping, true);
        m_ProbeSets.UpdateProbeSets(*kit, wantedProbeSets, m_ProbeSetIndexList, true);
        // Data is dropped only after the systems and probe sets that used it were removed above.
        // Whatever the mapping leaves out goes, so the caller must pass the merged mapping of all
        // loaded scenes, as OnSceneLoaded does; one scene's own mapping would discard the others'
        // data.
        m_Registry.RemoveRadiosityDataNotIn(wantedSystems);
        m_Registry.RemoveProbeSetDataNotIn(wantedProbeSets);
        SyncWithRegistry();
    }
    // Published even when no kit was needed, so texture ids from an earlier scene are replaced.
    PublishOutputs(CurrentSceneMapping());
    // Last: the probes' change callbacks may shut the module down.
    if (LightProbes* probes = GetSceneLightProbes())
    {
        dynamic_array<EnlightenProbeSets::OutputRecord>& output = m_ProbeSets.GetOutput();
        // The probes receive a pointer into the output array, not a count they could check
        // against, so a differing number of probes would make them read the wrong records. The
        // cast relies on OutputRecord having the layout of SphericalHarmonicsL2.
        if (size_t(probes->GetProbeCount()) == output.size())
            probes->SetRealtimeCoefficients(reinterpret_cast<const SphericalHarmonicsL2*>(output.data()), uint32_t(output.size()));
    }
}

void EnlightenRuntimeManager::SyncWithRegistry()
{
    HLRTManager* kit = GetUpdateManager();
    if (kit == nullptr)
        return;
    m_Systems.UpdateSystems(*kit, m_Registry.GetRadiosityHashes(), CurrentSceneMapping(), true);
    m_ProbeSets.UpdateProbeSets(*kit, m_Registry.GetProbeSetHashes(), m_ProbeSetIndexList, true);
}

void EnlightenRuntimeManager::RemoveAll(bool removeData)
{
    if (m_UpdateManager == nullptr)
        return;
    // An empty wanted set makes the ordinary update remove everything, so removal needs no code
    // path of its own.
    SortedHashArray<> none;
    m_Systems.UpdateSystems(*m_UpdateManager, none, CurrentSceneMapping(), removeData);
    m_ProbeSets.UpdateProbeSets(*m_UpdateManager, none, m_ProbeSetIndexList, removeData);
}

void EnlightenRuntimeManager::PublishOutputs(const EnlightenSceneMapping& mapping)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    dynamic_array<uint32_t> ids(kMemTempAlloc);
    for (const EnlightenSystemAtlasInformation& atlas : mapping.m_SystemAtlases)
    {
        // Starts as three nulls and always yields three ids, even for an atlas without a valid
        // system. Atlas n therefore stays at ids[3 * n]: two atlases give six ids and a count of
        // 2.
        Texture2D* textures[3] = {};
        // A stored index outside the systems names no system: nothing of it is published.
        if (atlas.firstSystemId >= 0 && size_t(atlas.firstSystemId) < mapping.m_Systems.size())
        {
            const EnlightenSystemInformation& system = mapping.m_Systems[atlas.firstSystemId];
            for (int i = 0; i < 3; ++i)
                textures[i] = GetSystemOutputTexture(system.radiositySystemHash, i);
            // Only missing irradiance is reported; the other two textures may be absent without a
            // warning.
            if (textures[0] == nullptr)
                TRELM_WARNING("GI output for inputsystem: %s (%s) is missing.", system.inputSystemHash.ToString().c_str(), system.radiositySystemHash.ToString().c_str());
        }
        for (Texture2D* texture : textures)
            ids.push_back(GetTextureIDOrDefault(texture));
    }
    settings->SetDynamicLightmapTextureIDs(ids.data(), uint32_t(ids.size() / 3));
}

// --- The frame --------------------------------------------------------------------------------

void EnlightenRuntimeManager::Update()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    // Uses the member and not GetUpdateManager, so the frame loop never creates a first kit; it
    // only replaces an existing one.
    if (settings == nullptr || !IsRealtimeGIEnabled(settings->GetGISettings()) || m_UpdateManager == nullptr)
        return;
    if (UpdateManagerNeedsRecreation())
    {
        CreateUpdateManager();
        if (m_UpdateManager == nullptr)
            return;
    }
    // Refreshed ahead of the early returns below, so that AreAllSystemsReady stays current while
    // frames are held back.
    m_AllSystemsReady = ComputeAllSystemsReady();
    if (IsDataPending())
        return;
    const bool synchronous = m_SolveToCompletion || IsDeterministicRealtimeGI();
    // A busy worker costs this frame its GI work instead of stalling the main thread. Synchronous
    // frames go on, because Solve waits for the worker anyway.
    if (m_UpdateManager->IsWorkerFull() && !synchronous)
        return;
    // Deterministic, the frame takes all its albedo work whatever the clock says.
    const int32_t budget = IsDeterministicRealtimeGI() ? INT32_MAX : settings->GetGISettings().unstoredInteger;
    if (!RenderQueuedAlbedo(budget))
        return;
    // Environment, lights, scales and albedo are all handed over before Solve, so this frame's
    // pass can already use them.
    m_LightFeed.UpdateEnvironment(*m_UpdateManager, ComputeEnvironmentHash());
    m_LightFeed.UpdateLights(*m_UpdateManager, true, GetFalloffSamples());
    PushWorkerProperties(false);
    if (!m_Systems.GetAlbedoApplyQueue().empty())
    {
        ApplyAlbedoQueue(*this, budget);
        // Changes the texture keys of kinds 1 and 2, so images cached under the old keys are no
        // longer matched.
        ++m_AlbedoGeneration;
    }
    Solve(synchronous);
    bool probesChanged = false;
    if (m_UploadOutputs)
    {
        if (UploadOutputs())
            ++m_OutputGeneration;
        probesChanged = m_ProbeSets.CollectUpdateCounts();
    }
    ReleaseUnboundAtlases();
    // Last: a callback may shut the module down.
    if (probesChanged)
        GlobalCallbacks::Get().LightProbesChanged().Invoke();
}

bool EnlightenRuntimeManager::RenderQueuedAlbedo(int32_t budgetMilliseconds)
{
    const size_t length = m_Systems.GetAlbedoRenderQueue().size();
    const size_t previous = m_AlbedoQueueLength;
    // Stored before the run, so the next call compares with the length at this call's start. Going
    // from 8 entries to 5 counts as progress: a run cut short then still returns false and the
    // frame's remaining GI work waits.
    m_AlbedoQueueLength = length;
    if (RunAlbedoRenderQueue(*this, budgetMilliseconds, CurrentSceneMapping()))
        return true;
    // Albedo catches up first; once four runs in a row were cut short without the queue
    // shrinking, the rest of the frame goes on anyway.
    const int32_t unfinished = m_UnfinishedAlbedoRuns++;
    if (length < previous || unfinished < 4)
        return false;
    m_UnfinishedAlbedoRuns = 0;
    return true;
}

void EnlightenRuntimeManager::Solve(bool synchronous)
{
    if (!synchronous)
    {
        m_UpdateManager->Update();
        ++m_UpdateCount;
        return;
    }
    m_UpdateManager->EnqueueSetAllRemainingUpdates(1);
    // The request for one update is only queued above. Without this wait, the loop could read the
    // old zero counts and leave before anything was solved.
    m_UpdateManager->FlushAndWait();
    // Each pass takes one update off every system: the main thread waits for them here.
    for (;;)
    {
        bool left = false;
        for (const auto& system : m_Systems.GetSystems())
            left |= system.second->GetRemainingUpdateCount() > 0;
        if (!left)
            break;
        // With one update left per system, this runs once, the counts fall to zero and the second
        // check ends the loop, with m_UpdateCount one higher.
        m_UpdateManager->Update();
        ++m_UpdateCount;
        m_UpdateManager->FlushAndWait();
    }
}

bool EnlightenRuntimeManager::UploadOutputs()
{
    bool uploaded = false;
    for (auto& atlas : m_Systems.GetAtlases())
    {
        AtlasTextureRecord& record = *atlas.second;
        // Held over all of the atlas's textures, so an image isn't rewritten under this lock while
        // it is being uploaded.
        std::lock_guard<std::mutex> lock(record.imageLock);
        for (int i = 0; i < AtlasTextureRecord::kTextureCount; ++i)
        {
            // Reading and clearing are one atomic step before the upload, so a flag raised
            // afterwards survives until the next frame's upload.
            if (record.needsUpload[i].exchange(0, std::memory_order_acq_rel) == 0)
                continue;
            if (Texture2D* texture = FindAtlasTexture(record.textures[i]))
                texture->UploadWithoutMipRebuild();
            uploaded = true;
        }
    }
    return uploaded;
}

void EnlightenRuntimeManager::ReleaseUnboundAtlases()
{
    AtlasTextureMap& atlases = m_Systems.GetAtlases();
    for (auto it = atlases.begin(); it != atlases.end();)
    {
        AtlasTextureRecord* record = it->second;
        // The release is attempted only once both counts are zero, and the map entry goes only if
        // it succeeded; otherwise the record stays and is tried again on a later frame.
        if (record->bindingCount.load(std::memory_order_acquire) == 0 && record->secondCount == 0 && ReleaseAtlasTextureRecord(record))
            it = atlases.erase(it);
        else
            ++it;
    }
}

bool EnlightenRuntimeManager::ComputeAllSystemsReady()
{
    // With no systems the loop finds nothing to wait for and the answer is true. A system without
    // an atlas record, or a texture that no longer exists, doesn't hold readiness back either.
    for (const auto& entry : m_Systems.GetSystems())
    {
        const AtlasedSystem& system = *entry.second;
        if (!system.IsInputLightingValid())
            return false;
        const AtlasTextureRecord* record = system.GetAtlasRecord();
        if (record == nullptr)
            continue;
        for (int i = 0; i < AtlasTextureRecord::kTextureCount; ++i)
        {
            if (i == AtlasTextureRecord::kDirectionality && m_LightmapsMode == 0)
                continue;
            if (FindAtlasTexture(record->textures[i]) == nullptr)
                continue;
            // Both conditions are needed: content alone may still be waiting for its upload, and a
            // lowered upload flag alone may mean that nothing was ever written.
            if (record->needsUpload[i].load(std::memory_order_acquire) != 0 || record->hasContent[i].load(std::memory_order_acquire) == 0)
                return false;
        }
    }
    return true;
}

void EnlightenRuntimeManager::Clear()
{
    RemoveAll(true);
    if (m_UpdateManager != nullptr)
    {
        // The removals requested above are worked off by one more kit update and a wait; only then
        // can the removed objects be destroyed.
        m_UpdateManager->Update();
        m_UpdateManager->FlushAndWait();
        m_UpdateManager->DestroyRemovedObjects();
    }
    m_AlbedoReadbacks.Clear();
    m_Systems.GetAlbedoRenderQueue().Clear();
    m_Systems.GetAlbedoApplyQueue().Clear();
    m_LightFeed.Reset();
    // Last, when the systems' entries are gone and GetKitSystem returns null for them, so their
    // data counts as unused. The lambda captures nothing, so the manager travels through the void
    // pointer.
    m_Registry.RemoveUnusedRadiosityData([](const Hash128& hash, void* self) { return static_cast<EnlightenRuntimeManager*>(self)->GetKitSystem(hash) != nullptr; }, this);
    m_Registry.RemoveUnusedProbeSetData([](const Hash128& hash, void* self) { return static_cast<EnlightenRuntimeManager*>(self)->GetKitProbeSet(hash) != nullptr; }, this);
}
