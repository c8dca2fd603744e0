// Friends and other players: each batch delivers its clear, its profiles in order, their photos
// as they come and, after its own last photo, its one trigger (each batch counts its own photos).
#include "PlatformDependent/iPhonePlayer/GameCenterBackEnd.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/GameKit/GKLocalPlayer.h"
#include "Platform/GameKit/GKPlayer.h"
#include "Platform/UIKit/UIImage.h"
#include "PlatformDependent/iPhonePlayer/GameCenterDelivery.h"
#include "PlatformDependent/iPhonePlayer/GameCenterTextures.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <algorithm>
#include <memory>

namespace GameCenter
{
namespace
{
// The script record GcUserProfileData.
struct UserProfileRecord
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    int32_t isFriend;
    ScriptingObjectPtr image;
};
// The record is passed by address, so its layout counts: with 8-byte pointers the two strings take
// offsets 0 and 8, isFriend 16, then come 4 bytes of padding, and image sits at 24, which makes
// 32.
static_assert(sizeof(UserProfileRecord) == 32);

typedef std::function<void()> Completion;
typedef std::function<bool(GKPlayer*)> FriendTest;

// The players a handler gave, kept for the main thread.
struct Players
{
    // Retains each player, balanced by the release in the destructor, so the pointers stay valid
    // after the handler's own vector is gone. Pass it on by shared_ptr: a plain copy would not
    // retain, yet would release again.
    explicit Players(const std::vector<GKPlayer*>& players)
    {
        for (GKPlayer* player : players)
        {
            player->retain();
            list.push_back(player);
        }
    }
    ~Players()
    {
        for (GKPlayer* player : list)
            player->release();
    }
    std::vector<GKPlayer*> list;
};

// Shared by the photo callbacks of one ProcessUsers call and kept alive by them. Photos may come
// in any order, so the count, not the index, tells the last: with total 3 the third arrival
// completes the batch, even if it is index 0.
struct Batch
{
    bool friends;
    int32_t total;
    int32_t photos = 0;
    Completion completion;
};

// An absent text becomes null, while a present but empty one becomes an empty script string.
ScriptingStringPtr TextOrNull(const std::optional<std::string>& text) { return text ? Scripting::NewString(text->c_str()) : nullptr; }

bool LocalPlayerHasNewerFriends()
{
    GKLocalPlayer* local = GKLocalPlayer::localPlayer();
    return local != nullptr && local->respondsToSelector("loadFriendPlayersWithCompletionHandler:");
}

// processUsers:withCondition:userCallback:isFriendCallback:
void ProcessUsers(const std::shared_ptr<Players>& players, bool friends, Completion completion, const FriendTest& isFriend)
{
    const int32_t count = static_cast<int32_t>(players->list.size());
    InvokeGameCenterPlatform(friends ? "ClearFriends" : "ClearUsers", count);
    // The completion moves into the batch because photo callbacks may need it after this function
    // returns; isFriend is used only inside the loop, so a reference is enough for it.
    auto batch = std::make_shared<Batch>(Batch{friends, count, 0, std::move(completion)});
    for (int32_t i = 0; i < count; ++i)
    {
        GKPlayer* player = players->list[static_cast<size_t>(i)];
        UserProfileRecord record{TextOrNull(player->alias()),
                                 player->playerID().empty() ? nullptr : Scripting::NewString(player->playerID().c_str()),
                                 isFriend(player) ? 1 : 0, CreatePlaceholderUserImage()};
        InvokeGameCenterPlatform(friends ? "SetFriends" : "SetUser", &record, i);
        // loadUserPhotoAsyncAndTriggerCallbackWhenNeeded:withCondition:index:totalSize:userCallback:
        player->loadPhotoForSize(0, [batch, i](UIImage* photo, NSError* error) {
            NSStrong<UIImage> image(photo);
            NSStrong<NSError> failure(error);
            RunGameCenterStep([batch, i, image, failure] {
                // The captured index puts a late photo on its own profile. A photo is counted
                // after its delivery, so the completion follows the last image.
                InvokeGameCenterPlatform(batch->friends ? "SetFriendImage" : "SetUserImage", ImageFromPhotoResult(image.get(), failure.get()), i);
                if (++batch->photos == batch->total)
                    batch->completion();
            });
        });
    }
    // With no players no photo callback will come to finish the batch, so it is finished here;
    // LoadFriends can get here with an empty list.
    if (count == 0)
        batch->completion();
}

// processNonFriendUsersUsingNewAPI:userCallback:withFriends: the local player's friends' IDs as a
// sorted set, searched by bisection (byte-wise, a prefix first).
void ProcessNonFriendUsersUsingNewAPI(const std::shared_ptr<Players>& players, Completion completion, const std::vector<GKPlayer*>& friendPlayers)
{
    auto ids = std::make_shared<std::vector<std::string>>();
    for (GKPlayer* player : friendPlayers)
        if (!player->playerID().empty())
            ids->push_back(player->playerID());
    // unique removes only neighbouring duplicates and binary_search needs sorted input, so the
    // sort comes first: { G3, G1, G3 } becomes { G1, G3 }.
    std::sort(ids->begin(), ids->end());
    ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
    ProcessUsers(players, false, std::move(completion),
                 [ids](GKPlayer* player) { return !player->playerID().empty() && std::binary_search(ids->begin(), ids->end(), player->playerID()); });
}

// loadUserIds:withCondition:userCallback:
void LoadUserIds(const std::vector<std::string>& identifiers, bool friends, Completion completion)
{
    if (identifiers.empty())
    {
        completion();
        return;
    }
    if (!HasGKPlayer())
        return;
    GKPlayer::loadPlayersForIdentifiers(identifiers, [friends, completion](const std::vector<GKPlayer*>& loaded, NSError* error) {
        auto players = std::make_shared<Players>(loaded);
        const bool failed = error != nullptr;
        RunGameCenterStep([players, failed, friends, completion] {
            // An error discards any players that came with it, and the request then completes
            // without a clear or a profile. Friend loads mark everyone 1. For other users the flag
            // comes from a second request for the friend list where the local player offers it,
            // with the players held across both requests, or else from each player's own isFriend.
            if (players->list.empty() || failed)
                completion();
            else if (friends)
                ProcessUsers(players, true, completion, [](GKPlayer*) { return true; });
            else if (LocalPlayerHasNewerFriends())
                GKLocalPlayer::localPlayer()->loadFriendPlayersWithCompletionHandler([players, completion](const std::vector<GKPlayer*>& friendList, NSError*) {
                    auto friendPlayers = std::make_shared<Players>(friendList);
                    RunGameCenterStep([players, completion, friendPlayers] { ProcessNonFriendUsersUsingNewAPI(players, completion, friendPlayers->list); });
                });
            else
                ProcessUsers(players, false, completion, [](GKPlayer* player) { return player->isFriend(); });
        });
    });
}
} // namespace

void GcLocalUser::LoadFriends(ScriptingObjectPtr callback)
{
    if (!m_Available)
        return;
    CallbackPin pin = PinCallback(callback);
    // The pin travels inside the completion along both paths below to the trigger. The 1 is fixed:
    // an empty or failed load is answered the same way as a full one.
    Completion completion = [pin] { QueueGameCenterCallback("TriggerFriendsCallbackWrapper", pin, 1); };
    GKLocalPlayer* local = GKLocalPlayer::localPlayer();
    if (LocalPlayerHasNewerFriends())
    {
        // The error is not looked at: a failure is an empty list.
        local->loadFriendPlayersWithCompletionHandler([completion](const std::vector<GKPlayer*>& friends, NSError*) {
            auto players = std::make_shared<Players>(friends);
            RunGameCenterStep([players, completion] { ProcessUsers(players, true, completion, [](GKPlayer*) { return true; }); });
        });
        return;
    }
    // The older way takes two requests: first the friends' IDs, then their profiles through
    // LoadUserIds, where an empty ID list goes straight to the answer.
    local->loadFriendsWithCompletionHandler([completion](const std::vector<std::string>& identifiers, NSError*) {
        RunGameCenterStep([identifiers, completion] { LoadUserIds(identifiers, true, completion); });
    });
}

void GcLocalUser::LoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback)
{
    CallbackPin pin = PinCallback(callback);
    LoadUserIds(ManagedStringArrayToNSArray(userIDs), false, [pin] { QueueGameCenterCallback("TriggerUsersCallbackWrapper", pin); });
}
} // namespace GameCenter
