/*
 * Handlers for the global scene events keep two things in step: the manager's per-scene tables of
 * settings pointers, and the current LightmapSettings, fetched anew through
 * GetLightmapSettingsPtr. An additive load appends the loaded scene's data to the current set and
 * moves that scene's renderers up by the sizes the set had before. An unload removes the scene's
 * part and moves the remaining renderers by the shifts that the removal returns. Both directions
 * end in ShiftLightmapIndices, so renderer indices and arrays must change together. Initialize has
 * to run before any of these handlers is called by an event, and Cleanup detaches them before
 * deleting the manager.
 */
#include "Runtime/Graphics/LightmapSettingsManager/LightmapSettingsManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Runtime/Graphics/LightmapSettingsManager"

namespace
{
    LightmapSettingsManager* s_Manager = nullptr;

    // The load modes of the scene loader that replace every scene, and the additive one.
    constexpr int kLoadModeSingle = 0;
    constexpr int kLoadModeAdditive = 1;
    constexpr int kLoadModeFirstScene = 2;

    // Values from here up are markers, not positions in the lightmap array, so Shifted hands them
    // back unchanged.
    constexpr uint16_t kFirstIndexMarker = 0xFFFE;

    // Serves the mode mismatch warning; a mode other than 0 or 1 still yields a printable name.
    const char* LightmapsModeName(int mode)
    {
        switch (mode)
        {
        case 0: return "Non-Directional";
        case 1: return "Directional";
        default: return "Unknown";
        }
    }

    // Takes the first match in row order. IDs that resolve to no object are skipped, and the type
    // check is what makes the cast valid.
    template<class T>
    T* FindLoadedManager(const AwakeFromLoadQueue& loaded)
    {
        for (const AwakeFromLoadQueue::Item& item : loaded.GetRow(AwakeFromLoadQueue::kManagersRow))
        {
            Object* object = Object::IDToPointer(item.instanceID);
            if (object != nullptr && object->IsDerivedFrom(T::GetTypeStatic()))
                return static_cast<T*>(object);
        }
        return nullptr;
    }

    // A null scene, an empty slot and an object of another type all give null, so callers need a
    // single check.
    LightmapSettings* SceneLightmapSettings(TrelmScene* scene)
    {
        Object* object = scene != nullptr ? scene->GetLevelManager(ManagerContext::kLightmapSettings) : nullptr;
        if (object == nullptr || !object->IsDerivedFrom(LightmapSettings::GetTypeStatic()))
            return nullptr;
        return static_cast<LightmapSettings*>(object);
    }

    // With threshold 3 and shift -2, index 2 stays 2, index 5 becomes 3 and 0xFFFE stays as it is.
    uint16_t Shifted(uint16_t index, LightmapIndexShift shift)
    {
        if (index >= kFirstIndexMarker || index < shift.threshold)
            return index;
        return uint16_t(index + shift.shift);
    }

    // The renderers of the loaded scene, resolved without loading.
    void CollectLoadedRenderers(const AwakeFromLoadQueue& loaded, dynamic_array<Renderer*>& renderers)
    {
        // Renderers are picked by type from every row, so the result does not depend on which row
        // the loader put them in.
        for (int row = 0; row < AwakeFromLoadQueue::kRowCount; ++row)
        {
            for (const AwakeFromLoadQueue::Item& item : loaded.GetRow(row))
            {
                Object* object = Object::IDToPointer(item.instanceID);
                if (object != nullptr && object->IsDerivedFrom(Renderer::GetTypeStatic()))
                    renderers.push_back(static_cast<Renderer*>(object));
            }
        }
    }

    void MergeLightmapsAndMapping(int32_t sceneHandle, const AwakeFromLoadQueue& loaded, LightmapSettings* loadedSettings, LightmapSettings& current)
    {
        const EnlightenSceneMapping& loadedMapping = loadedSettings->GetEnlightenSceneMapping();
        // Systems or probesets alone are enough to count as a mapping. With neither, and no
        // lightmaps, there is nothing to append and the renderers need not be gathered.
        const bool hasMapping = !loadedMapping.m_Systems.empty() || !loadedMapping.m_Probesets.empty();
        if (loadedSettings->GetLightmaps().empty() && !hasMapping)
            return;
        dynamic_array<Renderer*> renderers(kMemTempAlloc);
        CollectLoadedRenderers(loaded, renderers);
        const int currentMode = current.GetLightmapsMode();
        const int loadedMode = loadedSettings->GetLightmapsMode();
        // A mismatch does not stop the merge: the lightmaps are still appended and the current
        // mode stays in force.
        if (loadedMode != currentMode)
        {
            TRELM_WARNING("The loaded level has a different lightmaps mode than the current one. Current: %s. Loaded: %s. Will use: %s.",
                LightmapsModeName(currentMode), LightmapsModeName(loadedMode), LightmapsModeName(currentMode));
        }
        // Both shifts must be taken before the appends below, which change the sizes they are read
        // from. With 4 current lightmaps, a loaded renderer's index 1 becomes 5; threshold 0 lets
        // every index except the markers move.
        const LightmapIndexShift staticShift{ 0, int32_t(current.GetLightmaps().size()) };
        const LightmapIndexShift realtimeShift{ 0, int32_t(current.GetEnlightenSceneMapping().m_SystemAtlases.size()) };
        // The renderers move only when their lightmaps were taken: a refused append leaves
        // their indices naming the loaded scene's own lightmaps, not past the current ones.
        const bool appended = current.AppendLightmaps(sceneHandle, loadedSettings->GetLightmaps());
        ShiftLightmapIndices(renderers, appended ? staticShift : LightmapIndexShift(), realtimeShift);
        if (hasMapping)
        {
            EnlightenSceneMapping& mapping = loadedSettings->GetEnlightenSceneMapping();
            // A mapping without scene ranges gets one under this handle before it is appended.
            // OnSceneUnloaded later looks for the scene's part by the same handle.
            if (mapping.m_SceneRanges.empty())
                mapping.InitializeSceneRange(sceneHandle);
            current.GetEnlightenSceneMapping().AppendScene(sceneHandle, mapping);
        }
    }

    // Probes are handled outside the lightmap merge because that one returns early for a scene
    // with neither lightmaps nor a mapping, and such a scene may still bring probes.
    void MergeAdditiveScene(int32_t sceneHandle, const AwakeFromLoadQueue& loaded, LightmapSettings* loadedSettings, LightmapSettings& current)
    {
        MergeLightmapsAndMapping(sceneHandle, loaded, loadedSettings, current);
        // The loaded scene's probes replace the current ones, when it has any.
        LightProbes* probes = loadedSettings->GetLightProbes();
        if (probes != nullptr && probes->GetProbeCount() != 0)
            current.SetLightProbes(probes);
    }
}

LightmapSettingsManager* GetLightmapSettingsManager()
{
    return s_Manager;
}

void LightmapSettingsManager::Initialize()
{
    // A second call must not register the handlers again or replace the live manager.
    if (s_Manager != nullptr)
        return;
    s_Manager = TRELM_NEW(LightmapSettingsManager, kMemRenderer)();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.SceneUnloaded().Register(&OnSceneUnloaded);
    callbacks.AfterSceneAwake().Register(&OnSceneLoaded);
    callbacks.ActiveSceneChanged().Register(&OnActiveSceneChanged);
    callbacks.AllScenesCleared().Register(&ClearCallback);
    callbacks.ScenesMerged().Register(&OnScenesMerged);
}

void LightmapSettingsManager::Cleanup()
{
    if (s_Manager == nullptr)
        return;
    // Handlers are detached first, so no event is delivered to them through these callbacks once
    // the manager is deleted.
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.SceneUnloaded().Unregister(&OnSceneUnloaded);
    callbacks.AfterSceneAwake().Unregister(&OnSceneLoaded);
    callbacks.ActiveSceneChanged().Unregister(&OnActiveSceneChanged);
    callbacks.AllScenesCleared().Unregister(&ClearCallback);
    callbacks.ScenesMerged().Unregister(&OnScenesMerged);
    TRELM_DELETE(s_Manager, kMemRenderer);
    s_Manager = nullptr;
}

// An insert that finds the handle taken leaves the old value in place, so the value is then set
// explicitly. A null argument leaves an earlier entry of that kind untouched.
void LightmapSettingsManager::RegisterScene(int32_t sceneHandle, LightmapSettings* lightmapSettings, RenderSettings* renderSettings)
{
    if (lightmapSettings != nullptr)
    {
        auto inserted = m_LightmapSettings.insert(sceneHandle, lightmapSettings);
        if (!inserted.second)
            inserted.first.set_value(lightmapSettings);
    }
    if (renderSettings != nullptr)
    {
        auto inserted = m_RenderSettings.insert(sceneHandle, renderSettings);
        if (!inserted.second)
            inserted.first.set_value(renderSettings);
    }
}

// Drops the stored pointers only; the settings objects themselves are not destroyed here.
void LightmapSettingsManager::UnregisterScene(int32_t sceneHandle)
{
    m_LightmapSettings.erase(sceneHandle);
    m_RenderSettings.erase(sceneHandle);
}

void LightmapSettingsManager::Clear()
{
    m_LightmapSettings.clear();
    m_RenderSettings.clear();
}

LightmapSettings* FindLoadedLightmapSettings(const AwakeFromLoadQueue& loaded)
{
    return FindLoadedManager<LightmapSettings>(loaded);
}

RenderSettings* FindLoadedRenderSettings(const AwakeFromLoadQueue& loaded)
{
    return FindLoadedManager<RenderSettings>(loaded);
}

void ShiftLightmapIndices(const dynamic_array<Renderer*>& renderers, LightmapIndexShift staticShift, LightmapIndexShift realtimeShift)
{
    // Thresholds do not matter when both shifts are zero, so default-constructed pairs leave all
    // renderers untouched.
    if (staticShift.shift == 0 && realtimeShift.shift == 0)
        return;
    for (Renderer* renderer : renderers)
    {
        renderer->SetLightmapIndex(Shifted(renderer->GetLightmapIndex(), staticShift));
        renderer->SetLightmapIndexDynamic(Shifted(renderer->GetLightmapIndexDynamic(), realtimeShift));
    }
}

// The scene is registered whatever the load mode, even when there are no current settings to merge
// into.
void LightmapSettingsManager::OnSceneLoaded(int32_t sceneHandle, AwakeFromLoadQueue& loaded, int loadMode)
{
    if (s_Manager == nullptr)
        return;
    LightmapSettings* loadedSettings = FindLoadedLightmapSettings(loaded);
    s_Manager->RegisterScene(sceneHandle, loadedSettings, FindLoadedRenderSettings(loaded));
    if (LightmapSettings* current = GetLightmapSettingsPtr())
    {
        // A load that replaces every scene only resets the ranges to this handle. An additive one
        // merges, unless the loaded settings are already the current ones, which would append the
        // set to itself.
        if (loadMode == kLoadModeSingle || loadMode == kLoadModeFirstScene)
            current->ResetSceneRanges(sceneHandle);
        else if (loadMode == kLoadModeAdditive && loadedSettings != nullptr && loadedSettings != current)
            MergeAdditiveScene(sceneHandle, loaded, loadedSettings, *current);
    }
    // Told last, so the GI module runs when the current mapping already includes the new scene.
    if (IEnlighten* gi = GetIEnlighten())
        gi->OnSceneLoaded(sceneHandle);
}

void LightmapSettingsManager::OnSceneUnloaded(int32_t sceneHandle)
{
    if (s_Manager != nullptr)
        s_Manager->UnregisterScene(sceneHandle);
    LightmapSettings* current = GetLightmapSettingsPtr();
    if (current == nullptr)
        return;
    // Stays at its default when the scene has no range in the mapping, so realtime indices then
    // keep their values.
    LightmapIndexShift realtimeShift;
    EnlightenSceneMapping& mapping = current->GetEnlightenSceneMapping();
    const int range = mapping.FindSceneRange(sceneHandle);
    if (range >= 0)
    {
        // The scene is cut out before the sync, so the GI module is handed the mapping as it
        // stands without it.
        realtimeShift = mapping.RemoveScene(range);
        if (IEnlighten* gi = GetIEnlighten())
            gi->SyncScene(sceneHandle, core::string(), mapping);
    }
    // The GI call may have unloaded more: the settings are looked up again.
    current = GetLightmapSettingsPtr();
    if (current == nullptr)
        return;
    const LightmapIndexShift staticShift = current->RemoveSceneLightmaps(sceneHandle);
    // With nothing to move, the search through all renderers is skipped.
    if (staticShift.shift == 0 && realtimeShift.shift == 0)
        return;
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(Renderer::GetTypeStatic(), objects);
    dynamic_array<Renderer*> renderers(kMemTempAlloc);
    // Renderers are gathered by type across all scenes, since any later scene's indices may need
    // moving; persistent objects are left out. A threshold of 6 with shift -2, for instance, turns
    // index 7 into 5 and leaves 3 alone.
    for (Object* object : objects)
        if (!object->IsPersistent())
            renderers.push_back(static_cast<Renderer*>(object));
    ShiftLightmapIndices(renderers, staticShift, realtimeShift);
}

// Copies from the previous scene's settings into the new active one's, so the set built up so far
// carries on. If either scene has none, nothing is copied.
void LightmapSettingsManager::OnActiveSceneChanged(TrelmScene* previous, TrelmScene* active)
{
    LightmapSettings* from = SceneLightmapSettings(previous);
    LightmapSettings* to = SceneLightmapSettings(active);
    if (from != nullptr && to != nullptr)
        to->CopyFrom(*from);
}

// The source plays the previous scene and the destination the active one, so the destination's
// settings are overwritten by the source's when both exist.
void LightmapSettingsManager::OnScenesMerged(TrelmScene* source, TrelmScene* destination)
{
    OnActiveSceneChanged(source, destination);
}

// Empties the per-scene tables and leaves the current LightmapSettings alone.
void LightmapSettingsManager::ClearCallback()
{
    if (s_Manager != nullptr)
        s_Manager->Clear();
}
