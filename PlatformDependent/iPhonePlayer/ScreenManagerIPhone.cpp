#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "Runtime/Camera/ScreenManager.h"

#include <cmath>

namespace
{
    uint32_t s_ViewWidth = 0;
    uint32_t s_ViewHeight = 0;
    TrelmSafeArea s_SafeArea{};
    int s_CurrentOrientation = 0;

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
    return s_CurrentOrientation;
}
