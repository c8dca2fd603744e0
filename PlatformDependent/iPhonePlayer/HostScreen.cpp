#include "PlatformDependent/iPhonePlayer/HostScreen.h"

#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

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
    if (gamut == 0)
        return true;
    return gamut == 3 && GetGraphicsCaps().metal.hasWideColor && TrelmMainScreenHasP3Gamut();
}
