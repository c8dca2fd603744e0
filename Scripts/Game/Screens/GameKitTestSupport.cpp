/*
 * Sets up and tears down the surroundings of one Game Center test. The constructor swaps in the
 * back end's calls, clears old records and shows a window before it sets the profile; the
 * destructor undoes this after a last Settle, so late answers still find the window, profile and
 * hooks in place.
 */
#include "Scripts/Game/Screens/GameKitTestSupport.h"

#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/GameKitCompletions.h"
#include "Platform/GameKit/GameKitProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBackEnd.h"
#include "PlatformDependent/iPhonePlayer/GameCenterSocial.h"

#include <gtest/gtest.h>

namespace GameTest
{
GameKitScope::GameKitScope(const std::string& profileJson)
{
    m_Previous = GetPlatformHooks();
    // Only the gameCenter part of the copy is replaced, so the other hooks keep working.
    PlatformHooks calls = m_Previous;
    GameCenter::FillGameCenterCalls(calls.gameCenter);
    SetPlatformHooks(calls);
    ServiceKit::KeepServiceRecords(true);
    ServiceKit::TakeServiceRecords();
    m_Window = new UIWindow();
    m_Root = new UIViewController();
    m_Window->setRootViewController(m_Root);
    m_Window->makeKeyAndVisible();
    GameKitProfile profile;
    std::string error;
    EXPECT_TRUE(ParseGameKitProfile(profileJson, profile, error)) << error;
    SetGameKitProfile(profile);
}

GameKitScope::~GameKitScope()
{
    Settle();
    GameKitHostReset();
    ClearGameKitProfile();
    GameCenter::GcLocalUser::HostReset();
    GameCenter::GcAchievement::HostReset();
    ServiceKit::DrainServiceAnswers();
    ServiceKit::KeepServiceRecords(false);
    m_Window->release();
    m_Root->release();
    SetPlatformHooks(m_Previous);
}

void GameKitScope::Settle()
{
    // A callback may start another request, so one round is not enough; the fixed count ends the
    // loop even if work keeps coming.
    for (int round = 0; round < 40; ++round)
    {
        WaitForGameKitCompletions();
        ServiceKit::DrainServiceAnswers();
        GameCenterSocial::ProcessCallbackQueue();
    }
}

std::vector<std::string> GameKitScope::TakeGameKitRecords()
{
    std::vector<std::string> records;
    // Records of other services are taken too, and dropped.
    for (std::string& record : ServiceKit::TakeServiceRecords())
        if (record.rfind("GameKit ", 0) == 0)
            records.push_back(std::move(record));
    return records;
}
} // namespace GameTest
