#pragma once
// The game's three outside services. GameCenterManager: sign-in, leaderboard views and reports
// through the engine's social API; every failure is silent (no callback, no message), and each
// Authenticate asks again. FacebookManager: login, the profile name and link or feed shares
// through the social client; the identity lives in AppData. StoreReview: the store's rating
// prompt. Main thread; the clients answer there.
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Game/Shell/Singletons.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Game
{
class FacebookGraphResult;
class FacebookLoginResult;
class FacebookShareResult;

class GameCenterManager : public Singleton<GameCenterManager>
{
    TARNIX_CLASS(GameCenterManager, Singleton<GameCenterManager>)
public:
    using Callback = TrelmEngine::Events::TrelmAction<>;

    // Signs in (without a callback) when both flags are set.
    void Start() override;
    // On success the default achievement banner goes on, then onSignedIn (may be null) runs.
    void Authenticate(Callback* onSignedIn);
    void SignIn();
    void OnSignedIn() {}
    // The leaderboard screen after a successful sign-in, never without one.
    void OpenLeaderboards();
    static void ShowLeaderboards();
    // The board's view of all time.
    void ShowLeaderboard(Tarnix::String* boardId);
    // Reports the achievement 100 % complete; onReported (may be null) runs after a confirmed
    // report only.
    void ReportAchievement(Tarnix::String* achievementId, Callback* onReported);
    // The result is ignored.
    void ReportScore(int64_t score, Tarnix::String* boardId);

    bool gameCenterEnabled;
    bool signInAtStart;
};

// A Game Center answer's continuation: the callback to run when the answer is a success.
class GameCenterAnswer : public Tarnix::Object
{
    TARNIX_CLASS(GameCenterAnswer, Tarnix::Object)
public:
    static GameCenterAnswer* New(GameCenterManager::Callback* onSuccess);
    void OnSignedIn(bool success);
    void OnReported(bool success);

    GameCenterManager::Callback* onSuccess;
};

class FacebookManager : public Singleton<FacebookManager>
{
    TARNIX_CLASS(FacebookManager, Singleton<FacebookManager>)
public:
    using Callback = TrelmEngine::Events::TrelmAction<>;

    // Keeps onLoggedIn (each call replaces it) and asks the login with the two read permissions.
    void LogIn(Callback* onLoggedIn);
    // Logged in now: the user id saved, then the profile asked.
    void OnLoginResult(FacebookLoginResult* result);
    // The profile's name saved, then onLoggedIn while a user id is saved; any failure is logged
    // as an error with its message and swallowed.
    void OnProfileResult(FacebookGraphResult* result);
    // url must be an absolute address (FormatException otherwise); onShared (may be null) runs
    // for a share neither cancelled nor failed.
    void ShareLink(Tarnix::String* url, Tarnix::String* title, Tarnix::String* description, Callback* onShared);
    // The feed dialog to the recipient's profile, every other field empty.
    void FeedShare(Tarnix::String* recipient, Callback* onShared);

    Callback* onLoggedIn;
};

// The profile query's answer; the name is its first field.
class FacebookProfile : public Tarnix::Object
{
    TARNIX_CLASS(FacebookProfile, Tarnix::Object)
public:
    Tarnix::String* name;
    Tarnix::String* id;
};

// A share's continuation.
class FacebookShareAnswer : public Tarnix::Object
{
    TARNIX_CLASS(FacebookShareAnswer, Tarnix::Object)
public:
    static FacebookShareAnswer* New(FacebookManager::Callback* onShared);
    void OnLinkShared(FacebookShareResult* result);
    void OnFeedShared(FacebookShareResult* result);

    FacebookManager::Callback* onShared;
};

class StoreReview : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(StoreReview, TrelmEngine::MonoBehaviour)
public:
    // One information line, then the native request.
    static void Ask();
    // The store's review request; nothing where the system lacks the review controller.
    static void Request();
};

void RegisterGameCenterManager(Tarnix::Image* game);
void RegisterFacebookManager(Tarnix::Image* game);
void RegisterStoreReview(Tarnix::Image* game);
void RegisterSocialServices(Tarnix::Image* game);
} // namespace Game
