// The bottle and its pieces on the 10 x 22 board: the inside test with the neck, placing and
// removing, gravity passes, the run search, the link codes, killing a piece, and the sizes
// Setup refuses.
#include "Scripts/Game/Board/Bottle.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/Board/BoardTestSupport.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/GameMode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace BottleTest
{
using namespace GameTest;
using Game::Bottle;
using Game::BottleCell;

using BottleTests = BoardFixture;

TEST_F(BottleTests, TheInsideTestFollowsTheNeckAndOutsideSlotsHoldNothing)
{
    struct Case
    {
        int32_t x, y;
        bool inside;
    };
    const Case cases[] = {{2, 20, false}, {7, 21, false}, {10, 0, false}, {0, -1, false}, {3, 22, false}, {-1, 5, false},
                          {3, 21, true},  {6, 20, true},  {0, 19, true},  {9, 0, true},   {9, 19, true},  {4, 21, true}};
    BottleCell* piece = Piece(0, 0, 0, false, false);
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.inside, bottle->IsInside(c.x, c.y)) << c.x << ", " << c.y;
        EXPECT_EQ(c.inside, bottle->IsInsideCell(TE::Vector3Int{c.x, c.y, 7})) << c.x << ", " << c.y;
        EXPECT_EQ(c.inside, bottle->TryPlace(c.x, c.y, piece)) << c.x << ", " << c.y;
        EXPECT_EQ(c.inside ? piece : nullptr, bottle->GetCell(c.x, c.y));
        EXPECT_EQ(c.inside ? piece : nullptr, bottle->RemoveCell(c.x, c.y));
        EXPECT_EQ(nullptr, bottle->RemoveCell(c.x, c.y));
    }
    EXPECT_EQ(10, bottle->get_Width());
    EXPECT_EQ(22, bottle->get_Height());
    EXPECT_EQ(3, bottle->neckX);
    // A taken slot refuses a second piece.
    EXPECT_TRUE(bottle->TryPlace(1, 1, piece));
    EXPECT_FALSE(bottle->TryPlace(1, 1, Piece(0, 0, 1, false, false)));
    EXPECT_EQ(piece, bottle->GetCellAt(TE::Vector3Int{1, 1, 0}));
}

TEST_F(BottleTests, SetupRefusesUnusableSizesWithOneError)
{
    struct Case
    {
        int32_t width, height, neckWidth, neckHeight;
    };
    const Case refused[] = {{0, 22, 4, 2}, {-1, 22, 4, 2}, {10, 0, 4, 0}, {100000, 100000, 4, 2}, {65536, 65536, 4, 2},
                            {10, 22, 11, 2}, {10, 22, 4, 22}, {10, 22, 4, 30}, {10, 22, 0, 2}, {10, 22, -4, 2}, {10, 22, 4, -1}, {64, 65, 4, 2}};
    for (const Case& c : refused)
    {
        Bottle* board = Bottle::New();
        ClearLog();
        EXPECT_FALSE(board->Setup(c.width, c.height, c.neckWidth, c.neckHeight)) << c.width << " x " << c.height;
        EXPECT_EQ(1u, Errors().size()) << c.width << " x " << c.height;
        EXPECT_EQ(nullptr, board->cells);
        EXPECT_FALSE(board->IsInside(0, 0));
        EXPECT_EQ(nullptr, board->GetCell(0, 0));
        EXPECT_FALSE(board->ApplyGravity());
        EXPECT_EQ(0, board->FindLinesAt(0, 0)->Count());
    }
    Bottle* largest = Bottle::New();
    EXPECT_TRUE(largest->Setup(64, 64, 4, 2));
    Bottle* odd = Bottle::New();
    EXPECT_TRUE(odd->Setup(9, 22, 4, 2));
    EXPECT_EQ(2, odd->neckX);
}

TEST_F(BottleTests, GravityMovesUnsupportedPiecesOneRowAPass)
{
    // A vertical pair over a gap: one row down, the upper half into the lower's slot.
    BottleCell* lower = Pair(0, 2, 0, 1, 0, 1);
    BottleCell* upper = lower->partner;
    EXPECT_TRUE(bottle->ApplyGravity());
    EXPECT_EQ(lower, bottle->GetCell(0, 1));
    EXPECT_EQ(upper, bottle->GetCell(0, 2));
    EXPECT_EQ(nullptr, bottle->GetCell(0, 3));
    EXPECT_EQ(1, lower->cell.y);
    EXPECT_EQ(2, upper->cell.y);
    EXPECT_NEAR(2 * 0.84f, upper->GetTransform()->GetPosition().y, 1e-5f);

    // A horizontal pair over one gap and one piece stays.
    Piece(3, 0, 2);
    BottleCell* lying = Pair(3, 1, 1, 0, 0, 0);
    // Three singles stacked over two gaps: two passes, each moving all three.
    BottleCell* stack[] = {Piece(6, 2, 0), Piece(6, 3, 1), Piece(6, 4, 2)};
    EXPECT_TRUE(bottle->ApplyGravity());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1 + i, stack[i]->cell.y);
    EXPECT_TRUE(bottle->ApplyGravity());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i, stack[i]->cell.y);
    EXPECT_FALSE(bottle->ApplyGravity());
    EXPECT_EQ(1, lying->cell.y);
    EXPECT_EQ(lying, bottle->GetCell(3, 1));
    EXPECT_EQ(0, lower->cell.y);

    // Monsters never move.
    BottleCell* monster = Piece(8, 5, 0, true);
    EXPECT_FALSE(bottle->ApplyGravity());
    EXPECT_EQ(5, monster->cell.y);
}

TEST_F(BottleTests, RunSearchListsThePieceAndItsRunsOfFour)
{
    // Column x = 0: three of colour 0 -> only the piece itself.
    for (int y = 0; y < 3; ++y)
        Piece(0, y, 0);
    EXPECT_EQ(1, bottle->FindLinesAt(0, 0)->Count());
    // Column x = 2: four -> four, a monster among them matching alike.
    for (int y = 0; y < 4; ++y)
        Piece(2, y, 1, y == 2);
    EXPECT_EQ(4, bottle->FindLinesAt(2, 0)->Count());
    EXPECT_EQ(4, bottle->FindLinesAt(2, 3)->Count());
    // A crossing of a row run and a column run of four at (6, 3) -> seven.
    for (int x = 4; x < 8; ++x)
        Piece(x, 3, 2);
    for (int y : {4, 5, 6})
        Piece(6, y, 2);
    Tarnix::List<BottleCell*>* crossing = bottle->FindLinesAt(6, 3);
    EXPECT_EQ(7, crossing->Count());
    EXPECT_EQ(bottle->GetCell(6, 3), (*crossing)[0]);
    EXPECT_EQ(crossing, bottle->FindLinesAt(9, 9)) << "the one reused list";
    EXPECT_EQ(0, crossing->Count());
    // A row in the neck: colour 0 over columns 3..6 of row 21 is a run of four; column 2 is
    // outside, so a fifth piece cannot join.
    for (int x = 3; x < 7; ++x)
        Piece(x, 21, 0);
    EXPECT_EQ(4, bottle->FindLinesAt(3, 21)->Count());
    EXPECT_FALSE(bottle->TryPlace(2, 21, Piece(2, 21, 0, false, false)));
    EXPECT_EQ(4, bottle->FindLinesAt(6, 21)->Count());
}

TEST_F(BottleTests, LinkCodesAndKillingAHalf)
{
    BottleCell* left = Pair(1, 1, 1, 0, 0, 1);
    BottleCell* lower = Pair(5, 1, 0, 1, 2, 2);
    BottleCell* loose = Piece(8, 8, 0);
    BottleCell* monster = Piece(9, 9, 1, true);
    EXPECT_EQ(1, left->GetLinkDirection());
    EXPECT_EQ(2, left->partner->GetLinkDirection());
    EXPECT_EQ(4, lower->GetLinkDirection());
    EXPECT_EQ(3, lower->partner->GetLinkDirection());
    EXPECT_EQ(0, loose->GetLinkDirection());
    EXPECT_EQ(5, monster->GetLinkDirection());
    // A partner neither in the row nor in the column counts as none.
    BottleCell* far = Piece(0, 10, 0);
    far->set_Partner(loose);
    EXPECT_EQ(0, far->GetLinkDirection());
    far->set_Partner(nullptr);
    // A monster with a partner is still a monster.
    monster->set_Partner(loose);
    EXPECT_EQ(5, monster->GetLinkDirection());
    monster->set_Partner(nullptr);
    EXPECT_EQ(3, LookOf(lower->partner)->lastCode);

    // Killing one half leaves the other a single piece, its look refreshed.
    BottleCell* right = left->partner;
    const int32_t before = LookOf(right)->calls;
    bottle->RemoveCell(1, 1);
    left->Vanish();
    EXPECT_EQ(nullptr, right->partner);
    EXPECT_EQ(0, right->GetLinkDirection());
    EXPECT_EQ(0, LookOf(right)->lastCode);
    EXPECT_EQ(before + 1, LookOf(right)->calls);
    EXPECT_EQ(1, ActivePops());
    Tick();
    EXPECT_FALSE(Alive(left));
    EXPECT_TRUE(Alive(right));
    EXPECT_EQ(right, bottle->GetCell(2, 1));
    EXPECT_TRUE(TakeLinked().empty()) << "a capsule half is no monster";
    // The pop effect goes back to its pool after its delay.
    Tick(13);
    EXPECT_EQ(0, ActivePops());
}

TEST_F(BottleTests, KilledMonstersAreReportedByMode)
{
    struct Case
    {
        int32_t mode;
        bool suppress;
        std::vector<std::string> linked;
    };
    const Case cases[] = {{0, false, {"monster killed @0"}}, {2, true, {"monster killed @0"}}, {3, false, {"own monster killed @0"}}, {3, true, {}}};
    for (const Case& c : cases)
    {
        Game::GameMode::mode = c.mode;
        Piece(0, 0, 1, true, false)->Kill(c.suppress);
        EXPECT_EQ(c.linked, TakeLinked()) << c.mode;
    }
    // Without a link a kill writes its line.
    Game::GetBoardLinks().monsterKilled = nullptr;
    Game::GameMode::mode = 1;
    ClearLog();
    Piece(0, 0, 1, true, false)->Vanish();
    EXPECT_EQ(std::vector<std::string>{"log: Board: monster killed (mode 1)"}, Logged());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BottleTests, ColoursAreDrawnUniformlyFromTheThreeKeys)
{
    int counts[3] = {};
    for (int i = 0; i < 3000; ++i)
    {
        const std::string key = Utf8(BottleCell::RandomColour());
        for (int c = 0; c < 3; ++c)
            counts[c] += key == Key(c) ? 1 : 0;
    }
    EXPECT_EQ(3000, counts[0] + counts[1] + counts[2]);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(1000, counts[c], 100) << c;
    BottleCell* a = Piece(0, 0, 1, false, false);
    BottleCell* b = Piece(0, 0, 1, false, false);
    EXPECT_TRUE(a->SameColour(b));
    // Ordinal: an equal text in another string object is the same colour.
    Tarnix::Collector::StoreReference(&b->colourKey, Text(Key(1).c_str()));
    EXPECT_TRUE(a->SameColour(b));
    Tarnix::Collector::StoreReference(&b->colourKey, Text(Key(2).c_str()));
    EXPECT_FALSE(a->SameColour(b));
}
} // namespace BottleTest
