// The event camera's script classes: its records, hook types and members; its kit links.
#include "Scripts/Kits/Oxbel/events/UICamera.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/OxbelListRegistration.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
// ---- Hook calls ----

namespace
{
// Turns the boxed return value of a hook call into a plain R. A null box gives a value-initialised
// R, so the callers below answer false, 0 or a TouchSample made from empty braces instead of
// reading through null.
template<class R>
R Result(Tarnix::Object* box)
{
    // The cast is unchecked: R has to be the type that was boxed, since an int32_t box read as a
    // float would yield the same bits as a different number. The value is copied out, so the
    // result does not depend on the box afterwards.
    return box != nullptr ? *static_cast<R*>(Tarnix::Unbox(box)) : R{};
}
} // namespace

// Hook calls with parameters share this pattern: pack the parameters into an array of untyped
// pointers, run the base class's Invoke on it, then convert what comes back. The array carries
// neither types nor a length, so its entries must match the parameters in number and order.
bool UICameraKeyStateHook::Invoke(int32_t key)
{
    // A value parameter goes in by address. The address is that of this function's own copy of
    // key, which lives until the call returns, and the caller's variable is out of a handler's
    // reach.
    void* arguments[] = {&key};
    return Result<bool>(MulticastDelegate::Invoke(arguments, nullptr));
}

float UICameraAxisHook::Invoke(Tarnix::String* name)
{
    // A reference is its own entry: name itself, not &name. Writing &name would compile just as
    // well, because both convert to void*, and would hand over the address of this parameter
    // instead of the string.
    void* arguments[] = {name};
    return Result<float>(MulticastDelegate::Invoke(arguments, nullptr));
}

bool UICameraAnyKeyHook::Invoke()
{
    // Without parameters there is no array to build, so null takes its place here and in the other
    // hooks that have none.
    return Result<bool>(MulticastDelegate::Invoke(nullptr, nullptr));
}

// A returned reference arrives as the object itself and not in a box, so a plain cast replaces
// Result. Null passes through as null, and callers have to allow for it.
PointerState* UICameraMouseHook::Invoke(int32_t button)
{
    void* arguments[] = {&button};
    return static_cast<PointerState*>(MulticastDelegate::Invoke(arguments, nullptr));
}

PointerState* UICameraTouchHook::Invoke(int32_t id, bool createIfMissing)
{
    // Both parameters are values, so both travel by address, the id first as in the declaration.
    // The flag needs its own address too; its value cannot be placed in the array directly.
    void* arguments[] = {&id, &createIfMissing};
    return static_cast<PointerState*>(MulticastDelegate::Invoke(arguments, nullptr));
}

void UICameraRemoveTouchHook::Invoke(int32_t id)
{
    // Whatever the base call returns is dropped, as in the other hooks declared void.
    void* arguments[] = {&id};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UICameraScreenResizeHook::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

void UICameraCustomInputHook::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

void UICameraSchemeChangeHook::Invoke()
{
    MulticastDelegate::Invoke(nullptr, nullptr);
}

void UICameraMoveHook::Invoke(TE::Vector2 delta)
{
    // The whole vector goes through one pointer, so the handler receives one argument and not two
    // separate coordinates.
    void* arguments[] = {&delta};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UICameraObjectHook::Invoke(TE::GameObject* go)
{
    // A null go becomes a null entry in an array of one, which is not the same as passing no array
    // at all.
    void* arguments[] = {go};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UICameraBoolHook::Invoke(TE::GameObject* go, bool state)
{
    // Mixed entries: the object stands for itself while the bool is given by address, each at the
    // position of its parameter.
    void* arguments[] = {go, &state};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UICameraFloatHook::Invoke(TE::GameObject* go, float delta)
{
    void* arguments[] = {go, &delta};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UICameraVectorHook::Invoke(TE::GameObject* go, TE::Vector2 delta)
{
    void* arguments[] = {go, &delta};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UICameraObjectPairHook::Invoke(TE::GameObject* go, TE::GameObject* obj)
{
    // Two references of the same type: nothing but their order tells the handler's first object
    // from its second.
    void* arguments[] = {go, obj};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UICameraKeyCodeHook::Invoke(TE::GameObject* go, int32_t key)
{
    // The key travels as a 32-bit integer code, such as the 274 or 330 that the tests use, not as
    // an enum type.
    void* arguments[] = {go, &key};
    MulticastDelegate::Invoke(arguments, nullptr);
}

int32_t UICameraTouchCountHook::Invoke()
{
    // Without a returned box the count is 0, so a loop over that many touches makes no turn.
    return Result<int32_t>(MulticastDelegate::Invoke(nullptr, nullptr));
}

TouchSample UICameraTouchSampleHook::Invoke(int32_t index)
{
    void* arguments[] = {&index};
    // The box is read as the C++ TouchSample, so that struct and the TouchSample fields registered
    // further down have to stay in step.
    return Result<TouchSample>(MulticastDelegate::Invoke(arguments, nullptr));
}

// ---- Links ----

namespace
{
// Finds the event camera for a layer and gives two answers: the engine camera as the result, the
// raycast mode through the pointer. When no camera is found it returns null and leaves
// *raycastMode as it was, so a caller must test the result before trusting the mode, and must pass
// a pointer to real storage.
TE::Camera* EventCameraForLayerLink(int32_t layer, int32_t* raycastMode)
{
    UICamera* camera = UICamera::FindCameraForLayer(layer);
    if (camera == nullptr)
        return nullptr;
    *raycastMode = camera->raycastMode;
    return camera->GetCachedCamera();
}

// Reads the raycast mode of the event camera that sits on the same object as an engine camera. The
// answer is -1 when the engine camera is not live or carries no live UICamera, so -1 has to stay
// free and cannot become a mode of its own.
int32_t EventModeOfLink(TE::Camera* camera)
{
    // The liveness test comes first because GetComponent is called on the camera itself; for one
    // that is not live the call is skipped and the result is null.
    auto* eventCamera = IsLive(camera) ? camera->GetComponent<UICamera>() : nullptr;
    // This second test also covers the null that the line above yields, so one -1 serves both
    // cases.
    return IsLive(eventCamera) ? eventCamera->raycastMode : -1;
}

// Registers one hook type as a sealed public class nested in its owner, with Invoke as its method.
// Callers must name Hook, since no parameter mentions it; the auto parameter lets one helper
// accept the differing Invoke signatures without casts.
template<class Hook>
void NestedHook(Tarnix::Class* owner, const char* name, auto invoke)
{
    Tarnix::ClassBuilder<Hook>(owner, name, Tarnix::TypeAttributes::NestedPublic | Tarnix::TypeAttributes::Sealed).Method("Invoke", invoke);
}
} // namespace

namespace
{
// Shared by the getter and the setter of one property so that both carry identical text. The tests
// compare the string character for character, so a change here has to be made there too.
constexpr const char* kLastPointerNote = "Use lastEventPosition instead. It handles controller input properly.";
// Also attached to a getter and setter pair, get_eventObserver and set_eventObserver; the tests
// read it back from the setter.
constexpr const char* kObserverNote = "Use delegates instead such as UICamera.onClick, UICamera.onHover, etc.";
} // namespace

// Declares the event camera to the script runtime in stages: free-standing types, the camera class
// without members, the types nested in it, then its fields and methods, and last the two kit
// links. The strings are the names that lookups use, so renaming a C++ member leaves them alone,
// while changing a string breaks lookups by name such as FindOwnMethod in the tests.
void RegisterUICamera(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // For the working state of a running camera: private to scripts and left out of stored data.
    // cachedCamera and nextRaycastTime use it, while the settings fields beside them are
    // registered without flags.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // Makes the hooks and much of the shared state directly reachable from scripts. Statics such
    // as mousePointers and touchIDs take RH::kPrivateStatic instead.
    constexpr uint16_t kStatic = FieldAttributes::Public | FieldAttributes::Static;

    // The first three types are registered by name alone; no members are listed for them here.
    ClassBuilder<ProcessPhase>(game, "", "ProcessPhase");
    ClassBuilder<InputScheme>(game, "", "InputScheme");
    ClassBuilder<ClickMode>(game, "", "ClickMode");
    // Registered at the top level with value-type flags, unlike the records further down, which
    // are nested in UICamera. Physics calls fill arrays of this struct element by element, as the
    // raycastAll replacement in the tests does.
    ClassBuilder<PhysicsHit>(game, "", "PhysicsHit", RH::kValueType)
        .Field("collider", &PhysicsHit::collider)
        .Field("point", &PhysicsHit::point)
        .Field("normal", &PhysicsHit::normal)
        .Field("distance", &PhysicsHit::distance);

    // The class is created before it has members because the nested records and hooks need it as
    // their owner. The pointer is kept so that Extend can fill the same class later.
    Class* camera = ClassBuilder<UICamera>(game, "", "UICamera");
    // Unlike TouchSample and DepthEntry below, this type has a constructor and is neither
    // sequential nor sealed: it is an object shared by reference. That is why a hook can return a
    // PointerState pointer directly while a TouchSample has to be unboxed.
    ClassBuilder<PointerState>(camera, "PointerState", TypeAttributes::NestedPublic)
        .Field("position", &PointerState::position)
        .Field("delta", &PointerState::delta)
        .Field("totalDelta", &PointerState::totalDelta)
        .Field("pressCamera", &PointerState::pressCamera)
        .Field("previousObject", &PointerState::previousObject)
        .Field("currentObject", &PointerState::currentObject)
        .Field("pressedObject", &PointerState::pressedObject)
        .Field("draggedObject", &PointerState::draggedObject)
        .Field("pressTime", &PointerState::pressTime)
        .Field("clickTime", &PointerState::clickTime)
        .Field("clickMode", &PointerState::clickMode)
        .Field("isNew", &PointerState::isNew)
        .Field("pressActive", &PointerState::pressActive)
        .Field("dragActive", &PointerState::dragActive)
        .Field("skipDeltaCount", &PointerState::skipDeltaCount)
        .Constructor<&PointerState::Ctor>()
        .Method("get_deltaTime", &PointerState::GetDeltaTime, RH::kAccessor)
        .Method("get_overUI", &PointerState::GetOverUI, RH::kAccessor);
    // Sequential layout keeps the fields in their declared order, which matters because
    // UICameraTouchSampleHook copies the unboxed value straight into the C++ struct. Adding or
    // moving a field means changing both sides together.
    ClassBuilder<TouchSample>(camera, "TouchSample", TypeAttributes::NestedPublic | TypeAttributes::SequentialLayout | TypeAttributes::Sealed)
        .Field("fingerId", &TouchSample::fingerId)
        .Field("phase", &TouchSample::phase)
        .Field("position", &TouchSample::position)
        .Field("tapCount", &TouchSample::tapCount);
    ClassBuilder<DepthEntry>(camera, "DepthEntry", TypeAttributes::NestedPublic | TypeAttributes::SequentialLayout | TypeAttributes::Sealed)
        .Field("depth", &DepthEntry::depth)
        .Field("hit", &DepthEntry::hit)
        .Field("point", &DepthEntry::point)
        .Field("go", &DepthEntry::go);
    // Called for its effect; the returned class is not used. It follows the registration of
    // DepthEntry, which is the element type of the list.
    OxbelList<DepthEntry>::StaticClass();

    // The registered names drop the UICamera prefix, since the types are already nested in a class
    // of that name. Type argument, name and Invoke pointer have to change together: nothing in the
    // helper's own signature ties the pointer to the type.
    NestedHook<UICameraKeyStateHook>(camera, "KeyStateHook", &UICameraKeyStateHook::Invoke);
    NestedHook<UICameraAxisHook>(camera, "AxisHook", &UICameraAxisHook::Invoke);
    NestedHook<UICameraAnyKeyHook>(camera, "AnyKeyHook", &UICameraAnyKeyHook::Invoke);
    NestedHook<UICameraMouseHook>(camera, "MouseHook", &UICameraMouseHook::Invoke);
    NestedHook<UICameraTouchHook>(camera, "TouchHook", &UICameraTouchHook::Invoke);
    NestedHook<UICameraRemoveTouchHook>(camera, "RemoveTouchHook", &UICameraRemoveTouchHook::Invoke);
    NestedHook<UICameraScreenResizeHook>(camera, "ScreenResizeHook", &UICameraScreenResizeHook::Invoke);
    NestedHook<UICameraCustomInputHook>(camera, "CustomInputHook", &UICameraCustomInputHook::Invoke);
    NestedHook<UICameraSchemeChangeHook>(camera, "SchemeChangeHook", &UICameraSchemeChangeHook::Invoke);
    NestedHook<UICameraMoveHook>(camera, "MoveHook", &UICameraMoveHook::Invoke);
    NestedHook<UICameraObjectHook>(camera, "ObjectHook", &UICameraObjectHook::Invoke);
    NestedHook<UICameraBoolHook>(camera, "BoolHook", &UICameraBoolHook::Invoke);
    NestedHook<UICameraFloatHook>(camera, "FloatHook", &UICameraFloatHook::Invoke);
    NestedHook<UICameraVectorHook>(camera, "VectorHook", &UICameraVectorHook::Invoke);
    NestedHook<UICameraObjectPairHook>(camera, "ObjectPairHook", &UICameraObjectPairHook::Invoke);
    NestedHook<UICameraKeyCodeHook>(camera, "KeyCodeHook", &UICameraKeyCodeHook::Invoke);
    NestedHook<UICameraTouchCountHook>(camera, "TouchCountHook", &UICameraTouchCountHook::Invoke);
    NestedHook<UICameraTouchSampleHook>(camera, "TouchSampleHook", &UICameraTouchSampleHook::Invoke);

    using Self = UICamera;
    // Reopens the class made above to add its members. A MemberAttribute belongs to the Method
    // just before it, so the two must stay adjacent; a method inserted between them would take
    // over the obsolete note. IsVisibleInPanels and GetDirection spell out their signatures
    // through RH::Static, and those must follow any change of parameters. Script and C++ names may
    // differ: the script's GetMouse is the C++ member GetMouseHook.
    ClassBuilder<Self>::Extend(camera)
        .Field("raycastMode", &Self::raycastMode)
        .Field("sendToColliders", &Self::sendToColliders)
        .Field("raycastLayers", &Self::raycastLayers)
        .Field("processPhase", &Self::processPhase)
        .Field("debug", &Self::debug)
        .Field("mouseEnabled", &Self::mouseEnabled)
        .Field("touchEnabled", &Self::touchEnabled)
        .Field("multiTouchEnabled", &Self::multiTouchEnabled)
        .Field("keyboardEnabled", &Self::keyboardEnabled)
        .Field("controllerEnabled", &Self::controllerEnabled)
        .Field("tooltipStaysOnMove", &Self::tooltipStaysOnMove)
        .Field("tooltipDelay", &Self::tooltipDelay)
        .Field("tooltipOnLongPress", &Self::tooltipOnLongPress)
        .Field("mouseDragDistance", &Self::mouseDragDistance)
        .Field("mouseClickDistance", &Self::mouseClickDistance)
        .Field("touchDragDistance", &Self::touchDragDistance)
        .Field("touchClickDistance", &Self::touchClickDistance)
        .Field("raycastLength", &Self::raycastLength)
        .Field("navigateXAxis", &Self::navigateXAxis)
        .Field("navigateYAxis", &Self::navigateYAxis)
        .Field("panXAxis", &Self::panXAxis)
        .Field("panYAxis", &Self::panYAxis)
        .Field("scrollAxis", &Self::scrollAxis)
        .Field("commandClickIsRightClick", &Self::commandClickIsRightClick)
        .Field("submitKeyA", &Self::submitKeyA)
        .Field("submitKeyB", &Self::submitKeyB)
        .Field("cancelKeyA", &Self::cancelKeyA)
        .Field("cancelKeyB", &Self::cancelKeyB)
        .Field("hideCursorOffMouse", &Self::hideCursorOffMouse)
        .Field("cachedCamera", &Self::cachedCamera, kRunTime)
        .Field("nextRaycastTime", &Self::nextRaycastTime, kRunTime)
        .StaticField("eventCameras", &Self::eventCameras, kStatic)
        .StaticField("GetKeyDown", &Self::GetKeyDown, kStatic)
        .StaticField("GetKeyUp", &Self::GetKeyUp, kStatic)
        .StaticField("GetKey", &Self::GetKey, kStatic)
        .StaticField("GetAxis", &Self::GetAxis, kStatic)
        .StaticField("GetAnyKeyDown", &Self::GetAnyKeyDown, kStatic)
        .StaticField("GetMouse", &Self::GetMouseHook, kStatic)
        .StaticField("GetTouch", &Self::GetTouch, kStatic)
        .StaticField("RemoveTouch", &Self::RemoveTouch, kStatic)
        .StaticField("onScreenResize", &Self::onScreenResize, kStatic)
        .StaticField("onCustomInput", &Self::onCustomInput, kStatic)
        .StaticField("tooltipsEnabled", &Self::tooltipsEnabled, kStatic)
        .StaticField("eventsIgnored", &Self::eventsIgnored, kStatic)
        .StaticField("controllerInputBlocked", &Self::controllerInputBlocked, kStatic)
        .StaticField("lastHitPoint", &Self::lastHitPoint, kStatic)
        .StaticField("lastRay", &Self::lastRay, kStatic)
        .StaticField("lastHit", &Self::lastHit, kStatic)
        .StaticField("current", &Self::current, kStatic)
        .StaticField("currentCamera", &Self::currentCamera, kStatic)
        .StaticField("onSchemeChange", &Self::onSchemeChange, kStatic)
        .StaticField("currentPointerID", &Self::currentPointerID, kStatic)
        .StaticField("currentPointer", &Self::currentPointer, kStatic)
        .StaticField("fallbackReceiver", &Self::fallbackReceiver, kStatic)
        .StaticField("onClick", &Self::onClick, kStatic)
        .StaticField("onDoubleClick", &Self::onDoubleClick, kStatic)
        .StaticField("onHover", &Self::onHover, kStatic)
        .StaticField("onPress", &Self::onPress, kStatic)
        .StaticField("onSelect", &Self::onSelect, kStatic)
        .StaticField("onScroll", &Self::onScroll, kStatic)
        .StaticField("onDrag", &Self::onDrag, kStatic)
        .StaticField("onDragStart", &Self::onDragStart, kStatic)
        .StaticField("onDragOver", &Self::onDragOver, kStatic)
        .StaticField("onDragOut", &Self::onDragOut, kStatic)
        .StaticField("onDragEnd", &Self::onDragEnd, kStatic)
        .StaticField("onDrop", &Self::onDrop, kStatic)
        .StaticField("onKey", &Self::onKey, kStatic)
        .StaticField("onNavigate", &Self::onNavigate, kStatic)
        .StaticField("onPan", &Self::onPan, kStatic)
        .StaticField("onTooltip", &Self::onTooltip, kStatic)
        .StaticField("onMouseMove", &Self::onMouseMove, kStatic)
        .StaticField("mousePointers", &Self::mousePointers, RH::kPrivateStatic)
        .StaticField("controllerPointer", &Self::controllerPointer, kStatic)
        .StaticField("activeTouches", &Self::activeTouches, kStatic)
        .StaticField("touchIDs", &Self::touchIDs, RH::kPrivateStatic)
        .StaticField("tooltipObjectField", &Self::tooltipObjectField, RH::kPrivateStatic)
        .StaticField("tooltipTime", &Self::tooltipTime, RH::kPrivateStatic)
        .StaticField("sendingDragEvents", &Self::sendingDragEvents, kStatic)
        .StaticField("hoveredField", &Self::hoveredField, RH::kPrivateStatic)
        .StaticField("selectedField", &Self::selectedField, RH::kPrivateStatic)
        .StaticField("candidates", &Self::candidates, RH::kPrivateStatic)
        .StaticField("plane2D", &Self::plane2D, RH::kPrivateStatic)
        .StaticField("nextAxisTime", &Self::nextAxisTime, RH::kPrivateStatic)
        .StaticField("notifyDepth", &Self::notifyDepth, RH::kPrivateStatic)
        .StaticField("usingTouchEvents", &Self::usingTouchEvents, RH::kPrivateStatic)
        .StaticField("GetInputTouchCount", &Self::GetInputTouchCount, kStatic)
        .StaticField("GetInputTouch", &Self::GetInputTouch, kStatic)
        .TypeInitializer<&Self::Cctor>()
        .Constructor<&Self::Ctor>()
        .Method("get_currentScheme", &Self::GetCurrentScheme, RH::kAccessor)
        .Method("set_currentScheme", &Self::SetCurrentScheme, RH::kAccessor)
        .Method("get_currentKey", &Self::GetCurrentKey, RH::kAccessor)
        .Method("set_currentKey", &Self::SetCurrentKey, RH::kAccessor)
        .Method("get_firstRegistered", &Self::GetFirstRegistered, RH::kAccessor)
        .Method("get_firstActive", &Self::GetFirstActive, RH::kAccessor)
        .Method("get_firstActiveCamera", &Self::GetFirstActiveCamera, RH::kAccessor)
        .Method("get_controllerSuspended", &Self::GetControllerSuspended, RH::kAccessor)
        .Method("set_controllerSuspended", &Self::SetControllerSuspended, RH::kAccessor)
        .Method("get_currentRay", &Self::GetCurrentRay, RH::kAccessor)
        .Method("get_lastEventPosition", &Self::GetLastEventPosition, RH::kAccessor)
        .Method("set_lastEventPosition", &Self::SetLastEventPosition, RH::kAccessor)
        .Method("get_lastPointerPosition", &Self::GetLastPointerPosition, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kLastPointerNote); })
        .Method("set_lastPointerPosition", &Self::SetLastPointerPosition, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kLastPointerNote); })
        .Method("get_eventObserver", &Self::GetEventObserver, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kObserverNote); })
        .Method("set_eventObserver", &Self::SetEventObserver, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kObserverNote); })
        .Method("get_leftMouse", &Self::GetLeftMouse, RH::kAccessor)
        .Method("get_rightMouse", &Self::GetRightMouse, RH::kAccessor)
        .Method("get_middleMouse", &Self::GetMiddleMouse, RH::kAccessor)
        .Method("IsFirstActive", &Self::IsFirstActive)
        .Method("get_cachedCamera", &Self::GetCachedCamera, RH::kAccessor)
        .Method("get_hoveredObject", &Self::GetHoveredObject, RH::kAccessor)
        .Method("set_hoveredObject", &Self::SetHoveredObject, RH::kAccessor)
        .Method("get_selectedObject", &Self::GetSelectedObject, RH::kAccessor)
        .Method("set_selectedObject", &Self::SetSelectedObject, RH::kAccessor)
        .Method("get_controllerFocus", &Self::GetControllerFocus, RH::kAccessor)
        .Method("set_controllerFocus", &Self::SetControllerFocus, RH::kAccessor)
        .Method("get_tooltipObject", &Self::GetTooltipObject, RH::kAccessor)
        .Method("set_tooltipObject", &Self::SetTooltipObject, RH::kAccessor)
        .Method("get_inputFocused", &Self::GetInputFocused, RH::kAccessor)
        .Method("get_pointerOverUI", &Self::GetPointerOverUI, RH::kAccessor)
        .Method("get_uiFocused", &Self::GetUIFocused, RH::kAccessor)
        .Method("get_uiPressed", &Self::GetUIPressed, RH::kAccessor)
        .Method("get_dragCount", &Self::GetDragCount, RH::kAccessor)
        .Method("get_touchCount", &Self::GetTouchCount, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New("Use either 'CountInputSources()' or 'activeTouches.Count'"); })
        .Method("Notify", &Self::Notify)
        .Method("ShowTooltip", &Self::ShowTooltip)
        .Method("ScheduleTooltip", &Self::ScheduleTooltip)
        .Method("CancelPendingTooltip", &Self::CancelPendingTooltip)
        .Method("get_keepsPressOnDrag", &Self::GetKeepsPressOnDrag, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New("Use new OnDragStart / OnDragOver / OnDragOut / OnDragEnd events instead"); })
        .Method("CompareByDepth", &Self::CompareByDepth)
        .Method("HideTooltip", &Self::HideTooltip)
        .Method("IsHovered", &Self::IsHovered)
        .Method("IsPressed", &Self::IsPressed)
        .Method("CountInputSources", &Self::CountInputSources)
        .Method("IsUIObject", &Self::IsUIObject)
        .Method("FindCameraForLayer", &Self::FindCameraForLayer)
        .Method("RaycastWidgets", &Self::RaycastWidgets)
        .Method("IsVisibleInPanels", RH::Static<bool(TE::Vector3, TE::GameObject*)>(&Self::IsVisibleInPanels))
        .Method("FindBodyInParents", &Self::FindBodyInParents)
        .Method("FindBody2DInParents", &Self::FindBody2DInParents)
        .Method("HasEnabledCollider", &Self::HasEnabledCollider)
        .Method("RaycastPointer", &Self::RaycastPointer)
        .Method("ProcessPress", &Self::ProcessPress)
        .Method("ProcessRelease", &Self::ProcessRelease)
        .Method("GetDirection", RH::Static<int32_t(Tarnix::String*)>(&Self::GetDirection))
        .Method("DefaultGetKeyDown", &Self::DefaultGetKeyDown, MethodAttributes::Private | MethodAttributes::Static)
        .Method("DefaultGetKeyUp", &Self::DefaultGetKeyUp, MethodAttributes::Private | MethodAttributes::Static)
        .Method("DefaultGetKey", &Self::DefaultGetKey, MethodAttributes::Private | MethodAttributes::Static)
        .Method("DefaultGetAxis", &Self::DefaultGetAxis, MethodAttributes::Private | MethodAttributes::Static)
        .Method("DefaultGetMouse", &Self::DefaultGetMouse, MethodAttributes::Private | MethodAttributes::Static)
        .Method("DefaultGetTouch", &Self::DefaultGetTouch, MethodAttributes::Private | MethodAttributes::Static)
        .Method("DefaultRemoveTouch", &Self::DefaultRemoveTouch, MethodAttributes::Private | MethodAttributes::Static)
        .Method("ProcessEvents", &Self::ProcessEvents)
        .Method("ProcessMouse", &Self::ProcessMouse)
        .Method("ProcessTouches", &Self::ProcessTouches)
        .Method("ProcessPointer", &Self::ProcessPointer)
        .Method("ProcessKeysAndController", &Self::ProcessKeysAndController)
        .Method("EmulateTouchWithMouse", &Self::EmulateTouchWithMouse)
        .Method("StartIgnoringEvents", &Self::StartIgnoringEvents)
        .Method("StopIgnoringEvents", &Self::StopIgnoringEvents)
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("OnEnable", &Self::OnEnable, MethodAttributes::Private)
        .Method("OnDisable", &Self::OnDisable, MethodAttributes::Private)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private)
        .Method("LateUpdate", &Self::LateUpdate, MethodAttributes::Private);

    // A reference to the shared table, not a copy: values assigned to a copy would be lost on
    // return. Two entries are set here, and others such as hasTextInput are left as they are.
    KitLinks& links = GetKitLinks();
    // The signatures of both links use an engine camera and integers alone, so code that calls
    // through the table does not have to know UICamera.
    links.eventCameraForLayer = &EventCameraForLayerLink;
    links.eventModeOf = &EventModeOfLink;
}
} // namespace Oxbel

// An explicit instantiation: the body of StaticClass for this list is emitted in this translation
// unit, so other units can link to it. It stands outside the namespace and therefore uses fully
// qualified names.
template Tarnix::Class* Oxbel::OxbelList<Oxbel::DepthEntry>::StaticClass();
