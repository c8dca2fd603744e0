#include "Runtime/Logging/LogAssert.h"

#include "Runtime/Logging/LogPrinter.h"
#include "Runtime/Logging/StackTraceSettings.h"

#include <cstdarg>
#include <cstdio>

const char* const kStackTraceNotSupported = "Stacktrace is not supported on this platform.";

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
    const char* trace = "";
    LogType type = LogModeToLogType(record.mode);
    StackTraceLogType setting = GetStackTraceLogType(type);
    if (!(record.mode & LogMode::kDontAttachStackTrace) && setting == kStackTraceFull)
        trace = kStackTraceNotSupported;
    copy.stackTrace = trace;
    copy.consoleStackTrace = trace;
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

void DebugStringToFileFormat(const char* file, int line, int mode, int instanceID, const char* format, ...)
{
    char message[4096];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (length < 0)
        message[0] = '\0';
    DebugStringToFile(message, file, line, mode, instanceID);
}
