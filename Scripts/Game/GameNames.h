#pragma once
// The game's fixed texts, one table for the scripts, the data builder, the online test server
// and the tests: scene names, preference keys, clip and track names, pool and prefab names,
// class names, log prefixes. A text the game uses is spelt here and nowhere else.
namespace GameNames
{
inline constexpr char kNamespace[] = "Game";

// --- scenes (the build list's order: "Loading" is build index 0) ------------------------------
inline constexpr char kSceneLoading[] = "Loading";
inline constexpr char kSceneHome[] = "Home";
inline constexpr char kSceneTrack[] = "Track";
inline constexpr char kSceneTrackNotch[] = "TrackNotch";
inline constexpr char kSceneBoard[] = "Board";
inline constexpr char kSceneTutorial[] = "Tutorial";
inline constexpr char kSceneTrackComplete[] = "TrackComplete";
inline constexpr char kSceneOnlineMenu[] = "OnlineMenu";
inline constexpr char kSceneOnlineMenuNotch[] = "OnlineMenuNotch";
inline constexpr const char* kScenes[] = {kSceneLoading,  kSceneHome,          kSceneTrack,      kSceneTrackNotch,      kSceneBoard,
                                          kSceneTutorial, kSceneTrackComplete, kSceneOnlineMenu, kSceneOnlineMenuNotch};
// The scene a SceneButton loads.
inline constexpr const char* kSceneButtonScene = kSceneHome;

// --- singletons ---------------------------------------------------------------------------------
// A created Singleton<T> or PersistentSingleton<T> carrier: this, then the type's qualified name.
inline constexpr char kSingletonCarrierPrefix[] = "Singleton ";
inline constexpr char kLockedSingletonDuplicates[] = "LockedSingleton: more than one instance of ";

// --- delayed tasks ------------------------------------------------------------------------------
inline constexpr int kFirstWindowId = 1340;
// The method name Spinner starts its routine by.
inline constexpr char kSpinnerRoutine[] = "Spin";

// --- preferences (integers, on only when exactly 1) ---------------------------------------------
inline constexpr char kPrefMusic[] = "MusicOn";
inline constexpr char kPrefSound[] = "SoundOn";
inline constexpr char kPrefSpare[] = "SpareOn";

// --- pools and prefabs --------------------------------------------------------------------------
inline constexpr char kEffectsPool[] = "Effects";
inline constexpr char kSoundsPool[] = "Sounds";
// The one-shot audio source prefab of the sounds pool.
inline constexpr char kOneShotPrefab[] = "OneShotSource";
inline constexpr char kPoolSpawnerMissingPool[] = "PoolSpawner: no pool named ";

// --- music and effects --------------------------------------------------------------------------
inline constexpr char kTrackTheme[] = "Theme";
inline constexpr char kClipClick[] = "Click";
inline constexpr char kClipControl[] = "Control";
inline constexpr char kClipClear[] = "Clear";
inline constexpr char kClipGameOverScreen[] = "GameOverScreen";
inline constexpr char kClipLevelClearedScreen[] = "LevelClearedScreen";
inline constexpr char kClipPopup[] = "Popup";
inline constexpr char kClipGameOver[] = "GameOver";
inline constexpr char kClipLevelCleared[] = "LevelCleared";
// Log prefixes of the sound manager.
inline constexpr char kLogMutedMusic[] = "SoundManager: music is off, not playing ";
inline constexpr char kLogMutedEffect[] = "SoundManager: sound is off, not playing ";
inline constexpr char kLogUnknownTrack[] = "SoundManager: no music track named ";

// --- tween path ---------------------------------------------------------------------------------
inline constexpr char kTweenPathIndexOutOfRange[] = "TweenPath: no waypoint at that index";
inline constexpr char kTweenPathTooFewPoints[] = "TweenPath: a path needs at least two waypoints";

// --- the demo behaviours ------------------------------------------------------------------------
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
} // namespace GameNames
