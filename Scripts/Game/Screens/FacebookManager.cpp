/*
 * Signs the player in to Facebook, stores the profile and posts shares, telling the caller of
 * success through a callback without arguments. Sign-in is a chain: LogIn keeps the callback and
 * hands OnLoginResult to the client, which stores the user id and asks for the profile;
 * OnProfileResult then stores the name and runs the callback. Shares don't touch that field: each
 * carries its callback in a FacebookShareAnswer of its own. A cancelled or failed step ends
 * without running the callback.
 */
#include "Scripts/Game/Screens/SocialServices.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Uri.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Services/Vendor/Facebook.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/JsonHelper.h"

#include <string>

namespace Game
{
namespace
{
using Tarnix::Collector;
using Tarnix::String;
using Callback = FacebookManager::Callback;

// Finds the method by its name and a parameter count of one. The compiler can't check that string,
// so it has to match a name registered for klass at the end of the file.
template<class D>
D* BindFacebook(Tarnix::Object* target, Tarnix::Class* klass, const char* method)
{
    return static_cast<D*>(Tarnix::Delegate::Create(D::StaticClass(), target, klass->FindOwnMethod(method, 1)));
}

bool IsEmptyText(String* text)
{
    return text == nullptr || text->GetLength() == 0;
}

// The address as the share's content: absolute, or System.Uri's UriFormatException.
String* ContentAddress(String* url)
{
    return Tarnix::Uri::New(url, Tarnix::UriKind::Absolute)->GetAbsoluteUri();
}
} // namespace

void FacebookManager::LogIn(Callback* callback)
{
    // Stored before the client is called, because OnProfileResult reads it at the end of the
    // chain. There is one slot, so a second LogIn replaces the callback of a pending one. Null is
    // accepted: the id and name are still stored.
    Collector::StoreReference(&onLoggedIn, callback);
    auto* permissions = Tarnix::List<String*>::New();
    for (const char* permission : GameNames::kFacebookReadPermissions)
        permissions->Add(String::New(permission));
    FacebookClient::LogInWithReadPermissions(permissions, BindFacebook<FacebookClient::LoginCallback>(this, StaticClass(), "OnLoginResult"));
}

void FacebookManager::OnLoginResult(FacebookLoginResult* result)
{
    // The client's own state decides, not the result, so a login that left nobody signed in stops
    // here without a profile query.
    if (!FacebookClient::get_IsLoggedIn())
        return;
    if (result == nullptr)
        Tarnix::Raise(nullptr);
    // Has to precede the profile query: OnProfileResult runs the callback only when a user id is
    // stored.
    AppData::SetUserId(result->userId);
    FacebookClient::API(String::New(GameNames::kFacebookProfileQuery), FacebookClient::kGet,
                        BindFacebook<FacebookClient::GraphCallback>(this, StaticClass(), "OnProfileResult"));
}

void FacebookManager::OnProfileResult(FacebookGraphResult* result)
{
    // The raises for a null result or profile lie inside the try, so they end as a logged line and
    // not in the client that made the call. The callback runs inside it too, so a managed
    // exception it raises is logged under the same text.
    try
    {
        if (result == nullptr)
            Tarnix::Raise(nullptr);
        FacebookProfile* profile = JsonHelper::FromJson<FacebookProfile>(result->rawResult);
        if (profile == nullptr)
            Tarnix::Raise(nullptr);
        AppData::SetUserName(profile->name);
        if (!IsEmptyText(AppData::get_Current()->userId) && onLoggedIn != nullptr)
            onLoggedIn->Invoke();
    }
    catch (const Tarnix::ManagedException& failure)
    {
        const std::string line = GameNames::kLogFacebookProfileFailed + Tarnix::Utf8Of(failure.GetException()->GetMessage());
        TrelmEngine::Debug::LogError(String::New(line.c_str()));
    }
}

void FacebookManager::ShareLink(String* url, String* title, String* description, Callback* onShared)
{
    // Converted before anything is bound, so a malformed address raises to the caller and no share
    // begins.
    String* content = ContentAddress(url);
    FacebookClient::ShareLink(content, title, description,
                              BindFacebook<FacebookClient::ShareCallback>(FacebookShareAnswer::New(onShared), FacebookShareAnswer::StaticClass(), "OnLinkShared"));
}

void FacebookManager::FeedShare(String* recipient, Callback* onShared)
{
    FacebookClient::FeedShare(recipient,
                              BindFacebook<FacebookClient::ShareCallback>(FacebookShareAnswer::New(onShared), FacebookShareAnswer::StaticClass(), "OnFeedShared"));
}

// The answer is the target of the bound delegate, which ties the callback to its own share even
// when several are pending.
FacebookShareAnswer* FacebookShareAnswer::New(Callback* onShared)
{
    auto* answer = static_cast<FacebookShareAnswer*>(StaticClass()->NewObject());
    Collector::StoreReference(&answer->onShared, onShared);
    return answer;
}

void FacebookShareAnswer::OnLinkShared(FacebookShareResult* result)
{
    if (result == nullptr)
        Tarnix::Raise(nullptr);
    if (result->cancelled)
        return;
    // Null and "" both mean no error. With cancelled false and error "" the callback runs; with
    // any error text it doesn't.
    if (IsEmptyText(result->error) && onShared != nullptr)
        onShared->Invoke();
}

void FacebookShareAnswer::OnFeedShared(FacebookShareResult* result)
{
    if (result == nullptr)
        Tarnix::Raise(nullptr);
    if (!IsEmptyText(result->error) || result->cancelled)
        return;
    if (onShared != nullptr)
        onShared->Invoke();
}

void RegisterFacebookManager(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TrelmEngine::RegistrationHelpers;
    ClassBuilder<FacebookManager> manager(game, GameNames::kNamespace, "FacebookManager");
    manager.Field("onLoggedIn", &FacebookManager::onLoggedIn, FieldAttributes::Private)
        .Method("LogIn", &FacebookManager::LogIn)
        .Method("OnLoginResult", &FacebookManager::OnLoginResult, MethodAttributes::Private)
        .Method("OnProfileResult", &FacebookManager::OnProfileResult, MethodAttributes::Private)
        .Method("ShareLink", &FacebookManager::ShareLink)
        .Method("FeedShare", &FacebookManager::FeedShare);
    RegisterSingletonStatics<FacebookManager>(manager);
    // The field names double as JSON keys: JsonHelper matches the reply's members to them, so
    // renaming "name" here would leave the user name unset.
    ClassBuilder<FacebookProfile>(game, GameNames::kNamespace, "FacebookProfile", RH::kSerializableRecord)
        .Field("name", &FacebookProfile::name)
        .Field("id", &FacebookProfile::id);
    ClassBuilder<FacebookShareAnswer>(game, GameNames::kNamespace, "FacebookShareAnswer", TypeAttributes::NotPublic)
        .Field("onShared", &FacebookShareAnswer::onShared, FieldAttributes::Private)
        .Method("OnLinkShared", &FacebookShareAnswer::OnLinkShared)
        .Method("OnFeedShared", &FacebookShareAnswer::OnFeedShared);
}
} // namespace Game
