#pragma once
// TargetTracker (component menu "Aimwell/TargetTracker"): finds targets for its object. Wake
// builds a child object with a trigger collider shaped and sized from areaShape and range, a
// kinematic rigid body and an Area, which lists the Targetables of targetLayers that enter it,
// sorted by sortingStyle. Reading targets copies the first numberOfTargets records of the area
// into the tracker's one list and lets the targetsFilter listeners remove records.
// CollisionTargetTracker, Detonator and Projectile derive from it. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/LayerMask.h"
#include "Scripts/Kits/Targeting/Target.h"
#include "Scripts/Kits/Targeting/TargetingEvents.h"

#include <string>

namespace Targeting
{
class Area;

class TargetTracker : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(TargetTracker, TrelmEngine::MonoBehaviour)
public:
    void Ctor();
    // Builds the area (disabled until OnEnable).
    virtual void Awake();
    virtual void OnEnable();
    // Empties the area (each record's targetable hears it is no longer detected) and disables it.
    virtual void OnDisable();
    // The tracker's own list, rebuilt on every read; the filter runs only on a non-empty list.
    virtual TargetList* GetTargets();

    int32_t GetSortingStyle() { return m_SortingStyle; }
    void SetSortingStyle(int32_t style);
    TrelmEngine::Vector3 GetRange() { return m_Range; }
    // A detonator takes a written range as its full range.
    virtual void SetRange(TrelmEngine::Vector3 range);
    int32_t GetAreaShape() { return m_AreaShape; }
    // Swaps the collider only: the new one keeps its default size until range is written.
    void SetAreaShape(int32_t shape);
    TrelmEngine::Vector3 GetAreaPositionOffset() { return m_AreaPositionOffset; }
    void SetAreaPositionOffset(TrelmEngine::Vector3 offset);
    TrelmEngine::Vector3 GetAreaRotationOffset() { return m_AreaRotationOffset; }
    void SetAreaRotationOffset(TrelmEngine::Vector3 degrees);
    int32_t GetAreaLayer() { return m_AreaLayer; }
    void SetAreaLayer(int32_t layer);
    Area* GetArea() { return m_Area; }
    void SetArea(Area* area);
    static TrelmEngine::Color GetDefaultGizmoColor() { return {0.0f, 0.7f, 1.0f, 1.0f}; }

    void UpdateAreaShape();
    void UpdateAreaRange();
    // The collider's size from range: capsule (x, 2y, x), box (2x, y, 2z), sphere (x, x, x), else 0.
    TrelmEngine::Vector3 GetAreaSize();
    // (1 << the object's layer) & targetLayers is not zero.
    bool IsInLayerMask(TrelmEngine::GameObject* object);
    // Logs "<tracker name>: <message>" through Debug.Log.
    void Log(const std::string& message);

    TARGETING_EVENT(TargetsFilter, TargetListFilter, m_TargetsFilter)

    int32_t m_NumberOfTargets;
    int32_t m_SortingStyle;
    float m_UpdateInterval;
    TrelmEngine::Vector3 m_Range;
    TrelmEngine::LayerMask m_TargetLayers;
    int32_t m_AreaShape;
    TrelmEngine::Vector3 m_AreaPositionOffset;
    TrelmEngine::Vector3 m_AreaRotationOffset;
    int32_t m_AreaLayer;
    int32_t m_DebugLevel;
    TrelmEngine::Color m_GizmoColor;
    Area* m_Area;
    TargetList* m_Targets;
    TrelmEngine::Transform* m_Xform;
    TargetListFilter* m_TargetsFilter;

protected:
    // Calls the filter on the list when it has listeners.
    void Filter(TargetList* targets);
    // The area's game object, or null before wake (or once it is gone).
    TrelmEngine::GameObject* AreaObject();
};

// A tracker given as a record's producing tracker, or null for anything else.
TargetTracker* AsTargetTracker(TrelmEngine::MonoBehaviour* behaviour);

// The class (before its subclasses and the classes whose fields name it), then its members.
void DeclareTargetTracker(Tarnix::Image* game);
void RegisterTargetTrackerMembers();
} // namespace Targeting
