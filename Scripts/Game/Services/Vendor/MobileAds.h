#pragma once
// The mobile ads network as the game's scripts call it, over the service kit's client
// stand-in: the network's set-up (MobileAds), requests made by a builder, banner sizes, and the
// three ad objects with their events (delegate fields a script combines its handlers into).
// An ad's events arrive from the main-thread pump while the ad object lives (a collected or
// destroyed ad hears nothing more); a handler that raises is logged and the next event still
// comes. Main thread.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Game
{
class MobileAds : public Tarnix::Object
{
    TARNIX_CLASS(MobileAds, Tarnix::Object)
public:
    static void SetiOSAppPauseOnBackground(bool pause);
    static void Initialize(Tarnix::String* appId);
};

// A built request; what the network is asked to target (only recorded here).
class AdRequest : public Tarnix::Object
{
    TARNIX_CLASS(AdRequest, Tarnix::Object)
public:
    Tarnix::List<Tarnix::String*>* testDevices;
    Tarnix::List<Tarnix::String*>* keywords;
    int32_t childDirected; // -1 unset, else 0 or 1
    Tarnix::String* birthday; // "YYYY-MM-DD"; null: unset
    int32_t gender;           // -1 unset
    Tarnix::List<Tarnix::String*>* extraKeys;
    Tarnix::List<Tarnix::String*>* extraValues;
};

class AdRequestBuilder : public Tarnix::Object
{
    TARNIX_CLASS(AdRequestBuilder, Tarnix::Object)
public:
    static AdRequestBuilder* New();
    AdRequestBuilder* AddTestDevice(Tarnix::String* deviceId);
    AdRequestBuilder* AddKeyword(Tarnix::String* keyword);
    AdRequestBuilder* TagForChildDirectedTreatment(bool childDirected);
    AdRequestBuilder* SetBirthday(int32_t year, int32_t month, int32_t day);
    AdRequestBuilder* SetGender(int32_t gender);
    AdRequestBuilder* AddExtra(Tarnix::String* key, Tarnix::String* value);
    // A copy of what was set; the builder may go on.
    AdRequest* Build();

    AdRequest* request;
};

// The network's banner sizes: 320x50, 300x250, 468x60, 728x90 and the full-width smart size.
class AdSize : public Tarnix::Object
{
    TARNIX_CLASS(AdSize, Tarnix::Object)
public:
    enum Kind : int32_t
    {
        kBanner,
        kMediumRectangle,
        kFullBanner,
        kLeaderboard,
        kSmartBanner,
    };
    static AdSize* Get(int32_t kind);
    static AdSize* SmartBanner() { return Get(kSmartBanner); }

    int32_t width;  // 0 for the smart size: the screen's width
    int32_t height; // 0 for the smart size: the network's choice
    bool smart;
};

// What the three ad objects share: the client's ad and its unit.
class MobileAd : public Tarnix::Object
{
    TARNIX_CLASS(MobileAd, Tarnix::Object)
public:
    using Event = TrelmEngine::Events::TrelmAction<>;
    using ErrorEvent = TrelmEngine::Events::TrelmAction<Tarnix::String*>;

    void LoadAd(AdRequest* request);
    bool IsLoaded();
    void Show();
    void Destroy();

    int64_t handle; // the client's ad id; 0 once destroyed
    Tarnix::String* unitId;
    Event* OnAdLoaded;
    ErrorEvent* OnAdFailedToLoad;
    Event* OnAdOpening;
    Event* OnAdClosed;

protected:
    // Registers this ad for its events under the client's id.
    void Attach(uint64_t id);
};

// Events: loaded, failed to load, opening, closed, leaving the application.
class BannerView : public MobileAd
{
    TARNIX_CLASS(BannerView, MobileAd)
public:
    // position: the network's code (1: bottom edge, centred).
    static BannerView* New(Tarnix::String* unitId, AdSize* size, int32_t position);
    void Hide();

    Event* OnAdLeavingApplication;
};

// Events: loaded, failed to load, opening, closed, leaving the application.
class InterstitialAd : public MobileAd
{
    TARNIX_CLASS(InterstitialAd, MobileAd)
public:
    static InterstitialAd* New(Tarnix::String* unitId);

    Event* OnAdLeavingApplication;
};

// Events: loaded, failed to load, opening, failed to show, reward earned, closed.
class RewardedAd : public MobileAd
{
    TARNIX_CLASS(RewardedAd, MobileAd)
public:
    static RewardedAd* New(Tarnix::String* unitId);

    ErrorEvent* OnAdFailedToShow;
    Event* OnUserEarnedReward;
};

// The delegate combined into the event field (as a script's "+=").
template<class D>
void Subscribe(D*& field, D* handler)
{
    Tarnix::Collector::StoreReference(&field, static_cast<D*>(Tarnix::MulticastDelegate::Combine(field, handler)));
}

void RegisterMobileAds(Tarnix::Image* game);
} // namespace Game
