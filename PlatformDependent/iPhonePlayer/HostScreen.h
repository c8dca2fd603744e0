#pragma once
// The main screen's size in pixels as the input code reads it, until the screen manager exists
// here: the desktop host, the headless player and tests set it. 0 x 0 until set. Main thread.

void SetHostScreenSize(int width, int height);
int GetHostScreenWidth();
int GetHostScreenHeight();

