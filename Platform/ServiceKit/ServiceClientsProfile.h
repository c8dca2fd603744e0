#pragma once
// How the outside clients' stand-ins answer (the mobile ads network, the engine maker's ads
// client, the social client, the push client). The defaults: every ad loads, shows at once and
// closes (a rewarded one watched to the end), the engine ads client is ready and finishes its
// shows, the social client is neither initialised nor logged in and a login is cancelled, the
// push ids are fixed test texts. Tests set a profile; player runs read the sections "mobileads",
// "engineads", "facebook" and "push" of the scripted answers (README.md gives the format). Any
// thread (one lock).

#include <map>
#include <string>

namespace ServiceKit
{
struct MobileAdsProfile
{
    // Ad unit id -> the error message its loads fail with.
    std::map<std::string, std::string, std::less<>> loadErrors;
    // Ad unit id -> the error message a show of its rewarded ad fails with.
    std::map<std::string, std::string, std::less<>> showErrors;
    // A shown rewarded ad is watched to the end (reward earned, then closed); else closed early.
    bool rewardedWatched = true;
};

struct EngineAdsProfile
{
    bool ready = true;
    // What each show answers: 0 failed, 1 skipped, 2 finished (any other value is passed on).
    int showResult = 2;
};

enum class FacebookOutcome
{
    kCancelled,
    kDone, // logged in, or the share posted
    kError,
};

struct FacebookProfile
{
    bool initialised = false;
    bool loggedIn = false;
    FacebookOutcome login = FacebookOutcome::kCancelled;
    std::string userId = "test-facebook-user";
    FacebookOutcome share = FacebookOutcome::kCancelled;
    // The error text of a login or share answered kError.
    std::string error = "The operation could not be completed";
    // Graph query -> the raw text it answers; a query not listed answers an error.
    std::map<std::string, std::string, std::less<>> graph;
};

struct PushProfile
{
    std::string playerId = "test-push-player";
    std::string pushToken = "test-push-token";
};

struct ServiceClientsProfile
{
    MobileAdsProfile mobileAds;
    EngineAdsProfile engineAds;
    FacebookProfile facebook;
    PushProfile push;
};

void SetServiceClientsProfile(const ServiceClientsProfile& profile);
ServiceClientsProfile GetServiceClientsProfile();
// The profile back to the defaults, and every client's state (made ads, initialisation,
// handlers) forgotten.
void ResetServiceClients();

// Reads the four sections of the scripted answers over the defaults; false with the member that
// is of the wrong type or unknown (the profile then unchanged).
bool LoadServiceClientsFromAnswers(std::string& error);
// The same from sections' texts (an empty text: the section is absent).
bool ParseServiceClientsProfile(const std::string& mobileAds, const std::string& engineAds, const std::string& facebook,
                                const std::string& push, ServiceClientsProfile& profile, std::string& error);
} // namespace ServiceKit
