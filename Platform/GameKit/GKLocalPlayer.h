#pragma once
// The local player of the GameKit stand-in, as the profile (GameKitProfile.h) describes it.
// Setting the authenticate handler records "GameKit authenticate" and runs the handler on the
// completion thread: signed in or refused at once, or first with the sign-in view (a view
// controller; presenting it records "GameKit present sign-in", and the player then counts as
// signed in: the view is dismissed on the main thread and the handler runs again). Main thread
// for the calls; completions on the "GameKit" thread.

#include "Platform/UIKit/UIViewController.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GKPlayer;
class NSError;
class UIImage;

class GKLocalPlayer : public NSObject
{
public:
    typedef std::function<void(UIViewController* signInView, NSError* error)> AuthenticateHandler;
    typedef std::function<void(UIImage* photo, NSError* error)> PhotoHandler;

    // The one local player (null while the framework is not loaded).
    static GKLocalPlayer* localPlayer();

    void setAuthenticateHandler(AuthenticateHandler handler);
    // Until a sign-in: false, no alias, "" and false.
    bool isAuthenticated() const;
    // Empty when the profile gives no alias.
    std::optional<std::string> alias() const;
    std::string playerID() const;
    bool isUnderage() const;
    // The profile's photo, or the error it fails with (a photo load with no photo file gives
    // neither).
    void loadPhotoForSize(long size, PhotoHandler handler);

    // The friends: players (the newer GameKit) or their IDs (the older), as the profile's
    // "friendsAPI" chooses, which respondsToSelector tells. The players are the handler's for the
    // call.
    void loadFriendPlayersWithCompletionHandler(std::function<void(const std::vector<GKPlayer*>& players, NSError* error)> handler);
    void loadFriendsWithCompletionHandler(std::function<void(const std::vector<std::string>& identifiers, NSError* error)> handler);
    bool respondsToSelector(std::string_view selector) const override;

    // --- Host side (tests) ---
    // Forgets the sign-in and the handler.
    static void hostReset();

private:
    friend class GKSignInViewController;
    void RunHandler(bool afterSignInView);

    // The handler and the identity are set on the completion thread and read on the main one.
    mutable std::mutex m_Lock;
    AuthenticateHandler m_Handler;
    bool m_Authenticated = false;
    std::optional<std::string> m_Alias;
    std::string m_PlayerID;
    bool m_Underage = false;
};
