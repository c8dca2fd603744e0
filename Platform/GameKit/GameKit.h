#pragma once
// GameKit stand-in: the Game Center framework. The platform layer loads it by path at run time
// and works without it when the load fails; this host has no Game Center, so every load answers
// "not available".

// True when the framework at path could be loaded; always false here.
bool GameKitLoadFramework(const char* frameworkPath);
