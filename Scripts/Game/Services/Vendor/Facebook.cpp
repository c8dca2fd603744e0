/*
 * Bridges the game's scripts and the service kit's social client. Requests go out with managed
 * strings converted to UTF-8. Those that answer hold the managed callback in a HeldCallback
 * captured by the native lambda; when the answer comes, the lambda copies the native result into a
 * new managed object, takes the callback and invokes it through VendorDetail::Guarded. The class
 * itself keeps no state, so the initialised and logged-in flags are read from the client on each
 * call.
 */
#include "Scripts/Game/Services/Vendor/Facebook.h"

#include "Platform/ServiceKit/FacebookClient.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Services/Vendor/VendorCallbacks.h"

namespace Game
{
namespace
{
using Tarnix::Collector;
using Tarnix::String;
using VendorDetail::HeldCallback;

// Maps the client's empty text to null, so that scripts can test error or userId against null to
// see whether there is one.
String* TextOrNull(const std::string& text)
{
    return text.empty() ? nullptr : String::New(text.c_str());
}

// Makes the managed object through its registered class, so T must be a type with a StaticClass,
// such as the three result types registered below.
template<class T>
T* NewResult()
{
    return static_cast<T*>(T::StaticClass()->NewObject());
}

// Shared by ShareLink and FeedShare. The callback is held when this function is called, before the
// dialog request is made, and the returned function owns that hold.
std::function<void(const ServiceKit::FacebookShareResult&)> ShareAnswer(FacebookClient::ShareCallback* callback)
{
    const HeldCallback held = HeldCallback::Hold(callback);
    return [held](const ServiceKit::FacebookShareResult& native) {
        auto* result = NewResult<FacebookShareResult>();
        result->cancelled = native.cancelled;
        // Goes through the collector, as a managed object is being given a reference to another;
        // the plain bool above needs no such step.
        Collector::StoreReference(&result->error, TextOrNull(native.error));
        // The result is built before the callback is taken, and is simply dropped if Take gives
        // null.
        if (auto* call = held.Take<FacebookClient::ShareCallback>())
            VendorDetail::Guarded([&] { call->Invoke(result); });
    };
}
} // namespace

bool FacebookClient::get_IsInitialized()
{
    return ServiceKit::FacebookIsInitialized();
}

void FacebookClient::Init(InitCallback* onInitialised)
{
    const HeldCallback held = HeldCallback::Hold(onInitialised);
    // The answer carries no data, so scripts that need the outcome read get_IsInitialized.
    ServiceKit::FacebookInit([held] {
        if (auto* call = held.Take<InitCallback>())
            VendorDetail::Guarded([&] { call->Invoke(); });
    });
}

void FacebookClient::ActivateApp()
{
    ServiceKit::FacebookActivateApp();
}

bool FacebookClient::get_IsLoggedIn()
{
    return ServiceKit::FacebookIsLoggedIn();
}

void FacebookClient::LogInWithReadPermissions(Tarnix::List<String*>* permissions, LoginCallback* callback)
{
    std::vector<std::string> names;
    // The names are copied into native strings, so the request doesn't depend on the managed list
    // afterwards. A null list gives an empty set of names.
    for (int32_t i = 0; permissions != nullptr && i < permissions->Count(); ++i)
        names.push_back(Tarnix::Utf8Of((*permissions)[i]));
    const HeldCallback held = HeldCallback::Hold(callback);
    ServiceKit::FacebookLogIn(names, [held](const ServiceKit::FacebookLoginResult& native) {
        auto* result = NewResult<FacebookLoginResult>();
        result->cancelled = native.cancelled;
        Collector::StoreReference(&result->error, TextOrNull(native.error));
        Collector::StoreReference(&result->userId, TextOrNull(native.userId));
        if (auto* call = held.Take<LoginCallback>())
            VendorDetail::Guarded([&] { call->Invoke(result); });
    });
}

// Method 0 (kGet) is sent as GET and every other value as POST.
void FacebookClient::API(String* query, int32_t method, GraphCallback* callback)
{
    const HeldCallback held = HeldCallback::Hold(callback);
    ServiceKit::FacebookGraphRequest(Tarnix::Utf8Of(query), method == kGet ? "GET" : "POST", [held](const ServiceKit::FacebookGraphResult& native) {
        auto* result = NewResult<FacebookGraphResult>();
        // Unlike the error, the raw text isn't turned into null when empty, so scripts get a
        // string to parse for an empty reply too.
        Collector::StoreReference(&result->rawResult, String::New(native.rawText.c_str()));
        Collector::StoreReference(&result->error, TextOrNull(native.error));
        if (auto* call = held.Take<GraphCallback>())
            VendorDetail::Guarded([&] { call->Invoke(result); });
    });
}

void FacebookClient::ShareLink(String* contentUrl, String* title, String* description, ShareCallback* callback)
{
    ServiceKit::FacebookShareLink(Tarnix::Utf8Of(contentUrl), Tarnix::Utf8Of(title), Tarnix::Utf8Of(description), ShareAnswer(callback));
}

void FacebookClient::FeedShare(String* recipient, ShareCallback* callback)
{
    // Only the recipient is set; the other fields keep the defaults of the feed structure.
    ServiceKit::FacebookFeed feed;
    feed.recipient = Tarnix::Utf8Of(recipient);
    ServiceKit::FacebookFeedShare(feed, ShareAnswer(callback));
}

void RegisterFacebook(Tarnix::Image* game)
{
    using namespace Tarnix;
    using TrelmEngine::RegistrationHelpers::kStaticClass;
    // The field names given here are those the scripts see on each result object.
    ClassBuilder<FacebookLoginResult>(game, GameNames::kNamespace, "FacebookLoginResult")
        .Field("cancelled", &FacebookLoginResult::cancelled)
        .Field("error", &FacebookLoginResult::error)
        .Field("userId", &FacebookLoginResult::userId);
    ClassBuilder<FacebookGraphResult>(game, GameNames::kNamespace, "FacebookGraphResult")
        .Field("rawResult", &FacebookGraphResult::rawResult)
        .Field("error", &FacebookGraphResult::error);
    ClassBuilder<FacebookShareResult>(game, GameNames::kNamespace, "FacebookShareResult")
        .Field("cancelled", &FacebookShareResult::cancelled)
        .Field("error", &FacebookShareResult::error);
    ClassBuilder<FacebookClient>(game, GameNames::kNamespace, "FacebookClient", kStaticClass)
        .Method("get_IsInitialized", &FacebookClient::get_IsInitialized)
        .Method("Init", &FacebookClient::Init)
        .Method("ActivateApp", &FacebookClient::ActivateApp)
        .Method("get_IsLoggedIn", &FacebookClient::get_IsLoggedIn)
        .Method("LogInWithReadPermissions", &FacebookClient::LogInWithReadPermissions)
        .Method("API", &FacebookClient::API)
        .Method("ShareLink", &FacebookClient::ShareLink)
        .Method("FeedShare", &FacebookClient::FeedShare);
}
} // namespace Game
