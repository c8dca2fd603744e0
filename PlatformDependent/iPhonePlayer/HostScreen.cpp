#include "PlatformDependent/iPhonePlayer/HostScreen.h"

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

