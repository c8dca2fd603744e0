#pragma once
// TrelmEngine.Advertisements.TrelmAdsSettings: the project's advertising settings as the
// connected-service settings hold them (all off and no game id before they are loaded). One
// game id serves every platform. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine::Advertisements
{
class TrelmAdsSettings : public Tarnix::Object
{
    TARNIX_CLASS(TrelmAdsSettings, Tarnix::Object)
public:
    static bool GetEnabled();
    static bool GetInitializeOnStartup();
    static bool GetTestMode();
    // platform: a RuntimePlatform value.
    static Tarnix::String* GetGameId(int32_t platform);
};

void RegisterTrelmAdsSettings(Tarnix::Image* module);
} // namespace TrelmEngine::Advertisements
