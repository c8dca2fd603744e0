#pragma once
// CapsuleController: the capsules. The waiting capsule shows one row above the entry cells; the
// falling one enters at them, drops a row every fall interval of the game mode, moves sideways
// and turns with kicks on the player's controls, and goes into the bottle when it can fall no
// further. Every step is reported through onCapsule (codes in CapsuleEvent.h). The first half
// of a capsule is its left half, or its lower half when it stands. The capsules' halves are
// not in the bottle's slots until they land. Main thread.
//
// ICapsuleControl is the face the capsule input binds to (Rotate, MoveSideways, MoveDown).
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorInt.h"
#include "Scripts/Game/Board/CapsuleEvent.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class GridLayout;
}

namespace Game
{
class Bottle;
class BottleCell;

struct ICapsuleControl
{
    TARNIX_INTERFACE(ICapsuleControl)
};

class CapsuleController : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(CapsuleController, TrelmEngine::MonoBehaviour)
public:
    using Vector3Int = TrelmEngine::Vector3Int;

    void Ctor();
    // Stores both; the spawn cell is (width / 2 - 1, height - 2).
    void Init(TrelmEngine::GridLayout* layout, Bottle* board);
    // The fall interval of the game mode.
    void Start();
    void Update();
    // The waiting capsule, unless one waits already: two halves of random colours, linked.
    void SpawnCapsule();
    // The waiting capsule becomes the falling one at the spawn cells; false when they are
    // taken or outside.
    bool EnterBoard();
    // Spawns when none waits, enters, and schedules SpawnCapsule a second later.
    bool Step();
    void DestroyWaitingCapsule();
    // Only -1 is a step: down one row, or a landing (then false).
    bool MoveDown(int32_t direction);
    bool MoveSideways(int32_t dx);
    // A quarter turn: clockwise for direction > 0, counter-clockwise for < 0, with kicks.
    bool Rotate(int32_t direction);
    bool CanMove(int32_t dx, int32_t dy);
    void Land();

    TrelmEngine::GameObject* piecePrefab;
    TrelmEngine::GridLayout* grid;
    Bottle* bottle;
    BottleCell* active;
    BottleCell* waiting;
    float fallInterval;
    float fallCountdown;
    CapsuleEvent* onCapsule;
    Vector3Int spawnCell;

private:
    // A new half from the prefab, initialised at the cell; null (one error) without a BottleCell.
    BottleCell* NewHalf(Vector3Int cell);
    bool IsFree(Vector3Int cell);
    void Send(int32_t code, BottleCell* first, BottleCell* second);
};

void RegisterCapsuleController(Tarnix::Image* game);
} // namespace Game
