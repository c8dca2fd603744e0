#pragma once
// The fixed names the game's scripts, the data builder and the tests share: the demo
// behaviour's class, the scene object it clones, the milestone scene's mesh rewriter, the
// board scene's painter, the sprite-switch kit scene's switcher and the game mixer's exposed
// volume.
namespace GameScriptNames
{
inline constexpr char kNamespace[] = "Game";
inline constexpr char kSpawnerClass[] = "Spawner";
// The scene object Game.Spawner clones.
inline constexpr char kSpawnTemplate[] = "Capsule";
inline constexpr char kMeshRewriterClass[] = "MeshRewriter";
inline constexpr char kBoardPainterClass[] = "BoardPainter";
// The sprite-switch kit scene's behaviour.
inline constexpr char kSpriteSwitcherClass[] = "SpriteSwitcher";
// The game mixer's exposed parameter the volume slider sets: a linear gain 0..1 on the master
// group, 1 by default.
inline constexpr char kVolumeParameter[] = "GameVolume";
}
