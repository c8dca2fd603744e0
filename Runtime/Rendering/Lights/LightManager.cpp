/*
 * Keeps lights in a circular doubly linked list threaded through the entries themselves, and tells
 * listeners when a light is added, removed or changed. Adding a light also asks the transform
 * change dispatch to track its transform; UpdateChangedLights later gathers the transforms that
 * moved and has their lights recompute. Since a recompute may remove or destroy other lights, a
 * visit logs the lights added or removed meanwhile, and those are skipped. CreateLightManager has
 * to run before GetLightManager is used.
 */
#include "Runtime/Rendering/Lights/LightManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <algorithm>

namespace
{
    LightManager* s_LightManager = nullptr;
    // Negative while no system is registered; the methods that depend on the dispatch test for
    // that and return early.
    int32_t s_SystemTRS = -1;
}

int32_t LightManager::GetSystemTRS()
{
    return s_SystemTRS;
}

LightManager::LightManager()
    : m_Listeners(kMemDefault)
    , m_TouchedDuringVisit(kMemDefault)
{
    // An empty list is the head linked to itself, so linking and unlinking never meet a null
    // neighbour.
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

LightManager& GetLightManager()
{
    // Needs an existing manager; callers that may run before creation or after destruction use
    // GetLightManagerPtr and test for null.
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

void LightManager::ListEarliestFirst(dynamic_array<LightListEntry*>& lights) const
{
    // AddLight links right behind the head, so walking backwards starts with the oldest: lights
    // added as 1, 2, 3 are linked 3, 2, 1 and appended here as 1, 2, 3.
    for (LightListEntry* entry = m_Head.m_Previous; entry != &m_Head; entry = entry->m_Previous)
        lights.push_back(entry);
}

size_t LightManager::BeginVisit()
{
    ++m_VisitDepth;
    // The log's length marks where this visit starts: one that begins with 3 entries logged looks
    // only from index 3 on. Each call needs its EndVisit.
    return m_TouchedDuringVisit.size();
}

void LightManager::EndVisit()
{
    // Only the outermost visit empties the log, because a visit still running further out holds an
    // index into it.
    if (--m_VisitDepth == 0)
        m_TouchedDuringVisit.clear_dealloc();
}

bool LightManager::TouchedSince(size_t visitStart, const LightListEntry& light) const
{
    return std::find(m_TouchedDuringVisit.begin() + visitStart, m_TouchedDuringVisit.end(), &light) != m_TouchedDuringVisit.end();
}

// Only the address is kept: a removed light may be freed before the visit ends.
void LightManager::NoteTouched(LightListEntry& light)
{
    if (m_VisitDepth > 0)
        m_TouchedDuringVisit.push_back(&light);
}

void LightManager::AddLight(LightListEntry& light)
{
    NoteTouched(light);
    if (light.IsListed())
    {
        // A light already listed is unlinked and moves to the front, so adding it again neither
        // duplicates it nor raises the count.
        light.m_Previous->m_Next = light.m_Next;
        light.m_Next->m_Previous = light.m_Previous;
    }
    else
        ++m_Count;
    light.m_Next = m_Head.m_Next;
    light.m_Previous = &m_Head;
    m_Head.m_Next->m_Previous = &light;
    m_Head.m_Next = &light;
    SetInterest(light, true);
    // Comes last, with the list complete: a listener may destroy the light, so nothing may touch
    // it afterwards.
    Notify(light, &LightListener::OnLightAdded);
}

void LightManager::RemoveLight(LightListEntry& light)
{
    NoteTouched(light);
    if (light.IsListed())
    {
        light.m_Previous->m_Next = light.m_Next;
        light.m_Next->m_Previous = light.m_Previous;
        // Cleared so that the entry keeps no pointers to neighbours that may be freed while it is
        // off the list.
        light.m_Next = nullptr;
        light.m_Previous = nullptr;
        --m_Count;
    }
    // Reached for an unlisted light too: the count stays as it was, but the listeners still get
    // their call.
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
    // A listener added by one of these calls is not in the copy and hears only later events.
    for (LightListener* listener : listeners)
    {
        if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
            (listener->*event)(light);
    }
}

bool LightManager::IsLightTransformUnchanged(LightListEntry& light) const
{
    // Interest is set when a light is added, so for an unlisted one a clear bit would prove
    // nothing; the answer is then false.
    if (!light.IsListed() || s_SystemTRS < 0)
        return false;
    Transform* transform = light.GetLightTransform();
    if (transform == nullptr)
        return true;
    const TransformAccess access = transform->GetTransformAccessUnsynced();
    // Each system owns one bit of the transform's change mask: a system id of 5 tests against 32.
    return (access.hierarchy->m_Changed[access.index] & (uint64_t(1) << s_SystemTRS)) == 0;
}

void LightManager::UpdateChangedLights()
{
    if (s_SystemTRS < 0)
        return;
    TransformChangeDispatch::AccessArray changed;
    GetTransformChangeDispatch().GatherChanged(s_SystemTRS, changed);
    // Every moved light is found before any recomputes: a recompute may remove, add or destroy
    // lights and their transforms, which the gathered accesses would then name no more.
    dynamic_array<LightListEntry*> moved(kMemTempAlloc);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->m_Owner[access.index];
        // A transform whose light is not listed matches no entry and adds nothing.
        for (LightListEntry* entry = m_Head.m_Next; entry != &m_Head; entry = entry->m_Next)
        {
            if (entry->GetLightTransform() == transform)
            {
                moved.push_back(entry);
                break;
            }
        }
    }
    const size_t visitStart = BeginVisit();
    // An earlier recompute may have freed a light in this array, so its address is only compared
    // with the log until TouchedSince has answered false.
    for (LightListEntry* light : moved)
        if (!TouchedSince(visitStart, *light))
            light->RecalculateTransformData();
    EndVisit();
}

void LightManager::AddListener(LightListener& listener)
{
    // A listener added twice is kept once, so it hears each event a single time.
    if (std::find(m_Listeners.begin(), m_Listeners.end(), &listener) == m_Listeners.end())
        m_Listeners.push_back(&listener);
}

void LightManager::RemoveListener(LightListener& listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), &listener), m_Listeners.end());
}
