#pragma once
// The GameKit stand-in's state: who the local player is and how signing in goes, the reported
// achievements, the leaderboards and their scores, and per call a delay or a failure. Tests set
// it through SetGameKitProfile; player runs read it from the "gamekit" section of the scripted
// answers (ServiceKit, boot option service-answers=<file>; README.md gives the format). Reports
// change it: what is reported is what the next load answers. Any thread (one lock).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class GameKitSignIn
{
    kSignedIn,  // the first handler call reports the player signed in
    kRefused,   // it reports the sign-in error
    kViewFirst, // it brings the sign-in view; the next call reports signed in
};

struct GameKitLocalPlayer
{
    GameKitSignIn signIn = GameKitSignIn::kSignedIn;
    std::string error = "The requested operation could not be completed because local player has not been authenticated.";
    std::optional<std::string> alias; // no alias: absent
    std::string playerID;
    bool underage = false;
    std::string photo; // a PNG file; empty: no photo
    bool photoFails = false;
};

// Another player (or the local one, by its ID): what loads by ID, friends lists and leaderboards
// answer.
struct GameKitPlayer
{
    std::string playerID;
    std::optional<std::string> alias;
    bool isFriend = false;
    std::string photo; // a PNG file; empty: no photo
    bool photoFails = false;
};

struct GameKitDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    long maximumPoints = 0;
    std::string image; // a PNG file; empty: no image
    bool imageFails = false;
};

struct GameKitAchievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool showsCompletionBanner = false;
};

struct GameKitScore
{
    std::string playerID;
    int64_t value = 0;
    long rank = 0;
    double date = 0.0; // seconds since 1970
};

struct GameKitLeaderboard
{
    std::string identifier;
    std::string title;
    std::vector<GameKitScore> scores; // best first
};

// A call's completion: after delaySeconds on the completion thread, with error when not empty.
struct GameKitCallAnswer
{
    double delaySeconds = 0.0;
    std::string error;
};

struct GameKitProfile
{
    GameKitLocalPlayer localPlayer;
    // "players" (the newer GameKit: loadFriendPlayersWithCompletionHandler) or "identifiers"
    // (the older: loadFriendsWithCompletionHandler and isFriend).
    bool friendPlayersAPI = true;
    std::vector<GameKitPlayer> players;
    std::vector<GameKitAchievement> achievements;
    std::vector<GameKitDescription> descriptions;
    std::vector<GameKitLeaderboard> leaderboards;
    std::map<std::string, GameKitCallAnswer, std::less<>> calls; // by the call's record name
};

// The profile of the JSON text; false with the reason (a wrong type, an unknown sign-in, a
// value out of range). Bounded by the answers file's own limits.
bool ParseGameKitProfile(std::string_view json, GameKitProfile& profile, std::string& error);

// The stand-in is enabled (the framework loads) while a profile is set.
void SetGameKitProfile(const GameKitProfile& profile);
void ClearGameKitProfile();
bool HasGameKitProfile();
// A copy of the profile (empty when none is set).
GameKitProfile GetGameKitProfile();
// Changes the profile under its lock (nothing when none is set).
template<class Change>
void ChangeGameKitProfile(Change change);
// The profile of the scripted answers' "gamekit" section, set when there is one; false with the
// reason when the section does not parse (nothing is set then).
bool LoadGameKitProfileFromAnswers(std::string& error);
// The answer a call takes (none: at once, without error).
GameKitCallAnswer GameKitAnswerFor(std::string_view call);

namespace GameKitDetail
{
// The profile under its lock; null when none is set.
struct ProfileAccess
{
    ProfileAccess();
    ~ProfileAccess();
    ProfileAccess(const ProfileAccess&) = delete;
    ProfileAccess& operator=(const ProfileAccess&) = delete;
    GameKitProfile* profile;
};
} // namespace GameKitDetail

template<class Change>
void ChangeGameKitProfile(Change change)
{
    GameKitDetail::ProfileAccess access;
    if (access.profile != nullptr)
        change(*access.profile);
}
