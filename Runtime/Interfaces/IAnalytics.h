#pragma once
// The analytics module's interface as other modules see it (continuous events, performance
// reporting, VR and XR). The analytics module implements it and stores it with SetIAnalytics.
// Every operation is refused (false) while analytics are off.

class AnalyticsEventParams;

class IAnalytics
{
public:
    virtual bool ReportApiUsage(const char* apiName) = 0;
    virtual bool SendEventWithParams(const char* name, const AnalyticsEventParams& params, int version, const char* prefix) = 0;
    // Version 1, prefix "analytics"; the form IAnalyticsForwardEvent uses.
    virtual bool SendEventWithParams(const char* name, const AnalyticsEventParams& params) = 0;
    virtual bool RegisterEvent(const char* name, int maxEventPerHour, int maxItems, const char* key, int version, const char* prefix, const char* metadata) = 0;

protected:
    ~IAnalytics() = default;
};
