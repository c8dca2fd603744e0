#pragma once
// Game.StreamingCameraMover, the streaming scene's behaviour: from frame count `firstFrame` to
// `lastFrame` each Update moves its transform along the straight line from (fromX, fromY, fromZ)
// to (toX, toY, toZ) and turns it about the vertical axis from `fromYaw` to `toYaw` degrees,
// linearly in the frame count; before it the transform holds the start, after it the end.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class StreamingCameraMover : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(StreamingCameraMover, TrelmEngine::MonoBehaviour)
public:
    void Update();

    int32_t firstFrame;
    int32_t lastFrame;
    float fromX, fromY, fromZ, fromYaw;
    float toX, toY, toZ, toYaw;
};

void RegisterStreamingCameraMover(Tarnix::Image* game);
} // namespace Game
