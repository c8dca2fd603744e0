#include "Runtime/Graphics/Renderer/RendererScene.h"

#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/Camera/RendererScene"

namespace RendererSceneDetail
{
    RuntimeStatic<RendererScene> s_Scene(kMemRenderer, "Camera", "RendererScene");
    CullingDoneCallbacks s_CullingDone;
}

CullingDoneCallbacks& GetCullingDoneCallbacks()
{
    return RendererSceneDetail::s_CullingDone;
}

RendererScene& GetRendererScene()
{
    return *RendererSceneDetail::s_Scene.Get();
}

RendererScene* GetRendererSceneIfCreated()
{
    return RendererSceneDetail::s_Scene.IsCreated() ? RendererSceneDetail::s_Scene.Get() : nullptr;
}

RendererScene::RendererScene(MemLabelId)
{
    GetCullingDoneCallbacks().Register(&RendererScene::OnCullingDone, this);
}

RendererScene::~RendererScene()
{
    GetCullingDoneCallbacks().Unregister(&RendererScene::OnCullingDone, this);
}

void RendererScene::OnCullingDone(const void* scene, const VisibleIndexList* lists, int32_t listCount)
{
    static_cast<RendererScene*>(const_cast<void*>(scene))->NotifyVisible(lists, listCount);
}

Renderer* RendererScene::GetRenderer(int32_t handle) const
{
    BaseRenderer* renderer = m_Nodes[handle].renderer;
    return renderer != nullptr ? static_cast<Renderer*>(renderer) : nullptr;
}

int32_t RendererScene::AddRenderer(Renderer& renderer)
{
    if (m_LockCount == 0)
    {
        SceneNode node;
        node.renderer = &renderer;
        node.layer = uint16_t(renderer.GetLayer());
        node.rendererType = uint16_t(renderer.GetRendererType());
        m_Nodes.push_back(node);
        m_BoundingBoxes.push_back(AABB());
        m_Visibility.push_back(0);
        ++m_NodeChangeCount;
        return int32_t(m_Nodes.size()) - 1;
    }

    PendingAdd* entry = nullptr;
    for (size_t i = m_PendingAdd.size(); i-- > 0;)
    {
        if (m_PendingAdd[i].renderer == &renderer)
        {
            entry = &m_PendingAdd[i];
            break;
        }
    }
    if (entry == nullptr)
    {
        m_PendingAdd.push_back(PendingAdd{ &renderer, 1 });
        entry = &m_PendingAdd.back();
    }
    entry->renderer = &renderer;
    entry->applyBeforeRemovals = 1;
    // Removed and added again in one locked period: the removal must run first, or the renderer
    // would still hold the handle the removal is about to free.
    for (int32_t handle : m_PendingRemove)
    {
        if (m_Nodes[handle].renderer == static_cast<BaseRenderer*>(&renderer))
        {
            entry->applyBeforeRemovals = 0;
            break;
        }
    }
    return -1;
}

Renderer* RendererScene::RemoveRenderer(int32_t handle)
{
    TRELM_ERROR_FAIL_COND_V(handle < 0 || handle >= GetNodeCount(), nullptr, "Invalid SceneHandle");
    Renderer* renderer = GetRenderer(handle);
    if (m_LockCount > 0)
    {
        for (PendingAdd& pending : m_PendingAdd)
        {
            if (pending.renderer != nullptr && pending.renderer->GetSceneHandle() == handle)
            {
                pending.renderer = nullptr;
                break;
            }
        }
        m_Nodes[handle].lodWord |= SceneNode::kRemovedWhileLocked;
        if (std::find(m_PendingRemove.begin(), m_PendingRemove.end(), handle) == m_PendingRemove.end())
            m_PendingRemove.push_back(handle);
        return renderer;
    }
    RemoveNow(handle);
    return renderer;
}

void RendererScene::RemoveNow(int32_t handle)
{
    ++m_NodeChangeCount;
    if (handle < GetStaticNodeCount())
    {
        // Static slots never move.
        m_Visibility[handle] = 0;
        m_Nodes[handle].renderer = nullptr;
        return;
    }
    const int32_t last = GetNodeCount() - 1;
    if (handle != last && m_Nodes[last].renderer != nullptr)
    {
        m_Nodes[handle] = m_Nodes[last];
        m_BoundingBoxes[handle] = m_BoundingBoxes[last];
        m_Visibility[handle] = m_Visibility[last];
        GetRenderer(handle)->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_BoundingBoxes.pop_back();
    m_Visibility.pop_back();
}

void RendererScene::CancelPendingAdd(Renderer& renderer)
{
    for (PendingAdd& pending : m_PendingAdd)
    {
        if (pending.renderer == &renderer)
        {
            pending.renderer = nullptr;
            return;
        }
    }
}

void RendererScene::SetPreventAddRemoveRenderer(bool prevent)
{
    m_LockCount += prevent ? 1 : -1;
    TRELM_ASSERT_MSG(m_LockCount >= 0, "RendererScene lock count below zero");
    m_IntermediateRenderers.SetLocked(prevent);
    if (IntermediateRendererManager* cameras = IntermediateRendererManager::GetPtr())
        cameras->SetLocked(prevent);
}

void RendererScene::ApplyPendingAddRemove()
{
    if (m_LockCount > 0)
        return;
    // Registration updates below call out (the renderers' join and leave hooks); entries added
    // meanwhile are applied by this same walk, so it indexes instead of iterating.
    for (size_t i = 0; i < m_PendingAdd.size(); ++i)
    {
        if (m_PendingAdd[i].applyBeforeRemovals && m_PendingAdd[i].renderer != nullptr)
        {
            Renderer* renderer = m_PendingAdd[i].renderer;
            m_PendingAdd[i].renderer = nullptr;
            renderer->UpdateSceneRegistration();
        }
    }
    std::sort(m_PendingRemove.begin(), m_PendingRemove.end());
    for (size_t i = m_PendingRemove.size(); i-- > 0;)
        RemoveNow(m_PendingRemove[i]);
    m_PendingRemove.clear();
    for (size_t i = 0; i < m_PendingAdd.size(); ++i)
    {
        if (m_PendingAdd[i].renderer != nullptr)
        {
            Renderer* renderer = m_PendingAdd[i].renderer;
            m_PendingAdd[i].renderer = nullptr;
            renderer->UpdateSceneRegistration();
        }
    }
    m_PendingAdd.clear();
}

void RendererScene::ApplyPendingAndReloadIfDirty()
{
    ApplyPendingAddRemove();
    // Without an occlusion module there is no static part to rebuild.
    m_OcclusionDataDirty = false;
}

namespace
{
    // The first node from `from` whose visibility byte is `value` (count: none). Most nodes
    // stay seen frame after frame and need no call: eight bytes are tested at once.
    int32_t NextVisibility(const uint8_t* bytes, int32_t count, int32_t from, uint8_t value)
    {
        constexpr uint64_t kOnes = 0x0101010101010101ull;
        constexpr uint64_t kHighs = 0x8080808080808080ull;
        const uint64_t pattern = kOnes * value;
        int32_t i = from;
        for (; i + 8 <= count; i += 8)
        {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof(word));
            const uint64_t equal = word ^ pattern;
            // Non-zero exactly when some byte of `equal` is zero.
            if (((equal - kOnes) & ~equal & kHighs) != 0)
                break;
        }
        for (; i < count; ++i)
            if (bytes[i] == value)
                return i;
        return count;
    }
}

void RendererScene::MarkSeen(const VisibleIndexList& list, int32_t offset)
{
    // Held in locals: a byte store may alias the arrays' own words, which would be read again
    // for every index.
    uint8_t* const visibility = m_Visibility.data();
    const int32_t nodeCount = GetNodeCount();
    const int32_t* const indices = list.indices;
    const int32_t listCount = list.count;
    for (int32_t i = 0; i < listCount; ++i)
    {
        const int32_t node = indices[i] + offset;
        if (node >= 0 && node < nodeCount)
            visibility[node] |= kSceneSeenThisFrame;
    }
}

void RendererScene::NotifyVisible(const VisibleIndexList* lists, int32_t listCount)
{
    if (listCount > 0)
        MarkSeen(lists[0], 0);
    if (listCount > 1)
        MarkSeen(lists[1], GetStaticNodeCount());

    // Locked: the handlers may enable and disable renderers, which then only queue changes, so
    // the arrays keep their size while this walks them.
    SetPreventAddRemoveRenderer(true);
    for (int32_t i = NextVisibility(m_Visibility.data(), GetNodeCount(), 0, kSceneSeenThisFrame); i < GetNodeCount();
         i = NextVisibility(m_Visibility.data(), GetNodeCount(), i + 1, kSceneSeenThisFrame))
    {
        // A node removed while locked may name a destroyed renderer: not touched.
        if (m_Nodes[i].IsRemovedWhileLocked())
            continue;
        Renderer* renderer = GetRenderer(i);
        if (renderer == nullptr)
            continue;
        m_Visibility[i] |= kSceneBecameVisibleSent;
        renderer->RendererBecameVisible();
    }
    SetPreventAddRemoveRenderer(false);
}

void RendererScene::NotifyInvisible()
{
    SetPreventAddRemoveRenderer(true);
    for (int32_t i = NextVisibility(m_Visibility.data(), GetNodeCount(), 0, kSceneSeenLastFrame); i < GetNodeCount();
         i = NextVisibility(m_Visibility.data(), GetNodeCount(), i + 1, kSceneSeenLastFrame))
    {
        if (m_Nodes[i].IsRemovedWhileLocked())
            continue;
        if (Renderer* renderer = GetRenderer(i))
            renderer->RendererBecameInvisible();
    }
    // This frame's mark becomes last frame's, eight bytes a step (the shift carries no bit
    // into the next byte).
    uint8_t* const visibility = m_Visibility.data();
    const size_t nodeCount = m_Visibility.size();
    static_assert(kSceneSeenLastFrame == kSceneSeenThisFrame * 2, "the marks' shift");
    size_t i = 0;
    for (; i + 8 <= nodeCount; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, visibility + i, sizeof(word));
        word = (word & (0x0101010101010101ull * kSceneSeenThisFrame)) << 1;
        std::memcpy(visibility + i, &word, sizeof(word));
    }
    for (; i < nodeCount; ++i)
        visibility[i] = uint8_t((visibility[i] & kSceneSeenThisFrame) * 2);
    SetPreventAddRemoveRenderer(false);
    ApplyPendingAddRemove();
}
