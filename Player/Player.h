#pragma once
// The player's frame: rendering the active displays, presenting, the end-of-frame work, and the
// small frame-state values the loop's systems consult. Main thread only.

// Rendering of every active display through the current graphics device. present: end the
// device frame and present as well. A lost device that does not recover within a few attempts
// skips the frame with a log message. Nothing happens without a current device.
void PlayerRender(bool present);
void PlayerRenderDisplay(int displayIndex);
// Presents through the device, signals its frame end and clears the frame-pending-present value.
void PresentFrame();
// The present of the loop's systems: PresentFrame on the device's current frame.
void PresentFrameWithHooks();
// Delayed calls of the end-of-frame mode, then the XR end-of-frame hook when allowed and set.
void PlayerEndOfFrame(bool allowXRHook);

// How often PlayerRender asks a lost device to recover before skipping the frame.
constexpr int kMaxDeviceRecoveryAttempts = 3;

// Frame-state values. Rendering enabled: set by the platform layer before each frame; the
// rendering systems do nothing while it is off.
bool GetPlayerRenderingEnabled();
void SetPlayerRenderingEnabled(bool enabled);
bool GetFramePendingPresent();
void SetFramePendingPresent(bool pending);
bool GetPresentRequested();
void SetPresentRequested(bool requested);

// SetTargetFrameRate, GetTargetFrameRate.
#include "Runtime/Misc/TargetFrameRate.h"

// The preload manager's wait while a load runs: 0.01 s.
void WaitForLoadingStep();
