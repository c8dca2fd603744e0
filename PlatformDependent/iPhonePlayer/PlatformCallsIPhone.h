#pragma once
// Installs this platform's implementation of the engine's platform calls (displays and frame
// rate from HostDisplays, the main screen's size from HostScreen, alerts from iPhoneAlert, the
// clock from TimeSinceStartup, touches from the touch records, the Game Center pump), and hands
// the input module its start-up work before the engine initialises its modules.
// Main thread, at start-up.

void InstallIPhonePlatformHooks();
