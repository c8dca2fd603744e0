// The room key's readers over keys built the room's way and over keys from outside that are
// not (each answers -1 or empty, none raises), the six-digit room code, the player record, and
// Reset.
#include "Scripts/Game/Online/OnlineRoomState.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Math/Random.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace OnlineRoomStateTest
{
using namespace GameTest;
using Game::OnlineRoomState;

// The room state is process-wide, so TearDown clears it for the next test. Reset stores strings,
// and it runs while the base fixture still stands.
class OnlineRoomStateTests : public SaveFixture
{
protected:
    void TearDown() override
    {
        OnlineRoomState::Reset();
        SaveFixture::TearDown();
    }
    static void SetKey(const std::string& key) { Tarnix::Collector::StoreReference(&OnlineRoomState::roomKey, Text(key.c_str())); }
};

TEST_F(OnlineRoomStateTests, ABuiltKeyGivesItsParts)
{
    SetKey(std::string(GameNames::kRoomPrefix) + "u123_28_2_2_804512");
    EXPECT_EQ("u123", Utf8(OnlineRoomState::GetCreatorId()));
    EXPECT_EQ(28, OnlineRoomState::GetMonsterCount());
    EXPECT_EQ(2, OnlineRoomState::GetStakeLevel());
    EXPECT_EQ("804512", Utf8(OnlineRoomState::GetRoomCode()));
    // Both ends of the range count as valid, and a stake of 0 must stay distinct from the -1 of a
    // failed read.
    for (int32_t count : {5, 50})
    {
        SetKey(std::string(GameNames::kRoomPrefix) + "u_" + std::to_string(count) + "_0_2_000000");
        EXPECT_EQ(count, OnlineRoomState::GetMonsterCount());
        EXPECT_EQ(0, OnlineRoomState::GetStakeLevel());
    }
}

TEST_F(OnlineRoomStateTests, KeysNotOfTheRoomFormatGiveMinusOneOrEmptyAndNeverRaise)
{
    const std::string prefix = GameNames::kRoomPrefix;
    struct Case
    {
        std::string key;
        int32_t monsters, stake;
        std::string code;
    };
    // Each row gives the key and what the monster, stake and code readers must answer. Once a key
    // splits and its prefix matches, a bad field fails in its own reader alone: with 51 monsters
    // the count is -1 while stake 1 and the code still come through.
    const Case cases[] = {
        {"", -1, -1, ""},
        {"x", -1, -1, ""},
        {prefix, -1, -1, ""},
        {prefix + "u", -1, -1, ""},
        {prefix + "u_20", -1, -1, ""},
        {prefix + "u_x_1_2_123456", -1, 1, "123456"},
        {prefix + "u_4_1_2_123456", -1, 1, "123456"},
        {prefix + "u_51_1_2_123456", -1, 1, "123456"},
        {prefix + "u_-3_1_2_123456", -1, 1, "123456"},
        {prefix + "u_99999999999_1_2_123456", -1, 1, "123456"},
        {prefix + "u_+20_1_2_123456", -1, 1, "123456"},
        {prefix + "u_20_3_2_123456", 20, -1, "123456"},
        {prefix + "u_20_-1_2_123456", 20, -1, "123456"},
        {prefix + "u_20__2_123456", 20, -1, "123456"},
        {prefix + "u_20_1_2_12345", 20, 1, ""},
        {prefix + "u_20_1_2_1234567", 20, 1, ""},
        {prefix + "u_20_1_2_12a456", 20, 1, ""},
        // Seven parts: a prefix holding another underscore, or one field too many.
        {"my_" + prefix + "u_20_1_2_123456", -1, -1, ""},
        {prefix + "u_20_1_2_123456_", -1, -1, ""},
        {"game_u_20_1_2_123456", -1, -1, ""},
        {std::string(10000, '_'), -1, -1, ""},
    };
    for (const Case& c : cases)
    {
        SetKey(c.key);
        // Raised gives the text of what its call threw; the four are joined, so an empty result
        // means that no reader raised.
        std::string raised;
        // At most 40 characters of the key go into a failure message, as the longest key has
        // 10000.
        raised += Raised([&] { EXPECT_EQ(c.monsters, OnlineRoomState::GetMonsterCount()) << c.key.substr(0, 40); });
        raised += Raised([&] { EXPECT_EQ(c.stake, OnlineRoomState::GetStakeLevel()) << c.key.substr(0, 40); });
        raised += Raised([&] { EXPECT_EQ(c.code, Utf8(OnlineRoomState::GetRoomCode())) << c.key.substr(0, 40); });
        // The creator id is read just for not raising; the table holds no expected value for it.
        raised += Raised([&] { OnlineRoomState::GetCreatorId(); });
        EXPECT_EQ("", raised) << c.key.substr(0, 40);
    }
    // A null key differs from the empty one in the table: it is the field's value before anything
    // is stored. The cast gives the null the field's type.
    Tarnix::Collector::StoreReference(&OnlineRoomState::roomKey, static_cast<Tarnix::String*>(nullptr));
    EXPECT_EQ(-1, OnlineRoomState::GetStakeLevel());
    EXPECT_EQ(-1, OnlineRoomState::GetMonsterCount());
    EXPECT_EQ("", Utf8(OnlineRoomState::GetRoomCode()));
    EXPECT_EQ("", Utf8(OnlineRoomState::GetCreatorId()));
}

TEST_F(OnlineRoomStateTests, RoomCodesAreSixDigitsFromZeroToEight)
{
    // A fixed seed makes the 10000 codes the same on each run.
    GetScriptingRandom().SetSeed(7);
    std::set<char> seen;
    for (int i = 0; i < 10000; ++i)
    {
        const std::string code = Utf8(OnlineRoomState::MakeRoomCode());
        ASSERT_EQ(6u, code.size());
        for (char digit : code)
        {
            ASSERT_TRUE(digit >= '0' && digit <= '8') << code;
            seen.insert(digit);
        }
    }
    // Nine different digits within 0 to 8 means that each of them was drawn at least once in the
    // 60000.
    EXPECT_EQ(9u, seen.size());
}

TEST_F(OnlineRoomStateTests, ThePlayerRecordComesFromTheProfileAndResetKeepsTheInvited)
{
    Game::SaveData::Load();
    Game::AppData::SetUserId(Text("u7"));
    Game::AppData::SetUserName(Text("Ana"));
    Game::AppData::SetCountryCode(Text("PT"));
    Game::PlayerInfo* info = OnlineRoomState::MakePlayerInfo();
    EXPECT_EQ("u7", Utf8(info->id));
    EXPECT_EQ("Ana", Utf8(info->name));
    EXPECT_EQ("PT", Utf8(info->country));
    EXPECT_EQ("", Utf8(info->socketId)) << "unconnected";

    OnlineRoomState::GetInvited()->Add(Text("friend"));
    OnlineRoomState::joined = true;
    // Status 2 is a running match, not a waiting room, so IsInRoom is false before Reset as well.
    OnlineRoomState::roomStatus = 2;
    SetKey("room_u_20_1_2_123456");
    Tarnix::Collector::StoreReference(&OnlineRoomState::players, Tarnix::List<Game::PlayerInfo*>::New());
    OnlineRoomState::players->Add(info);
    EXPECT_TRUE(OnlineRoomState::IsMatchRunning());
    OnlineRoomState::Reset();
    EXPECT_FALSE(OnlineRoomState::joined);
    EXPECT_FALSE(OnlineRoomState::IsInRoom());
    EXPECT_FALSE(OnlineRoomState::IsMatchRunning());
    EXPECT_EQ("", Utf8(OnlineRoomState::roomKey));
    EXPECT_EQ("", Utf8(OnlineRoomState::joinCode));
    // Read through the field without a null test: Reset must empty the list, not drop it.
    EXPECT_EQ(0, OnlineRoomState::players->Count());
    ASSERT_EQ(1, OnlineRoomState::GetInvited()->Count());
    // Reset keeps this list, TearDown's call included, so the test empties it itself.
    OnlineRoomState::GetInvited()->Clear();
}
} // namespace OnlineRoomStateTest
