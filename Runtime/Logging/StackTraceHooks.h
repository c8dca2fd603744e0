#pragma once
// The scripting runtime's stack-trace hook. LogDebugRecord calls it for records whose log type
// is set to ScriptOnly: it fills the trace given to log callbacks and the trace appended to the
// console line with the managed stack, and may move file and line to the script location.
// Installed and cleared during start-up (plain store).

#include "Runtime/Core/Containers/StringFwd.h"

typedef void (*StackTraceHook)(const core::string& message, core::string& stackTrace, core::string& consoleStackTrace,
    int errorNumber, core::string& file, int* line, int mode, int instanceID);

// Null clears the hook.
void SetStackTraceHook(StackTraceHook hook);
StackTraceHook GetStackTraceHook();
