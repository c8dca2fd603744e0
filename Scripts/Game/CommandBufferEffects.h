#pragma once
// Game.CommandBufferEffects, the command-buffer scene's behaviour on its camera: while enabled
// the camera holds two command buffers of its making, one after the opaque objects drawing
// `quad` with `quadMaterial` facing the camera at (quadX, quadY, -quadDistance) in its view, side
// quadSize, and one at the end of the camera's rendering copying the picture into a temporary
// render texture and blitting it back through `invertMaterial`.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
class Camera;
class Material;
class Mesh;
namespace Rendering
{
class CommandBuffer;
}
}

namespace Game
{
class CommandBufferEffects : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(CommandBufferEffects, TrelmEngine::MonoBehaviour)
public:
    void OnEnable();
    void OnDisable();

    TrelmEngine::Mesh* quad;
    TrelmEngine::Material* quadMaterial;
    TrelmEngine::Material* invertMaterial;
    float quadX;
    float quadY;
    float quadDistance;
    float quadSize;

    // The buffers the camera holds while the behaviour is enabled, and that camera.
    TrelmEngine::Rendering::CommandBuffer* m_Opaque;
    TrelmEngine::Rendering::CommandBuffer* m_Final;
    TrelmEngine::Camera* m_Camera;
};

void RegisterCommandBufferEffects(Tarnix::Image* game);
} // namespace Game
