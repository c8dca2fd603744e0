/*
 * Gives each VR test its own set of engine globals and takes them away afterwards. SetUp points
 * the engine's graphics, analytics, audio and build settings at objects held by the fixture.
 * TearDown destroys the VR module while those are still installed, and only then clears the
 * pointers. Between the two, tests add plug-in definitions through Register.
 */
#include "Modules/VR/VRTestFixture.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/VR/VRModule.h"
#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/TargetFrameRate.h"

namespace VRTest
{
bool RecordingAudio::SelectOutputDevice(const DeviceId* id)
{
    // Only the id's first byte is kept, as decimal text: bytes starting with 7 are recorded as
    // "7".
    selections.push_back(id == nullptr ? "default" : std::to_string(id->bytes[0]));
    return answer;
}

void EndDevice(std::unique_ptr<VRDevice>& device)
{
    if (device == nullptr)
        return;
    // Cleared first, so the engine's pointer never names a device that is shutting down or freed.
    SetIVRDevice(nullptr);
    device->Shutdown();
    device.reset();
}

void Fixture::SetUp()
{
    VRTestPlugin::Reset();
    m_Build = CreateObjectFromCode<BuildSettings>();
    for (const char* name : {"Test", "Other", "Second", "None"})
        m_Build->enabledVRDevices.push_back(core::string(name));
    SetManagerBySlot(ManagerContext::kBuildSettings, m_Build);
    SetGfxDevice(&m_Gfx);
    SetIAnalytics(&m_Analytics);
    SetIAudio(&m_Audio);
    GetScreenManager().RequestOrientation(0);
    GetScreenManager().SetScreenOrientation(1);
    SetTargetFrameRate(-1);
}

void Fixture::TearDown()
{
    DestroyVRModule();
    IVRDeviceShim::Destroy();
    SetIVRDevice(nullptr);
    ClearVRDeviceDefinitions();
    XRSubsystemManager::Destroy();
    XRFrameHooks::Destroy();
    SetIAudio(nullptr);
    SetIAnalytics(nullptr);
    SetGfxDevice(nullptr);
    SetManagerBySlot(ManagerContext::kBuildSettings, nullptr);
    // The slot is emptied above, so it never names a destroyed object.
    Object::DestroyObject(m_Build);
    SetTargetFrameRate(-1);
}

// The plug-in's audio options are read at this call, so a test sets them before registering.
void Fixture::Register(const char* name, bool recording)
{
    const VRDeviceDefinition definition = VRTestPlugin::Definition(name, recording);
    RegisterVRDeviceDefinition(&definition);
}
}
