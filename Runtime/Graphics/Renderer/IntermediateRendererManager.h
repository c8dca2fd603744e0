#pragma once
// The cameras' own one-frame renderer lists, by camera instance ID: draws meant for one camera
// only (its canvases' batches, a draw call given a camera) go into that camera's list, which
// its cull reads beside the scene-wide list. A list is made empty on first use and lives until
// its camera goes; the render manager empties a camera's list once the camera has rendered,
// and all of them early in each frame. The lists lock and unlock with the renderer scene.
// Main thread.

#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Graphics/Renderer/IntermediateRenderers.h"

#include <cstddef>
#include <cstdint>

class IntermediateRendererManager
{
public:
    // The instance start-up makes (null after shut-down).
    static IntermediateRendererManager* GetPtr();
    static IntermediateRendererManager& Get();

    IntermediateRendererManager();
    // Every list's renderers destroyed.
    ~IntermediateRendererManager();
    IntermediateRendererManager(const IntermediateRendererManager&) = delete;
    IntermediateRendererManager& operator=(const IntermediateRendererManager&) = delete;

    // The camera's list, made empty when it has none.
    IntermediateRenderers& GetCameraRenderers(int32_t cameraID);
    // The camera's list, or null; makes nothing (for culling).
    const IntermediateRenderers* FindCameraRenderers(int32_t cameraID) const;
    // Destroys the camera's renderers from startIndex on (refused while locked, as a list's
    // clear is); nothing when it has no list.
    void ClearCameraRenderers(int32_t cameraID, size_t startIndex);
    void ClearAll();
    // Destroys the camera's renderers and its list.
    void RemoveCamera(int32_t cameraID);

    // Follows the renderer scene's lock; lists made while locked start locked.
    void SetLocked(bool locked);

    // The manager's own handle (24-bit index, 8-bit generation) from the global handle list,
    // taken at construction and given back at destruction.
    uint32_t GetHandle() const { return m_Handle; }

private:
    core::hash_map<int, IntermediateRenderers*> m_Lists;
    int32_t m_LockCount = 0;
    uint32_t m_Handle;
};
