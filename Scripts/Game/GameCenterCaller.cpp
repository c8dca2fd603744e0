/*
 * Runs a chain of Game Center calls driven by callbacks: Start asks for the sign-in, its answer
 * arrives in OnSignedIn, and only a success goes on to the reports and the leaderboard. Both
 * reports answer to OnReported.
 */
#include "Scripts/Game/GameCenterCaller.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/GameCenter/GameCenterPlatform.h"
#include "Scripts/Engine/GameCenter/SocialApi.h"
#include "Scripts/Engine/GameCenter/SocialData.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>

namespace Game
{
namespace
{
namespace SP = TrelmEngine::SocialPlatforms;

// The method is found by name and its count of one parameter, so the name passed must be one
// registered at the end of the file.
SP::SuccessCallback* Answer(GameCenterCaller* caller, const char* method)
{
    return static_cast<SP::SuccessCallback*>(
        Tarnix::Delegate::Create(SP::SuccessCallback::StaticClass(), caller, GameCenterCaller::StaticClass()->FindOwnMethod(method, 1)));
}
} // namespace

void GameCenterCaller::Start()
{
    std::printf("GameCenterCaller: signing in\n");
    SP::SocialApi::GetLocalUser()->Authenticate(Answer(this, "OnSignedIn"));
}

void GameCenterCaller::OnSignedIn(bool success)
{
    std::printf("GameCenterCaller: signed in %s\n", success ? "true" : "false");
    std::fflush(stdout);
    // Everything below needs a signed-in player, so a refusal ends the chain here.
    if (!success)
        return;
    SP::GameCenter::GameCenterPlatform::ShowDefaultAchievementBanner(true);
    SP::SocialApi::ReportProgress(achievementID, 100.0, Answer(this, "OnReported"));
    // Shares its callback with the achievement report, so the two "reported" lines do not tell
    // which report they answer.
    SP::SocialApi::ReportScore(score, leaderboardID, Answer(this, "OnReported"));
    // Called straight after the reports, without waiting for their answers. The 2 is the same
    // scope as GameNames::kLeaderboardAllTime.
    SP::GameCenter::GameCenterPlatform::ShowSpecificLeaderboardUI(leaderboardID, 2);
}

void GameCenterCaller::OnReported(bool success)
{
    std::printf("GameCenterCaller: reported %s\n", success ? "true" : "false");
    std::fflush(stdout);
}

void GameCenterCaller::OnApplicationFocus(bool focused)
{
    std::printf("GameCenterCaller: focus %s\n", focused ? "true" : "false");
    std::fflush(stdout);
}

void RegisterGameCenterCaller(Tarnix::Image* game)
{
    // OnSignedIn and OnReported are registered because Answer looks them up by these names.
    Tarnix::ClassBuilder<GameCenterCaller>(game, GameNames::kNamespace, GameNames::kGameCenterCallerClass)
        .Field("achievementID", &GameCenterCaller::achievementID)
        .Field("leaderboardID", &GameCenterCaller::leaderboardID)
        .Field("score", &GameCenterCaller::score)
        .Method("Start", &GameCenterCaller::Start)
        .Method("OnSignedIn", &GameCenterCaller::OnSignedIn)
        .Method("OnReported", &GameCenterCaller::OnReported)
        .Method("OnApplicationFocus", &GameCenterCaller::OnApplicationFocus);
}
} // namespace Game
