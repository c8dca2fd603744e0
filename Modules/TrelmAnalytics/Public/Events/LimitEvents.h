#pragma once
// The hourly limit's events: "eventLimitReached" ("customLimitReached" for custom events) with
// the limit, the milliseconds elapsed in the hour window when it was reached (as
// "time_remaining_in_msec") and those left (as "limit_reached_in_msec"), and
// "eventLimitResumed" ("customLimitResumed") with the count dropped meanwhile. "name" only when
// not empty. Plain flags.
#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"

namespace TrelmEngine::Analytics
{
    class EventLimitReachedEvent : public BaseAnalyticsEvent
    {
    public:
        EventLimitReachedEvent(bool custom, uint32_t limit, uint64_t elapsedMs, uint64_t remainingMs, const core::string& name);
        void WriteFields(JSONWrite& writer) override;

    private:
        uint32_t m_Limit;
        uint64_t m_ElapsedMs;
        uint64_t m_RemainingMs;
        core::string m_LimitName;
    };

    class EventLimitResumedEvent : public BaseAnalyticsEvent
    {
    public:
        EventLimitResumedEvent(bool custom, uint32_t dropped, const core::string& name);
        void WriteFields(JSONWrite& writer) override;

    private:
        uint32_t m_Dropped;
        core::string m_LimitName;
    };
}
