#pragma once
// Game.ImageEffectBlit, the image-effect scene's behaviour on its camera: OnRenderImage blits
// the camera's picture through `material` (every pass) into the chain's next texture.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
class Material;
class RenderTexture;
}

namespace Game
{
class ImageEffectBlit : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ImageEffectBlit, TrelmEngine::MonoBehaviour)
public:
    void OnRenderImage(TrelmEngine::RenderTexture* source, TrelmEngine::RenderTexture* destination);

    TrelmEngine::Material* material;
};

void RegisterImageEffectBlit(Tarnix::Image* game);
} // namespace Game
