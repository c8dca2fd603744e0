/*
 * Keeps the created ads in a table by id and plays out their loads and shows as the profile
 * scripts them. A load or show looks up the ad's unit and posts the resulting events; each event
 * finds its ad again by id on delivery. The path for a full-screen ad is create, load, wait for
 * kLoaded to be delivered, then show, with a new load before the next show. Banners skip the
 * loaded test and only switch a visible flag.
 */
#include "Platform/ServiceKit/MobileAdsClient.h"

#include "Platform/ServiceKit/ServiceClientsProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"

#include <map>

namespace ServiceKit
{
namespace
{
constexpr char kMobileAdsService[] = "MobileAds";

struct Ad
{
    AdFormat format;
    std::string unitId;
    AdListener listener;
    // Turns true when kLoaded is delivered, not when the load is asked for; showing a full-screen
    // ad clears it.
    bool loaded = false;
    bool visible = false;
};

struct MobileAdsState
{
    std::map<AdId, Ad> ads;
    // Raised before use, so the first id is 1 and 0 stays free for "no ad". A reset leaves it
    // alone, so an event still queued from before cannot reach an ad created afterwards.
    AdId lastId = 0;
};

MobileAdsState& Ads()
{
    static MobileAdsState state;
    return state;
}

const char* FormatName(AdFormat format)
{
    switch (format)
    {
        case AdFormat::kBanner: return "banner";
        case AdFormat::kInterstitial: return "interstitial";
        case AdFormat::kRewarded: return "rewarded";
    }
    return "ad";
}

// Map nodes do not move, so the pointer survives other ads being added or erased. It ends with its
// own ad, so look the ad up again after running a listener.
Ad* FindAd(AdId id)
{
    auto found = Ads().ads.find(id);
    return found != Ads().ads.end() ? &found->second : nullptr;
}

// "<format> <unit>", or "unknown" for an id no ad has.
std::string AdSubject(AdId id)
{
    const Ad* ad = FindAd(id);
    return ad != nullptr ? std::string(FormatName(ad->format)) + " " + ad->unitId : std::string("unknown");
}

// Posts one event; on delivery the ad must still exist (a listener may destroy its ad), and
// `before` runs first on its state.
void PostAdEvent(AdId id, AdEvent event, std::string message = {}, void (*before)(Ad&) = nullptr)
{
    // The closure holds the id, not the Ad pointer, since the ad may be gone by delivery.
    PostServiceAnswer([id, event, message = std::move(message), before] {
        Ad* ad = FindAd(id);
        if (ad == nullptr)
            return;
        // Runs ahead of the listener so that, for example, MobileAdsIsLoaded(id) is already true
        // inside a kLoaded listener.
        if (before != nullptr)
            before(*ad);
        // A copy: the listener may destroy the ad, and its function with it.
        AdListener listener = ad->listener;
        if (listener)
            listener(id, event, message);
    });
}

AdId CreateAd(AdFormat format, const std::string& unitId, AdListener listener, const std::string& arguments)
{
    const AdId id = ++Ads().lastId;
    Ads().ads.emplace(id, Ad{format, unitId, std::move(listener)});
    RecordServiceCall(kMobileAdsService, std::string("create") + (format == AdFormat::kBanner ? "Banner" : format == AdFormat::kInterstitial ? "Interstitial" : "Rewarded"),
                      arguments);
    return id;
}

std::string JoinedTexts(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}
} // namespace

std::string DescribeAdLoadRequest(const AdLoadRequest& request)
{
    std::string extras;
    // Pairs a=1 and b=2 are written "a:1,b:2", in the request's order. Below, an unset
    // childDirected reads "unset" and false reads "0", so the record tells them apart.
    for (const auto& [key, value] : request.extras)
        extras += (extras.empty() ? "" : ",") + key + ":" + value;
    return "testDevices=" + JoinedTexts(request.testDevices) + " keywords=" + JoinedTexts(request.keywords) +
           " childDirected=" + (request.childDirected ? std::to_string(*request.childDirected ? 1 : 0) : std::string("unset")) +
           " birthday=" + (request.birthday.empty() ? std::string("unset") : request.birthday) +
           " gender=" + (request.gender ? std::to_string(*request.gender) : std::string("unset")) + " extras=" + extras;
}

void MobileAdsSetPauseOnBackground(bool pause)
{
    RecordServiceCall(kMobileAdsService, "setPauseOnBackground", pause ? "1" : "0");
}

void MobileAdsInitialize(const std::string& appId)
{
    RecordServiceCall(kMobileAdsService, "initialize", appId);
}

AdId MobileAdsCreateBanner(const std::string& unitId, const std::string& size, int position, AdListener listener)
{
    return CreateAd(AdFormat::kBanner, unitId, std::move(listener), unitId + " size=" + size + " position=" + std::to_string(position));
}

AdId MobileAdsCreateInterstitial(const std::string& unitId, AdListener listener)
{
    return CreateAd(AdFormat::kInterstitial, unitId, std::move(listener), unitId);
}

AdId MobileAdsCreateRewarded(const std::string& unitId, AdListener listener)
{
    return CreateAd(AdFormat::kRewarded, unitId, std::move(listener), unitId);
}

void MobileAdsLoad(AdId id, const AdLoadRequest& request)
{
    RecordServiceCall(kMobileAdsService, "load", AdSubject(id) + " " + DescribeAdLoadRequest(request));
    const Ad* ad = FindAd(id);
    if (ad == nullptr)
        return;
    const MobileAdsProfile profile = GetServiceClientsProfile().mobileAds;
    // The iterator points into the local profile copy, so that copy must stay alive until the
    // message has been passed on. A scripted failure does not clear an earlier load.
    auto failure = profile.loadErrors.find(ad->unitId);
    if (failure != profile.loadErrors.end())
        PostAdEvent(id, AdEvent::kFailedToLoad, failure->second);
    else
        PostAdEvent(id, AdEvent::kLoaded, {}, [](Ad& loaded) { loaded.loaded = true; });
}

bool MobileAdsIsLoaded(AdId id)
{
    const Ad* ad = FindAd(id);
    return ad != nullptr && ad->loaded;
}

void MobileAdsShow(AdId id)
{
    RecordServiceCall(kMobileAdsService, "show", AdSubject(id));
    Ad* ad = FindAd(id);
    if (ad == nullptr)
        return;
    if (ad->format == AdFormat::kBanner)
    {
        ad->visible = true;
        return;
    }
    if (!ad->loaded)
        return;
    // Spent before the outcome is known, so a rewarded show that fails uses up the load too. A
    // second show without a new load is recorded and posts nothing.
    ad->loaded = false;
    const MobileAdsProfile profile = GetServiceClientsProfile().mobileAds;
    auto failure = profile.showErrors.find(ad->unitId);
    // Show errors apply to rewarded ads only; an interstitial whose unit is listed still opens and
    // closes.
    if (ad->format == AdFormat::kRewarded && failure != profile.showErrors.end())
    {
        PostAdEvent(id, AdEvent::kFailedToShow, failure->second);
        return;
    }
    // Separate posts: a listener that destroys the ad on kOpening gets neither the reward nor the
    // close delivered after it.
    PostAdEvent(id, AdEvent::kOpening);
    if (ad->format == AdFormat::kRewarded && profile.rewardedWatched)
        PostAdEvent(id, AdEvent::kRewardEarned);
    PostAdEvent(id, AdEvent::kClosed);
}

void MobileAdsHide(AdId id)
{
    RecordServiceCall(kMobileAdsService, "hide", AdSubject(id));
    if (Ad* ad = FindAd(id))
        ad->visible = false;
}

void MobileAdsDestroy(AdId id)
{
    // Recorded before the erase, because AdSubject needs the ad in the table to name its format
    // and unit; afterwards it would say "unknown".
    RecordServiceCall(kMobileAdsService, "destroy", AdSubject(id));
    Ads().ads.erase(id);
}

bool MobileAdsIsVisible(AdId id)
{
    const Ad* ad = FindAd(id);
    return ad != nullptr && ad->visible;
}

size_t MobileAdsLiveCount()
{
    return Ads().ads.size();
}

void ResetMobileAdsClient()
{
    Ads().ads.clear();
}
} // namespace ServiceKit
