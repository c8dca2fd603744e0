// The capsule controller on the 10 x 22 board: spawning and entering, the down, sideways and
// turn actions with their events, each kick alternative, the walls, the bottom and the neck,
// landing, and the fall on the frame clock.
#include "Scripts/Game/Board/CapsuleController.h"

#include "Platform/Tarnix/Collector.h"
#include "Scripts/Game/Board/BoardTestSupport.h"
#include "Scripts/Game/Board/Bottle.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/CapsuleEvent.h"
#include "Scripts/Game/Board/GameMode.h"

#include <gtest/gtest.h>

namespace CapsuleControllerTest
{
using namespace GameTest;
using Game::BottleCell;
using Game::CapsuleController;
using Codes = std::vector<int32_t>;
using Cell = TE::Vector3Int;

class CapsuleControllerTests : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        controller = NewObject("Capsules")->AddComponent<CapsuleController>();
        Tarnix::Collector::StoreReference(&controller->piecePrefab, piecePrefab);
        controller->Init(grid, bottle);
        Game::CapsuleEvents::Subscribe(controller->onCapsule, CapsuleRecorder::New(), "OnCapsule");
    }
    // A falling capsule: its first half at (x, y), the second at (x + dx, y + dy).
    BottleCell* Falling(int32_t x, int32_t y, int32_t dx, int32_t dy)
    {
        BottleCell* first = Pair(x, y, dx, dy, 0, 1, false);
        Tarnix::Collector::StoreReference(&controller->active, first);
        return first;
    }
    static Codes TakeCodes()
    {
        Codes taken;
        taken.swap(CapsuleRecorder::codes);
        return taken;
    }
    static bool At(BottleCell* piece, int32_t x, int32_t y) { return piece->cell.x == x && piece->cell.y == y; }

    CapsuleController* controller = nullptr;
};

TEST_F(CapsuleControllerTests, StepMakesTheWaitingCapsuleThenEntersItAtTheSpawnCells)
{
    EXPECT_EQ(4, controller->spawnCell.x);
    EXPECT_EQ(20, controller->spawnCell.y);
    controller->SpawnCapsule();
    BottleCell* waiting = controller->waiting;
    ASSERT_TRUE(Alive(waiting));
    EXPECT_TRUE(At(waiting, 4, 21));
    EXPECT_TRUE(At(waiting->partner, 5, 21));
    EXPECT_EQ(waiting, waiting->partner->partner);
    EXPECT_EQ(1, LookOf(waiting)->lastCode);
    EXPECT_EQ(2, LookOf(waiting->partner)->lastCode);
    controller->SpawnCapsule();
    EXPECT_EQ(waiting, controller->waiting) << "one waits already";

    Tarnix::Collector::StoreReference(&controller->waiting, static_cast<BottleCell*>(nullptr));
    EXPECT_TRUE(controller->Step()) << "without a waiting capsule, Step makes one first";
    BottleCell* active = controller->active;
    ASSERT_TRUE(Alive(active));
    EXPECT_TRUE(At(active, 4, 20));
    EXPECT_TRUE(At(active->partner, 5, 20));
    EXPECT_EQ(nullptr, controller->waiting);
    EXPECT_EQ(nullptr, bottle->GetCell(4, 20)) << "a falling capsule is not in the slots";
    // The next waiting capsule appears a second after the entry.
    Tick(24);
    EXPECT_EQ(nullptr, controller->waiting);
    controller->active = nullptr;
    Tick(2);
    EXPECT_TRUE(Alive(controller->waiting));
    EXPECT_TRUE(TakeCodes().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CapsuleControllerTests, EnterBoardFailsOnATakenSpawnSlot)
{
    Piece(5, 20, 0);
    controller->SpawnCapsule();
    EXPECT_FALSE(controller->EnterBoard());
    EXPECT_TRUE(Alive(controller->waiting));
    EXPECT_EQ(nullptr, controller->active);
    BottleCell* first = controller->waiting;
    BottleCell* second = first->partner;
    controller->DestroyWaitingCapsule();
    EXPECT_EQ(nullptr, controller->waiting);
    Tick();
    EXPECT_FALSE(Alive(first));
    EXPECT_FALSE(Alive(second));
    EXPECT_EQ(2, ActivePops());
}

TEST_F(CapsuleControllerTests, DownAndSidewaysTakeOnlyUnitSteps)
{
    BottleCell* first = Falling(4, 10, 1, 0);
    EXPECT_FALSE(controller->MoveDown(1));
    EXPECT_FALSE(controller->MoveDown(0));
    EXPECT_TRUE(At(first, 4, 10));
    EXPECT_TRUE(TakeCodes().empty());
    EXPECT_TRUE(controller->MoveDown(-1));
    EXPECT_TRUE(At(first, 4, 9));
    EXPECT_TRUE(At(first->partner, 5, 9));
    EXPECT_FALSE(controller->MoveSideways(2));
    EXPECT_TRUE(controller->MoveSideways(-1));
    EXPECT_TRUE(At(first, 3, 9));
    EXPECT_FALSE(controller->CanMove(0, 2));
    EXPECT_FALSE(controller->CanMove(-2, 0));
    EXPECT_EQ((Codes{4, 3, 2}), TakeCodes());
    // Against the left wall.
    Falling(0, 5, 1, 0);
    EXPECT_FALSE(controller->MoveSideways(-1));
    EXPECT_EQ((Codes{3}), TakeCodes());
    // Without a falling capsule nothing happens and nothing is sent.
    controller->active = nullptr;
    EXPECT_FALSE(controller->MoveDown(-1));
    EXPECT_FALSE(controller->MoveSideways(1));
    EXPECT_FALSE(controller->Rotate(1));
    EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(CapsuleControllerTests, ALandingPlacesBothHalvesAndSendsSixThenFour)
{
    BottleCell* first = Falling(2, 0, 0, 1);
    EXPECT_FALSE(controller->MoveDown(-1));
    EXPECT_EQ((Codes{6, 4}), TakeCodes());
    EXPECT_EQ(nullptr, controller->active);
    EXPECT_EQ(first, bottle->GetCell(2, 0));
    EXPECT_EQ(first->partner, bottle->GetCell(2, 1));

    // A half the bottle refuses: nothing stays placed, both go, one error, code 7 then 4.
    BottleCell* refused = Falling(6, 0, 1, 0);
    // A slot taken under the falling capsule's own cell cannot happen in play; forced here.
    Piece(7, 0, 0);
    EXPECT_FALSE(controller->MoveDown(-1));
    EXPECT_EQ((Codes{7, 4}), TakeCodes());
    EXPECT_EQ(nullptr, bottle->GetCell(6, 0));
    EXPECT_EQ(1u, Errors().size());
    Tick();
    EXPECT_FALSE(Alive(refused));
}

// Each alternative of the four tables on its own: the earlier tested cells blocked, the tested
// one free.
TEST_F(CapsuleControllerTests, EachKickRowTurnsToItsCells)
{
    struct Try
    {
        const char* name;
        bool standing;
        int32_t direction;
        Cell blocked[3];
        int32_t blockedCount;
        Cell first, second; // where F and S go, offsets from P
        bool secondBecomesFirst;
    };
    const Try tries[] = {
        {"cw lying 1", false, 1, {}, 0, {0, 1, 0}, {0, 0, 0}, true},
        {"cw lying 2", false, 1, {{0, 1, 0}}, 1, {1, 1, 0}, {1, 0, 0}, true},
        {"cw lying 3", false, 1, {{0, 1, 0}, {1, 1, 0}}, 2, {0, 0, 0}, {0, -1, 0}, true},
        {"cw lying 4", false, 1, {{0, 1, 0}, {1, 1, 0}, {0, -1, 0}}, 3, {1, 0, 0}, {1, -1, 0}, true},
        {"cw standing 1", true, 1, {}, 0, {0, 0, 0}, {1, 0, 0}, false},
        {"cw standing 2", true, 1, {{1, 0, 0}}, 1, {-1, 0, 0}, {0, 0, 0}, false},
        {"ccw lying 1", false, -1, {}, 0, {0, 0, 0}, {0, 1, 0}, false},
        {"ccw lying 2", false, -1, {{0, 1, 0}}, 1, {1, 0, 0}, {1, 1, 0}, false},
        {"ccw lying 3", false, -1, {{0, 1, 0}, {1, 1, 0}}, 2, {0, -1, 0}, {0, 0, 0}, false},
        {"ccw lying 4", false, -1, {{0, 1, 0}, {1, 1, 0}, {0, -1, 0}}, 3, {1, -1, 0}, {1, 0, 0}, false},
        {"ccw standing 1", true, -1, {}, 0, {1, 0, 0}, {0, 0, 0}, true},
        {"ccw standing 2", true, -1, {{1, 0, 0}}, 1, {0, 0, 0}, {-1, 0, 0}, true},
    };
    const int32_t px = 4, py = 8;
    for (const Try& t : tries)
    {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(bottle->Setup(10, 22, 4, 2));
        BottleCell* f = Falling(px, py, t.standing ? 0 : 1, t.standing ? 1 : 0);
        BottleCell* s = f->partner;
        for (int32_t i = 0; i < t.blockedCount; ++i)
            Piece(px + t.blocked[i].x, py + t.blocked[i].y, 2);
        TakeCodes();
        EXPECT_TRUE(controller->Rotate(t.direction));
        EXPECT_TRUE(At(f, px + t.first.x, py + t.first.y)) << f->cell.x << ", " << f->cell.y;
        EXPECT_TRUE(At(s, px + t.second.x, py + t.second.y)) << s->cell.x << ", " << s->cell.y;
        EXPECT_EQ(t.secondBecomesFirst ? s : f, controller->active);
        // The first half is the left or the lower one.
        BottleCell* active = controller->active;
        EXPECT_TRUE(active->partner->cell.x > active->cell.x || active->partner->cell.y > active->cell.y);
        EXPECT_EQ((Codes{0}), TakeCodes());
        EXPECT_EQ(active->GetLinkDirection(), LookOf(active)->lastCode) << "looks refreshed";
    }
}

TEST_F(CapsuleControllerTests, TurnsAtTheWallsTheBottomAndTheNeck)
{
    // Four clockwise turns in free space come back.
    BottleCell* a = Falling(4, 8, 1, 0);
    BottleCell* b = a->partner;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(controller->Rotate(1));
    EXPECT_TRUE(At(a, 4, 8));
    EXPECT_TRUE(At(b, 5, 8));
    EXPECT_EQ(a, controller->active);

    // Lying with its second half in the last column: clockwise try 1.
    a = Falling(8, 5, 1, 0);
    EXPECT_TRUE(controller->Rotate(1));
    EXPECT_TRUE(At(a, 8, 6));
    EXPECT_TRUE(At(a->partner, 8, 5));
    // Standing in the last column: no room right, one column left.
    a = Falling(9, 5, 0, 1);
    EXPECT_TRUE(controller->Rotate(1));
    EXPECT_TRUE(At(a, 8, 5));
    EXPECT_TRUE(At(a->partner, 9, 5));
    // Lying on the bottom row with both cells above taken: tries 3 and 4 are outside.
    a = Falling(2, 0, 1, 0);
    Piece(2, 1, 0);
    Piece(3, 1, 0);
    TakeCodes();
    EXPECT_FALSE(controller->Rotate(1));
    EXPECT_FALSE(controller->Rotate(-1));
    EXPECT_TRUE(At(a, 2, 0));
    EXPECT_TRUE(At(a->partner, 3, 0));
    EXPECT_EQ((Codes{1, 1}), TakeCodes());
    // Standing at the neck's right edge: column 7 is outside the neck, it kicks left.
    a = Falling(6, 20, 0, 1);
    EXPECT_TRUE(controller->Rotate(1));
    EXPECT_TRUE(At(a, 5, 20));
    EXPECT_TRUE(At(a->partner, 6, 20));
    // Direction 0 and halves apart: no turn, event 1.
    TakeCodes();
    EXPECT_FALSE(controller->Rotate(0));
    a = Falling(1, 5, 2, 0);
    EXPECT_FALSE(controller->Rotate(1));
    EXPECT_TRUE(At(a, 1, 5));
    EXPECT_EQ((Codes{1, 1}), TakeCodes());
}

TEST_F(CapsuleControllerTests, TheCapsuleFallsEveryIntervalExceptWhenPausedOrOver)
{
    Game::GameMode::mode = 2;
    controller->Start();
    EXPECT_EQ(0.5f, controller->fallInterval);
    controller->SpawnCapsule();
    ASSERT_TRUE(controller->EnterBoard());
    BottleCell* active = controller->active;
    // 0.5 s at 0.04 s a frame: the 13th frame steps.
    Tick(12);
    EXPECT_EQ(20, active->cell.y);
    Tick();
    EXPECT_EQ(19, active->cell.y);
    for (int32_t state : {Game::PlayState::kPaused, Game::PlayState::kMatchOver})
    {
        Game::PlayState::state = state;
        Tick(30);
        EXPECT_EQ(19, active->cell.y) << state;
    }
    Game::PlayState::state = Game::PlayState::kPlaying;
    Tick(13);
    EXPECT_EQ(18, active->cell.y);
}
} // namespace CapsuleControllerTest
