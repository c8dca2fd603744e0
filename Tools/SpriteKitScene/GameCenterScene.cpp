// The game-center kit scene: Game.GameCenterCaller makes the game's Game Center calls through the
// player (sign-in, the default banner, an achievement complete, a score, the leaderboard view of
// all time), which the GameKit stand-in records in the service log of the run's boot options
// (RunGameCenterScene.cmake). One camera over an empty scene; no probes.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameCenterCaller.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

namespace
{
constexpr int kWidth = 64, kHeight = 48;
constexpr KitTexel kBackground = {20, 20, 30, 255};

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", 0.0f, 0.0f, 1.0f, kBackground, kWidth, kHeight);
    TrelmEngine::GameObject* object = builder.AddGameObject("Game Center", Vector3f(0, 0, 0));
    auto* caller = builder.AddScript<Game::GameCenterCaller>(object);
    if (caller == nullptr)
    {
        error = "the Game Center caller cannot be added";
        return false;
    }
    Tarnix::Collector::StoreReference(&caller->achievementID, Tarnix::String::New("first-clear"));
    Tarnix::Collector::StoreReference(&caller->leaderboardID, Tarnix::String::New("high-scores"));
    caller->score = 1234;
    return true;
}

std::vector<KitProbe> Probes() { return {}; }
} // namespace

extern const KitScene kGameCenterScene = {
    "game-center",
    "the game's Game Center calls in the player: sign-in, the default banner, an achievement and a score reported, the leaderboard view",
    120, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
