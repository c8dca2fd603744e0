#pragma once
// The built-in time vectors every shader can read: "_Time", "_LastTime", "_SinTime",
// "_CosTime", "_PiTime" and "trelm_DeltaTime". Main thread, on the current device.

// time t, the frame's delta time and the smoothed delta time (seconds). The caller reads the
// time manager (the player's current time plus its offset) when it has no time of its own.
void SetShaderTimeValues(float time, float deltaTime, float smoothDeltaTime);
