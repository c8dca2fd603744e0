#include "Scripts/Game/Shell/ShellScripts.h"

#include "Scripts/Game/Shell/Singletons.h"

namespace Game
{
void RegisterShellScripts(Tarnix::Image* game)
{
    RegisterSingletons(game);
}
} // namespace Game
