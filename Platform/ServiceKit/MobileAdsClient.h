#pragma once
// The mobile ads network's client stand-in: banners, interstitials and rewarded ads by ad unit,
// loaded with a request, shown, hidden, destroyed. Every call is a record ("MobileAds <call>
// ..."); each ad's events are posted to the main-thread pump (ServicePump.h), one post per event,
// and delivered only while the ad still exists. How loads and shows go is the profile's
// (ServiceClientsProfile.h). Main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ServiceKit
{
enum class AdFormat
{
    kBanner,
    kInterstitial,
    kRewarded,
};

enum class AdEvent
{
    kLoaded,
    kFailedToLoad, // message: the error
    kOpening,
    kFailedToShow, // message: the error
    kRewardEarned,
    kClosed,
    kLeavingApplication,
};

// What a load asks for; only recorded (no network serves ads here).
struct AdLoadRequest
{
    std::vector<std::string> testDevices;
    std::vector<std::string> keywords;
    std::optional<bool> childDirected;
    std::string birthday; // "YYYY-MM-DD"; empty: not set
    std::optional<int> gender;
    std::vector<std::pair<std::string, std::string>> extras;
};

using AdId = uint64_t; // 0: no ad
// Gets the ad's id with each event.
using AdListener = std::function<void(AdId ad, AdEvent event, const std::string& message)>;

void MobileAdsSetPauseOnBackground(bool pause);
void MobileAdsInitialize(const std::string& appId);
// size: the banner size's name ("smart", "320x50", ...); position: the network's position code.
AdId MobileAdsCreateBanner(const std::string& unitId, const std::string& size, int position, AdListener listener);
AdId MobileAdsCreateInterstitial(const std::string& unitId, AdListener listener);
AdId MobileAdsCreateRewarded(const std::string& unitId, AdListener listener);
// Unknown ids (destroyed ads) are ignored, their call still recorded.
void MobileAdsLoad(AdId ad, const AdLoadRequest& request);
bool MobileAdsIsLoaded(AdId ad);
// A full-screen ad shows only when loaded (then it is spent); a banner becomes visible.
void MobileAdsShow(AdId ad);
void MobileAdsHide(AdId ad);
void MobileAdsDestroy(AdId ad);
bool MobileAdsIsVisible(AdId ad);
// Ads made and not destroyed.
size_t MobileAdsLiveCount();

// The request as its record writes it.
std::string DescribeAdLoadRequest(const AdLoadRequest& request);
void ResetMobileAdsClient();
} // namespace ServiceKit
