#pragma once
// Game.DepthTextureRequest, the depth-texture scenes' behaviour on their camera: in Awake it
// asks the camera beside it for the textures of `mode` (DepthTextureMode's bits: 1 depth, 2
// depth and normals, 4 motion vectors) through Camera.depthTextureMode, which is not stored.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class DepthTextureRequest : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(DepthTextureRequest, TrelmEngine::MonoBehaviour)
public:
    void Awake();

    int32_t mode;
};

void RegisterDepthTextureRequest(Tarnix::Image* game);
} // namespace Game
