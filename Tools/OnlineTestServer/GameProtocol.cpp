/*
 * Turns client events into log lines and addressed frames, with the match state held in memory.
 * OnEvent picks a branch by event name, which checks the record, changes the room, user, profile
 * or chat tables and builds any reply as JSON text. A room enters m_Rooms from CreateRoom or a
 * paired QuickMatch, counts as started once its second player is in, and goes on a match end, a
 * leave before the start, or OnClose. A lone quick-match player waits in m_Quick, outside m_Rooms,
 * so the room list and the join events do not find it.
 */
#include "Tools/OnlineTestServer/GameProtocol.h"

#include "Scripts/Game/GameNames.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

namespace OnlineTestServer
{
namespace
{
namespace N = GameNames;

const char kPracticeId[] = "practice";
const char kPracticeName[] = "Practice";

std::string Print(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The value only points at text's characters, which is enough because it is printed before the
// call returns. Printing adds the quotes and the escapes, so a"b becomes "a\"b".
std::string Quoted(const std::string& text)
{
    rapidjson::Value value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return Print(value);
}

// json must already be serialized, since only the event name is quoted here. Example: event count
// with {"count":3} gives 42["count",{"count":3}], and an empty json drops the comma as well:
// 42["count"].
std::string Frame(const std::string& event, const std::string& json)
{
    return "42[" + Quoted(event) + (json.empty() ? std::string() : "," + json) + "]";
}

std::string ReplyName(const std::string& event, int index)
{
    return index < 1 ? event + N::kReplySuffix : event + N::kReplyIndexSuffix + std::to_string(index);
}

// The object check comes first because FindMember may only be called on an object. The result
// points into data and lasts no longer than it.
const rapidjson::Value* Member(const rapidjson::Value* data, const char* name)
{
    if (data == nullptr || !data->IsObject())
        return nullptr;
    auto found = data->FindMember(name);
    return found == data->MemberEnd() ? nullptr : &found->value;
}

bool TextMember(const rapidjson::Value* data, const char* name, std::string& text)
{
    const rapidjson::Value* value = Member(data, name);
    if (value == nullptr || !value->IsString())
        return false;
    text.assign(value->GetString(), value->GetStringLength());
    return true;
}

bool IntMember(const rapidjson::Value* data, const char* name, int& number)
{
    const rapidjson::Value* value = Member(data, name);
    if (value == nullptr || !value->IsInt())
        return false;
    number = value->GetInt();
    return true;
}

// A decimal number of at most two digits within [low, high].
bool SmallNumber(const std::string& text, int low, int high, int& value)
{
    // The length and digit checks run before stoi, which would otherwise throw on letters or on a
    // number too large for int.
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // value is written even when the range check then fails, so callers may use it only on true.
    value = std::stoi(text);
    return value >= low && value <= high;
}

std::string Players(const std::vector<std::string>& players)
{
    std::string json = "[";
    for (size_t i = 0; i < players.size(); ++i)
        json += (i ? "," : "") + players[i];
    return json + "]";
}

// A missing object, a missing member and a non-integer all read as 0, so a profile without a track
// ranks as level 0 in that track's list.
int IntAt(const rapidjson::Value& record, const char* object, const char* member)
{
    const rapidjson::Value* nested = Member(&record, object);
    int value = 0;
    return nested && IntMember(nested, member, value) ? value : 0;
}
} // namespace

// parts is filled while the checks run, so it has meaning only on true. Example:
// room_u1_7_1_2_123456 splits into room, u1, 7, 1, 2 and 123456, which gives creator u1, 7
// monsters, stake 1 and code 123456.
bool GameProtocol::ReadKey(const std::string& key, Key& parts)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true)
    {
        // Empty fields are kept: room__7_1_2_123456 still has six and is refused for its empty
        // creator. A user id that itself holds an underscore makes seven and is refused by the
        // count.
        const size_t end = key.find('_', start);
        fields.push_back(key.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const std::string prefix(N::kRoomPrefix);
    int players = 0;
    // The prefix ends in an underscore, which the split has removed, hence the one added back. The
    // size test on the stake refuses forms such as 01 that SmallNumber lets through.
    if (fields.size() != 6 || fields[0] + "_" != prefix || fields[1].empty() || !SmallNumber(fields[2], 5, 50, parts.monsters) ||
        !SmallNumber(fields[3], 0, 2, parts.stake) || fields[3].size() != 1 || !SmallNumber(fields[4], N::kRoomPlayers, N::kRoomPlayers, players) ||
        fields[5].size() != 6 || !std::all_of(fields[5].begin(), fields[5].end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    parts.creator = fields[1];
    parts.code = fields[5];
    return true;
}

void GameProtocol::Line(uint64_t connection, const std::string& what)
{
    m_Lines.push_back(std::to_string(connection) + " game " + what);
}

void GameProtocol::Refuse(uint64_t connection, const std::string& what)
{
    Line(connection, "refused " + what);
}

std::vector<std::string> GameProtocol::TakeLines()
{
    std::vector<std::string> lines;
    lines.swap(m_Lines);
    return lines;
}

// The key is not put through ReadKey and makes no room: it only shows in the room list.
void GameProtocol::AddListedKey(const std::string& key)
{
    m_ListedKeys.push_back(key);
}

void GameProtocol::AddPracticeOpponent()
{
    m_Practice = true;
    // The entry under kPracticeConnection puts the opponent into the user list and lets an
    // invitation find it, and QuickMatch takes the opponent's player record from here.
    m_Users[kPracticeConnection] = std::string("{\"id\":\"") + kPracticeId + "\",\"name\":\"" + kPracticeName + "\",\"country\":\"\",\"socketId\":\"" +
                                   std::to_string(kPracticeConnection) + "\"}";
    // Ranked in every mode a little below a first level's clear, so a player's first result leads.
    std::string profile = std::string("{\"userId\":\"") + kPracticeId + "\",\"userName\":\"" + kPracticeName + "\",\"countryCode\":\"\"";
    for (int track = 0; track < 3; ++track)
        profile += ",\"track" + std::to_string(track) + "\":{\"level\":1,\"totalSeconds\":0}";
    m_Profiles[kPracticeId] = profile + ",\"onlineStats\":{\"wins\":0,\"losses\":0,\"matchPoints\":0,\"points\":0}}";
}

// The payload's player with its socket id set to the connection's: the server knows which
// socket sent it.
bool GameProtocol::PlayerOf(uint64_t connection, const rapidjson::Value& data, Player& player)
{
    const rapidjson::Value* record = Member(&data, "player");
    std::string id;
    if (record == nullptr || !record->IsObject() || !TextMember(record, "id", id) || id.empty())
        return false;
    // The payload is const, so the change is made on a copy. The old socketId is removed first,
    // since AddMember does not look for an existing name and would leave the member twice.
    rapidjson::Document copy;
    copy.CopyFrom(*record, copy.GetAllocator());
    copy.RemoveMember("socketId");
    const std::string socket = std::to_string(connection);
    copy.AddMember("socketId", rapidjson::Value(socket.c_str(), copy.GetAllocator()), copy.GetAllocator());
    player.connection = connection;
    player.json = Print(copy);
    // Creating, joining or quick matching thus also lists the sender as a user, replacing the
    // record an earlier profile event stored for this connection.
    m_Users[connection] = player.json;
    return true;
}

GameProtocol::Room* GameProtocol::RoomOf(const std::string& key)
{
    auto found = m_Rooms.find(key);
    return found == m_Rooms.end() ? nullptr : &found->second;
}

GameProtocol::Room* GameProtocol::RoomWith(uint64_t connection)
{
    for (auto& [key, room] : m_Rooms)
        for (const Player& player : room.players)
            if (player.connection == connection)
                return &room;
    return nullptr;
}

std::vector<Outgoing> GameProtocol::OnEvent(uint64_t connection, const std::string& name, const rapidjson::Value* data)
{
    // Missing data is read as an empty object, so the member checks below refuse it where a member
    // is required, while the room list, chat history and user list work without data.
    static const rapidjson::Value kEmpty(rapidjson::kObjectType);
    const rapidjson::Value& record = data ? *data : kEmpty;
    std::string key;
    if (name == N::kEventCreateRoom)
        return CreateRoom(connection, record, ReplyName(name, 0));
    if (name == N::kEventQuickMatch)
        return QuickMatch(connection, record);
    if (name == N::kEventJoinRoom)
    {
        // Here and below the comma expression logs the refusal and then yields the empty frame
        // list, so a refused client gets no answer.
        if (!TextMember(&record, "roomKey", key))
            return Refuse(connection, name + ": no room key"), std::vector<Outgoing>{};
        return Join(connection, RoomOf(key), record, false);
    }
    if (name == N::kEventJoinByCode)
    {
        std::string code;
        if (!TextMember(&record, "roomCode", code))
            return Refuse(connection, name + ": no room code"), std::vector<Outgoing>{};
        Room* found = nullptr;
        for (auto& [roomKey, room] : m_Rooms)
            if (room.code == code)
                found = &room;
        return Join(connection, found, record, true);
    }
    if (name == N::kEventLeaveRoom)
    {
        // m_QuickWaiting must be tested first: m_Quick has no players until somebody has waited,
        // and it keeps the old ones after a pairing.
        if (m_QuickWaiting && m_Quick.players[0].connection == connection)
            m_QuickWaiting = false;
        // A running match is not left this way; it ends by a match end or by a connection closing.
        // A room that has not started holds just its creator, so erasing it drops nobody else.
        if (Room* room = RoomWith(connection); room && !room->started)
        {
            Line(connection, "left " + room->key);
            m_Rooms.erase(room->key);
        }
        return {};
    }
    if (name == N::kEventRoomList)
    {
        std::string rooms = "[";
        bool first = true;
        auto add = [&](const std::string& listed) {
            rooms += (first ? "" : ",") + Quoted(listed);
            first = false;
        };
        for (const std::string& listed : m_ListedKeys)
            add(listed);
        for (const auto& [roomKey, room] : m_Rooms)
            if (!room.started && room.players.size() == 1)
                add(roomKey);
        Line(connection, "room list");
        return {{connection, Frame(ReplyName(name, 0), "{\"rooms\":" + rooms + "]}")}};
    }
    if (name == N::kEventCount)
    {
        int count = 0;
        if (!IntMember(&record, "count", count))
            return Refuse(connection, name + ": no count"), std::vector<Outgoing>{};
        return Relay(connection, record, N::kEventPlayerUpdate, ",\"count\":" + std::to_string(count));
    }
    if (name == N::kEventQuickMessage)
    {
        int index = 0;
        if (!IntMember(&record, "index", index))
            return Refuse(connection, name + ": no index"), std::vector<Outgoing>{};
        return Relay(connection, record, N::kEventQuickMessageRelay, ",\"index\":" + std::to_string(index));
    }
    if (name == N::kEventWin)
        return Relay(connection, record, N::kEventOpponentWon, "");
    if (name == N::kEventLoss)
        return Relay(connection, record, N::kEventOpponentLost, "");
    if (name == N::kEventMatchEnd)
    {
        // The sender must be in the very room it names. The first match end erases the room, so a
        // second one for the same key is refused.
        if (!TextMember(&record, "roomKey", key) || !RoomOf(key) || !RoomWith(connection) || RoomWith(connection)->key != key)
            return Refuse(connection, name + ": not in the room"), std::vector<Outgoing>{};
        Line(connection, "match end " + key);
        m_Rooms.erase(key);
        return {};
    }
    if (name == N::kEventProfile)
    {
        std::string userId;
        if (!TextMember(&record, "userId", userId) || userId.empty())
            return Refuse(connection, name + ": no user id"), std::vector<Outgoing>{};
        m_Profiles[userId] = Print(record);
        std::string userName, country;
        TextMember(&record, "userName", userName);
        TextMember(&record, "countryCode", country);
        m_Users[connection] = "{\"id\":" + Quoted(userId) + ",\"name\":" + Quoted(userName) + ",\"country\":" + Quoted(country) +
                              ",\"socketId\":" + Quoted(std::to_string(connection)) + "}";
        Line(connection, "profile " + userId);
        return {};
    }
    if (name == N::kEventLeaderboard || name == N::kEventTopLevels)
        return Leaderboard(connection, record, name);
    if (name == N::kEventOwnRank)
    {
        // The user id comes from the record stored for this connection, not from the request. A
        // connection with no user record, or one whose user has no profile, gets a null entry.
        auto user = m_Users.find(connection);
        std::string id;
        rapidjson::Document userRecord;
        if (user != m_Users.end())
            userRecord.Parse(user->second.c_str());
        const auto profile = user != m_Users.end() && TextMember(&userRecord, "id", id) ? m_Profiles.find(id) : m_Profiles.end();
        Line(connection, "own rank " + id);
        return {{connection, Frame(ReplyName(name, 0), "{\"entry\":" + (profile != m_Profiles.end() ? profile->second : std::string("null")) + "}")}};
    }
    if (name == N::kEventChatSend)
    {
        std::string text;
        int kind = 0;
        // text serves only as a check here: the whole record goes into the history and out to
        // every connection, the sender included.
        if (!TextMember(&record, "senderId", text) || !IntMember(&record, "kind", kind))
            return Refuse(connection, name + ": not a chat line"), std::vector<Outgoing>{};
        const std::string line = Print(record);
        m_Chat.push_back(line);
        while (m_Chat.size() > static_cast<size_t>(N::kChatHistoryLength))
            m_Chat.pop_front();
        Line(connection, "chat " + line);
        return {{kEveryConnection, Frame(N::kEventChatMessage, line)}};
    }
    if (name == N::kEventChatHistoryRequest)
    {
        // Newest first: the chat panel turns it round.
        std::vector<std::string> lines(m_Chat.rbegin(), m_Chat.rend());
        Line(connection, "chat history " + std::to_string(lines.size()));
        return {{connection, Frame(N::kEventChatHistory, "{\"messages\":" + Players(lines) + "}")}};
    }
    if (name == N::kEventUserList)
    {
        std::vector<std::string> users;
        for (const auto& [other, user] : m_Users)
            if (other != connection)
                users.push_back(user);
        Line(connection, "user list " + std::to_string(users.size()));
        return {{connection, Frame(ReplyName(name, 0), "{\"users\":" + Players(users) + "}")}};
    }
    if (name == N::kEventInvite)
    {
        std::string text, socket;
        if (!TextMember(&record, "text", text) || !TextMember(&record, "socketId", socket))
            return Refuse(connection, name + ": no text or socket id"), std::vector<Outgoing>{};
        // The id is compared as text, so one that is not a number simply matches no connection.
        // The frame carries the sender's socket id, not the target's, so the receiver can tell who
        // invited it.
        for (const auto& [other, user] : m_Users)
            if (std::to_string(other) == socket && other != connection)
            {
                Line(connection, "invite " + socket);
                return {{other, Frame(N::kEventInvitation, "{\"text\":" + Quoted(text) + ",\"socketId\":" + Quoted(std::to_string(connection)) + "}")}};
            }
        Refuse(connection, name + ": no such socket " + socket);
        return {};
    }
    Refuse(connection, "unknown event " + name);
    return {};
}

// The code must be free among all rooms in m_Rooms because a join by code looks a room up by it
// alone. The sender stays alone in the room, not started, until Join adds a second player.
std::vector<Outgoing> GameProtocol::CreateRoom(uint64_t connection, const rapidjson::Value& data, const std::string& reply)
{
    std::string key;
    Key parts;
    Player player;
    if (!TextMember(&data, "roomKey", key) || !ReadKey(key, parts))
        return Refuse(connection, std::string(N::kEventCreateRoom) + ": malformed room key " + key), std::vector<Outgoing>{};
    if (!PlayerOf(connection, data, player))
        return Refuse(connection, std::string(N::kEventCreateRoom) + ": no player"), std::vector<Outgoing>{};
    if (RoomOf(key) || RoomWith(connection))
        return Refuse(connection, std::string(N::kEventCreateRoom) + ": a room already"), std::vector<Outgoing>{};
    for (const auto& [other, room] : m_Rooms)
        if (room.code == parts.code)
            return Refuse(connection, std::string(N::kEventCreateRoom) + ": the code is taken"), std::vector<Outgoing>{};
    Room& room = m_Rooms[key];
    room.key = key;
    room.code = parts.code;
    room.players.push_back(player);
    Line(connection, "room " + key);
    return {{connection, Frame(reply, "{\"players\":" + Players({player.json}) + "}")}};
}

// A valid request ends in one of two ways: the sender waits and gets one frame, or it is paired
// and three frames go out, the sender's reply first, then the match start to the waiter and to the
// sender.
std::vector<Outgoing> GameProtocol::QuickMatch(uint64_t connection, const rapidjson::Value& data)
{
    std::string key;
    Key parts;
    Player player;
    const std::string reply = ReplyName(N::kEventQuickMatch, 0);
    if (!TextMember(&data, "roomKey", key) || !ReadKey(key, parts))
        return Refuse(connection, std::string(N::kEventQuickMatch) + ": malformed room key " + key), std::vector<Outgoing>{};
    if (!PlayerOf(connection, data, player))
        return Refuse(connection, std::string(N::kEventQuickMatch) + ": no player"), std::vector<Outgoing>{};
    if (m_Practice && (!m_QuickWaiting || m_Quick.players[0].connection == connection))
    {
        // Nobody else waits: the practice opponent takes the match, under the player's key.
        m_QuickWaiting = false;
        // The practice opponent is set as the waiting player, so the code falls past the next test
        // and takes the ordinary pairing path. If the sender itself had been waiting, its old
        // entry is replaced.
        m_Quick = Room{key, parts.code, {{kPracticeConnection, m_Users[kPracticeConnection]}}, false};
        m_QuickWaiting = true;
        Line(connection, "quick with practice");
    }
    // A waiter who asks again is not paired with itself: its new key and record replace the old
    // ones.
    if (!m_QuickWaiting || m_Quick.players[0].connection == connection)
    {
        m_Quick = Room{key, parts.code, {player}, false};
        m_QuickWaiting = true;
        Line(connection, "quick wait " + key);
        return {{connection, Frame(reply, "{\"players\":" + Players({player.json}) + "}")}};
    }
    // Paired: the waiting player's key decides the match for both.
    Room room = m_Quick;
    m_QuickWaiting = false;
    room.players.push_back(player);
    room.started = true;
    m_Rooms[room.key] = room;
    Line(connection, "quick pair " + room.key);
    const std::string players = Players({room.players[0].json, room.players[1].json});
    const std::string start = Frame(N::kEventMatchStartKeyed, "{\"roomKey\":" + Quoted(room.key) + ",\"players\":" + players + "}");
    return {{connection, Frame(reply, "{\"players\":" + players + "}")}, {room.players[0].connection, start}, {connection, start}};
}

// A null room means the lookup found none. Unlike a refusal, a missing or full room is answered
// with a frame, so the client learns of it. keyed chooses the event name for the log and the form
// of the match start.
std::vector<Outgoing> GameProtocol::Join(uint64_t connection, Room* room, const rapidjson::Value& data, bool keyed)
{
    const char* event = keyed ? N::kEventJoinByCode : N::kEventJoinRoom;
    Player player;
    if (!PlayerOf(connection, data, player))
        return Refuse(connection, std::string(event) + ": no player"), std::vector<Outgoing>{};
    if (room == nullptr)
    {
        Line(connection, std::string(event) + ": room gone");
        return {{connection, Frame(N::kEventRoomGone, "")}};
    }
    if (room->started || room->players.size() >= static_cast<size_t>(N::kRoomPlayers) || room->players[0].connection == connection)
    {
        Line(connection, std::string(event) + ": room full");
        return {{connection, Frame(N::kEventRoomFull, "")}};
    }
    room->players.push_back(player);
    room->started = true;
    Line(connection, "match start " + room->key);
    const std::string players = Players({room->players[0].json, room->players[1].json});
    // A joiner by code sent no room key, and its later match events must name one, so this form
    // carries it.
    const std::string start = keyed ? Frame(N::kEventMatchStartKeyed, "{\"roomKey\":" + Quoted(room->key) + ",\"players\":" + players + "}")
                                    : Frame(N::kEventMatchStart, "{\"players\":" + players + "}");
    return {{room->players[0].connection, start}, {connection, start}};
}

// extra is ready JSON that starts with a comma, or is empty. Example: connection 1 sending count 3
// gives the other player {"socketId":"1","count":3}.
std::vector<Outgoing> GameProtocol::Relay(uint64_t connection, const rapidjson::Value& data, const char* event, const std::string& extra)
{
    std::string key;
    Room* room = TextMember(&data, "roomKey", key) ? RoomOf(key) : nullptr;
    // Comparing the two pointers checks that the sender is in the room it named, not merely that
    // such a room is running.
    if (room == nullptr || !room->started || RoomWith(connection) != room)
        return Refuse(connection, std::string(event) + ": not in a running match " + key), std::vector<Outgoing>{};
    std::vector<Outgoing> out;
    for (const Player& player : room->players)
        if (player.connection != connection)
            out.push_back({player.connection, Frame(event, "{\"socketId\":" + Quoted(std::to_string(connection)) + extra + "}")});
    Line(connection, std::string(event) + extra);
    return out;
}

std::vector<Outgoing> GameProtocol::Leaderboard(uint64_t connection, const rapidjson::Value& data, const std::string& event)
{
    int mode = 0;
    if (!IntMember(&data, "mode", mode) || mode < 0 || mode > 3)
        return Refuse(connection, std::string(N::kEventLeaderboard) + ": no mode 0 to 3"), std::vector<Outgoing>{};
    std::vector<rapidjson::Document> records;
    for (const auto& [id, json] : m_Profiles)
    {
        records.emplace_back();
        records.back().Parse(json.c_str());
    }
    const std::string track = "track" + std::to_string(mode);
    // Ties keep the order of m_Profiles, which is by user id, so equal players do not swap places
    // between calls. Example for mode 1: level 7 in 200 seconds comes before level 5 in 60, and
    // that before level 5 in 90.
    std::stable_sort(records.begin(), records.end(), [&](const rapidjson::Document& a, const rapidjson::Document& b) {
        if (mode == 3)
            return IntAt(a, "onlineStats", "matchPoints") > IntAt(b, "onlineStats", "matchPoints");
        const int levelA = IntAt(a, track.c_str(), "level"), levelB = IntAt(b, track.c_str(), "level");
        if (levelA != levelB)
            return levelA > levelB;
        return IntAt(a, track.c_str(), "totalSeconds") < IntAt(b, track.c_str(), "totalSeconds");
    });
    std::vector<std::string> entries;
    for (const rapidjson::Document& record : records)
        entries.push_back(Print(record));
    Line(connection, "ranking " + std::to_string(mode) + " " + std::to_string(entries.size()));
    // The rankings' replies by mode; the top list's as its event's only reply.
    const std::string reply = event == N::kEventLeaderboard ? ReplyName(event, mode + 1) : ReplyName(event, 0);
    return {{connection, Frame(reply, "{\"entries\":" + Players(entries) + "}")}};
}

// Profiles and chat outlive the connection; the user entry, the quick-match place and the room do
// not. A running match ends for both players. The frames and the log line are made before the
// erase, because room points into the map.
std::vector<Outgoing> GameProtocol::OnClose(uint64_t connection)
{
    m_Users.erase(connection);
    if (m_QuickWaiting && m_Quick.players[0].connection == connection)
        m_QuickWaiting = false;
    std::vector<Outgoing> out;
    Room* room = RoomWith(connection);
    if (room == nullptr)
        return out;
    if (room->started)
        for (const Player& player : room->players)
            if (player.connection != connection)
                out.push_back({player.connection, Frame(N::kEventOpponentLeft, "{\"socketId\":" + Quoted(std::to_string(connection)) +
                                                                                    ",\"roomKey\":" + Quoted(room->key) + "}")});
    Line(connection, "gone from " + room->key);
    m_Rooms.erase(room->key);
    return out;
}
} // namespace OnlineTestServer
