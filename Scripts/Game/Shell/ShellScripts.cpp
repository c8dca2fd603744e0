/*
 * Registers the shell's script classes with the game image by calling each module's own register
 * function in a fixed order.
 */
#include "Scripts/Game/Shell/ShellScripts.h"

#include "Scripts/Game/Shell/Achievements.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/DelayedTask.h"
#include "Scripts/Game/Shell/FpsCounter.h"
#include "Scripts/Game/Shell/JsonHelper.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Shell/PoolSpawner.h"
#include "Scripts/Game/Shell/PrefsStore.h"
#include "Scripts/Game/Shell/ProgressPrefs.h"
#include "Scripts/Game/Shell/ReflectivePrefsSaver.h"
#include "Scripts/Game/Shell/SaveData.h"
#include "Scripts/Game/Shell/SceneScripts.h"
#include "Scripts/Game/Shell/ShellUtilities.h"
#include "Scripts/Game/Shell/Singletons.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Game/Shell/TaskRunner.h"
#include "Scripts/Game/Shell/TextUtilities.h"
#include "Scripts/Game/Shell/TextureCache.h"
#include "Scripts/Game/Shell/Tween/Tween.h"
#include "Scripts/Game/Shell/TweenPath.h"

namespace Game
{
void RegisterShellScripts(Tarnix::Image* game)
{
    // SingletonBase has to come first, as later classes such as PieceAnimator and the layout
    // adjusters derive from it.
    RegisterSingletons(game);
    // MarkerAttribute is registered in this call, ahead of the scene scripts that put it on their
    // fields.
    RegisterShellUtilities(game);
    RegisterDelayedTasks(game);
    RegisterTaskRunner(game);
    RegisterPoolSpawner(game);
    RegisterSoundManager(game);
    RegisterTweenKit(game);
    RegisterTweenPath(game);
    // This needs both the base class and the marker from the first two calls, so it cannot move
    // above them.
    RegisterSceneScripts(game);
    RegisterFpsCounter(game);
    RegisterJsonHelper(game);
    RegisterTextUtilities(game);
    RegisterAppData(game);
    RegisterAchievements(game);
    RegisterSaveData(game);
    RegisterProgressPrefs(game);
    RegisterPrefsStore(game);
    RegisterReflectivePrefsSaver(game);
    RegisterTextureCache(game);
}
} // namespace Game
