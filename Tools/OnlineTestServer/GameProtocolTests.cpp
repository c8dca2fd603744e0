// The test server's game protocol without sockets: the rankings' orders, the chat's last 50
// lines, and the refusals of malformed keys, records missing members and unknown events.
#include "Tools/OnlineTestServer/GameProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OnlineTestServer
{
namespace
{
// An empty json becomes a null data pointer, the case of an event without data. The document lives
// only for this call, which is enough as the protocol keeps its own copies.
std::vector<Outgoing> Send(GameProtocol& game, uint64_t connection, const std::string& name, const std::string& json)
{
    rapidjson::Document data;
    if (!json.empty())
        data.Parse(json.c_str());
    return game.OnEvent(connection, name, json.empty() ? nullptr : &data);
}

// Only track1 is written, so a mode 1 ranking is the one that uses level and seconds; modes 0 and
// 2 would read zeros for these profiles.
std::string Profile(const char* id, int level, int seconds, int matchPoints)
{
    return std::string("{\"userId\":\"") + id + "\",\"userName\":\"" + id + "\",\"countryCode\":\"fr\",\"track1\":{\"level\":" + std::to_string(level) +
           ",\"totalSeconds\":" + std::to_string(seconds) + "},\"onlineStats\":{\"matchPoints\":" + std::to_string(matchPoints) + "}}";
}

// The ids of a ranking reply's entries, in order.
std::string Ids(const std::vector<Outgoing>& out)
{
    std::string ids;
    size_t at = 0;
    while (out.size() == 1 && (at = out[0].frame.find("\"userId\":\"", at)) != std::string::npos)
    {
        // The searched text is 10 characters long, so this lands on the id's first character. The
        // space after each id is why the expected texts end in one.
        at += 10;
        ids += out[0].frame.substr(at, out[0].frame.find('"', at) - at) + " ";
    }
    return ids;
}
} // namespace

TEST(GameProtocolTests, RankingsOrderByLevelThenSecondsOrByMatchPointsAndTheOwnRecordIsTheSendersProfile)
{
    GameProtocol game;
    // a and c share level 5 and differ in seconds, 90 against 60, so the second sort rule decides
    // between them. Match points of 3, 1 and 9 make the online order differ from the level order.
    Send(game, 1, "profile", Profile("a", 5, 90, 3));
    Send(game, 2, "profile", Profile("b", 7, 200, 1));
    Send(game, 3, "profile", Profile("c", 5, 60, 9));
    std::vector<Outgoing> mode = Send(game, 1, "leaderboard", "{\"mode\":1}");
    ASSERT_EQ(1u, mode.size());
    // The reply's number is the mode plus one, and a find result of 0 means the frame starts with
    // this text.
    EXPECT_EQ(0u, mode[0].frame.find("42[\"leaderboard:reply:2\""));
    EXPECT_EQ("b c a ", Ids(mode));
    std::vector<Outgoing> online = Send(game, 1, "leaderboard", "{\"mode\":3}");
    EXPECT_EQ(0u, online[0].frame.find("42[\"leaderboard:reply:4\""));
    EXPECT_EQ("c a b ", Ids(online));
    EXPECT_EQ("b c a ", Ids(Send(game, 2, "topLevels", "{\"mode\":1}")));
    std::vector<Outgoing> own = Send(game, 3, "ownRank", "{\"mode\":1}");
    ASSERT_EQ(1u, own.size());
    EXPECT_EQ(0u, own[0].frame.find("42[\"ownRank:reply\",{\"entry\":{\"userId\":\"c\""));
    EXPECT_EQ(3u, own[0].connection);
}

TEST(GameProtocolTests, TheChatKeepsItsLast50LinesAndSendsThemNewestFirst)
{
    GameProtocol game;
    // 53 lines, numbered 0 to 52, are three more than are kept, so 0, 1 and 2 drop out and 3 is
    // the oldest left.
    for (int i = 0; i < 53; ++i)
    {
        std::vector<Outgoing> out = Send(game, 1, "chatSend", "{\"senderId\":\"a\",\"text\":\"" + std::to_string(i) + "\",\"kind\":0}");
        ASSERT_EQ(1u, out.size());
        EXPECT_EQ(kEveryConnection, out[0].connection);
    }
    std::vector<Outgoing> history = Send(game, 2, "chatHistoryRequest", "");
    ASSERT_EQ(1u, history.size());
    const std::string& frame = history[0].frame;
    // The closing quote is part of the searched text, so 3 does not match 30 to 39. A lower
    // position for 52 than for 3 shows that the newest line comes first.
    EXPECT_LT(frame.find("\"text\":\"52\""), frame.find("\"text\":\"3\""));
    EXPECT_EQ(std::string::npos, frame.find("\"text\":\"2\""));
    size_t lines = 0;
    for (size_t at = 0; (at = frame.find("\"senderId\"", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(50u, lines);
}

TEST(GameProtocolTests, MalformedKeysRecordsMissingMembersAndUnknownEventsAreRefusedAndChangeNothing)
{
    GameProtocol game;
    const std::string player = ",\"player\":{\"id\":\"u1\",\"name\":\"A\"}";
    // The createRoom and quickMatch rows each spoil one thing: in order, a monster count that is
    // too long, one that is no number, stake 3, players 3, a five-digit code, a wrong prefix, no
    // player, a key that is no string, and 4 monsters. The win row has its members but names a
    // room that does not exist.
    const std::string refused[][2] = {
        {"createRoom", "{\"roomKey\":\"room_u1_1000000000_1_2_123456\"" + player + "}"},
        {"createRoom", "{\"roomKey\":\"room_u1_x_1_2_123456\"" + player + "}"},
        {"createRoom", "{\"roomKey\":\"room_u1_7_3_2_123456\"" + player + "}"},
        {"createRoom", "{\"roomKey\":\"room_u1_7_1_3_123456\"" + player + "}"},
        {"createRoom", "{\"roomKey\":\"room_u1_7_1_2_12345\"" + player + "}"},
        {"createRoom", "{\"roomKey\":\"lobby_u1_7_1_2_123456\"" + player + "}"},
        {"createRoom", "{\"roomKey\":\"room_u1_7_1_2_123456\"}"},
        {"createRoom", "{\"roomKey\":7" + player + "}"},
        {"quickMatch", "{\"roomKey\":\"room_u1_4_1_2_123456\"" + player + "}"},
        {"joinByCode", "{\"player\":{\"id\":\"u1\"}}"},
        {"count", "{\"roomKey\":\"room_u1_7_1_2_123456\"}"},
        {"win", "{\"roomKey\":\"room_u1_7_1_2_123456\"}"},
        {"profile", "{\"userName\":\"A\"}"},
        {"leaderboard", "{\"mode\":9}"},
        {"chatSend", "{\"text\":\"hi\"}"},
        {"invite", "{\"text\":\"hi\"}"},
        {"teleport", "{}"},
    };
    for (const auto& [name, json] : refused)
    {
        EXPECT_TRUE(Send(game, 1, name, json).empty()) << name << " " << json;
        // Taking the lines empties the log, so the count of 1 holds for this row alone.
        const std::vector<std::string> lines = game.TakeLines();
        ASSERT_EQ(1u, lines.size()) << name << " " << json;
        EXPECT_EQ(0u, lines[0].find("1 game refused ")) << lines[0];
    }
    // Nothing was made: the room list is empty and the well-formed key is free.
    EXPECT_EQ("42[\"roomList:reply\",{\"rooms\":[]}]", Send(game, 1, "roomList", "")[0].frame);
    // The creation succeeds only if no refused row left a room with this key, this code or this
    // connection.
    EXPECT_EQ(1u, Send(game, 1, "createRoom", "{\"roomKey\":\"room_u1_7_1_2_123456\"" + player + "}").size());
}

// One person on a machine: the practice opponent is listed, ranked, and takes a quick match that
// finds nobody waiting; what is relayed to it is addressed to no socket; a second player waiting
// for a quick match is still paired with the one who comes next, not with the practice opponent.
TEST(GameProtocolTests, ThePracticeOpponentIsListedRankedAndTakesAQuickMatchThatFindsNobodyWaiting)
{
    GameProtocol game;
    game.AddPracticeOpponent();
    const std::string key = "room_u1_7_1_2_123456";
    const std::string player = ",\"player\":{\"id\":\"u1\",\"name\":\"A\"}";
    std::vector<Outgoing> users = Send(game, 1, "userList", "{\"userId\":\"u1\"}");
    ASSERT_EQ(1u, users.size());
    EXPECT_NE(std::string::npos, users[0].frame.find("{\"id\":\"practice\",\"name\":\"Practice\""));
    Send(game, 1, "profile", Profile("u1", 2, 30, 0));
    EXPECT_EQ("u1 practice ", Ids(Send(game, 1, "leaderboard", "{\"mode\":1}")));

    std::vector<Outgoing> match = Send(game, 1, "quickMatch", "{\"roomKey\":\"" + key + "\"" + player + "}");
    ASSERT_EQ(3u, match.size());
    // The practice opponent takes the waiter's place, so it comes first in the players, yet the
    // room has the sender's key.
    EXPECT_EQ(0u, match[0].frame.find("42[\"quickMatch:reply\",{\"players\":[{\"id\":\"practice\""));
    EXPECT_EQ(kPracticeConnection, match[1].connection);
    EXPECT_EQ(1u, match[2].connection);
    EXPECT_EQ(0u, match[2].frame.find("42[\"matchStartKeyed\",{\"roomKey\":\"" + key + "\",\"players\":[{\"id\":\"practice\""));
    // The relay needs a started room, so a frame here shows that the pairing stored the match as
    // running.
    std::vector<Outgoing> count = Send(game, 1, "count", "{\"roomKey\":\"" + key + "\",\"count\":3}");
    ASSERT_EQ(1u, count.size());
    EXPECT_EQ(kPracticeConnection, count[0].connection);
    EXPECT_EQ(1u, Send(game, 1, "win", "{\"roomKey\":\"" + key + "\"}").size());
    Send(game, 1, "matchEnd", "{\"roomKey\":\"" + key + "\"}");
    game.TakeLines();

    // Two people: the practice opponent waits in the second's place only while nobody else does.
    GameProtocol two;
    rapidjson::Document first, second;
    first.Parse(("{\"roomKey\":\"" + key + "\"" + player + "}").c_str());
    second.Parse("{\"roomKey\":\"room_u2_7_1_2_654321\",\"player\":{\"id\":\"u2\",\"name\":\"B\"}}");
    // The first player must be waiting before the practice opponent is added, or the two would be
    // paired at once.
    EXPECT_EQ(1u, two.OnEvent(1, "quickMatch", &first).size());
    two.AddPracticeOpponent();
    std::vector<Outgoing> paired = two.OnEvent(2, "quickMatch", &second);
    ASSERT_EQ(3u, paired.size());
    // Frame 0 is the second player's reply, 1 the start for the one who waited, 2 the start for
    // the second player. The key in it is the first player's, not room_u2_7_1_2_654321.
    EXPECT_EQ(1u, paired[1].connection);
    EXPECT_NE(std::string::npos, paired[2].frame.find("\"roomKey\":\"" + key + "\""));
}
} // namespace OnlineTestServer
