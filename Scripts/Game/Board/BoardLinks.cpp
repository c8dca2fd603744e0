#include "Scripts/Game/Board/BoardLinks.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/Board/ScoreKeeper.h"
#include "Scripts/Game/GameNames.h"

#include <string>

namespace Game
{
namespace
{
void Log(const std::string& line)
{
    TrelmEngine::Debug::Log(Tarnix::String::New(line.c_str()));
}

// "<what> (mode m, level l, score s)".
std::string GameLine(const char* what)
{
    ScoreKeeper* score = ScoreKeeper::get_Instance();
    return std::string(what) + " (mode " + std::to_string(GameMode::mode) + ", level " + std::to_string(score->level) + ", score " +
           std::to_string(score->total) + ")";
}

// The game's events: the line first, so what a screen logs as it opens follows it.
void Run(const std::function<void()>& entry, const std::string& line)
{
    Log(line);
    if (entry)
        entry();
}

// The banner: the line only while nothing took the entry over.
void RunOrLog(const std::function<void()>& entry, const std::string& line)
{
    if (entry)
        entry();
    else
        Log(line);
}
} // namespace

BoardLinks& GetBoardLinks()
{
    static BoardLinks links;
    return links;
}

void LinkMonsterKilled(bool suppressOnlineReport)
{
    // Appended: GCC 12 warns falsely (-Warray-bounds) on std::string(constant) + text here.
    std::string line = GameNames::kLogBoardPrefix;
    line += GameMode::IsMode3() ? "own monster killed" : "monster killed";
    line += " (mode " + std::to_string(GameMode::mode) + ")";
    if (!GameMode::IsMode3())
        Run(GetBoardLinks().monsterKilled, line);
    else if (!suppressOnlineReport)
        Run(GetBoardLinks().ownMonsterKilled, line);
}

void LinkLevelCleared()
{
    const BoardLinks& links = GetBoardLinks();
    Run(GameMode::IsMode3() ? links.onlineLevelCleared : links.levelCleared, GameLine(GameNames::kLogLevelCleared));
}

void LinkGameOver()
{
    const BoardLinks& links = GetBoardLinks();
    Run(GameMode::IsMode3() ? links.onlineGameOver : links.gameOver, GameLine(GameNames::kLogGameOver));
}

void LinkUpdateBanner()
{
    std::string line = GameNames::kLogBoardPrefix; // appended: see LinkMonsterKilled
    line += "banner (mode " + std::to_string(GameMode::mode) + ")";
    RunOrLog(GetBoardLinks().updateBanner, line);
}
} // namespace Game
