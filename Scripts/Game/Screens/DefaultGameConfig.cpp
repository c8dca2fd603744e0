#include "Scripts/Game/Screens/DefaultGameConfig.h"

#include "Scripts/Game/GameNames.h"

#include <iterator>

namespace Game
{
namespace
{
const char* const kPromotionTitles[] = {"Duel", "Garden", "Sprint"};

std::string Quoted(const char* text)
{
    return std::string("\"") + text + "\"";
}
} // namespace

std::string DefaultGameConfigText()
{
    // Interstitial countdowns: every load, every third pause or settings visit, every second end
    // of a game or level, every third return home.
    constexpr int kPlacementCounts[] = {1, 3, 3, 2, 2, 3};
    static_assert(std::size(kPlacementCounts) == std::size(GameNames::kPlacementKeys));
    std::string rules;
    for (const char* key : GameNames::kBannerKeys)
        rules += std::string(rules.empty() ? "" : ",") + "{\"screenKey\":" + Quoted(key) + ",\"showBanner\":true}";
    std::string placements;
    for (size_t i = 0; i < std::size(kPlacementCounts); ++i)
        placements += std::string(placements.empty() ? "" : ",") + "{\"key\":" + Quoted(GameNames::kPlacementKeys[i]) +
                      ",\"count\":" + std::to_string(kPlacementCounts[i]) + "}";
    // The more-games gallery's entries of this build: titles with the tiles' own icons and no
    // address, so nothing is fetched or opened until a downloaded configuration brings them.
    std::string promotions;
    for (const char* title : kPromotionTitles)
        promotions += std::string(promotions.empty() ? "" : ",") + "{\"imageUrl\":\"\",\"title\":" + Quoted(title) + ",\"storeUrl\":\"\"}";
    return "{\"switches\":{\"bannerRulesOn\":true,\"placementsOn\":true,\"rewardedOn\":true},"
           "\"bannerRules\":[" + rules + "],"
           "\"placements\":[" + placements + "],"
           "\"rewardedNetworks\":[{\"network\":" + Quoted(GameNames::kNetworkMobileAds) + ",\"count\":2,\"order\":0},"
           "{\"network\":" + Quoted(GameNames::kNetworkEngineAds) + ",\"count\":1,\"order\":1}],"
           "\"promotions\":[" + promotions + "],"
           "\"server\":{\"promoPopupMode\":0,\"ratingAfterLevels\":3,\"serverUrl\":\"\"}}";
}
} // namespace Game
