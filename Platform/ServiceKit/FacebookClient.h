#pragma once
// The social client's stand-in: initialisation, app activation, login with read permissions,
// graph requests and the two share dialogs, answered as the profile says
// (ServiceClientsProfile.h) through the main-thread pump (ServicePump.h). Every call is a record
// ("Facebook <call> ..."). Main thread.

#include <functional>
#include <string>
#include <vector>

namespace ServiceKit
{
struct FacebookLoginResult
{
    bool cancelled = false;
    std::string error;
    // The access token's user id; empty unless logged in.
    std::string userId;
};

struct FacebookGraphResult
{
    std::string rawText;
    std::string error;
};

struct FacebookShareResult
{
    bool cancelled = false;
    std::string error;
};

struct FacebookFeed
{
    std::string recipient;
    std::string link;
    std::string linkName;
    std::string linkCaption;
    std::string linkDescription;
    std::string picture;
};

bool FacebookIsInitialized();
// Initialised when the answer is delivered; then onInitialised (may be empty).
void FacebookInit(std::function<void()> onInitialised);
void FacebookActivateApp();
bool FacebookIsLoggedIn();
void FacebookLogIn(const std::vector<std::string>& readPermissions, std::function<void(const FacebookLoginResult&)> onResult);
void FacebookGraphRequest(const std::string& query, const std::string& method, std::function<void(const FacebookGraphResult&)> onResult);
void FacebookShareLink(const std::string& url, const std::string& title, const std::string& description,
                       std::function<void(const FacebookShareResult&)> onResult);
void FacebookFeedShare(const FacebookFeed& feed, std::function<void(const FacebookShareResult&)> onResult);

void ResetFacebookClient();
} // namespace ServiceKit
