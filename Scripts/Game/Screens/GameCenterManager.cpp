/*
 * Signs the player in to Game Center, opens leaderboards and reports scores and achievements.
 * Sign-in and achievement reports wrap the caller's callback in a GameCenterAnswer, which receives
 * the service's bool and passes on success alone. OpenLeaderboards signs in first and shows the
 * board from that callback, while ShowLeaderboard and the reports call the service directly.
 */
#include "Scripts/Game/Screens/SocialServices.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/GameCenter/GameCenterPlatform.h"
#include "Scripts/Engine/GameCenter/SocialApi.h"
#include "Scripts/Engine/GameCenter/SocialData.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace
{
namespace SP = TrelmEngine::SocialPlatforms;
using Callback = GameCenterManager::Callback;

// The parameter count is passed in because two shapes are bound here: the service's callbacks take
// one bool, the game's own take nothing.
template<class D>
D* BindGameCenter(Tarnix::Object* target, Tarnix::Class* klass, const char* method, int parameters)
{
    return static_cast<D*>(Tarnix::Delegate::Create(D::StaticClass(), target, klass->FindOwnMethod(method, parameters)));
}

// The method is looked up on GameCenterAnswer, so "OnSignedIn" here means the answer's
// one-parameter method and not the manager's.
SP::SuccessCallback* AnswerTo(Callback* onSuccess, const char* method)
{
    return BindGameCenter<SP::SuccessCallback>(GameCenterAnswer::New(onSuccess), GameCenterAnswer::StaticClass(), method, 1);
}
} // namespace

GameCenterAnswer* GameCenterAnswer::New(Callback* onSuccess)
{
    auto* answer = static_cast<GameCenterAnswer*>(StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&answer->onSuccess, onSuccess);
    return answer;
}

void GameCenterAnswer::OnSignedIn(bool success)
{
    if (!success)
        return;
    // Done before the null test, so a sign-in without a callback, such as the one from Start,
    // still turns the banner on.
    SP::GameCenter::GameCenterPlatform::ShowDefaultAchievementBanner(true);
    if (onSuccess != nullptr)
        onSuccess->Invoke();
}

// A failed report is dropped without notice to the caller.
void GameCenterAnswer::OnReported(bool success)
{
    if (success && onSuccess != nullptr)
        onSuccess->Invoke();
}

void GameCenterManager::Start()
{
    // Both flags are needed for the automatic sign-in; the other methods don't consult them.
    if (gameCenterEnabled && signInAtStart)
        Authenticate(nullptr);
}

void GameCenterManager::Authenticate(Callback* onSignedIn)
{
    SP::SocialApi::GetLocalUser()->Authenticate(AnswerTo(onSignedIn, "OnSignedIn"));
}

void GameCenterManager::SignIn()
{
    // Zero parameters select the manager's own OnSignedIn. It runs after the answer's method of
    // the same name has seen success.
    Authenticate(BindGameCenter<Callback>(this, StaticClass(), "OnSignedIn", 0));
}

void GameCenterManager::OpenLeaderboards()
{
    // Bound with a null target, so ShowLeaderboards must not come to depend on an instance. If
    // sign-in fails, no board opens.
    Authenticate(BindGameCenter<Callback>(nullptr, StaticClass(), "ShowLeaderboards", 0));
}

void GameCenterManager::ShowLeaderboards()
{
    SP::SocialApi::ShowLeaderboardUI();
}

void GameCenterManager::ShowLeaderboard(Tarnix::String* boardId)
{
    SP::GameCenter::GameCenterPlatform::ShowSpecificLeaderboardUI(boardId, GameNames::kLeaderboardAllTime);
}

void GameCenterManager::ReportAchievement(Tarnix::String* achievementId, Callback* onReported)
{
    // Game Center counts achievement progress in percent, so 100.0 reports the achievement as
    // complete in one step.
    SP::SocialApi::ReportProgress(achievementId, 100.0, AnswerTo(onReported, "OnReported"));
}

void GameCenterManager::ReportScore(int64_t score, Tarnix::String* boardId)
{
    // The null callback means the outcome of a score report isn't observed.
    SP::SocialApi::ReportScore(score, boardId, nullptr);
}

void RegisterGameCenterManager(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<GameCenterManager> manager(game, GameNames::kNamespace, "GameCenterManager");
    manager.Field("gameCenterEnabled", &GameCenterManager::gameCenterEnabled)
        .Field("signInAtStart", &GameCenterManager::signInAtStart)
        .Method("Start", &GameCenterManager::Start, MethodAttributes::Private)
        .Method("Authenticate", &GameCenterManager::Authenticate)
        .Method("SignIn", &GameCenterManager::SignIn)
        .Method("OnSignedIn", &GameCenterManager::OnSignedIn, MethodAttributes::Private)
        .Method("OpenLeaderboards", &GameCenterManager::OpenLeaderboards)
        .Method("ShowLeaderboards", &GameCenterManager::ShowLeaderboards)
        .Method("ShowLeaderboard", &GameCenterManager::ShowLeaderboard)
        .Method("ReportAchievement", &GameCenterManager::ReportAchievement)
        .Method("ReportScore", &GameCenterManager::ReportScore);
    RegisterSingletonStatics<GameCenterManager>(manager);
    // The method names are the strings given to AnswerTo; rename them in both places.
    ClassBuilder<GameCenterAnswer>(game, GameNames::kNamespace, "GameCenterAnswer", TypeAttributes::NotPublic)
        .Field("onSuccess", &GameCenterAnswer::onSuccess, FieldAttributes::Private)
        .Method("OnSignedIn", &GameCenterAnswer::OnSignedIn)
        .Method("OnReported", &GameCenterAnswer::OnReported);
}
} // namespace Game
