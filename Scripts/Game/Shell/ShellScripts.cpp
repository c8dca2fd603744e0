#include "Scripts/Game/Shell/ShellScripts.h"

#include "Scripts/Game/Shell/DelayedTask.h"
#include "Scripts/Game/Shell/PoolSpawner.h"
#include "Scripts/Game/Shell/ShellUtilities.h"
#include "Scripts/Game/Shell/Singletons.h"
#include "Scripts/Game/Shell/SoundManager.h"
#include "Scripts/Game/Shell/TaskRunner.h"

namespace Game
{
void RegisterShellScripts(Tarnix::Image* game)
{
    RegisterSingletons(game);
    RegisterShellUtilities(game);
    RegisterDelayedTasks(game);
    RegisterTaskRunner(game);
    RegisterPoolSpawner(game);
    RegisterSoundManager(game);
}
} // namespace Game
