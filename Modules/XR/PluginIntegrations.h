#pragma once
// The integration classes device and XR plug-ins announce themselves through when they are linked
// into the program: each call looks its class up by name, checks the selector, and only then
// sends it. A program that links none answers false everywhere (the player links none; tests
// register theirs), but for the device plug-ins' loadPlugin:withName:, which this host's bundle
// can answer with a library in its "Frameworks" folder, as XR plug-in libraries are found
// (XRLibrary.h): "lib<name>.so" (a plain name only), whose exported C form of the method,
// loadPluginWithName(table, name), fills the table and answers. Nothing here logs but the
// library loader's own errors. Main thread.

// Sends loadPlugin to the class named name; true when the class exists and responds.
bool LoadStaticPluginClass(const char* name);
// "TrelmGoogleVRCardboardIntegration" loadPlugin:withName: with the plug-in's function table
// (which the integration fills) and the library name; the answer's boolValue. Without the class,
// the bundle's "lib<name>.so" answers.
bool LoadCardboardPlugin(void* table, const char* name);
// "TrelmGoogleVRCardboardIntegration" onVRChangedEnableStatus: and setEnableTransitionView:.
void NotifyCardboardEnabled(bool on);
void SetCardboardTransitionView(bool on);
// "TrelmVuforiaVRIntegration" loadPlugin:withName:, as for Cardboard.
bool LoadVuforiaPlugin(void* table, const char* name);
