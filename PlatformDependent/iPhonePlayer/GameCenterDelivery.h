#pragma once
// How the Game Center back end reaches the script class GameCenterPlatform (found by name in
// "TrelmEngine.GameCenterModule.dll"): at once (InvokeGameCenterPlatform, main thread) or as a
// queued answer, one per pump call (QueueGameCenterCallback, any thread). GameKit's completions
// arrive on its own thread; their work runs on the main thread (RunGameCenterStep: at once there,
// else queued ahead of the answers), so script code and the back end's state are touched by the
// main thread only, and a request's data still reaches scripts before its answer.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ScriptCallArguments;

namespace GameCenter
{
// A script object kept alive while native work refers to it (a strong handle, any thread).
class ScriptPin
{
public:
    explicit ScriptPin(ScriptingObjectPtr object) { m_Handle.AcquireStrong(object); }
    ~ScriptPin() { m_Handle.ReleaseAndClear(); }
    ScriptPin(const ScriptPin&) = delete;
    ScriptPin& operator=(const ScriptPin&) = delete;
    ScriptingObjectPtr Get() const { return m_Handle.GetTarget(); }

private:
    ScriptingGCHandle m_Handle;
};
typedef std::shared_ptr<ScriptPin> CallbackPin;
inline CallbackPin PinCallback(ScriptingObjectPtr callback) { return std::make_shared<ScriptPin>(callback); }

// Any thread: step on the main thread, at once when called there.
void RunGameCenterStep(std::function<void()> step);

// Main thread: the static method of GameCenterPlatform by name with the arguments; a script
// exception is logged and goes no further.
void InvokeGameCenterPlatform(const char* method, ScriptCallArguments& arguments);
void InvokeGameCenterPlatform(const char* method, int32_t value);
void InvokeGameCenterPlatform(const char* method, int32_t value, const std::optional<std::string>& text);
void InvokeGameCenterPlatform(const char* method, void* record, int32_t index);
void InvokeGameCenterPlatform(const char* method, ScriptingObjectPtr object, int32_t index);
void InvokeGameCenterPlatform(const char* method, ScriptingObjectPtr object, ScriptingArrayPtr array);
// Main thread: an instance method of the object by name; false when the object has none.
bool InvokeScriptMethod(ScriptingObjectPtr target, const char* method, ScriptCallArguments& arguments);

// Any thread: answers, each delivered by a later pump call. The callback comes first when there
// is one; after runs once the answer was delivered (or failed).
void QueueGameCenterCallback(const char* method, int32_t value);
void QueueGameCenterCallback(const char* method, int32_t value, const std::optional<std::string>& text);
void QueueGameCenterCallback(const char* method, const CallbackPin& callback);
void QueueGameCenterCallback(const char* method, const CallbackPin& callback, int32_t value, std::function<void()> after = {});

// A string into a record that may lie in a script array (through the collector's barrier).
void StoreScriptString(ScriptingStringPtr* slot, ScriptingStringPtr text);

// A class slot of the Game Center table (GameCenterScriptingClassSlot), or null (logged once)
// when the image lacks it.
ScriptingClassPtr GameCenterScriptClass(size_t slot);
} // namespace GameCenter
