#pragma once
// The main screen's size in pixels as the input code reads it: the screen manager keeps it
// (ScreenManagerIPhone.cpp); tests set it themselves. 0 x 0 until set. Main thread.

#include <cstdint>

void SetHostScreenSize(int width, int height);
int GetHostScreenWidth();
int GetHostScreenHeight();

// Whether the main screen shows the colour gamut: sRGB (0) always, Display P3 (3) on a
// wide-colour display (the graphics device reports wide colour and the screen's gamut is P3: the
// host's screens are sRGB unless it says otherwise); nothing else.
bool IPhoneIsColorSpaceSupported(int32_t gamut);
