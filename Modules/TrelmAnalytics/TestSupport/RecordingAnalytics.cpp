#include "Modules/TrelmAnalytics/TestSupport/RecordingAnalytics.h"

#include "Modules/TrelmAnalytics/Public/AnalyticsEventParams.h"
#include "Runtime/Core/Containers/String.h"

bool RecordingAnalytics::SendEventWithParams(const char* name, const AnalyticsEventParams& payload)
{
    core::string json(kMemTempAlloc);
    payload.GetWriter().OutputToString(json, false);
    events.push_back(std::string(name) + " " + json.c_str());
    if (onEvent)
        onEvent(name);
    return true;
}
