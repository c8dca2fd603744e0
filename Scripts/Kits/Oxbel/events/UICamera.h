#pragma once
// UICamera: the kit's event system, a component on each camera that draws interface. Once a
// frame the first active one (deepest camera first, enabled and active) samples the mouse,
// touches, keys and controller, raycasts through every event camera and sends what happened by
// name to the objects concerned (no receiver required) and through the static hooks below. The
// state is static and shared by every instance. Main thread.
//
// Map: settings and pointer records; hooks; shared state; schemes and registry
// (UICamera.cpp); notifications, hover, selection, tooltips and probes (UICameraNotify.cpp);
// raycasts (UICameraRaycast.cpp); mouse and touch sampling, press, drag and release
// (UICameraPointers.cpp); keys and controller (UICameraKeys.cpp); registration
// (UICameraRegistration.cpp).
//
// Older names of these members: list (eventCameras), currentTouchID (currentPointerID),
// currentTouch (currentPointer), controller (controllerPointer), genericEventHandler
// (eventObserver), fallThrough (fallbackReceiver), mouseInput/touchInput/useKeyboard
// (mouseEnabled/touchEnabled/keyboardEnabled), primary/secondarySubmitKey (submitKeyA/B),
// primary/secondaryCancelKey (cancelKeyA/B), hideCursorForController (hideCursorOffMouse),
// disableController (controllerSuspended), IsHighlighted (IsHovered), IsPartOfUI (IsUIObject),
// focusOnUI (uiFocused), pressOnUI (uiPressed), inputHasFocus (inputFocused), lastWorldPosition
// (lastHitPoint), lastTouchPosition (lastPointerPosition), first (firstRegistered), eventHandler
// (firstActive), handlesEvents (IsFirstActive of the camera), the touch record (PointerState:
// pos = position, current = currentObject, pressed = pressedObject, dragged = draggedObject,
// dragStarted = dragActive, clickNotification 0/1/2 = clickMode None/Always/IfNotMoved).
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Camera;
class Collider2D;
class Rigidbody2D;
} // namespace TrelmEngine

namespace Oxbel
{
namespace TE = TrelmEngine;
class UICamera;

enum class ProcessPhase : int32_t
{
    Update = 0,
    LateUpdate = 1,
};
TARNIX_ENUM(ProcessPhase)

enum class InputScheme : int32_t
{
    Mouse = 0,
    Touch = 1,
    Controller = 2,
};
TARNIX_ENUM(InputScheme)

enum class ClickMode : int32_t
{
    None = 0,
    Always = 1,
    IfNotMoved = 2,
};
TARNIX_ENUM(ClickMode)

// One mouse button, touch or the controller.
class PointerState : public Tarnix::Object
{
    TARNIX_CLASS(PointerState, Tarnix::Object)
public:
    void Ctor();
    static PointerState* New();
    // The kit's unscaled clock now minus pressTime.
    float GetDeltaTime();
    // Over an object that is not the fallback receiver and has a UIRoot on it or above.
    bool GetOverUI();

    TE::Vector2 position;
    TE::Vector2 delta;
    TE::Vector2 totalDelta;
    TE::Camera* pressCamera;
    TE::GameObject* previousObject;
    TE::GameObject* currentObject;
    TE::GameObject* pressedObject;
    TE::GameObject* draggedObject;
    float pressTime;
    float clickTime;
    int32_t clickMode;
    bool isNew;
    bool pressActive;
    bool dragActive;
    int32_t skipDeltaCount;
};

// What a custom touch source answers; phase as the engine's touch phase (0 began ... 4 cancelled).
struct TouchSample
{
    TARNIX_VALUE_TYPE(TouchSample)
    int32_t fingerId;
    int32_t phase;
    TE::Vector2 position;
    int32_t tapCount;
};

// One interface candidate of a raycast.
struct DepthEntry
{
    TARNIX_VALUE_TYPE(DepthEntry)
    int32_t depth;
    PhysicsHit hit;
    TE::Vector3 point;
    TE::GameObject* go;
};

// The hook types, each multicast: subscribers run in order, the last one's answer counts.
#define OXBEL_HOOK(Name, Result, ...)                                                                                          \
    class Name : public Tarnix::MulticastDelegate                                                                              \
    {                                                                                                                          \
        TARNIX_CLASS(Name, Tarnix::MulticastDelegate)                                                                          \
    public:                                                                                                                    \
        Result Invoke(__VA_ARGS__);                                                                                            \
    };
OXBEL_HOOK(UICameraKeyStateHook, bool, int32_t key)
OXBEL_HOOK(UICameraAxisHook, float, Tarnix::String* name)
OXBEL_HOOK(UICameraAnyKeyHook, bool)
OXBEL_HOOK(UICameraMouseHook, PointerState*, int32_t button)
OXBEL_HOOK(UICameraTouchHook, PointerState*, int32_t id, bool createIfMissing)
OXBEL_HOOK(UICameraRemoveTouchHook, void, int32_t id)
OXBEL_HOOK(UICameraScreenResizeHook, void)
OXBEL_HOOK(UICameraCustomInputHook, void)
OXBEL_HOOK(UICameraSchemeChangeHook, void)
OXBEL_HOOK(UICameraMoveHook, void, TE::Vector2 delta)
OXBEL_HOOK(UICameraObjectHook, void, TE::GameObject* go)
OXBEL_HOOK(UICameraBoolHook, void, TE::GameObject* go, bool state)
OXBEL_HOOK(UICameraFloatHook, void, TE::GameObject* go, float delta)
OXBEL_HOOK(UICameraVectorHook, void, TE::GameObject* go, TE::Vector2 delta)
OXBEL_HOOK(UICameraObjectPairHook, void, TE::GameObject* go, TE::GameObject* obj)
OXBEL_HOOK(UICameraKeyCodeHook, void, TE::GameObject* go, int32_t key)
OXBEL_HOOK(UICameraTouchCountHook, int32_t)
OXBEL_HOOK(UICameraTouchSampleHook, TouchSample, int32_t index)
#undef OXBEL_HOOK

class UICamera : public TE::MonoBehaviour
{
    TARNIX_CLASS(UICamera, TE::MonoBehaviour)
public:
    void Ctor();

    // ---- Schemes and registry (UICamera.cpp) ----
    static InputScheme GetCurrentScheme();
    static void SetCurrentScheme(InputScheme value);
    static int32_t GetCurrentKey() { return currentKey; }
    static void SetCurrentKey(int32_t key);
    static UICamera* GetFirstRegistered();
    static UICamera* GetFirstActive();
    static bool IsFirstActive(UICamera* camera) { return camera != nullptr && camera == GetFirstActive(); }
    static TE::Camera* GetFirstActiveCamera();
    static UICamera* FindCameraForLayer(int32_t layer);
    static bool GetControllerSuspended();
    static void SetControllerSuspended(bool value) { controllerSuspendedFlag = value; }
    static TE::Ray GetCurrentRay();
    static TE::Vector2 GetLastEventPosition();
    static void SetLastEventPosition(TE::Vector2 value) { lastPointerPosition = value; }
    // Older script properties, marked obsolete: the stored pointer position, the observer.
    static TE::Vector2 GetLastPointerPosition() { return lastPointerPosition; }
    static void SetLastPointerPosition(TE::Vector2 value) { lastPointerPosition = value; }
    static TE::GameObject* GetEventObserver() { return eventObserver; }
    static void SetEventObserver(TE::GameObject* value);
    static PointerState* GetLeftMouse() { return DefaultGetMouse(0); }
    static PointerState* GetRightMouse() { return DefaultGetMouse(1); }
    static PointerState* GetMiddleMouse() { return DefaultGetMouse(2); }
    static bool GetKeepsPressOnDrag() { return true; }
    static PointerState* GetMouse(int32_t button);
    static int32_t CompareByDepth(UICamera* a, UICamera* b);
    TE::Camera* GetCachedCamera();
    void ProcessEvents();
    void StartIgnoringEvents() { eventsIgnored = true; }
    void StopIgnoringEvents() { eventsIgnored = false; }

    void Awake();
    void OnEnable();
    void OnDisable();
    void Start();
    void Update();
    void LateUpdate();

    // ---- Notifications (UICameraNotify.cpp) ----
    // The message to the target (and a copy to the event observer), no receiver required;
    // dropped past ten levels of nesting and for a missing or inactive target.
    static void Notify(TE::GameObject* go, Tarnix::String* message, Tarnix::Object* argument);
    static TE::GameObject* GetHoveredObject();
    static void SetHoveredObject(TE::GameObject* value);
    static TE::GameObject* GetSelectedObject();
    static void SetSelectedObject(TE::GameObject* value);
    static TE::GameObject* GetControllerFocus();
    static void SetControllerFocus(TE::GameObject* value);
    static TE::GameObject* GetTooltipObject() { return tooltipObjectField; }
    static void SetTooltipObject(TE::GameObject* value) { ShowTooltip(value); }
    // True when the tooltip object changed.
    static bool ShowTooltip(TE::GameObject* go);
    static bool HideTooltip() { return ShowTooltip(nullptr); }
    static void ScheduleTooltip(float delay);
    static void CancelPendingTooltip() { tooltipTime = 0.0f; }
    static bool IsHovered(TE::GameObject* go) { return GetHoveredObject() == go; }
    static bool IsPressed(TE::GameObject* go);
    static int32_t CountInputSources();
    static int32_t GetDragCount();
    static int32_t GetTouchCount() { return CountInputSources(); }
    static bool GetInputFocused();
    static bool GetPointerOverUI();
    static bool GetUIFocused();
    static bool GetUIPressed();
    static bool IsUIObject(TE::GameObject* go);

    // ---- Raycasts (UICameraRaycast.cpp) ----
    // Sets raycastHitObject when something is hit.
    static bool RaycastWidgets(TE::Vector3 position);
    static void RaycastPointer(PointerState* pointer);
    static bool IsVisibleInPanels(TE::Vector3 worldPoint, TE::GameObject* go);
    static bool IsVisibleInPanels(const DepthEntry& entry) { return IsVisibleInPanels(entry.point, entry.go); }
    static TE::Component* FindBodyInParents(TE::Transform* transform);
    static TE::Rigidbody2D* FindBody2DInParents(TE::Transform* transform);
    static bool HasEnabledCollider(TE::GameObject* go);

    // ---- Pointers (UICameraPointers.cpp) ----
    void ProcessMouse();
    void ProcessTouches();
    void EmulateTouchWithMouse();
    void ProcessPointer(bool pressed, bool released);
    void ProcessPress(bool pressed, float clickDistance, float dragDistance);
    void ProcessRelease(bool isMouse, float dragDistance);
    static PointerState* DefaultGetTouch(int32_t id, bool createIfMissing);
    static void DefaultRemoveTouch(int32_t id);
    static PointerState* DefaultGetMouse(int32_t button);

    // ---- Keys and controller (UICameraKeys.cpp) ----
    void ProcessKeysAndController();
    static int32_t GetDirection(int32_t upKey, int32_t downKey);
    static int32_t GetDirection(int32_t upKeyA, int32_t upKeyB, int32_t downKeyA, int32_t downKeyB);
    static int32_t GetDirection(Tarnix::String* axis);
    static bool DefaultGetKeyDown(int32_t key);
    static bool DefaultGetKeyUp(int32_t key);
    static bool DefaultGetKey(int32_t key);
    static float DefaultGetAxis(Tarnix::String* name);

    // Through the hooks (a missing hook answers nothing).
    static bool KeyDown(int32_t key);
    static bool KeyUp(int32_t key);
    static bool KeyHeld(int32_t key);
    static float Axis(Tarnix::String* name);

    static void Cctor();

    // Settings, stored in this order.
    int32_t raycastMode;
    bool sendToColliders;
    int32_t raycastLayers;
    int32_t processPhase;
    bool debug;
    bool mouseEnabled;
    bool touchEnabled;
    bool multiTouchEnabled;
    bool keyboardEnabled;
    bool controllerEnabled;
    bool tooltipStaysOnMove;
    float tooltipDelay;
    bool tooltipOnLongPress;
    float mouseDragDistance;
    float mouseClickDistance;
    float touchDragDistance;
    float touchClickDistance;
    float raycastLength;
    Tarnix::String* navigateXAxis;
    Tarnix::String* navigateYAxis;
    Tarnix::String* panXAxis;
    Tarnix::String* panYAxis;
    Tarnix::String* scrollAxis;
    bool commandClickIsRightClick;
    int32_t submitKeyA;
    int32_t submitKeyB;
    int32_t cancelKeyA;
    int32_t cancelKeyB;
    bool hideCursorOffMouse;
    TE::Camera* cachedCamera;
    float nextRaycastTime;

    // Shared state, in its order.
    static inline ObjectList* eventCameras = nullptr;
    static inline UICameraKeyStateHook* GetKeyDown = nullptr;
    static inline UICameraKeyStateHook* GetKeyUp = nullptr;
    static inline UICameraKeyStateHook* GetKey = nullptr;
    static inline UICameraAxisHook* GetAxis = nullptr;
    static inline UICameraAnyKeyHook* GetAnyKeyDown = nullptr;
    static inline UICameraMouseHook* GetMouseHook = nullptr;
    static inline UICameraTouchHook* GetTouch = nullptr;
    static inline UICameraRemoveTouchHook* RemoveTouch = nullptr;
    static inline UICameraScreenResizeHook* onScreenResize = nullptr;
    static inline UICameraCustomInputHook* onCustomInput = nullptr;
    static inline bool tooltipsEnabled = true;
    static inline bool eventsIgnored = false;
    static inline bool controllerInputBlocked = false;
    static inline bool controllerSuspendedFlag = false;
    static inline TE::Vector2 lastPointerPosition{};
    static inline TE::Vector3 lastHitPoint{};
    static inline TE::Ray lastRay{};
    static inline PhysicsHit lastHit{};
    static inline UICamera* current = nullptr;
    static inline TE::Camera* currentCamera = nullptr;
    static inline UICameraSchemeChangeHook* onSchemeChange = nullptr;
    static inline int32_t storedScheme = 0;
    static inline int32_t currentPointerID = -100;
    static inline int32_t currentKey = 48;
    static inline PointerState* currentPointer = nullptr;
    static inline bool inputFocusFlag = false;
    static inline TE::GameObject* eventObserver = nullptr;
    static inline TE::GameObject* fallbackReceiver = nullptr;
    static inline UICameraObjectHook* onClick = nullptr;
    static inline UICameraObjectHook* onDoubleClick = nullptr;
    static inline UICameraBoolHook* onHover = nullptr;
    static inline UICameraBoolHook* onPress = nullptr;
    static inline UICameraBoolHook* onSelect = nullptr;
    static inline UICameraFloatHook* onScroll = nullptr;
    static inline UICameraVectorHook* onDrag = nullptr;
    static inline UICameraObjectHook* onDragStart = nullptr;
    static inline UICameraObjectPairHook* onDragOver = nullptr;
    static inline UICameraObjectPairHook* onDragOut = nullptr;
    static inline UICameraObjectHook* onDragEnd = nullptr;
    static inline UICameraObjectPairHook* onDrop = nullptr;
    static inline UICameraKeyCodeHook* onKey = nullptr;
    static inline UICameraKeyCodeHook* onNavigate = nullptr;
    static inline UICameraVectorHook* onPan = nullptr;
    static inline UICameraBoolHook* onTooltip = nullptr;
    static inline UICameraMoveHook* onMouseMove = nullptr;
    static inline Tarnix::ArrayOf<PointerState*>* mousePointers = nullptr;
    static inline PointerState* controllerPointer = nullptr;
    static inline Tarnix::List<PointerState*>* activeTouches = nullptr;
    static inline Tarnix::List<int32_t>* touchIDs = nullptr;
    static inline int32_t screenWidth = 0;
    static inline int32_t screenHeight = 0;
    static inline TE::GameObject* tooltipObjectField = nullptr;
    static inline float tooltipTime = 0.0f;
    static inline bool sendingDragEvents = false;
    static inline int32_t pressedFrame = -1;
    static inline bool pressedResult = false;
    static inline int32_t focusedFrame = -1;
    static inline bool focusedResult = false;
    static inline int32_t overFrame = -1;
    static inline bool overResult = false;
    static inline TE::GameObject* raycastHitObject = nullptr;
    static inline TE::GameObject* hoveredField = nullptr;
    static inline TE::GameObject* selectedField = nullptr;
    static inline DepthEntry candidate{};
    static inline OxbelList<DepthEntry>* candidates = nullptr;
    static inline Tarnix::ArrayOf<PhysicsHit>* hitBuffer = nullptr;
    static inline Tarnix::ArrayOf<TE::Collider2D*>* colliderBuffer = nullptr;
    static inline TE::Plane plane2D{};
    static inline float nextAxisTime = 0.0f;
    static inline int32_t notifyDepth = 0;
    static inline bool usingTouchEvents = true;
    static inline UICameraTouchCountHook* GetInputTouchCount = nullptr;
    static inline UICameraTouchSampleHook* GetInputTouch = nullptr;

private:
    // While no pointer is processed, the controller's stands in (its id -100); Return undoes it.
    struct Borrowed
    {
        bool borrowed = false;
        UICamera* camera = nullptr;
    };
    static Borrowed BorrowController();
    static void ReturnController(const Borrowed& borrowed);
    // One candidate of an interface pick passes the widget and alpha filters.
    static bool PassesFilters(TE::GameObject* go, TE::Vector3 point);
    static bool PickCandidates();
    static void AddCandidate(int32_t depth, const PhysicsHit* hit, TE::Vector3 point, TE::GameObject* go);
};

// The registry's and hooks' state back to its start (tests).
void ResetUICameraState();
void RegisterUICamera(Tarnix::Image* game);
} // namespace Oxbel
