#include "Runtime/Interfaces/PlatformCalls.h"

namespace
{
    PlatformCalls s_Calls;
}

void SetPlatformCalls(const PlatformCalls& calls)
{
    s_Calls = calls;
}

const PlatformCalls& GetPlatformCalls()
{
    return s_Calls;
}

uint64_t PlatformDisplayCount()
{
    return s_Calls.displays.displayCount != nullptr ? s_Calls.displays.displayCount() : 1;
}

bool PlatformIsDisplayActive(int displayIndex)
{
    return s_Calls.displays.isDisplayActive != nullptr ? s_Calls.displays.isDisplayActive(displayIndex) : displayIndex == 0;
}

void PlatformFramerateChanged(int framesPerSecond)
{
    if (s_Calls.displays.framerateChanged != nullptr)
        s_Calls.displays.framerateChanged(framesPerSecond);
}

int PlatformScreenWidth()
{
    return s_Calls.screen.width != nullptr ? s_Calls.screen.width() : 0;
}

int PlatformScreenHeight()
{
    return s_Calls.screen.height != nullptr ? s_Calls.screen.height() : 0;
}

void PlatformShowAlert(const char* title, const char* message, const char* button)
{
    if (s_Calls.alerts.show != nullptr)
        s_Calls.alerts.show(title, message, button);
}
