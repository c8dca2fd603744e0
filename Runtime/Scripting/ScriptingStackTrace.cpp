/*
 * Turns script stack traces and exceptions into engine strings by calling utility methods taken
 * from the core table. A log message has its raw trace extracted, extended with file and line, and
 * then passed to PostprocessStackTrace for the display form. Exceptions take the same last step
 * after their message and trace have been fetched through out references. A missing method skips
 * its step, and output strings are otherwise left as they were.
 */
#include "Runtime/Scripting/ScriptingStackTrace.h"

#include "Platform/Tarnix/Exception.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/CoreTableSlots.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdio>

#define TRELM_LOG_SOURCE "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix"

const char* const kExceptionFileNotAvailable = "currently not available on tarnix";

namespace
{
    const int kModeNoStackTrace = 0x40000;
    const int kModeNoFileAndLine = 0x4000;
}

namespace Scripting
{
    void PostprocessStackTrace(const char* stackTrace, core::string& output)
    {
        ScriptingMethodPtr method = GetCoreTableSlots().postprocessStacktrace;
        if (method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        invocation.AddString(stackTrace);
        invocation.AddBoolean(true);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingStringPtr result = invocation.InvokeString(&exception);
        // Returning before the assignment keeps the caller's text; after an exception the result
        // is not used.
        if (exception != nullptr)
        {
            printf_console("Failed to postprocess stacktrace\n");
            return;
        }
        output = StringToCoreString(result);
    }

    void ExtractStackTraceForLogMessage(const core::string& message, core::string& displayTrace, core::string& fullTrace,
                                        int errorNumber, core::string& file, int* line, int mode, int instanceID)
    {
        (void)message;
        (void)errorNumber;
        (void)instanceID;
        // Both tests come before the script call: an unwanted trace costs nothing, and a thread
        // unknown to the runtime must not run script code.
        if ((mode & kModeNoStackTrace) != 0 || !IsCurrentThreadAttached())
            return;
        // From the core table, not by name: this runs for every log message.
        ScriptingMethodPtr extract = GetCoreTableSlots().extractStackTrace;
        if (extract == nullptr)
            return;
        // Directly, without an invocation record: nothing is logged for its exception.
        ScriptCallArguments none;
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = InvokeMethod(extract, nullptr, none, &exception, false);
        if (exception != nullptr)
        {
            printf_console("Failed to extract tarnix stacktrace from Log message\n");
            return;
        }
        fullTrace = StringToCoreString(reinterpret_cast<ScriptingStringPtr>(result));
        // An empty trace gets no file and line, and displayTrace is not touched.
        if (fullTrace.empty())
            return;
        if ((mode & kModeNoFileAndLine) == 0)
        {
            // "%s\n[%s line %d]"
            char lineText[16];
            // The longest 32-bit value, -2147483648, takes 11 characters and the terminating zero,
            // so 16 bytes are enough.
            snprintf(lineText, sizeof(lineText), "%d", *line);
            fullTrace += "\n[";
            fullTrace += file;
            fullTrace += " line ";
            fullTrace += lineText;
            fullTrace += "]";
        }
        // Runs on the extended text, so the display form contains the file and line too. If it
        // fails, fullTrace is already complete.
        PostprocessStackTrace(fullTrace.c_str(), displayTrace);
    }

    void ExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
    {
        // Both start as null and are filled through the out references; they stay null when the
        // extraction method is missing.
        ScriptingStringPtr message = nullptr;
        ScriptingStringPtr stackTrace = nullptr;
        if (ScriptingMethodPtr extract = GetCoreTableSlots().extractStringFromExceptionInternal)
        {
            ScriptingInvocation invocation(extract);
            invocation.AddObject(exception);
            invocation.AddOutReference(&message);
            invocation.AddOutReference(&stackTrace);
            ScriptingExceptionPtr thrown = nullptr;
            invocation.Invoke(&thrown);
            TRELM_ERROR_FAIL_COND(thrown != nullptr, "Couldn't extract exception string from exception (another exception of class '%s' was thrown while processing the stack trace)",
                GetClassName(GetObjectClass(thrown)));
        }
        // Without a message the caller's info.message keeps its value, whereas the fields below
        // are always overwritten once this point is reached.
        if (message != nullptr)
            info.message = StringToCoreString(message);
        core::string raw;
        if (stackTrace != nullptr)
            raw = StringToCoreString(stackTrace);
        // Starts empty because PostprocessStackTrace leaves its output alone on failure: the
        // processed trace is then empty while the raw one is still delivered.
        core::string processed;
        PostprocessStackTrace(raw.c_str(), processed);
        info.processedStackTrace = processed;
        info.stackTrace = raw;
        info.errorNumber = 0;
        info.file = kExceptionFileNotAvailable;
        info.line = -1;
    }
}
