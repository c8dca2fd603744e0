/*
 * Keeps a registry of sorting groups and, on each update, turns it into records that culling can
 * copy. Changes arrive through two renderer hooks: a sorting change marks a group dirty, while a
 * parent change only resets the renderer's group index. Update drains the dirty list first and
 * then writes position and sort key for the root groups. A group's index is its slot in m_Groups,
 * and the same slot in m_GroupData holds its record, so adding and removing must keep index and
 * slot in step. Destroy detaches the hooks and the frame callback before it frees the manager.
 */
#include "Runtime/2D/Sorting/SortingGroupManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Renderer/RendererSortingHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
    SortingGroupManager* s_Manager = nullptr;

    void CreateManager(void*) { SortingGroupManager::Create(); }
    void DestroyManager(void*) { SortingGroupManager::Destroy(); }
    RegisterRuntimeInitializeAndCleanup s_ManagerNode(&CreateManager, &DestroyManager);

    void OnRendererSortingChanged(Renderer& renderer)
    {
        if (SortingGroupManager* manager = SortingGroupManager::Get())
            manager->UpdateRendererSortingGroup(renderer);
    }

    void OnRendererParentChanged(Renderer& renderer)
    {
        // Needs no manager, since the reset touches nothing but the renderer.
        SortingGroupManager::ClearRendererGroupIndices(renderer);
    }
}

SortingGroupManager::SortingGroupManager()
    : m_Groups(kMemDynamicArray)
    , m_GroupData(kMemDynamicArray)
{
}

void SortingGroupManager::Create()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = TRELM_NEW(SortingGroupManager, kMemManager)();
    GlobalCallbacks::Get().SortingGroupsUpdate().Register(&SortingGroupManager::UpdateHook);
    RendererSortingHooks hooks;
    hooks.sortingChanged = &OnRendererSortingChanged;
    hooks.parentHierarchyChanged = &OnRendererParentChanged;
    SetRendererSortingHooks(hooks);
}

void SortingGroupManager::Destroy()
{
    if (s_Manager == nullptr)
        return;
    SetRendererSortingHooks({});
    GlobalCallbacks::Get().SortingGroupsUpdate().Unregister(&SortingGroupManager::UpdateHook);
    TRELM_DELETE(s_Manager, kMemManager);
    s_Manager = nullptr;
}

SortingGroupManager* SortingGroupManager::Get()
{
    return s_Manager;
}

void SortingGroupManager::UpdateHook()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

uint32_t SortingGroupManager::ComputeSortKey(int16_t layer, int16_t order)
{
    return BaseRenderer::ComputeSortKey(layer, order);
}

void SortingGroupManager::Update()
{
    // Taken off the list before its update: a group's update may dirty or remove others.
    while (!m_DirtyList.empty())
    {
        ListNode<SortingGroup>* node = m_DirtyList.first();
        node->RemoveFromList();
        SortingGroup& group = *node->GetOwner();
        // Cleared before the call, so a mark made inside UpdateGroup stays set; a group marked
        // there is linked again and handled by this same loop.
        group.dirty = 0;
        group.UpdateGroup();
    }
    // Sized after the loop because a group's update may remove groups. New slots start at the
    // origin with the key of layer 0, order 0, and a nested group's slot stays that way because
    // the loop below skips it.
    m_GroupData.resize_initialized(m_Groups.size(), SortingGroupData{Vector3f::zero, Vector3f::zero, ComputeSortKey(0, 0)});
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        SortingGroup& group = *m_Groups[i];
        if (group.parentGroupIndex != SortingGroup::kNoGroup)
            continue;
        Transform* transform = group.GetGameObject().GetTransformPtr();
        m_GroupData[i].position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
        m_GroupData[i].secondVector = Vector3f::zero;
        m_GroupData[i].sortKey = ComputeSortKey(group.sortingLayer, group.sortingOrder);
    }
}

void SortingGroupManager::CopyGroupData(dynamic_array<SortingGroupData>& destination) const
{
    destination.assign(m_GroupData);
}

void SortingGroupManager::MarkDirty(SortingGroup& group)
{
    group.dirty = 1;
    // A node that is already linked moves to the end instead of appearing twice: with root and
    // nested queued, marking root again leaves nested, root.
    m_DirtyList.push_back(group.m_DirtyNode);
}

void SortingGroupManager::UpdateRendererSortingGroup(Renderer& renderer)
{
    const uint32_t index = renderer.GetSortingGroupID();
    if (index != BaseRenderer::kNoSortingGroup)
    {
        // An index at or past the registry's size marks nothing, and the return below still skips
        // the parent search, so the renderer keeps that index.
        if (index < m_Groups.size() && m_Groups[index]->index != SortingGroup::kNoGroup)
            MarkDirty(*m_Groups[index]);
        return;
    }
    SortingGroup* group = FindSortingGroupInParents(renderer.GetGameObject());
    if (group == nullptr)
        ClearRendererGroupIndices(renderer);
    else
        MarkDirty(*group);
}

void SortingGroupManager::ClearRendererGroupIndices(BaseRenderer& renderer)
{
    // Renderers here have one part.
    renderer.SetSortingGroupID(BaseRenderer::kNoSortingGroup);
}

SortingGroup* SortingGroupManager::FindSortingGroupInParents(GameObject& gameObject) const
{
    if (m_Groups.empty())
        return nullptr;
    for (Transform* transform = gameObject.GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
    {
        const GameObject* ancestor = transform->GetGameObjectPtr();
        for (SortingGroup* group : m_Groups)
        {
            // A disabled or inactive group does not end the walk; the search goes on to the next
            // ancestor.
            if (&group->GetGameObject() == ancestor && group->index != SortingGroup::kNoGroup && group->IsEnabledAndActive())
                return group;
        }
    }
    return nullptr;
}

void SortingGroupManager::AddGroup(SortingGroup& group)
{
    if (group.index != SortingGroup::kNoGroup)
        return;
    // Read before the push, when the size equals the slot the group is about to take: 0 for the
    // first group.
    group.index = uint32_t(m_Groups.size());
    m_Groups.push_back(&group);
    MarkDirty(group);
}

void SortingGroupManager::RemoveGroup(SortingGroup& group)
{
    if (group.index == SortingGroup::kNoGroup)
        return;
    m_Groups.erase(m_Groups.begin() + group.index);
    // Closes the gap left by the erase: with three groups, removing index 1 moves the last one
    // from slot 2 to slot 1, and its index must follow.
    for (size_t i = group.index; i < m_Groups.size(); ++i)
        m_Groups[i]->index = uint32_t(i);
    group.m_DirtyNode.RemoveFromList();
    // Reset only now, because the erase and the renumbering read the old index.
    group.index = SortingGroup::kNoGroup;
    // Only shrinks: groups added since the last update have no record yet, and the next Update
    // extends the array.
    if (m_GroupData.size() > m_Groups.size())
        m_GroupData.resize_uninitialized(m_Groups.size());
}
