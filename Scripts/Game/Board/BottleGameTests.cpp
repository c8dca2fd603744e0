// The resolve loop and the score on the scripted clock (frames of 0.04 s, so a 0.1 s gravity
// wait ends in the third frame after it began), and the flow of a level: the monster placement,
// the two ends with their links, the online configuration, the quit guard, and board sizes the
// bottle refuses.
#include "Scripts/Game/Board/BottleGame.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/Board/BoardTestSupport.h"
#include "Scripts/Game/Board/Bottle.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/Board/CapsuleController.h"
#include "Scripts/Game/Board/GameFlow.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/Board/ScoreKeeper.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Shell/AppData.h"

#include <gtest/gtest.h>

namespace BottleGameTest
{
using namespace GameTest;
using Game::BottleCell;
using Game::BottleGame;
using Game::ScoreKeeper;
using Strings = std::vector<std::string>;

using BottleGameTests = BoardGameFixture;

// A gravity pass starts only after a clear, so a landing that completes no run goes straight to
// the next capsule even with a loose piece on the board.
TEST_F(BottleGameTests, ALandingWithoutARunBringsTheNextCapsuleAtOnce)
{
    StartEmpty();
    // Nothing lies under this piece, so one gravity pass would take it from row 5 to row 4; its
    // row shows whether a pass ran.
    BottleCell* hanging = Put(0, 5, 0);
    Land(4, 0, 1, 0, 0, 1);
    EXPECT_EQ(0, Score());
    ASSERT_TRUE(Alive(capsules->active)) << "the next capsule entered in the same frame";
    // Row 20 is the entry row of the 22-row board, two below its height.
    EXPECT_EQ(20, capsules->active->cell.y);
    EXPECT_EQ(5, hanging->cell.y) << "no gravity pass ran";
    Tick(3);
    EXPECT_EQ(5, hanging->cell.y);
}

TEST_F(BottleGameTests, LandedRunsClearAndScore)
{
    // Each score is the group's piece count times the sum of 10 a monster and 2 a half. Four
    // halves give 4 x 8 = 32. Taking the eight halves of the last case as one group would give 8 x
    // 16 = 128 instead of 64.
    struct Case
    {
        const char* name;
        // Pieces before the landing: x, y, colour, monster.
        std::vector<std::array<int32_t, 4>> pieces;
        std::array<int32_t, 6> capsule; // x, y, dx, dy, first colour, second colour
        int32_t score;
        int32_t pops;
    };
    const Case cases[] = {
        // Both halves complete one column run: judged together, cleared once.
        {"vertical pair completing a column", {{0, 0, 1, 0}, {0, 1, 1, 0}}, {0, 2, 0, 1, 1, 1}, 32, 4},
        // Three halves and a monster: 4 x (10 + 6).
        {"three halves and a monster", {{0, 0, 0, 1}, {1, 0, 0, 0}, {2, 0, 0, 0}}, {3, 0, 0, 1, 0, 2}, 64, 4},
        // Each half completes its own row: two groups of four, 32 + 32, not one of eight.
        {"two landing groups", {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {0, 1, 1, 0}, {1, 1, 1, 0}, {2, 1, 1, 0}}, {3, 0, 0, 1, 0, 1}, 64, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartEmpty();
        for (const auto& p : c.pieces)
            Put(p[0], p[1], p[2], p[3] != 0);
        // A pop effect stays active for a while after its clear, so the clears are counted from
        // the number just before the landing.
        const int32_t popsBefore = ActivePops();
        Land(c.capsule[0], c.capsule[1], c.capsule[2], c.capsule[3], c.capsule[4], c.capsule[5]);
        EXPECT_EQ(c.score, Score());
        EXPECT_EQ(c.pops, ActivePops() - popsBefore);
        // Four frames are 0.16 s, past the 0.1 s gravity wait. In the second case the half left at
        // (3, 1) has dropped by then, and the score must not change again.
        Tick(4);
        EXPECT_EQ(c.score, Score());
        EXPECT_TRUE(Alive(capsules->active));
        TearDownBoard();
    }
}

// The clear leaves the upper half hanging: it falls in a 0.1 s step and completes a row, which
// clears in the scan after that step.
TEST_F(BottleGameTests, AHangingHalfFallsAfterTheGravityWaitAndChains)
{
    // The lower half completes colour 0 over columns 2 to 5. The upper half then drops from (5, 1)
    // to (5, 0) and completes colour 1 over columns 5 to 8.
    StartEmpty();
    for (int32_t x : {2, 3, 4})
        Put(x, 0, 0);
    for (int32_t x : {6, 7, 8})
        Put(x, 0, 1);
    Land(5, 0, 0, 1, 0, 1);
    EXPECT_EQ(32, Score());
    BottleCell* fallen = At(5, 0);
    ASSERT_NE(nullptr, fallen) << "the first gravity pass ran at once";
    // Clearing the lower half unlinks the upper one, which from then on falls as a single piece.
    EXPECT_EQ(nullptr, fallen->partner);
    // No capsule may enter while the resolve loop still waits, or it would move among falling
    // pieces.
    EXPECT_EQ(nullptr, capsules->active);
    Tick(2);
    EXPECT_EQ(32, Score()) << "0.08 s: still waiting";
    EXPECT_EQ(fallen, At(5, 0));
    Tick();
    EXPECT_EQ(64, Score()) << "0.12 s: the chain cleared";
    EXPECT_EQ(nullptr, At(5, 0));
    EXPECT_TRUE(Alive(capsules->active)) << "nothing fell after the chain: the next capsule is in";
}

// Two separate runs appear after the same gravity pass: one group of eight halves, 8 x 16.
TEST_F(BottleGameTests, RunsFromOneGravityLoopAreOneGroup)
{
    // The red run in row 1 holds the two columns apart. Once it clears, the upper three pieces of
    // each column drop one row onto the piece of their own colour at the bottom, so both columns
    // reach four in the same pass.
    StartEmpty();
    // Column 2: yellow, red, then three yellow; column 4 the same in blue; row 1 red from x = 2.
    Put(2, 0, 1);
    Put(4, 0, 2);
    for (int32_t y : {2, 3, 4})
    {
        Put(2, y, 1);
        Put(4, y, 2);
    }
    for (int32_t x : {2, 3, 4})
        Put(x, 1, 0);
    // These two fill the floor under columns 3 and 5, so that the row 1 pieces there are
    // supported.
    Put(3, 0, 0);
    Put(5, 0, 1);
    Land(5, 1, 0, 1, 0, 0);
    EXPECT_EQ(32, Score());
    Tick(3);
    // The second clear is 8 pieces x (8 x 2) = 128. Two groups of four would add only 64.
    EXPECT_EQ(32 + 128, Score());
}

TEST_F(BottleGameTests, TheLastMonsterClearedInAChainEndsTheLevelAfterItSettles)
{
    // The board starts without monsters, so the one put at (8, 0) is the last one. The landing
    // clears colour 0 in row 0, and the falling half then completes colour 1 over columns 5 to 8,
    // with that monster in the run.
    StartBoard(0);
    for (int32_t x : {2, 3, 4})
        Put(x, 0, 0);
    Put(6, 0, 1);
    Put(7, 0, 1);
    Put(8, 0, 1, true);
    Put(6, 1, 2);
    // Drops the calls recorded so far, so that the lists compared below hold only what the landing
    // causes.
    TakeLinked();
    Land(5, 0, 0, 1, 0, 1);
    const int landed = frame;
    Tick(3);
    EXPECT_EQ(0, Monsters());
    EXPECT_EQ(Strings{"monster killed @" + std::to_string(landed + 3)}, TakeLinked());
    // The blue piece over the chain still falls: the level ends only after its step.
    Tick(3);
    // The sequence's 1.0 s counts from this frame, not from the frame in which the monster died.
    const int settled = frame;
    EXPECT_EQ(nullptr, capsules->active);
    EXPECT_EQ(nullptr, capsules->waiting) << "the level-cleared sequence began";
    Tick(kLevelClearedFrames - 1);
    EXPECT_TRUE(TakeLinked().empty());
    Tick();
    EXPECT_EQ(Strings{"level cleared @" + std::to_string(settled + kLevelClearedFrames)}, TakeLinked());
}

TEST_F(BottleGameTests, AZeroMonsterLevelLetsTheFirstCapsuleInBeforeTheWaitingOneExists)
{
    // With no monster to place there is no wait, so the board is ready while StartLevel is still
    // running. The first capsule enters from inside that call, and the waiting one is made after
    // it.
    StartBoard(0);
    ASSERT_TRUE(Alive(capsules->active));
    EXPECT_EQ(20, capsules->active->cell.y);
    ASSERT_TRUE(Alive(capsules->waiting)) << "StartLevel's waiting capsule, made after the entry";
    EXPECT_EQ(21, capsules->waiting->cell.y);
    EXPECT_EQ(1, ScoreKeeper::get_Instance()->level);
    EXPECT_EQ((TE::Vector3{-4.2f, -9.0f, 0.0f}), gridObject->GetTransform()->GetPosition());
    EXPECT_EQ(Strings{}, Errors());
}

TEST_F(BottleGameTests, LevelOneOfTheTablePlacesTwoMonstersLowInTheBand)
{
    // The first monster appears in the start frame and each is followed by a three-frame wait. The
    // second is therefore there after three frames, and the capsule enters after six.
    StartBoard();
    EXPECT_EQ(2, host->config->monsterCount);
    EXPECT_EQ(1, Monsters());
    EXPECT_TRUE(Alive(capsules->waiting)) << "shown while the monsters appear";
    EXPECT_EQ(nullptr, capsules->active);
    Tick(3);
    EXPECT_EQ(2, Monsters());
    EXPECT_EQ(nullptr, capsules->active);
    Tick(3);
    ASSERT_TRUE(Alive(capsules->active)) << "onReady after the last monster's wait";
    // The slots hold only placed pieces. The capsule that has just entered at row 20 does not show
    // up here, because its halves take slots when they land.
    for (int32_t x = 0; x < 10; ++x)
        for (int32_t y = 9; y < 22; ++y)
            EXPECT_EQ(nullptr, At(x, y)) << x << ", " << y;
    EXPECT_EQ((Strings{"banner @1"}), TakeLinked());
}

TEST_F(BottleGameTests, PlacementEndsWhenTheBandIsFull)
{
    // 150 monsters are asked for but 120 fit. Three frames for each and three more let the
    // placement run to its end, which must bring the first capsule without an error.
    StartBoard(150, 4);
    Tick(120 * 3 + 3);
    EXPECT_EQ(120, Monsters());
    EXPECT_TRUE(Alive(capsules->active));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BottleGameTests, APrefabWithoutABottleCellEndsThePlacementWithOneError)
{
    // The host and the board are made by hand here, because the prefab has to be swapped after
    // Build and before the frame that starts the game.
    host = NewObject("Host")->AddComponent<Game::LevelHost>();
    Tick();
    Build();
    TE::GameObject* bare = NewObject("Bare");
    // Only the monster set-up gets the bare prefab. The capsule controller has a prefab field of
    // its own, so the one error comes from the placement.
    Tarnix::Collector::StoreReference(&setup->piecePrefab, bare);
    // Ten frames would show a repeated error if the placement went on trying after the first
    // failure.
    Tick(10);
    EXPECT_EQ(Strings{std::string(GameNames::kLogPrefabWithoutCell) + "Bare"}, Errors());
    EXPECT_EQ(nullptr, capsules->active);
    EXPECT_EQ(0, Monsters());
}

TEST_F(BottleGameTests, TheGameEndsWhenACapsuleCannotEnter)
{
    Game::GameMode::mode = 1;
    ScoreKeeper::DeleteBest();
    StartBoard(0);
    BottleCell* monster = Put(0, 0, 0, true);
    // Takes the slot (4, 20), where the first half would enter, so EnterBoard refuses the capsule.
    Put(4, 20, 1);
    ScoreKeeper::get_Instance()->total = 50;
    TE::PlayerPrefs::SetInt(Text(GameNames::kPrefBestScore), 10);
    TakeLinked();
    // Called directly, so the refusal happens in a known frame without a landing before it.
    game->NextCapsule();
    const int refused = frame;
    EXPECT_EQ(50, ScoreKeeper::GetBest()) << "the best is saved before anything opens";
    EXPECT_EQ(Strings{"monster killed @" + std::to_string(refused)}, TakeLinked()) << "mode 1 still counts the kills";
    EXPECT_EQ(nullptr, At(0, 0));
    // The link waits 0.5 s: twelve frames are 0.48 s and the thirteenth makes 0.52 s.
    Tick(12);
    EXPECT_TRUE(TakeLinked().empty());
    Tick();
    EXPECT_EQ(Strings{"game over @" + std::to_string(refused + 13)}, TakeLinked());
    EXPECT_FALSE(Alive(monster));
}

TEST_F(BottleGameTests, AnOnlineGameOverKillsWithoutReportingToTheMatch)
{
    // The room key and the mode are set before the board starts, because the host reads them for
    // its configuration.
    Tarnix::Collector::StoreReference(&Game::OnlineRoomState::roomKey, Text("room_u_28_1_2_123456"));
    Game::GameMode::mode = 3;
    StartBoard(0);
    Put(0, 0, 0, true);
    // Blocks the second half's entry cell this time; one taken cell of the two is enough to refuse
    // the capsule.
    Put(5, 20, 1);
    TakeLinked();
    game->NextCapsule();
    Tick(13);
    // The list holds the game-over call alone. A kill in mode 3 that was not suppressed would have
    // put an own-monster entry before it.
    EXPECT_EQ(Strings{"online game over @" + std::to_string(frame)}, TakeLinked());
}

TEST_F(BottleGameTests, OnlineRoomsSetTheirFreeRowsAndUnusableKeysStartNoLevel)
{
    // A monster count of -1 marks a key that must leave the host without a configuration and write
    // exactly one error.
    struct Case
    {
        const char* key;
        int32_t monsters, freeRows;
    };
    Game::GameMode::mode = 3;
    for (const Case& c : {Case{"room_u_28_1_2_123456", 28, 6}, Case{"room_u_29_1_2_123456", 29, 5}, Case{"room_u_42_1_2_123456", 42, 4},
                          Case{"room_u_4_1_2_123456", -1, 0}, Case{"room_u_x_1_2_123456", -1, 0}, Case{"", -1, 0}})
    {
        Tarnix::Collector::StoreReference(&Game::OnlineRoomState::roomKey, Text(c.key));
        // Cleared for each key, so the error counts below belong to this host alone.
        ClearLog();
        Game::LevelHost* made = NewObject("Host")->AddComponent<Game::LevelHost>();
        Tick();
        if (c.monsters < 0)
        {
            EXPECT_EQ(nullptr, made->config) << c.key;
            EXPECT_EQ(1u, Errors().size()) << c.key;
        }
        else
        {
            ASSERT_NE(nullptr, made->config) << c.key;
            EXPECT_EQ(0, made->config->level);
            EXPECT_EQ(c.monsters, made->config->monsterCount);
            EXPECT_EQ(c.freeRows, made->config->freeTopRows);
            EXPECT_TRUE(Errors().empty());
        }
        // The host goes before the next key is tried; the extra frame lets the destruction take
        // effect.
        TE::Object::Destroy(made->GetGameObject());
        Tick();
    }
    // A count outside the room's range keeps the outer band.
    EXPECT_EQ(4, Game::LevelHost::OnlineFreeRows(4));
    // Without a configuration the board builds nothing.
    Build();
    Tick();
    EXPECT_EQ(nullptr, game->bottle);
    EXPECT_EQ(nullptr, capsules->waiting);
}

TEST_F(BottleGameTests, UnusableBoardSizesGiveOneErrorAndNoLevel)
{
    host = NewObject("Host")->AddComponent<Game::LevelHost>();
    Tick();
    struct Case
    {
        int32_t columns, rows, neckWidth, neckHeight;
    };
    // The cases cover empty and negative widths, a cell count beyond 32 bits, a neck wider than
    // the body, no body rows and a neck without width. In the last one, adding the two neck rows
    // to 2147483647 would pass the largest 32-bit value.
    for (const Case& c : {Case{0, 20, 4, 2}, Case{-1, 20, 4, 2}, Case{100000, 100000, 4, 2}, Case{10, 20, 12, 2}, Case{10, 0, 4, 2},
                          Case{10, 20, 0, 2}, Case{10, 2147483647, 4, 2}})
    {
        Build();
        // The sizes are set before the first frame, because StartGame reads them when it builds
        // the board.
        game->boardSize = TE::Vector2Int{c.columns, c.rows};
        game->neckWidth = c.neckWidth;
        game->neckHeight = c.neckHeight;
        ClearLog();
        // Three frames rather than one show that the error is written once and not again in each
        // frame.
        Tick(3);
        EXPECT_EQ(1u, Errors().size()) << c.columns << " x " << c.rows;
        EXPECT_EQ(nullptr, game->bottle);
        EXPECT_EQ(nullptr, capsules->waiting);
        TE::Object::Destroy(game->GetGameObject());
        TE::Object::Destroy(capsules->GetGameObject());
        TE::Object::Destroy(setup);
        Tick();
    }
    // An odd width is said once and played.
    Build();
    game->boardSize = TE::Vector2Int{9, 20};
    ClearLog();
    // Leaves time for the monsters to be placed, since the capsule enters only after the last
    // one's wait.
    Tick(8);
    EXPECT_EQ(Strings{GameNames::kLogOddWidth}, Errors());
    ASSERT_TRUE(Alive(capsules->active));
    // Integer division rounds down: 9 / 2 - 1 = 3.
    EXPECT_EQ(3, capsules->active->cell.x);
}

TEST_F(BottleGameTests, AnAbandonedMatchCostsItsStakeOnce)
{
    Game::AppData::get_Current()->onlineStats->matchPoints = 10;
    // Not in a running match: nothing is stored.
    auto* guard = NewObject("Guard")->AddComponent<Game::MatchQuitGuard>();
    Tick();
    Game::GameMode::mode = 3;
    // The mode is right but a paused match does not count as running, so quitting here must store
    // nothing.
    Game::PlayState::state = Game::PlayState::kPaused;
    guard->OnQuit();
    Game::PlayState::state = Game::PlayState::kPlaying;
    guard->OnQuit(); // the test's active scene is not the board's
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text(GameNames::kPrefPendingPenalty)));

    struct Case
    {
        int32_t stake, points;
    };
    // The points carry over from case to case. Stake 0 takes 10 to 9, stake 2 takes 9 to 6, and
    // stake 7, more than the 6 points left, leaves them at 6.
    for (const Case& c : {Case{0, 9}, Case{2, 6}, Case{7, 6}})
    {
        TE::PlayerPrefs::SetInt(Text(GameNames::kPrefPendingStake), c.stake);
        TE::PlayerPrefs::SetInt(Text(GameNames::kPrefPendingPenalty), 1);
        NewObject("Guard")->AddComponent<Game::MatchQuitGuard>();
        Tick();
        // A second guard finds the penalty already settled and must not charge it again.
        NewObject("Guard")->AddComponent<Game::MatchQuitGuard>();
        Tick();
        // The default of -1 tells a stored 0 from a key that does not exist.
        EXPECT_EQ(0, TE::PlayerPrefs::GetInt(Text(GameNames::kPrefPendingPenalty), -1));
        EXPECT_EQ(c.points, Game::AppData::get_Current()->onlineStats->matchPoints) << c.stake;
    }
    // One loss for each of the three cases, the one that left the points unchanged included.
    EXPECT_EQ(3, Game::AppData::get_Current()->onlineStats->losses);
    EXPECT_EQ(0, Game::AppData::get_Current()->onlineStats->wins);
}
} // namespace BottleGameTest
