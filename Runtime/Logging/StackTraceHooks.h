#pragma once
// What a log record asks of the scripting runtime above: for records whose log type is set to
// ScriptOnly, the trace given to log callbacks and the trace appended to the console line (the
// managed stack), maybe with file and line moved to the script location. The script manager
// installs it at start-up and removes it at shut-down (plain store).

#include "Runtime/Core/Containers/StringFwd.h"

struct StackTraceHooks
{
    void (*fillStackTrace)(const core::string& message, core::string& stackTrace, core::string& consoleStackTrace, int errorNumber,
                           core::string& file, int* line, int mode, int instanceID) = nullptr;
};

void SetStackTraceHooks(const StackTraceHooks& hooks);
const StackTraceHooks& GetStackTraceHooks();
