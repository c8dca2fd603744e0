// The idle timer through the window host: sleep not allowed holds the desktop's screen saver
// off. Needs a display (CI runs it under Xvfb through TouchReplayUnderXvfb's program).

#include "Platform/Host/HostOptions.h"
#include "Platform/Host/WindowHost.h"
#include "Platform/UIKit/UIApplication.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

TEST(IdleTimerWindowTests, SleepNotAllowedHoldsTheScreenSaverOff)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    HostOptions options;
    std::string error;
    std::unique_ptr<WindowHost> host(WindowHost::Open(options, "IdleTimerWindowTests", &error));
    ASSERT_NE(nullptr, host) << error;
    UIApplicationSetHost(host.get());
    EXPECT_TRUE(IPhoneIsSleepAllowed());
    EXPECT_EQ(SDL_TRUE, SDL_IsScreenSaverEnabled());
    IPhoneSetSleepAllowed(false);
    EXPECT_FALSE(IPhoneIsSleepAllowed());
    EXPECT_EQ(SDL_FALSE, SDL_IsScreenSaverEnabled());
    IPhoneSetSleepAllowed(true);
    EXPECT_TRUE(IPhoneIsSleepAllowed());
    EXPECT_EQ(SDL_TRUE, SDL_IsScreenSaverEnabled());
    UIApplicationSetHost(nullptr);
}
