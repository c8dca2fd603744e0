/*
 * Plays the local player's sign-in and answers photo and friend requests from the GameKit profile.
 * Setting the authenticate handler starts RunHandler, whose completion ends in one of three ways:
 * it hands out a sign-in view, refuses, or signs in. Presenting the view leads back to RunHandler
 * with afterSignInView set, which skips the view step. The sign-in state and the handler are
 * shared between threads under m_Lock, and handlers are called without it.
 */
#include "Platform/GameKit/GKLocalPlayer.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/GameKit/GKPlayer.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/GameKitCompletions.h"
#include "Platform/GameKit/GameKitProfile.h"
#include "Platform/ServiceKit/ServicePump.h"
#include "Platform/ServiceKit/ServiceRecorder.h"
#include "Platform/UIKit/UIImage.h"

// The system's sign-in view: presenting it stands for the player signing in, after which the
// view goes (on the main thread) and the handler runs again.
class GKSignInViewController : public UIViewController
{
public:
    // The view holds the player from here to its destructor, so the posted answer can use the raw
    // pointer.
    explicit GKSignInViewController(GKLocalPlayer* player) : m_Player(player) { m_Player->retain(); }

protected:
    ~GKSignInViewController() override { m_Player->release(); }
    void presentationChanged(bool presented) override
    {
        if (!presented)
            return;
        ServiceKit::RecordServiceCall("GameKit", "present", "sign-in");
        NSStrong<GKSignInViewController> self(this);
        ServiceKit::PostServiceAnswer([self] {
            // The view is dismissed first, so the handler's second run is queued after the
            // dismissal was asked for. Passing true matters: with false a view-first profile would
            // hand out another view each time.
            self->dismissViewControllerAnimated(true, nullptr);
            self->m_Player->RunHandler(true);
        });
    }

private:
    GKLocalPlayer* m_Player;
};

namespace
{
GKLocalPlayer* s_LocalPlayer = nullptr;
} // namespace

GKLocalPlayer* GKLocalPlayer::localPlayer()
{
    // Checked on every call, so the answer is null while GameKit is not loaded even if the player
    // object exists.
    if (!GameKitIsLoaded())
        return nullptr;
    if (s_LocalPlayer == nullptr)
        s_LocalPlayer = new GKLocalPlayer();
    return s_LocalPlayer;
}

void GKLocalPlayer::setAuthenticateHandler(AuthenticateHandler handler)
{
    ServiceKit::RecordServiceCall("GameKit", "authenticate");
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Stored before RunHandler, whose completion looks the handler up again instead of
        // carrying it along.
        m_Handler = std::move(handler);
    }
    RunHandler(false);
}

void GKLocalPlayer::RunHandler(bool afterSignInView)
{
    NSStrong<GKLocalPlayer> self(this);
    RunGameKitCompletion("authenticate", [self, afterSignInView](const std::string& failure) {
        GKLocalPlayer* player = self.get();
        const GameKitLocalPlayer profile = GetGameKitProfile().localPlayer;
        AuthenticateHandler handler;
        {
            std::lock_guard<std::mutex> guard(player->m_Lock);
            // Copied out under the lock and called after it, because a handler may call
            // isAuthenticated or set a new handler, and both take the lock.
            handler = player->m_Handler;
        }
        // With no handler set, the completion ends before it touches the sign-in state.
        if (!handler)
            return;
        // A completion failure goes before the view. For a kViewFirst profile without failures,
        // the first run hands out the view and the run after it signs in.
        if (profile.signIn == GameKitSignIn::kViewFirst && !afterSignInView && failure.empty())
        {
            GKSignInViewController* view = new GKSignInViewController(player);
            handler(view, nullptr);
            // Drops the creating reference; whoever presents or keeps the view must hold its own.
            view->release();
            return;
        }
        if (profile.signIn == GameKitSignIn::kRefused || !failure.empty())
        {
            // The completion's failure text is preferred; the profile's error is used when the
            // refusal comes from the profile alone.
            const std::string text = failure.empty() ? profile.error : failure;
            {
                std::lock_guard<std::mutex> guard(player->m_Lock);
                // Only the flag is cleared; alias, player ID and age flag keep the values of the
                // last sign-in.
                player->m_Authenticated = false;
            }
            ServiceKit::RecordServiceCall("GameKit", "sign-in", "refused " + text);
            NSError* error = new NSError(text);
            handler(nullptr, error);
            error->release();
            return;
        }
        {
            // The fields change together under one lock and before the handler runs, so a handler
            // told of success can read them at once.
            std::lock_guard<std::mutex> guard(player->m_Lock);
            player->m_Authenticated = true;
            player->m_Alias = profile.alias;
            player->m_PlayerID = profile.playerID;
            player->m_Underage = profile.underage;
        }
        ServiceKit::RecordServiceCall("GameKit", "sign-in", "signed-in " + profile.playerID);
        handler(nullptr, nullptr);
    });
}

bool GKLocalPlayer::isAuthenticated() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Authenticated;
}

std::optional<std::string> GKLocalPlayer::alias() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Alias;
}

std::string GKLocalPlayer::playerID() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_PlayerID;
}

bool GKLocalPlayer::isUnderage() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Underage;
}

// The size is ignored: the photo comes as the file holds it.
void GKLocalPlayer::loadPhotoForSize(long, PhotoHandler handler)
{
    if (!handler)
        return;
    RunGameKitCompletion("loadPhoto", [handler = std::move(handler)](const std::string& failure) {
        const GameKitLocalPlayer profile = GetGameKitProfile().localPlayer;
        if (!failure.empty() || profile.photoFails)
        {
            // The fixed text stands in when the profile asks for a failure and the completion
            // reports none.
            NSError* error = new NSError(failure.empty() ? "The player's photo could not be loaded." : failure);
            handler(nullptr, error);
            error->release();
            return;
        }
        // The image's one reference is this call's (null for no photo, or one that does not decode).
        UIImage* photo = profile.photo.empty() ? nullptr : UIImage::imageWithContentsOfFile(profile.photo.c_str());
        handler(photo, nullptr);
        if (photo != nullptr)
            photo->release();
    });
}

bool GKLocalPlayer::respondsToSelector(std::string_view selector) const
{
    // The profile picks which friend call is advertised: with friendPlayersAPI set the first
    // selector answers true and the second false, otherwise the reverse. The two methods
    // themselves do not check it.
    const bool players = GetGameKitProfile().friendPlayersAPI;
    if (selector == "loadFriendPlayersWithCompletionHandler:")
        return players;
    if (selector == "loadFriendsWithCompletionHandler:")
        return !players;
    return NSObject::respondsToSelector(selector);
}

void GKLocalPlayer::loadFriendPlayersWithCompletionHandler(std::function<void(const std::vector<GKPlayer*>&, NSError*)> handler)
{
    if (!handler)
        return;
    // Both friend loads run under the name "loadFriends", so a completion setting for that name
    // covers either one.
    RunGameKitCompletion("loadFriends", [handler = std::move(handler)](const std::string& failure) {
        std::vector<GKPlayer*> friends;
        NSError* error = failure.empty() ? nullptr : new NSError(failure);
        if (error == nullptr)
            for (const GameKitPlayer& player : GetGameKitProfile().players)
                if (player.isFriend)
                    friends.push_back(GKPlayer::playerWithID(player.playerID));
        // The players are released after the call, so the handler must retain those it keeps.
        handler(friends, error);
        for (GKPlayer* player : friends)
            player->release();
        if (error != nullptr)
            error->release();
    });
}

void GKLocalPlayer::loadFriendsWithCompletionHandler(std::function<void(const std::vector<std::string>&, NSError*)> handler)
{
    if (!handler)
        return;
    RunGameKitCompletion("loadFriends", [handler = std::move(handler)](const std::string& failure) {
        std::vector<std::string> friends;
        NSError* error = failure.empty() ? nullptr : new NSError(failure);
        if (error == nullptr)
            for (const GameKitPlayer& player : GetGameKitProfile().players)
                if (player.isFriend)
                    friends.push_back(player.playerID);
        handler(friends, error);
        if (error != nullptr)
            error->release();
    });
}

// Puts the player back to signed out without deleting the object, so pointers from localPlayer()
// stay valid. A completion that looks for the handler after this finds none and stops.
void GKLocalPlayer::hostReset()
{
    if (s_LocalPlayer == nullptr)
        return;
    std::lock_guard<std::mutex> guard(s_LocalPlayer->m_Lock);
    s_LocalPlayer->m_Handler = nullptr;
    s_LocalPlayer->m_Authenticated = false;
    s_LocalPlayer->m_Alias.reset();
    s_LocalPlayer->m_PlayerID.clear();
    s_LocalPlayer->m_Underage = false;
}
