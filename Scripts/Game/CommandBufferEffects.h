#pragma once
// Game.CommandBufferEffects, the command-buffer scene's behaviour on its camera: while enabled
// the camera holds two command buffers of its making, one after the opaque objects drawing
// `quad` with `quadMaterial` facing the camera at (quadX, quadY, -quadDistance) in its view, side
// quadSize, and one at the end of the camera's rendering copying the picture into a temporary
// render texture and blitting it back through `invertMaterial`. Command buffers have no script
// API: the behaviour records them through the engine's native operations.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
class Material;
class Mesh;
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

    // The RenderingCommandBuffers the camera holds while the behaviour is enabled (native, not
    // managed), and the camera's instance ID.
    void* m_Opaque;
    void* m_Final;
    int32_t m_CameraID;
};

void RegisterCommandBufferEffects(Tarnix::Image* game);
} // namespace Game
