/*
 * Replaces a set of platform hooks with functions that answer from, and record into, the one
 * living TestPlatformCalls. The constructor saves the installed hooks, overrides chosen slots in a
 * copy and installs that; the destructor puts the saved set back. The hook functions share the
 * instance through s_Current.
 */
#include "TestSupport/Input/TestPlatformCalls.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // Most hooks dereference this without a check, so it is set before they are installed and
    // cleared only after they are removed.
    TestPlatformCalls* s_Current = nullptr;

    uint64_t DisplayCount() { return static_cast<uint64_t>(s_Current->displayCount); }
    bool IsDisplayActive(int index)
    {
        const std::vector<int>& inactive = s_Current->inactiveDisplays;
        // With displayCount 2 and display 1 listed inactive, index 0 is active while 1 and 2 are
        // not.
        return index >= 0 && index < s_Current->displayCount && std::find(inactive.begin(), inactive.end(), index) == inactive.end();
    }
    bool RenderingSize(int index, int* width, int* height)
    {
        const std::vector<std::pair<int, int>>& sizes = s_Current->displaySizes;
        // The size list may be shorter than displayCount; a display without an entry fails and
        // leaves the outputs untouched.
        if (index < 0 || index >= s_Current->displayCount || size_t(index) >= sizes.size())
            return false;
        *width = sizes[size_t(index)].first;
        *height = sizes[size_t(index)].second;
        return true;
    }
    void FramerateChanged(int framesPerSecond) { s_Current->framerateChanges.push_back(framesPerSecond); }
    int ScreenWidth() { return s_Current->screenWidth; }
    int ScreenHeight() { return s_Current->screenHeight; }
    float ScreenDpi() { return s_Current->screenDpi; }
    int ScreenOrientation() { return s_Current->screenOrientation; }
    bool IsColorSpaceSupported(int32_t gamut)
    {
        ++s_Current->colorGamutQueries;
        return std::find(s_Current->colorGamuts.begin(), s_Current->colorGamuts.end(), gamut) != s_Current->colorGamuts.end();
    }
    // Built from pointer and length, so the text needs no terminator.
    void OpenURL(PlatformText url) { s_Current->openedURLs.emplace_back(url.data, url.size); }
    PlatformClockCalls s_PreviousClock;
    double Clock()
    {
        // The test's own clock comes first, then the clock hook installed before this object, then
        // a steady clock.
        if (s_Current->clock)
            return *s_Current->clock;
        if (s_PreviousClock.secondsSinceStartup != nullptr)
            return s_PreviousClock.secondsSinceStartup();
        // Set on the first call that gets this far, so time starts near zero there and runs on
        // across later instances.
        static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
    }
    int TouchCount() { return static_cast<int>(s_Current->touches.size()); }
    bool GetTouch(int n, NativeTouch* destination)
    {
        if (n < 0 || n >= TouchCount())
            return false;
        std::memcpy(destination, &s_Current->touches[static_cast<size_t>(n)], sizeof(NativeTouch));
        return true;
    }
    bool IsMultiTouchEnabled() { return s_Current->multiTouchEnabled; }
    bool IsMousePresent() { return s_Current->mousePresent; }
    void ResetTouches()
    {
        s_Current->touches.clear();
        ++s_Current->touchResets;
    }
}

TestPlatformCalls::TestPlatformCalls()
    : m_Previous(GetPlatformHooks())
{
    // Two at once would answer for each other.
    if (s_Current != nullptr)
    {
        // Stops the whole process before any hook has been changed.
        std::fprintf(stderr, "TestPlatformCalls: one is installed already\n");
        std::abort();
    }
    s_Current = this;
    s_PreviousClock = m_Previous.clock;
    // Starting from a copy keeps the previous function in each slot not overridden below.
    PlatformHooks calls = m_Previous;
    calls.displays.displayCount = &DisplayCount;
    calls.displays.isDisplayActive = &IsDisplayActive;
    calls.displays.renderingSize = &RenderingSize;
    calls.displays.framerateChanged = &FramerateChanged;
    calls.screen.width = &ScreenWidth;
    calls.screen.height = &ScreenHeight;
    calls.screen.dpi = &ScreenDpi;
    calls.screen.orientation = &ScreenOrientation;
    calls.screen.isColorSpaceSupported = &IsColorSpaceSupported;
    calls.application.openURL = &OpenURL;
    calls.clock.secondsSinceStartup = &Clock;
    calls.touches.count = &TouchCount;
    calls.touches.get = &GetTouch;
    calls.touches.isMultiTouchEnabled = &IsMultiTouchEnabled;
    calls.touches.isMousePresent = &IsMousePresent;
    calls.touches.reset = &ResetTouches;
    SetPlatformHooks(calls);
}

TestPlatformCalls::~TestPlatformCalls()
{
    SetPlatformHooks(m_Previous);
    s_Current = nullptr;
}
