#pragma once
// EventRaycaster: the base of every raycaster. Enabled, it is in RaycasterRegistry; it answers
// the hits under a pointer as seen through its camera, with the priorities the event system
// orders raycasters by. Its root raycaster (the one nearest the scene root on its object and the
// active ancestors) is cached until the canvas hierarchy or the transform parent changes.
// Main thread.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/RaycastResult.h"

#include <climits>

namespace TrelmEngine
{
class Camera;
}

namespace CanvasUI
{
class UIPointerEventData;
using RaycastResults = Tarnix::List<RaycastResult>;

class EventRaycaster : public CanvasBehaviour
{
    TARNIX_CLASS(EventRaycaster, CanvasBehaviour)
public:
    // Appends this raycaster's hits for the pointer.
    virtual void Raycast(UIPointerEventData* eventData, RaycastResults* results);
    virtual TrelmEngine::Camera* GetRaycastCamera();
    virtual int32_t GetPriority() { return 0; }
    virtual int32_t GetSortOrderPriority() { return INT_MIN; }
    virtual int32_t GetRenderOrderPriority() { return INT_MIN; }
    EventRaycaster* GetOutermostRaycaster();
    // The display-relative position of a screen position: x, y and the display's index in z; all
    // zero where the platform does not tell displays apart.
    static TrelmEngine::Vector3 DisplayRelativePosition(TrelmEngine::Vector2 position);
    Tarnix::String* ToString() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasHierarchyChanged() override;
    void OnTransformParentChanged() override;

    EventRaycaster* m_RootRaycaster;
};

// The enabled raycasters, in the order they were enabled.
class RaycasterRegistry
{
public:
    static void AddRaycaster(EventRaycaster* raycaster);
    static void RemoveRaycaster(EventRaycaster* raycaster);
    // The list itself.
    static Tarnix::List<EventRaycaster*>* GetRaycasters();

private:
    static inline Tarnix::List<EventRaycaster*>* s_Raycasters = nullptr;
};

void DeclareEventRaycaster(Tarnix::Image* image);
void RegisterEventRaycasterMembers();
} // namespace CanvasUI
