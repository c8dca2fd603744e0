/*
 * Routes the static social calls of scripts to a single Game Center platform object. The facade
 * methods keep no state: they fetch the platform from the selector and pass their arguments on
 * unchanged. Since the selector creates the platform on demand, any of these calls may come first.
 * The registration function at the end publishes both classes to the script runtime.
 */
#include "Scripts/Engine/GameCenter/SocialApi.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/GameCenter/GameCenterPlatform.h"
#include "Scripts/Engine/GameCenter/SocialData.h"

namespace TrelmEngine::SocialPlatforms
{
// Null until the first GetInstance; no code here clears it again, so later callers receive the
// same object.
GameCenter::GameCenterPlatform* SocialPlatformSelector::s_Instance = nullptr;

GameCenter::GameCenterPlatform* SocialPlatformSelector::GetInstance()
{
    // A plain check followed by a store, which relies on the main-thread rule. The store goes
    // through the collector, so the new reference is not written behind its back.
    if (s_Instance == nullptr)
        Tarnix::Collector::StoreReference(&s_Instance, CreatePlatform());
    return s_Instance;
}

// Kept apart from GetInstance and does not touch s_Instance: calling it directly yields a second
// platform the selector knows nothing of.
GameCenter::GameCenterPlatform* SocialPlatformSelector::CreatePlatform() { return GameCenter::GameCenterPlatform::New(); }

GameCenter::GameCenterPlatform* SocialApi::GetPlatform() { return SocialPlatformSelector::GetInstance(); }

LocalUser* SocialApi::GetLocalUser() { return SocialPlatformSelector::GetInstance()->GetLocalUser(); }

void SocialApi::ReportProgress(Tarnix::String* achievementID, double progress, SuccessCallback* callback)
{
    SocialPlatformSelector::GetInstance()->ReportProgress(achievementID, progress, callback);
}

void SocialApi::ReportScore(int64_t score, Tarnix::String* leaderboardID, SuccessCallback* callback)
{
    SocialPlatformSelector::GetInstance()->ReportScore(score, leaderboardID, callback);
}

void SocialApi::ShowAchievementsUI() { SocialPlatformSelector::GetInstance()->ShowAchievementsUI(); }

void SocialApi::ShowLeaderboardUI() { SocialPlatformSelector::GetInstance()->ShowLeaderboardUI(); }

void RegisterSocialApi(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr const char* kNamespace = "TrelmEngine.SocialPlatforms";
    // The instance field is registered as private and CreatePlatform as internal, which leaves
    // GetInstance as the selector's public way in.
    ClassBuilder<SocialPlatformSelector>(module, kNamespace, "SocialPlatformSelector", kStaticClass)
        .StaticField("s_Instance", &SocialPlatformSelector::s_Instance, kPrivateStatic)
        .Method("GetInstance", &SocialPlatformSelector::GetInstance)
        .Method("CreatePlatform", &SocialPlatformSelector::CreatePlatform, kInternal);
    ClassBuilder<SocialApi>(module, kNamespace, "SocialApi", kStaticClass)
        .Method("GetPlatform", &SocialApi::GetPlatform)
        .Method("GetLocalUser", &SocialApi::GetLocalUser)
        .Method("ReportProgress", &SocialApi::ReportProgress)
        .Method("ReportScore", &SocialApi::ReportScore)
        .Method("ShowAchievementsUI", &SocialApi::ShowAchievementsUI)
        .Method("ShowLeaderboardUI", &SocialApi::ShowLeaderboardUI);
}
} // namespace TrelmEngine::SocialPlatforms
