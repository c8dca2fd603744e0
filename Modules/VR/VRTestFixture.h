#pragma once
// The VR tests' world: build settings choosing "Test", "Other", "Second" and "None", a recording
// graphics device of an OpenGL ES renderer, recorded analytics and audio, the recording plug-in
// reset, the screen in portrait; torn down with the module, the definitions, the XR manager and
// the frame hooks.

#include "Modules/TrelmAnalytics/TestSupport/RecordingAnalytics.h"
#include "Modules/VR/VRTestSupport.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/SilentAudio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class BuildSettings;
class VRDevice;

namespace VRTest
{
// Counts output selections; the null one (the default driver) as "default".
class RecordingAudio : public SilentAudio
{
public:
    bool SelectOutputDevice(const DeviceId* id) override;
    std::vector<std::string> selections;
    bool answer = true;
};

// Ends a test's own device: no longer the engine's, shut down and freed (nothing when there is none).
void EndDevice(std::unique_ptr<VRDevice>& device);

class Fixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the recording plug-in's definition of that name (null entries when recording is false).
    void Register(const char* name, bool recording = true);

    BuildSettings* m_Build = nullptr;
    RecordingGfxDevice m_Gfx{GfxDeviceRenderer::kOpenGLES3x};
    RecordingAnalytics m_Analytics;
    RecordingAudio m_Audio;
};
}
