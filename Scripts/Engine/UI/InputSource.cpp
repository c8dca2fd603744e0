/*
 * Passes each query and setting straight to the engine's static Input and keeps no state of its
 * own. Modules call these virtual methods on an object, so a subclass can replace single answers
 * while the rest still come from the engine. The registration at the end makes the same methods
 * known to the script runtime as virtual ones.
 */
#include "Scripts/Engine/UI/InputSource.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

Tarnix::String* InputSource::GetCompositionString()
{
    return TE::Input::GetCompositionString();
}

TE::IMECompositionMode InputSource::GetImeCompositionMode()
{
    return TE::Input::GetIMECompositionMode();
}

void InputSource::SetImeCompositionMode(TE::IMECompositionMode value)
{
    TE::Input::SetIMECompositionMode(value);
}

TE::Vector2 InputSource::GetCompositionCursorPos()
{
    return TE::Input::GetCompositionCursorPos();
}

void InputSource::SetCompositionCursorPos(TE::Vector2 value)
{
    TE::Input::SetCompositionCursorPos(value);
}

bool InputSource::GetMousePresent()
{
    return TE::Input::GetMousePresent();
}

bool InputSource::GetMouseButtonDown(int32_t button)
{
    return TE::Input::GetMouseButtonDown(button);
}

bool InputSource::GetMouseButtonUp(int32_t button)
{
    return TE::Input::GetMouseButtonUp(button);
}

bool InputSource::GetMouseButton(int32_t button)
{
    return TE::Input::GetMouseButton(button);
}

// The engine reports three components; z is dropped, since callers here work with a
// two-dimensional screen position.
TE::Vector2 InputSource::GetMousePosition()
{
    const TE::Vector3 position = TE::Input::GetMousePosition();
    return {position.x, position.y};
}

TE::Vector2 InputSource::GetMouseScrollDelta()
{
    return TE::Input::GetMouseScrollDelta();
}

bool InputSource::GetTouchSupported()
{
    return TE::Input::GetTouchSupported();
}

int32_t InputSource::GetTouchCount()
{
    return TE::Input::GetTouchCount();
}

// The index is handed on without a check here, so a caller should take it from the range that
// GetTouchCount gives in the same frame.
TE::Touch InputSource::GetTouch(int32_t index)
{
    return TE::Input::GetTouch(index);
}

// The name goes to the engine unchanged; this layer neither looks it up nor handles an unknown
// one.
float InputSource::GetAxisRaw(Tarnix::String* axisName)
{
    return TE::Input::GetAxisRaw(axisName);
}

bool InputSource::GetButtonDown(Tarnix::String* buttonName)
{
    return TE::Input::GetButtonDown(buttonName);
}

// Each entry ties a script name to a C++ member. The names are what script code binds to, so
// renaming a C++ method must leave its string as it is.
void RegisterInputSource(Tarnix::Image* image)
{
    using namespace Tarnix;
    using Self = InputSource;
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    // Property getters and setters carry the accessor flags as well as the virtual one, while
    // ordinary methods use kVirtual. Without the virtual flag a script subclass could not override
    // the entry.
    constexpr uint16_t kVirtualAccessor = RH::kAccessor | MethodAttributes::Virtual;
    ClassBuilder<Self>(image, kNamespace, "InputSource")
        .Method("get_compositionString", &Self::GetCompositionString, kVirtualAccessor)
        .Method("get_imeCompositionMode", &Self::GetImeCompositionMode, kVirtualAccessor)
        .Method("set_imeCompositionMode", &Self::SetImeCompositionMode, kVirtualAccessor)
        .Method("get_compositionCursorPos", &Self::GetCompositionCursorPos, kVirtualAccessor)
        .Method("set_compositionCursorPos", &Self::SetCompositionCursorPos, kVirtualAccessor)
        .Method("get_mousePresent", &Self::GetMousePresent, kVirtualAccessor)
        .Method("GetMouseButtonDown", &Self::GetMouseButtonDown, kVirtual)
        .Method("GetMouseButtonUp", &Self::GetMouseButtonUp, kVirtual)
        .Method("GetMouseButton", &Self::GetMouseButton, kVirtual)
        .Method("get_mousePosition", &Self::GetMousePosition, kVirtualAccessor)
        .Method("get_mouseScrollDelta", &Self::GetMouseScrollDelta, kVirtualAccessor)
        .Method("get_touchSupported", &Self::GetTouchSupported, kVirtualAccessor)
        .Method("get_touchCount", &Self::GetTouchCount, kVirtualAccessor)
        .Method("GetTouch", &Self::GetTouch, kVirtual)
        .Method("GetAxisRaw", &Self::GetAxisRaw, kVirtual)
        .Method("GetButtonDown", &Self::GetButtonDown, kVirtual);
}
} // namespace CanvasUI
