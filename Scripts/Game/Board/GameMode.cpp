/*
 * Registers the script classes GameMode, PlayState and LevelConfig with the game image and creates
 * LevelConfig records. GameMode and PlayState hold their values in static fields, so every caller
 * shares one mode and one state. The member names given as strings are separate from the C++
 * names, so renaming a member in C++ leaves its registered name as it was.
 */
#include "Scripts/Game/Board/GameMode.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
LevelConfig* LevelConfig::New(int32_t level, int32_t monsterCount, int32_t freeTopRows)
{
    auto* config = static_cast<LevelConfig*>(StaticClass()->NewObject());
    // The values are stored as given, with no range check, so a caller must pass ones that fit the
    // board.
    config->level = level;
    config->monsterCount = monsterCount;
    config->freeTopRows = freeTopRows;
    return config;
}

void RegisterGameMode(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    namespace RH = TrelmEngine::RegistrationHelpers;
    using GameNames::kNamespace;
    ClassBuilder<GameMode>(game, kNamespace, "GameMode", RH::kStaticClass)
        .StaticField("mode", &GameMode::mode)
        .Method("SetMode0", &GameMode::SetMode0)
        .Method("SetMode1", &GameMode::SetMode1)
        .Method("SetMode2", &GameMode::SetMode2)
        .Method("SetMode3", &GameMode::SetMode3)
        .Method("IsMode0", &GameMode::IsMode0)
        .Method("IsMode1", &GameMode::IsMode1)
        .Method("IsMode2", &GameMode::IsMode2)
        .Method("IsMode3", &GameMode::IsMode3);
    ClassBuilder<PlayState>(game, kNamespace, "PlayState", RH::kStaticClass)
        .StaticField("state", &PlayState::state);
    ClassBuilder<LevelConfig>(game, kNamespace, "LevelConfig", RH::kSerializableRecord)
        .Field("level", &LevelConfig::level)
        .Field("monsterCount", &LevelConfig::monsterCount)
        .Field("freeTopRows", &LevelConfig::freeTopRows);
}
} // namespace Game
