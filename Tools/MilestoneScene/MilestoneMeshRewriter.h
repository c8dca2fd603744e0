#pragma once
// MilestoneMeshRewriter: the milestone scene's native behaviour that rewrites the mesh of its
// game object's mesh filter each frame. Its first Update marks the mesh dynamic, so that its
// buffers are rewritten in place from then on, never made again; Update k writes the quad of
// frame k of MilestoneScene::kDynamicX (the last one from frame 3 on), so frame k of a run shows
// that shape. The player runs the game's Game.MeshRewriter, which does the same.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourListNode.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

class MilestoneMeshRewriter : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(MilestoneMeshRewriter, Behaviour)
    TRELM_DECLARE_SERIALIZE(MilestoneMeshRewriter)
public:
    explicit MilestoneMeshRewriter(MemLabelId label);

    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int GetUpdateCount() const { return m_Updates; }

private:
    int m_Updates;
    BehaviourListNode m_UpdateNode;
};

// Registers MilestoneMeshRewriter (before the type numbering), in the scene's writer and its
// runners alike.
void RegisterMilestoneMeshRewriterType();
