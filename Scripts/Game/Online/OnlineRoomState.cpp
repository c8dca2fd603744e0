/*
 * Answers questions about the current room from its key, and builds, clears and registers the
 * state around it. Nothing parsed is kept: a reader splits roomKey afresh on each call and then
 * checks its own part, so a replaced key takes effect at once and one bad field does not spoil the
 * readers of the others. The state is static and carries no lock, so callers stay on the main
 * thread. Object references go into their fields through Collector::StoreReference, not by plain
 * assignment.
 */
#include "Scripts/Game/Online/OnlineRoomState.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Online/OnlineSession.h"

#include <array>
#include <string_view>

namespace Game
{
using Tarnix::Collector;

namespace
{
// The prefix word is part 0, so the creator id is part 1 and the room code part 5.
constexpr int32_t kKeyParts = 6;
constexpr int32_t kCodeDigits = 6;

// The key's six parts as UTF-16 views, or false when the key is absent, is not split into
// exactly six parts by its underscores, or does not begin with the room prefix.
bool SplitKey(std::array<std::u16string_view, kKeyParts>& parts)
{
    Tarnix::String* key = OnlineRoomState::roomKey;
    if (key == nullptr)
        return false;
    const std::u16string_view text(key->GetChars(), static_cast<size_t>(key->GetLength()));
    size_t start = 0;
    for (int32_t i = 0; i < kKeyParts; ++i)
    {
        const size_t end = text.find(u'_', start);
        // The first five parts must end at an underscore and the sixth must not: a key of five
        // parts fails at i = 4, one of seven at i = 5.
        if ((end == std::u16string_view::npos) != (i == kKeyParts - 1))
            return false;
        parts[static_cast<size_t>(i)] = text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        // After the sixth part end is npos and the sum wraps to 0, but the loop is over by then.
        start = end + 1;
    }
    const std::string_view prefix(GameNames::kRoomPrefix);
    // The prefix constant ends with the underscore that the split has consumed: a prefix of five
    // characters needs a first part of four.
    if (parts[0].size() + 1 != prefix.size())
        return false;
    for (size_t i = 0; i < parts[0].size(); ++i)
        if (parts[0][i] != static_cast<char16_t>(prefix[i]))
            return false;
    return true;
}

bool AllDigits(std::u16string_view part)
{
    // Without this test the loop would accept an empty part, as in a key with two underscores in a
    // row.
    if (part.empty())
        return false;
    for (char16_t c : part)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The part as a whole number within [low, high], else -1 (long digit runs never overflow).
int32_t NumberIn(std::u16string_view part, int32_t low, int32_t high)
{
    if (!AllDigits(part))
        return -1;
    int32_t value = 0;
    for (char16_t c : part)
    {
        value = value * 10 + (c - u'0');
        // Checked after each digit, so the value is at most high before the next multiplication.
        // With high 50, 99999999999 ends at its second digit, where 99 exceeds 50.
        if (value > high)
            return -1;
    }
    // The lower bound waits for the last digit, since 28 passes through 2 on its way.
    return value >= low ? value : -1;
}

Tarnix::String* TextOf(std::u16string_view part)
{
    return Tarnix::String::NewUtf16(part.data(), static_cast<int32_t>(part.size()));
}
} // namespace

Tarnix::String* OnlineRoomState::GetCreatorId()
{
    std::array<std::u16string_view, kKeyParts> parts;
    return SplitKey(parts) ? TextOf(parts[1]) : Tarnix::String::Empty();
}

int32_t OnlineRoomState::GetMonsterCount()
{
    std::array<std::u16string_view, kKeyParts> parts;
    return SplitKey(parts) ? NumberIn(parts[2], kMinMonsters, kMaxMonsters) : -1;
}

int32_t OnlineRoomState::GetStakeLevel()
{
    std::array<std::u16string_view, kKeyParts> parts;
    return SplitKey(parts) ? NumberIn(parts[3], 0, 2) : -1;
}

Tarnix::String* OnlineRoomState::GetRoomCode()
{
    std::array<std::u16string_view, kKeyParts> parts;
    // The code stays text so that leading zeros survive: 000000 is a valid code.
    if (!SplitKey(parts) || parts[5].size() != kCodeDigits || !AllDigits(parts[5]))
        return Tarnix::String::Empty();
    return TextOf(parts[5]);
}

Tarnix::String* OnlineRoomState::MakeRoomCode()
{
    char16_t digits[kCodeDigits];
    // Range leaves out its upper bound for whole numbers, hence digits 0 to 8 and 9 to the sixth
    // power, 531441, possible codes.
    for (char16_t& digit : digits)
        digit = static_cast<char16_t>(u'0' + TrelmEngine::Random::Range(0, 9));
    return Tarnix::String::NewUtf16(digits, kCodeDigits);
}

PlayerInfo* OnlineRoomState::MakePlayerInfo()
{
    // The fields are read at this moment: a later change of profile or connection needs a new
    // record.
    auto* info = static_cast<PlayerInfo*>(PlayerInfo::StaticClass()->NewObject());
    AppData* profile = AppData::get_Current();
    Collector::StoreReference(&info->id, profile->userId);
    Collector::StoreReference(&info->name, profile->userName);
    Collector::StoreReference(&info->country, profile->countryCode);
    Collector::StoreReference(&info->socketId, OnlineSession::get_ConnectionId());
    return info;
}

void OnlineRoomState::Reset()
{
    joined = false;
    roomStatus = 0;
    Collector::StoreReference(&roomKey, Tarnix::String::Empty());
    Collector::StoreReference(&joinCode, Tarnix::String::Empty());
    Collector::StoreReference(&winnerSocketId, Tarnix::String::Empty());
    // Cleared in place, so whoever holds this list sees it empty too; before the first room there
    // may be no list.
    if (players != nullptr)
        players->Clear();
}

Tarnix::List<Tarnix::String*>* OnlineRoomState::GetInvited()
{
    if (invited == nullptr)
        Collector::StoreReference(&invited, Tarnix::List<Tarnix::String*>::New());
    return invited;
}

void RegisterOnlineRoomState(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    namespace RH = TrelmEngine::RegistrationHelpers;
    using GameNames::kNamespace;
    using Self = OnlineRoomState;
    ClassBuilder<PlayerInfo>(game, kNamespace, "PlayerInfo", RH::kSerializableRecord)
        .Field("id", &PlayerInfo::id)
        .Field("name", &PlayerInfo::name)
        .Field("country", &PlayerInfo::country)
        .Field("socketId", &PlayerInfo::socketId);
    Tarnix::List<PlayerInfo*>::StaticClass();
    Tarnix::List<Tarnix::String*>::StaticClass();
    ClassBuilder<Self>(game, kNamespace, "OnlineRoomState", RH::kStaticClass)
        .StaticField("joined", &Self::joined)
        .StaticField("roomStatus", &Self::roomStatus)
        .StaticField("roomKey", &Self::roomKey)
        .StaticField("joinCode", &Self::joinCode)
        .StaticField("winnerSocketId", &Self::winnerSocketId)
        .StaticField("players", &Self::players)
        .StaticField("invited", &Self::invited)
        .Method("IsInRoom", &Self::IsInRoom)
        .Method("IsMatchRunning", &Self::IsMatchRunning)
        .Method("GetCreatorId", &Self::GetCreatorId)
        .Method("GetMonsterCount", &Self::GetMonsterCount)
        .Method("GetStakeLevel", &Self::GetStakeLevel)
        .Method("GetRoomCode", &Self::GetRoomCode)
        .Method("MakeRoomCode", &Self::MakeRoomCode)
        .Method("MakePlayerInfo", &Self::MakePlayerInfo)
        .Method("Reset", &Self::Reset);
}
} // namespace Game
