#pragma once
// BoardCornerProbe: a native behaviour of the headless player's first scene that sits on the
// board beside its grid. On its first Update it logs the world position of the board's four
// corner cells through the grid's CellToWorld, one line each, so a run shows that the scene's
// grid loaded with its values and its transform. Its board size is stored in the scene.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourListNode.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

class BoardCornerProbe : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(BoardCornerProbe, Behaviour)
    TRELM_DECLARE_SERIALIZE(BoardCornerProbe)
public:
    explicit BoardCornerProbe(MemLabelId label);

    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetBoardSize(int32_t columns, int32_t rows)
    {
        m_Columns = columns;
        m_Rows = rows;
    }

private:
    int32_t m_Columns;
    int32_t m_Rows;
    bool m_Logged;
    BehaviourListNode m_UpdateNode;
};

// Registers BoardCornerProbe (before the type numbering), in the data writer and the player alike.
void RegisterBoardCornerProbeType();
