#include "Player/Export/Time/TimeExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
    // Script code may run where no time manager was loaded (a tool, a test, before start-up).
    TimeManager& RequireTimeManager()
    {
        TimeManager* time = GetTimeManagerPtr();
        if (time == nullptr)
            Scripting::RaiseTrelmException("TrelmEngine.Time is not available: the time manager is not loaded.");
        return *time;
    }

    // Doubles narrow to the nearest float.
    float Bind_Time_get_time() { return static_cast<float>(RequireTimeManager().GetCurTime()); }
    float Bind_Time_get_deltaTime() { return RequireTimeManager().GetDeltaTime(); }
    float Bind_Time_get_fixedTime() { return static_cast<float>(RequireTimeManager().GetFixedTime()); }
    float Bind_Time_get_unscaledTime() { return static_cast<float>(RequireTimeManager().GetUnscaledTime()); }
    float Bind_Time_get_unscaledDeltaTime() { return RequireTimeManager().GetUnscaledDeltaTime(); }
    float Bind_Time_get_fixedDeltaTime() { return RequireTimeManager().GetFixedDeltaTime(); }
    float Bind_Time_get_maximumDeltaTime() { return RequireTimeManager().GetMaximumDeltaTime(); }
    float Bind_Time_get_smoothDeltaTime() { return RequireTimeManager().GetSmoothDeltaTime(); }
    float Bind_Time_get_timeScale() { return RequireTimeManager().GetTimeScale(); }
    // A negative or non-finite scale is logged by the manager, which keeps the old one.
    void Bind_Time_set_timeScale(float value) { RequireTimeManager().SetTimeScale(value); }
    int32_t Bind_Time_get_frameCount() { return RequireTimeManager().GetFrameCount(); }
    float Bind_Time_get_realtimeSinceStartup() { return static_cast<float>(RequireTimeManager().GetRealtimeSinceStartup()); }

    const InternalCallBinding kTimeBindings[] = {
        {"TrelmEngine.Time::get_time()", BindingFunction(&Bind_Time_get_time)},
        {"TrelmEngine.Time::get_deltaTime()", BindingFunction(&Bind_Time_get_deltaTime)},
        {"TrelmEngine.Time::get_fixedTime()", BindingFunction(&Bind_Time_get_fixedTime)},
        {"TrelmEngine.Time::get_unscaledTime()", BindingFunction(&Bind_Time_get_unscaledTime)},
        {"TrelmEngine.Time::get_unscaledDeltaTime()", BindingFunction(&Bind_Time_get_unscaledDeltaTime)},
        {"TrelmEngine.Time::get_fixedDeltaTime()", BindingFunction(&Bind_Time_get_fixedDeltaTime)},
        {"TrelmEngine.Time::get_maximumDeltaTime()", BindingFunction(&Bind_Time_get_maximumDeltaTime)},
        {"TrelmEngine.Time::get_smoothDeltaTime()", BindingFunction(&Bind_Time_get_smoothDeltaTime)},
        {"TrelmEngine.Time::get_timeScale()", BindingFunction(&Bind_Time_get_timeScale)},
        {"TrelmEngine.Time::set_timeScale(System.Single)", BindingFunction(&Bind_Time_set_timeScale)},
        {"TrelmEngine.Time::get_frameCount()", BindingFunction(&Bind_Time_get_frameCount)},
        {"TrelmEngine.Time::get_realtimeSinceStartup()", BindingFunction(&Bind_Time_get_realtimeSinceStartup)},
    };

    const InternalCallBindingTable kTimeBindingTable = {"Runtime/Export/Time/TimeExport", kTimeBindings, sizeof(kTimeBindings) / sizeof(kTimeBindings[0])};
}

const InternalCallBindingTable& GetTimeBindings()
{
    return kTimeBindingTable;
}
