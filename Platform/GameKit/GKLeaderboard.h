#pragma once
// Leaderboards of the GameKit stand-in: a load answers the profile's scores of the identifier's
// board, best first, those of the given players only (initWithPlayers) or of the local player
// and its friends (the friends-only player scope), the ranks of the range (1-based, both ends in); the local
// player's score, the number of scores the filter leaves (maxRange) and the title come with it.
// The time scope is kept but every score counts (the profile has no dates to sort by). The
// handler runs on the "GameKit" completion thread; the results are readable once it runs.

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSRange.h"
#include "Platform/GameKit/GKLeaderboardScopes.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class GKPlayer;
class GKScore;
class NSError;

class GKLeaderboard : public NSObject
{
public:
    typedef std::function<void(const std::vector<GKScore*>& scores, NSError* error)> LoadHandler;

    // New leaderboards (one reference): of every player, or of those players' IDs.
    static GKLeaderboard* init();
    static GKLeaderboard* initWithPlayers(const std::vector<GKPlayer*>& players);

    std::string identifier() const;
    void setIdentifier(const std::string& identifier);
    GKLeaderboardPlayerScope playerScope() const;
    void setPlayerScope(GKLeaderboardPlayerScope scope);
    GKLeaderboardTimeScope timeScope() const;
    void setTimeScope(GKLeaderboardTimeScope scope);
    NSRange range() const;
    void setRange(NSRange range);

    // The scores are the handler's for the call (it retains what it keeps).
    void loadScoresWithCompletionHandler(LoadHandler handler);
    bool isLoading() const;
    // After a load: the local player's score (null when it has none; held by the leaderboard),
    // the filtered count and the board's title.
    GKScore* localPlayerScore() const;
    uint32_t maxRange() const;
    std::string title() const;

protected:
    ~GKLeaderboard() override;

private:
    mutable std::mutex m_Lock;
    std::string m_Identifier;
    bool m_ForPlayers = false;
    std::vector<std::string> m_PlayerIDs;
    GKLeaderboardPlayerScope m_PlayerScope = GKLeaderboardPlayerScope::Global;
    GKLeaderboardTimeScope m_TimeScope = GKLeaderboardTimeScope::AllTime;
    NSRange m_Range{ 1, 10 };
    bool m_Loading = false;
    GKScore* m_LocalPlayerScore = nullptr;
    uint32_t m_MaxRange = 0;
    std::string m_Title;
};
