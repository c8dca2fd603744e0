/*
 * Takes two-piece capsules from a waiting place over the entry onto the board, lets them fall on a
 * countdown or on request, and hands them to the bottle when they can go no lower. Init must run
 * before a capsule is made, since it stores the bottle and the entry cell. A capsule in play is
 * not in the bottle's slots, so it never blocks its own moves. The active and waiting fields hold
 * the first half, the left or lower one, and its partner is the second. Results are raised through
 * onCapsule.
 */
#include "Scripts/Game/Board/CapsuleController.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TypedEvents.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Grid/GridLayout.h"
#include "Scripts/Game/Board/Bottle.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/LevelTable.h"

#include <span>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using TE::Vector3Int;

namespace
{
// Seconds from one call of Step to the making of the next waiting capsule.
constexpr float kSpawnDelay = 1.0f;

// One turn alternative, offsets from the first half's cell P: the one cell tested, where the
// first half F and the second half S go.
struct Kick
{
    // One tested cell is enough because the other half always goes to a cell the capsule already
    // holds. In {1, 1, 1, 1, 1, 0} the first half goes to the tested (1, 1) and the second stays
    // at (1, 0). A new entry has to keep this.
    int32_t testX, testY;
    int32_t firstX, firstY;
    int32_t secondX, secondY;
};

// Clockwise from lying (S becomes the first half).
constexpr Kick kClockwiseLying[] = {{0, 1, 0, 1, 0, 0}, {1, 1, 1, 1, 1, 0}, {0, -1, 0, 0, 0, -1}, {1, -1, 1, 0, 1, -1}};
// Clockwise from standing (F stays the first half).
constexpr Kick kClockwiseStanding[] = {{1, 0, 0, 0, 1, 0}, {-1, 0, -1, 0, 0, 0}};
// Counter-clockwise from lying (F stays the first half).
constexpr Kick kCounterLying[] = {{0, 1, 0, 0, 0, 1}, {1, 1, 1, 0, 1, 1}, {0, -1, 0, -1, 0, 0}, {1, -1, 1, -1, 1, 0}};
// Counter-clockwise from standing (S becomes the first half).
constexpr Kick kCounterStanding[] = {{1, 0, 1, 0, 0, 0}, {-1, 0, 0, 0, -1, 0}};

Vector3Int Offset(Vector3Int p, int32_t dx, int32_t dy)
{
    return Vector3Int{p.x + dx, p.y + dy, p.z};
}

// Tests for a living object. A destroyed engine object can leave a pointer that is not null, which
// a plain comparison would let through.
bool Exists(TE::Object* object)
{
    return TE::Object::op_Implicit(object);
}

bool IsStep(int32_t d)
{
    return d >= -1 && d <= 1;
}
} // namespace

void CapsuleController::Ctor()
{
    // Holds until Start replaces it with the level's interval.
    fallInterval = 1.0f;
    Collector::StoreReference(&onCapsule, CapsuleEvents::New());
}

void CapsuleController::Init(TE::GridLayout* layout, Bottle* board)
{
    Collector::StoreReference(&grid, layout);
    Collector::StoreReference(&bottle, board);
    // On the 10 x 22 board this is (4, 20), so the capsule enters at columns 4 and 5. The row
    // above, 21, is where the next one waits.
    spawnCell = Vector3Int{board->get_Width() / 2 - 1, board->get_Height() - 2, 0};
}

void CapsuleController::Start()
{
    fallInterval = LevelTable::FallInterval();
}

void CapsuleController::Update()
{
    // Returning before the subtraction freezes the countdown, so a pause neither shortens nor
    // restarts the current interval.
    if (PlayState::state == PlayState::kPaused || PlayState::state == PlayState::kMatchOver)
        return;
    // The countdown also runs below zero while no capsule is active. EnterBoard refills it, so a
    // new capsule still gets a full interval on its first row.
    fallCountdown -= TE::Time::GetDeltaTime();
    if (fallCountdown <= 0.0f && Exists(active))
        MoveDown(-1);
}

void CapsuleController::Send(int32_t code, BottleCell* first, BottleCell* second)
{
    CapsuleEvents::Raise(onCapsule, code, first, second);
}

// Returns null after one error if the prefab has no BottleCell; the useless copy is destroyed, so
// callers have nothing to clean up for that half.
BottleCell* CapsuleController::NewHalf(Vector3Int cell)
{
    TE::GameObject* made = TE::Object::Instantiate(piecePrefab);
    BottleCell* half = made->GetComponent<BottleCell>();
    if (half == nullptr)
    {
        TE::Debug::LogError(Tarnix::String::New((GameNames::kLogPrefabWithoutCell + Tarnix::Utf8Of(piecePrefab->GetName())).c_str()));
        TE::Object::Destroy(made);
        return nullptr;
    }
    half->Init(cell, grid, grid->GetTransform(), false);
    return half;
}

void CapsuleController::SpawnCapsule()
{
    // Both Step and its delayed call come here, so a second request must leave an existing waiting
    // capsule alone.
    if (Exists(waiting))
        return;
    BottleCell* first = NewHalf(Offset(spawnCell, 0, 1));
    if (first == nullptr)
        return;
    BottleCell* second = NewHalf(Offset(spawnCell, 1, 1));
    if (second == nullptr)
    {
        // Without this a lone first half would stay over the entry with nothing referring to it.
        TE::Object::Destroy(first->GetGameObject());
        return;
    }
    // Both links are set before either look is refreshed, because the look depends on where the
    // partner lies.
    first->set_Partner(second);
    second->set_Partner(first);
    first->RefreshSprite();
    second->RefreshSprite();
    // A look may have destroyed either half.
    if (TE::Object::op_Implicit(first) && TE::Object::op_Implicit(second))
        Collector::StoreReference(&waiting, first);
}

bool CapsuleController::IsFree(Vector3Int cell)
{
    // The inside test is needed as well: the bottle returns null for a cell outside it, which
    // would otherwise pass for an empty slot.
    return bottle->IsInsideCell(cell) && bottle->GetCellAt(cell) == nullptr;
}

bool CapsuleController::EnterBoard()
{
    fallCountdown = fallInterval;
    // Both entry cells must be free. On a refusal the waiting capsule stays where it is and the
    // caller learns of it through false.
    if (!Exists(waiting) || !Exists(waiting->partner) || !IsFree(spawnCell) || !IsFree(Offset(spawnCell, 1, 0)))
        return false;
    Collector::StoreReference(&active, waiting);
    Collector::StoreReference(&waiting, static_cast<BottleCell*>(nullptr));
    active->MoveTo(spawnCell);
    active->partner->MoveTo(Offset(spawnCell, 1, 0));
    return true;
}

bool CapsuleController::Step()
{
    if (!Exists(waiting))
        SpawnCapsule();
    const bool entered = EnterBoard();
    // The delayed call finds SpawnCapsule by its registered name, so this constant and the one in
    // the registration must stay the same. It is requested after a refused entry too, and then
    // does nothing if a capsule is still waiting.
    Invoke(Tarnix::String::New(GameNames::kSpawnCapsuleMethod), kSpawnDelay);
    return entered;
}

void CapsuleController::DestroyWaitingCapsule()
{
    BottleCell* first = waiting;
    if (!Exists(first))
        return;
    // The field is cleared and the partner read before anything vanishes, because killing a half
    // unlinks the pair and the second could no longer be reached.
    Collector::StoreReference(&waiting, static_cast<BottleCell*>(nullptr));
    BottleCell* second = first->partner;
    first->Vanish();
    if (TE::Object::op_Implicit(second))
        second->Vanish();
}

bool CapsuleController::CanMove(int32_t dx, int32_t dy)
{
    // Steps beyond one cell are refused, since only the target cells are tested and not those on
    // the way.
    if (!IsStep(dx) || !IsStep(dy) || !Exists(active) || !Exists(active->partner))
        return false;
    return IsFree(Offset(active->cell, dx, dy)) && IsFree(Offset(active->partner->cell, dx, dy));
}

bool CapsuleController::MoveDown(int32_t direction)
{
    if (direction != -1 || !Exists(active))
        return false;
    // Read now because Land clears the active field.
    BottleCell* second = active->partner;
    bool moved = false;
    if (CanMove(0, -1))
    {
        active->Shift(0, -1);
        second->Shift(0, -1);
        // A requested step restarts the interval too, so the automatic step does not follow right
        // behind it.
        fallCountdown = fallInterval;
        moved = true;
    }
    else
        Land();
    Send(CapsuleEvents::kStepped, active, second);
    return moved;
}

bool CapsuleController::MoveSideways(int32_t dx)
{
    if (!Exists(active))
        return false;
    if (!CanMove(dx, 0))
    {
        Send(CapsuleEvents::kMoveBlocked, active, active->partner);
        return false;
    }
    active->Shift(dx, 0);
    active->partner->Shift(dx, 0);
    Send(CapsuleEvents::kMoved, active, active->partner);
    return true;
}

bool CapsuleController::Rotate(int32_t direction)
{
    if (!Exists(active) || !Exists(active->partner))
        return false;
    BottleCell* first = active;
    BottleCell* second = active->partner;
    const Vector3Int p = first->cell;
    const Vector3Int s = second->cell;
    // The second half must lie directly right of or directly above the first. The turn tables
    // cover no other arrangement, so anything else is reported as blocked.
    const bool lying = s.x == p.x + 1 && s.y == p.y;
    const bool standing = s.x == p.x && s.y == p.y + 1;
    if (direction == 0 || (!lying && !standing))
    {
        Send(CapsuleEvents::kTurnBlocked, first, second);
        return false;
    }
    std::span<const Kick> kicks = direction > 0 ? (lying ? std::span<const Kick>(kClockwiseLying) : std::span<const Kick>(kClockwiseStanding))
                                                : (lying ? std::span<const Kick>(kCounterLying) : std::span<const Kick>(kCounterStanding));
    // Clockwise from lying and counter-clockwise from standing hand the first-half role over.
    const bool handOver = (direction > 0) == lying;
    // The first alternative whose tested cell is free wins, so the table order is the preference.
    // Example: lying at (4, 5) and (5, 5), turning clockwise with (4, 6) taken and (5, 6) free,
    // the first half goes to (5, 6), the second stays at (5, 5) and becomes the active one.
    for (const Kick& kick : kicks)
    {
        if (!IsFree(Offset(p, kick.testX, kick.testY)))
            continue;
        first->MoveTo(Offset(p, kick.firstX, kick.firstY));
        second->MoveTo(Offset(p, kick.secondX, kick.secondY));
        Collector::StoreReference(&active, handOver ? second : first);
        first->RefreshSprite();
        second->RefreshSprite();
        // Refreshing a look may destroy objects, this controller included, so no member is used
        // before this test.
        if (!TE::Object::op_Implicit(this))
            return true;
        Send(CapsuleEvents::kTurned, active, active != nullptr ? active->partner : nullptr);
        return true;
    }
    Send(CapsuleEvents::kTurnBlocked, first, second);
    return false;
}

void CapsuleController::Land()
{
    BottleCell* first = active;
    if (!Exists(first))
        return;
    BottleCell* second = first->partner;
    // Landing is all or nothing: each half needs a slot that is inside the bottle and empty.
    const bool placedFirst = bottle->TryPlace(first->cell.x, first->cell.y, first);
    const bool placedSecond = Exists(second) && bottle->TryPlace(second->cell.x, second->cell.y, second);
    int32_t code = CapsuleEvents::kLanded;
    if (!placedFirst || !placedSecond)
    {
        // Only a half that was placed is taken out again. Emptying the other slot as well could
        // remove the piece that caused the refusal.
        if (placedFirst)
            bottle->RemoveCell(first->cell.x, first->cell.y);
        if (placedSecond)
            bottle->RemoveCell(second->cell.x, second->cell.y);
        TE::Debug::LogError(Tarnix::String::New(GameNames::kLogLandingRefused));
        TE::Object::Destroy(first->GetGameObject());
        if (Exists(second))
            TE::Object::Destroy(second->GetGameObject());
        code = CapsuleEvents::kLandingRefused;
    }
    // Cleared before the event is sent, because a listener may let the next capsule in during the
    // call, and clearing it afterwards would lose that capsule.
    Collector::StoreReference(&active, static_cast<BottleCell*>(nullptr));
    Send(code, first, second);
}

void RegisterCapsuleController(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    namespace MethodAttributes = Tarnix::MethodAttributes;
    namespace RH = TE::RegistrationHelpers;
    using Self = CapsuleController;
    CapsuleEvents::Register();
    // The interface is registered ahead of the class that lists it, and its three names and
    // signatures match methods registered there.
    ClassBuilder<ICapsuleControl>(game, GameNames::kNamespace, "ICapsuleControl")
        .AbstractMethod<bool(int32_t)>("Rotate")
        .AbstractMethod<bool(int32_t)>("MoveSideways")
        .AbstractMethod<bool(int32_t)>("MoveDown");
    ClassBuilder<Self>(game, GameNames::kNamespace, "CapsuleController")
        .Field("piecePrefab", &Self::piecePrefab)
        .Field("grid", &Self::grid)
        .Field("bottle", &Self::bottle, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Field("active", &Self::active, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Field("waiting", &Self::waiting, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Field("fallInterval", &Self::fallInterval, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Field("fallCountdown", &Self::fallCountdown, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Field("onCapsule", &Self::onCapsule)
        .Field("spawnCell", &Self::spawnCell, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Interface<ICapsuleControl>()
        .Constructor<&Self::Ctor>()
        .Method("Init", &Self::Init)
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private)
        .Method(GameNames::kSpawnCapsuleMethod, &Self::SpawnCapsule)
        .Method("EnterBoard", &Self::EnterBoard)
        .Method("Step", &Self::Step)
        .Method("DestroyWaitingCapsule", &Self::DestroyWaitingCapsule)
        .Method("MoveDown", &Self::MoveDown)
        .Method("MoveSideways", &Self::MoveSideways)
        .Method("Rotate", &Self::Rotate)
        .Method("CanMove", &Self::CanMove)
        .Method("Land", &Self::Land);
}
} // namespace Game
