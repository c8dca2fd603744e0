#include "PlatformDependent/iPhonePlayer/PlatformCallsIPhone.h"

#include "PlatformDependent/iPhonePlayer/HostDisplays.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAlert.h"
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
    SetPlatformCalls(calls);
}
