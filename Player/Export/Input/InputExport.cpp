#include "Player/Export/Input/InputExport.h"

#include "Runtime/Input/NativeTouch.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Input/NativeInputSystemState.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstring>
#include <string_view>

using Marshalling::ScriptingBool;

namespace
{
    constexpr int32_t kLastKeyCode = 669;
    constexpr uint32_t kLastMouseButton = 6;
    constexpr int32_t kFirstMouseButtonKeyCode = 323;

    enum class KeyRead { kHeld, kDown, kUp };

    // Script code may run where no input manager was loaded (a tool, a test, before start-up).
    InputManager& RequireInputManager()
    {
        InputManager* input = GetInputManagerPtr();
        if (input == nullptr)
            Scripting::RaiseTrelmException("TrelmEngine.Input is not available: the input manager is not loaded.");
        return *input;
    }

    bool ReadKey(int32_t code, KeyRead read)
    {
        const InputManager& input = RequireInputManager();
        switch (read)
        {
        case KeyRead::kHeld: return input.GetKey(code);
        case KeyRead::kDown: return input.GetKeyDown(code);
        case KeyRead::kUp: return input.GetKeyUp(code);
        }
        return false;
    }

    ScriptingBool CheckedKey(int32_t code, KeyRead read)
    {
        if (code == 0)
            return false;
        if (code < 0 || code > kLastKeyCode)
            Scripting::RaiseArgumentException("Invalid KeyCode enum.");
        return ReadKey(code, read);
    }

    ScriptingBool CheckedMouseButton(int32_t button, KeyRead read)
    {
        if (static_cast<uint32_t>(button) > kLastMouseButton)
            Scripting::RaiseArgumentException("Invalid mouse button index.");
        return ReadKey(kFirstMouseButtonKeyCode + button, read);
    }

    std::string_view NameOf(Marshalling::StringArgument& name)
    {
        const core::string& text = name.ToCoreString();
        return std::string_view(text.c_str(), text.size());
    }

    ScriptingBool Bind_Input_GetKeyInt(int32_t key) { return CheckedKey(key, KeyRead::kHeld); }
    ScriptingBool Bind_Input_GetKeyDownInt(int32_t key) { return CheckedKey(key, KeyRead::kDown); }
    ScriptingBool Bind_Input_GetKeyUpInt(int32_t key) { return CheckedKey(key, KeyRead::kUp); }
    ScriptingBool Bind_Input_GetMouseButton(int32_t button) { return CheckedMouseButton(button, KeyRead::kHeld); }
    ScriptingBool Bind_Input_GetMouseButtonDown(int32_t button) { return CheckedMouseButton(button, KeyRead::kDown); }
    ScriptingBool Bind_Input_GetMouseButtonUp(int32_t button) { return CheckedMouseButton(button, KeyRead::kUp); }

    // One of the input manager's reads by axis or button name.
    template <typename Result>
    auto ReadByName(ScriptingStringPtr scriptName, Result (InputManager::*read)(std::string_view) const)
    {
        Marshalling::StringArgument name(scriptName);
        return (RequireInputManager().*read)(NameOf(name));
    }

    float Bind_Input_GetAxis(ScriptingStringPtr axisName) { return ReadByName(axisName, &InputManager::GetAxis); }
    float Bind_Input_GetAxisRaw(ScriptingStringPtr axisName) { return ReadByName(axisName, &InputManager::GetAxisRaw); }
    ScriptingBool Bind_Input_GetButton(ScriptingStringPtr buttonName) { return ReadByName(buttonName, &InputManager::GetButton); }
    ScriptingBool Bind_Input_GetButtonDown(ScriptingStringPtr buttonName) { return ReadByName(buttonName, &InputManager::GetButtonDown); }
    ScriptingBool Bind_Input_GetButtonUp(ScriptingStringPtr buttonName) { return ReadByName(buttonName, &InputManager::GetButtonUp); }

    ScriptingBool Bind_Input_get_anyKeyDown() { return RequireInputManager().GetAnyKeyThisFrame(); }

    void Bind_Input_ResetInputAxes() { PlatformResetTouches(); }

    // The script's touch value is 72 bytes, zero-filled by the caller: the 68 of the record go in.
    void Bind_Input_GetTouch_Injected(int32_t index, void* result)
    {
        if (index < 0 || index >= PlatformTouchCount())
            Scripting::RaiseArgumentException("Index out of bounds.");
        NativeTouch touch;
        if (!PlatformGetTouch(index, &touch))
            Scripting::RaiseArgumentException("Internal error.");
        std::memcpy(result, &touch, sizeof(NativeTouch));
    }

    int32_t Bind_Input_get_touchCount() { return PlatformTouchCount(); }
    ScriptingBool Bind_Input_get_touchSupported() { return true; }
    ScriptingBool Bind_Input_get_multiTouchEnabled() { return PlatformIsMultiTouchEnabled(); }
    ScriptingBool Bind_Input_get_mousePresent() { return PlatformIsMousePresent(); }

    struct Vector2Value { float x, y; };
    struct Vector3Value { float x, y, z; };

    void Bind_Input_get_mousePosition_Injected(void* result)
    {
        const float* position = RequireInputManager().GetMousePosition();
        Marshalling::CopyInjectedResult(Vector3Value{ position[0], position[1], 0.0f }, result);
    }

    void Bind_Input_get_mouseScrollDelta_Injected(void* result)
    {
        const float* delta = RequireInputManager().GetMouseScrollDelta();
        Marshalling::CopyInjectedResult(Vector2Value{ delta[0], delta[1] }, result);
    }

    ScriptingStringPtr Bind_Input_get_inputString()
    {
        const core::string text = RequireInputManager().GetInputString();
        return Marshalling::StringResult(text);
    }

    ScriptingStringPtr Bind_Input_get_compositionString()
    {
        const core::string text = RequireInputManager().GetCompositionString();
        return Marshalling::StringResult(text);
    }

    void Bind_Input_get_compositionCursorPos_Injected(void* result)
    {
        const float* position = RequireInputManager().GetCompositionCursorPos();
        Marshalling::CopyInjectedResult(Vector2Value{ position[0], position[1] }, result);
    }

    void Bind_Input_set_compositionCursorPos_Injected(const void* value)
    {
        const Vector2Value position = Marshalling::ReadInjectedArgument<Vector2Value>(value);
        RequireInputManager().SetCompositionCursorPos(position.x, position.y);
    }

    int32_t Bind_Input_get_imeCompositionMode() { return RequireInputManager().GetIMECompositionMode(); }
    void Bind_Input_set_imeCompositionMode(int32_t mode) { RequireInputManager().SetIMECompositionMode(mode); }

    // The native input system's script end: whether a device listener exists, and the engine's
    // own decision whether an update of a type runs.
    void Bind_NativeInputSystem_set_hasDeviceDiscoveredCallback(ScriptingBool value)
    {
        NativeInputSystem::GetState().m_HasDeviceDiscoveredCallback = Marshalling::BoolArgument(value);
    }
    ScriptingBool Bind_NativeInputSystem_ShouldUpdateFallback(int32_t updateType)
    {
        return NativeInputSystem::ShouldUpdateFallback(uint32_t(updateType)) ? 1 : 0;
    }

    const InternalCallBinding kInputBindings[] = {
        {"TrelmEngine.Input::GetKeyInt(TrelmEngine.KeyCode)", BindingFunction(&Bind_Input_GetKeyInt)},
        {"TrelmEngine.Input::GetKeyUpInt(TrelmEngine.KeyCode)", BindingFunction(&Bind_Input_GetKeyUpInt)},
        {"TrelmEngine.Input::GetKeyDownInt(TrelmEngine.KeyCode)", BindingFunction(&Bind_Input_GetKeyDownInt)},
        {"TrelmEngine.Input::GetAxis(System.String)", BindingFunction(&Bind_Input_GetAxis)},
        {"TrelmEngine.Input::GetAxisRaw(System.String)", BindingFunction(&Bind_Input_GetAxisRaw)},
        {"TrelmEngine.Input::GetButton(System.String)", BindingFunction(&Bind_Input_GetButton)},
        {"TrelmEngine.Input::GetButtonDown(System.String)", BindingFunction(&Bind_Input_GetButtonDown)},
        {"TrelmEngine.Input::GetButtonUp(System.String)", BindingFunction(&Bind_Input_GetButtonUp)},
        {"TrelmEngine.Input::GetMouseButton(System.Int32)", BindingFunction(&Bind_Input_GetMouseButton)},
        {"TrelmEngine.Input::GetMouseButtonDown(System.Int32)", BindingFunction(&Bind_Input_GetMouseButtonDown)},
        {"TrelmEngine.Input::GetMouseButtonUp(System.Int32)", BindingFunction(&Bind_Input_GetMouseButtonUp)},
        {"TrelmEngine.Input::ResetInputAxes()", BindingFunction(&Bind_Input_ResetInputAxes)},
        {"TrelmEngine.Input::GetTouch_Injected(System.Int32,TrelmEngine.Touch&)", BindingFunction(&Bind_Input_GetTouch_Injected)},
        {"TrelmEngine.Input::get_anyKeyDown()", BindingFunction(&Bind_Input_get_anyKeyDown)},
        {"TrelmEngine.Input::get_inputString()", BindingFunction(&Bind_Input_get_inputString)},
        {"TrelmEngine.Input::get_mousePosition_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Input_get_mousePosition_Injected)},
        {"TrelmEngine.Input::get_mouseScrollDelta_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_Input_get_mouseScrollDelta_Injected)},
        {"TrelmEngine.Input::get_imeCompositionMode()", BindingFunction(&Bind_Input_get_imeCompositionMode)},
        {"TrelmEngine.Input::set_imeCompositionMode(TrelmEngine.IMECompositionMode)", BindingFunction(&Bind_Input_set_imeCompositionMode)},
        {"TrelmEngine.Input::get_compositionString()", BindingFunction(&Bind_Input_get_compositionString)},
        {"TrelmEngine.Input::get_compositionCursorPos_Injected(TrelmEngine.Vector2&)",
         BindingFunction(&Bind_Input_get_compositionCursorPos_Injected)},
        {"TrelmEngine.Input::set_compositionCursorPos_Injected(TrelmEngine.Vector2&)",
         BindingFunction(&Bind_Input_set_compositionCursorPos_Injected)},
        {"TrelmEngine.Input::get_mousePresent()", BindingFunction(&Bind_Input_get_mousePresent)},
        {"TrelmEngine.Input::get_touchCount()", BindingFunction(&Bind_Input_get_touchCount)},
        {"TrelmEngine.Input::get_touchSupported()", BindingFunction(&Bind_Input_get_touchSupported)},
        {"TrelmEngine.Input::get_multiTouchEnabled()", BindingFunction(&Bind_Input_get_multiTouchEnabled)},
        {"TrelmEngineInternal.Input.NativeInputSystem::set_hasDeviceDiscoveredCallback(System.Boolean)",
         BindingFunction(&Bind_NativeInputSystem_set_hasDeviceDiscoveredCallback)},
        {"TrelmEngineInternal.Input.NativeInputSystem::ShouldUpdateFallback(TrelmEngineInternal.Input.NativeInputUpdateType)",
         BindingFunction(&Bind_NativeInputSystem_ShouldUpdateFallback)},
    };

    const InternalCallBindingTable kInputBindingTable = {
        "Runtime/Export/Input/InputExport", kInputBindings, sizeof(kInputBindings) / sizeof(kInputBindings[0])};
}

const InternalCallBindingTable& GetInputBindings()
{
    return kInputBindingTable;
}
