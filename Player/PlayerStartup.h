#pragma once
// The player's start-up in two stages around the platform layer's window and device creation,
// then the first scene. Main thread, before the player loop runs:
//
//     PlayerInitEngineNoGraphics(dataFolder, bundlePath)   // false: "engine initialization failed"
//     ... the platform layer creates the window and sets the graphics device ...
//     PlayerInitEngineGraphics()                            // false: "gfx intialization failed"
//     PlayerLoadFirstScene(asynchronous)
//
// Each failing stage prints its reason with printf_console and returns false; nothing is undone.

#include "Runtime/Core/Containers/StringFwd.h"

class AsyncOperation;
class LoadSceneOperation;

// dataFolder: bundlePath joined with "Data".
bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* bundlePath);
bool PlayerInitEngineGraphics();
// The before-first-scene callbacks, then LoadFirstScene. asynchronous: the load operation the
// frame drives (with a reference for the caller); otherwise the scene is loaded on return, null.
// A VR device that shows a splash takes the load instead (null): its splash starts the
// asynchronous load and lets the scene in when it ends.
LoadSceneOperation* PlayerLoadFirstScene(bool asynchronous);
// The splash's load of the first scene (asynchronous, one reference to the caller): the XR
// module gets it at the runtime's start-up.
AsyncOperation* PlayerLoadFirstSceneBehindSplash();
// Whether PlayerLoadFirstScene left the first scene to the VR device's splash.
bool PlayerFirstSceneDeferred();
// The first build scene from "level0" with "sharedassets0.assets", without callbacks. An empty
// scene list logs an error and loads nothing (null).
LoadSceneOperation* LoadFirstScene(bool asynchronous);

// Threads, module and class registration, the asynchronous reader, the managers' context, the
// class init hooks and the player's loop systems. Once per process; true.
bool InitializeEngine();
// The engine's graphics-dependent state; does nothing when already done. True.
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
// Cleared by the graphics clean-up, so that a later InitializeEngineGraphics runs again.
void ClearEngineGraphicsInitialized();

// The persistent manager's remaps of the default-resource files.
void RegisterDefaultResourcePaths(const char* bundlePath);

// Each shows its alert once per process, when asked by the boot options ("wait-for-native-
// debugger", "wait-for-managed-debugger"; the managed one also by the environment variable
// "TRELM_GIVE_CHANCE_TO_ATTACH_DEBUGGER").
void WaitForNativeDebugger();
void WaitForManagedDebugger();

// The application's contents folder joined with "Data" (computed on first use).
core::string GetPlayerDataFolder();
