/*
 * Answers loads of players and photos from the profile, read when the completion runs and not when
 * the load is asked for. Both loads queue a lambda through RunGameKitCompletion, whose failure
 * text decides between an error and an answer. Objects made for a handler are released as soon as
 * it returns, so a handler must retain what it keeps.
 */
#include "Platform/GameKit/GKPlayer.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/GameKit/GameKitCompletions.h"
#include "Platform/GameKit/GameKitProfile.h"
#include "Platform/UIKit/UIImage.h"

void GameKitAnswerPhoto(const std::string& photo, bool fails, const std::string& failure, const std::function<void(UIImage*, NSError*)>& handler)
{
    // The call's own failure text wins over the stock sentence: fails with "offline" reports
    // "offline", fails with "" reports the stock one.
    if (fails || !failure.empty())
    {
        NSError* error = new NSError(failure.empty() ? "The photo could not be loaded." : failure);
        handler(nullptr, error);
        error->release();
        return;
    }
    // The image's one reference is this call's.
    UIImage* image = photo.empty() ? nullptr : UIImage::imageWithContentsOfFile(photo.c_str());
    handler(image, nullptr);
    if (image != nullptr)
        image->release();
}

GKPlayer* GKPlayer::playerWithID(const std::string& playerID)
{
    GKPlayer* player = new GKPlayer();
    player->m_PlayerID = playerID;
    // An ID the profile lacks falls through with no alias and no friendship.
    for (const GameKitPlayer& known : GetGameKitProfile().players)
        if (known.playerID == playerID)
        {
            player->m_Alias = known.alias;
            player->m_Friend = known.isFriend;
        }
    return player;
}

void GKPlayer::loadPhotoForSize(long, PhotoHandler handler)
{
    if (!handler)
        return;
    // Holds the player until the completion has run, since m_PlayerID is read on the other thread.
    NSStrong<GKPlayer> self(this);
    RunGameKitCompletion("loadPhoto", [self, handler = std::move(handler)](const std::string& failure) {
        for (const GameKitPlayer& known : GetGameKitProfile().players)
            if (known.playerID == self->m_PlayerID)
                return GameKitAnswerPhoto(known.photo, known.photoFails, failure, handler);
        // An unknown player gets neither image nor error, unless the call itself fails.
        GameKitAnswerPhoto("", false, failure, handler);
    });
}

void GKPlayer::loadPlayersForIdentifiers(const std::vector<std::string>& identifiers, LoadHandler handler)
{
    if (!handler)
        return;
    RunGameKitCompletion("loadPlayers", [identifiers, handler = std::move(handler)](const std::string& failure) {
        std::vector<GKPlayer*> players;
        NSError* error = failure.empty() ? nullptr : new NSError(failure);
        const GameKitProfile profile = GetGameKitProfile();
        // The order of identifiers rules, and an ID asked for twice gives two players. With an
        // error nothing matches, so the list stays empty.
        for (const std::string& identifier : identifiers)
            for (const GameKitPlayer& known : profile.players)
                if (error == nullptr && known.playerID == identifier)
                {
                    players.push_back(playerWithID(identifier));
                    break;
                }
        handler(players, error);
        for (GKPlayer* player : players)
            player->release();
        if (error != nullptr)
            error->release();
    });
}
