#pragma once
// TrelmEngine.Application: the running player as scripts see it (quit, platform, paths,
// versions, URL opening, frame rate), and the life-cycle events the engine hands script code by
// method name: low memory, logged messages, the quit request that scripts may refuse, the quit,
// focus changes and the moment before rendering. Main thread, except the threaded log callback.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Engine/Core/Debug.h"

namespace Tarnix
{
class Image;
class String;
template<class T> class List;
}

namespace TrelmEngine
{
// The script runtime's delegate types of the application's callbacks.
class LowMemoryCallback : public Tarnix::MulticastDelegate // void()
{
    TARNIX_CLASS(LowMemoryCallback, Tarnix::MulticastDelegate)
};
class LogCallback : public Tarnix::MulticastDelegate // void(string message, string stackTrace, LogType type)
{
    TARNIX_CLASS(LogCallback, Tarnix::MulticastDelegate)
};
class FocusChangedCallback : public Tarnix::MulticastDelegate // void(bool focus)
{
    TARNIX_CLASS(FocusChangedCallback, Tarnix::MulticastDelegate)
};
class WantsToQuitCallback : public Tarnix::MulticastDelegate // bool()
{
    TARNIX_CLASS(WantsToQuitCallback, Tarnix::MulticastDelegate)
};
class QuittingCallback : public Tarnix::MulticastDelegate // void()
{
    TARNIX_CLASS(QuittingCallback, Tarnix::MulticastDelegate)
};
using BeforeRenderCallback = Events::TrelmAction<>;

// One entry of the before-render list.
struct OrderBlock
{
    TARNIX_VALUE_TYPE(OrderBlock)
    int32_t order;
    BeforeRenderCallback* callback;
};

// The before-render list: order blocks in ascending order, a new block after those of its order.
class BeforeRenderCallbacks : public Tarnix::Object
{
    TARNIX_CLASS(BeforeRenderCallbacks, Tarnix::Object)
public:
    static void Cctor();
    static void Register(int32_t order, BeforeRenderCallback* callback);
    // Removes every block of that callback.
    static void Unregister(BeforeRenderCallback* callback);
    // Under the list's lock (any thread may register), index by index while below the current
    // count: each block's callback. A callback's exception leaves the lock and goes on to the engine.
    static void Invoke();

    static inline Tarnix::List<OrderBlock>* s_OrderBlocks = nullptr;
};

class Application : public Tarnix::Object
{
    TARNIX_CLASS(Application, Tarnix::Object)
public:
    static void Quit(int32_t exitCode);
    static void Quit() { Quit(0); }
    static bool GetIsPlaying();
    static bool GetIsEditor() { return false; }
    static int32_t GetPlatform();
    static void SetRunInBackground(bool value);
    static Tarnix::String* GetDataPath();
    static Tarnix::String* GetPersistentDataPath();
    static Tarnix::String* GetTrelmVersion();
    static Tarnix::String* GetVersion();
    static Tarnix::String* GetCloudProjectId();
    static void OpenURL(Tarnix::String* url);
    static void SetTargetFrameRate(int32_t framesPerSecond);

    // Registration of the six callbacks (delegate combination and removal).
    static void AddLowMemory(LowMemoryCallback* handler);
    static void RemoveLowMemory(LowMemoryCallback* handler);
    static void AddLogMessageReceived(LogCallback* handler);
    static void RemoveLogMessageReceived(LogCallback* handler);
    static void AddLogMessageReceivedThreaded(LogCallback* handler);
    static void RemoveLogMessageReceivedThreaded(LogCallback* handler);
    static void AddFocusChanged(FocusChangedCallback* handler);
    static void RemoveFocusChanged(FocusChangedCallback* handler);
    static void AddWantsToQuit(WantsToQuitCallback* handler);
    static void RemoveWantsToQuit(WantsToQuitCallback* handler);
    static void AddQuitting(QuittingCallback* handler);
    static void RemoveQuitting(QuittingCallback* handler);

    // Called by the engine by name. What a callback raises goes on to the engine, except in the
    // quit request, where a member's exception is logged and counts as consent.
    static void CallLowMemory();
    // On the main thread the main-thread callback first; the threaded callback every time.
    static void CallLogCallback(Tarnix::String* message, Tarnix::String* stackTrace, LogType type, bool invokedOnMainThread);
    // Member by member in registration order; the first false stops and answers false.
    static bool Internal_ApplicationWantsToQuit();
    static void Internal_ApplicationQuit();
    static void InvokeOnBeforeRender();
    static void InvokeFocusChanged(bool focus);

    static inline LowMemoryCallback* s_LowMemory = nullptr;
    static inline LogCallback* s_LogCallbackHandler = nullptr;
    static inline LogCallback* s_LogCallbackHandlerThreaded = nullptr;
    static inline FocusChangedCallback* s_FocusChanged = nullptr;
    static inline WantsToQuitCallback* s_WantsToQuit = nullptr;
    static inline QuittingCallback* s_Quitting = nullptr;
};

// Scripts' lock state of the cursor; the engine defines the values.
enum class CursorLockMode : int32_t
{
    None = 0,
    Locked = 1,
    Confined = 2,
};
TARNIX_ENUM(CursorLockMode)

class Cursor : public Tarnix::Object
{
    TARNIX_CLASS(Cursor, Tarnix::Object)
public:
    // Always visible on this platform; the setter is ignored.
    static bool GetVisible();
    static void SetVisible(bool visible);
    static CursorLockMode GetLockState();
    static void SetLockState(CursorLockMode mode);
};

// Application and its delegate types, the before-render list and Cursor.
void RegisterApplication(Tarnix::Image* coreModule);
} // namespace TrelmEngine
