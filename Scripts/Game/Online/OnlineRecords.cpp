/*
 * Fills the payloads that describe the current room and registers the online record classes with
 * the runtime. Each Current function makes a new record and copies into it what OnlineRoomState
 * holds at that moment, so the room state has to be set before the call. RegisterOnlineRecords
 * describes the classes field by field, so that code working by name can read and fill them.
 */
#include "Scripts/Game/Online/OnlineRecords.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Shell/AppData.h"

namespace Game
{
using Tarnix::Collector;

// Every call gives a record of its own. If the room key is replaced later, a payload made before
// still refers to the old one. References go in through StoreReference so that the collector
// learns of them.
RoomKeyPayload* RoomKeyPayload::Current()
{
    auto* payload = NewRecord<RoomKeyPayload>();
    Collector::StoreReference(&payload->roomKey, OnlineRoomState::roomKey);
    return payload;
}

// Names the room by its key and adds the local player's info, made anew for this payload. The
// player count is the fixed kRoomPlayers, not the number of players present.
CreateRoomPayload* CreateRoomPayload::Current()
{
    auto* payload = NewRecord<CreateRoomPayload>();
    Collector::StoreReference(&payload->roomKey, OnlineRoomState::roomKey);
    Collector::StoreReference(&payload->player, OnlineRoomState::MakePlayerInfo());
    payload->playerCount = GameNames::kRoomPlayers;
    return payload;
}

// Differs from CreateRoomPayload in how it names the room: it carries the join code in roomCode
// and no room key at all.
JoinCodePayload* JoinCodePayload::Current()
{
    auto* payload = NewRecord<JoinCodePayload>();
    Collector::StoreReference(&payload->roomCode, OnlineRoomState::joinCode);
    Collector::StoreReference(&payload->player, OnlineRoomState::MakePlayerInfo());
    payload->playerCount = GameNames::kRoomPlayers;
    return payload;
}

// The quoted names are what the runtime knows the classes and fields by, while the member pointers
// only say where the data lies. Renaming a C++ member is harmless as long as its string stays;
// changing the string changes what lookups by name find.
void RegisterOnlineRecords(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    namespace RH = TrelmEngine::RegistrationHelpers;
    using GameNames::kNamespace;
    ClassBuilder<ChatMessage>(game, kNamespace, "ChatMessage", RH::kSerializableRecord)
        .Field("senderId", &ChatMessage::senderId)
        .Field("senderName", &ChatMessage::senderName)
        .Field("text", &ChatMessage::text)
        .Field("stickerIndex", &ChatMessage::stickerIndex)
        .Field("kind", &ChatMessage::kind)
        .Field("country", &ChatMessage::country);
    // Called for its effect, with the result dropped: the list class is set up after its element
    // class and before ChatHistory registers its messages field.
    Tarnix::List<ChatMessage*>::StaticClass();
    ClassBuilder<ChatHistory>(game, kNamespace, "ChatHistory", RH::kSerializableRecord).Field("messages", &ChatHistory::messages);
    ClassBuilder<RoomPlayers>(game, kNamespace, "RoomPlayers", RH::kSerializableRecord).Field("players", &RoomPlayers::players);
    ClassBuilder<KeyedRoomPlayers>(game, kNamespace, "KeyedRoomPlayers", RH::kSerializableRecord)
        .Field("roomKey", &KeyedRoomPlayers::roomKey)
        .Field("players", &KeyedRoomPlayers::players);
    ClassBuilder<PlayerResult>(game, kNamespace, "PlayerResult", RH::kSerializableRecord).Field("socketId", &PlayerResult::socketId);
    ClassBuilder<PlayerLeft>(game, kNamespace, "PlayerLeft", RH::kSerializableRecord)
        .Field("socketId", &PlayerLeft::socketId)
        .Field("roomKey", &PlayerLeft::roomKey);
    ClassBuilder<PlayerUpdate>(game, kNamespace, "PlayerUpdate", RH::kSerializableRecord)
        .Field("socketId", &PlayerUpdate::socketId)
        .Field("count", &PlayerUpdate::count);
    ClassBuilder<QuickMessage>(game, kNamespace, "QuickMessage", RH::kSerializableRecord)
        .Field("socketId", &QuickMessage::socketId)
        .Field("index", &QuickMessage::index);
    // Current is registered along with the field, so the payload can also be made through a method
    // lookup by name.
    ClassBuilder<RoomKeyPayload>(game, kNamespace, "RoomKeyPayload", RH::kSerializableRecord)
        .Field("roomKey", &RoomKeyPayload::roomKey)
        .Method("Current", &RoomKeyPayload::Current);
    ClassBuilder<CreateRoomPayload>(game, kNamespace, "CreateRoomPayload", RH::kSerializableRecord)
        .Field("roomKey", &CreateRoomPayload::roomKey)
        .Field("player", &CreateRoomPayload::player)
        .Field("playerCount", &CreateRoomPayload::playerCount)
        .Method("Current", &CreateRoomPayload::Current);
    ClassBuilder<JoinCodePayload>(game, kNamespace, "JoinCodePayload", RH::kSerializableRecord)
        .Field("roomCode", &JoinCodePayload::roomCode)
        .Field("player", &JoinCodePayload::player)
        .Field("playerCount", &JoinCodePayload::playerCount)
        .Method("Current", &JoinCodePayload::Current);
    // Registered with fields only: whoever makes this record sets the room key and the count, as
    // no Current function fills them in from the room state.
    ClassBuilder<CountPayload>(game, kNamespace, "CountPayload", RH::kSerializableRecord)
        .Field("roomKey", &CountPayload::roomKey)
        .Field("count", &CountPayload::count);
    ClassBuilder<QuickMessagePayload>(game, kNamespace, "QuickMessagePayload", RH::kSerializableRecord)
        .Field("roomKey", &QuickMessagePayload::roomKey)
        .Field("index", &QuickMessagePayload::index);
    ClassBuilder<InvitePayload>(game, kNamespace, "InvitePayload", RH::kSerializableRecord)
        .Field("text", &InvitePayload::text)
        .Field("socketId", &InvitePayload::socketId);
    ClassBuilder<UserListRequest>(game, kNamespace, "UserListRequest", RH::kSerializableRecord).Field("userId", &UserListRequest::userId);
    ClassBuilder<UserListReply>(game, kNamespace, "UserListReply", RH::kSerializableRecord).Field("users", &UserListReply::users);
    ClassBuilder<RoomListReply>(game, kNamespace, "RoomListReply", RH::kSerializableRecord).Field("rooms", &RoomListReply::rooms);
}
} // namespace Game
