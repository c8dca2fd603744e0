/*
 * Keeps two tables indexed by log type, the forced settings and the effective ones. Readers get
 * the effective table; a setter consults the forced table first, so a forced type ignores ordinary
 * changes.
 */
#include "Runtime/Logging/StackTraceSettings.h"

#include <array>

namespace
{
    using Settings = std::array<StackTraceLogType, kLogTypeCount>;

    constexpr Settings kDefaultSettings = {
        kStackTraceScriptOnly, kStackTraceScriptOnly, kStackTraceScriptOnly,
        kStackTraceNone, kStackTraceScriptOnly, kStackTraceScriptOnly
    };
    constexpr Settings kNoneForced = {
        kStackTraceNotForced, kStackTraceNotForced, kStackTraceNotForced,
        kStackTraceNotForced, kStackTraceNotForced, kStackTraceNotForced
    };

    // Constant-initialised: static constructors may already log.
    constinit Settings s_Forced = kNoneForced;
    constinit Settings s_Effective = kDefaultSettings;

    // Guards the array index, since callers may cast any integer to LogType.
    bool IsValidType(LogType type) { return type >= 0 && type < kLogTypeCount; }
}

StackTraceLogType GetStackTraceLogType(LogType type)
{
    return IsValidType(type) ? s_Effective[type] : kStackTraceNone;
}

StackTraceLogType GetForcedStackTraceLogType(LogType type)
{
    return IsValidType(type) ? s_Forced[type] : kStackTraceNotForced;
}

void SetStackTraceLogTypeAll(StackTraceLogType setting)
{
    for (int type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogType(static_cast<LogType>(type), setting);
}

void SetStackTraceLogType(LogType type, StackTraceLogType setting)
{
    if (!IsValidType(type))
        return;
    // A setting refused by a force is not remembered. Force a type to Full, set it to None, lift
    // the force: it stays Full until the next set.
    s_Effective[type] = s_Forced[type] != kStackTraceNotForced ? s_Forced[type] : setting;
}

void ForceStackTraceLogType(LogType type, StackTraceLogType setting)
{
    if (!IsValidType(type))
        return;
    s_Forced[type] = setting;
    // Lifting a force leaves the effective value alone.
    if (setting != kStackTraceNotForced)
        s_Effective[type] = setting;
}

void ResetStackTraceLogTypes()
{
    s_Forced = kNoneForced;
    s_Effective = kDefaultSettings;
}
