/*
 * Forwards the scripts' ad calls to the service kit's client, converting managed strings to UTF-8
 * on the way. The calls keep no state here; the one thing that outlives a call is the result
 * callback, which Show holds and the client's answer later takes and invokes.
 */
#include "Scripts/Game/Services/Vendor/EngineAds.h"

#include "Platform/ServiceKit/EngineAdsClient.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Services/Vendor/VendorCallbacks.h"

namespace Game
{
EngineAdsShowOptions* EngineAdsShowOptions::New(ResultCallback* resultCallback)
{
    auto* options = static_cast<EngineAdsShowOptions*>(StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&options->resultCallback, resultCallback);
    return options;
}

void EngineAds::Initialize(Tarnix::String* gameId, bool testMode)
{
    ServiceKit::EngineAdsInitialize(Tarnix::Utf8Of(gameId), testMode);
}

bool EngineAds::IsReady()
{
    return ServiceKit::EngineAdsIsReady();
}

void EngineAds::Show()
{
    ServiceKit::EngineAdsShow({}, nullptr);
}

void EngineAds::Show(Tarnix::String* placement, EngineAdsShowOptions* options)
{
    // Without a callback there is nothing to hold, so the client gets a null handler; the
    // placement is still shown.
    if (options == nullptr || options->resultCallback == nullptr)
    {
        ServiceKit::EngineAdsShow(Tarnix::Utf8Of(placement), nullptr);
        return;
    }
    // The result arrives after this method has returned, so the lambda captures the held callback
    // by value and keeps nothing of the options object or this stack frame.
    const VendorDetail::HeldCallback held = VendorDetail::HeldCallback::Hold(options->resultCallback);
    ServiceKit::EngineAdsShow(Tarnix::Utf8Of(placement), [held](int result) {
        // Take may give null, in which case the result is dropped.
        if (auto* callback = held.Take<EngineAdsShowOptions::ResultCallback>())
            VendorDetail::Guarded([&] { callback->Invoke(static_cast<int32_t>(result)); });
    });
}

bool EngineAds::get_isShowing()
{
    return ServiceKit::EngineAdsIsShowing();
}

void RegisterEngineAds(Tarnix::Image* game)
{
    using namespace Tarnix;
    using TrelmEngine::RegistrationHelpers::kStaticClass;
    ClassBuilder<EngineAdsShowOptions>(game, GameNames::kNamespace, "EngineAdsShowOptions")
        .Field("resultCallback", &EngineAdsShowOptions::resultCallback)
        .Method("New", &EngineAdsShowOptions::New);
    // Both Show overloads are registered under one name; the casts pick which one each entry
    // means, as the bare address of an overloaded function would be ambiguous.
    ClassBuilder<EngineAds>(game, GameNames::kNamespace, "EngineAds", kStaticClass)
        .Method("Initialize", &EngineAds::Initialize)
        .Method("IsReady", &EngineAds::IsReady)
        .Method("Show", static_cast<void (*)()>(&EngineAds::Show))
        .Method("Show", static_cast<void (*)(Tarnix::String*, EngineAdsShowOptions*)>(&EngineAds::Show))
        .Method("get_isShowing", &EngineAds::get_isShowing);
}
} // namespace Game
