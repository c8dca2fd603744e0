#pragma once
// EnlightenRuntimeManager: the engine's one owner of realtime global illumination. It keeps the
// kit's systems and probe sets equal to what the loaded scenes' mapping and the GI data registry
// ask for, binds the systems' outputs into shared atlas textures, runs the kit's update once a
// frame ("PostLateUpdate/EnlightenRuntimeUpdate") and uploads what the kit's threads wrote, and
// publishes the textures and probe coefficients to the lightmap settings and light probes.
// Everything here runs on the main thread except the scene-load calls of IEnlighten (the loading
// thread: the registry's pending data is locked, the hold flag atomic); the kit solves on its
// worker and the "EnlightenWorker" threads.

#include "Platform/Enlighten/UpdateManager.h"
#include "Runtime/GI/Enlighten/AlbedoRenderQueue.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Lights/RealtimeGILightRecord.h"
#include "Runtime/GI/Enlighten/EnlightenLightFeed.h"
#include "Runtime/GI/Enlighten/EnlightenProbeSets.h"
#include "Runtime/GI/Enlighten/EnlightenSystems.h"
#include "Runtime/GI/Enlighten/GIDataRepository.h"
#include "Runtime/Interfaces/IEnlighten.h"

#include <atomic>
#include <memory>

class HLRTManager;
class HLRTThreadGroup;
class LightmapSettings;
class Texture2D;
namespace Enlighten { class BaseProbeSet; class CpuSystem; struct InputWorkspace; }

// Texture formats of the realtime irradiance: RGB9e5 where the device samples it, else RGBM.
constexpr int32_t kIrradianceFormatRGB9e5 = 22;
constexpr int32_t kIrradianceFormatRGBM = 4;
// The module-wide irradiance format (RGB9e5 until graphics start), chosen when they do.
int32_t GetEnlightenIrradianceFormat();
void SetEnlightenIrradianceFormat(int32_t format);

// Deterministic realtime GI (the headless player's, whose runs repeat byte for byte): each frame
// solves its pass before it uploads, as solving to completion does, and takes its albedo work
// whole instead of within the clock's budget. Off by default: the kit's worker runs beside the
// frames. Set at start-up; read on the main thread.
void SetDeterministicRealtimeGI(bool deterministic);
bool IsDeterministicRealtimeGI();

class EnlightenRuntimeManager final : public IEnlighten, public RealtimeGIFalloffSource
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    // --- IEnlighten ---------------------------------------------------------------------------
    bool SetRendererEmissiveColor(Renderer& renderer, const ColorRGBAf& emission) override;
    bool QueueRendererAlbedoUpdate(int32_t rendererInstanceID) override;
    // The folder: the scene's path's directory, "GI", the scene's file name without extension.
    bool LoadSceneData(int32_t sceneHandle, Object& lightmapSettings, core::string& data) override;
    void OnSceneLoaded(int32_t sceneHandle) override;
    void SyncScene(int32_t sceneHandle, const core::string& data, const EnlightenSceneMapping& mapping) override;
    void RegisterSceneData(int32_t sceneHandle, const core::string& data, Object& lightmapSettings) override;
    void QueueAllAlbedoUpdates() override;
    void InvalidateEnvironment() override;
    void SceneLoadStarted() override { m_DataPending.store(true, std::memory_order_release); }
    // True while realtime GI is not running: nothing to wait for.
    bool AreAllSystemsReady() override;
    bool GetSolveToCompletion() override { return m_SolveToCompletion; }
    void SetSolveToCompletion(bool solve) override { m_SolveToCompletion = solve; }
    int32_t GetEnvironmentResolution() override { return m_LightFeed.GetEnvironmentResolution(); }
    bool SetEnvironmentData(const float* data, size_t count) override;
    size_t GetPendingAlbedoUpdateCount() override { return m_Systems.GetAlbedoRenderQueue().size(); }
    bool GetGPUAlbedoAllowed() override { return m_GPUAlbedoAllowed; }
    void SetGPUAlbedoAllowed(bool allowed) override { m_GPUAlbedoAllowed = allowed; }
    void AddFrameLights(const SharedLightData* const* lights, size_t count) override;

    // --- The GI code's own operations ---------------------------------------------------------
    // Made (with its thread group and every system the registry holds) when there is none.
    HLRTManager* GetUpdateManager();
    // Null while none was needed.
    HLRTManager* FindUpdateManager() const { return m_UpdateManager; }
    // Of a system or probe set in the kit; zero when none.
    Hash128 FindRadiosityHash(const Hash128& guid) const;
    bool UsesRGB9e5Irradiance() const { return m_IrradianceFormat == kIrradianceFormatRGB9e5; }
    // Index 0 irradiance, 1 directionality, 2 the precomputed image; null when not live.
    Texture2D* GetSystemOutputTexture(const Hash128& radiosityHash, int index) { return m_Systems.GetSystemOutputTexture(radiosityHash, index); }
    const Enlighten::InputWorkspace* GetInputWorkspace(const Hash128& radiosityHash) { return m_Registry.GetInputWorkspace(radiosityHash); }
    Enlighten::CpuSystem* GetKitSystem(const Hash128& radiosityHash);
    Enlighten::BaseProbeSet* GetKitProbeSet(const Hash128& radiosityHash);
    // Made and filled on first request; lights hold counted references.
    TrelmInputLightFalloffTable* GetFalloffTable();
    TrelmInputLightFalloffTable* GetDefaultFalloffTable() override { return GetFalloffTable(); }
    // Changes whenever the system's image of that kind would.
    Hash128 ComputeSystemTextureKey(const Hash128& guid, int kind) const;
    // The system's image of that kind as a new texture the caller owns; null when it cannot be had.
    Texture2D* CreateSystemTexture(const Hash128& guid, int kind);

    // The frame update.
    void Update();
    // Every system's input lighting valid and each live atlas texture uploaded with content
    // (the directionality only in directional lightmaps mode).
    bool ComputeAllSystemsReady();

    GIDataRepository& GetRegistry() { return m_Registry; }
    EnlightenSystems& GetSystems() { return m_Systems; }
    EnlightenProbeSets& GetProbeSets() { return m_ProbeSets; }
    AlbedoReadbacks& GetAlbedoReadbacks() { return m_AlbedoReadbacks; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    uint64_t GetUpdatePassCount() const { return m_UpdateCount; }
    int32_t GetOutputGeneration() const { return m_OutputGeneration; }
    int32_t GetAlbedoGeneration() const { return m_AlbedoGeneration; }
    const Enlighten::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    EnlightenLightFeed& GetLightFeed() { return m_LightFeed; }
    const Hash128& GetEnvironmentHash() const { return m_LightFeed.GetEnvironmentHash(); }
    bool IsDataPending() const { return m_DataPending.load(std::memory_order_acquire); }
    void SetProcessorCount(int32_t count) { m_ProcessorCount = count; }
    void SetUploadOutputs(bool upload) { m_UploadOutputs = upload; }
    // False once this manager is destroyed: held across a call out that may shut the module
    // down (a light-probe listener), then checked before the manager is touched again.
    std::shared_ptr<const bool> GetLivenessToken() const { return m_Alive; }

private:
    // Of the sky while the environment is lit in realtime, else zero.
    Hash128 ComputeEnvironmentHash() const;
    const float* GetFalloffSamples();
    void CreateUpdateManager();
    void ReleaseUpdateManager();
    int32_t ComputeThreadCount() const;
    bool UpdateManagerNeedsRecreation() const;
    void PushWorkerProperties(bool force);
    void SyncWithRegistry();
    void RemoveAll(bool removeData);
    void PublishOutputs(const EnlightenSceneMapping& mapping);
    // The albedo render queue under the budget; false when the rest of the frame's GI work
    // waits for it (the run did not complete, and the queue shrank since the last frame or
    // fewer than four runs in a row were cut short).
    bool RenderQueuedAlbedo(int32_t budgetMilliseconds);
    // Synchronous: this frame's pass is solved before the outputs are uploaded.
    void Solve(bool synchronous);
    // Uploads the flagged atlas textures; true when any upload step ran.
    bool UploadOutputs();
    void ReleaseUnboundAtlases();
    void Clear();

    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    bool m_SolveToCompletion = false;
    int32_t m_AlbedoGeneration = 0;
    int32_t m_OutputGeneration = 0;
    GIDataRepository m_Registry;
    EnlightenSystems m_Systems {m_Registry};
    EnlightenProbeSets m_ProbeSets {m_Registry};
    AlbedoReadbacks m_AlbedoReadbacks;
    size_t m_AlbedoQueueLength = 0;
    int32_t m_UnfinishedAlbedoRuns = 0;
    dynamic_array<ProbeSetIndex> m_ProbeSetIndexList {kMemGI};
    int32_t m_WorkerThreadCount = 1;
    HLRTThreadGroup* m_ThreadGroup = nullptr;
    HLRTManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    bool m_GPUAlbedoAllowed = true;
    EnlightenLightFeed m_LightFeed;
    bool m_UploadOutputs = true;
    std::atomic<bool> m_DataPending {false};
    bool m_AllSystemsReady = false;
    uint64_t m_UpdateCount = 0;
    int32_t m_ProcessorCount;
    TrelmInputLightFalloffTable* m_FalloffTable = nullptr;
    int32_t m_IrradianceFormat = kIrradianceFormatRGB9e5;
    int32_t m_LightmapsMode = 0;
};

// The manager while the GI module runs, else null.
EnlightenRuntimeManager* GetEnlightenRuntimeManager();
