#pragma once
// Per log type: how records get their stack trace. Process-wide, changed during start-up
// (command line) and when the player settings load; plain stores.

#include "Runtime/Logging/LogRecord.h"

enum StackTraceLogType
{
    kStackTraceNone = 0,
    kStackTraceScriptOnly = 1,
    kStackTraceFull = 2,
    kStackTraceNotForced = -1
};

// Effective settings start as ScriptOnly for every type but Log (None); nothing is forced.
StackTraceLogType GetStackTraceLogType(LogType type);
StackTraceLogType GetForcedStackTraceLogType(LogType type);

// Every type takes the setting unless it is forced.
void SetStackTraceLogTypeAll(StackTraceLogType setting);
// The type takes the setting unless it is forced.
void SetStackTraceLogType(LogType type, StackTraceLogType setting);
// Forces the type (kStackTraceNotForced lifts the force, keeping the effective value).
void ForceStackTraceLogType(LogType type, StackTraceLogType setting);
// Back to the start values, forced settings included (tests).
void ResetStackTraceLogTypes();
