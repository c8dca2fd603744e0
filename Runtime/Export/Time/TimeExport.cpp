/*
 * Exposes the time manager to scripts as the static properties of TrelmEngine.Time. Each small
 * function forwards to the manager on every call and caches nothing; the table pairs it with its
 * script signature, and GetTimeBindings hands that table out.
 */
#include "Runtime/Export/Time/TimeExport.h"

#include "Runtime/Export/InternalCallBindings.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
    // Doubles narrow to the nearest float.
    float Bind_Time_get_time() { return static_cast<float>(GetTimeManager().GetCurTime()); }
    float Bind_Time_get_deltaTime() { return GetTimeManager().GetDeltaTime(); }
    // Float steps widen as the clock grows: from 16384 seconds on, neighbouring values lie 1/512
    // second apart, and from 131072 seconds (about a day and a half) 1/64.
    float Bind_Time_get_fixedTime() { return static_cast<float>(GetTimeManager().GetFixedTime()); }
    float Bind_Time_get_unscaledTime() { return static_cast<float>(GetTimeManager().GetUnscaledTime()); }
    float Bind_Time_get_unscaledDeltaTime() { return GetTimeManager().GetUnscaledDeltaTime(); }
    float Bind_Time_get_fixedDeltaTime() { return GetTimeManager().GetFixedDeltaTime(); }
    float Bind_Time_get_maximumDeltaTime() { return GetTimeManager().GetMaximumDeltaTime(); }
    float Bind_Time_get_smoothDeltaTime() { return GetTimeManager().GetSmoothDeltaTime(); }
    float Bind_Time_get_timeScale() { return GetTimeManager().GetTimeScale(); }
    // A negative or non-finite scale is logged by the manager, which keeps the old one.
    void Bind_Time_set_timeScale(float value) { GetTimeManager().SetTimeScale(value); }
    int32_t Bind_Time_get_frameCount() { return GetTimeManager().GetFrameCount(); }
    // Narrowed like the other clocks, so after a long run two readings taken close together can
    // come out equal.
    float Bind_Time_get_realtimeSinceStartup() { return static_cast<float>(GetTimeManager().GetRealtimeSinceStartup()); }

    // A signature spells out its parameter types, so the setter ends in (System.Single) while the
    // getters have empty parentheses. A row's signature and function must agree in parameters and
    // result.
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

    // The count comes from the array's size, 12 rows at present, so a new row needs no other
    // change.
    const InternalCallBindingTable kTimeBindingTable = {"Runtime/Export/Time/TimeExport", kTimeBindings, sizeof(kTimeBindings) / sizeof(kTimeBindings[0])};
}

// The table has static storage, so the reference stays valid while the program runs.
const InternalCallBindingTable& GetTimeBindings()
{
    return kTimeBindingTable;
}
