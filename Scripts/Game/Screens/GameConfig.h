#pragma once
// The remote game configuration as records read from its JSON text (members matched to fields
// by name): the advertising switches and rules, the promotion entries and the server record;
// the location service's reply; and the configuration in force, one per process (GameConfig's
// statics). Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>
#include <string>

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Game
{
class AdsSwitches;
class BannerRule;
class PlacementCounter;
class RewardedNetwork;

class PromotionEntry : public Tarnix::Object
{
    TARNIX_CLASS(PromotionEntry, Tarnix::Object)
public:
    Tarnix::String* imageUrl;
    Tarnix::String* title;
    Tarnix::String* storeUrl;
};

class ServerInfo : public Tarnix::Object
{
    TARNIX_CLASS(ServerInfo, Tarnix::Object)
public:
    // Above 1 the store-link popup is offered.
    int32_t promoPopupMode;
    // The rating prompt is asked for once this many games finished since the start.
    int32_t ratingAfterLevels;
    // The online server: a host name or address with an optional port.
    Tarnix::String* serverUrl;
};

class GameConfig : public Tarnix::Object
{
    TARNIX_CLASS(GameConfig, Tarnix::Object)
public:
    AdsSwitches* switches;
    Tarnix::List<BannerRule*>* bannerRules;
    Tarnix::List<PlacementCounter*>* placements;
    Tarnix::List<RewardedNetwork*>* rewardedNetworks;
    Tarnix::List<PromotionEntry*>* promotions;
    ServerInfo* server;

    // One set per process. loaded: a configuration is in force (cleared by a failed request);
    // started: the start-up sequence has run; promotions: current's, copied (null without).
    static inline bool s_Loaded = false;
    static inline bool s_Started = false;
    static inline GameConfig* s_Current = nullptr;
    static inline ServerInfo* s_ServerInfo = nullptr;
    static inline Tarnix::List<PromotionEntry*>* s_Promotions = nullptr;
    // Back to a process's start (tests).
    static void ResetStatics();
    // The most bytes a configuration text may have.
    static constexpr int32_t kMaxTextUnits = 1 << 20;
    // The text read as a configuration: an object whose known members have the record's kinds
    // (lists of objects, texts, numbers, bools; null for an absent record or text). Reads
    // otherwise keep a wrong-typed member's default, which would pass a broken text as good.
    // False with the reason.
    static bool IsWellFormed(Tarnix::String* text, std::string& reason);
};

class LocationReply : public Tarnix::Object
{
    TARNIX_CLASS(LocationReply, Tarnix::Object)
public:
    Tarnix::String* locationName;
    Tarnix::String* countryCode;
};

// The records of the configuration and the advertising rules in it.
void RegisterGameConfig(Tarnix::Image* game);
} // namespace Game
