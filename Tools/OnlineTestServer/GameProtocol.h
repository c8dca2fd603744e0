#pragma once
// The game's protocol on the test server: rooms by key and by code, quick matches paired, the
// match start in both forms, the match's relays (count, quick messages, win, loss, leaving),
// stored profiles and their rankings (per mode by level then seconds, online by match points,
// the own record), the chat with its last 50 lines, the user list and
// invitations. Records come from clients and are checked before use: a malformed room key, a
// record missing a member or an unknown event is refused with a log line and changes nothing.
// Each call returns the frames to send; the caller sends them. Not thread-safe on its own (the
// server calls it under its lock).
#include <rapidjson/document.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OnlineTestServer
{
// The connection of a frame for every open connection.
inline constexpr uint64_t kEveryConnection = 0;
// The practice opponent's connection: no socket has it, so what is sent to it goes nowhere.
inline constexpr uint64_t kPracticeConnection = UINT64_MAX;

struct Outgoing
{
    uint64_t connection;
    std::string frame;
};

class GameProtocol
{
public:
    // An event from the connection: name and data (null without).
    std::vector<Outgoing> OnEvent(uint64_t connection, const std::string& name, const rapidjson::Value* data);
    // The connection closed: out of the queue and its rooms; the opponent of a running match
    // is told.
    std::vector<Outgoing> OnClose(uint64_t connection);
    // The log lines since the last call ("game <what>"), in order.
    std::vector<std::string> TakeLines();
    // A key listed as it stands (a test's stale or hostile entry).
    void AddListedKey(const std::string& key);
    // A player of the server's own, for one person on a machine: listed among the users, ranked
    // with a profile, and paired at once with a quick match that finds nobody waiting. It never
    // plays: the other player's board decides the match.
    void AddPracticeOpponent();

    // The room key's parts, or false when it is not prefix, user id, monsters 5-50, stake
    // 0-2, players 2 and a six-digit code.
    struct Key
    {
        std::string creator;
        int monsters = 0;
        int stake = 0;
        std::string code;
    };
    static bool ReadKey(const std::string& key, Key& parts);

private:
    struct Player
    {
        uint64_t connection = 0;
        std::string json; // the player record, its socketId the connection's
    };
    struct Room
    {
        std::string key;
        std::string code;
        std::vector<Player> players;
        bool started = false;
    };

    std::vector<Outgoing> CreateRoom(uint64_t connection, const rapidjson::Value& data, const std::string& reply);
    std::vector<Outgoing> QuickMatch(uint64_t connection, const rapidjson::Value& data);
    std::vector<Outgoing> Join(uint64_t connection, Room* room, const rapidjson::Value& data, bool keyed);
    std::vector<Outgoing> Relay(uint64_t connection, const rapidjson::Value& data, const char* event, const std::string& extra);
    std::vector<Outgoing> Leaderboard(uint64_t connection, const rapidjson::Value& data, const std::string& event);
    bool PlayerOf(uint64_t connection, const rapidjson::Value& data, Player& player);
    Room* RoomOf(const std::string& key);
    Room* RoomWith(uint64_t connection);
    void Refuse(uint64_t connection, const std::string& what);
    void Line(uint64_t connection, const std::string& what);

    std::map<std::string, Room> m_Rooms; // by key
    std::vector<std::string> m_ListedKeys;
    bool m_Practice = false;
    bool m_QuickWaiting = false;
    Room m_Quick;
    std::map<std::string, std::string> m_Profiles; // user id -> record JSON
    std::map<uint64_t, std::string> m_Users;       // connection -> user record JSON (id, name, country, socketId)
    std::deque<std::string> m_Chat;                 // oldest first
    std::vector<std::string> m_Lines;
};
} // namespace OnlineTestServer
