#include "Modules/TrelmAnalytics/Public/Events/LimitEvents.h"

namespace TrelmEngine::Analytics
{
    EventLimitReachedEvent::EventLimitReachedEvent(bool custom, uint32_t limit, uint64_t elapsedMs, uint64_t remainingMs, const core::string& name)
        : BaseAnalyticsEvent(custom ? "customLimitReached" : "eventLimitReached", kEventFlagsPlain)
        , m_Limit(limit)
        , m_ElapsedMs(elapsedMs)
        , m_RemainingMs(remainingMs)
        , m_LimitName(name)
    {
    }

    void EventLimitReachedEvent::WriteFields(JSONWrite& writer)
    {
        WriteTimes(writer);
        writer.Transfer(m_Limit, "limit");
        writer.Transfer(m_ElapsedMs, "time_remaining_in_msec");
        writer.Transfer(m_RemainingMs, "limit_reached_in_msec");
        if (!m_LimitName.empty())
            writer.Transfer(m_LimitName, "name");
    }

    EventLimitResumedEvent::EventLimitResumedEvent(bool custom, uint32_t dropped, const core::string& name)
        : BaseAnalyticsEvent(custom ? "customLimitResumed" : "eventLimitResumed", kEventFlagsPlain)
        , m_Dropped(dropped)
        , m_LimitName(name)
    {
    }

    void EventLimitResumedEvent::WriteFields(JSONWrite& writer)
    {
        WriteTimes(writer);
        writer.Transfer(m_Dropped, "dropped_events");
        if (!m_LimitName.empty())
            writer.Transfer(m_LimitName, "name");
    }
}
