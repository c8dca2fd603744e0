/*
 * Wraps the service kit's mobile ads in managed objects. A New method creates the managed ad,
 * creates the client's ad with Deliver as its event function, and attaches the returned id; later
 * calls pass that id back. Events travel the other way: Deliver looks the id up in a shared table
 * of weak handles and raises the matching handler on the ad. Requests are gathered by
 * AdRequestBuilder, copied by Build and turned into native form in LoadAd. Destroy ends both the
 * client's ad and the table entry.
 */
#include "Scripts/Game/Services/Vendor/MobileAds.h"

#include "Platform/ServiceKit/MobileAdsClient.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Services/Vendor/VendorCallbacks.h"

#include <cstdio>
#include <unordered_map>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using Tarnix::String;
using TextList = Tarnix::List<String*>;

namespace
{
// The live ads by the client's id, held weakly: an ad nobody holds is collected and its events
// are dropped.
std::unordered_map<uint64_t, uint32_t>& LiveAds()
{
    // Made on first use and shared by all ads; the value is the weak handle's number, which must
    // be freed whenever its entry is erased.
    static std::unordered_map<uint64_t, uint32_t> ads;
    return ads;
}

// Gives null for an unknown id and for an ad already collected. In the second case it also frees
// the handle and erases the entry, so a stale entry is cleared when the next event for it arrives.
MobileAd* FindAd(uint64_t id)
{
    auto found = LiveAds().find(id);
    if (found == LiveAds().end())
        return nullptr;
    auto* ad = static_cast<MobileAd*>(Tarnix::GCHandle::GetTarget(found->second));
    if (ad == nullptr)
    {
        Tarnix::GCHandle::Free(found->second);
        LiveAds().erase(found);
    }
    return ad;
}

// Frees the handle before erasing, because the entry holds its only record. An id without an entry
// is ignored.
void Forget(uint64_t id)
{
    auto found = LiveAds().find(id);
    if (found == LiveAds().end())
        return;
    Tarnix::GCHandle::Free(found->second);
    LiveAds().erase(found);
}

// A checked downcast by managed class: null if the ad isn't a T, so callers can try each kind in
// turn.
template<class T>
T* As(MobileAd* ad)
{
    return T::StaticClass()->IsAssignableFrom(ad->GetClass()) ? static_cast<T*>(ad) : nullptr;
}

// A null handler means nobody subscribed, and the event is skipped. Arguments are evaluated by the
// caller first, so message strings are made even then.
template<class D, class... A>
void Raise(D* handler, A... arguments)
{
    if (handler != nullptr)
        VendorDetail::Guarded([&] { handler->Invoke(arguments...); });
}

// On the main thread, from the pump.
void Deliver(uint64_t id, ServiceKit::AdEvent event, const std::string& message)
{
    MobileAd* ad = FindAd(id);
    if (ad == nullptr)
        return;
    // At most one of these three is set for an ad made by the New methods below; the four common
    // events need none of them, as their handlers sit on MobileAd.
    auto* banner = As<BannerView>(ad);
    auto* interstitial = As<InterstitialAd>(ad);
    auto* rewarded = As<RewardedAd>(ad);
    using ServiceKit::AdEvent;
    switch (event)
    {
        case AdEvent::kLoaded: Raise(ad->OnAdLoaded); break;
        case AdEvent::kFailedToLoad: Raise(ad->OnAdFailedToLoad, String::New(message.c_str())); break;
        case AdEvent::kOpening: Raise(ad->OnAdOpening); break;
        case AdEvent::kClosed: Raise(ad->OnAdClosed); break;
        // Only rewarded ads have a handler for this event and the next one; for other kinds they
        // are ignored.
        case AdEvent::kFailedToShow:
            if (rewarded != nullptr)
                Raise(rewarded->OnAdFailedToShow, String::New(message.c_str()));
            break;
        case AdEvent::kRewardEarned:
            if (rewarded != nullptr)
                Raise(rewarded->OnUserEarnedReward);
            break;
        // Banner and interstitial each declare their own handler field, so the kind has to be
        // known. A rewarded ad has none.
        case AdEvent::kLeavingApplication:
            if (banner != nullptr)
                Raise(banner->OnAdLeavingApplication);
            else if (interstitial != nullptr)
                Raise(interstitial->OnAdLeavingApplication);
            break;
    }
}

// Makes the managed half only. The ad has no client id until Attach runs.
template<class T>
T* NewAd(String* unitId)
{
    auto* ad = static_cast<T*>(T::StaticClass()->NewObject());
    Collector::StoreReference(&ad->unitId, unitId);
    return ad;
}

// Accepts a null list, which is how a request stores a list that was never added to, and gives an
// empty vector for it.
std::vector<std::string> Texts(TextList* list)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)
        texts.push_back(Tarnix::Utf8Of((*list)[i]));
    return texts;
}

// Creates the list on first use. The pointer is taken by reference so that the new list is stored
// in the owning request's field and not in a local copy.
void AddText(TextList*& list, String* text)
{
    if (list == nullptr)
        Collector::StoreReference(&list, TextList::New());
    list->Add(text);
}

AdSize* NewSize(int32_t width, int32_t height, bool smart)
{
    auto* size = static_cast<AdSize*>(AdSize::StaticClass()->NewObject());
    size->width = width;
    size->height = height;
    size->smart = smart;
    return size;
}

// The client takes sizes as text: a 320 by 50 banner gives "320x50", while a null or smart size
// gives "smart" whatever its width and height.
std::string SizeName(const AdSize* size)
{
    if (size == nullptr || size->smart)
        return "smart";
    return std::to_string(size->width) + "x" + std::to_string(size->height);
}
} // namespace

void MobileAds::SetiOSAppPauseOnBackground(bool pause)
{
    ServiceKit::MobileAdsSetPauseOnBackground(pause);
}

void MobileAds::Initialize(String* appId)
{
    ServiceKit::MobileAdsInitialize(Tarnix::Utf8Of(appId));
}

AdRequestBuilder* AdRequestBuilder::New()
{
    auto* builder = static_cast<AdRequestBuilder*>(StaticClass()->NewObject());
    auto* request = static_cast<AdRequest*>(AdRequest::StaticClass()->NewObject());
    // -1 marks these two as not set, since 0 is a real value for both; LoadAd passes on only
    // values of 0 or more.
    request->childDirected = -1;
    request->gender = -1;
    Collector::StoreReference(&builder->request, request);
    return builder;
}

AdRequestBuilder* AdRequestBuilder::AddTestDevice(String* deviceId)
{
    AddText(request->testDevices, deviceId);
    return this;
}

AdRequestBuilder* AdRequestBuilder::AddKeyword(String* keyword)
{
    AddText(request->keywords, keyword);
    return this;
}

// Once called, the tag is either 1 or 0, so an explicit false is sent to the client and differs
// from never having called this.
AdRequestBuilder* AdRequestBuilder::TagForChildDirectedTreatment(bool childDirected)
{
    request->childDirected = childDirected ? 1 : 0;
    return this;
}

// Stores the date as zero-padded text: 2001, 2, 3 becomes "2001-02-03". The numbers aren't checked
// against the calendar.
AdRequestBuilder* AdRequestBuilder::SetBirthday(int32_t year, int32_t month, int32_t day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    Collector::StoreReference(&request->birthday, String::New(text));
    return this;
}

AdRequestBuilder* AdRequestBuilder::SetGender(int32_t gender)
{
    request->gender = gender;
    return this;
}

AdRequestBuilder* AdRequestBuilder::AddExtra(String* key, String* value)
{
    // Keys and values live in two parallel lists, so both must grow together; a key's value is
    // found at the same index.
    AddText(request->extraKeys, key);
    AddText(request->extraValues, value);
    return this;
}

// Copies everything into a new request, so the builder can be changed and built again without
// altering requests already handed out.
AdRequest* AdRequestBuilder::Build()
{
    auto* built = static_cast<AdRequest*>(AdRequest::StaticClass()->NewObject());
    built->childDirected = request->childDirected;
    built->gender = request->gender;
    Collector::StoreReference(&built->birthday, request->birthday);
    // Each pair joins a source list with the address of its target field. Lists are copied entry
    // by entry, and a null source leaves the target null.
    for (auto [from, to] : {std::pair{request->testDevices, &built->testDevices}, std::pair{request->keywords, &built->keywords},
                            std::pair{request->extraKeys, &built->extraKeys}, std::pair{request->extraValues, &built->extraValues}})
        for (int32_t i = 0; from != nullptr && i < from->Count(); ++i)
            AddText(*to, (*from)[i]);
    return built;
}

AdSize* AdSize::Get(int32_t kind)
{
    switch (kind)
    {
        case kBanner: return NewSize(320, 50, false);
        case kMediumRectangle: return NewSize(300, 250, false);
        case kFullBanner: return NewSize(468, 60, false);
        case kLeaderboard: return NewSize(728, 90, false);
        // Any kind other than the four above gives a smart size; its zeros are never used, as
        // SizeName looks at the flag first.
        default: return NewSize(0, 0, true);
    }
}

// Links the managed ad to the client's id. The id is kept as a signed number and cast back for
// every client call, which restores the same value. The handle is weak, so the table doesn't keep
// the ad alive.
void MobileAd::Attach(uint64_t id)
{
    handle = static_cast<int64_t>(id);
    LiveAds()[id] = Tarnix::GCHandle::NewWeak(this);
}

void MobileAd::LoadAd(AdRequest* request)
{
    ServiceKit::AdLoadRequest native;
    if (request != nullptr)
    {
        native.testDevices = Texts(request->testDevices);
        native.keywords = Texts(request->keywords);
        // An unset tag (-1) leaves the native field at its default, so "not specified" stays
        // distinct from false.
        if (request->childDirected >= 0)
            native.childDirected = request->childDirected != 0;
        native.birthday = Tarnix::Utf8Of(request->birthday);
        if (request->gender >= 0)
            native.gender = request->gender;
        const std::vector<std::string> keys = Texts(request->extraKeys);
        const std::vector<std::string> values = Texts(request->extraValues);
        // Pairs keys with values by index and stops at the shorter list: keys a, b with values 1,
        // 2 give (a, 1) and (b, 2).
        for (size_t i = 0; i < keys.size() && i < values.size(); ++i)
            native.extras.emplace_back(keys[i], values[i]);
    }
    // A null request still loads, with the native defaults.
    ServiceKit::MobileAdsLoad(static_cast<uint64_t>(handle), native);
}

bool MobileAd::IsLoaded()
{
    return ServiceKit::MobileAdsIsLoaded(static_cast<uint64_t>(handle));
}

void MobileAd::Show()
{
    ServiceKit::MobileAdsShow(static_cast<uint64_t>(handle));
}

void MobileAd::Destroy()
{
    // The id is saved first because the client call, the table and the final reset all depend on
    // it. After Forget, a late event for this id finds no entry and is dropped.
    const auto id = static_cast<uint64_t>(handle);
    ServiceKit::MobileAdsDestroy(id);
    Forget(id);
    handle = 0;
}

void BannerView::Hide()
{
    ServiceKit::MobileAdsHide(static_cast<uint64_t>(handle));
}

BannerView* BannerView::New(String* unitId, AdSize* size, int32_t position)
{
    auto* banner = NewAd<BannerView>(unitId);
    // The client needs Deliver at creation, but the id exists only once the call returns; an event
    // can reach the banner only after Attach has entered it in the table.
    banner->Attach(ServiceKit::MobileAdsCreateBanner(Tarnix::Utf8Of(unitId), SizeName(size), position, &Deliver));
    return banner;
}

InterstitialAd* InterstitialAd::New(String* unitId)
{
    auto* ad = NewAd<InterstitialAd>(unitId);
    ad->Attach(ServiceKit::MobileAdsCreateInterstitial(Tarnix::Utf8Of(unitId), &Deliver));
    return ad;
}

RewardedAd* RewardedAd::New(String* unitId)
{
    auto* ad = NewAd<RewardedAd>(unitId);
    ad->Attach(ServiceKit::MobileAdsCreateRewarded(Tarnix::Utf8Of(unitId), &Deliver));
    return ad;
}

void RegisterMobileAds(Tarnix::Image* game)
{
    using namespace Tarnix;
    using TE::RegistrationHelpers::kStaticClass;
    // Marks internal fields as private and leaves them out of serialization; the event handlers
    // stay public, for scripts to set.
    constexpr auto kPrivate = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<MobileAds>(game, GameNames::kNamespace, "MobileAds", kStaticClass)
        .Method("SetiOSAppPauseOnBackground", &MobileAds::SetiOSAppPauseOnBackground)
        .Method("Initialize", &MobileAds::Initialize);
    ClassBuilder<AdRequest>(game, GameNames::kNamespace, "AdRequest")
        .Field("testDevices", &AdRequest::testDevices, kPrivate)
        .Field("keywords", &AdRequest::keywords, kPrivate)
        .Field("childDirected", &AdRequest::childDirected, kPrivate)
        .Field("birthday", &AdRequest::birthday, kPrivate)
        .Field("gender", &AdRequest::gender, kPrivate)
        .Field("extraKeys", &AdRequest::extraKeys, kPrivate)
        .Field("extraValues", &AdRequest::extraValues, kPrivate);
    ClassBuilder<AdRequestBuilder>(game, GameNames::kNamespace, "AdRequestBuilder")
        .Field("request", &AdRequestBuilder::request, kPrivate)
        .Method("AddTestDevice", &AdRequestBuilder::AddTestDevice)
        .Method("AddKeyword", &AdRequestBuilder::AddKeyword)
        .Method("TagForChildDirectedTreatment", &AdRequestBuilder::TagForChildDirectedTreatment)
        .Method("SetBirthday", &AdRequestBuilder::SetBirthday)
        .Method("SetGender", &AdRequestBuilder::SetGender)
        .Method("AddExtra", &AdRequestBuilder::AddExtra)
        .Method("Build", &AdRequestBuilder::Build);
    ClassBuilder<AdSize>(game, GameNames::kNamespace, "AdSize")
        .Field("width", &AdSize::width, kPrivate)
        .Field("height", &AdSize::height, kPrivate)
        .Field("smart", &AdSize::smart, kPrivate)
        .Method("Get", &AdSize::Get);
    // Abstract, so scripts create one of the three kinds below, which share these fields and
    // methods.
    ClassBuilder<MobileAd>(game, GameNames::kNamespace, "MobileAd", TypeAttributes::Public | TypeAttributes::Abstract)
        .Field("handle", &MobileAd::handle, kPrivate)
        .Field("unitId", &MobileAd::unitId, kPrivate)
        .Field("OnAdLoaded", &MobileAd::OnAdLoaded)
        .Field("OnAdFailedToLoad", &MobileAd::OnAdFailedToLoad)
        .Field("OnAdOpening", &MobileAd::OnAdOpening)
        .Field("OnAdClosed", &MobileAd::OnAdClosed)
        .Method("LoadAd", &MobileAd::LoadAd)
        .Method("IsLoaded", &MobileAd::IsLoaded)
        .Method("Show", &MobileAd::Show)
        .Method("Destroy", &MobileAd::Destroy);
    ClassBuilder<BannerView>(game, GameNames::kNamespace, "BannerView")
        .Field("OnAdLeavingApplication", &BannerView::OnAdLeavingApplication)
        .Method("New", &BannerView::New)
        .Method("Hide", &BannerView::Hide);
    ClassBuilder<InterstitialAd>(game, GameNames::kNamespace, "InterstitialAd")
        .Field("OnAdLeavingApplication", &InterstitialAd::OnAdLeavingApplication)
        .Method("New", &InterstitialAd::New);
    ClassBuilder<RewardedAd>(game, GameNames::kNamespace, "RewardedAd")
        .Field("OnAdFailedToShow", &RewardedAd::OnAdFailedToShow)
        .Field("OnUserEarnedReward", &RewardedAd::OnUserEarnedReward)
        .Method("New", &RewardedAd::New);
}
} // namespace Game
