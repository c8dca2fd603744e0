#pragma once
// The values that travel with UI events (plain objects, not components): EventDataBase with its
// used flag; UIEventData bound to an event system; NavigationEventData with a move vector and
// direction; UIPointerEventData, also the per-pointer state input modules keep between frames.
// Input modules reuse them and reset them before each use. Main thread.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/UI/RaycastResult.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Camera;
}

namespace CanvasUI
{
class EventSystem;
class InputModule;

enum class NavigationDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};
TARNIX_ENUM(NavigationDirection)

enum class PointerButton : int32_t
{
    Left = 0,
    Right = 1,
    Middle = 2,
};
TARNIX_ENUM(PointerButton)

class EventDataBase : public Tarnix::Object
{
    TARNIX_CLASS(EventDataBase, Tarnix::Object)
public:
    virtual void Reset() { m_Used = false; }
    virtual void Use() { m_Used = true; }
    virtual bool GetUsed() { return m_Used; }

    bool m_Used;
};

class UIEventData : public EventDataBase
{
    TARNIX_CLASS(UIEventData, EventDataBase)
public:
    void Ctor(EventSystem* eventSystem);
    static UIEventData* New(EventSystem* eventSystem);
    // Without an event system these raise the runtime's null-reference error.
    InputModule* GetActiveModule();
    TrelmEngine::GameObject* GetSelectedTarget();
    void SetSelectedTarget(TrelmEngine::GameObject* value);

    EventSystem* m_EventSystem;

protected:
    EventSystem* EventSystemOrRaise();
};

class NavigationEventData : public UIEventData
{
    TARNIX_CLASS(NavigationEventData, UIEventData)
public:
    void Ctor(EventSystem* eventSystem);
    static NavigationEventData* New(EventSystem* eventSystem);
    TrelmEngine::Vector2 GetNavVector() { return m_NavVector; }
    void SetNavVector(TrelmEngine::Vector2 value) { m_NavVector = value; }
    NavigationDirection GetNavDirection() { return m_NavDirection; }
    void SetNavDirection(NavigationDirection value) { m_NavDirection = value; }

    TrelmEngine::Vector2 m_NavVector;
    NavigationDirection m_NavDirection;
};

class UIPointerEventData : public UIEventData
{
    TARNIX_CLASS(UIPointerEventData, UIEventData)
public:
    using ObjectList = Tarnix::List<TrelmEngine::GameObject*>;
    void Ctor(EventSystem* eventSystem);
    static UIPointerEventData* New(EventSystem* eventSystem);

    TrelmEngine::GameObject* GetPressedObject() { return m_PointerPress; }
    // Setting the object it holds does nothing; any other value moves the old one to the last
    // pressed object first.
    void SetPressedObject(TrelmEngine::GameObject* value);
    bool PointerHasMoved() const { return delta.GetSqrMagnitude() > 0.0f; }
    bool HasScroll() const { return scrollAmount.GetSqrMagnitude() > 0.0f; }
    // The raycast camera of the current or press raycast's raycaster; null when it is gone.
    TrelmEngine::Camera* GetHoverCamera();
    TrelmEngine::Camera* GetPressCamera();
    Tarnix::String* ToString() override;

    // Plain properties, one per field.
    TrelmEngine::GameObject* GetEnteredObject() { return enteredObject; }
    void SetEnteredObject(TrelmEngine::GameObject* value);
    TrelmEngine::GameObject* GetLastPressedObject() { return lastPressedObject; }
    void SetLastPressedObject(TrelmEngine::GameObject* value);
    TrelmEngine::GameObject* GetRawPressedObject() { return rawPressedObject; }
    void SetRawPressedObject(TrelmEngine::GameObject* value);
    TrelmEngine::GameObject* GetDragObject() { return dragObject; }
    void SetDragObject(TrelmEngine::GameObject* value);

    TrelmEngine::GameObject* enteredObject;
    TrelmEngine::GameObject* m_PointerPress;
    TrelmEngine::GameObject* lastPressedObject;
    TrelmEngine::GameObject* rawPressedObject;
    TrelmEngine::GameObject* dragObject;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    ObjectList* hoverChain;
    bool clickEligible;
    int32_t pointerKey;
    TrelmEngine::Vector2 position;
    TrelmEngine::Vector2 delta;
    TrelmEngine::Vector2 pressScreenPosition;
    TrelmEngine::Vector3 worldPosition;
    TrelmEngine::Vector3 worldNormal;
    float lastClickTime;
    int32_t clickCount;
    TrelmEngine::Vector2 scrollAmount;
    bool applyDragThreshold;
    bool dragging;
    PointerButton button;
};

// The enumerations and the classes, after the event system's and the input module's classes
// are declared.
void RegisterEventDataEnums(Tarnix::Image* image);
void RegisterEventData(Tarnix::Image* image);
} // namespace CanvasUI
