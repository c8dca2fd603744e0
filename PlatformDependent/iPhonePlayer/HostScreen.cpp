#include "PlatformDependent/iPhonePlayer/HostScreen.h"

#include "Platform/UIKit/UIScreen.h"

namespace
{
    int s_Width = 0;
    int s_Height = 0;
}

void SetHostScreenSize(int width, int height)
{
    s_Width = width;
    s_Height = height;
}

int GetHostScreenWidth()
{
    return s_Width;
}

int GetHostScreenHeight()
{
    return s_Height;
}

bool IPhoneIsColorSpaceSupported(int32_t gamut)
{
    constexpr long kDisplayGamutP3 = 1;
    if (gamut == 0)
        return true;
    const UIScreen* screen = UIScreen::mainScreen();
    return gamut == 3 && screen != nullptr && screen->displayGamut() == kDisplayGamutP3;
}
