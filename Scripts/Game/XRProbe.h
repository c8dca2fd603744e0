#pragma once
// Game.XRProbe: the player runs' check of the XR script image through the whole player. Only test
// data carries it (WritePlayerData --xr-probe). Start writes how many descriptors of the XR
// subsystem kinds the native manager announced ("XRProbe: descriptors 9"), then one line per
// descriptor in list order with its class and whether its native pointer is set
// ("XRProbe: XRCameraSubsystemDescriptor ptr 1"). The lines go to standard output, flushed.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class XRProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(XRProbe, TrelmEngine::MonoBehaviour)
public:
    void Start();
};

void RegisterXRProbe(Tarnix::Image* game);
} // namespace Game
