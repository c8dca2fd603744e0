#pragma once
// GameKit stand-in: the Game Center framework, loaded by path at run time. It loads while a
// profile is set (GameKitProfile.h: tests, or the "gamekit" section of the scripted answers);
// otherwise every load answers "not available" and the platform layer works without it. Once
// loaded, the classes GKScore, GKAchievement, GKAchievementDescription, GKLeaderboard, GKPlayer,
// GKGameCenterViewController and GKLocalPlayer are found by name. Main thread.

inline constexpr char kGameKitFrameworkPath[] = "/System/Library/Frameworks/GameKit.framework";

// True when the framework at path loads (records "GameKit load" when it does).
bool GameKitLoadFramework(const char* frameworkPath);
bool GameKitIsLoaded();
// NSClassFromString for the framework's classes: true for the seven names once loaded.
bool GameKitHasClass(const char* name);
// Unloads (tests): the local player forgets its sign-in and completions not yet run are dropped.
void GameKitHostReset();
