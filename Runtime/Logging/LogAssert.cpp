#include "Runtime/Logging/LogAssert.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogPrinter.h"
#include "Runtime/Logging/StackTraceHooks.h"
#include "Runtime/Logging/StackTraceSettings.h"

#include <cstring>

#include <cstdarg>
#include <cstdio>

const char* const kStackTraceNotSupported = "Stacktrace is not supported on this platform.";

namespace
{
    StackTraceHooks s_StackTraceHooks;
}

void SetStackTraceHooks(const StackTraceHooks& hooks)
{
    s_StackTraceHooks = hooks;
}

const StackTraceHooks& GetStackTraceHooks()
{
    return s_StackTraceHooks;
}

LogType LogModeToLogType(int32_t mode)
{
    if (mode & LogMode::kException)
        return kLogTypeException;
    if (mode & LogMode::kErrorMask)
        return kLogTypeError;
    if (mode & LogMode::kAssertMask)
        return kLogTypeAssert;
    if (mode & LogMode::kWarningMask)
        return kLogTypeWarning;
    return kLogTypeLog;
}

void LogDebugRecord(const LogRecord& record)
{
    if (record.mode & LogMode::kDirectToPrinter)
    {
        PrintLogRecordToConsole(record);
        return;
    }

    LogRecord copy = record;
    // Per-thread scratch: logging does not touch the general heap in the common case.
    core::string consoleTrace(kMemTempAlloc);
    core::string callbackTrace(kMemTempAlloc);
    core::string file(kMemTempAlloc);
    LogType type = LogModeToLogType(record.mode);
    StackTraceLogType setting = GetStackTraceLogType(type);
    if (record.mode & LogMode::kDontAttachStackTrace)
        setting = kStackTraceNone;

    if (setting == kStackTraceScriptOnly)
    {
        if (auto* fill = s_StackTraceHooks.fillStackTrace)
        {
            file.assign(record.file);
            core::string message = core::string::CreateBorrowed(record.message, strlen(record.message));
            fill(message, callbackTrace, consoleTrace, record.errorNumber, file, &copy.line, record.mode, record.instanceID);
            copy.file = file.c_str();
        }
    }
    else if (setting == kStackTraceFull)
    {
        consoleTrace = core::string::CreateBorrowed(kStackTraceNotSupported, strlen(kStackTraceNotSupported));
        callbackTrace = consoleTrace;
    }
    copy.stackTrace = callbackTrace.c_str();
    copy.consoleStackTrace = consoleTrace.c_str();
    PrintLogRecordToConsole(copy);
}

void DebugStringToFile(const char* message, const char* file, int line, int mode, int instanceID)
{
    LogRecord record;
    record.message = message != nullptr ? message : "";
    record.exceptionClassName = "";
    record.stackTrace = "";
    record.consoleStackTrace = "";
    record.errorNumber = 0;
    record.file = file != nullptr ? file : "";
    record.line = line;
    record.mode = mode;
    record.instanceID = instanceID;
    record.identifier = 0;
    record.forwardToCallbacks = true;
    LogDebugRecord(record);
}

void LogMessageWithMode(const char* message, int32_t errorNumber, const char* file, int32_t line, int32_t mode, int32_t instanceID, int64_t identifier)
{
    LogRecord record;
    record.message = message != nullptr ? message : "";
    record.exceptionClassName = "";
    record.stackTrace = "";
    record.consoleStackTrace = "";
    record.errorNumber = errorNumber;
    record.file = file != nullptr ? file : "";
    record.line = line;
    record.mode = mode;
    record.instanceID = instanceID;
    record.identifier = identifier;
    record.forwardToCallbacks = true;
    LogDebugRecord(record);
}

void DebugStringToFileFormat(const char* file, int line, int mode, int instanceID, const char* format, ...)
{
    char message[4096];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (length < 0)
        message[0] = '\0';
    if (length < int(sizeof(message)))
    {
        va_end(again);
        DebugStringToFile(message, file, line, mode, instanceID);
        return;
    }
    // A longer text (a script's message through "%s") is logged whole, as DebugStringToFile would.
    core::string whole(kMemTempAlloc);
    whole.resize(size_t(length));
    if (whole.size() == size_t(length))
        vsnprintf(whole.data(), size_t(length) + 1, format, again);
    va_end(again);
    DebugStringToFile(whole.size() == size_t(length) ? whole.c_str() : message, file, line, mode, instanceID);
}
