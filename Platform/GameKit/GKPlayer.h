#pragma once
// Other players of the GameKit stand-in, as the profile's "players" list gives them (the local
// player is one too, by its ID). Loads by ID answer the profile's players in the order asked (an
// ID it lacks is left out); the older friendship test (isFriend) reads the profile. Handlers run
// on the "GameKit" completion thread. Any thread for the accessors.

#include "Platform/Foundation/NSObject.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class NSError;
class UIImage;

class GKPlayer : public NSObject
{
public:
    typedef std::function<void(const std::vector<GKPlayer*>& players, NSError* error)> LoadHandler;
    typedef std::function<void(UIImage* photo, NSError* error)> PhotoHandler;

    // A new player (one reference) as the profile describes the ID (only the ID when it lacks it).
    static GKPlayer* playerWithID(const std::string& playerID);

    const std::string& playerID() const { return m_PlayerID; }
    // Empty when the profile gives no alias.
    const std::optional<std::string>& alias() const { return m_Alias; }
    bool isFriend() const { return m_Friend; }
    // The profile's photo of the player, or the error it fails with.
    void loadPhotoForSize(long size, PhotoHandler handler);

    // The players are the handler's for the call (it retains what it keeps).
    static void loadPlayersForIdentifiers(const std::vector<std::string>& identifiers, LoadHandler handler);

private:
    std::string m_PlayerID;
    std::optional<std::string> m_Alias;
    bool m_Friend = false;
};

// Runs handler with the PNG file's image (null for none, or one that does not decode) or, when
// fails, with an error of that text; on the caller's thread.
void GameKitAnswerPhoto(const std::string& photo, bool fails, const std::string& failure, const std::function<void(UIImage*, NSError*)>& handler);
