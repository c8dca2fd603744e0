#pragma once
// The application's target frame rate: frames per second, -1 the platform's default. Setting it
// tells the platform layer at once. Main thread.

void SetTargetFrameRate(int framesPerSecond);
int GetTargetFrameRate();
