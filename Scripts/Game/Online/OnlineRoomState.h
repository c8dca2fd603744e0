#pragma once
// The room being formed for an online match, kept for the whole process: flags, the room key
// with its readers, the players of the server's last room reply and the ids invited from this
// device. A room key comes from the server and other players: every reader answers -1 or an
// empty text for a key that is not of the room format (the prefix of GameNames.h, then creator
// id, monsters 5 to 50, stake 0 to 2, player count and a six-digit room code, separated by
// underscores) and never raises. Main thread.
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
class PlayerInfo : public Tarnix::Object
{
    TARNIX_CLASS(PlayerInfo, Tarnix::Object)
public:
    Tarnix::String* id;
    Tarnix::String* name;
    Tarnix::String* country;
    Tarnix::String* socketId;
};

class OnlineRoomState : public Tarnix::Object
{
    TARNIX_CLASS(OnlineRoomState, Tarnix::Object)
public:
    static constexpr int32_t kMinMonsters = 5;
    static constexpr int32_t kMaxMonsters = 50;

    static bool IsInRoom() { return roomStatus == 1; }
    static bool IsMatchRunning() { return roomStatus == 2; }
    // Part 1 of the key; empty for a key not of the room format.
    static Tarnix::String* GetCreatorId();
    // Part 2 as a whole number from 5 to 50, else -1.
    static int32_t GetMonsterCount();
    // Part 3 as 0, 1 or 2, else -1 (also without a key).
    static int32_t GetStakeLevel();
    // Part 5 when it is six decimal digits, else empty (also without a key).
    static Tarnix::String* GetRoomCode();
    // Six digits, each drawn from 0 to 8 by the engine's generator.
    static Tarnix::String* MakeRoomCode();
    // The saved profile's id, name and country with the session's socket id.
    static PlayerInfo* MakePlayerInfo();
    // Everything back to no room; the invited ids stay.
    static void Reset();
    static Tarnix::List<Tarnix::String*>* GetInvited();

    static inline bool joined = false;
    static inline int32_t roomStatus = 0;
    static inline Tarnix::String* roomKey = nullptr;
    static inline Tarnix::String* joinCode = nullptr;
    static inline Tarnix::String* winnerSocketId = nullptr;
    static inline Tarnix::List<PlayerInfo*>* players = nullptr;
    static inline Tarnix::List<Tarnix::String*>* invited = nullptr;
};

void RegisterOnlineRoomState(Tarnix::Image* game);
} // namespace Game
