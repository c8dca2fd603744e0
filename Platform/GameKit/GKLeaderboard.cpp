/*
 * Filters, ranks and cuts the scores of one profile board for a leaderboard object. The setters
 * store what is wanted; loadScoresWithCompletionHandler then queues a completion that reads those
 * settings, walks the board once and stores the local player's score, count and title before
 * calling the handler. m_Lock guards the fields shared by callers and the completion, and is not
 * held while the scores are built or the handler runs.
 */
#include "Platform/GameKit/GKLeaderboard.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/GameKit/GKLocalPlayer.h"
#include "Platform/GameKit/GKPlayer.h"
#include "Platform/GameKit/GKScore.h"
#include "Platform/GameKit/GameKitCompletions.h"
#include "Platform/GameKit/GameKitProfile.h"

#include <algorithm>

GKLeaderboard* GKLeaderboard::init()
{
    return new GKLeaderboard();
}

GKLeaderboard* GKLeaderboard::initWithPlayers(const std::vector<GKPlayer*>& players)
{
    GKLeaderboard* board = new GKLeaderboard();
    // Kept apart from the ID list so that an empty list of players matches nobody instead of
    // everybody.
    board->m_ForPlayers = true;
    for (const GKPlayer* player : players)
        if (player != nullptr)
            board->m_PlayerIDs.push_back(player->playerID());
    return board;
}

GKLeaderboard::~GKLeaderboard()
{
    if (m_LocalPlayerScore != nullptr)
        m_LocalPlayerScore->release();
}

std::string GKLeaderboard::identifier() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Identifier;
}
void GKLeaderboard::setIdentifier(const std::string& identifier)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Identifier = identifier;
}
GKLeaderboardPlayerScope GKLeaderboard::playerScope() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_PlayerScope;
}
void GKLeaderboard::setPlayerScope(GKLeaderboardPlayerScope scope)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_PlayerScope = scope;
}
GKLeaderboardTimeScope GKLeaderboard::timeScope() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_TimeScope;
}
void GKLeaderboard::setTimeScope(GKLeaderboardTimeScope scope)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_TimeScope = scope;
}
NSRange GKLeaderboard::range() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Range;
}
void GKLeaderboard::setRange(NSRange range)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Range = range;
}
bool GKLeaderboard::isLoading() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Loading;
}
GKScore* GKLeaderboard::localPlayerScore() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // The pointer is borrowed: the next load's completion releases the score, so a caller that
    // needs it longer must retain it.
    return m_LocalPlayerScore;
}
uint32_t GKLeaderboard::maxRange() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_MaxRange;
}
std::string GKLeaderboard::title() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Title;
}

void GKLeaderboard::loadScoresWithCompletionHandler(LoadHandler handler)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Set before the completion is queued; set later, it could overwrite the false that a
        // quick completion has already stored.
        m_Loading = true;
    }
    NSStrong<GKLeaderboard> self(this);
    RunGameKitCompletion("loadScores", [self, handler = std::move(handler)](const std::string& failure) {
        GKLeaderboard* board = self.get();
        // One copy of the profile serves the whole load, so the scores, friends and title belong
        // together.
        const GameKitProfile profile = GetGameKitProfile();
        GKLocalPlayer* local = GKLocalPlayer::localPlayer();
        const std::string localID = local != nullptr ? local->playerID() : std::string();
        std::vector<GKScore*> scores;
        GKScore* localScore = nullptr;
        uint32_t count = 0;
        std::string title;
        NSError* error = failure.empty() ? nullptr : new NSError(failure);
        // The settings are taken when the completion runs, so a change made after the call but
        // before this point still applies.
        std::unique_lock<std::mutex> guard(board->m_Lock);
        const std::string identifier = board->m_Identifier;
        const NSRange range = board->m_Range;
        const bool forPlayers = board->m_ForPlayers;
        const std::vector<std::string> playerIDs = board->m_PlayerIDs;
        const GKLeaderboardPlayerScope playerScope = board->m_PlayerScope;
        guard.unlock();
        auto found = std::find_if(profile.leaderboards.begin(), profile.leaderboards.end(), [&](const GameKitLeaderboard& entry) { return entry.identifier == identifier; });
        auto counts = [&](const std::string& playerID) {
            // A player list overrides the player scope, and the local player is not added to it.
            if (forPlayers)
                return std::find(playerIDs.begin(), playerIDs.end(), playerID) != playerIDs.end();
            // Scope numbers other than FriendsOnly let every score through.
            if (playerScope != GKLeaderboardPlayerScope::FriendsOnly || playerID == localID)
                return true;
            return std::any_of(profile.players.begin(), profile.players.end(), [&](const GameKitPlayer& player) { return player.playerID == playerID && player.isFriend; });
        };
        // An unknown board is not an error: the handler gets no scores, the count is 0 and the
        // title is empty.
        if (error == nullptr && found != profile.leaderboards.end())
        {
            title = found->title;
            for (const GameKitScore& entry : found->scores)
            {
                if (!counts(entry.playerID))
                    continue;
                // Ranks count the scores that pass the filter: if the second of three entries is
                // dropped, the third gets rank 2.
                ++count;
                GKScore* score = GKScore::hostMake(identifier, entry, long(count));
                if (entry.playerID == localID && localScore == nullptr)
                {
                    // A second reference for the leaderboard, taken before the range check so that
                    // the local score is kept even when its rank is outside the range.
                    score->retain();
                    localScore = score;
                }
                // A range of location 11 and length 5 keeps ranks 11 to 15: 15 - 11 = 4 passes, 16
                // - 11 = 5 does not. The first test keeps the subtraction from going below zero.
                if (count >= range.location && count - range.location < range.length)
                    scores.push_back(score);
                else
                    score->release();
            }
        }
        guard.lock();
        if (board->m_LocalPlayerScore != nullptr)
            board->m_LocalPlayerScore->release();
        board->m_LocalPlayerScore = error == nullptr ? localScore : nullptr;
        // A failed load clears the local score but leaves the count and title of the previous
        // load.
        if (error == nullptr)
        {
            board->m_MaxRange = count;
            board->m_Title = title;
        }
        else if (localScore != nullptr)
            localScore->release();
        board->m_Loading = false;
        // The handler may call the accessors, which take this same non-recursive lock, so it must
        // be free by then.
        guard.unlock();
        if (handler)
            handler(scores, error);
        for (GKScore* score : scores)
            score->release();
        if (error != nullptr)
            error->release();
    });
}
