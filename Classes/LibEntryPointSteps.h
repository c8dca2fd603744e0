#pragma once
// What the process entry does before the application takes over, step by step: the platform
// layer (version flags, log routing), the engine runtime (banner, boot configuration, command
// line, one-time set-up), module and feature registration. Main thread, once, in main's order.

void TrelmInitPlatformLayer();
void TrelmInitRuntime(int argc, char** argv);
void TrelmRegisterModules();
void TrelmRegisterFeatures();

int TrelmIsIOS91OrLater();
int TrelmIsIOS11OrLater();
extern bool TrelmStylusDataEnabled;

// The "registered modules" diagnostic's address.
const void* TrelmRegisteredModulesMarker();

// True when another process traces this one (the tracer id in /proc/self/status is not 0).
bool isDebuggerAttachedToConsole();

// The one-time runtime set-up of step 6 (PlayerStaticInitialize); a second call does nothing.
// The player installs it; none installed: the step is skipped.
void SetPlayerStaticInitialize(void (*initialize)());

// True when version compares equal to or above minimum, numerically part by part ("10.0" is
// above "9.1").
bool TrelmSystemVersionAtLeast(const char* version, const char* minimum);
