#pragma once
// The application's life-cycle events turned into engine state and script messages (pause,
// focus, low memory, quit), the clean-up that follows a quit, and the runtime initialisation and
// clean-up around the whole process. Main thread.

#include <cstdint>

class TrelmScene;
template<typename T> class dynamic_array;

// Pause states.
constexpr int kPlayerRunning = 0;
constexpr int kPlayerPausedByVR = 1;
constexpr int kPlayerPaused = 2;

// A repeated state, and 1 while 2, change nothing. notify: raise the pause callbacks.
void SetPlayerPause(int state, bool notify);
int GetPlayerPause();
// Unchanged focus without force only updates the screen state.
void SetPlayerFocus(bool focused, bool force);
bool GetPlayerFocus();
void PlayerLowMemory();

// True when the player goes on quitting; scripts may veto a quit that is not forced.
bool PlayerQuitRequested(bool forced);
// The quit and the engine's whole clean-up; false (pause back at 0) when the quit was vetoed.
bool PlayerCleanup(bool forced);
void CleanupEngine();
void CleanupEngineGraphics();
// Destroys every object: scene roots, then the script instances of the behaviours left (in
// execution order), then whatever else is registered, managers last.
void CleanupAllObjects();
// The registered behaviours by script execution order (equal orders keep registry order).
void GetBehavioursInExecutionOrder(dynamic_array<int32_t>& instanceIDs);
// After a scene load was integrated (the preload manager's hook, installed by InitializeEngine).
void PlayerAfterSceneLoad(TrelmScene* scene);

// Once per process, right after the boot configuration was read: the main thread's memory, the
// file system and the static initialisers.
void RuntimeInitialize();
// Only after RuntimeInitialize: the static clean-ups, the file system and the loop tables.
void RuntimeCleanup();

// "runInBackground" of the player settings; false without them. Setting it has no effect here.
bool GetPlayerRunInBackground();
void SetRunInBackground(bool run);
