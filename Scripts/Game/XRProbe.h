#pragma once
// Game.XRProbe: the player runs' check of the XR and VR script images through the whole player.
// Only test data carries it (WritePlayerData --xr-probe). Awake listens to XRDevice.DeviceLoaded:
// each load heard is a line ("XRProbe: device loaded FakeHMD"). Start writes whether XR rendering
// is enabled ("XRProbe: XRSettings.enabled 0"), how many descriptors of the XR subsystem kinds
// the native manager announced ("XRProbe: descriptors 9"), then one line per descriptor in list
// order with its class and whether its native pointer is set ("XRProbe:
// XRCameraSubsystemDescriptor ptr 1"). The lines go to standard output, flushed.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class String;
}

namespace Game
{
class XRProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(XRProbe, TrelmEngine::MonoBehaviour)
public:
    void Awake();
    void Start();
    // Stops listening: no notice reaches a destroyed probe.
    void OnDestroy();

    void OnDeviceLoaded(Tarnix::String* deviceName);
};

void RegisterXRProbe(Tarnix::Image* game);
} // namespace Game
