#include "PlatformDependent/iPhonePlayer/HostDisplays.h"

namespace
{
    int s_DisplayCount = 1;
    bool s_DisplayActive[kMaxHostDisplays] = {true, true, true, true, true, true, true, true};
    int s_FrameRate = -1;
    void (*s_FramerateChangeHandler)(int) = nullptr;
    uint64_t (*s_DisplayCountSource)() = nullptr;
    bool (*s_DisplaySizeSource)(int, int*, int*) = nullptr;
    void (*s_SystemResolutionSource)(void*, int32_t*, int32_t*) = nullptr;
    void (*s_RenderingResolutionSource)(void*, int32_t*, int32_t*) = nullptr;
}

void SetTrelmDisplayResolutionSources(void (*system)(void*, int32_t*, int32_t*), void (*rendering)(void*, int32_t*, int32_t*))
{
    s_SystemResolutionSource = system;
    s_RenderingResolutionSource = rendering;
}

void TrelmGetDisplaySystemSize(void* display, int32_t* width, int32_t* height)
{
    if (s_SystemResolutionSource != nullptr)
        s_SystemResolutionSource(display, width, height);
}

void TrelmGetDisplayTargetSize(void* display, int32_t* width, int32_t* height)
{
    if (s_RenderingResolutionSource != nullptr)
        s_RenderingResolutionSource(display, width, height);
}

void SetTrelmDisplaySizeSource(bool (*source)(int displayIndex, int* width, int* height))
{
    s_DisplaySizeSource = source;
}

bool TrelmGetDisplayRenderingSize(int displayIndex, int* width, int* height)
{
    if (displayIndex < 0 || uint64_t(displayIndex) >= TrelmGetDisplayCount() || s_DisplaySizeSource == nullptr)
        return false;
    return s_DisplaySizeSource(displayIndex, width, height);
}

void SetTrelmDisplayCountSource(uint64_t (*source)())
{
    s_DisplayCountSource = source;
}

void SetTrelmFramerateChangeHandler(void (*handler)(int framesPerSecond))
{
    s_FramerateChangeHandler = handler;
}

uint64_t TrelmGetDisplayCount()
{
    return s_DisplayCountSource != nullptr ? s_DisplayCountSource() : uint64_t(s_DisplayCount);
}

bool TrelmIsDisplayActive(int displayIndex)
{
    return displayIndex >= 0 && uint64_t(displayIndex) < TrelmGetDisplayCount() && displayIndex < kMaxHostDisplays && s_DisplayActive[displayIndex];
}

void TrelmNotifyFramerateChange(int framesPerSecond)
{
    s_FrameRate = framesPerSecond;
    if (s_FramerateChangeHandler != nullptr)
        s_FramerateChangeHandler(framesPerSecond);
}

void SetHostDisplayCount(int count)
{
    s_DisplayCount = count < 0 ? 0 : (count > kMaxHostDisplays ? kMaxHostDisplays : count);
}

void SetHostDisplayActive(int displayIndex, bool active)
{
    if (displayIndex >= 0 && displayIndex < kMaxHostDisplays)
        s_DisplayActive[displayIndex] = active;
}

int GetHostFrameRate()
{
    return s_FrameRate;
}
