// The online quit guard in a board scene loaded as the player loads it: leaving a running match
// there stores the stake and the pending flag; the next start charges the penalty once.
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/Board/BoardTestSupport.h"
#include "Scripts/Game/Board/GameFlow.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameSceneTestSupport.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <gtest/gtest.h>

namespace QuitGuardSceneTest
{
using namespace GameTest;

// Builds on the board fixture in a fixed order: the base first, then the file system, then the
// stored scene on the scratch directory. TearDown goes back through the same steps in reverse.
class QuitGuardSceneTests : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        CreateFileSystem();
        scene.Open(scratch.Path());
    }
    void TearDown() override
    {
        // The earlier active scene is put back first, so the board scene is no longer the active
        // one when it closes.
        GetSceneManager().SetActiveScene(previous);
        scene.Close();
        ReleaseFileSystem();
        BoardFixture::TearDown();
    }
    // A board scene loaded and made the active scene; a guard in it.
    Game::MatchQuitGuard* LoadBoard()
    {
        KitSceneBuilder& builder = scene.Builder(2);
        builder.AddGameObject("Floor", Vector3f(0, 0, 0));
        std::string error;
        EXPECT_TRUE(scene.Finish(GameNames::kSceneBoard, error)) << error;
        EXPECT_TRUE(scene.Load(GameNames::kSceneBoard));
        RuntimeSceneManager& scenes = GetSceneManager();
        // Read before the loop changes the active scene; TearDown hands this one back to the
        // manager.
        previous = scenes.GetActiveScene();
        for (size_t i = 0; i < scenes.GetSceneCount(); ++i)
            if (scenes.GetSceneAt(i)->GetName() == GameNames::kSceneBoard)
                scenes.SetActiveScene(scenes.GetSceneAt(i));
        EXPECT_EQ(GameNames::kSceneBoard, scenes.GetActiveScene()->GetName());
        return NewObject("Guard")->AddComponent<Game::MatchQuitGuard>();
    }
    // The default of -9 tells a key that was never written from one that holds 0.
    static int32_t Pref(const char* key) { return TE::PlayerPrefs::GetInt(Text(key), -9); }

    StoredScene scene;
    TrelmScene* previous = nullptr;
};

TEST_F(QuitGuardSceneTests, LeavingARunningMatchCostsItsStakeOnceOnTheNextStart)
{
    Tarnix::Collector::StoreReference(&Game::OnlineRoomState::roomKey, Text("room_u_20_1_2_123456"));
    // Ten points leave room for the charge to show: 10 - (1 + 1) = 8.
    Game::AppData::get_Current()->onlineStats->matchPoints = 10;
    Game::MatchQuitGuard* guard = LoadBoard();
    ASSERT_NE(nullptr, guard);
    Tick();
    // Mode 0 is no online match, so this quit must leave the pending key unwritten and the read
    // gives -9.
    Game::GameMode::mode = 0;
    guard->OnQuit();
    EXPECT_EQ(-9, Pref(GameNames::kPrefPendingPenalty)) << "no online match";
    // With mode 3 the same call writes both keys, a flag of 1 and a stake of 1.
    Game::GameMode::mode = 3;
    guard->OnQuit();
    EXPECT_EQ(1, Pref(GameNames::kPrefPendingPenalty));
    EXPECT_EQ(1, Pref(GameNames::kPrefPendingStake));

    // Two guards start one after the other. The first finds the flag, takes 2 points and counts a
    // loss; the second finds the flag at 0 and must change nothing. A second charge would leave 6
    // points and 2 losses.
    for (int i = 0; i < 2; ++i)
    {
        NewObject("Guard")->AddComponent<Game::MatchQuitGuard>();
        Tick();
    }
    EXPECT_EQ(0, Pref(GameNames::kPrefPendingPenalty));
    EXPECT_EQ(8, Game::AppData::get_Current()->onlineStats->matchPoints) << "-(1 + 1), once";
    EXPECT_EQ(1, Game::AppData::get_Current()->onlineStats->losses);
    EXPECT_EQ(0, Game::AppData::get_Current()->onlineStats->wins);
}
} // namespace QuitGuardSceneTest
