#pragma once
#include <string>

// An XR plug-in in the bundle around a data folder: its library copied into "<bundle>/Frameworks"
// (the bundle is the data folder's parent) and its manifest written as
// "<data>/TrelmSubsystems/<plug-in>/TrelmSubsystemsManifest.json", where the player's scan and
// loaders look for them.

// The fake plug-in's (Tools/FakeXRPlugin, "libFakeXR.so") manifest: plug-in "FakeXR" 1.0, library
// "FakeXR", one descriptor of each kind the plug-in serves: "FakeExample", "FakeInput",
// "FakeCamera", "FakeDepth", "FakeMeshing", "FakePlanes", "FakeRaycast", "FakeReferencePoints" and
// "FakeSession", and the display displayId names ("FakeHMD Display", or "FakeHMD Display Single
// Pass", which draws both eyes in one pass), overriding the VR device "FakeHMD".
extern const char kFakeXRPluginName[];
extern const char kFakeXRLibraryFile[];
std::string FakeXRManifest(const char* displayId);

// False, with what failed on standard error, when the library cannot be copied or the manifest
// written.
bool WriteXRPluginBundle(const char* dataFolder, const char* libraryPath, const char* libraryFile, const char* pluginName, const char* manifest);

// The built-in VR back ends' stand-ins (Tools/FakeVRBackEnds: "libgvr.so" for the "cardboard"
// device, "libVuforiaWrapper.so" for "Vuforia") copied from beside the fake XR plug-in's library
// into the bundle's "Frameworks", each that was built; false, with what failed on standard
// error, when one cannot be copied.
extern const char* const kVRBackEndStandInFiles[2];
bool WriteVRBackEndStandIns(const char* dataFolder, const char* fakeXRLibraryPath);
