#include "Runtime/Interfaces/PlatformCalls.h"

#include <chrono>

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

double PlatformSecondsSinceStartup()
{
    if (s_Calls.clock.secondsSinceStartup != nullptr)
        return s_Calls.clock.secondsSinceStartup();
    // Without a platform the engine's time still runs, so frame pacing and timeouts advance.
    static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

int PlatformTouchCount()
{
    return s_Calls.touches.count != nullptr ? s_Calls.touches.count() : 0;
}

bool PlatformGetTouch(int n, NativeTouch* destination)
{
    return s_Calls.touches.get != nullptr && s_Calls.touches.get(n, destination);
}

bool PlatformIsMultiTouchEnabled()
{
    return s_Calls.touches.isMultiTouchEnabled != nullptr && s_Calls.touches.isMultiTouchEnabled();
}

bool PlatformIsMousePresent()
{
    return s_Calls.touches.isMousePresent != nullptr && s_Calls.touches.isMousePresent();
}

void PlatformResetTouches()
{
    if (s_Calls.touches.reset != nullptr)
        s_Calls.touches.reset();
}
