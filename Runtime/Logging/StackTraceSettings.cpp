#include "Runtime/Logging/StackTraceSettings.h"

namespace
{
    const StackTraceLogType kDefaultSettings[kLogTypeCount] = {
        kStackTraceScriptOnly, kStackTraceScriptOnly, kStackTraceScriptOnly,
        kStackTraceNone, kStackTraceScriptOnly, kStackTraceScriptOnly
    };

    StackTraceLogType s_Forced[kLogTypeCount] = {
        kStackTraceNotForced, kStackTraceNotForced, kStackTraceNotForced,
        kStackTraceNotForced, kStackTraceNotForced, kStackTraceNotForced
    };
    StackTraceLogType s_Effective[kLogTypeCount] = {
        kStackTraceScriptOnly, kStackTraceScriptOnly, kStackTraceScriptOnly,
        kStackTraceNone, kStackTraceScriptOnly, kStackTraceScriptOnly
    };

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
    s_Effective[type] = s_Forced[type] != kStackTraceNotForced ? s_Forced[type] : setting;
}

void ForceStackTraceLogType(LogType type, StackTraceLogType setting)
{
    if (!IsValidType(type))
        return;
    s_Forced[type] = setting;
    if (setting != kStackTraceNotForced)
        s_Effective[type] = setting;
}

void ResetStackTraceLogTypes()
{
    for (int type = 0; type < kLogTypeCount; ++type)
    {
        s_Forced[type] = kStackTraceNotForced;
        s_Effective[type] = kDefaultSettings[type];
    }
}
