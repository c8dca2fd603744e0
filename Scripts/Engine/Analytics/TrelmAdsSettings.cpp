/*
 * Gives scripts read-only access to the advertising settings by forwarding each getter to the
 * engine. Nothing is cached here, so each call returns what the engine answers at that moment, and
 * there is no state to set up beyond registering the class.
 */
#include "Scripts/Engine/Analytics/TrelmAdsSettings.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine::Advertisements
{
namespace
{
Tarnix::InternalCallSite<bool()> s_GetEnabled("TrelmEngine.Advertisements.TrelmAdsSettings::get_enabled()");
Tarnix::InternalCallSite<bool()> s_GetInitializeOnStartup("TrelmEngine.Advertisements.TrelmAdsSettings::get_initializeOnStartup()");
Tarnix::InternalCallSite<bool()> s_GetTestMode("TrelmEngine.Advertisements.TrelmAdsSettings::get_testMode()");
// The script signature names the RuntimePlatform enumeration while the C++ side passes it as a
// plain int32_t.
Tarnix::InternalCallSite<Tarnix::String*(int32_t)> s_GetGameId("TrelmEngine.Advertisements.TrelmAdsSettings::GetGameId(TrelmEngine.RuntimePlatform)");
} // namespace

bool TrelmAdsSettings::GetEnabled() { return s_GetEnabled(); }
bool TrelmAdsSettings::GetInitializeOnStartup() { return s_GetInitializeOnStartup(); }
bool TrelmAdsSettings::GetTestMode() { return s_GetTestMode(); }
Tarnix::String* TrelmAdsSettings::GetGameId(int32_t platform) { return s_GetGameId(platform); }

// The three flags are registered under get_ names with the accessor attributes, so they act as
// properties; GetGameId takes an argument and stays an ordinary method. No setter is registered.
void RegisterTrelmAdsSettings(Tarnix::Image* module)
{
    using namespace RegistrationHelpers;
    Tarnix::ClassBuilder<TrelmAdsSettings>(module, "TrelmEngine.Advertisements", "TrelmAdsSettings", kStaticClass)
        .Method("get_enabled", &TrelmAdsSettings::GetEnabled, kAccessor)
        .Method("get_initializeOnStartup", &TrelmAdsSettings::GetInitializeOnStartup, kAccessor)
        .Method("get_testMode", &TrelmAdsSettings::GetTestMode, kAccessor)
        .Method("GetGameId", &TrelmAdsSettings::GetGameId);
}
} // namespace TrelmEngine::Advertisements
