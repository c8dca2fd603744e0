// BoardStandalone over a real preference store: the first run's set-up with the switches on, and
// a later run that keeps what was saved.
#include "Scripts/Game/Screens/BoardStandalone.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/SaveTestSupport.h"

#include <gtest/gtest.h>

namespace BoardStandaloneTest
{
using namespace GameTest;
using Game::SaveData;

class BoardStandaloneTests : public SaveFixture
{
protected:
    // Start is not called directly: the frame run after AddComponent is what makes the engine call
    // it.
    void Run()
    {
        NewObject("BoardStandalone")->AddComponent<Game::BoardStandalone>();
        Frame();
    }
    static int32_t Switch(const char* key) { return TE::PlayerPrefs::GetInt(Text(key)); }
};

TEST_F(BoardStandaloneTests, TheFirstRunSetsUpTheSaveAndSwitchesMusicAndEffectsOn)
{
    // No root exists before the component starts, so the one found after Run was loaded by Start
    // itself.
    ASSERT_EQ(nullptr, SaveData::root);
    Run();
    ASSERT_NE(nullptr, SaveData::root);
    EXPECT_TRUE(SaveData::Root()->initialised);
    EXPECT_EQ(1, Switch(GameNames::kPrefMusic));
    EXPECT_EQ(1, Switch(GameNames::kPrefSound));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BoardStandaloneTests, ALaterRunKeepsWhatWasSaved)
{
    Run();
    SaveData::SetSkin(3);
    // Music goes to 0, the opposite of the first run's 1, so a set-up that ran a second time would
    // show below. Effects stay at the first run's 1.
    TE::PlayerPrefs::SetInt(Text(GameNames::kPrefMusic), 0);
    Restart();
    Run();
    EXPECT_EQ(3, SaveData::Root()->skin);
    EXPECT_EQ(0, Switch(GameNames::kPrefMusic));
    EXPECT_EQ(1, Switch(GameNames::kPrefSound));
}
} // namespace BoardStandaloneTest
