#pragma once
// Game.XRInputProbe: the player runs' check of XR input through the whole player. Only test data
// carries it (WritePlayerData --xr-input-probe). Awake listens to the new input system's
// discovered devices: each is written once with its description ("XRInputProbe: device 2
// {"interface":"XRInputV1",...}"). Every frame Update reads the input manager's two trigger
// axes (Input.GetAxis) and writes them when either changed, with the frame count
// ("XRInputProbe: frame 11 right trigger 0.500 trigger 0.500"). The lines go to standard output,
// flushed.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class String;
}

namespace Game
{
class XRInputProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(XRInputProbe, TrelmEngine::MonoBehaviour)
public:
    void Awake();
    void Update();
    // Stops listening: no device reaches a destroyed probe.
    void OnDestroy();

    void OnDeviceDiscovered(int32_t deviceId, Tarnix::String* description);

    float m_RightTrigger;
    float m_Trigger;
};

void RegisterXRInputProbe(Tarnix::Image* game);
} // namespace Game
