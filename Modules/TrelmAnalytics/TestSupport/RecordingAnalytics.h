#pragma once
// An analytics interface for tests: each event kept as "<name> <payload JSON>"; registrations and
// API-usage reports answer false.

#include "Runtime/Interfaces/IAnalytics.h"

#include <functional>
#include <string>
#include <vector>

class RecordingAnalytics : public IAnalytics
{
public:
    bool ReportApiUsage(const char*) override { return false; }
    bool SendEventWithParams(const char* name, const AnalyticsEventParams& payload, int, const char*) override { return SendEventWithParams(name, payload); }
    bool SendEventWithParams(const char* name, const AnalyticsEventParams& payload) override;
    bool RegisterEvent(const char*, int, int, const char*, int, const char*, const char*) override { return false; }

    std::vector<std::string> events;
    // Told each event's name once it is kept (null: nothing).
    std::function<void(const char* name)> onEvent;
};
