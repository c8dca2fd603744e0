/*
 * Tracks the active lights in a circular linked list and tells listeners when one is added,
 * removed or changed. Listing a light also registers interest in its transform with the change
 * dispatch, under one system index shared by the file. UpdateChangedLights gathers the transforms
 * that changed and has their lights recompute. CreateLightManager must run first, as it builds the
 * manager and obtains that index.
 */
#include "Runtime/Camera/LightManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <algorithm>

namespace
{
    LightManager* s_LightManager = nullptr;
    // Negative while no system is registered; the methods that use it test for this first.
    int32_t s_SystemTRS = -1;
}

int32_t LightManager::GetSystemTRS()
{
    return s_SystemTRS;
}

LightManager::LightManager()
    : m_Listeners(kMemDefault)
{
    // The head links to itself when the list is empty, so linking and unlinking need no null
    // checks.
    m_Head.m_Next = &m_Head;
    m_Head.m_Previous = &m_Head;
}

void CreateLightManager()
{
    if (s_LightManager != nullptr)
        return;
    s_LightManager = TRELM_NEW(LightManager, kMemNewDelete)();
    s_SystemTRS = GetTransformChangeDispatch().RegisterSystem(
        "LightManager::kSystemTRS",
        TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeRotation | TransformChangeDispatch::kChangeScale);
}

void DestroyLightManager()
{
    if (s_LightManager == nullptr)
        return;
    TRELM_DELETE(s_LightManager, kMemNewDelete);
    s_LightManager = nullptr;
    GetTransformChangeDispatch().UnregisterSystem(&s_SystemTRS);
}

// Dereferences without a check, so call it only between create and destroy; GetLightManagerPtr can
// be tested for null.
LightManager& GetLightManager()
{
    return *s_LightManager;
}

LightManager* GetLightManagerPtr()
{
    return s_LightManager;
}

void LightManager::SetInterest(LightListEntry& light, bool interested) const
{
    Transform* transform = light.GetLightTransform();
    if (transform == nullptr || s_SystemTRS < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, s_SystemTRS, interested);
}

void LightManager::AddLight(LightListEntry& light)
{
    // A light that is already listed is unlinked first and moves to the front. Without this its
    // old neighbours would still point at it and the ring would break.
    if (light.IsListed())
    {
        light.m_Previous->m_Next = light.m_Next;
        light.m_Next->m_Previous = light.m_Previous;
    }
    light.m_Next = m_Head.m_Next;
    light.m_Previous = &m_Head;
    // The old first entry is relinked before m_Head.m_Next is overwritten, as that is the only way
    // to reach it here. In an empty list this sets the head's own m_Previous.
    m_Head.m_Next->m_Previous = &light;
    m_Head.m_Next = &light;
    SetInterest(light, true);
    Notify(light, &LightListener::OnLightAdded);
}

void LightManager::RemoveLight(LightListEntry& light)
{
    if (light.IsListed())
    {
        light.m_Previous->m_Next = light.m_Next;
        light.m_Next->m_Previous = light.m_Previous;
        light.m_Next = nullptr;
        light.m_Previous = nullptr;
    }
    // Runs for an unlisted light as well: interest is dropped and listeners still get
    // OnLightRemoved.
    SetInterest(light, false);
    Notify(light, &LightListener::OnLightRemoved);
}

void LightManager::NotifyLightChanged(LightListEntry& light)
{
    Notify(light, &LightListener::OnLightChanged);
}

void LightManager::Notify(LightListEntry& light, void (LightListener::*event)(LightListEntry&))
{
    // Over a copy: a listener may add or remove listeners. One removed by an earlier call (and
    // perhaps destroyed) is not called.
    dynamic_array<LightListener*> listeners(m_Listeners);
    // A listener added during this loop is not in the copy, so it first hears of the next event.
    for (LightListener* listener : listeners)
    {
        if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
            (listener->*event)(light);
    }
}

// False means the light's transform data can't be assumed current, which includes an unlisted
// light. A listed light without a transform counts as unchanged.
bool LightManager::IsLightTransformUnchanged(LightListEntry& light) const
{
    if (!light.IsListed() || s_SystemTRS < 0)
        return false;
    Transform* transform = light.GetLightTransform();
    if (transform == nullptr)
        return true;
    const TransformAccess access = transform->GetTransformAccessUnsynced();
    // Each system owns one bit of the transform's change word: index 3 tests 0x8. The 64-bit one
    // is needed for indices above 31.
    return (access.hierarchy->m_Changed[access.index] & (uint64_t(1) << s_SystemTRS)) == 0;
}

void LightManager::UpdateChangedLights()
{
    if (s_SystemTRS < 0)
        return;
    TransformChangeDispatch::AccessArray changed;
    GetTransformChangeDispatch().GatherChanged(s_SystemTRS, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->m_Owner[access.index];
        // The light of that transform; a light recomputes may remove others, so walk afresh.
        for (LightListEntry* entry = m_Head.m_Next; entry != &m_Head; entry = entry->m_Next)
        {
            if (entry->GetLightTransform() == transform)
            {
                entry->RecalculateTransformData();
                // Leaves before entry->m_Next is read again, since RemoveLight nulls the links of
                // an entry it takes out. Only the first light found for a transform is recomputed.
                break;
            }
        }
    }
}

void LightManager::AddListener(LightListener& listener)
{
    // Adding a listener twice has no effect, so each event reaches it once.
    if (std::find(m_Listeners.begin(), m_Listeners.end(), &listener) == m_Listeners.end())
        m_Listeners.push_back(&listener);
}

void LightManager::RemoveListener(LightListener& listener)
{
    // A listener that was not added leaves the array as it is.
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), &listener), m_Listeners.end());
}
