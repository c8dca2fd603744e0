#pragma once
// The global log callbacks: told of every record the printer handles at nesting depth 1 (unless
// the record opts out), on the thread that logs, with whether that is the main thread.
// Registration and invocation are thread-safe. Invocations are serialised by a recursive lock,
// so a callback may log, register or unregister (itself included), and once Unregister returns
// on any thread the callback is no longer running and will not be called again.
// A callback must therefore not wait for another thread that logs.

#include "Runtime/Logging/LogRecord.h"

typedef void (*LogCallback)(const LogRecord& record, LogType type, bool isMainThread);
typedef void (*LogCallbackWithUserData)(const void* userData, const LogRecord& record, LogType type, bool isMainThread);

// A full list (128) logs "Callback registration failed. Increase kMaxCallback." and drops it.
void RegisterLogCallback(LogCallback callback);
void RegisterLogCallback(LogCallbackWithUserData callback, const void* userData);
void UnregisterLogCallback(LogCallback callback);
void UnregisterLogCallback(LogCallbackWithUserData callback, const void* userData);

// The printer's step: every log callback, in registration order.
void InvokeLogCallbacks(const LogRecord& record, LogType type, bool isMainThread);
