#include "PlatformDependent/iPhonePlayer/HostDisplays.h"

namespace
{
    int s_DisplayCount = 1;
    bool s_DisplayActive[kMaxHostDisplays] = {true, true, true, true, true, true, true, true};
    int s_FrameRate = -1;
    void (*s_FramerateChangeHandler)(int) = nullptr;
    uint64_t (*s_DisplayCountSource)() = nullptr;
    bool (*s_DisplaySizeSource)(int, int*, int*) = nullptr;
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
