#pragma once
// IntermediateRenderers: a list of renderers without game objects, drawn for one frame. Each
// holds a scene node and a world box in parallel arrays that culling reads as one renderer
// source. The list owns what it holds: clearing it past a renderer destroys that renderer
// through its virtual destructor, so renderers are made with new (a kind may bring its own
// operator new and delete).
// While its lock count is raised (culling and the messages between culling and drawing run),
// additions and clears are refused and the arrays keep their size. Main thread.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer/SceneNode.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class IntermediateRenderers
{
public:
    explicit IntermediateRenderers(int32_t lockCount = 0);
    // Destroys every renderer still held.
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Takes the renderer, or, while locked, logs an error and answers false: the renderer then
    // stays its caller's to destroy.
    bool Add(BaseRenderer& renderer);
    // Destroys the renderers from first on, in index order, after the arrays shrank to first
    // (a destructor finds the list already without its renderer). While locked a cull may
    // still read them: logs an error, keeps everything and answers false.
    bool Clear(size_t first = 0);

    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    size_t GetCount() const { return m_Nodes.size(); }

    void SetLocked(bool locked);
    bool IsLocked() const { return m_LockCount > 0; }

    // Counts every change of any list's arrays (an addition, a clear that removed something):
    // a cull taken at one count may read its lists while the count is unchanged.
    static uint64_t GetChangeCount() { return s_ChangeCount; }

private:
    void DestroyFrom(size_t first);

    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    int32_t m_LockCount;
    static uint64_t s_ChangeCount;
};
