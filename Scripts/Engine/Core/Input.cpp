/*
 * Carries script reads and writes of input to the engine, one internal call site per engine
 * function. Flags, numbers, strings and the composition mode come back as the call's return value,
 * while Touch, Vector2 and Vector3 travel by address through the _Injected forwarders, which the
 * by-value methods wrap around a local. GetTouches is put together from GetTouchCount and
 * GetTouch_Injected. Nothing is cached here, so a repeated read goes to the engine again.
 * RegisterInput then exposes wrappers and forwarders alike to scripts by name.
 */
#include "Scripts/Engine/Core/Input.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine
{
namespace
{
// Booleans come back from the engine as one byte.
typedef unsigned char NativeBool;

// Each site pairs a C++ signature with the full script name and parameter types of the engine
// function. The two describe the same call, so a change to one has to be made in the other:
// KeyCode here stands against TrelmEngine.KeyCode in the text.
Tarnix::InternalCallSite<NativeBool(KeyCode)> s_GetKeyInt("TrelmEngine.Input::GetKeyInt(TrelmEngine.KeyCode)");
Tarnix::InternalCallSite<NativeBool(KeyCode)> s_GetKeyUpInt("TrelmEngine.Input::GetKeyUpInt(TrelmEngine.KeyCode)");
Tarnix::InternalCallSite<NativeBool(KeyCode)> s_GetKeyDownInt("TrelmEngine.Input::GetKeyDownInt(TrelmEngine.KeyCode)");
// Axis and button names cross as script string objects, not as C++ text, which is why the text
// says System.String.
Tarnix::InternalCallSite<float(Tarnix::String*)> s_GetAxis("TrelmEngine.Input::GetAxis(System.String)");
Tarnix::InternalCallSite<float(Tarnix::String*)> s_GetAxisRaw("TrelmEngine.Input::GetAxisRaw(System.String)");
Tarnix::InternalCallSite<NativeBool(Tarnix::String*)> s_GetButton("TrelmEngine.Input::GetButton(System.String)");
Tarnix::InternalCallSite<NativeBool(Tarnix::String*)> s_GetButtonDown("TrelmEngine.Input::GetButtonDown(System.String)");
Tarnix::InternalCallSite<NativeBool(Tarnix::String*)> s_GetButtonUp("TrelmEngine.Input::GetButtonUp(System.String)");
Tarnix::InternalCallSite<NativeBool(int32_t)> s_GetMouseButton("TrelmEngine.Input::GetMouseButton(System.Int32)");
Tarnix::InternalCallSite<NativeBool(int32_t)> s_GetMouseButtonDown("TrelmEngine.Input::GetMouseButtonDown(System.Int32)");
Tarnix::InternalCallSite<NativeBool(int32_t)> s_GetMouseButtonUp("TrelmEngine.Input::GetMouseButtonUp(System.Int32)");
Tarnix::InternalCallSite<void()> s_ResetInputAxes("TrelmEngine.Input::ResetInputAxes()");
// The touch is returned through a pointer, shown as "&" in the text, and the name carries the
// _Injected suffix. The other calls that pass a vector follow the same pattern.
Tarnix::InternalCallSite<void(int32_t, Touch*)> s_GetTouch("TrelmEngine.Input::GetTouch_Injected(System.Int32,TrelmEngine.Touch&)");
Tarnix::InternalCallSite<NativeBool()> s_GetAnyKeyDown("TrelmEngine.Input::get_anyKeyDown()");
// A string is an object reference, so unlike the vectors it comes back directly as the return
// value.
Tarnix::InternalCallSite<Tarnix::String*()> s_GetInputString("TrelmEngine.Input::get_inputString()");
Tarnix::InternalCallSite<void(Vector3*)> s_GetMousePosition("TrelmEngine.Input::get_mousePosition_Injected(TrelmEngine.Vector3&)");
Tarnix::InternalCallSite<void(Vector2*)> s_GetMouseScrollDelta("TrelmEngine.Input::get_mouseScrollDelta_Injected(TrelmEngine.Vector2&)");
Tarnix::InternalCallSite<IMECompositionMode()> s_GetIMECompositionMode("TrelmEngine.Input::get_imeCompositionMode()");
Tarnix::InternalCallSite<void(IMECompositionMode)> s_SetIMECompositionMode(
    "TrelmEngine.Input::set_imeCompositionMode(TrelmEngine.IMECompositionMode)");
Tarnix::InternalCallSite<Tarnix::String*()> s_GetCompositionString("TrelmEngine.Input::get_compositionString()");
Tarnix::InternalCallSite<void(Vector2*)> s_GetCompositionCursorPos(
    "TrelmEngine.Input::get_compositionCursorPos_Injected(TrelmEngine.Vector2&)");
// The pointer is const because this call takes the position in; the getter above has the same text
// type but writes through its pointer.
Tarnix::InternalCallSite<void(const Vector2*)> s_SetCompositionCursorPos(
    "TrelmEngine.Input::set_compositionCursorPos_Injected(TrelmEngine.Vector2&)");
Tarnix::InternalCallSite<NativeBool()> s_GetMousePresent("TrelmEngine.Input::get_mousePresent()");
Tarnix::InternalCallSite<int32_t()> s_GetTouchCount("TrelmEngine.Input::get_touchCount()");
Tarnix::InternalCallSite<NativeBool()> s_GetTouchSupported("TrelmEngine.Input::get_touchSupported()");
Tarnix::InternalCallSite<NativeBool()> s_GetMultiTouchEnabled("TrelmEngine.Input::get_multiTouchEnabled()");
} // namespace

// Comparing with 0 turns any non-zero byte into true, so a returned 2 counts as pressed. Reading
// such a byte straight into a C++ bool would be undefined behaviour. The other flag reads below do
// the same.
bool Input::GetKeyInt(KeyCode key) { return s_GetKeyInt(key) != 0; }
bool Input::GetKeyUpInt(KeyCode key) { return s_GetKeyUpInt(key) != 0; }
bool Input::GetKeyDownInt(KeyCode key) { return s_GetKeyDownInt(key) != 0; }
// The name is handed on as it came, null included; nothing is checked on this side.
float Input::GetAxis(Tarnix::String* axisName) { return s_GetAxis(axisName); }
float Input::GetAxisRaw(Tarnix::String* axisName) { return s_GetAxisRaw(axisName); }
bool Input::GetButton(Tarnix::String* buttonName) { return s_GetButton(buttonName) != 0; }
bool Input::GetButtonDown(Tarnix::String* buttonName) { return s_GetButtonDown(buttonName) != 0; }
bool Input::GetButtonUp(Tarnix::String* buttonName) { return s_GetButtonUp(buttonName) != 0; }
// The button number goes to the engine without a range check here.
bool Input::GetMouseButton(int32_t button) { return s_GetMouseButton(button) != 0; }
bool Input::GetMouseButtonDown(int32_t button) { return s_GetMouseButtonDown(button) != 0; }
bool Input::GetMouseButtonUp(int32_t button) { return s_GetMouseButtonUp(button) != 0; }
void Input::ResetInputAxes() { s_ResetInputAxes(); }
bool Input::GetAnyKeyDown() { return s_GetAnyKeyDown() != 0; }
Tarnix::String* Input::GetInputString() { return s_GetInputString(); }
IMECompositionMode Input::GetIMECompositionMode() { return s_GetIMECompositionMode(); }
// Passes the mode's number through unchanged, so a value outside the three named ones is not
// stopped here.
void Input::SetIMECompositionMode(IMECompositionMode mode) { s_SetIMECompositionMode(mode); }
Tarnix::String* Input::GetCompositionString() { return s_GetCompositionString(); }
bool Input::GetMousePresent() { return s_GetMousePresent() != 0; }
int32_t Input::GetTouchCount() { return s_GetTouchCount(); }
bool Input::GetTouchSupported() { return s_GetTouchSupported() != 0; }
bool Input::GetMultiTouchEnabled() { return s_GetMultiTouchEnabled() != 0; }

// The forwarders only turn a reference into the pointer the call site takes. The caller owns the
// storage, which must stay alive for the length of the call.
void Input::GetTouch_Injected(int32_t index, Touch& result) { s_GetTouch(index, &result); }
void Input::get_mousePosition_Injected(Vector3& result) { s_GetMousePosition(&result); }
void Input::get_mouseScrollDelta_Injected(Vector2& result) { s_GetMouseScrollDelta(&result); }
void Input::get_compositionCursorPos_Injected(Vector2& result) { s_GetCompositionCursorPos(&result); }
// The parameter is a non-const reference to match the script's by-reference signature, though the
// call site takes it as const.
void Input::set_compositionCursorPos_Injected(Vector2& value) { s_SetCompositionCursorPos(&value); }

// Returns a copy, so a script that keeps it holds that moment's touch. The index is passed on
// unchecked.
Touch Input::GetTouch(int32_t index)
{
    // The engine fills the first 68 of the 72 bytes; the braces are what make the trailing
    // m_Reserved zero and not stack garbage.
    Touch touch{};
    GetTouch_Injected(index, touch);
    return touch;
}

Vector3 Input::GetMousePosition()
{
    Vector3 position{};
    get_mousePosition_Injected(position);
    return position;
}

Vector2 Input::GetMouseScrollDelta()
{
    Vector2 delta{};
    get_mouseScrollDelta_Injected(delta);
    return delta;
}

Vector2 Input::GetCompositionCursorPos()
{
    Vector2 position{};
    get_compositionCursorPos_Injected(position);
    return position;
}

// `position` is this function's own copy, so its address can be passed on without exposing the
// caller's value.
void Input::SetCompositionCursorPos(Vector2 position)
{
    set_compositionCursorPos_Injected(position);
}

// Reads the count once and uses it both for the array's size and for the loop, so the two cannot
// disagree. With a count of 3 it asks for touches 0, 1 and 2 and stores them at the same indices.
Tarnix::ArrayOf<Touch>* Input::GetTouches()
{
    const int32_t count = GetTouchCount();
    // No touches gives an empty array, not null, so scripts can loop over the result without a
    // check. A negative count is treated as 0 as well, and the loop below then does not run.
    Tarnix::ArrayOf<Touch>* touches = Tarnix::ArrayOf<Touch>::New(count > 0 ? count : 0);
    // Has to come before the loop, which writes through Data().
    if (touches == nullptr)
        throw std::bad_alloc();
    for (int32_t i = 0; i < count; ++i)
    {
        // A fresh zeroed local on every pass keeps one touch's values from leaking into the next,
        // and the engine writes to the stack instead of into the collected array.
        Touch touch{};
        GetTouch_Injected(i, touch);
        // Plain assignment is enough because Touch holds only numbers and vectors; an element with
        // object references would need the collector's store.
        touches->Data()[i] = touch;
    }
    return touches;
}

// The strings are the names scripts bind to, so renaming a C++ member is free while changing its
// string breaks scripts. The enums and Touch come first, ahead of Input, whose methods use them.
void RegisterInput(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<KeyCode>(coreModule, "TrelmEngine", "KeyCode");
    ClassBuilder<IMECompositionMode>(coreModule, "TrelmEngine", "IMECompositionMode");
    ClassBuilder<TouchPhase>(coreModule, "TrelmEngine", "TouchPhase");
    ClassBuilder<TouchType>(coreModule, "TrelmEngine", "TouchType");
    // The fields are registered as private, so scripts read a touch through the get_ methods.
    // Those names differ from the fields behind them: get_stage returns m_Phase and get_kind
    // returns m_Type. The field list keeps the struct's order, m_Reserved included.
    ClassBuilder<Touch>(coreModule, "TrelmEngine", "Touch", kValueType)
        .Field("m_FingerId", &Touch::m_FingerId, FieldAttributes::Private)
        .Field("m_Position", &Touch::m_Position, FieldAttributes::Private)
        .Field("m_RawPosition", &Touch::m_RawPosition, FieldAttributes::Private)
        .Field("m_PositionDelta", &Touch::m_PositionDelta, FieldAttributes::Private)
        .Field("m_TimeDelta", &Touch::m_TimeDelta, FieldAttributes::Private)
        .Field("m_TapCount", &Touch::m_TapCount, FieldAttributes::Private)
        .Field("m_Phase", &Touch::m_Phase, FieldAttributes::Private)
        .Field("m_Type", &Touch::m_Type, FieldAttributes::Private)
        .Field("m_Pressure", &Touch::m_Pressure, FieldAttributes::Private)
        .Field("m_maximumPossiblePressure", &Touch::m_maximumPossiblePressure, FieldAttributes::Private)
        .Field("m_Radius", &Touch::m_Radius, FieldAttributes::Private)
        .Field("m_RadiusVariance", &Touch::m_RadiusVariance, FieldAttributes::Private)
        .Field("m_AltitudeAngle", &Touch::m_AltitudeAngle, FieldAttributes::Private)
        .Field("m_AzimuthAngle", &Touch::m_AzimuthAngle, FieldAttributes::Private)
        .Field("m_Reserved", &Touch::m_Reserved, FieldAttributes::Private)
        .Method("get_touchId", &Touch::GetTouchId)
        .Method("get_point", &Touch::GetPoint)
        .Method("get_taps", &Touch::GetTaps)
        .Method("get_stage", &Touch::GetStage)
        .Method("get_kind", &Touch::GetKind);
    // Names starting with get_ and set_ are property accessors on the script side. The GetKey
    // forms and their GetKeyInt counterparts are both listed, as are the _Injected forwarders
    // beside the methods that wrap them.
    ClassBuilder<Input>(coreModule, "TrelmEngine", "Input", kStaticClass)
        .Method("GetKeyInt", &Input::GetKeyInt)
        .Method("GetKeyUpInt", &Input::GetKeyUpInt)
        .Method("GetKeyDownInt", &Input::GetKeyDownInt)
        .Method("GetKey", &Input::GetKey)
        .Method("GetKeyUp", &Input::GetKeyUp)
        .Method("GetKeyDown", &Input::GetKeyDown)
        .Method("GetAxis", &Input::GetAxis)
        .Method("GetAxisRaw", &Input::GetAxisRaw)
        .Method("GetButton", &Input::GetButton)
        .Method("GetButtonDown", &Input::GetButtonDown)
        .Method("GetButtonUp", &Input::GetButtonUp)
        .Method("GetMouseButton", &Input::GetMouseButton)
        .Method("GetMouseButtonDown", &Input::GetMouseButtonDown)
        .Method("GetMouseButtonUp", &Input::GetMouseButtonUp)
        .Method("ResetInputAxes", &Input::ResetInputAxes)
        .Method("GetTouch", &Input::GetTouch)
        .Method("get_anyKeyDown", &Input::GetAnyKeyDown)
        .Method("get_inputString", &Input::GetInputString)
        .Method("get_mousePosition", &Input::GetMousePosition)
        .Method("get_mouseScrollDelta", &Input::GetMouseScrollDelta)
        .Method("get_imeCompositionMode", &Input::GetIMECompositionMode)
        .Method("set_imeCompositionMode", &Input::SetIMECompositionMode)
        .Method("get_compositionString", &Input::GetCompositionString)
        .Method("get_compositionCursorPos", &Input::GetCompositionCursorPos)
        .Method("set_compositionCursorPos", &Input::SetCompositionCursorPos)
        .Method("get_mousePresent", &Input::GetMousePresent)
        .Method("get_touchCount", &Input::GetTouchCount)
        .Method("get_touchSupported", &Input::GetTouchSupported)
        .Method("get_multiTouchEnabled", &Input::GetMultiTouchEnabled)
        .Method("get_touches", &Input::GetTouches)
        .Method("GetTouch_Injected", &Input::GetTouch_Injected)
        .Method("get_mousePosition_Injected", &Input::get_mousePosition_Injected)
        .Method("get_mouseScrollDelta_Injected", &Input::get_mouseScrollDelta_Injected)
        .Method("get_compositionCursorPos_Injected", &Input::get_compositionCursorPos_Injected)
        .Method("set_compositionCursorPos_Injected", &Input::set_compositionCursorPos_Injected);
}
} // namespace TrelmEngine
