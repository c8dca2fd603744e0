#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Camera/ScreenManager.h"

#include <cmath>

namespace
{
    uint32_t s_ViewWidth = 0;
    uint32_t s_ViewHeight = 0;
    TrelmSafeArea s_SafeArea{};
    int s_CurrentOrientation = 0;
    int s_RequestedOrientation = 0;
    bool s_IsAutorotating = false;
    bool s_RequestPending = false;
    bool s_AllowedChanged = false;

    // Scaled by screen / view, rounded; unscaled for a view of no size.
    float ScaleToScreen(float value, int screen, uint32_t view)
    {
        return view == 0 ? value : std::round(value * float(screen) / float(view));
    }
}

int TrelmUpdateScreenSize(uint32_t width, uint32_t height, int orientation)
{
    s_ViewWidth = width;
    s_ViewHeight = height;
    s_CurrentOrientation = orientation;
    if (orientation == 0)
        return 0;
    if (height < width && (orientation == 1 || orientation == 2))
        s_CurrentOrientation = orientation == 1 ? 3 : 4;
    else if (width < height && (orientation == 3 || orientation == 4))
        s_CurrentOrientation = orientation == 3 ? 2 : 1;
    SetHostScreenSize(static_cast<int>(width), static_cast<int>(height));
    return s_CurrentOrientation;
}

void TrelmSetSafeArea(float x, float y, float width, float height)
{
    s_SafeArea = { x, y, width, height };
}

void TrelmSetScreenSize(int width, int height)
{
    const bool changed = width != GetHostScreenWidth() || height != GetHostScreenHeight();
    SetHostScreenSize(width, height);
    if (changed)
        GetScreenManager().ScreenSizeChanged();
}

void TrelmGetRequestedRenderingSize(int* outWidth, int* outHeight)
{
    *outWidth = GetHostScreenWidth();
    *outHeight = GetHostScreenHeight();
}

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

void ScreenManagerIPhone::RequestOrientation(int code)
{
    m_RequestedOrientation = code;
    const bool deviceAllows = code >= 1 && code <= 4 && (TrelmAllowedOrientationMaskForDevice() & (1 << code)) != 0;
    if (code != 5 && !deviceAllows)
        return;
    s_RequestedOrientation = code;
    s_IsAutorotating = code == 5;
    s_RequestPending = true;
}

void ScreenManagerIPhone::SetIsOrientationEnabled(int orientation, bool enabled)
{
    if (orientation < 1 || orientation > 4)
        return;
    const unsigned bit = 1u << (orientation - 1);
    m_EnabledOrientations = enabled ? (m_EnabledOrientations | bit) : (m_EnabledOrientations & ~bit);
    s_AllowedChanged = true;
}

bool ScreenManagerIPhone::IsOrientationEnabled(int orientation) const
{
    return orientation >= 1 && orientation <= 4 && (m_EnabledOrientations & (1u << (orientation - 1))) != 0;
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    printf_console("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

ScreenManagerIPhone& GetScreenManagerIPhone()
{
    static ScreenManagerIPhone s_Manager;
    return s_Manager;
}

bool TrelmIsOrientationAllowed(int code)
{
    return GetScreenManagerIPhone().IsOrientationEnabled(code);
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
    s_RequestPending = false;
    s_AllowedChanged = false;
    s_RequestedOrientation = 0;
}
