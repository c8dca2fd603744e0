#pragma once
// Scores of the GameKit stand-in. A report is recorded ("GameKit reportScore <leaderboard>
// <value>") and, once its completion runs without a failure, becomes the local player's score on
// that leaderboard in the profile (a better one only; ranks follow the values, highest first).
// Handlers run on the "GameKit" completion thread. Main thread for the calls.

#include "Platform/Foundation/NSObject.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class NSError;
struct GameKitScore;

class GKScore : public NSObject
{
public:
    typedef std::function<void(NSError* error)> ReportHandler;

    // A new score (one reference), value 0, of the local player.
    static GKScore* initWithLeaderboardIdentifier(const char* identifier);

    const std::string& leaderboardIdentifier() const { return m_LeaderboardIdentifier; }
    int64_t value() const { return m_Value; }
    void setValue(int64_t value) { m_Value = value; }
    // The player's ID (the local player's for a new score) and the rank (0 until loaded).
    const std::string& playerID() const { return m_PlayerID; }
    long rank() const { return m_Rank; }
    // The value as text, and the date (seconds since 1970; 0 for a score made here).
    std::string formattedValue() const { return std::to_string(m_Value); }
    double date() const { return m_Date; }

    static void reportScores(const std::vector<GKScore*>& scores, ReportHandler handler);

    // A loaded score (one reference) of the board at that rank (leaderboard loads).
    static GKScore* hostMake(const std::string& leaderboard, const GameKitScore& entry, long rank);

private:
    friend class GKLeaderboard;
    std::string m_LeaderboardIdentifier;
    int64_t m_Value = 0;
    std::string m_PlayerID;
    long m_Rank = 0;
    double m_Date = 0.0;
};
