/*
 * Changes the profile kept in the saved root, and the setters, adders and reset each end by
 * writing the save. They work on the object get_Current fetches from the root, and the text
 * setters and track adders share two helpers that take a member pointer for the field to touch.
 * CompleteRecords fills in missing nested records and the skin list, which the other methods then
 * use without a null check. SendProfile changes nothing and hands the profile to the online
 * session.
 */
#include "Scripts/Game/Shell/AppData.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Shell/SaveData.h"

namespace Game
{
using Tarnix::Collector;

namespace
{
void AddTrackResult(TrackProgress* AppData::*track, TrackProgress* result)
{
    // Checked before the stored track is touched, so a null result raises with nothing changed or
    // saved.
    if (result == nullptr)
        Tarnix::Raise(nullptr);
    TrackProgress* stored = AppData::get_Current()->*track;
    // The level is replaced while score and seconds add up. A stored level of 3 and score of 100
    // with a result of level 5 and score 40 become level 6 and score 140.
    stored->level = WrappingAdd(result->level, 1);
    stored->totalScore = WrappingAdd(stored->totalScore, result->totalScore);
    stored->totalSeconds = WrappingAdd(stored->totalSeconds, result->totalSeconds);
    SaveData::Save();
}

void SetText(Tarnix::String* AppData::*field, Tarnix::String* value)
{
    AppData* data = AppData::get_Current();
    // A reference field is written through the collector, unlike the plain bool in
    // SetProfileOption. A null value is stored as it comes.
    Collector::StoreReference(&(data->*field), value);
    SaveData::Save();
}
} // namespace

AppData* AppData::NewEmpty()
{
    AppData* data = NewRecord<AppData>();
    CompleteRecords(data);
    return data;
}

// Fills only what is null, so it suits a new profile as well as a partly filled one: values
// already there are kept, and a second run changes nothing.
void AppData::CompleteRecords(AppData* data)
{
    // Loops over the addresses of the fields, so a new record lands in the profile itself and not
    // in a copy of the pointer.
    for (TrackProgress** track : {&data->track0, &data->track1, &data->track2})
        if (*track == nullptr)
            Collector::StoreReference(track, NewRecord<TrackProgress>());
    if (data->onlineStats == nullptr)
        Collector::StoreReference(&data->onlineStats, NewRecord<OnlineStats>());
    if (data->ownedSkins == nullptr)
        Collector::StoreReference(&data->ownedSkins, Tarnix::List<int32_t>::New());
}

AppData* AppData::get_Current()
{
    return SaveData::Root()->appData;
}

void AppData::SetUserId(Tarnix::String* value)
{
    SetText(&AppData::userId, value);
}

void AppData::SetUserName(Tarnix::String* value)
{
    SetText(&AppData::userName, value);
}

void AppData::SetCountryCode(Tarnix::String* value)
{
    SetText(&AppData::countryCode, value);
}

void AppData::SetLocationName(Tarnix::String* value)
{
    SetText(&AppData::locationName, value);
}

void AppData::SetPushPlayerId(Tarnix::String* value)
{
    SetText(&AppData::pushPlayerId, value);
}

void AppData::SetProfileOption(bool value)
{
    get_Current()->profileOption = value;
    SaveData::Save();
}

void AppData::AddTrack0Result(TrackProgress* result)
{
    AddTrackResult(&AppData::track0, result);
}

void AppData::AddTrack1Result(TrackProgress* result)
{
    AddTrackResult(&AppData::track1, result);
}

void AppData::AddTrack2Result(TrackProgress* result)
{
    AddTrackResult(&AppData::track2, result);
}

void AppData::AddOnlineResult(OnlineStats* result)
{
    if (result == nullptr)
        Tarnix::Raise(nullptr);
    OnlineStats* stats = get_Current()->onlineStats;
    stats->wins = WrappingAdd(stats->wins, result->wins);
    stats->losses = WrappingAdd(stats->losses, result->losses);
    stats->matchPoints = WrappingAdd(stats->matchPoints, result->matchPoints);
    // A result may carry negative match points, but the total stops at zero: 10 with a result of
    // -25 gives -15 and is stored as 0. Wins and losses have no such floor.
    if (stats->matchPoints < 0)
        stats->matchPoints = 0;
    SaveData::Save();
}

// Changes the points balance, which is separate from matchPoints. An amount larger than the
// balance is not refused: 20 points with -50 end at 0, so a caller that spends has to check the
// balance first.
void AppData::AddPoints(int32_t amount)
{
    OnlineStats* stats = get_Current()->onlineStats;
    stats->points = WrappingAdd(stats->points, amount);
    if (stats->points < 0)
        stats->points = 0;
    SaveData::Save();
}

void AppData::AddOwnedSkin(int32_t skin)
{
    // Keeps each skin in the list once, however often it is added; the save runs even when the
    // skin was already owned.
    if (!OwnsSkin(skin))
        get_Current()->ownedSkins->Add(skin);
    SaveData::Save();
}

void AppData::ResetTracks()
{
    AppData* data = get_Current();
    for (TrackProgress* track : {data->track0, data->track1, data->track2})
    {
        // Levels restart at 1 and not at 0, while the totals restart at zero. Online stats and
        // owned skins are left alone.
        track->level = 1;
        track->totalSeconds = 0;
        track->totalScore = 0;
    }
    SaveData::Save();
}

bool AppData::OwnsSkin(int32_t skin)
{
    // IndexOf gives a negative number when the skin is absent, so index 0 still counts as owned.
    return get_Current()->ownedSkins->IndexOf(skin) >= 0;
}

void AppData::SendProfile()
{
    AppData* data = get_Current();
    // Without a user id nothing is sent; a null id and an empty one are treated alike.
    if (data->userId == nullptr || data->userId->GetLength() == 0)
        return;
    // The payload is the live profile object and not a copy made here.
    OnlineSession::Emit(Tarnix::String::New(GameNames::kEventProfile), data, nullptr);
}

void RegisterAppData(Tarnix::Image* game)
{
    namespace RH = TrelmEngine::RegistrationHelpers;
    // Fields are registered under text names of their own, so a new member needs an entry here
    // besides its declaration.
    Tarnix::ClassBuilder<TrackProgress>(game, GameNames::kNamespace, "TrackProgress", RH::kSerializableRecord)
        .Field("level", &TrackProgress::level)
        .Field("totalSeconds", &TrackProgress::totalSeconds)
        .Field("totalScore", &TrackProgress::totalScore);
    Tarnix::ClassBuilder<OnlineStats>(game, GameNames::kNamespace, "OnlineStats", RH::kSerializableRecord)
        .Field("wins", &OnlineStats::wins)
        .Field("losses", &OnlineStats::losses)
        .Field("matchPoints", &OnlineStats::matchPoints)
        .Field("points", &OnlineStats::points);
    Tarnix::ClassBuilder<AppData>(game, GameNames::kNamespace, "AppData", RH::kSerializableRecord)
        .Field("userId", &AppData::userId)
        .Field("userName", &AppData::userName)
        .Field("countryCode", &AppData::countryCode)
        .Field("locationName", &AppData::locationName)
        .Field("pushPlayerId", &AppData::pushPlayerId)
        .Field("profileOption", &AppData::profileOption)
        .Field("track0", &AppData::track0)
        .Field("track1", &AppData::track1)
        .Field("track2", &AppData::track2)
        .Field("onlineStats", &AppData::onlineStats)
        .Field("ownedSkins", &AppData::ownedSkins)
        .Method("get_Current", &AppData::get_Current, RH::kAccessor)
        .Method("SetUserId", &AppData::SetUserId)
        .Method("SetUserName", &AppData::SetUserName)
        .Method("SetCountryCode", &AppData::SetCountryCode)
        .Method("SetLocationName", &AppData::SetLocationName)
        .Method("SetPushPlayerId", &AppData::SetPushPlayerId)
        .Method("SetProfileOption", &AppData::SetProfileOption)
        .Method("AddTrack0Result", &AppData::AddTrack0Result)
        .Method("AddTrack1Result", &AppData::AddTrack1Result)
        .Method("AddTrack2Result", &AppData::AddTrack2Result)
        .Method("AddOnlineResult", &AppData::AddOnlineResult)
        .Method("AddPoints", &AppData::AddPoints)
        .Method("AddOwnedSkin", &AppData::AddOwnedSkin)
        .Method("ResetTracks", &AppData::ResetTracks)
        .Method("OwnsSkin", &AppData::OwnsSkin)
        .Method("SendProfile", &AppData::SendProfile);
}
} // namespace Game
