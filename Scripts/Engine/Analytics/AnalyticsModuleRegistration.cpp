/*
 * Registers the script classes of the analytics module in the image it is given: the generic
 * action instances first, then session info, custom events, the analytics reports, remote settings
 * and the advertising settings, each through its own registration function.
 */
#include "Scripts/Engine/Analytics/AnalyticsModuleRegistration.h"

#include "Platform/Tarnix/ActionImpl.h"
#include "Scripts/Engine/Analytics/Analytics.h"
#include "Scripts/Engine/Analytics/AnalyticsSessionInfo.h"
#include "Scripts/Engine/Analytics/CustomEventData.h"
#include "Scripts/Engine/Analytics/RemoteSettings.h"
#include "Scripts/Engine/Analytics/TrelmAdsSettings.h"

namespace TrelmEngine
{
void RegisterTrelmAnalyticsModule(Tarnix::Image* module)
{
    // The events' generic instances before the classes whose members name them.
    Tarnix::ActionOf<bool>::StaticClass();
    Tarnix::ActionOf<bool, bool, int32_t>::StaticClass();
    Analytics::RegisterAnalyticsSessionInfo(module);
    Analytics::RegisterCustomEventData(module);
    Analytics::RegisterAnalytics(module);
    RegisterRemoteSettings(module);
    Advertisements::RegisterTrelmAdsSettings(module);
}
} // namespace TrelmEngine
