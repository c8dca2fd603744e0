#pragma once
// TextureStreamingManager: keeps streamed 2-D textures at the smallest mip level that still
// looks sharp on screen, within the quality level's memory budget. Each frame
// ("EarlyUpdate/UpdateTextureStreamingManager") it applies the previous job's change list
// (asking textures to load or drop levels), refreshes one slice of the renderers and schedules
// the next job (TextureStreamingJob.h). The quality level switches it on and sets its budget.
// One per process (GetTextureStreamingManager); main thread only.
//
//   Settings ........... SetActive, SetMemoryBudget, SetRenderersPerFrame
//   Textures ........... AddTexture, RemoveTexture, GetLoadedMip, GetStartMip, IsRunning
//   Renderers .......... AddRenderer, RemoveRenderer
//   Frame .............. Update

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Streaming/TextureStreamingJob.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Renderer;
class Texture2D;
struct TextureStreamingData;
struct TextureStreamingRenderer;
struct TextureStreamingResults;

// How the manager changes a texture's loaded level: the texture's streamed upload by default;
// tests record the requests instead.
struct TextureStreamingMipCalls
{
    // Whether the texture accepted to load from level mip down.
    bool (*requestMip)(Texture2D& texture, int mip) = nullptr;
    bool (*isMipChangeDone)(const Texture2D& texture) = nullptr;
};

class TextureStreamingManager
{
public:
    explicit TextureStreamingManager(MemLabelId label);
    ~TextureStreamingManager();
    TextureStreamingManager(const TextureStreamingManager&) = delete;
    TextureStreamingManager& operator=(const TextureStreamingManager&) = delete;

    // --- Settings (the quality level applied) ---
    // The first activation adds every Texture2D and every renderer; deactivation loads every
    // streamed texture at the mip limit again.
    void SetActive(bool active);
    // Megabytes; 0 behaves as deactivation.
    void SetMemoryBudget(float megabytes);
    // Stored only while streaming runs (at least 1).
    void SetRenderersPerFrame(int count);
    int GetRenderersPerFrame() const { return m_RenderersPerFrame; }

    // --- Textures and renderers (their load, change, activation and destroy paths) ---
    // The level the texture's pixels should load from (0 for one that is not streamed).
    int AddTexture(Texture2D& texture);
    void RemoveTexture(Texture2D& texture);
    void AddRenderer(Renderer& renderer);
    void RemoveRenderer(Renderer& renderer);

    // The loaded level of a streamed texture (0 for one that is not).
    int GetLoadedMip(const Texture2D& texture) const;
    // The device streams mips, the manager is active and the budget is not 0.
    bool IsRunning() const;
    // The level textures start at while streaming runs: the larger of the quality's maximum
    // level reduction and the texture mip limit.
    int GetStartMip() const;

    void Update();
    // Waits for the job scheduled by the last update (the results are then the job's).
    void SyncJob();

    // --- Statistics, bytes (for tests and the profiler) ---
    uint64_t GetMemoryBudget() const { return m_MemoryBudget; }
    uint64_t GetNonStreamedMemory() const { return m_NonStreamedMemory; }
    // Resident bytes of the streamed textures plus the non-streamed ones; -1 before the first count.
    int64_t GetCurrentTotal() const { return m_CurrentTotal; }
    // The last job's totals at the wished and at the budgeted levels.
    uint64_t GetWishedTotal() const { return m_WishedTotal; }
    uint64_t GetAssignedTotal() const { return m_AssignedTotal; }
    int GetPendingRequests() const { return m_PendingMipRequests; }
    int GetStreamedTextureCount() const { return m_StreamedTextureCount; }
    int GetRendererCount() const { return int(m_Renderers.size()); }
    int GetSliceCounter() const { return m_SliceCounter; }

    void SetMipCallsForTesting(const TextureStreamingMipCalls& calls);
    const TextureStreamingData& GetDataForTesting() const { return *m_Data; }
    const TextureStreamingResults& GetResultsForTesting() const { return *m_Results; }

private:
    // The snapshot to change: a copy first while the job still holds it.
    TextureStreamingData& WritableData();
    void RequestMip(int index, int mip);
    void RunLoadAllPass();
    void StopStreaming();
    void RefreshRenderer(int index, bool forceRebuild);
    void RebuildUsages(int index);
    void ReleaseUsageRun(TextureStreamingRenderer& record);
    void CompactUsages();
    void RefreshTotals();
    void GatherCameras();
    void ScheduleJob();
    int MaxFileIORequests() const;

    MemLabelId m_Label;
    dynamic_array<TextureStreamingCamera> m_Cameras;
    uint64_t m_MemoryBudget = 0;
    TextureStreamingData* m_Data = nullptr;
    TextureStreamingResults* m_Results = nullptr;
    dynamic_array<Texture2D*> m_NonStreamedTextures;
    uint64_t m_NonStreamedMemory = 0;
    int64_t m_CurrentTotal = -1;
    uint64_t m_WishedTotal = 0;
    uint64_t m_AssignedTotal = 0;
    bool m_Dirty = true;
    int32_t m_StreamedTextureCount = 0;
    dynamic_array<Texture2D*> m_StreamedTextures;
    dynamic_array<Renderer*> m_Renderers;
    // Records handed to new textures since the last job: their old slices' wishes are forgotten
    // once the job is done with the results.
    dynamic_array<int32_t> m_ReusedTextureRecords;
    TextureStreamingJobData m_JobData;
    JobFence m_JobFence;
    int32_t m_SliceCounter = 0;
    int32_t m_RenderersPerFrame = 512;
    int32_t m_PendingMipRequests = 0;
    bool m_LoadAllPending = false;
    bool m_Active = false;
    bool m_DiscardUnusedMips = false;
    bool m_AddAllCamerasAllowed = true;
    bool m_Initialized = false;
    TextureStreamingMipCalls m_MipCalls;
};

// The process's manager; null outside the runtime's initialise and clean-up.
TextureStreamingManager* GetTextureStreamingManagerPtr();
TextureStreamingManager& GetTextureStreamingManager();
// The player loop's "EarlyUpdate/UpdateTextureStreamingManager".
void UpdateTextureStreamingManager();
// A fresh manager in place of the process's one (tests start from nothing).
void ResetTextureStreamingManagerForTesting();
