#pragma once
// The player's record inside the saved root: identity, location, push id, one profile option,
// the three single-player tracks, the online statistics with the points balance and the owned
// piece skins. Screens read it through get_Current and change it only through the static
// setters below, each of which saves the whole root at once (a refused write raises
// PreferenceWriteException and leaves the stored text as it was). Main thread.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Game
{
// The script runtime's unchecked int32 addition: a sum past the range wraps.
inline int32_t WrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// A new record of the script class T, every field zero.
template<class T>
T* NewRecord()
{
    return static_cast<T*>(T::StaticClass()->NewObject());
}

class TrackProgress : public Tarnix::Object
{
    TARNIX_CLASS(TrackProgress, Tarnix::Object)
public:
    // The next level to play, 1-based; 131 once all 130 are cleared.
    int32_t level;
    int32_t totalSeconds;
    int32_t totalScore;
};

class OnlineStats : public Tarnix::Object
{
    TARNIX_CLASS(OnlineStats, Tarnix::Object)
public:
    int32_t wins;
    int32_t losses;
    // Never below 0.
    int32_t matchPoints;
    // The points balance; never below 0.
    int32_t points;
};

class AppData : public Tarnix::Object
{
    TARNIX_CLASS(AppData, Tarnix::Object)
public:
    // Null or empty: signed out, which gates every online feature.
    Tarnix::String* userId;
    Tarnix::String* userName;
    Tarnix::String* countryCode;
    Tarnix::String* locationName;
    Tarnix::String* pushPlayerId;
    bool profileOption;
    TrackProgress* track0;
    TrackProgress* track1;
    TrackProgress* track2;
    OnlineStats* onlineStats;
    Tarnix::List<int32_t>* ownedSkins;

    // A record of zeros: three zeroed tracks, zeroed statistics, no skins.
    static AppData* NewEmpty();
    // Every nested record or list the text left out, made anew with zeros.
    static void CompleteRecords(AppData* data);
    // The current root's record; NullReferenceException before SaveData::Load.
    static AppData* get_Current();

    static void SetUserId(Tarnix::String* value);
    static void SetUserName(Tarnix::String* value);
    static void SetCountryCode(Tarnix::String* value);
    static void SetLocationName(Tarnix::String* value);
    static void SetPushPlayerId(Tarnix::String* value);
    static void SetProfileOption(bool value);
    // The track's level becomes the cleared level + 1 (clearing an earlier level again moves the
    // track back); the totals add up.
    static void AddTrack0Result(TrackProgress* result);
    static void AddTrack1Result(TrackProgress* result);
    static void AddTrack2Result(TrackProgress* result);
    // Wins and losses add; match points add and are then clamped at 0.
    static void AddOnlineResult(OnlineStats* result);
    // The balance adds and is then clamped at 0.
    static void AddPoints(int32_t amount);
    // Appended unless owned already; saves either way.
    static void AddOwnedSkin(int32_t skin);
    // Every track back to level 1 with zero totals; statistics, points and skins stay.
    static void ResetTracks();
    static bool OwnsSkin(int32_t skin);

    // Signed in: the whole record as the body of the profile event; signed out: nothing.
    static void SendProfile();
};

void RegisterAppData(Tarnix::Image* game);
} // namespace Game
