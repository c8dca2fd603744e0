#include "Scripts/Game/GameScripts.h"

#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Game/Spawner.h"

void RegisterGameScriptImage()
{
    RegisterGameScripts(Tarnix::Image::Create(Tarnix::kGameImageFileName));
}

void RegisterGameScripts(Tarnix::Image* game)
{
    Game::RegisterSpawner(game);
}
