#pragma once
// The one record that describes every engine diagnostic, its log types and its mode bits.

#include <cstdint>

// Fields in this order; producers fill every one, and the texts stay valid for the call.
struct LogRecord
{
    const char* message;            // never null
    const char* exceptionClassName; // managed exception class for exception records, else ""
    const char* stackTrace;         // given to log callbacks; filled by LogDebugRecord
    const char* consoleStackTrace;  // appended to the console line; may be null
    int32_t errorNumber;            // 0 when none
    const char* file;               // source path or script file, "" when none
    int32_t line;
    int32_t mode;                   // LogMode bits
    int32_t instanceID;             // the engine object concerned, 0 when none
    int64_t identifier;             // passed through to callbacks; engine call sites pass 0
    bool forwardToCallbacks;        // false: log callbacks are not informed
};

enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypeDebug = 5, // printf_console output only
    kLogTypeCount = 6
};

// Mode bits and the values engine call sites pass.
namespace LogMode
{
    constexpr int32_t kError = 0x1;
    constexpr int32_t kAssert = 0x2;
    constexpr int32_t kLog = 0x4;
    constexpr int32_t kFatal = 0x10;
    constexpr int32_t kOutOfMemory = 0x8000;
    constexpr int32_t kScriptingWarning = 0x100;
    constexpr int32_t kWarning = 0x200;
    constexpr int32_t kException = 0x20000;
    constexpr int32_t kDontAttachStackTrace = 0x40000;
    constexpr int32_t kDirectToPrinter = 0x400000;

    // Either bit: always show file and line on the console.
    constexpr int32_t kShowLocationMask = 0x300;
    constexpr int32_t kErrorMask = 0x2951;
    constexpr int32_t kAssertMask = 0x200002;
    constexpr int32_t kWarningMask = 0x1280;

    constexpr int32_t kFatalError = kError | kFatal;                        // 0x11
    constexpr int32_t kOutOfMemoryError = kOutOfMemory | kFatalError;       // 0x8011
    constexpr int32_t kWarningNoStackTrace = kWarning | kDontAttachStackTrace; // 0x40200
    constexpr int32_t kErrorNoStackTrace = kError | kDontAttachStackTrace;     // 0x40001
    constexpr int32_t kLogNoStackTrace = kLog | kDontAttachStackTrace;         // 0x40004
}

// 0x20000 exception; else the error, assert and warning masks in that order; else log.
LogType LogModeToLogType(int32_t mode);
