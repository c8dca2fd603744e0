#pragma once
// Installs this platform's implementation of the engine's platform calls (displays and frame
// rate from HostDisplays, the main screen's size from HostScreen, alerts from iPhoneAlert).
// Main thread, at start-up.

void InstallIPhonePlatformCalls();
