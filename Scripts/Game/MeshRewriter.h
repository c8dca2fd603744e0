#pragma once
// Game.MeshRewriter, the behaviour the milestone scene's rewritten mesh carries in the player:
// its first Update marks its mesh filter's shared mesh dynamic (its buffers are rewritten in
// place from then on); Update k writes the quad of frame k (MeshRewriterShapes.h), the last
// one from frame 3 on, so frame k of a run shows that shape.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class MeshRewriter : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(MeshRewriter, TrelmEngine::MonoBehaviour)
public:
    void Update();

    int32_t m_Updates;
};

void RegisterMeshRewriter(Tarnix::Image* game);
} // namespace Game
