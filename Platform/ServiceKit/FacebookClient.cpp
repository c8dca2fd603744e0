/*
 * Answers the social calls as the profile scripts them. A request writes its record, works out its
 * result from a copy of the profile, and hands the callback to the pump instead of calling it
 * directly. What initialisation and logins change is kept in one process-wide state laid over the
 * profile. Graph requests look at the login state at the time of the call, so a login has to come
 * first unless the profile starts logged in.
 */
#include "Platform/ServiceKit/FacebookClient.h"

#include "Platform/ServiceKit/ServiceClientsProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"

#include <optional>

namespace ServiceKit
{
namespace
{
constexpr char kFacebookService[] = "Facebook";

// What the calls changed over the profile's starting state.
struct FacebookState
{
    // Empty until FacebookInit's answer is delivered. While empty, each query reads the profile's
    // value, so a profile set later still shows through.
    std::optional<bool> initialised;
    std::optional<bool> loggedIn;
    std::string userId;
};

FacebookState& FacebookClientState()
{
    static FacebookState state;
    return state;
}

// The callback and the result are moved into the posted closure, so neither depends on the
// caller's locals. An empty callback is accepted and tested only on delivery.
template<class Result>
void DeliverFacebookResult(std::function<void(const Result&)> onResult, Result result)
{
    PostServiceAnswer([onResult = std::move(onResult), result = std::move(result)] {
        if (onResult)
            onResult(result);
    });
}

// Cancelling sets only the flag and an error only the text; a finished share leaves both at their
// defaults, which is how a callback tells success.
FacebookShareResult ShareAnswer()
{
    const FacebookProfile profile = GetServiceClientsProfile().facebook;
    FacebookShareResult result;
    result.cancelled = profile.share == FacebookOutcome::kCancelled;
    if (profile.share == FacebookOutcome::kError)
        result.error = profile.error;
    return result;
}
} // namespace

bool FacebookIsInitialized()
{
    return FacebookClientState().initialised.value_or(GetServiceClientsProfile().facebook.initialised);
}

void FacebookInit(std::function<void()> onInitialised)
{
    RecordServiceCall(kFacebookService, "init");
    PostServiceAnswer([onInitialised = std::move(onInitialised)] {
        // Set on delivery and before the callback, so FacebookIsInitialized() is already true
        // inside it.
        FacebookClientState().initialised = true;
        if (onInitialised)
            onInitialised();
    });
}

void FacebookActivateApp()
{
    RecordServiceCall(kFacebookService, "activateApp");
}

bool FacebookIsLoggedIn()
{
    return FacebookClientState().loggedIn.value_or(GetServiceClientsProfile().facebook.loggedIn);
}

void FacebookLogIn(const std::vector<std::string>& readPermissions, std::function<void(const FacebookLoginResult&)> onResult)
{
    std::string permissions;
    for (const std::string& permission : readPermissions)
        permissions += (permissions.empty() ? "" : ",") + permission;
    RecordServiceCall(kFacebookService, "logIn", permissions);
    const FacebookProfile profile = GetServiceClientsProfile().facebook;
    FacebookLoginResult result;
    result.cancelled = profile.login == FacebookOutcome::kCancelled;
    if (profile.login == FacebookOutcome::kError)
        result.error = profile.error;
    if (profile.login == FacebookOutcome::kDone)
    {
        result.userId = profile.userId;
        // The login counts from the call itself, not from the delivery, so a graph request made
        // straight afterwards is answered as logged in. A cancelled or failed login leaves an
        // earlier one in place.
        FacebookClientState().loggedIn = true;
        FacebookClientState().userId = profile.userId;
    }
    DeliverFacebookResult(std::move(onResult), std::move(result));
}

void FacebookGraphRequest(const std::string& query, const std::string& method, std::function<void(const FacebookGraphResult&)> onResult)
{
    RecordServiceCall(kFacebookService, "graph", method + " " + query);
    const FacebookProfile profile = GetServiceClientsProfile().facebook;
    FacebookGraphResult result;
    auto answer = profile.graph.find(query);
    // The login test comes first, so even a scripted query gets "not logged in" when logged out.
    // Answers are found by the exact query text; the method is only recorded.
    if (!FacebookIsLoggedIn())
        result.error = "not logged in";
    else if (answer == profile.graph.end())
        result.error = "no answer for the query";
    else
        result.rawText = answer->second;
    DeliverFacebookResult(std::move(onResult), std::move(result));
}

void FacebookShareLink(const std::string& url, const std::string& title, const std::string& description,
                       std::function<void(const FacebookShareResult&)> onResult)
{
    RecordServiceCall(kFacebookService, "shareLink", url + " title=" + title + " description=" + description);
    DeliverFacebookResult(std::move(onResult), ShareAnswer());
}

void FacebookFeedShare(const FacebookFeed& feed, std::function<void(const FacebookShareResult&)> onResult)
{
    RecordServiceCall(kFacebookService, "feedShare",
                      "to=" + feed.recipient + " link=" + feed.link + " name=" + feed.linkName + " caption=" + feed.linkCaption +
                          " description=" + feed.linkDescription + " picture=" + feed.picture);
    DeliverFacebookResult(std::move(onResult), ShareAnswer());
}

void ResetFacebookClient()
{
    // With the optionals empty again, both state queries go back to the profile.
    FacebookClientState() = FacebookState{};
}
} // namespace ServiceKit
