/*
 * Makes score objects and writes reported scores back into the profile's leaderboards. A report
 * first copies what it needs on the caller's thread, then a completion enters the copies through
 * Enter and afterwards calls the handler. A failed completion leaves the leaderboards as they
 * were.
 */
#include "Platform/GameKit/GKScore.h"

#include "Platform/Foundation/NSError.h"
#include "Platform/GameKit/GKLocalPlayer.h"
#include "Platform/GameKit/GameKitCompletions.h"
#include "Platform/GameKit/GameKitProfile.h"
#include "Platform/ServiceKit/ServiceRecorder.h"

#include <algorithm>

namespace
{
// The player's score on the board, kept when better; ranks renumbered from 1 by value.
void Enter(GameKitProfile& profile, const std::string& board, const std::string& playerID, int64_t value)
{
    // A board the profile lacks is added, with the identifier for its title too, so a report to an
    // unknown board still counts.
    auto found = std::find_if(profile.leaderboards.begin(), profile.leaderboards.end(), [&](const GameKitLeaderboard& entry) { return entry.identifier == board; });
    if (found == profile.leaderboards.end())
        found = profile.leaderboards.insert(profile.leaderboards.end(), GameKitLeaderboard{board, board, {}});
    std::vector<GameKitScore>& scores = found->scores;
    auto mine = std::find_if(scores.begin(), scores.end(), [&](const GameKitScore& score) { return score.playerID == playerID; });
    if (mine == scores.end())
        scores.push_back(GameKitScore{playerID, value, 0, 0.0});
    else if (value > mine->value)
        mine->value = value;
    // The sort is stable, so equal values keep their order and a newcomer ranks below those it
    // ties with. Scores 50 and 30 joined by a new 50 get the ranks 1 for the old 50, 2 for the new
    // one and 3 for the 30.
    std::stable_sort(scores.begin(), scores.end(), [](const GameKitScore& a, const GameKitScore& b) { return a.value > b.value; });
    for (size_t i = 0; i < scores.size(); ++i)
        scores[i].rank = long(i + 1);
}
} // namespace

GKScore* GKScore::initWithLeaderboardIdentifier(const char* identifier)
{
    GKScore* score = new GKScore();
    score->m_LeaderboardIdentifier = identifier != nullptr ? identifier : "";
    // Without a loaded framework there is no local player and the ID stays empty.
    if (GKLocalPlayer* local = GKLocalPlayer::localPlayer())
        score->m_PlayerID = local->playerID();
    return score;
}

GKScore* GKScore::hostMake(const std::string& leaderboard, const GameKitScore& entry, long rank)
{
    GKScore* score = new GKScore();
    score->m_LeaderboardIdentifier = leaderboard;
    score->m_PlayerID = entry.playerID;
    score->m_Value = entry.value;
    // The caller's rank is used, not entry.rank.
    score->m_Rank = rank;
    score->m_Date = entry.date;
    return score;
}

void GKScore::reportScores(const std::vector<GKScore*>& scores, ReportHandler handler)
{
    // Plain copies, so the caller may change or release its scores before the completion runs.
    struct Entry
    {
        std::string board, playerID;
        int64_t value;
    };
    std::vector<Entry> reported;
    for (const GKScore* score : scores)
    {
        // Null entries are skipped, neither recorded nor entered.
        if (score == nullptr)
            continue;
        ServiceKit::RecordServiceCall("GameKit", "reportScore", score->m_LeaderboardIdentifier + " " + std::to_string(score->m_Value));
        reported.push_back(Entry{score->m_LeaderboardIdentifier, score->m_PlayerID, score->m_Value});
    }
    RunGameKitCompletion("reportScores", [reported, handler = std::move(handler)](const std::string& failure) {
        // Entered before the handler is called, so a handler that reads the profile finds the new
        // scores. This also happens when there is no handler.
        if (failure.empty())
            ChangeGameKitProfile([&](GameKitProfile& profile) {
                for (const Entry& entry : reported)
                    Enter(profile, entry.board, entry.playerID, entry.value);
            });
        if (!handler)
            return;
        NSError* error = failure.empty() ? nullptr : new NSError(failure);
        handler(error);
        if (error != nullptr)
            error->release();
    });
}
