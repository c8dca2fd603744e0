#pragma once
// The global callback arrays of the player's start-up and life cycle (GlobalCallbacks indices),
// with their arguments. Main thread.

// No arguments.
constexpr int kAfterEngineStartWithoutGraphicsCallbacks = 18;
constexpr int kAfterEngineGraphicsCallbacks = 20;
constexpr int kAfterPlayerGraphicsCallbacks = 21;
constexpr int kBeforeObjectCleanupCallbacks = 24;
constexpr int kDuringObjectCleanupCallbacks = 25;
constexpr int kAfterObjectCleanupCallbacks = 26;
constexpr int kLowMemoryCallbacks = 28;
// Before the first scene load; the active scene's record is at hand, the methods run on load
// take none.
constexpr int kBeforeFirstSceneLoadCallbacks = 45;
// One bool: paused.
constexpr int kPauseCallbacks = 27;
// One TrelmScene*: the scene whose load was integrated.
constexpr int kSceneLoadedCallbacks = 29;
