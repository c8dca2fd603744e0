#pragma once
// The player's pause as the application layer drives it: pausing and resuming with the
// "OnApplicationPause" message, the message queued for the next frame when the layer runs one
// more frame before pausing, and the frame's delivery of queued platform events. After the
// engine's clean-up every call does nothing. Main thread: a call from another thread prints a
// warning and runs on the main queue.

// Sends "OnApplicationPause" (pause == 1) unless a queued message already carries it, then sets
// the player's pause state: paused for any non-zero pause, running for 0.
void TrelmPause(int pause);
// The player's pause state is "paused" (2).
bool TrelmIsPaused();
// Queue "OnApplicationPause" true (false) for the next frame's DeliverIosPlatformEvents, unless
// the player already is paused (running) or the opposite message is pending.
void TrelmWillPause();
void TrelmWillResume();

// "EarlyUpdate/DeliverIosPlatformEvents": each queued message once, the pause message first.
void DeliverIosPlatformEvents();
// Puts DeliverIosPlatformEvents into its player-loop cell.
void TrelmInstallPlatformEventsSystem();

// The player's low-memory handling.
void TrelmLowMemory();
