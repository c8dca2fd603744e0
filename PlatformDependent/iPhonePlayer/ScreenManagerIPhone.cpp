/*
 * Holds the screen state in file-level variables that the free functions and the manager class
 * share. The view's reports set size, orientation and safe area; the game's requests come in
 * through the manager and stay here until they are replaced or cleared. Both paths turn the
 * requested size through MatchRequestedSize, so it follows a pending orientation first and the
 * current one otherwise. The state does not belong to the manager object and outlives
 * DestroyScreenManager.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "Platform/UIKit/UIApplication.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/Console.h"

#include <cmath>
#include <utility>

namespace
{
    // Owned here: made by CreateScreenManager, deleted by DestroyScreenManager, null outside the
    // two.
    ScreenManagerIPhone* s_Manager = nullptr;
    uint32_t s_ViewWidth = 0;
    uint32_t s_ViewHeight = 0;
    TrelmSafeArea s_SafeArea{};
    int s_CurrentOrientation = 0;
    // Counts only while s_RequestPending is set; otherwise the current orientation is answered.
    int s_RequestedOrientation = 0;
    bool s_IsAutorotating = false;
    bool s_RequestPending = false;
    bool s_AllowedChanged = false;
    // The requested rendering size; 0 while none is requested.
    int s_RequestedWidth = 0;
    int s_RequestedHeight = 0;
    constexpr int kRefreshRate = 30;
    // What the running idle timer answers as the sleep timeout.
    constexpr int32_t kIdleTimerSeconds = 15;

    // The requested size turned to the orientation: a landscape-shaped request in portrait, or
    // a portrait-shaped one in landscape, is swapped.
    void MatchRequestedSize(int orientation)
    {
        // Codes 0 and 5 are neither, so they leave the size as it is. In portrait 1334 x 750
        // becomes 750 x 1334; a square, or a size with only one side requested, is not swapped.
        const bool portrait = orientation == 1 || orientation == 2;
        const bool landscape = orientation == 3 || orientation == 4;
        const int width = s_RequestedWidth, height = s_RequestedHeight;
        if (width > 0 && height > 0 && ((portrait && height < width) || (landscape && width < height)))
            std::swap(s_RequestedWidth, s_RequestedHeight);
    }

    // Scaled by screen / view, rounded; unscaled for a view of no size.
    float ScaleToScreen(float value, int screen, uint32_t view)
    {
        // Multiplies before it divides: 102 on a view of 2436 and a screen of 1624 gives 68.
        return view == 0 ? value : std::round(value * float(screen) / float(view));
    }
}

int TrelmUpdateScreenSize(uint32_t width, uint32_t height, int orientation)
{
    s_ViewWidth = width;
    s_ViewHeight = height;
    s_CurrentOrientation = orientation;
    // The current orientation is 0 from here on, while the host's screen size and the requested
    // size stay as they were.
    if (orientation == 0)
        return 0;
    // Both comparisons are strict, so a square view keeps the code it was reported with.
    if (height < width && (orientation == 1 || orientation == 2))
        s_CurrentOrientation = orientation == 1 ? 3 : 4;
    else if (width < height && (orientation == 3 || orientation == 4))
        s_CurrentOrientation = orientation == 3 ? 2 : 1;
    // A requested size stands for the view's: the surfaces are made at it.
    MatchRequestedSize(s_CurrentOrientation);
    // Each side is chosen on its own: a request of 800 x -1 on a view of 1334 x 750 gives 800 x
    // 750. The request must already be turned, or the sides would be swapped.
    SetHostScreenSize(s_RequestedWidth > 0 ? s_RequestedWidth : static_cast<int>(width), s_RequestedHeight > 0 ? s_RequestedHeight : static_cast<int>(height));
    return s_CurrentOrientation;
}

void TrelmSetSafeArea(float x, float y, float width, float height)
{
    s_SafeArea = { x, y, width, height };
}

void TrelmSetScreenSize(int width, int height)
{
    // Compared before the new size overwrites the old one; the manager is told afterwards, when
    // the getters already answer the new size.
    const bool changed = width != GetHostScreenWidth() || height != GetHostScreenHeight();
    SetHostScreenSize(width, height);
    if (changed)
        GetScreenManager().ScreenSizeChanged();
}

void TrelmGetRequestedRenderingSize(int* outWidth, int* outHeight)
{
    *outWidth = s_RequestedWidth > 0 ? s_RequestedWidth : GetHostScreenWidth();
    *outHeight = s_RequestedHeight > 0 ? s_RequestedHeight : GetHostScreenHeight();
}

// Scaled anew on each call from the stored view values, so a new back buffer size needs no new
// safe area report. Horizontal values use the widths, vertical ones the heights.
TrelmSafeArea TrelmGetScreenSafeArea()
{
    const int screenWidth = GetHostScreenWidth();
    const int screenHeight = GetHostScreenHeight();
    return { ScaleToScreen(s_SafeArea.x, screenWidth, s_ViewWidth), ScaleToScreen(s_SafeArea.y, screenHeight, s_ViewHeight),
             ScaleToScreen(s_SafeArea.width, screenWidth, s_ViewWidth), ScaleToScreen(s_SafeArea.height, screenHeight, s_ViewHeight) };
}

int TrelmGetScreenOrientation()
{
    return s_RequestPending ? s_RequestedOrientation : s_CurrentOrientation;
}

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreenMode, refreshRate);
    // The platform's own copy: the base's request is cleared when the frame applies it, and the
    // surfaces are made at this one until the next request.
    s_RequestedWidth = width;
    s_RequestedHeight = height;
    // Values of 0 or below are stored too and mean "not requested", so -1 x -1 withdraws an
    // earlier size. The turn needs both new sides in place.
    MatchRequestedSize(TrelmGetScreenOrientation());
}

bool ScreenManagerIPhone::SetResolutionImmediate(int32_t, int32_t, int32_t, int32_t)
{
    return true;
}

Resolution ScreenManagerIPhone::GetCurrentResolution()
{
    return Resolution{GetWidth(), GetHeight(), kRefreshRate};
}

int32_t ScreenManagerIPhone::GetSleepTimeout()
{
    return UIApplication::sharedApplication()->isIdleTimerDisabled() ? -1 : kIdleTimerSeconds;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t seconds)
{
    UIApplication::sharedApplication()->setIdleTimerDisabled(seconds == -1);
}

int ScreenManagerIPhone::GetWidth() const
{
    return GetHostScreenWidth();
}

int ScreenManagerIPhone::GetHeight() const
{
    return GetHostScreenHeight();
}

Rectf ScreenManagerIPhone::GetSafeArea()
{
    const TrelmSafeArea area = TrelmGetScreenSafeArea();
    return Rectf(area.x, area.y, area.width, area.height);
}

float ScreenManagerIPhone::GetDPI()
{
    return PlatformScreenDpi();
}

void ScreenManagerIPhone::RequestOrientation(int32_t code)
{
    // Set before the check, so a refused code can still be read back as the requested one.
    m_RequestedOrientation = code;
    // The range test comes first and keeps codes such as -1 or 40 out of the shift. This mask has
    // bit 1 << code, unlike the allowed set in IsOrientationEnabled, which has 1 << (code - 1):
    // code 3 is 8 here and 4 there.
    const bool deviceAllows = code >= 1 && code <= 4 && (TrelmAllowedOrientationMaskForDevice() & (1 << code)) != 0;
    // A refused code leaves an earlier pending request and the auto-rotation flag alone.
    if (code == kAutoRotation || deviceAllows)
    {
        s_RequestedOrientation = code;
        s_IsAutorotating = code == kAutoRotation;
        s_RequestPending = true;
    }
    // Runs after a refusal too. With 640 x 1136 requested, an accepted code 3 makes it 1136 x 640
    // at once, before the view turns.
    MatchRequestedSize(TrelmGetScreenOrientation());
}

int32_t ScreenManagerIPhone::GetScreenOrientation()
{
    return TrelmGetScreenOrientation();
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    printf_console("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ScreenManagerIPhone::SetAllowedOrientation(int32_t bit, bool allowed)
{
    ScreenManager::SetAllowedOrientation(bit, allowed);
    // Set on every call, even when the bit already had that value.
    s_AllowedChanged = true;
}

bool ScreenManagerIPhone::IsOrientationEnabled(int orientation) const
{
    return orientation >= 1 && orientation <= 4 && (m_AllowedOrientations & (1 << (orientation - 1))) != 0;
}

void CreateScreenManager()
{
    // A second call keeps the manager already installed.
    if (s_Manager != nullptr)
        return;
    s_Manager = TRELM_NEW(ScreenManagerIPhone, kMemManager)();
    SetScreenManager(s_Manager);
}

void DestroyScreenManager()
{
    if (s_Manager == nullptr)
        return;
    // Uninstalled before it is deleted, so the engine is not left with a pointer to a dead object.
    // The blit texture is released while the manager still exists.
    SetScreenManager(nullptr);
    s_Manager->ReleaseLowerResBlitTexture();
    TRELM_DELETE(s_Manager, kMemManager);
    // Lets TrelmIsOrientationAllowed answer false again and a later CreateScreenManager make a new
    // one.
    s_Manager = nullptr;
}

ScreenManagerIPhone& GetScreenManagerIPhone()
{
    TRELM_ASSERT_MSG(s_Manager != nullptr, "The screen manager is used outside its start-up and shut-down");
    return *s_Manager;
}

bool TrelmIsOrientationAllowed(int code)
{
    return s_Manager != nullptr && s_Manager->IsOrientationEnabled(code);
}

bool TrelmIsAutorotating()
{
    return s_IsAutorotating;
}

bool TrelmOrientationRequestPending()
{
    return s_RequestPending;
}

bool TrelmAllowedOrientationsChanged()
{
    return s_AllowedChanged;
}

void TrelmClearOrientationRequest()
{
    // The auto-rotation flag, the allowed set and the requested size are left alone; only the
    // request and the change marks end here.
    s_RequestPending = false;
    s_AllowedChanged = false;
    s_RequestedOrientation = 0;
}
