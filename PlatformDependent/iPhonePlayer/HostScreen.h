#pragma once
// The main screen's size in pixels as the input code reads it, until the screen manager exists
// here: the desktop host, the headless player and tests set it. 0 x 0 until set. Main thread.

#include <cstdint>

void SetHostScreenSize(int width, int height);
int GetHostScreenWidth();
int GetHostScreenHeight();

// Whether the main screen shows the colour gamut: sRGB (0) always, Display P3 (3) on a screen
// whose gamut is P3 (the host's screens are sRGB); nothing else.
bool IPhoneIsColorSpaceSupported(int32_t gamut);
