#pragma once
// RendererUpdateManager: keeps renderers' cached world data (matrices, bounds) in step with
// their transforms. Each renderer kind registers its callbacks and gets a transform-change
// system of its own; before culling the cameras ask for UpdateAll, which hands every changed
// transform of every registered kind to that kind's callback in parallel jobs. Single
// renderers can be brought up to date at once (their bounds are asked for outside culling).
//
// Main thread, except the transform-changed callbacks: they run on job workers, several at a
// time, and may only write per-renderer data.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"

#include <cstdint>

class Renderer;
struct TransformAccess;

// What a kind's prepare callback hands its transform-changed callback; the manager fills the
// two masks.
struct RendererUpdateData
{
    // The kind's own (the scene's box array, a job block, ...); null for a renderer without
    // a scene node.
    void* userData = nullptr;
    // The systems interested in marked changes.
    uint64_t combinedMask = 0;
    // The kind's own system bit.
    uint64_t ownSystemBit = 0;
};

class RendererUpdateManager
{
public:
    typedef RendererUpdateData (*PrepareBatchCallback)(void* context, MemLabelId label);
    typedef RendererUpdateData (*PrepareSingleCallback)(void* context, Renderer& renderer, MemLabelId label);
    typedef void (*FinishCallback)(RendererUpdateData& data, MemLabelId label);
    // accesses[i] changed by masks[i]; count <= 32 per call. Job workers.
    typedef void (*TransformChangedCallback)(RendererUpdateData& data, int jobIndex, const TransformAccess* accesses, const uint64_t* masks, int count);
    typedef void (*PreUpdateHook)(void* context, int32_t updateCounter);

    RendererUpdateManager() = default;
    ~RendererUpdateManager();
    RendererUpdateManager(const RendererUpdateManager&) = delete;
    RendererUpdateManager& operator=(const RendererUpdateManager&) = delete;

    static RendererUpdateManager& Get();

    // Registers the kind's transform-change system (named after the kind, interested in moves,
    // rotations, scales and marks); its interest is its own bit | extraMask.
    void RegisterRendererType(RendererType type, uint64_t extraMask, TransformChangedCallback changed, PrepareBatchCallback prepareBatch, PrepareSingleCallback prepareSingle, FinishCallback finish);
    bool IsRegistered(RendererType type) const { return m_Entries[type].registered; }
    int32_t GetSystemIndex(RendererType type) const { return m_Entries[type].systemIndex; }

    // The camera code steps the counter once per culling and runs the hooks before UpdateAll.
    void CallPreUpdateHooks(void* context);
    int32_t GetUpdateCounter() const { return m_UpdateCounter; }
    void IncrementUpdateCounter() { ++m_UpdateCounter; }

    // Brings every registered kind up to date: all prepares, the dispatch per kind in index
    // order, then all finishes. Returns after every job.
    void UpdateAll(void* context);
    void UpdateRendererType(void* context, RendererType type);
    // Nothing when up to date or the kind has no single-renderer preparation.
    void UpdateSingleRenderer(Renderer& renderer, void* context);
    // False for an unregistered kind and for a transform the kind's system is not
    // interested in.
    bool IsRendererUpToDate(Renderer& renderer) const;

    // Raises the renderer's transform for every interested renderer system.
    void MarkRendererChanged(Renderer& renderer);
    // Start or stop the kind's interest in the renderer's transform; adding also marks it.
    void AddRenderer(Renderer& renderer);
    void RemoveRenderer(Renderer& renderer);

private:
    struct Entry
    {
        bool registered = false;
        PreUpdateHook preUpdate = nullptr;
        int32_t systemIndex = -1;
        uint64_t interestMask = 0;
        PrepareBatchCallback prepareBatch = nullptr;
        PrepareSingleCallback prepareSingle = nullptr;
        FinishCallback finish = nullptr;
        TransformChangedCallback transformChanged = nullptr;
    };

    void Dispatch(Entry& entry, RendererUpdateData& data);
    RendererUpdateData Prepare(const Entry& entry, void* context);

    Entry m_Entries[kRendererTypeCount];
    uint64_t m_CombinedMask = 0;
    int32_t m_UpdateCounter = 0;
};
