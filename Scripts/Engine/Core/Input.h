#pragma once
// TrelmEngine.Input, the static class through which scripts read the input the engine published
// for the frame (keys, axes and buttons, the mouse, composition, touches), and the touch value
// TrelmEngine.Touch. Every member forwards to an internal call; value results are zero-filled
// first and filled by the call. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
enum class KeyCode : int32_t
{
    None = 0,
};
TARNIX_ENUM(KeyCode)

enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2,
};
TARNIX_ENUM(IMECompositionMode)

enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};
TARNIX_ENUM(TouchPhase)

enum class TouchType : int32_t
{
    Direct = 0,
    Indirect = 1,
    Stylus = 2,
};
TARNIX_ENUM(TouchType)

// 72 bytes: the engine's 68-byte touch value, then 4 bytes that stay zero.
struct Touch
{
    TARNIX_VALUE_TYPE(Touch)
    int32_t m_FingerId;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta;
    int32_t m_TapCount;
    TouchPhase m_Phase;
    TouchType m_Type;
    float m_Pressure;
    float m_maximumPossiblePressure;
    float m_Radius;
    float m_RadiusVariance;
    float m_AltitudeAngle;
    float m_AzimuthAngle;
    int32_t m_Reserved;

    int32_t GetTouchId() { return m_FingerId; }
    Vector2 GetPoint() { return m_Position; }
    int32_t GetTaps() { return m_TapCount; }
    TouchPhase GetStage() { return m_Phase; }
    TouchType GetKind() { return m_Type; }
};
static_assert(sizeof(Touch) == 72, "the script's touch value is 72 bytes");

class Input : public Tarnix::Object
{
    TARNIX_CLASS(Input, Tarnix::Object)

public:
    static bool GetKeyInt(KeyCode key);
    static bool GetKeyUpInt(KeyCode key);
    static bool GetKeyDownInt(KeyCode key);
    static bool GetKey(KeyCode key) { return GetKeyInt(key); }
    static bool GetKeyUp(KeyCode key) { return GetKeyUpInt(key); }
    static bool GetKeyDown(KeyCode key) { return GetKeyDownInt(key); }
    static float GetAxis(Tarnix::String* axisName);
    static float GetAxisRaw(Tarnix::String* axisName);
    static bool GetButton(Tarnix::String* buttonName);
    static bool GetButtonDown(Tarnix::String* buttonName);
    static bool GetButtonUp(Tarnix::String* buttonName);
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static void ResetInputAxes();
    static Touch GetTouch(int32_t index);
    static bool GetAnyKeyDown();
    static Tarnix::String* GetInputString();
    static Vector3 GetMousePosition();
    static Vector2 GetMouseScrollDelta();
    static IMECompositionMode GetIMECompositionMode();
    static void SetIMECompositionMode(IMECompositionMode mode);
    static Tarnix::String* GetCompositionString();
    static Vector2 GetCompositionCursorPos();
    static void SetCompositionCursorPos(Vector2 position);
    static bool GetMousePresent();
    static int32_t GetTouchCount();
    static bool GetTouchSupported();
    static bool GetMultiTouchEnabled();
    // A new array on every read: this frame's touches, in the engine's order.
    static Tarnix::ArrayOf<Touch>* GetTouches();

    // The forwarders of the value-passing calls.
    static void GetTouch_Injected(int32_t index, Touch& result);
    static void get_mousePosition_Injected(Vector3& result);
    static void get_mouseScrollDelta_Injected(Vector2& result);
    static void get_compositionCursorPos_Injected(Vector2& result);
    static void set_compositionCursorPos_Injected(Vector2& value);
};

// The enums, the touch value and Input.
void RegisterInput(Tarnix::Image* coreModule);
} // namespace TrelmEngine
