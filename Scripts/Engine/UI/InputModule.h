#pragma once
// InputModule: the base of every input module. The event system ticks, activates and runs it;
// it reads input through an InputSource (an override when set and alive, else the object's own,
// added on first use), keeps reusable event data and the hover tracking that sends enter and
// exit along the common-ancestor chain. Main thread.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventRaycaster.h"

namespace CanvasUI
{
class EventSystem;
class InputSource;

class InputModule : public CanvasBehaviour
{
    TARNIX_CLASS(InputModule, CanvasBehaviour)
public:
    void Ctor();

    InputSource* GetInputSource();
    InputSource* GetInputSourceOverride() { return m_InputOverride; }
    void SetInputSourceOverride(InputSource* value);
    EventSystem* GetOwningEventSystem() { return m_EventSystem; }

    virtual void Process() {}
    virtual NavigationEventData* GetNavigationData(float x, float y, float deadZone);
    virtual UIEventData* GetUIEventData();
    virtual bool IsPointerOverObject(int32_t) { return false; }
    virtual bool WantsActivation();
    virtual void Deactivate() {}
    virtual void Activate() {}
    virtual void TickModule() {}
    virtual bool IsSupported() { return true; }

    // The first result whose game object is alive, else an empty result.
    static RaycastResult FirstHit(RaycastResults* results);
    static NavigationDirection ToMoveDirection(float x, float y) { return ToMoveDirection(x, y, 0.6f); }
    static NavigationDirection ToMoveDirection(float x, float y, float deadZone);
    // The first transform on both root walks, or null; null when either object is gone.
    static TrelmEngine::GameObject* CommonAncestor(TrelmEngine::GameObject* a, TrelmEngine::GameObject* b);
    // Exit and enter so that the pointer's hover list and entered object follow the new target.
    void UpdateHover(UIPointerEventData* pointer, TrelmEngine::GameObject* newTarget);

    // Needs an event system on the object: without one it raises NullReferenceException.
    void OnEnable() override;
    void OnDisable() override;

    RaycastResults* m_RaycastResultCache;
    NavigationEventData* m_AxisEventData;
    EventSystem* m_EventSystem;
    UIEventData* m_BaseEventData;
    InputSource* m_InputOverride;
    InputSource* m_DefaultInput;

protected:
    EventSystem* EventSystemOrRaise();
};

void DeclareInputModule(Tarnix::Image* image);
void RegisterInputModuleMembers();
} // namespace CanvasUI
