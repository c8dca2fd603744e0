/*
 * Picks one camera behaviour per frame to turn touches, mouse, keys and controller input into
 * events, and holds the static state those events share. Cameras add themselves to a list when
 * enabled, sorted deepest first, and the first active one runs ProcessEvents from Update or
 * LateUpdate as processPhase says. ProcessEvents sets current, handles touch or mouse, then custom
 * input, keys, scrolling and tooltips, and clears current at the end. The last key used decides
 * the input scheme, which in turn drives the cursor and the scheme callback. Cctor must have run
 * before the statics are used, since it creates the list, the pointers and the default input
 * hooks.
 */
#include "Scripts/Kits/Oxbel/events/UICamera.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Screen.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/EventTexts.h"
#include "Scripts/Kits/Oxbel/events/UIDebug.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Filled one slot at a time by MessageName; a null slot means that name has not been asked for
// yet.
Tarnix::String* s_MessageNames[EventTexts::kMessageCount] = {};
} // namespace

// Builds the runtime string on first use and returns the same object afterwards, so repeated
// events do not allocate their name again. The message indexes both tables directly and must be
// below kMessageCount.
Tarnix::String* EventTexts::MessageName(Message message)
{
    if (s_MessageNames[message] == nullptr)
        Collector::StoreReference(&s_MessageNames[message], Tarnix::String::New(kMessageNames[message]));
    return s_MessageNames[message];
}

// ---- Pointer records ----

void PointerState::Ctor()
{
    clickMode = int32_t(ClickMode::Always);
    isNew = true;
}

// Throws when the allocation yields null, so callers such as Cctor can store the result without
// testing it.
PointerState* PointerState::New()
{
    auto* pointer = static_cast<PointerState*>(StaticClass()->NewObject());
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

float PointerState::GetDeltaTime()
{
    return UnscaledClock::GetTime() - pressTime;
}

// The fallback receiver is ruled out by name because Start may choose the UIRoot's own object for
// it. That object would pass the parent search, and a pointer over nothing else would then count
// as over the UI.
bool PointerState::GetOverUI()
{
    return IsLive(currentObject) && currentObject != UICamera::fallbackReceiver && IsLive(OxbelTools::FindInParents<UIRoot>(currentObject->GetTransform()));
}

// ---- Settings ----

void UICamera::Ctor()
{
    raycastMode = int32_t(RaycastMode::UI3D);
    // All 32 bits are set, so every layer is included.
    raycastLayers = -1;
    mouseEnabled = touchEnabled = multiTouchEnabled = keyboardEnabled = controllerEnabled = true;
    tooltipStaysOnMove = true;
    tooltipDelay = 1.0f;
    mouseDragDistance = 4.0f;
    mouseClickDistance = 10.0f;
    touchDragDistance = 40.0f;
    touchClickDistance = 40.0f;
    raycastLength = -1.0f;
    Collector::StoreReference(&navigateXAxis, Tarnix::String::New(EventTexts::kHorizontalAxis));
    Collector::StoreReference(&navigateYAxis, Tarnix::String::New(EventTexts::kVerticalAxis));
    Collector::StoreReference(&scrollAxis, Tarnix::String::New(EventTexts::kScrollAxis));
    commandClickIsRightClick = true;
    // Of these keys, 330 and 331 lie above 329 and select the controller scheme by themselves. 13
    // and 27 do not, so GetCurrentScheme has a separate rule for the submit keys.
    submitKeyA = 13;
    submitKeyB = 330;
    cancelKeyA = 27;
    cancelKeyB = 331;
    hideCursorOffMouse = true;
}

// Looks the component up again whenever the cached one is no longer live. The test on this keeps a
// destroyed behaviour from being asked for components, and callers get either a live camera or
// null.
TE::Camera* UICamera::GetCachedCamera()
{
    if (!IsLive(cachedCamera) && IsLive(this))
        Collector::StoreReference(&cachedCamera, GetComponent<TE::Camera>());
    return IsLive(cachedCamera) ? cachedCamera : nullptr;
}

// ---- Schemes ----

InputScheme UICamera::GetCurrentScheme()
{
    // The order of tests matters: key 0 and keys above 329 decide alone, before any camera setting
    // is read.
    if (currentKey == 0)
        return InputScheme::Touch;
    if (currentKey > 329)
        return InputScheme::Controller;
    if (current == nullptr)
        return InputScheme::Mouse;
    // A submit key keeps the controller scheme but does not start it. With submitKeyA at 13, key
    // 13 gives Controller if the stored scheme is Controller, and Mouse if it is Mouse and the
    // mouse is enabled.
    if (storedScheme == int32_t(InputScheme::Controller) && (currentKey == current->submitKeyA || currentKey == current->submitKeyB))
        return InputScheme::Controller;
    // Other keys go to the first enabled device, in the order mouse, touch, controller.
    if (current->mouseEnabled)
        return InputScheme::Mouse;
    if (current->touchEnabled)
        return InputScheme::Touch;
    return InputScheme::Controller;
}

// Records the key and, only if that changes the scheme, hides the tooltip, adjusts the cursor and
// calls onSchemeChange. Moving from key 323 to 324 in the mouse scheme therefore changes nothing
// but currentKey.
void UICamera::SetCurrentKey(int32_t key)
{
    if (key == currentKey)
        return;
    const int32_t before = storedScheme;
    // The key must be stored before the scheme is worked out, because GetCurrentScheme reads it.
    // storedScheme still holds the old scheme during that call, which the submit key rule depends
    // on.
    currentKey = key;
    storedScheme = int32_t(GetCurrentScheme());
    if (before == storedScheme)
        return;
    HideTooltip();
    if (storedScheme != int32_t(InputScheme::Mouse))
    {
        // ProcessEvents leaves current null when it ends, so a scheme change made between frames,
        // with no current camera, leaves the cursor as it is.
        if (IsLive(current) && current->hideCursorOffMouse)
        {
            TE::Cursor::SetVisible(false);
            TE::Cursor::SetLockState(TE::CursorLockMode::Locked);
            (*mousePointers)[0]->skipDeltaCount = 2;
        }
    }
    else
    {
        // Returning to the mouse frees and shows the cursor without asking the camera's setting,
        // so it cannot stay locked if current has since become null.
        TE::Cursor::SetLockState(TE::CursorLockMode::None);
        TE::Cursor::SetVisible(true);
    }
    if (onSchemeChange != nullptr)
        onSchemeChange->Invoke();
}

// Switches by feeding SetCurrentKey a key that stands for the scheme, so the tooltip, cursor and
// callback steps are shared.
void UICamera::SetCurrentScheme(InputScheme value)
{
    if (int32_t(value) == storedScheme)
        return;
    switch (value)
    {
    case InputScheme::Controller: SetCurrentKey(330); break;
    case InputScheme::Mouse: SetCurrentKey(323); break;
    case InputScheme::Touch: SetCurrentKey(0); break;
    default: SetCurrentKey(48); break;
    }
    // The key alone may resolve to another scheme: 323 gives Touch when the current camera has the
    // mouse off and touch on. This line makes the stored scheme the one asked for.
    storedScheme = int32_t(value);
}

// ---- Registry ----

int32_t UICamera::CompareByDepth(UICamera* a, UICamera* b)
{
    // Orders greater depth first: for depths 0 and 5 the result is 1, which puts the second camera
    // ahead. A behaviour without a camera counts as depth 0.
    TE::Camera* ca = a->GetCachedCamera();
    TE::Camera* cb = b->GetCachedCamera();
    const float da = ca != nullptr ? ca->GetDepth() : 0.0f;
    const float db = cb != nullptr ? cb->GetDepth() : 0.0f;
    if (da < db)
        return 1;
    if (da > db)
        return -1;
    return 0;
}

namespace
{
// Searches below take the first match, so this order is what gives the deepest camera priority. It
// is called from OnEnable and Start; a depth changed later does not move the entry until one of
// those runs again.
void SortCameras()
{
    UICamera::eventCameras->SortBy([](Tarnix::Canon<0>* a, Tarnix::Canon<0>* b) {
        return UICamera::CompareByDepth(static_cast<UICamera*>(Tarnix::ToObject(a)), static_cast<UICamera*>(Tarnix::ToObject(b)));
    });
}
} // namespace

// Returns the head of the list without testing that it is live or active, unlike GetFirstActive.
UICamera* UICamera::GetFirstRegistered()
{
    return eventCameras != nullptr && eventCameras->size > 0 ? ItemOf<UICamera>(eventCameras, 0) : nullptr;
}

// Since the list is sorted, the result is the deepest camera that is live, enabled and on an
// active object, or null if none is.
UICamera* UICamera::GetFirstActive()
{
    if (eventCameras == nullptr)
        return nullptr;
    for (int32_t i = 0; i < eventCameras->size; ++i)
    {
        UICamera* camera = ItemOf<UICamera>(eventCameras, i);
        if (IsLive(camera) && camera->GetEnabled() && OxbelTools::GetActiveObject(camera->GetGameObject()))
            return camera;
    }
    return nullptr;
}

TE::Camera* UICamera::GetFirstActiveCamera()
{
    UICamera* camera = GetFirstActive();
    return camera != nullptr ? camera->GetCachedCamera() : nullptr;
}

UICamera* UICamera::FindCameraForLayer(int32_t layer)
{
    if (eventCameras == nullptr)
        return nullptr;
    // The mask keeps the shift within 0 to 31. Layer 5 gives bit 32, and layer 33 wraps to layer
    // 1.
    const int32_t bit = 1 << (layer & 31);
    for (int32_t i = 0; i < eventCameras->size; ++i)
    {
        UICamera* camera = ItemOf<UICamera>(eventCameras, i);
        if (!IsLive(camera))
            continue;
        TE::Camera* engineCamera = camera->GetCachedCamera();
        if (engineCamera != nullptr && (engineCamera->GetCullingMask() & bit) != 0)
            return camera;
    }
    return nullptr;
}

// An open popup list overrides the flag, so keys and controller still work while one is showing.
bool UICamera::GetControllerSuspended()
{
    return controllerSuspendedFlag && !IsPopupListOpen();
}

// Gives a zero ray when there is no live camera or no current pointer; callers get no other sign
// of that.
TE::Ray UICamera::GetCurrentRay()
{
    if (IsLive(currentCamera) && currentPointer != nullptr)
        return currentCamera->ScreenPointToRay(TE::Vector3{currentPointer->position.x, currentPointer->position.y, 0.0f});
    return TE::Ray{};
}

TE::Vector2 UICamera::GetLastEventPosition()
{
    // A controller has no screen position of its own, so the centre of the hovered object's bounds
    // is projected to the screen instead. With nothing hovered, or no camera for its layer, the
    // last pointer position is used.
    if (GetCurrentScheme() == InputScheme::Controller)
    {
        TE::GameObject* hovered = GetHoveredObject();
        if (hovered != nullptr)
        {
            const TE::Bounds bounds = OxbelMath::CalculateAbsoluteWidgetBounds(hovered->GetTransform());
            TE::Camera* camera = OxbelTools::FindCameraForLayer(hovered->GetLayer());
            if (IsLive(camera))
            {
                const TE::Vector3 point = camera->WorldToScreenPoint(bounds.center);
                return TE::Vector2{point.x, point.y};
            }
        }
    }
    return lastPointerPosition;
}

void UICamera::SetEventObserver(TE::GameObject* value)
{
    Collector::StoreReference(&eventObserver, value);
}

// Cctor installs DefaultGetMouse as the hook, so the direct call serves only when the hook has
// been set to null.
PointerState* UICamera::GetMouse(int32_t button)
{
    if (GetMouseHook != nullptr)
        return GetMouseHook->Invoke(button);
    return DefaultGetMouse(button);
}

// ---- Life cycle ----

void UICamera::Awake()
{
    // Recording the size here keeps the first LateUpdate from reporting a resize against the zeros
    // set by Cctor.
    screenWidth = TE::Screen::GetWidth();
    screenHeight = TE::Screen::GetHeight();
    SetCurrentScheme(InputScheme::Touch);
    const TE::Vector3 mouse = TE::Input::GetMousePosition();
    // The mouse pointers begin at the real cursor position rather than at the origin.
    const TE::Vector2 position{mouse.x, mouse.y};
    for (int32_t i = 0; i < 3; ++i)
        (*mousePointers)[i]->position = position;
    lastPointerPosition = position;
}

void UICamera::OnEnable()
{
    // Paired with the removal in OnDisable. Nothing here checks for duplicates, so each enable
    // needs its matching disable. Removal keeps the order of the rest and needs no new sort.
    eventCameras->Add(AsItem(this));
    SortCameras();
}

void UICamera::OnDisable()
{
    eventCameras->Remove(AsItem(this));
}

void UICamera::Start()
{
    SortCameras();
    TE::Camera* camera = GetCachedCamera();
    if (raycastMode != int32_t(RaycastMode::World3D) && camera != nullptr && camera->GetTransparencySortMode() != TE::TransparencySortMode::Orthographic)
        camera->SetTransparencySortMode(TE::TransparencySortMode::Orthographic);
    if (TE::Application::GetIsPlaying())
    {
        // The receiver is static, so the first camera to start chooses it and later ones leave it
        // alone while it lives. The UIRoot above the camera is preferred, then the camera's own
        // object.
        if (!IsLive(fallbackReceiver))
        {
            UIRoot* root = OxbelTools::FindInParents<UIRoot>(GetTransform());
            Collector::StoreReference(&fallbackReceiver, IsLive(root) ? root->GetGameObject() : GetGameObject());
        }
        if (camera != nullptr)
            camera->SetEventMask(0);
    }
}

void UICamera::Update()
{
    // The first-active test gives the frame's input to a single camera; without it, several
    // enabled cameras would each process the same input.
    if (!eventsIgnored && IsFirstActive(this) && processPhase == int32_t(ProcessPhase::Update))
        ProcessEvents();
}

void UICamera::LateUpdate()
{
    if (!IsFirstActive(this))
        return;
    if (processPhase == int32_t(ProcessPhase::LateUpdate))
        ProcessEvents();
    const int32_t width = TE::Screen::GetWidth();
    const int32_t height = TE::Screen::GetHeight();
    if (width != screenWidth || height != screenHeight)
    {
        // The new size is stored before anyone is told, so a handler that leads back here does not
        // see the same change twice. Roots hear of it before the onScreenResize hook.
        screenWidth = width;
        screenHeight = height;
        UIRoot::BroadcastToRoots(EventTexts::MessageName(EventTexts::kOnScreenSizeChanged));
        if (onScreenResize != nullptr)
            onScreenResize->Invoke();
    }
}

// ---- One frame ----

void UICamera::ProcessEvents()
{
    // Handlers and the scheme functions read current to find this camera's settings, so it is set
    // before any input is processed.
    Collector::StoreReference(&current, this);
    UIDebug::SetDebugRaycast(debug);
    // A handler may end this camera: the rest of the frame is then not its.
    if (touchEnabled)
        ProcessTouches();
    else if (mouseEnabled)
        ProcessMouse();
    if (IsLive(this) && onCustomInput != nullptr)
        onCustomInput->Invoke();
    // Liveness is tested again before each stage because the stage before it may have called
    // handlers that destroyed this camera.
    if (IsLive(this) && (keyboardEnabled || controllerEnabled) && !GetControllerSuspended() && !controllerInputBlocked)
        ProcessKeysAndController();
    if (IsLive(this) && mouseEnabled && IsLive(hoveredField))
    {
        if (scrollAxis != nullptr && scrollAxis->GetLength() > 0)
        {
            const float value = Axis(scrollAxis);
            if (value != 0.0f)
            {
                // This callback may destroy the hovered object, which is why the tooltip test
                // below checks hoveredField again.
                if (onScroll != nullptr)
                    onScroll->Invoke(hoveredField, value);
                Notify(hoveredField, EventTexts::MessageName(EventTexts::kOnScroll), Tarnix::Box(value));
            }
        }
        PointerState* mouse = (*mousePointers)[0];
        // A tooltipTime of 0 means no tooltip is waiting. Otherwise it is a deadline: at 2.5 the
        // tooltip shows once unscaled time passes 2.5, or at once while key 304 or 303 is held. A
        // drag or an open popup list holds it back.
        if (IsLive(hoveredField) && GetCurrentScheme() == InputScheme::Mouse && tooltipsEnabled && tooltipTime != 0.0f && !IsPopupListOpen() &&
            !IsLive(mouse->draggedObject) && (tooltipTime < TE::Time::GetUnscaledTime() || KeyHeld(304) || KeyHeld(303)))
        {
            // Makes the mouse the current pointer first, so tooltip handlers do not find one left
            // from earlier input.
            Collector::StoreReference(&currentPointer, mouse);
            currentPointerID = -1;
            ShowTooltip(hoveredField);
        }
    }
    // Closes a tooltip whose object is still live but has been switched off.
    if (IsLive(tooltipObjectField) && !OxbelTools::GetActiveObject(tooltipObjectField))
        ShowTooltip(nullptr);
    // Reached even if a handler destroyed this camera, so the statics do not keep pointing at it.
    // -100 is the idle pointer number that Cctor also sets.
    Collector::StoreReference(&current, static_cast<UICamera*>(nullptr));
    currentPointerID = -100;
}

// ---- Start-up ----

void UICamera::Cctor()
{
    // Nulls and zeros are written out below because ResetUICameraState runs this again over
    // statics already in use.
    Collector::StoreReference(&eventCameras, NewObjectList<UICamera>());
    // Finds a static method of this class by name and parameter count and wraps it in a delegate
    // without a target. The names and counts below must match the registered methods.
    auto hook = [](Tarnix::Class* klass, const char* method, int32_t parameters) {
        return Tarnix::Delegate::Create(klass, nullptr, StaticClass()->FindOwnMethod(method, parameters));
    };
    Collector::StoreReference(&GetKeyDown, static_cast<UICameraKeyStateHook*>(hook(UICameraKeyStateHook::StaticClass(), "DefaultGetKeyDown", 1)));
    Collector::StoreReference(&GetKeyUp, static_cast<UICameraKeyStateHook*>(hook(UICameraKeyStateHook::StaticClass(), "DefaultGetKeyUp", 1)));
    Collector::StoreReference(&GetKey, static_cast<UICameraKeyStateHook*>(hook(UICameraKeyStateHook::StaticClass(), "DefaultGetKey", 1)));
    Collector::StoreReference(&GetAxis, static_cast<UICameraAxisHook*>(hook(UICameraAxisHook::StaticClass(), "DefaultGetAxis", 1)));
    Collector::StoreReference(&GetAnyKeyDown, static_cast<UICameraAnyKeyHook*>(nullptr));
    Collector::StoreReference(&GetMouseHook, static_cast<UICameraMouseHook*>(hook(UICameraMouseHook::StaticClass(), "DefaultGetMouse", 1)));
    Collector::StoreReference(&GetTouch, static_cast<UICameraTouchHook*>(hook(UICameraTouchHook::StaticClass(), "DefaultGetTouch", 2)));
    Collector::StoreReference(&RemoveTouch, static_cast<UICameraRemoveTouchHook*>(hook(UICameraRemoveTouchHook::StaticClass(), "DefaultRemoveTouch", 1)));
    Collector::StoreReference(&onScreenResize, static_cast<UICameraScreenResizeHook*>(nullptr));
    Collector::StoreReference(&onCustomInput, static_cast<UICameraCustomInputHook*>(nullptr));
    tooltipsEnabled = true;
    eventsIgnored = controllerInputBlocked = controllerSuspendedFlag = false;
    lastPointerPosition = TE::Vector2{};
    lastHitPoint = TE::Vector3{};
    lastRay = TE::Ray{};
    lastHit = PhysicsHit{};
    Collector::StoreReference(&current, static_cast<UICamera*>(nullptr));
    Collector::StoreReference(&currentCamera, static_cast<TE::Camera*>(nullptr));
    Collector::StoreReference(&onSchemeChange, static_cast<UICameraSchemeChangeHook*>(nullptr));
    // Agrees with key 48 below: it is neither 0 nor above 329, and with current null
    // GetCurrentScheme answers Mouse.
    storedScheme = int32_t(InputScheme::Mouse);
    currentPointerID = -100;
    currentKey = 48;
    Collector::StoreReference(&currentPointer, static_cast<PointerState*>(nullptr));
    inputFocusFlag = false;
    Collector::StoreReference(&eventObserver, static_cast<TE::GameObject*>(nullptr));
    Collector::StoreReference(&fallbackReceiver, static_cast<TE::GameObject*>(nullptr));
    // The hooks have different delegate classes but share one base. Only null is stored through
    // the cast slots, so no slot can receive a delegate of the wrong class.
    for (Tarnix::MulticastDelegate** slot :
         {reinterpret_cast<Tarnix::MulticastDelegate**>(&onClick), reinterpret_cast<Tarnix::MulticastDelegate**>(&onDoubleClick),
          reinterpret_cast<Tarnix::MulticastDelegate**>(&onHover), reinterpret_cast<Tarnix::MulticastDelegate**>(&onPress),
          reinterpret_cast<Tarnix::MulticastDelegate**>(&onSelect), reinterpret_cast<Tarnix::MulticastDelegate**>(&onScroll),
          reinterpret_cast<Tarnix::MulticastDelegate**>(&onDrag), reinterpret_cast<Tarnix::MulticastDelegate**>(&onDragStart),
          reinterpret_cast<Tarnix::MulticastDelegate**>(&onDragOver), reinterpret_cast<Tarnix::MulticastDelegate**>(&onDragOut),
          reinterpret_cast<Tarnix::MulticastDelegate**>(&onDragEnd), reinterpret_cast<Tarnix::MulticastDelegate**>(&onDrop),
          reinterpret_cast<Tarnix::MulticastDelegate**>(&onKey), reinterpret_cast<Tarnix::MulticastDelegate**>(&onNavigate),
          reinterpret_cast<Tarnix::MulticastDelegate**>(&onPan), reinterpret_cast<Tarnix::MulticastDelegate**>(&onTooltip),
          reinterpret_cast<Tarnix::MulticastDelegate**>(&onMouseMove), reinterpret_cast<Tarnix::MulticastDelegate**>(&GetInputTouchCount),
          reinterpret_cast<Tarnix::MulticastDelegate**>(&GetInputTouch)})
        Collector::StoreReference(slot, static_cast<Tarnix::MulticastDelegate*>(nullptr));
    auto* mice = Tarnix::ArrayOf<PointerState*>::New(3);
    if (mice == nullptr)
        throw std::bad_alloc();
    // The array is stored in its static before it is filled, so the collector can reach it while
    // the pointer records are being allocated.
    Collector::StoreReference(&mousePointers, mice);
    for (int32_t i = 0; i < 3; ++i)
        Collector::StoreReference(&(*mice)[i], PointerState::New());
    Collector::StoreReference(&controllerPointer, PointerState::New());
    Collector::StoreReference(&activeTouches, Tarnix::List<PointerState*>::New());
    Collector::StoreReference(&touchIDs, Tarnix::List<int32_t>::New());
    screenWidth = screenHeight = 0;
    Collector::StoreReference(&tooltipObjectField, static_cast<TE::GameObject*>(nullptr));
    tooltipTime = 0.0f;
    sendingDragEvents = false;
    pressedFrame = focusedFrame = overFrame = -1;
    pressedResult = focusedResult = overResult = false;
    Collector::StoreReference(&raycastHitObject, static_cast<TE::GameObject*>(nullptr));
    Collector::StoreReference(&hoveredField, static_cast<TE::GameObject*>(nullptr));
    Collector::StoreReference(&selectedField, static_cast<TE::GameObject*>(nullptr));
    candidate = DepthEntry{};
    Collector::StoreReference(&candidates, OxbelList<DepthEntry>::New());
    Collector::StoreReference(&hitBuffer, static_cast<Tarnix::ArrayOf<PhysicsHit>*>(nullptr));
    Collector::StoreReference(&colliderBuffer, static_cast<Tarnix::ArrayOf<TE::Collider2D*>*>(nullptr));
    // The plane z = 0, with its normal towards negative z.
    plane2D = TE::Plane::FromNormalAndDistance(TE::Vector3{0, 0, -1}, 0.0f);
    nextAxisTime = 0.0f;
    notifyDepth = 0;
    usingTouchEvents = true;
}

void ResetUICameraState()
{
    // Initialisation is forced first; otherwise the first later use of the class could run Cctor
    // again and wipe whatever was set after this reset. The camera list is replaced by an empty
    // one, so cameras enabled earlier are unregistered until enabled again.
    UICamera::StaticClass()->EnsureInitialized();
    UICamera::Cctor();
}
} // namespace Oxbel
