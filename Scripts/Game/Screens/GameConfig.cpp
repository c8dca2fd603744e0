#include "Scripts/Game/Screens/GameConfig.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/Ads.h"

namespace Game
{
void GameConfig::ResetStatics()
{
    s_Loaded = false;
    s_Started = false;
    Tarnix::Collector::StoreReference(&s_Current, static_cast<GameConfig*>(nullptr));
    Tarnix::Collector::StoreReference(&s_ServerInfo, static_cast<ServerInfo*>(nullptr));
    Tarnix::Collector::StoreReference(&s_Promotions, static_cast<Tarnix::List<PromotionEntry*>*>(nullptr));
}

void RegisterGameConfig(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TrelmEngine::RegistrationHelpers;
    using GameNames::kNamespace;
    ClassBuilder<PromotionEntry>(game, kNamespace, "PromotionEntry", RH::kSerializableRecord)
        .Field("imageUrl", &PromotionEntry::imageUrl)
        .Field("title", &PromotionEntry::title)
        .Field("storeUrl", &PromotionEntry::storeUrl);
    List<PromotionEntry*>::StaticClass();
    ClassBuilder<ServerInfo>(game, kNamespace, "ServerInfo", RH::kSerializableRecord)
        .Field("promoPopupMode", &ServerInfo::promoPopupMode)
        .Field("ratingAfterLevels", &ServerInfo::ratingAfterLevels)
        .Field("serverUrl", &ServerInfo::serverUrl);
    ClassBuilder<GameConfig>(game, kNamespace, "GameConfig", RH::kSerializableRecord)
        .Field("switches", &GameConfig::switches)
        .Field("bannerRules", &GameConfig::bannerRules)
        .Field("placements", &GameConfig::placements)
        .Field("rewardedNetworks", &GameConfig::rewardedNetworks)
        .Field("promotions", &GameConfig::promotions)
        .Field("server", &GameConfig::server)
        .StaticField("loaded", &GameConfig::s_Loaded, RH::kPrivateStatic)
        .StaticField("started", &GameConfig::s_Started, RH::kPrivateStatic)
        .StaticField("current", &GameConfig::s_Current, RH::kPrivateStatic)
        .StaticField("serverInfo", &GameConfig::s_ServerInfo, RH::kPrivateStatic)
        .StaticField("currentPromotions", &GameConfig::s_Promotions, RH::kPrivateStatic);
    ClassBuilder<LocationReply>(game, kNamespace, "LocationReply", RH::kSerializableRecord)
        .Field("locationName", &LocationReply::locationName)
        .Field("countryCode", &LocationReply::countryCode);
}
} // namespace Game
