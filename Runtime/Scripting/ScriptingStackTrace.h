#pragma once
// Script stack traces and exception text, produced by the script layer's own StackTraceUtility
// (its methods come from the core table; a missing one switches its step off). Threads not
// attached to the runtime get no script trace.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

// The source file of every extracted exception: the runtime has no script file positions.
extern const char* const kExceptionFileNotAvailable; // "currently not available on tarnix"

struct ScriptingExceptionInfo
{
    core::string message;
    core::string processedStackTrace;
    core::string stackTrace;
    int32_t errorNumber = 0;
    core::string file;
    int32_t line = 0;
};

namespace Scripting
{
    // The script layer's display form of a raw trace into output; output is left as it was
    // when the method is missing or throws.
    void PostprocessStackTrace(const char* stackTrace, core::string& output);
    // The log entry's stack-trace hook (StackTraceHooks): the script trace of the logging
    // thread into fullTrace ("%s\n[%s line %d]" with file and line unless mode has 0x4000),
    // its display form into displayTrace. Nothing for mode 0x40000 or unattached threads.
    void ExtractStackTraceForLogMessage(const core::string& message, core::string& displayTrace, core::string& fullTrace,
                                        int errorNumber, core::string& file, int* line, int mode, int instanceID);
    // Message and traces of a script exception, with error number 0, the fixed file and line -1.
    void ExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info);
}
