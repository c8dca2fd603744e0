#pragma once
// The bundle's Info file around a data folder: "<bundle>/Info.plist" (the bundle is the data
// folder's parent), an XML property list holding the game's "CFBundleIdentifier", which the
// player's crash reports and analytics name it by.

// The game's identifier.
extern const char kGameBundleIdentifier[];

// False, with what failed on standard error, when the identifier is empty or holds a character
// outside letters, digits, '-' and '.', or the file cannot be written.
bool WriteBundleInfo(const char* dataFolder, const char* bundleIdentifier);
