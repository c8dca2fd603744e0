/*
 * Logs where a grid places the corner cells of a board, once per loaded object. The board size
 * comes from the scene data through Transfer, and the grid is looked up on the same game object at
 * the first Update. The probe stays in the update list afterwards, where later calls return at
 * once.
 */
#include "Tools/HeadlessPlayer/BoardCornerProbe.h"

#include "Modules/Grid/Public/GridLayout.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#define TRELM_LOG_SOURCE "Tools/HeadlessPlayer/BoardCornerProbe"

TRELM_IMPLEMENT_OBJECT_CLASS(BoardCornerProbe)

BoardCornerProbe::BoardCornerProbe(MemLabelId label)
    : Behaviour(label)
    , m_Columns(0)
    , m_Rows(0)
    , m_Logged(false)
    , m_UpdateNode(this)
{
}

template<class TransferFunction>
void BoardCornerProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Columns, "m_Columns");
    // m_Logged is not stored, so a loaded probe starts unlogged.
    transfer.Transfer(m_Rows, "m_Rows");
}
TRELM_IMPLEMENT_SERIALIZE(BoardCornerProbe)

void BoardCornerProbe::Update()
{
    if (m_Logged)
        return;
    // Set before the lookup, so a missing grid is reported once and not every frame.
    m_Logged = true;
    const GridLayout* grid = static_cast<const GridLayout*>(GetGameObject().FindComponentByTypeIndex(GridLayout::GetTypeStatic()));
    if (grid == nullptr)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "BoardCornerProbe: the board has no grid");
        return;
    }
    // Cells count from 0, so the last one is size - 1: a board of 10 by 20 gives (0, 0), (9, 0),
    // (0, 19) and (9, 19). With a single column or row, corners coincide and are logged twice.
    const Vector3Int corners[] = { Vector3Int(0, 0, 0), Vector3Int(m_Columns - 1, 0, 0), Vector3Int(0, m_Rows - 1, 0),
                                   Vector3Int(m_Columns - 1, m_Rows - 1, 0) };
    for (const Vector3Int& cell : corners)
    {
        const Vector3f world = grid->CellToWorld(cell);
        TRELM_LOG_MODE(LogMode::kLogNoStackTrace, __LINE__, GetInstanceID(), "BoardCornerProbe: cell (%d, %d, %d) at (%.2f, %.2f, %.2f)",
            cell.x, cell.y, cell.z, world.x, world.y, world.z);
    }
}

void BoardCornerProbe::AddToManager()
{
    GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
}

void BoardCornerProbe::RemoveFromManager()
{
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
}

void RegisterBoardCornerProbeType()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<BoardCornerProbe>("BoardCornerProbe", "", "HeadlessPlayer", 300101));
}
