#pragma once
// Test support: a scratch folder made the process's bundle, the built fake XR plug-in in its
// Frameworks and, when given, the plug-in's subsystem manifest in its data. For the test programs
// that define TRELM_FAKE_XR_PLUGIN (the plug-in's path).

#include "Platform/Foundation/FoundationPaths.h"
#include "TestSupport/Core/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>

namespace XRTest
{
inline void MakeFakePluginBundle(ScratchFolder& scratch, const char* manifest = nullptr)
{
    scratch.MakeFolder("Frameworks");
    std::filesystem::copy_file(TRELM_FAKE_XR_PLUGIN, scratch / "Frameworks/libFakeXR.so");
    setenv("TRELM_BUNDLE_PATH", scratch.Path().c_str(), 1);
    FoundationPathsOverride::Reset();
    if (manifest == nullptr)
        return;
    scratch.MakeFolder("Data");
    scratch.MakeFolder("Data/TrelmSubsystems");
    scratch.MakeFolder("Data/TrelmSubsystems/FakeXR");
    scratch.Write("Data/TrelmSubsystems/FakeXR/TrelmSubsystemsManifest.json", manifest);
}
}
