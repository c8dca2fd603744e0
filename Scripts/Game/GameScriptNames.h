#pragma once
// The fixed names the game's scripts, the data builder and the tests share: the demo
// behaviour's class and the scene object it clones.
namespace GameScriptNames
{
inline constexpr char kNamespace[] = "Game";
inline constexpr char kSpawnerClass[] = "Spawner";
// The scene object Game.Spawner clones.
inline constexpr char kSpawnTemplate[] = "Capsule";
}
