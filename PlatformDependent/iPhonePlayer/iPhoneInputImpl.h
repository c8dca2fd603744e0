#pragma once
// The platform's touch path to the engine: the root view's touch events go into 128 touch
// records (one per finger, ends deferred to the next frame when a touch began in the same one,
// untouched fingers stationary), published once per frame before the engine frame into the
// table the engine and the script API read. With the old input manager disabled touches become
// GUI mouse events instead. Main thread only; no locks.
//
// Sections: start-up and shut-down, the touch events, the frame publish, engine queries.

#include "Platform/UIKit/UITouch.h"

#include <cstdint>

struct NativeTouch;
class UIView;

// The platform holds up to 128 touch records.
constexpr int kMaxTouchCount = 128;

// --- Start-up and shut-down ---

// From the player settings: "enableNativePlatformBackendsForNewInputSystem" (the new input
// system's devices start; "Could not initialize new input system" when they cannot),
// "disableOldInputManagerSupport" (no touch records then); otherwise the records reset and in
// use. Shut-down stops the new input system's devices first.
void IPhoneInitInput();
void IPhoneShutdownInput();
// Whether touches go to the records (true after start-up unless the old input is disabled).
bool IPhoneIsOldInputEnabled();

// --- Touch events (the root view's four touch methods) ---

// touches: the touches of the call; allTouches: every touch of the event. The phase is read
// from each touch. The new input system's touch screen sees them first.
void ProcessTouches(const UITouchSet& touches, const UITouchSet& allTouches);
// Mode 0: touches in view are dropped; 1: they are measured in the root view; other modes
// neither. The view is retained while it has a mode.
void SetViewTouchMode(UIView* view, int mode);

// --- Frame publish ---

// Settles deferred ends and stationary fingers, publishes the live records, frees the ended
// ones, then derives the simulated mouse. Nothing while the old input is disabled.
void IPhoneInputUpdate();
// Frame counter 1, every record free (cancelled), nothing published, the acceleration queue
// empty.
void IPhoneResetInput();
// The input frame counter: one more after each publish.
uint32_t IPhoneInputFrameCounter();

// --- Engine queries (the published table) ---

int IPhoneGetTouchCount();
// Copies the 68 bytes of published record n; false, nothing copied, when n is not below the count.
bool IPhoneGetTouch(int n, NativeTouch* destination);
// Published records neither ended nor cancelled whose type is not indirect.
int IPhoneCountActiveTouches();
// The root view's multipleTouchEnabled.
bool IPhoneIsMultiTouchEnabled();
// No mouse is reported: the desktop mouse plays a finger.
bool IPhoneIsMousePresent();
bool IPhoneIsTouchPressureSupported();
// The engine's hook for a change to player state 0; nothing to do on this platform.
void IPhonePlayerStateHook();
