#pragma once
// The integration classes device and XR plug-ins announce themselves through when they are linked
// into the program: each call looks its class up by name, checks the selector, and only then
// sends it. A program that links none answers false everywhere (the player links none; tests
// register theirs). Nothing here logs. Main thread.

// Sends loadPlugin to the class named name; true when the class exists and responds.
bool LoadStaticPluginClass(const char* name);
// "TrelmGoogleVRCardboardIntegration" loadPlugin:withName: with the plug-in's function table
// (which the integration fills) and the library name; the answer's boolValue.
bool LoadCardboardPlugin(void* table, const char* name);
// "TrelmGoogleVRCardboardIntegration" onVRChangedEnableStatus: and setEnableTransitionView:.
void NotifyCardboardEnabled(bool on);
void SetCardboardTransitionView(bool on);
// "TrelmVuforiaVRIntegration" loadPlugin:withName:, as for Cardboard.
bool LoadVuforiaPlugin(void* table, const char* name);
