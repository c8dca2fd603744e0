#pragma once
// InputManager: the engine's classic input model, the global manager of slot 1. The platform
// layer and the XR code feed key states, joystick values and (through SimulateMouseWithTouches)
// touches; once per frame ProcessInput moves the virtual axes; scripts read keys, buttons, axes
// and the mouse during the frame; InputEndFrame clears what belongs to one frame. It also keeps
// the quit request and whether a GUI text field has keyboard focus.
//
// "Held" means: down now, or went down this frame (so a key pressed and released between two
// frames is held for one frame). Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string_view>

struct NativeTouch;

class InputManager : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(InputManager)
public:
    static constexpr int kKeyWordCount = (kKeyCodeCount + 31) / 32;
    static constexpr int kJoystickAxisCount = 28;

    // Key sets of 670 bits, 17 joystick rows of 28 zero values, empty strings, zero mouse state,
    // flags false, the default axes.
    explicit InputManager(MemLabelId label);

    // Class callbacks: the key-name tables.
    static void InitializeClass();

    // All axes removed, the composition text emptied, the default axes installed.
    void Reset() override;
    // As ResetInputAxes.
    void CheckConsistency() override;

    // --- Axes -----------------------------------------------------------------------------------
    // The 18 default axes (keys, mouse, joystick, submit and cancel), after the ones there are.
    void MakeDefault();
    // Appends "Submit" (two axes) and "Cancel"; data of version 1 or older lacks them.
    void AddSubmitCancelAxes();
    void AddAxis(const InputAxis& axis);
    size_t GetAxisCount() const { return m_Axes.size(); }
    const InputAxis& GetAxis(size_t index) const { return m_Axes[index]; }
    void RemoveAllAxes() { m_Axes.clear(); }

    // Queries by axis name: 0 or false when no axis has the name.
    // The value of largest magnitude over the axes of that name; the earlier wins a tie.
    float GetAxis(std::string_view name) const;
    // As GetAxis over the raw values of key axes and the values of the others.
    float GetAxisRaw(std::string_view name) const;
    // Some axis of the name (any type) has one of its four keys held.
    bool GetButton(std::string_view name) const;
    // Some key axis of the name has a key that went down (up) this frame.
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    bool GetAnyKeyThisFrame() const;

    // --- Keys -----------------------------------------------------------------------------------
    // Codes outside 0-669 read as not held.
    bool GetKey(int32_t code) const;
    bool GetKeyDown(int32_t code) const;
    bool GetKeyUp(int32_t code) const;
    // A key went down or up. Codes outside 0-669 (a host's own codes) are ignored.
    void SetKeyState(int32_t code, bool down);

    // --- Joysticks ------------------------------------------------------------------------------
    // Row 0 any joystick (the largest magnitude, set by ProcessInput), rows 1-16 one joystick.
    // Outside the table: writes are ignored, reads give 0.
    void SetJoystickAxisValue(int32_t row, int32_t column, float value);
    float GetJoystickAxisValue(int32_t row, int32_t column) const;
    // Row 0 from the others again (ProcessInput does it first); for values set after it.
    void CombineJoystickAxes();

    // --- Mouse ----------------------------------------------------------------------------------
    // Screen pixels, origin bottom left; deltas are this frame's.
    const float* GetMousePosition() const { return m_MousePosition; }
    const float* GetMouseDelta() const { return m_MouseDelta; }
    const float* GetMouseScrollDelta() const { return m_MouseScrollDelta; }
    void SetMousePosition(float x, float y) { m_MousePosition[0] = x; m_MousePosition[1] = y; }
    void SetMouseDelta(float x, float y) { m_MouseDelta[0] = x; m_MouseDelta[1] = y; }
    void SetMouseScrollDelta(float x, float y) { m_MouseScrollDelta[0] = x; m_MouseScrollDelta[1] = y; }

    // --- Text -----------------------------------------------------------------------------------
    // Characters typed since the last end of frame.
    const core::string& GetInputString() const { return m_InputString; }
    void AppendInputString(std::string_view text) { m_InputString.append(text.data(), text.size()); }
    const core::string& GetCompositionString() const { return m_CompositionString; }
    const float* GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(float x, float y) { m_CompositionCursorPos[0] = x; m_CompositionCursorPos[1] = y; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool focused) { m_TextFieldInput = focused; }

    // --- Frame ----------------------------------------------------------------------------------
    // "EarlyUpdate/UpdateInputManager": joystick row 0, then every axis with the active delta.
    // Also refreshes the joystick names from the platform, at most once a second.
    void ProcessInput();
    // "PostLateUpdate/InputEndFrame": this frame's key sets, mouse deltas and typed text cleared.
    void InputEndFrame();
    // Every axis value, all key sets, every joystick value and the mouse deltas to 0.
    void ResetInputAxes();

    // --- Input device names ---------------------------------------------------------------------
    // Named devices with an int value each, in the order they were added (the XR input manager's).
    struct DeviceName
    {
        core::string name;
        int32_t value;
    };
    // The index of the first entry named exactly name; else with add a new entry {name, 1} at the
    // end and its index, without add -1. -1 for a null name.
    int FindDeviceName(const char* name, bool add);
    // Every entry named exactly name gets value.
    void SetDeviceNameValue(const char* name, int32_t value);
    size_t GetDeviceNameCount() const { return m_DeviceNames.size(); }
    const DeviceName& GetDeviceName(size_t index) const { return m_DeviceNames[index]; }

    // --- Quit -----------------------------------------------------------------------------------
    void QuitApplication(int32_t exitCode);
    // A vetoed quit: both quit flags and the exit code cleared.
    void CancelQuit();
    bool ShouldQuit() const { return m_ShouldQuit; }
    bool ShouldExitAfterQuit() const { return m_ExitAfterQuit; }
    int32_t GetExitCode() const { return m_ExitCode; }

protected:
    ~InputManager() override;

private:
    template<class Predicate>
    bool AnyAxisKey(std::string_view name, bool keyAxesOnly, Predicate predicate) const;
    float LargestAxisValue(std::string_view name, bool raw) const;

    dynamic_array<InputAxis> m_Axes;
    dynamic_array<DeviceName> m_DeviceNames;
    uint32_t m_CurrentKeyState[kKeyWordCount];
    uint32_t m_KeysDownThisFrame[kKeyWordCount];
    uint32_t m_KeysUpThisFrame[kKeyWordCount];
    float m_MouseDelta[2];
    float m_MouseScrollDelta[2];
    float m_MousePosition[2];
    dynamic_array<dynamic_array<float>> m_JoystickAxes;
    core::string m_InputString;
    double m_JoystickNamesRefreshed = -1.0; // platform seconds; below 0 before the first refresh
    core::string m_CompositionString;
    float m_CompositionCursorPos[2];
    bool m_TextFieldInput;
    int32_t m_IMECompositionMode;
    bool m_ShouldQuit;
    bool m_ExitAfterQuit;
    int32_t m_ExitCode;
};

// Manager slot 1. GetInputManager expects the manager; GetInputManagerPtr is null before it exists.
InputManager& GetInputManager();
InputManager* GetInputManagerPtr();
// Always true on this device.
bool IsTouchSupported();

// The input manager's FindDeviceName with adding, and SetDeviceNameValue.
int FindOrAddInputDeviceName(const char* name);
void SetInputDeviceNameValue(const char* name, int32_t value);

// The touches the platform layer published for the frame, as the simulated mouse reads them:
// oldest first; activeCount of them neither ended nor cancelled nor indirect; the main screen's
// height in pixels (GUI events count y from its top).
struct PublishedTouches
{
    const NativeTouch* touches = nullptr;
    int count = 0;
    int activeCount = 0;
    int screenHeight = 0;
};

// The touch-to-mouse bridge: the first three active touches press mouse buttons 0-2, the mean
// touch position becomes the mouse position, and mouse events for buttons 0 and 1 go to the
// GUIEventManager. The platform layer calls it once per frame after publishing its touches and
// hands them over: the bridge reads nothing of the platform.
void SimulateMouseWithTouches(int displayIndex, const PublishedTouches& published);
