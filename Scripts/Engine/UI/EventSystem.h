#pragma once
// EventSystem: the centre of canvas UI input. The first enabled system is current and alone runs
// its frame: every module ticks, the first supported module that wants activation becomes
// current (a switch takes the frame), and the current module processes. It owns the selection,
// changed through SetSelection with a guard against changes from inside select or deselect
// handlers, and offers the ordered raycast over every enabled raycaster. Main thread.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/UI/EventRaycaster.h"

namespace CanvasUI
{
class InputModule;
class UIEventData;
class UIPointerEventData;


class EventSystem : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(EventSystem, TrelmEngine::MonoBehaviour)
public:
    void Ctor();

    // The first enabled system, or null; setting moves an enabled system to the front.
    static EventSystem* GetCurrent();
    static void SetCurrent(EventSystem* value);

    bool GetNavigationEventsOn() { return m_SendNavigationEvents; }
    void SetNavigationEventsOn(bool value) { m_SendNavigationEvents = value; }
    int32_t GetDragThreshold() { return m_DragThreshold; }
    void SetDragThreshold(int32_t value) { m_DragThreshold = value; }
    InputModule* GetActiveModule() { return m_CurrentInputModule; }
    TrelmEngine::GameObject* GetInitialSelection() { return m_FirstSelected; }
    void SetInitialSelection(TrelmEngine::GameObject* value);
    TrelmEngine::GameObject* GetSelection() { return m_CurrentSelected; }
    TrelmEngine::GameObject* GetLastSelectedGameObject() { return nullptr; }
    bool GetAppHasFocus() { return m_HasFocus; }
    bool GetSelectionInProgress() { return m_SelectionGuard; }

    void RefreshModules();
    void SetSelection(TrelmEngine::GameObject* selected, UIEventData* eventData);
    void SetSelection(TrelmEngine::GameObject* selected);
    void RaycastAll(UIPointerEventData* eventData, RaycastResults* results);
    bool IsPointerOverObject() { return IsPointerOverObject(-1); }
    bool IsPointerOverObject(int32_t pointerId);
    void SwitchModule(InputModule* module);
    Tarnix::String* ToString() override;

    virtual void OnEnable();
    virtual void OnDisable();
    virtual void OnApplicationFocus(bool hasFocus);
    virtual void Update();

    Tarnix::List<InputModule*>* m_SystemInputModules;
    InputModule* m_CurrentInputModule;
    TrelmEngine::GameObject* m_FirstSelected;
    bool m_SendNavigationEvents;
    int32_t m_DragThreshold;
    TrelmEngine::GameObject* m_CurrentSelected;
    bool m_HasFocus;
    bool m_SelectionGuard;
    UIEventData* m_DummyData;
    // The enabled systems, in the order they were enabled; the first is current.
    static inline Tarnix::List<EventSystem*>* s_EventSystems = nullptr;

private:
    static Tarnix::List<EventSystem*>* EnabledSystems();
};

void DeclareEventSystem(Tarnix::Image* image);
void RegisterEventSystemMembers();
} // namespace CanvasUI
