#pragma once
// The online records read from and written to the event server as JSON (one member per field,
// the field's own name; GameNames.h names the events). A record read from the server is
// outside data: its lists may be absent and its texts null.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Game
{
class PlayerInfo;

// A chat line: kind 0 text (sticker index -1), 1 sticker, 4 notice.
class ChatMessage : public Tarnix::Object
{
    TARNIX_CLASS(ChatMessage, Tarnix::Object)
public:
    static constexpr int32_t kText = 0;
    static constexpr int32_t kSticker = 1;
    static constexpr int32_t kNotice = 4;

    Tarnix::String* senderId;
    Tarnix::String* senderName;
    Tarnix::String* text;
    int32_t stickerIndex;
    int32_t kind;
    Tarnix::String* country;
};

class ChatHistory : public Tarnix::Object
{
    TARNIX_CLASS(ChatHistory, Tarnix::Object)
public:
    Tarnix::List<ChatMessage*>* messages;
};

// A room's players: the reply to a created room or a quick match, and the first match start.
class RoomPlayers : public Tarnix::Object
{
    TARNIX_CLASS(RoomPlayers, Tarnix::Object)
public:
    Tarnix::List<PlayerInfo*>* players;
};

// The second match start: the room's key, then its players.
class KeyedRoomPlayers : public Tarnix::Object
{
    TARNIX_CLASS(KeyedRoomPlayers, Tarnix::Object)
public:
    Tarnix::String* roomKey;
    Tarnix::List<PlayerInfo*>* players;
};

// A player's result as the server relays it: the socket id of the player who sent it.
class PlayerResult : public Tarnix::Object
{
    TARNIX_CLASS(PlayerResult, Tarnix::Object)
public:
    Tarnix::String* socketId;
};

// The opponent left a running match (the second of the two own-win events).
class PlayerLeft : public Tarnix::Object
{
    TARNIX_CLASS(PlayerLeft, Tarnix::Object)
public:
    Tarnix::String* socketId;
    Tarnix::String* roomKey;
};

class PlayerUpdate : public Tarnix::Object
{
    TARNIX_CLASS(PlayerUpdate, Tarnix::Object)
public:
    Tarnix::String* socketId;
    int32_t count;
};

class QuickMessage : public Tarnix::Object
{
    TARNIX_CLASS(QuickMessage, Tarnix::Object)
public:
    Tarnix::String* socketId;
    int32_t index;
};

// The payloads the client sends.
class RoomKeyPayload : public Tarnix::Object
{
    TARNIX_CLASS(RoomKeyPayload, Tarnix::Object)
public:
    static RoomKeyPayload* Current();
    Tarnix::String* roomKey;
};

class CreateRoomPayload : public Tarnix::Object
{
    TARNIX_CLASS(CreateRoomPayload, Tarnix::Object)
public:
    // The stored key, the own player, two players.
    static CreateRoomPayload* Current();
    Tarnix::String* roomKey;
    PlayerInfo* player;
    int32_t playerCount;
};

class JoinCodePayload : public Tarnix::Object
{
    TARNIX_CLASS(JoinCodePayload, Tarnix::Object)
public:
    // The typed code, the own player, two players.
    static JoinCodePayload* Current();
    Tarnix::String* roomCode;
    PlayerInfo* player;
    int32_t playerCount;
};

class CountPayload : public Tarnix::Object
{
    TARNIX_CLASS(CountPayload, Tarnix::Object)
public:
    Tarnix::String* roomKey;
    int32_t count;
};

class QuickMessagePayload : public Tarnix::Object
{
    TARNIX_CLASS(QuickMessagePayload, Tarnix::Object)
public:
    Tarnix::String* roomKey;
    int32_t index;
};

class InvitePayload : public Tarnix::Object
{
    TARNIX_CLASS(InvitePayload, Tarnix::Object)
public:
    Tarnix::String* text;
    Tarnix::String* socketId;
};

class UserListRequest : public Tarnix::Object
{
    TARNIX_CLASS(UserListRequest, Tarnix::Object)
public:
    Tarnix::String* userId;
};

// The user list: the records InviteRow shows (id, name, country, socket id).
class UserListReply : public Tarnix::Object
{
    TARNIX_CLASS(UserListReply, Tarnix::Object)
public:
    Tarnix::List<PlayerInfo*>* users;
};

class RoomListReply : public Tarnix::Object
{
    TARNIX_CLASS(RoomListReply, Tarnix::Object)
public:
    Tarnix::List<Tarnix::String*>* rooms;
};

void RegisterOnlineRecords(Tarnix::Image* game);
} // namespace Game
