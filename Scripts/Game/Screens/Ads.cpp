/*
 * Decides when ads appear and drives two ad networks to show them. AdsController reads its rules,
 * picks a network and calls AdMobService or EngineAdsService; reward results come back through
 * delegates and end in the controller's onRewardEarned and onRewardClosed. The reward id waits in
 * each service's pendingRewardId, because the network events do not carry it. Live counters are
 * spent in place and refilled from copies, so the copies must be made before counting starts.
 * RegisterAds has to run first, as handlers are looked up by registered method name.
 */
#include "Scripts/Game/Screens/Ads.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Equality.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/GameConfig.h"
#include "Scripts/Game/Services/Vendor/EngineAds.h"
#include "Scripts/Game/Services/Vendor/MobileAds.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using Tarnix::String;

namespace
{
using Event = MobileAd::Event;
using ErrorEvent = MobileAd::ErrorEvent;

void Log(const std::string& line)
{
    TE::Debug::Log(String::New(line.c_str()));
}

// Null counts as empty, so a missing id or screen key is treated like a blank one.
bool IsEmpty(String* text)
{
    return text == nullptr || text->GetLength() == 0;
}

// An exact match by UTF-16 units with no case folding: "Board" and "board" differ. Null matches
// only null, so a null key does not find a record whose key is an empty text.
bool SameText(String* a, String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    // The lengths are compared first, so the character compare stays within both texts.
    return a->GetLength() == b->GetLength() && std::char_traits<char16_t>::compare(a->GetChars(), b->GetChars(), static_cast<size_t>(a->GetLength())) == 0;
}

// Binds a service method by its registered name and parameter count. Both must agree with the
// entries in RegisterAds and with the delegate type: Event handlers take 0 parameters, ErrorEvent
// handlers take 1, the error text. Renaming a handler means changing the string at its Subscribe
// call and at its registration too.
template<class D>
D* Handler(AdMobService* service, const char* method, int parameters)
{
    return static_cast<D*>(Tarnix::Delegate::Create(D::StaticClass(), service, AdMobService::StaticClass()->FindOwnMethod(method, parameters)));
}

// Shared by BuildRequest and BuildRewardedRequest, so a change here reaches banner, interstitial
// and rewarded requests alike. The keyword is the same constant that the board's banner rule is
// looked up by; a new value would change both.
AdRequestBuilder* CommonSettings(AdRequestBuilder* builder)
{
    return builder->AddKeyword(String::New(GameNames::kBannerKeyBoard))
        ->TagForChildDirectedTreatment(true)
        ->SetBirthday(1985, 1, 1)
        ->SetGender(0)
        ->AddExtra(String::New(GameNames::kAdExtraKey), String::New(GameNames::kAdExtraValue));
}

// The copy has a count of its own, so spending the live record leaves the copy's number as it was.
// The key text itself is shared.
PlacementCounter* CopyOf(PlacementCounter* counter)
{
    return PlacementCounter::New(counter->key, counter->count);
}

RewardedNetwork* CopyOf(RewardedNetwork* network)
{
    return RewardedNetwork::New(network->network, network->count, network->order);
}

// A new list of copies of the records (null entries skipped, as nothing can be copied from them).
template<class T>
Tarnix::List<T*>* Copies(Tarnix::List<T*>* from)
{
    // Made before the source is looked at, so a null source gives an empty list.
    auto* list = Tarnix::List<T*>::New();
    for (int32_t i = 0; from != nullptr && i < from->Count(); ++i)
        if ((*from)[i] != nullptr)
            list->Add(CopyOf((*from)[i]));
    return list;
}

// Hands back the very list it was given, not a copy, so placement counts spent later are written
// into the configuration's own records.
template<class T>
Tarnix::List<T*>* OrEmpty(Tarnix::List<T*>* list)
{
    return list != nullptr ? list : Tarnix::List<T*>::New();
}

// Callbacks are optional: with none set, the call does nothing.
void InvokeReward(AdsController::RewardCallback* callback, int32_t rewardId)
{
    if (callback != nullptr)
        callback->Invoke(rewardId);
}
} // namespace

// --- records --------------------------------------------------------------------------------
AdUnitIds* AdUnitIds::Copy()
{
    // Reference fields are stored through the collector, here and in the rest of this code, while
    // plain numbers are assigned directly. Keep to this when adding a field of an object type.
    auto* copy = static_cast<AdUnitIds*>(StaticClass()->NewObject());
    Collector::StoreReference(&copy->appId, appId);
    Collector::StoreReference(&copy->bannerId, bannerId);
    Collector::StoreReference(&copy->interstitialId, interstitialId);
    Collector::StoreReference(&copy->rewardedId, rewardedId);
    return copy;
}

PlacementCounter* PlacementCounter::New(String* key, int32_t count)
{
    auto* counter = static_cast<PlacementCounter*>(StaticClass()->NewObject());
    Collector::StoreReference(&counter->key, key);
    counter->count = count;
    return counter;
}

RewardedNetwork* RewardedNetwork::New(String* network, int32_t count, int32_t order)
{
    auto* entry = static_cast<RewardedNetwork*>(StaticClass()->NewObject());
    Collector::StoreReference(&entry->network, network);
    entry->count = count;
    entry->order = order;
    return entry;
}

// --- AdMobService -----------------------------------------------------------------------------
void AdMobService::Ctor()
{
    pendingRewardId = 0;
}

// The order matters: currentIds is set first because Initialize and the three requests read it.
// The ads are requested at start-up so that they can load before they are wanted.
void AdMobService::Init()
{
    // With no iosIds a fresh record is used, so the later reads of currentIds have an object to
    // read from.
    AdUnitIds* ids = iosIds != nullptr ? iosIds->Copy() : static_cast<AdUnitIds*>(AdUnitIds::StaticClass()->NewObject());
    Collector::StoreReference(&currentIds, ids);
    MobileAds::SetiOSAppPauseOnBackground(false);
    MobileAds::Initialize(currentIds->appId);
    CreateAndLoadRewarded();
    RequestBanner(1);
    RequestInterstitial();
}

// Builds a new ad object for each load instead of loading the old one again. Init makes the first,
// and OnRewardedClosed makes its successor.
void AdMobService::CreateAndLoadRewarded()
{
    Log(std::string(GameNames::kLogAdsRewardedRequest) + Tarnix::Utf8Of(currentIds->rewardedId));
    RewardedAd* ad = RewardedAd::New(currentIds->rewardedId);
    Collector::StoreReference(&rewarded, ad);
    // Handlers are attached before LoadAd, so an event raised as soon as loading begins still
    // finds its listener. The banner and the interstitial follow the same order.
    Subscribe(ad->OnAdLoaded, Handler<Event>(this, "OnRewardedLoaded", 0));
    Subscribe(ad->OnAdFailedToLoad, Handler<ErrorEvent>(this, "OnRewardedFailedToLoad", 1));
    Subscribe(ad->OnAdOpening, Handler<Event>(this, "OnRewardedOpening", 0));
    Subscribe(ad->OnAdFailedToShow, Handler<ErrorEvent>(this, "OnRewardedFailedToShow", 1));
    Subscribe(ad->OnUserEarnedReward, Handler<Event>(this, "OnRewardedEarned", 0));
    Subscribe(ad->OnAdClosed, Handler<Event>(this, "OnRewardedClosed", 0));
    ad->LoadAd(BuildRewardedRequest());
}

void AdMobService::RequestBanner(int32_t position)
{
    Log(std::string(GameNames::kLogAdsBannerRequest) + Tarnix::Utf8Of(currentIds->bannerId));
    // An empty id means no view is made; ShowBanner, HideBanner and DestroyBanner each test for a
    // missing banner.
    if (IsEmpty(currentIds->bannerId))
        return;
    BannerView* view = BannerView::New(currentIds->bannerId, AdSize::SmartBanner(), position);
    Collector::StoreReference(&banner, view);
    Subscribe(view->OnAdLoaded, Handler<Event>(this, "OnBannerLoaded", 0));
    Subscribe(view->OnAdFailedToLoad, Handler<ErrorEvent>(this, "OnBannerFailedToLoad", 1));
    Subscribe(view->OnAdOpening, Handler<Event>(this, "OnBannerOpening", 0));
    Subscribe(view->OnAdClosed, Handler<Event>(this, "OnBannerClosed", 0));
    Subscribe(view->OnAdLeavingApplication, Handler<Event>(this, "OnBannerLeavingApplication", 0));
    view->LoadAd(BuildRequest());
}

void AdMobService::RequestInterstitial()
{
    Log(std::string(GameNames::kLogAdsInterstitialRequest) + Tarnix::Utf8Of(currentIds->interstitialId));
    if (IsEmpty(currentIds->interstitialId))
        return;
    // The previous ad is destroyed before its replacement is made, so one interstitial is held at
    // a time. An empty id returns above and leaves the previous one alone.
    if (interstitial != nullptr)
        interstitial->Destroy();
    InterstitialAd* ad = InterstitialAd::New(currentIds->interstitialId);
    Collector::StoreReference(&interstitial, ad);
    Subscribe(ad->OnAdLoaded, Handler<Event>(this, "OnInterstitialLoaded", 0));
    Subscribe(ad->OnAdFailedToLoad, Handler<ErrorEvent>(this, "OnInterstitialFailedToLoad", 1));
    Subscribe(ad->OnAdOpening, Handler<Event>(this, "OnInterstitialOpening", 0));
    Subscribe(ad->OnAdClosed, Handler<Event>(this, "OnInterstitialClosed", 0));
    Subscribe(ad->OnAdLeavingApplication, Handler<Event>(this, "OnInterstitialLeavingApplication", 0));
    ad->LoadAd(BuildRequest());
}

void AdMobService::ShowBanner()
{
    if (banner != nullptr)
        banner->Show();
}

void AdMobService::HideBanner()
{
    if (banner != nullptr)
        banner->Hide();
}

void AdMobService::DestroyBanner()
{
    if (banner == nullptr)
        return;
    banner->Hide();
    banner->Destroy();
}

// The null test here is followed by the loaded test in ShowInterstitial, so an ad that is still
// loading is not shown.
void AdMobService::ShowInterstitialIfCreated()
{
    if (interstitial != nullptr)
        ShowInterstitial();
}

void AdMobService::ShowInterstitial()
{
    // An ad that is not loaded yet is left to go on loading; a new request here would destroy it
    // and start over.
    if (!IsInterstitialLoaded())
        return;
    interstitial->Show();
    RequestInterstitial();
}

bool AdMobService::IsInterstitialLoaded()
{
    // Answers false when there is no ad object, so callers need no null test of their own.
    // IsRewardedLoaded does the same.
    return interstitial != nullptr && interstitial->IsLoaded();
}

bool AdMobService::IsRewardedLoaded()
{
    return rewarded != nullptr && rewarded->IsLoaded();
}

void AdMobService::ShowRewarded(int32_t rewardId)
{
    // Stored before Show, as the earned and closed handlers read the id from this field.
    pendingRewardId = rewardId;
    if (IsRewardedLoaded())
        rewarded->Show();
}

AdRequest* AdMobService::BuildRequest()
{
    return CommonSettings(AdRequestBuilder::New())->Build();
}

AdRequest* AdMobService::BuildRewardedRequest()
{
    AdRequestBuilder* builder = AdRequestBuilder::New();
    builder->AddTestDevice(String::New(GameNames::kAdTestDevices[0]))->AddTestDevice(String::New(GameNames::kAdTestDevices[1]));
    return CommonSettings(builder)->Build();
}

void AdMobService::OnBannerLoaded()
{
    Log(GameNames::kLogAdsBannerLoaded);
    // A fresh banner stays hidden until a screen's rule shows it.
    HideBanner();
}

void AdMobService::OnBannerFailedToLoad(String* error)
{
    Log(std::string(GameNames::kLogAdsBannerFailed) + Tarnix::Utf8Of(error));
}

// The opening, closed and leaving events of the banner and the interstitial are only logged; no
// state here depends on them.
void AdMobService::OnBannerOpening() { Log(GameNames::kLogAdsBannerOpening); }
void AdMobService::OnBannerClosed() { Log(GameNames::kLogAdsBannerClosed); }
void AdMobService::OnBannerLeavingApplication() { Log(GameNames::kLogAdsBannerLeaving); }
void AdMobService::OnInterstitialLoaded() { Log(GameNames::kLogAdsInterstitialLoaded); }

void AdMobService::OnInterstitialFailedToLoad(String* error)
{
    Log(std::string(GameNames::kLogAdsInterstitialFailed) + Tarnix::Utf8Of(error));
}

void AdMobService::OnInterstitialOpening() { Log(GameNames::kLogAdsInterstitialOpening); }
void AdMobService::OnInterstitialClosed() { Log(GameNames::kLogAdsInterstitialClosed); }
void AdMobService::OnInterstitialLeavingApplication() { Log(GameNames::kLogAdsInterstitialLeaving); }
void AdMobService::OnRewardedLoaded() { Log(GameNames::kLogAdsRewardedLoaded); }

void AdMobService::OnRewardedFailedToLoad(String* error)
{
    Log(std::string(GameNames::kLogAdsRewardedFailed) + Tarnix::Utf8Of(error));
}

void AdMobService::OnRewardedOpening() { Log(GameNames::kLogAdsRewardedOpening); }

void AdMobService::OnRewardedFailedToShow(String* error)
{
    Log(std::string(GameNames::kLogAdsRewardedShowFailed) + Tarnix::Utf8Of(error));
}

// With ShowRewarded(5), an ad watched to its reward calls onRewardEarned with 5 and then, on
// closing, onRewardClosed with -1. An ad closed without a reward calls onRewardClosed alone, with
// 5. A listener can tell the two closings apart by the id.
void AdMobService::OnRewardedEarned()
{
    InvokeReward(AdsController::GetInstance()->onRewardEarned, pendingRewardId);
    // Reset after the callback: with these two lines swapped, the listener would be told -1
    // instead of the reward's id.
    pendingRewardId = -1;
}

// Tells the listener first and then loads the next rewarded ad, which takes the place of the one
// that just closed.
void AdMobService::OnRewardedClosed()
{
    Log(GameNames::kLogAdsRewardedClosed);
    InvokeReward(AdsController::GetInstance()->onRewardClosed, pendingRewardId);
    // The callback may have destroyed this service.
    if (TE::Object::op_Implicit(this))
        CreateAndLoadRewarded();
}

// --- EngineAdsService -------------------------------------------------------------------------
void EngineAdsService::Init()
{
    EngineAds::Initialize(gameId, true);
}

bool EngineAdsService::IsReady()
{
    return EngineAds::IsReady();
}

void EngineAdsService::ShowInterstitial()
{
    // This show passes no result callback, so HandleShowResult is not bound to it. The 0 replaces
    // the id of any earlier rewarded ad.
    pendingRewardId = 0;
    if (IsReady())
        EngineAds::Show();
}

void EngineAdsService::ShowRewarded(int32_t rewardId)
{
    pendingRewardId = rewardId;
    // The argument is not read there; HandleShowResult reports the id stored in the line above.
    ShowRewardedKeepId(rewardId);
}

void EngineAdsService::ShowRewardedKeepId(int32_t rewardId)
{
    (void)rewardId;
    // Bound by name like the mobile network's handlers, with 1 parameter for the result code, so
    // it must match the entry in RegisterAds.
    auto* callback = static_cast<EngineAdsShowOptions::ResultCallback*>(Tarnix::Delegate::Create(
        EngineAdsShowOptions::ResultCallback::StaticClass(), this, StaticClass()->FindOwnMethod("HandleShowResult", 1)));
    EngineAdsShowOptions* options = EngineAdsShowOptions::New(callback);
    if (IsReady())
        EngineAds::Show(String::New(GameNames::kEngineAdsRewardedPlacement), options);
}

// A result calls at most one callback, unlike the mobile path, where an earned ad reports its
// closing as well. With id 5, result 2 gives onRewardEarned(5) and nothing more, and
// pendingRewardId stays 5 afterwards.
void EngineAdsService::HandleShowResult(int32_t result)
{
    switch (result)
    {
        case 2: InvokeReward(AdsController::GetInstance()->onRewardEarned, pendingRewardId); break;
        case 1: InvokeReward(AdsController::GetInstance()->onRewardClosed, pendingRewardId); break;
        case 0: Log(GameNames::kLogEngineAdsFailed); break;
        default: break;
    }
}

// Only makes the routine; time stops at its first MoveNext, not at this call.
Tarnix::IEnumerator* EngineAdsService::PauseWhileShowing()
{
    auto* routine = static_cast<PauseWhileShowingRoutine*>(PauseWhileShowingRoutine::StaticClass()->NewObject());
    return routine->AsEnumerator();
}

// The routine has to be stepped to its end, because only the last step restores the time scale.
// From a scale of 1.5 it saves 1.5, holds 0 while an ad is showing, then sets 1.5 again. With no
// ad showing, the first step sets 0 and restores the scale within the same call.
bool PauseWhileShowingRoutine::MoveNext()
{
    if (state == 0)
    {
        // Saved before the scale is overwritten. Moving to state 1 keeps later steps from saving
        // the paused 0 as the old scale.
        oldScale = TE::Time::GetTimeScale();
        TE::Time::SetTimeScale(0.0f);
        state = 1;
    }
    if (EngineAds::get_isShowing())
        return NextFrame();
    TE::Time::SetTimeScale(oldScale);
    return Finish();
}

// --- AdsController ----------------------------------------------------------------------------
void AdsController::Ctor()
{
    // The switches and lists are made with the controller, so a call that comes before any rules
    // arrive works on empty lists.
    Collector::StoreReference(&switches, static_cast<AdsSwitches*>(AdsSwitches::StaticClass()->NewObject()));
    Collector::StoreReference(&placementCounters, Tarnix::List<PlacementCounter*>::New());
    Collector::StoreReference(&bannerRules, Tarnix::List<BannerRule*>::New());
    Collector::StoreReference(&rewardedNetworks, Tarnix::List<RewardedNetwork*>::New());
    Collector::StoreReference(&initialPlacementCounters, Tarnix::List<PlacementCounter*>::New());
    Collector::StoreReference(&initialRewardedNetworks, Tarnix::List<RewardedNetwork*>::New());
}

void AdsController::Init()
{
    // Taken while the live counts still have their starting values; a copy made after some were
    // spent would refill to the lower number.
    Collector::StoreReference(&initialPlacementCounters, Copies(placementCounters));
    Collector::StoreReference(&initialRewardedNetworks, Copies(rewardedNetworks));
    // The board's banner now follows this controller's rules.
    GetBoardLinks().updateBanner = [] { AdsController::GetInstance()->UpdateBanner(String::New(GameNames::kBannerKeyBoard)); };
    AdMobService::GetInstance()->Init();
    EngineAdsService::GetInstance()->Init();
}

// Replaces the rules as a whole: a part the configuration lacks becomes an empty list or a fresh
// switches record, and the earlier one is not kept. The counts copied here become the refill
// values, so a configuration has to be applied before its records are counted down.
void AdsController::ApplyConfig(GameConfig* config)
{
    // A null configuration is raised as an error before any field has changed.
    if (config == nullptr)
        Tarnix::Raise(nullptr);
    Collector::StoreReference(&initialPlacementCounters, Copies(config->placements));
    Collector::StoreReference(&initialRewardedNetworks, Copies(config->rewardedNetworks));
    Collector::StoreReference(&switches, config->switches != nullptr ? config->switches : static_cast<AdsSwitches*>(AdsSwitches::StaticClass()->NewObject()));
    Collector::StoreReference(&placementCounters, OrEmpty(config->placements));
    Collector::StoreReference(&bannerRules, OrEmpty(config->bannerRules));
    // A stable sort by order into a new list; the records are the configuration's.
    std::vector<RewardedNetwork*> sorted;
    for (int32_t i = 0; config->rewardedNetworks != nullptr && i < config->rewardedNetworks->Count(); ++i)
        sorted.push_back((*config->rewardedNetworks)[i]);
    // Orders 2, 1, 2 for A, B, C give B, A, C: equal orders keep the configuration's sequence. A
    // null entry sorts as order 0 and stays in the list, where the readers skip it.
    std::stable_sort(sorted.begin(), sorted.end(), [](RewardedNetwork* a, RewardedNetwork* b) {
        return (a != nullptr ? a->order : 0) < (b != nullptr ? b->order : 0);
    });
    // A list of its own, so the configuration's list keeps its sequence. The records are the same
    // objects, so a spent turn shows in both.
    auto* rotation = Tarnix::List<RewardedNetwork*>::New();
    for (RewardedNetwork* entry : sorted)
        rotation->Add(entry);
    Collector::StoreReference(&rewardedNetworks, rotation);
}

// With the switch off the banner is left as it is, neither shown nor hidden. Otherwise the
// screen's rule decides, and an empty key or a screen without a rule hides the banner.
void AdsController::UpdateBanner(String* screenKey)
{
    if (switches == nullptr || !switches->bannerRulesOn)
        return;
    BannerRule* rule = nullptr;
    // The search ends at the first match, so a second rule for the same screen has no effect.
    for (int32_t i = 0; !IsEmpty(screenKey) && bannerRules != nullptr && i < bannerRules->Count() && rule == nullptr; ++i)
        if ((*bannerRules)[i] != nullptr && SameText((*bannerRules)[i]->screenKey, screenKey))
            rule = (*bannerRules)[i];
    if (rule != nullptr && rule->showBanner)
        AdMobService::GetInstance()->ShowBanner();
    else
        AdMobService::GetInstance()->HideBanner();
}

// Starting from 3, the first two calls leave 2 and 1; the third reaches 0, tries to show an
// interstitial and puts 3 back from the initial copy.
void AdsController::CountPlacement(String* placementKey)
{
    if (switches == nullptr || !switches->placementsOn)
        return;
    PlacementCounter* counter = nullptr;
    for (int32_t i = 0; placementCounters != nullptr && i < placementCounters->Count() && counter == nullptr; ++i)
        if ((*placementCounters)[i] != nullptr && SameText((*placementCounters)[i]->key, placementKey))
            counter = (*placementCounters)[i];
    // Tested before the subtraction, so a placement at -1 stays there instead of sinking further.
    // A key without a counter is ignored.
    if (counter == nullptr || counter->count == -1)
        return;
    counter->count -= 1;
    // A count that starts at 0 drops to -1, passes this test and is put back to 0, so such a
    // placement tries to show an ad at every call.
    if (counter->count > 0)
        return;
    // The mobile network goes first and the engine client fills in. When neither is ready the
    // countdown still restarts, so the next attempt comes after a full round.
    if (AdMobService::GetInstance()->IsInterstitialLoaded())
        AdMobService::GetInstance()->ShowInterstitial();
    else if (EngineAdsService::GetInstance()->IsReady())
        EngineAdsService::GetInstance()->ShowInterstitial();
    // The show may have run script code; the counter is a record this controller holds.
    for (int32_t i = 0; initialPlacementCounters != nullptr && i < initialPlacementCounters->Count(); ++i)
    {
        // The starting count is found by key, and the first copy with that key is used.
        PlacementCounter* initial = (*initialPlacementCounters)[i];
        if (initial == nullptr || !SameText(initial->key, placementKey))
            continue;
        counter->count = initial->count;
        Log(std::string(GameNames::kLogAdsPlacementRestart) + Tarnix::Utf8Of(placementKey) + GameNames::kLogAdsSeparator + std::to_string(counter->count));
        break;
    }
}

// Either network will do, whichever one the rotation would pick, because ShowRewarded falls back
// to the other. The rewardedOn switch is not looked at here.
bool AdsController::IsRewardedAvailable()
{
    return AdMobService::GetInstance()->IsRewardedLoaded() || EngineAdsService::GetInstance()->IsReady();
}

// Uses the networks in list order, each for its count of turns, and refills them once all are
// spent. Counts of 2 and 1 give the first network twice and the second once; that third call also
// puts 2 and 1 back.
void AdsController::ShowRewarded(int32_t rewardId)
{
    if (switches == nullptr || !switches->rewardedOn)
        return;
    RewardedNetwork* entry = nullptr;
    // Takes the first record with turns left, so one network is used up before the next is tried.
    // Zero and negative counts are passed over.
    for (int32_t i = 0; rewardedNetworks != nullptr && i < rewardedNetworks->Count() && entry == nullptr; ++i)
        if ((*rewardedNetworks)[i] != nullptr && (*rewardedNetworks)[i]->count > 0)
            entry = (*rewardedNetworks)[i];
    if (entry != nullptr)
    {
        // The turn is charged to the picked record, also when the other network ends up showing
        // the ad or neither is ready.
        entry->count -= 1;
        AdMobService* mobile = AdMobService::GetInstance();
        EngineAdsService* engine = EngineAdsService::GetInstance();
        // Readiness is asked before each call because the services' ShowRewarded returns nothing:
        // without the test, the fallback could not know that the preferred network had no ad.
        if (SameText(entry->network, String::New(GameNames::kNetworkMobileAds)))
        {
            if (mobile->IsRewardedLoaded())
                mobile->ShowRewarded(rewardId);
            else if (engine->IsReady())
                engine->ShowRewarded(rewardId);
        }
        else if (SameText(entry->network, String::New(GameNames::kNetworkEngineAds)))
        {
            if (engine->IsReady())
                engine->ShowRewarded(rewardId);
            else if (mobile->IsRewardedLoaded())
                mobile->ShowRewarded(rewardId);
        }
        Log(std::string(GameNames::kLogAdsRotationSpent) + Tarnix::Utf8Of(entry->network) + GameNames::kLogAdsSeparator + std::to_string(entry->count));
    }
    // A count other than 0, negative ones included, ends the call here. Otherwise the refill runs
    // in the same call that spent the last turn, so the next call finds turns ready.
    for (int32_t i = 0; rewardedNetworks != nullptr && i < rewardedNetworks->Count(); ++i)
        if ((*rewardedNetworks)[i] != nullptr && (*rewardedNetworks)[i]->count != 0)
            return;
    for (int32_t i = 0; rewardedNetworks != nullptr && i < rewardedNetworks->Count(); ++i)
    {
        RewardedNetwork* live = (*rewardedNetworks)[i];
        if (live == nullptr)
            continue;
        // Matched by network name, not by position: after ApplyConfig the live list is sorted,
        // while the copies keep the configuration's sequence.
        for (int32_t j = 0; initialRewardedNetworks != nullptr && j < initialRewardedNetworks->Count(); ++j)
        {
            RewardedNetwork* initial = (*initialRewardedNetworks)[j];
            if (initial == nullptr || !SameText(initial->network, live->network))
                continue;
            // Only the count is restored; the record keeps its place in the rotation.
            live->count = initial->count;
            Log(std::string(GameNames::kLogAdsRotationRefill) + Tarnix::Utf8Of(live->network) + GameNames::kLogAdsSeparator + std::to_string(live->count));
            break;
        }
    }
}

// The records are registered first, then the lists of them, then the configuration and the
// services that use both. Keep a new record type ahead of the classes whose fields refer to it.
void RegisterAds(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    // Marks run-time state that stays out of the serialized data, unlike the rules and ad ids,
    // which are registered without it.
    constexpr auto kState = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<AdUnitIds>(game, kNamespace, "AdUnitIds", RH::kSerializableRecord)
        .Field("appId", &AdUnitIds::appId)
        .Field("bannerId", &AdUnitIds::bannerId)
        .Field("interstitialId", &AdUnitIds::interstitialId)
        .Field("rewardedId", &AdUnitIds::rewardedId)
        .Method("Copy", &AdUnitIds::Copy);
    ClassBuilder<AdsSwitches>(game, kNamespace, "AdsSwitches", RH::kSerializableRecord)
        .Field("bannerRulesOn", &AdsSwitches::bannerRulesOn)
        .Field("placementsOn", &AdsSwitches::placementsOn)
        .Field("rewardedOn", &AdsSwitches::rewardedOn);
    ClassBuilder<PlacementCounter>(game, kNamespace, "PlacementCounter", RH::kSerializableRecord)
        .Field("key", &PlacementCounter::key)
        .Field("count", &PlacementCounter::count);
    ClassBuilder<BannerRule>(game, kNamespace, "BannerRule", RH::kSerializableRecord)
        .Field("screenKey", &BannerRule::screenKey)
        .Field("showBanner", &BannerRule::showBanner);
    ClassBuilder<RewardedNetwork>(game, kNamespace, "RewardedNetwork", RH::kSerializableRecord)
        .Field("network", &RewardedNetwork::network)
        .Field("count", &RewardedNetwork::count)
        .Field("order", &RewardedNetwork::order);
    // The results are dropped: the calls are made for their effect, after the element records and
    // before the classes that have fields of these list types.
    Tarnix::List<PlacementCounter*>::StaticClass();
    Tarnix::List<BannerRule*>::StaticClass();
    Tarnix::List<RewardedNetwork*>::StaticClass();
    RegisterGameConfig(game);

    // Held in a variable because RegisterSingletonStatics needs the builder after the chain. The
    // private event handlers must be listed, as Handler finds them by these names. The cast on
    // ShowRewarded picks the overload that takes an id.
    ClassBuilder<AdMobService> mobile(game, kNamespace, "AdMobService");
    mobile.Field("iosIds", &AdMobService::iosIds)
        .Field("androidIds", &AdMobService::androidIds)
        .Field("banner", &AdMobService::banner, kState)
        .Field("interstitial", &AdMobService::interstitial, kState)
        .Field("rewarded", &AdMobService::rewarded, kState)
        .Field("currentIds", &AdMobService::currentIds, kState)
        .Field("pendingRewardId", &AdMobService::pendingRewardId, kState)
        .Constructor<&AdMobService::Ctor>()
        .Method("Init", &AdMobService::Init)
        .Method("CreateAndLoadRewarded", &AdMobService::CreateAndLoadRewarded)
        .Method("RequestBanner", &AdMobService::RequestBanner)
        .Method("RequestInterstitial", &AdMobService::RequestInterstitial)
        .Method("ShowBanner", &AdMobService::ShowBanner)
        .Method("HideBanner", &AdMobService::HideBanner)
        .Method("DestroyBanner", &AdMobService::DestroyBanner)
        .Method("ShowInterstitialIfCreated", &AdMobService::ShowInterstitialIfCreated)
        .Method("ShowInterstitial", &AdMobService::ShowInterstitial)
        .Method("IsInterstitialLoaded", &AdMobService::IsInterstitialLoaded)
        .Method("IsRewardedLoaded", &AdMobService::IsRewardedLoaded)
        .Method("ShowRewarded", static_cast<void (AdMobService::*)(int32_t)>(&AdMobService::ShowRewarded))
        .Method("OnBannerLoaded", &AdMobService::OnBannerLoaded, MethodAttributes::Private)
        .Method("OnBannerFailedToLoad", &AdMobService::OnBannerFailedToLoad, MethodAttributes::Private)
        .Method("OnBannerOpening", &AdMobService::OnBannerOpening, MethodAttributes::Private)
        .Method("OnBannerClosed", &AdMobService::OnBannerClosed, MethodAttributes::Private)
        .Method("OnBannerLeavingApplication", &AdMobService::OnBannerLeavingApplication, MethodAttributes::Private)
        .Method("OnInterstitialLoaded", &AdMobService::OnInterstitialLoaded, MethodAttributes::Private)
        .Method("OnInterstitialFailedToLoad", &AdMobService::OnInterstitialFailedToLoad, MethodAttributes::Private)
        .Method("OnInterstitialOpening", &AdMobService::OnInterstitialOpening, MethodAttributes::Private)
        .Method("OnInterstitialClosed", &AdMobService::OnInterstitialClosed, MethodAttributes::Private)
        .Method("OnInterstitialLeavingApplication", &AdMobService::OnInterstitialLeavingApplication, MethodAttributes::Private)
        .Method("OnRewardedLoaded", &AdMobService::OnRewardedLoaded, MethodAttributes::Private)
        .Method("OnRewardedFailedToLoad", &AdMobService::OnRewardedFailedToLoad, MethodAttributes::Private)
        .Method("OnRewardedOpening", &AdMobService::OnRewardedOpening, MethodAttributes::Private)
        .Method("OnRewardedFailedToShow", &AdMobService::OnRewardedFailedToShow, MethodAttributes::Private)
        .Method("OnRewardedEarned", &AdMobService::OnRewardedEarned, MethodAttributes::Private)
        .Method("OnRewardedClosed", &AdMobService::OnRewardedClosed, MethodAttributes::Private);
    RegisterSingletonStatics<AdMobService>(mobile);

    // HandleShowResult is looked up by name in ShowRewardedKeepId, so it has to stay registered
    // with its one parameter.
    ClassBuilder<EngineAdsService> engine(game, kNamespace, "EngineAdsService");
    engine.Field("gameId", &EngineAdsService::gameId)
        .Field("pendingRewardId", &EngineAdsService::pendingRewardId, kState)
        .Method("Init", &EngineAdsService::Init)
        .Method("IsReady", &EngineAdsService::IsReady)
        .Method("ShowInterstitial", &EngineAdsService::ShowInterstitial)
        .Method("ShowRewarded", &EngineAdsService::ShowRewarded)
        .Method("ShowRewardedKeepId", &EngineAdsService::ShowRewardedKeepId)
        .Method("HandleShowResult", &EngineAdsService::HandleShowResult)
        .Method("PauseWhileShowing", &EngineAdsService::PauseWhileShowing);
    RegisterSingletonStatics<EngineAdsService>(engine);
    // PauseWhileShowing hands the routine out as an IEnumerator, so it needs both this interface
    // and its MoveNext registered.
    ClassBuilder<PauseWhileShowingRoutine>(game, kNamespace, "PauseWhileShowingRoutine", TypeAttributes::NotPublic)
        .Field("oldScale", &PauseWhileShowingRoutine::oldScale, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &PauseWhileShowingRoutine::MoveNext);

    // The initial lists are registered as run-time state because Init and ApplyConfig make them
    // from the live rules.
    ClassBuilder<AdsController> controller(game, kNamespace, "AdsController");
    controller.Field("switches", &AdsController::switches)
        .Field("placementCounters", &AdsController::placementCounters)
        .Field("bannerRules", &AdsController::bannerRules)
        .Field("rewardedNetworks", &AdsController::rewardedNetworks)
        .Field("onRewardEarned", &AdsController::onRewardEarned, kState)
        .Field("onRewardClosed", &AdsController::onRewardClosed, kState)
        .Field("initialPlacementCounters", &AdsController::initialPlacementCounters, kState)
        .Field("initialRewardedNetworks", &AdsController::initialRewardedNetworks, kState)
        .Constructor<&AdsController::Ctor>()
        .Method("Init", &AdsController::Init)
        .Method("ApplyConfig", &AdsController::ApplyConfig)
        .Method("UpdateBanner", &AdsController::UpdateBanner)
        .Method("CountPlacement", &AdsController::CountPlacement)
        .Method("IsRewardedAvailable", &AdsController::IsRewardedAvailable)
        .Method("ShowRewarded", &AdsController::ShowRewarded);
    RegisterSingletonStatics<AdsController>(controller);
}
} // namespace Game
