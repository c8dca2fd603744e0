/*
 * Appends renderers to two parallel arrays and destroys them again as a tail cut off at a given
 * index. Add and Clear test the lock count first, while the destructor goes straight to
 * DestroyFrom. Both ways of changing the arrays raise one counter shared by all lists.
 */
#include "Runtime/Graphics/Renderer/IntermediateRenderers.h"

#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "./Runtime/Camera/IntermediateRenderer"

uint64_t IntermediateRenderers::s_ChangeCount = 0;

IntermediateRenderers::IntermediateRenderers(int32_t lockCount) : m_Nodes(kMemDynamicArray), m_Bounds(kMemDynamicArray), m_LockCount(lockCount) {}

IntermediateRenderers::~IntermediateRenderers()
{
    DestroyFrom(0);
}

bool IntermediateRenderers::Add(BaseRenderer& renderer)
{
    if (m_LockCount > 0)
    {
        TRELM_ERROR("Unable to add Renderer to the Scene after Culling.\nPossible cause: A Camera callback, such as OnPreRender, called Graphics.DrawMesh.\n"
                    "Solution: If this is the cause, move the callback to earlier in the frame, to in OnPreCull, for example.");
        return false;
    }
    // The node and the box are copies taken now: a later change to the renderer's layer, shadow
    // mode or bounds does not reach the arrays.
    SceneNode node;
    node.renderer = &renderer;
    node.layer = uint16_t(renderer.GetLayer());
    node.rendererType = uint16_t(renderer.GetRendererType());
    node.lodWord = (renderer.GetShadowCastingMode() << SceneNode::kShadowCastingShift) & SceneNode::kShadowCastingMask;
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer.GetTransformInfo().worldAABB);
    ++s_ChangeCount;
    return true;
}

bool IntermediateRenderers::Clear(size_t first)
{
    if (m_LockCount > 0)
    {
        TRELM_ERROR("Unable to clear one-frame renderers while the renderer scene is locked: culling or its messages still read them.");
        return false;
    }
    DestroyFrom(first);
    return true;
}

void IntermediateRenderers::DestroyFrom(size_t first)
{
    // Nothing to remove: the change count stays as it is, and Clear still answers true.
    if (first >= m_Nodes.size())
        return;
    // The pointers must be saved before the nodes holding them are cut off. With 5 nodes and first
    // = 2, renderers 2, 3 and 4 are saved, both arrays shrink to 2, and only then do the deletes
    // run.
    dynamic_array<BaseRenderer*> doomed(kMemTempAlloc);
    doomed.reserve(m_Nodes.size() - first);
    for (size_t i = first; i < m_Nodes.size(); ++i)
        doomed.push_back(m_Nodes[i].renderer);
    m_Nodes.resize_uninitialized(first);
    m_Bounds.resize_uninitialized(first);
    ++s_ChangeCount;
    for (BaseRenderer* renderer : doomed)
        delete renderer;
}

void IntermediateRenderers::SetLocked(bool locked)
{
    m_LockCount += locked ? 1 : -1;
    TRELM_ASSERT_MSG(m_LockCount >= 0, "IntermediateRenderers lock count below zero");
}
