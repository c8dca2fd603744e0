// The score keeper: the shared instance and its reset, the best score kept only when beaten (an
// equal score writes nothing: the store refusing every write shows it), the stored volume.
#include "Scripts/Game/Board/ScoreKeeper.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/SaveTestSupport.h"

#include <gtest/gtest.h>

namespace ScoreKeeperTest
{
using namespace GameTest;
using Game::ScoreKeeper;

// Writes are accepted again before anything else, in case a test ended while the store refused
// them. The instance is then dropped, so no level or total reaches the next test.
class ScoreKeeperTests : public SaveFixture
{
protected:
    void TearDown() override
    {
        Accept();
        ScoreKeeper::Reset();
        SaveFixture::TearDown();
    }
};

TEST_F(ScoreKeeperTests, TheInstanceStartsAtLevelOneUntilReset)
{
    ScoreKeeper* first = ScoreKeeper::get_Instance();
    EXPECT_EQ(first, ScoreKeeper::get_Instance());
    EXPECT_EQ(1, first->level);
    EXPECT_EQ(0, first->total);
    // Values unlike the defaults, so an instance that survived the reset would show.
    first->level = 7;
    first->total = 90;
    ScoreKeeper::Reset();
    ScoreKeeper* second = ScoreKeeper::get_Instance();
    EXPECT_NE(first, second);
    EXPECT_EQ(1, second->level);
    EXPECT_EQ(0, second->total);
}

TEST_F(ScoreKeeperTests, TheBestIsWrittenOnlyWhenBeaten)
{
    EXPECT_EQ(0, ScoreKeeper::GetBest()) << "none stored";
    ScoreKeeper* score = ScoreKeeper::get_Instance();
    score->total = 40;
    score->SaveBest();
    EXPECT_EQ(40, ScoreKeeper::GetBest());
    // Equal and lower scores write nothing: with every write refused, nothing raises.
    Refuse();
    // The stored best itself, one below it, zero and a negative total. An attempted write would be
    // refused and turn the empty string into a message.
    for (int32_t total : {40, 39, 0, -5})
    {
        score->total = total;
        EXPECT_EQ("", Raised([&] { score->SaveBest(); })) << total;
    }
    // This refusal proves that the loop above could have failed. The store still holds 40, so the
    // same total is written once writes are accepted.
    score->total = 41;
    EXPECT_NE("", Raised([&] { score->SaveBest(); })) << "a beaten best is written (and refused here)";
    Accept();
    score->SaveBest();
    EXPECT_EQ(41, ScoreKeeper::GetBest());
    ScoreKeeper::DeleteBest();
    EXPECT_EQ(0, ScoreKeeper::GetBest());
    // GetBest gives 0 for a missing key and for a stored 0 alike; only this shows that the key is
    // gone.
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text(GameNames::kPrefBestScore)));
}

TEST_F(ScoreKeeperTests, TheVolumeIsStoredOnRequestAndLoadedWhenPresent)
{
    ScoreKeeper* score = ScoreKeeper::get_Instance();
    score->LoadVolume();
    EXPECT_EQ(1.0f, score->get_Volume()) << "full while none is stored";
    // Without save only the instance changes, and the load that follows finds no key and leaves
    // 0.25.
    score->SetVolume(false, 0.25f);
    score->LoadVolume();
    EXPECT_EQ(0.25f, score->get_Volume()) << "nothing stored: unchanged";
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text(GameNames::kPrefVolume)));
    // 0.75 goes to the store and 0.5 to the instance alone, so the load must bring 0.75 back.
    score->SetVolume(true, 0.75f);
    score->SetVolume(false, 0.5f);
    score->LoadVolume();
    EXPECT_EQ(0.75f, score->get_Volume());
}
} // namespace ScoreKeeperTest
