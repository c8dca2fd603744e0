#pragma once
// TrelmEngine.SocialPlatforms.SocialApi: the static facade scripts reach the social platform
// through, and SocialPlatformSelector, which makes the one platform (Game Center) on first use.
// Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine::SocialPlatforms
{
class LocalUser;
class SuccessCallback;
}

namespace TrelmEngine::SocialPlatforms::GameCenter
{
class GameCenterPlatform;
}

namespace TrelmEngine::SocialPlatforms
{
class SocialPlatformSelector : public Tarnix::Object
{
    TARNIX_CLASS(SocialPlatformSelector, Tarnix::Object)
public:
    static GameCenter::GameCenterPlatform* GetInstance();
    static GameCenter::GameCenterPlatform* CreatePlatform();

    static GameCenter::GameCenterPlatform* s_Instance;
};

class SocialApi : public Tarnix::Object
{
    TARNIX_CLASS(SocialApi, Tarnix::Object)
public:
    static GameCenter::GameCenterPlatform* GetPlatform();
    static LocalUser* GetLocalUser();
    static void ReportProgress(Tarnix::String* achievementID, double progress, SuccessCallback* callback);
    static void ReportScore(int64_t score, Tarnix::String* leaderboardID, SuccessCallback* callback);
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
};

void RegisterSocialApi(Tarnix::Image* module);
} // namespace TrelmEngine::SocialPlatforms
