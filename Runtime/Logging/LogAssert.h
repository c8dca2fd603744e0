#pragma once
// The one entry for log records, and the conveniences engine call sites use to build one.
// Any thread.

#include "Runtime/Logging/LogRecord.h"

// Classifies the record, gives it its stack traces by the per-type settings and prints it.
void LogDebugRecord(const LogRecord& record);

// A record with file, line, mode and instance ID, informing the log callbacks.
// file is the reporting source's tag, e.g. "Runtime/Allocator/MemoryManager".
void DebugStringToFile(const char* message, const char* file, int line, int mode, int instanceID = 0);
// The same with a printf-style message (the tiers of LogTiers.h call it).
void DebugStringToFileFormat(const char* file, int line, int mode, int instanceID, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// A record of mode and error number with empty auxiliary texts (no exception class, no stack
// traces), informing the log callbacks.
void LogMessageWithMode(const char* message, int32_t errorNumber, const char* file, int32_t line, int32_t mode, int32_t instanceID, int64_t identifier);

// The fixed trace of "Full" stack-trace records: native stack walking is not available.
extern const char* const kStackTraceNotSupported;

// Programmer errors: a failed check logs an assert record (mode 0x2) with the source file and
// line, and execution carries on; the engine core does not throw.
#define TRELM_ASSERT_MSG(condition, message) \
    do { if (!(condition)) DebugStringToFile((message), __FILE__, __LINE__, LogMode::kAssert); } while (0)
#define TRELM_ASSERT(condition) TRELM_ASSERT_MSG(condition, "Assertion failed: " #condition)
