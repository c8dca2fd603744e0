#pragma once
// Game.GameCenterCaller, the behaviour of the game-center kit scene: the game's Game Center calls
// in their order. In its Start it signs the local user in; once signed in it turns the default
// achievement banner on, reports the achievement complete (100) and the score, and opens the
// leaderboard of all time. A refused sign-in reports nothing. Each step, and each change of the
// player's focus, prints one line.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <cstdint>

namespace Tarnix
{
class String;
}

namespace Game
{
class GameCenterCaller : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(GameCenterCaller, TrelmEngine::MonoBehaviour)
public:
    void Start();
    // The sign-in's answer.
    void OnSignedIn(bool success);
    void OnReported(bool success);
    // The player's focus, which the Game Center views take while they are up.
    void OnApplicationFocus(bool focused);

    Tarnix::String* achievementID;
    Tarnix::String* leaderboardID;
    int32_t score;
};

void RegisterGameCenterCaller(Tarnix::Image* game);
} // namespace Game
