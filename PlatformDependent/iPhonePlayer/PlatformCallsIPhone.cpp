#include "PlatformDependent/iPhonePlayer/PlatformCallsIPhone.h"

#include "PlatformDependent/iPhonePlayer/HostDisplays.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsIPhone.h"
#include "PlatformDependent/iPhonePlayer/GameCenterSocial.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAlert.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Interfaces/PlatformCalls.h"

void InstallIPhonePlatformCalls()
{
    PlatformCalls calls;
    calls.displays.displayCount = &TrelmGetDisplayCount;
    calls.displays.isDisplayActive = &TrelmIsDisplayActive;
    calls.displays.framerateChanged = &TrelmNotifyFramerateChange;
    calls.screen.width = &GetHostScreenWidth;
    calls.screen.height = &GetHostScreenHeight;
    calls.alerts.show = &IPhoneShowAlert;
    calls.clock.secondsSinceStartup = &GetTimeSinceStartup;
    calls.touches.count = &IPhoneGetTouchCount;
    calls.touches.get = &IPhoneGetTouch;
    calls.touches.isMultiTouchEnabled = &IPhoneIsMultiTouchEnabled;
    calls.touches.isMousePresent = &IPhoneIsMousePresent;
    calls.touches.reset = &IPhoneResetInput;
    calls.gameCenter.processCallbackQueue = &GameCenterSocial::ProcessCallbackQueue;
    PlayerPrefsIPhone::Fill(calls.preferences);
    SetPlatformCalls(calls);
}
