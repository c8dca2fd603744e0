#pragma once
// TrelmEngine.GUIUtility: the script half of a GUI pass (the entry points the engine calls by
// name around each behaviour's OnGUI: BeginGUI, EndGUI, EndGUIFromException, the capture and
// change notifications), the native GUI state (control IDs, hot and keyboard control, depth,
// pixels per point) and the running-pass check. TrelmEngine.GUIControlStateStore keeps one state
// object per control ID; TrelmEngine.GUIExitException is the exit that is never logged. Main
// thread; statics unguarded.
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/Rect.h"

namespace Tarnix
{
class Image;
class MulticastDelegate;
class String;
class TypeObject;
template<class K, class V>
class Dictionary;
}

namespace TrelmEngine
{
class GUISkin;

// What a control asks for with its ID: 1 can hold keyboard focus, 2 cannot.
enum FocusTypeCode : int32_t
{
    kFocusKeyboard = 1,
    kFocusPassive = 2,
};

class GUIExitException : public Tarnix::Exception
{
    TARNIX_CLASS(GUIExitException, Tarnix::Exception)
};

class GUIUtility : public Tarnix::Object
{
    TARNIX_CLASS(GUIUtility, Tarnix::Object)
public:
    // --- called by the engine by name ---
    // Layout kind 0 records no layout.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layoutKind);
    // Arranges the layout after a layout event (kind 1 the screen, 2 the whole screen),
    // re-selects the owner's layout record and clears the temporary contents; the native pass
    // is left in every case, also when a step raised.
    static void EndGUI(int32_t layoutKind);
    // Leaves the pass; true when the exception was the GUI's own exit (not to be logged).
    static bool EndGUIFromException(Tarnix::Exception* exception);
    static bool EndContainerGUIFromException(Tarnix::Exception* exception);
    static bool ProcessEvent(int32_t instanceID, void* nativeEventPtr);
    static void TakeCapture();
    static void RemoveCapture();
    static void MarkGUIChanged();

    // --- the native GUI state ---
    static float GetPixelsPerPoint();
    static int32_t GetGUIDepth();
    static void SetTextFieldInput(bool value);
    static Tarnix::String* GetSystemCopyBuffer();
    static void SetSystemCopyBuffer(Tarnix::String* value);
    static int32_t GetHotControl();
    static void SetHotControl(int32_t value);
    static int32_t GetKeyboardControl();
    static void SetKeyboardControl(int32_t value);
    static int32_t GetControlID(int32_t focus);
    static int32_t GetControlID(int32_t hint, int32_t focus);
    static int32_t GetControlID(int32_t focus, Rect rect);
    static int32_t GetControlID(int32_t hint, int32_t focus, Rect rect);
    static Tarnix::Object* Internal_GetDefaultSkin(int32_t skinMode);
    static void Internal_ExitGUI();

    // Raises ArgumentException outside a GUI pass (depth 0 or below).
    static void RequireInsideGUI();
    // The engine's default skin for the pass's skin mode; when the engine has none (or it is not
    // a GUISkin), the fallback skin of the style defaults, made once.
    static GUISkin* DefaultSkin();
    static Tarnix::Object* GetStateObject(Tarnix::TypeObject* type, int32_t controlID);
    static void ResetFrameState();
    // A GUIExitException, also inside reflection's wrappers.
    static bool IsExitException(Tarnix::Exception* exception);
    static void SetExiting(bool value) { s_Exiting = value; }

    static inline int32_t s_SkinMode = 0;
    static inline int32_t s_OwnerID = 0;
    static inline bool s_Exiting = false;
    static inline Tarnix::MulticastDelegate* s_CaptureTakenHook = nullptr;
    static inline Tarnix::MulticastDelegate* s_CaptureReleasedHook = nullptr;
    static inline Tarnix::MulticastDelegate* s_ProcessEventHook = nullptr;
    static inline Tarnix::MulticastDelegate* s_ContainerExceptionHook = nullptr;
    static inline Tarnix::MulticastDelegate* s_ChangedHook = nullptr;
    static inline GUISkin* s_FallbackSkin = nullptr;
    static inline bool s_EngineSkinMissing = false;
};

class GUIControlStateStore : public Tarnix::Object
{
    TARNIX_CLASS(GUIControlStateStore, Tarnix::Object)
public:
    // The stored object when its class is exactly the type's; otherwise a new one, replacing it.
    static Tarnix::Object* GetStateObject(Tarnix::TypeObject* type, int32_t controlID);

    static inline Tarnix::Dictionary<int32_t, Tarnix::Object*>* s_StateCache = nullptr;
};

void RegisterGUIUtility(Tarnix::Image* module);
} // namespace TrelmEngine
