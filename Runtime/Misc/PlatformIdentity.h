#pragma once
// The fixed identity of this player as the script API and the analytics code read it.

// 8, "iPhonePlayer".
int GetRuntimePlatform();
const char* GetRuntimePlatformName();
// The name of a runtime platform number; "Unknown" for numbers without one.
const char* GetPlatformName(int platform);
// The code of a system-language number (0 "af" .. 41 "zh-hant"); "" outside the table.
const char* GetSystemLanguageCode(int language);
// 0. The first query is recorded (WasOperatingSystemFamilyQueried).
int GetOperatingSystemFamily();
bool WasOperatingSystemFamilyQueried();
// The analytics code's two capability queries: both answered true here.
bool IsAnalyticsDeviceInfoAvailable();
bool IsAnalyticsSessionInfoAvailable();
