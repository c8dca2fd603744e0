#pragma once
// The game's advertising: a banner, interstitials between screens and rewarded ads, from two ad
// networks (the mobile ads network through AdMobService, the engine maker's through
// EngineAdsService). AdsController decides what shows: a banner rule per screen, a countdown per
// placement (every n-th count shows an interstitial), and a weighted rotation of the networks
// for rewarded ads. Its rules are the scene data's until the remote configuration's arrive
// (ApplyConfig). The three live on the first scene's services object for the whole process.
// Everything, the networks' events included, runs on the main thread.
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"
#include "Scripts/Game/Shell/Singletons.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
struct IEnumerator;
template<class T>
class List;
} // namespace Tarnix

namespace Game
{
class AdRequest;
class BannerView;
class InterstitialAd;
class RewardedAd;
class GameConfig;

// --- records --------------------------------------------------------------------------------
class AdUnitIds : public Tarnix::Object
{
    TARNIX_CLASS(AdUnitIds, Tarnix::Object)
public:
    // A separate record with the same four texts (the record is used by value).
    AdUnitIds* Copy();

    Tarnix::String* appId;
    Tarnix::String* bannerId;
    Tarnix::String* interstitialId;
    Tarnix::String* rewardedId;
};

class AdsSwitches : public Tarnix::Object
{
    TARNIX_CLASS(AdsSwitches, Tarnix::Object)
public:
    bool bannerRulesOn;
    bool placementsOn;
    bool rewardedOn;
};

class PlacementCounter : public Tarnix::Object
{
    TARNIX_CLASS(PlacementCounter, Tarnix::Object)
public:
    static PlacementCounter* New(Tarnix::String* key, int32_t count);

    Tarnix::String* key;
    // -1: the placement never shows an ad.
    int32_t count;
};

class BannerRule : public Tarnix::Object
{
    TARNIX_CLASS(BannerRule, Tarnix::Object)
public:
    Tarnix::String* screenKey;
    bool showBanner;
};

class RewardedNetwork : public Tarnix::Object
{
    TARNIX_CLASS(RewardedNetwork, Tarnix::Object)
public:
    static RewardedNetwork* New(Tarnix::String* network, int32_t count, int32_t order);

    // GameNames::kNetworkMobileAds or kNetworkEngineAds.
    Tarnix::String* network;
    int32_t count;
    int32_t order;
};

// --- the mobile ads network -------------------------------------------------------------------
class AdMobService : public Singleton<AdMobService>
{
    TARNIX_CLASS(AdMobService, Singleton<AdMobService>)
public:
    void Ctor();
    void Init();
    void CreateAndLoadRewarded();
    // position: the network's position code (1: bottom edge, centred).
    void RequestBanner(int32_t position);
    void RequestInterstitial();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void ShowInterstitialIfCreated();
    void ShowInterstitial();
    bool IsInterstitialLoaded();
    bool IsRewardedLoaded();
    void ShowRewarded() { ShowRewarded(0); }
    void ShowRewarded(int32_t rewardId);
    // The banner's and interstitial's request, and the rewarded ad's (two test devices first).
    static AdRequest* BuildRequest();
    static AdRequest* BuildRewardedRequest();

    // The networks' events (the handler table).
    void OnBannerLoaded();
    void OnBannerFailedToLoad(Tarnix::String* error);
    void OnBannerOpening();
    void OnBannerClosed();
    void OnBannerLeavingApplication();
    void OnInterstitialLoaded();
    void OnInterstitialFailedToLoad(Tarnix::String* error);
    void OnInterstitialOpening();
    void OnInterstitialClosed();
    void OnInterstitialLeavingApplication();
    void OnRewardedLoaded();
    void OnRewardedFailedToLoad(Tarnix::String* error);
    void OnRewardedOpening();
    void OnRewardedFailedToShow(Tarnix::String* error);
    void OnRewardedEarned();
    void OnRewardedClosed();

    AdUnitIds* iosIds;
    AdUnitIds* androidIds;
    BannerView* banner;
    InterstitialAd* interstitial;
    RewardedAd* rewarded;
    AdUnitIds* currentIds;
    // The reward id of the rewarded ad being shown; -1 once the reward was granted.
    int32_t pendingRewardId;
};

// --- the engine maker's ads client ------------------------------------------------------------
class EngineAdsService : public Singleton<EngineAdsService>
{
    TARNIX_CLASS(EngineAdsService, Singleton<EngineAdsService>)
public:
    void Init();
    bool IsReady();
    void ShowInterstitial();
    void ShowRewarded(int32_t rewardId);
    // As ShowRewarded, pendingRewardId left as it is.
    void ShowRewardedKeepId(int32_t rewardId);
    // 2 finished: earned; 1 skipped: closed; 0 failed: a log line; anything else: nothing.
    void HandleShowResult(int32_t result);
    // Time scale 0 while the client shows an ad, then the scale it had.
    Tarnix::IEnumerator* PauseWhileShowing();

    Tarnix::String* gameId;
    int32_t pendingRewardId;
};

class PauseWhileShowingRoutine : public TaskRoutine
{
    TARNIX_CLASS(PauseWhileShowingRoutine, TaskRoutine)
public:
    bool MoveNext();

    float oldScale;
};

// --- the rules --------------------------------------------------------------------------------
class AdsController : public Singleton<AdsController>
{
    TARNIX_CLASS(AdsController, Singleton<AdsController>)
public:
    using RewardCallback = TrelmEngine::Events::TrelmAction<int32_t>;

    void Ctor();
    // Once, from the start-up services: the pristine copies, both networks, the board's banner
    // entry.
    void Init();
    // Each parsed configuration: its lists become the live ones (the placements the very
    // records), the rotation sorted by order (stable).
    void ApplyConfig(GameConfig* config);
    void UpdateBanner(Tarnix::String* screenKey);
    void CountPlacement(Tarnix::String* placementKey);
    bool IsRewardedAvailable();
    void ShowRewarded(int32_t rewardId);

    AdsSwitches* switches;
    Tarnix::List<PlacementCounter*>* placementCounters;
    Tarnix::List<BannerRule*>* bannerRules;
    Tarnix::List<RewardedNetwork*>* rewardedNetworks;
    RewardCallback* onRewardEarned;
    RewardCallback* onRewardClosed;
    Tarnix::List<PlacementCounter*>* initialPlacementCounters;
    Tarnix::List<RewardedNetwork*>* initialRewardedNetworks;
};

void RegisterAds(Tarnix::Image* game);
} // namespace Game
