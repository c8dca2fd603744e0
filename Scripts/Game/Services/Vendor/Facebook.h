#pragma once
// The social client as the game's scripts call it, over the service kit's client stand-in:
// initialisation, app activation, login with read permissions, graph requests and the two
// share dialogs. Each callback runs once, from the main-thread pump. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Game
{
class FacebookLoginResult : public Tarnix::Object
{
    TARNIX_CLASS(FacebookLoginResult, Tarnix::Object)
public:
    bool cancelled;
    Tarnix::String* error;
    // The access token's user id; null unless logged in.
    Tarnix::String* userId;
};

class FacebookGraphResult : public Tarnix::Object
{
    TARNIX_CLASS(FacebookGraphResult, Tarnix::Object)
public:
    Tarnix::String* rawResult;
    Tarnix::String* error;
};

class FacebookShareResult : public Tarnix::Object
{
    TARNIX_CLASS(FacebookShareResult, Tarnix::Object)
public:
    bool cancelled;
    Tarnix::String* error;
};

class FacebookClient : public Tarnix::Object
{
    TARNIX_CLASS(FacebookClient, Tarnix::Object)
public:
    using InitCallback = TrelmEngine::Events::TrelmAction<>;
    using LoginCallback = TrelmEngine::Events::TrelmAction<FacebookLoginResult*>;
    using GraphCallback = TrelmEngine::Events::TrelmAction<FacebookGraphResult*>;
    using ShareCallback = TrelmEngine::Events::TrelmAction<FacebookShareResult*>;
    // The graph requests' one method.
    static constexpr int32_t kGet = 0;

    static bool get_IsInitialized();
    static void Init(InitCallback* onInitialised);
    static void ActivateApp();
    static bool get_IsLoggedIn();
    static void LogInWithReadPermissions(Tarnix::List<Tarnix::String*>* permissions, LoginCallback* callback);
    static void API(Tarnix::String* query, int32_t method, GraphCallback* callback);
    static void ShareLink(Tarnix::String* contentUrl, Tarnix::String* title, Tarnix::String* description, ShareCallback* callback);
    // The feed dialog to the recipient's profile, every other field empty.
    static void FeedShare(Tarnix::String* recipient, ShareCallback* callback);
};

void RegisterFacebook(Tarnix::Image* game);
} // namespace Game
