#include "Scripts/Game/Screens/StartupServices.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Screens/Ads.h"
#include "Scripts/Game/Screens/GameConfig.h"
#include "Scripts/Game/Screens/ServiceAddress.h"
#include "Scripts/Game/Screens/WebRequester.h"
#include "Scripts/Game/Services/Vendor/Facebook.h"
#include "Scripts/Game/Services/Vendor/PushNotifications.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/JsonHelper.h"
#include "Scripts/Game/Shell/TextUtilities.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using Tarnix::String;

namespace
{
void Log(const std::string& line)
{
    TE::Debug::Log(String::New(line.c_str()));
}

void LogError(const std::string& line)
{
    TE::Debug::LogError(String::New(line.c_str()));
}

bool IsEmpty(String* text)
{
    return text == nullptr || text->GetLength() == 0;
}

template<class D>
D* Bound(StartupServices* owner, const char* method, int parameters)
{
    return static_cast<D*>(Tarnix::Delegate::Create(D::StaticClass(), owner, StartupServices::StaticClass()->FindOwnMethod(method, parameters)));
}

// True when the address may be fetched; a refused one logs its one error.
bool Fetchable(String* url)
{
    std::string reason;
    const std::string text = Tarnix::Utf8Of(url);
    if (ServiceAddress::IsFetchable(text, reason))
        return true;
    LogError(std::string(GameNames::kLogStartupRefusedAddress) + text + " (" + reason + ")");
    return false;
}

std::string Trimmed(String* text)
{
    const std::string utf8 = Tarnix::Utf8Of(text);
    const char* blanks = " \t\r\n\v\f";
    const size_t first = utf8.find_first_not_of(blanks);
    return first == std::string::npos ? std::string() : utf8.substr(first, utf8.find_last_not_of(blanks) - first + 1);
}

// The configuration's server, when it may be one: a bare host with an optional port.
String* ConfiguredServer(ServerInfo* server)
{
    if (server == nullptr || IsEmpty(server->serverUrl))
        return nullptr;
    std::string reason;
    const std::string text = Tarnix::Utf8Of(server->serverUrl);
    if (ServiceAddress::IsServerText(text, reason))
        return server->serverUrl;
    LogError(std::string(GameNames::kLogStartupRefusedServer) + text.substr(0, 300) + " (" + reason + ")");
    return nullptr;
}
} // namespace

void StartupServices::Ctor()
{
    retriesLeft = 1;
}

void StartupServices::Start()
{
    if (GameConfig::s_Started)
        return;
    GameConfig::s_Started = true;
    TE::Object::DontDestroyOnLoad(GetGameObject());
    FetchConfig(configUrl);
    // Each call out may end this object (a failed configuration applies the default at once).
    if (!TE::Object::op_Implicit(this))
        return;
    if (FacebookClient::get_IsInitialized())
        FacebookClient::ActivateApp();
    else
        FacebookClient::Init(Bound<FacebookClient::InitCallback>(this, "OnFacebookInitialised", 0));
    StartCoroutine(String::New(GameNames::kStartupRetryLoop));
    PushNotifications::StartInit(String::New(Trimmed(pushAppId).c_str()));
    PushNotifications::HandleNotificationReceived(Bound<PushNotifications::NotificationHandler>(this, "OnNotificationReceived", 1));
    PushNotifications::HandleNotificationOpened(Bound<PushNotifications::NotificationHandler>(this, "OnNotificationOpened", 1));
    PushNotifications::InFocusDisplaying(PushNotifications::kDisplayNotification);
    PushNotifications::EndInit();
    PushNotifications::IdsAvailable(Bound<PushNotifications::IdsHandler>(this, "OnIdsAvailable", 2));
    AdsController::GetInstance()->Init();
}

void StartupServices::FetchConfig(String* url)
{
    if (IsEmpty(AppData::get_Current()->countryCode) && !IsEmpty(locationUrl) && Fetchable(locationUrl))
        WebRequester::GetInstance()->Get(locationUrl, Bound<WebRequester::ResponseCallback>(this, "OnLocationResponse", 1));
    if (IsEmpty(url) || !Fetchable(url))
    {
        OnConfigFailed();
        return;
    }
    WebRequester::GetInstance()->Get(url, Bound<WebRequester::ResponseCallback>(this, "OnConfigResponse", 1));
}

void StartupServices::OnLocationResponse(WebResponse* response)
{
    try
    {
        auto* reply = JsonHelper::FromJson<LocationReply>(response->text);
        if (reply == nullptr)
            return;
        AppData::SetCountryCode(reply->countryCode);
        AppData::SetLocationName(reply->locationName);
    }
    catch (const Tarnix::ManagedException&)
    {
        // An unreadable reply is asked again at the next fetch.
    }
}

void StartupServices::OnConfigResponse(WebResponse* response)
{
    if (GameConfig::s_Loaded)
        return;
    String* text = response != nullptr ? response->text : nullptr;
    if (IsEmpty(text))
    {
        OnConfigFailed();
        return;
    }
    bool failed = false;
    try
    {
        ApplyConfig(text);
    }
    catch (const Tarnix::ManagedException& failure)
    {
        TE::Debug::LogException(failure.GetException());
        failed = true;
    }
    if (failed && TE::Object::op_Implicit(this))
        OnConfigFailed();
}

void StartupServices::OnConfigFailed()
{
    GameConfig::s_Loaded = false;
    const int32_t retries = retriesLeft;
    retriesLeft -= 1;
    if (retries > 0)
        FetchConfig(backupConfigUrl);
    else
    {
        Log(GameNames::kLogStartupDefaultConfig);
        ApplyConfig(TextResource::Load(String::New(GameNames::kDefaultConfigResource)));
    }
}

void StartupServices::ApplyConfig(String* text)
{
    GameConfig::s_Loaded = true;
    std::string reason;
    if (!GameConfig::IsWellFormed(text, reason))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), (std::string(GameNames::kLogStartupBadConfig) + reason).c_str());
    GameConfig* config = JsonHelper::FromJson<GameConfig>(text);
    if (config == nullptr)
        Tarnix::Raise(nullptr);
    Collector::StoreReference(&GameConfig::s_Current, config);
    Collector::StoreReference(&GameConfig::s_ServerInfo, config->server);
    if (config->promotions != nullptr)
    {
        auto* copy = Tarnix::List<PromotionEntry*>::New();
        for (int32_t i = 0; i < config->promotions->Count(); ++i)
            copy->Add((*config->promotions)[i]);
        Collector::StoreReference(&GameConfig::s_Promotions, copy);
    }
    String* server = nullptr;
    if (useOwnServer)
        server = IsEmpty(serverUrl) ? nullptr : serverUrl;
    else
        server = ConfiguredServer(config->server);
    if (server != nullptr)
    {
        Log(std::string(GameNames::kLogStartupConnecting) + Tarnix::Utf8Of(server));
        OnlineClient::GetInstance()->Connect(server);
    }
    AdsController::GetInstance()->ApplyConfig(config);
}

Tarnix::IEnumerator* StartupServices::RetryLoop()
{
    auto* routine = static_cast<RetryLoopRoutine*>(RetryLoopRoutine::StaticClass()->NewObject());
    Collector::StoreReference(&routine->owner, this);
    return routine->AsEnumerator();
}

bool RetryLoopRoutine::MoveNext()
{
    if (state == 1)
    {
        if (GameConfig::s_Loaded || !TE::Object::op_Implicit(owner))
            return Finish();
        owner->FetchConfig(owner->configUrl);
    }
    state = 1;
    return WaitSeconds(1.0f);
}

void StartupServices::OnFacebookInitialised()
{
    FacebookClient::ActivateApp();
}

void StartupServices::OnIdsAvailable(String* playerId, String* pushToken)
{
    (void)pushToken;
    Log(std::string(GameNames::kLogStartupPushPlayer) + Tarnix::Utf8Of(playerId));
    AppData::SetPushPlayerId(playerId);
}

void RegisterStartupServices(Tarnix::Image* game)
{
    using namespace Tarnix;
    using GameNames::kNamespace;
    using Self = StartupServices;
    ClassBuilder<Self>(game, kNamespace, "StartupServices")
        .Field("configUrl", &Self::configUrl)
        .Field("backupConfigUrl", &Self::backupConfigUrl)
        .Field("locationUrl", &Self::locationUrl)
        .Field("pushAppId", &Self::pushAppId)
        .Field("useOwnServer", &Self::useOwnServer)
        .Field("serverUrl", &Self::serverUrl)
        .Field("retriesLeft", &Self::retriesLeft)
        .Constructor<&Self::Ctor>()
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("FetchConfig", &Self::FetchConfig)
        .Method("OnConfigResponse", &Self::OnConfigResponse, MethodAttributes::Private)
        .Method("OnLocationResponse", &Self::OnLocationResponse, MethodAttributes::Private)
        .Method("OnConfigFailed", &Self::OnConfigFailed)
        .Method("ApplyConfig", &Self::ApplyConfig)
        .Method(GameNames::kStartupRetryLoop, &Self::RetryLoop, MethodAttributes::Private)
        .Method("OnFacebookInitialised", &Self::OnFacebookInitialised, MethodAttributes::Private)
        .Method("OnNotificationReceived", &Self::OnNotificationReceived, MethodAttributes::Private)
        .Method("OnNotificationOpened", &Self::OnNotificationOpened, MethodAttributes::Private)
        .Method("OnIdsAvailable", &Self::OnIdsAvailable, MethodAttributes::Private);
    ClassBuilder<RetryLoopRoutine>(game, kNamespace, "RetryLoopRoutine", TypeAttributes::NotPublic)
        .Field("owner", &RetryLoopRoutine::owner, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &RetryLoopRoutine::MoveNext);
}
} // namespace Game
