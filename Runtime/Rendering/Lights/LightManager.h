#pragma once
// LightManager: the list of active lights, newest first, and the listeners told when a light is
// added, removed or changed. While listed, a light's transform is of interest to the
// transform-change system "LightManager::kSystemTRS" (position, rotation and scale), and
// UpdateChangedLights lets every moved light recompute its transform-derived data once. Lights
// (Light.h) join it through the LightListEntry face. Main thread.

#include "Runtime/Utilities/dynamic_array.h"

class Light;
class Transform;

// The face a light shows the manager: its list links (owned by the light), its transform and
// the recomputation of its cached world-space data.
class LightListEntry
{
public:
    virtual Transform* GetLightTransform() = 0;
    virtual void RecalculateTransformData() = 0;
    // The light component behind the entry; null for entries of no light.
    virtual Light* AsLight() { return nullptr; }

    bool IsListed() const { return m_Next != nullptr; }

protected:
    ~LightListEntry() = default;

private:
    friend class LightManager;
    LightListEntry* m_Next = nullptr;
    LightListEntry* m_Previous = nullptr;
};

class LightListener
{
public:
    virtual void OnLightAdded(LightListEntry& light) = 0;
    virtual void OnLightRemoved(LightListEntry& light) = 0;
    virtual void OnLightChanged(LightListEntry& light) = 0;

protected:
    ~LightListener() = default;
};

class LightManager
{
public:
    // The transform-change system's bit; -1 before it is registered.
    static int32_t GetSystemTRS();

    // A listed light moves to the front; its transform becomes of interest.
    void AddLight(LightListEntry& light);
    // Unlinks a listed light; the interest ends and listeners hear of it either way.
    void RemoveLight(LightListEntry& light);
    void NotifyLightChanged(LightListEntry& light);
    // Listed and not moved since the last update.
    bool IsLightTransformUnchanged(LightListEntry& light) const;
    // Collects and clears the moved transforms; each listed light on one recomputes once.
    void UpdateChangedLights();

    void AddListener(LightListener& listener);
    void RemoveListener(LightListener& listener);

    // Earliest added first (the previous links from the head). The visit may add and remove
    // lights: it covers the lights listed when it began, less those removed or added again
    // since (a light added during it is not visited).
    template<class Visit>
    void ForEachLight(Visit visit)
    {
        dynamic_array<LightListEntry*> lights(kMemTempAlloc);
        ListEarliestFirst(lights);
        const size_t visitStart = BeginVisit();
        for (LightListEntry* light : lights)
            if (!TouchedSince(visitStart, *light))
                visit(*light);
        EndVisit();
    }
    // The same order over the links themselves, for visits that call out to nothing and add,
    // remove or change no light (light culling's gather): no copy of the list is made.
    template<class Visit>
    void ForEachLightUnchanged(Visit visit) const
    {
        for (LightListEntry* light = m_Head.m_Previous; light != &m_Head; light = light->m_Previous)
            visit(*light);
    }
    bool IsEmpty() const { return m_Head.m_Next == &m_Head; }
    size_t GetLightCount() const { return m_Count; }

    // Made by CreateLightManager.
    LightManager();

private:

    // The list's head: an entry of no light.
    struct Head final : LightListEntry
    {
        Transform* GetLightTransform() override { return nullptr; }
        void RecalculateTransformData() override {}
    };
    // A visit walks a copy of the list; lights added or removed while one runs are noted, so
    // the walk never follows a link (or a light) that a visit changed. BeginVisit answers the
    // start of the visit's notes (a nested visit sees what the outer one changed).
    void ListEarliestFirst(dynamic_array<LightListEntry*>& lights) const;
    size_t BeginVisit();
    void EndVisit();
    bool TouchedSince(size_t visitStart, const LightListEntry& light) const;
    void NoteTouched(LightListEntry& light);
    void SetInterest(LightListEntry& light, bool interested) const;
    void Notify(LightListEntry& light, void (LightListener::*event)(LightListEntry&));

    Head m_Head;
    dynamic_array<LightListener*> m_Listeners;
    dynamic_array<const LightListEntry*> m_TouchedDuringVisit;
    int m_VisitDepth = 0;
    size_t m_Count = 0;
};

// After the transform-change dispatch exists; between Create and Destroy.
void CreateLightManager();
void DestroyLightManager();
LightManager& GetLightManager();
LightManager* GetLightManagerPtr();
